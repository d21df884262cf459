#include "World/MWHotCorner.h"

#include "Geometry/VCGeoVector2D.h"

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
