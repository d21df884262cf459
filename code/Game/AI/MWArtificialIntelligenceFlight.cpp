// The flight to a door or away from a point, and the shared point of interest.
#include "AI/MWArtificialIntelligence.h"

bool MWArtificialIntelligence::FleeToDoor(uint8_t level, bool useSearchPoint, int32_t alert)
{
    flightStandIns.flights.push_back({level, useSearchPoint, alert});
    return false;
}

bool MWArtificialIntelligence::FleeFromPoint(const VCGeoPoint2D& point, uint8_t level,
                                             int32_t alert)
{
    searchPoint = point;
    return FleeToDoor(level, true, alert);
}

void MWArtificialIntelligence::SetTargetsInRange(const MWLocation& place, int32_t stamp,
                                                 int32_t reason, bool all)
{
    (void)place;
    (void)all;
    interestStamp = stamp;
    interestReason = reason;
    targetsInRange.RemoveAll();
}

bool MWArtificialIntelligence::PlaceOnReachableSpot(MWLocation& place)
{
    (void)place;
    return false;
}
