// The level's tactical points and the searches over them and over the doors.
#include "AI/MWArtificialIntelligence.h"

#include "World/MWCombatPoint.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSeekPoint.h"

std::vector<MWCombatPoint*> MWArtificialIntelligence::gCombatPoints;
uint8_t MWArtificialIntelligence::gCombatPointsChanged = 0;

void MWArtificialIntelligence::AddSeekPoint(const MWLocation& location, uint16_t direction)
{
    std::vector<MWSeekPoint*>& points = MWSeekPoint::GlobalVector();
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        if ((*it)->MergeIfNear(location, direction)) return;
    points.push_back(new MWSeekPoint(location, direction));
}

MWCombatPoint* MWArtificialIntelligence::FindFarthestFreeCombatPoint(const VCGeoPoint2D& point)
{
    (void)point;
    return nullptr;
}

MWCombatPoint* MWArtificialIntelligence::FindCoverFromTarget() { return nullptr; }

MWRallyPoint* MWArtificialIntelligence::FindRallyPoint(bool& atPlace, bool acceptAtPlace,
                                                       uint16_t minimumCompanions)
{
    flightStandIns.rallySearches.push_back({acceptAtPlace, minimumCompanions});
    atPlace = false;
    return nullptr;
}

MWSiestaPoint* MWArtificialIntelligence::FindNearestSiestaPoint() { return nullptr; }

MWSeekPoint* MWArtificialIntelligence::FindNextSeekPoint() { return nullptr; }

MWConnection* MWArtificialIntelligence::FindNearestDoor(const VCGeoPoint2D* awayFrom)
{
    (void)awayFrom;
    return nullptr;
}

MWVector3D MWArtificialIntelligence::GetElevatedPoint(const MWLocation& location)
{
    MWVector3D point(location.x, location.y, 0.0f);
    if (const MWFastFindGrid* grid = MWFastFindGrid::gInstance)
        grid->PlacePointOnSurface(point, location);
    return point;
}
