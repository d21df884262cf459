// The flight to a door or away from a point, and the shared point of interest.
#include "AI/MWArtificialIntelligence.h"

#include <algorithm>

#include "AI/MWArtificialMalignity.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorMotionArea.h"

namespace {

// The behaviours of a flight: to a door, and away with no door to go to. An NPC already in
// either may stay where it is when no door is found.
constexpr int32_t kStateFlight = 8;
constexpr int32_t kBehaviourFleeToDoor = 205;
constexpr int32_t kBehaviourFleeNoDoor = 207;
constexpr int32_t kPhraseFlee = 57;
constexpr uint32_t kVisionFlight = 2;
constexpr uint16_t kFleeWalkFlags = 0x1;
// The place a point of interest is reported for when it lies on no layer.
constexpr uint16_t kNoLayer = 0xFFFF;
// The states in which the NPC takes up a point of interest and looks for comrades to join it.
bool TakesUpInterest(int32_t state) { return (state >= 1 && state <= 4) || state == 10; }

} // namespace

bool MWArtificialIntelligence::FleeToDoor(uint8_t level, bool useSearch, int32_t alert)
{
    useSearchPoint = useSearch ? 1 : 0;
    bool mayStay = behaviourCode == kBehaviourFleeToDoor || behaviourCode == kBehaviourFleeNoDoor;
    MWConnection* door = FindNearestDoor(useSearch ? &searchPoint : nullptr);
    StopReaction();
    const bool civilian = owner != nullptr && MWElementKind::IsCivilian(owner->kind);

    if (door != nullptr) {
        if (civilian) Say(kPhraseFlee, 0);
        SetState(kStateFlight, kBehaviourFleeToDoor);
        if (owner != nullptr) owner->SetVisionMode(kVisionFlight);
        SetAlertState(alert, false);
        flightLevel = 0;
        MWLocation outside;
        outside.x = door->pointB.x;
        outside.y = door->pointB.y;
        outside.area = door->sideB;
        outside.layer = door->layerB;
        return GoTo(outside, kFleeWalkFlags);
    }

    // What lies ahead must be fled from, even by an NPC already in flight.
    if (useSearch && mayStay && owner != nullptr &&
        searchPoint.VectorFrom(owner->sprite->groundPoint).Dot(owner->GetFacingVector()) > 0.0f)
        mayStay = false;
    if (mayStay) {
        flightLevel = std::max(flightLevel, level);
        return level != 0;
    }

    SetState(kStateFlight, kBehaviourFleeNoDoor);
    Say(kPhraseFlee, 0);
    if (owner != nullptr) owner->SetVisionMode(kVisionFlight);
    SetAlertState(alert, false);
    flightLevel = level;
    // No door: the kind decides where to go once the movement counts as done.
    return HandleEvent(MWAIEvent::Bare(MWAIEvent::kMovementDone));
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
    interestReason = reason;
    interestStamp = stamp;
    targetsInRange.RemoveAll();
    MWLocation adjusted = place;
    if (place.layer == kNoLayer || !PlaceOnReachableSpot(adjusted)) return;
    if (!TakesUpInterest(state)) return;
    pointOfInterest = adjusted;
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    for (MWElementActorNPC* npc : engine->npcList) {
        if (npc == nullptr || npc == owner || !MWElementKind::IsVillain(npc->kind) ||
            npc->sprite->posture == MWPositionInterface::kPostureDead)
            continue;
        if (all) {
            targetsInRange.AddTail(npc);
            continue;
        }
        auto* hostile = dynamic_cast<MWArtificialMalignity*>(npc);
        if (hostile != nullptr && hostile->TestDisposition(reason, true))
            targetsInRange.AddTail(npc);
    }
}

bool MWArtificialIntelligence::PlaceOnReachableSpot(MWLocation& place)
{
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (grid == nullptr || owner == nullptr) return false;
    VCGeoBoundingBox2D box = owner->sprite->GetCurrentPosturePosition();
    if (!box.IsValid()) return false;
    box = box.Plus(place.GetPoint());
    if (!grid->PushBoxOutOfLines(box, place.layer)) return false;
    const VCGeoPoint2D centre = box.GetCenter();
    place.x = centre.x;
    place.y = centre.y;
    return true;
}
