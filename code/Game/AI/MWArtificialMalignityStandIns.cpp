// Stands in until the hostile behaviour's combat and search half is built, which replaces every
// operation here. The other half in its smallest working form: the shooting order and the
// building exit order. Each records its call; what the reactions rely on (state, stored flag,
// lists) is done for real.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWAIEvent.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "World/MWSector.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool StandsInBuilding(const MWElementActorNPC* npc)
{
    const MWSector* area =
        npc != nullptr && npc->sprite != nullptr ? npc->sprite->motionArea : nullptr;
    return area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0;
}

} // namespace

size_t MWArtificialMalignity::CountCalls(OtherHalf operation) const
{
    return static_cast<size_t>(std::count_if(
        otherHalfCalls.begin(), otherHalfCalls.end(),
        [operation](const OtherHalfCall& call) { return call.operation == operation; }));
}

void MWArtificialMalignity::ShootAt(MWElement* target, uint16_t count)
{
    otherHalfCalls.push_back({OtherHalf::ShootAt, target, {}, count});
    if (operatedObject == nullptr) --rounds;
}

bool MWArtificialMalignity::IsFirstInBuilding()
{
    otherHalfCalls.push_back({OtherHalf::IsFirstInBuilding, nullptr, {}, 0});
    if (!StandsInBuilding(owner)) return false;
    return outsideFlag != 0 || buildingRank == 0;
}
