/*
 * Init stores an arm's end, its corner and a facing in sixteen steps, which the turn methods swing
 * according to the side a point lies on.
 */
#include "World/MWHotCorner.h"

#include <cstdlib>

#include "Geometry/VCGeoVector2D.h"
#include "World/MWFastFindGrid.h"

void MWHotCorner::Init(const MWLocation& end, const MWLocation& corner)
{
    location1 = end;
    location2 = corner;
    const VCGeoVector2D arm = corner.GetPoint().VectorFrom(end.GetPoint());
    facing = static_cast<uint16_t>(arm.GetDirection16(kIsometricX));
}

float MWHotCorner::Turn(const VCGeoPoint2D& point) const
{
    const VCGeoVector2D arm = location2.GetPoint().VectorFrom(location1.GetPoint());
    return arm.Cross(point.VectorFrom(location2.GetPoint()));
}

uint16_t MWHotCorner::TurnQuarter(const VCGeoPoint2D& point) const
{
    const int turn = Turn(point) < 0.0f ? -4 : 4;
    // The added 16 keeps the sum from going negative before the mask: facing 2 with turn -4 gives
    // 14.
    return static_cast<uint16_t>((facing + 16 + turn) & 15);
}

uint16_t MWHotCorner::TurnThreeSteps(const VCGeoPoint2D& point) const
{
    const int turn = Turn(point) < 0.0f ? 3 : -3;
    return static_cast<uint16_t>((facing + 16 + turn) & 15);
}

CursorList<MWHotCorner*>& MWHotCorner::GlobalList()
{
    static CursorList<MWHotCorner*> list;
    return list;
}

int MWHotCorner::TestExposure(const MWVector3D& point, const MWFastFindGrid& grid) const
{
    const VCGeoVector2D v((point.x - eye1.x) * kIsometricX, point.y - eye1.y);
    // Steps wrap at 16: facing 15 and direction 1 differ by 14, folded to 2, which is still
    // tested.
    int k = std::abs(static_cast<int>(facing & 15) - v.GetDirection16(1.0f));
    if (k > 8) k = 16 - k;
    if (k < 2 || k > 6) return 2;
    return MWCombatPoint::TestExposure(point, grid);
}
