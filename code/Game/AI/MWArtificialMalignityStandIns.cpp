// Stands in until the hostile behaviour's combat, alarm and search half is built, which replaces
// every operation here. The other half in its smallest working form: combat entry, the known
// targets and the target pick, the warnings and sighting reports to other NPCs, the shooting
// order, the hold-up, the building searches' surrounds, the nearest-item search, the trail's
// point and the building exit order. Each records its call; what the reactions rely on (state,
// timer, stored flag, lists) is done for real.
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

namespace {

// Combat entry: the behaviours and their timers.
constexpr int32_t kEntryPrisonerState = 9;
constexpr int32_t kEntryPrisonerBehaviour = 217;
constexpr int32_t kEntryCombatState = 10;
constexpr int32_t kEntryCombatBehaviour = 167;
constexpr uint16_t kCombatEntryTicks = 18;
constexpr uint16_t kCombatEntryTicksFirm = 6;
constexpr uint32_t kCombatEntryVision = 3;
constexpr uint32_t kCombatEntryVisionFirm = 4;
// Warnings reach villains within 100 (squared 3D distance), sighting reports NPCs within 150.
constexpr int32_t kWarningEvent = 46;
constexpr float kWarningReachSquared = 10000.0f;
constexpr int32_t kSightingEvent = 14;
constexpr float kSightingReach = 150.0f;
// The nearest-item search starts from this distance.
constexpr uint16_t kNearestStart = 54321;
constexpr uint16_t kNoNearestItem = 0xFFFF;

bool LiesDead(const MWElement* element)
{
    return element != nullptr && element->sprite != nullptr &&
           element->sprite->posture == MWPositionInterface::kPostureDead;
}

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

void MWArtificialMalignity::EnterCombat(uint8_t flag)
{
    otherHalfCalls.push_back({OtherHalf::EnterCombat, targetActor, {}, flag});
    currentPriority = basePriority;
    if (owner != nullptr) owner->InterruptActions();
    aimFlag = 0;
    RebuildKnownTargets();
    const bool prisoner = state == kEntryPrisonerState;
    SetState(prisoner ? kEntryPrisonerState : kEntryCombatState,
             prisoner ? kEntryPrisonerBehaviour : kEntryCombatBehaviour);
    combatEntryFlag = flag;
    if (owner != nullptr && targetActor != nullptr)
        owner->FaceEventPoint(GetPlaceOf(targetActor), true);
    const bool firm = flag != 0 || prisoner;
    if (owner != nullptr) owner->SetVisionMode(firm ? kCombatEntryVisionFirm : kCombatEntryVision);
    StartReactionTimer(firm ? kCombatEntryTicksFirm : kCombatEntryTicks);
}

void MWArtificialMalignity::RebuildKnownTargets()
{
    otherHalfCalls.push_back({OtherHalf::RebuildKnownTargets, nullptr, {}, 0});
    knownTargets.RemoveAll();
    for (int32_t i = 0; i < kPosseSize; ++i) {
        if (awareness[i] == 0) continue;
        MWElement* member = GetPCByIndex(i);
        if (member == nullptr || knownTargets.IndexOf(member, true) >= 0) continue;
        if (!MWElementKind::IsObject(member->kind)) {
            if (LiesDead(member)) continue;
            if (MWElementKind::IsPlayerCharacter(member->kind) &&
                static_cast<MWElementActor*>(member)->IsHeld())
                continue;
        }
        knownTargets.AddTail(member);
    }
}

MWElement* MWArtificialMalignity::PickTarget(uint8_t flags)
{
    otherHalfCalls.push_back({OtherHalf::PickTarget, nullptr, {}, flags});
    if (knownTargets.IsEmpty() || owner == nullptr) return nullptr;
    const uint16_t index = FindNearestInList(knownTargets, owner, 0);
    otherHalfCalls.pop_back();
    return index == kNoNearestItem ? nullptr : *knownTargets.GetAt(index);
}

void MWArtificialMalignity::WarnVillainsAround(const MWLocation& place)
{
    otherHalfCalls.push_back({OtherHalf::WarnVillainsAround, nullptr, place, 0});
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || owner == nullptr) return;
    const MWVector3D here = owner->sprite->worldPoint;
    MWAIEvent warning;
    warning.code = kWarningEvent;
    warning.sourceKind = MWAIEvent::kSourceLocationElementValue;
    warning.location = place;
    warning.element = owner;
    // A receiver's handler runs inside this call and may change the NPC list.
    const std::vector<MWElementActorNPC*> npcs = engine->npcList;
    for (MWElementActorNPC* npc : npcs) {
        if (npc == nullptr || npc == owner || !MWElementKind::IsVillain(npc->kind)) continue;
        if (npc->state != 1 && npc->state != 2) continue;
        const MWVector3D there = npc->sprite->worldPoint;
        const float dx = there.x - here.x;
        const float dy = there.y - here.y;
        const float dz = there.z - here.z;
        if (dx * dx + dy * dy + dz * dz < kWarningReachSquared) npc->HandleEvent(warning);
    }
}

void MWArtificialMalignity::BroadcastSighting(MWElement* element)
{
    otherHalfCalls.push_back({OtherHalf::BroadcastSighting, element, {}, 0});
    MWEngine* engine = MWEngine::Instance();
    if (element == nullptr || engine == nullptr || owner == nullptr) return;
    MWAIEvent report;
    report.code = kSightingEvent;
    report.sourceKind = MWAIEvent::kSourceElementAtLocation;
    report.element = owner;
    report.location = GetElementLocation(element, false);
    const VCGeoPoint2D here = owner->sprite->GetPosition();
    const std::vector<MWElementActorNPC*> npcs = engine->npcList;
    for (MWElementActorNPC* npc : npcs) {
        if (npc == nullptr || npc == owner || npc->state == 0 || StandsInBuilding(npc)) continue;
        const VCGeoVector2D d = npc->sprite->GetPosition().VectorFrom(here);
        if (d.MaxNorm() < kSightingReach) npc->HandleEvent(report);
    }
}

void MWArtificialMalignity::ShootAt(MWElement* target, uint16_t count)
{
    otherHalfCalls.push_back({OtherHalf::ShootAt, target, {}, count});
    if (operatedObject == nullptr) --rounds;
}

void MWArtificialMalignity::BuildFiringSequence()
{
    otherHalfCalls.push_back({OtherHalf::BuildFiringSequence, nullptr, {}, 0});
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

uint16_t MWArtificialMalignity::FindNearestInList(CursorList<MWElement*>& list, MWElement* element,
                                                  uint8_t flags)
{
    otherHalfCalls.push_back({OtherHalf::FindNearestInList, element, {}, flags});
    if (element == nullptr || element->sprite == nullptr) return kNoNearestItem;
    const VCGeoPoint2D from = element->sprite->GetPosition();
    uint16_t best = kNearestStart;
    uint16_t result = kNoNearestItem;
    const int32_t count = static_cast<int32_t>(list.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWElement* item = *list.GetAt(i);
        if (item == nullptr || item->sprite == nullptr) continue;
        const VCGeoVector2D d = item->sprite->GetPosition().VectorFrom(from);
        const float distance = (flags & 1) != 0 ? d.MaxNorm() : std::sqrt(d.SquaredLength());
        const uint16_t rounded = static_cast<uint16_t>(std::min(distance, 65535.0f));
        if (rounded < best) {
            best = rounded;
            result = static_cast<uint16_t>(i);
        }
    }
    return result;
}

const MWPowderDot* MWArtificialMalignity::FindPowderDotToStamp()
{
    otherHalfCalls.push_back({OtherHalf::FindPowderDotToStamp, nullptr, {}, 0});
    MWEngine* engine = MWEngine::Instance();
    return engine != nullptr ? engine->powderMarks.GetDotAt(0) : nullptr;
}

bool MWArtificialMalignity::IsFirstInBuilding()
{
    otherHalfCalls.push_back({OtherHalf::IsFirstInBuilding, nullptr, {}, 0});
    if (!StandsInBuilding(owner)) return false;
    return outsideFlag != 0 || buildingRank == 0;
}

void MWArtificialMalignity::SeekHidingPlace(const MWLocation& location)
{
    otherHalfCalls.push_back({OtherHalf::SeekHidingPlace, nullptr, location, 0});
}
