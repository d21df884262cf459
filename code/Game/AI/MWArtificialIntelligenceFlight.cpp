// The flight operations of the behaviour, in the smallest form the script controls need: they
// record what they were asked and find no way out.
#include "AI/MWArtificialIntelligence.h"

MWRallyPoint* MWArtificialIntelligence::FindRallyPoint(bool& atPlace, bool acceptAtPlace,
                                                       uint16_t minimumCompanions)
{
    flightStandIns.rallySearches.push_back({acceptAtPlace, minimumCompanions});
    atPlace = false;
    return nullptr;
}

bool MWArtificialIntelligence::FleeToDoor(uint8_t level, bool useSearchPoint, int32_t alert)
{
    flightStandIns.flights.push_back({level, useSearchPoint, alert});
    return false;
}
