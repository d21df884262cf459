// Stands in until the hostile behaviour's combat and search half is built, which replaces every
// operation here. The other half in its smallest working form: the hold-up, the building
// searches' surrounds and the trail's point. Each records its call; what the reactions rely on
// (state, stored flag, lists) is done for real.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWAIEvent.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"

#include <algorithm>
#include <cmath>
#include <vector>

size_t MWArtificialMalignity::CountCalls(OtherHalf operation) const
{
    return static_cast<size_t>(std::count_if(
        otherHalfCalls.begin(), otherHalfCalls.end(),
        [operation](const OtherHalfCall& call) { return call.operation == operation; }));
}

void MWArtificialMalignity::HoldAtGunpoint(MWElement* playerCharacter)
{
    otherHalfCalls.push_back({OtherHalf::HoldAtGunpoint, playerCharacter, {}, 0});
    if (playerCharacter == nullptr || !MWElementKind::IsActor(playerCharacter->kind)) return;
    auto* held = static_cast<MWElementActor*>(playerCharacter);
    if (!held->IsHeld()) {
        held->captiveTaken = 1;
        held->linkedActor = owner;
    }
    targetActor = playerCharacter;
}

MWSurround* MWArtificialMalignity::FindSurroundAt(const VCGeoPoint2D& point)
{
    MWLocation place;
    place.x = point.x;
    place.y = point.y;
    otherHalfCalls.push_back({OtherHalf::FindSurroundAt, nullptr, place, 0});
    return nullptr;
}

CursorList<MWLocation*>* MWArtificialMalignity::BuildSurroundRoute(MWSurround* surround,
                                                                   uint16_t from, uint16_t to,
                                                                   uint16_t& length)
{
    (void)surround;
    otherHalfCalls.push_back({OtherHalf::BuildSurroundRoute, nullptr, {}, (from << 16) | to});
    length = 0;
    return new CursorList<MWLocation*>;
}

const MWPowderDot* MWArtificialMalignity::FindPowderDotToStamp()
{
    otherHalfCalls.push_back({OtherHalf::FindPowderDotToStamp, nullptr, {}, 0});
    MWEngine* engine = MWEngine::Instance();
    return engine != nullptr ? engine->powderMarks.GetDotAt(0) : nullptr;
}

void MWArtificialMalignity::SeekHidingPlace(const MWLocation& location)
{
    otherHalfCalls.push_back({OtherHalf::SeekHidingPlace, nullptr, location, 0});
}
