// The hostile behaviour's alarm: what one NPC has seen spread to the others, the warnings, the
// reset to alarm, giving up, combat entry with its known targets and the target pick, the
// reactions to full alarm and to Hollis's object, and the firing sequence from a combat point.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWAIEvent.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWCombatPoint.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWHotCorner.h"
#include "World/MWSector.h"
#include "World/MWSectorMotionArea.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Events this part sends or answers.
constexpr int32_t kEventSighting = 14;
constexpr int32_t kEventWarning = 46;
// A sighting reaches NPCs nearer than this (larger coordinate difference); a warning reaches
// villains whose squared distance is below the second.
constexpr float kSightingReach = 150.0f;
constexpr float kWarningReachSquared = 10000.0f;
// Combat entry: the behaviours and their timers and vision modes.
constexpr int32_t kStatePrisoner = 9;
constexpr int32_t kBehaviourPrisonerFights = 217;
constexpr int32_t kStateCombat = 10;
constexpr int32_t kBehaviourCombat = 167;
constexpr int32_t kBehaviourAlarm = 185;
constexpr int32_t kStateGaveUp = 11;
constexpr int32_t kBehaviourGaveUp = 218;
constexpr uint16_t kCombatEntryTicks = 18;
constexpr uint16_t kCombatEntryTicksFirm = 6;
constexpr uint16_t kGiveUpTicks = 20;
constexpr uint32_t kVisionCombat = 3;
constexpr uint32_t kVisionCombatFirm = 4;
constexpr uint32_t kVisionGaveUp = 2;
// The posse animal joins the known targets while the alarm word is below this.
constexpr uint16_t kAnimalTargetWord = 8192;
// Sequences of this priority and up are the behaviour's own.
constexpr int32_t kOwnSequences = 8;
// The nearest-item search starts from this distance.
constexpr uint16_t kNearestStart = 54321;
constexpr uint16_t kNoItem = 0xFFFF;
// Flags of the nearest-item search and of the target pick.
constexpr uint8_t kChessboard = 1;
constexpr uint8_t kInMannedArc = 2;
constexpr uint8_t kFacingMe = 4;
// A target pick keeps this many of the nearest.
constexpr int32_t kPickKept = 3;
// Full alarm: the miss percentage it sets, the reach of a grapple and the manned weapon.
constexpr int32_t kAlarmMissPercent = 4;
constexpr float kGrappleReach = 20.0f;
constexpr int32_t kCommandGrapple = 44;
constexpr int32_t kCommandManObject = 61;
constexpr int32_t kBehaviourGrapple = 178;
constexpr int32_t kBehaviourManned = 180;
constexpr int32_t kBehaviourAlarmCall = 101;
constexpr int32_t kPhraseAlarm = 27;
constexpr uint32_t kVisionManned = 6;
constexpr uint16_t kMannedTicks = 5;
// The firing sequence's commands.
constexpr int32_t kCommandReload = 68;
constexpr int32_t kCommandWalk = 23;
constexpr int32_t kCommandCornerShot = 164;
constexpr int32_t kCommandPointShot = 150;
constexpr int32_t kActionStep = 185;
constexpr int32_t kActionCornerWalk = 214;
// Hollis's object.
constexpr int32_t kPhraseHollisObject = 11;
constexpr uint32_t kVisionHollisObject = 11;
constexpr int32_t kBehaviourHollisObject = 53;
constexpr uint16_t kHollisObjectBound = 15;

bool LiesDead(const MWElement* element)
{
    return element != nullptr && element->sprite != nullptr &&
           element->sprite->posture == MWPositionInterface::kPostureDead;
}

bool StandsInBuilding(const MWElement* element)
{
    const MWSector* area =
        element != nullptr && element->sprite != nullptr ? element->sprite->motionArea : nullptr;
    return area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0;
}

// The building a human stands in; null for anything else.
const MWSector* BuildingOf(MWElement* element)
{
    if (element == nullptr || !MWElementKind::IsHuman(element->kind) || element->sprite == nullptr)
        return nullptr;
    const MWSector* area = element->sprite->motionArea;
    return area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0 ? area : nullptr;
}

// A building's places: the outer ends (side A) of the doors into it, in the grid's order.
std::vector<MWLocation> PlacesOf(const MWSector* building)
{
    std::vector<MWLocation> places;
    MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (grid == nullptr || building == nullptr) return places;
    for (const MWConnection* door : grid->GetConnectionTable()) {
        if (door == nullptr || door->sideB != building) continue;
        MWLocation place;
        place.x = door->pointA.x;
        place.y = door->pointA.y;
        place.area = door->sideA;
        place.layer = door->layerA;
        places.push_back(place);
    }
    return places;
}

VCGeoPoint2D MapPoint(const MWElement* element) { return element->sprite->GetPosition(); }

// The 16-direction of the vector, x squeezed as the isometric view does.
uint16_t Direction16(const VCGeoVector2D& vector)
{
    return static_cast<uint16_t>(vector.GetDirection16(MWHotCorner::kIsometricX));
}

// Whether the manned object's arc allows the direction; never without a manned object.
bool InMannedArc(MWElement* manned, const VCGeoVector2D& vector)
{
    const MWElementObject* object = MWElementObject::FromElement(manned);
    if (object == nullptr) return false;
    uint16_t direction = Direction16(vector);
    return object->IsDirectionAllowed(direction);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Sightings and warnings.

void MWArtificialMalignity::BroadcastSighting(MWElement* element)
{
    MWEngine* engine = MWEngine::Instance();
    if (element == nullptr || engine == nullptr || owner == nullptr) return;
    const std::vector<MWLocation> places = PlacesOf(BuildingOf(element));
    // A building without doors gives the element's own place.
    const MWLocation seenAt = GetElementLocation(element, false);
    const VCGeoPoint2D here = MapPoint(owner);
    // A receiver's handler runs inside this call and may change the NPC list.
    const std::vector<MWElementActorNPC*> npcs = engine->npcList;
    for (MWElementActorNPC* npc : npcs) {
        if (npc == nullptr || npc == owner || npc->state == 0 || StandsInBuilding(npc)) continue;
        const bool near = MapPoint(npc).VectorFrom(here).MaxNorm() < kSightingReach;
        if (!near && !npc->CanSeeElement(owner)) continue;
        MWAIEvent report;
        report.code = kEventSighting;
        report.sourceKind = MWAIEvent::kSourceElementAtLocation;
        report.element = owner;
        report.location =
            places.empty() ? seenAt : places[static_cast<size_t>(ShellRand()) % places.size()];
        npc->HandleEvent(report);
    }
}

void MWArtificialMalignity::WarnVillainsAround(const MWLocation& place)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || owner == nullptr) return;
    const MWVector3D here = owner->sprite->worldPoint;
    MWAIEvent warning;
    warning.code = kEventWarning;
    warning.sourceKind = MWAIEvent::kSourceLocationElementValue;
    warning.location = place;
    warning.element = owner;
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

// ---------------------------------------------------------------------------------------------
// Alarm, giving up and combat entry.

void MWArtificialMalignity::ResetToAlarm()
{
    if (owner != nullptr) owner->InterruptActions();
    StopReaction();
    SetAlertState(2, false);
    SetState(kStateCombat, kBehaviourAlarm);
    if (owner != nullptr) owner->StopAITimer(false);
    reactionTimerOn = 0;
    if (stepManager != nullptr && owner != nullptr) stepManager->AbortActorSequences(owner);
}

void MWArtificialMalignity::GiveUp()
{
    SetAlertState(2, false);
    StopReaction();
    if (owner != nullptr) owner->SetVisionMode(kVisionGaveUp);
    SetState(kStateGaveUp, kBehaviourGaveUp);
    if (owner != nullptr) owner->CancelSequence(kOwnSequences);
    giveUp = 0;
    StartReactionTimer(kGiveUpTicks);
}

void MWArtificialMalignity::CollectKnownTargets(int32_t lastIndex)
{
    knownTargets.RemoveAll();
    for (int32_t i = 0; i <= lastIndex && i <= kPosseSize; ++i) {
        if (awareness[i] == 0) continue;
        MWElement* member = GetPCByIndex(i);
        if (member == nullptr || knownTargets.IndexOf(member, true) >= 0) continue;
        if (!MWElementKind::IsObject(member->kind)) {
            if (LiesDead(member)) continue;
            // A player character held at gunpoint is no target.
            if (MWElementKind::IsPlayerCharacter(member->kind) &&
                static_cast<MWElementActor*>(member)->IsHeld())
                continue;
        }
        knownTargets.AddTail(member);
    }
}

void MWArtificialMalignity::RebuildKnownTargets()
{
    MWEngine* engine = MWEngine::Instance();
    const int32_t posse =
        engine != nullptr
            ? static_cast<int32_t>(std::min<uint32_t>(engine->posseList.GetCount(), kPosseSize))
            : 0;
    CollectKnownTargets(posse - 1);
}

void MWArtificialMalignity::EnterCombat(uint8_t flag)
{
    currentPriority = basePriority;
    if (owner != nullptr) owner->InterruptActions();
    aimFlag = 0;
    MWEngine* engine = MWEngine::Instance();
    const int32_t posse =
        engine != nullptr
            ? static_cast<int32_t>(std::min<uint32_t>(engine->posseList.GetCount(), kPosseSize))
            : 0;
    // While the alarm word is low the item past the posse counts too.
    CollectKnownTargets(alertWords[2] < kAnimalTargetWord ? posse : posse - 1);
    const bool prisoner = state == kStatePrisoner;
    SetState(prisoner ? kStatePrisoner : kStateCombat,
             prisoner ? kBehaviourPrisonerFights : kBehaviourCombat);
    combatEntryFlag = flag;
    if (owner != nullptr && targetActor != nullptr)
        owner->FaceEventPoint(GetPlaceOf(targetActor), true);
    const bool firm = flag != 0 || prisoner;
    if (owner != nullptr) owner->SetVisionMode(firm ? kVisionCombatFirm : kVisionCombat);
    StartReactionTimer(firm ? kCombatEntryTicksFirm : kCombatEntryTicks);
}

// ---------------------------------------------------------------------------------------------
// Targets.

MWElement* MWArtificialMalignity::PickTarget(uint8_t flags)
{
    if (knownTargets.IsEmpty() || owner == nullptr) return nullptr;
    const VCGeoPoint2D here = MapPoint(owner);
    MWElement* kept[kPickKept] = {};
    int32_t keptDistance[kPickKept] = {};
    int32_t count = 0;
    const int32_t total = static_cast<int32_t>(knownTargets.GetCount());
    for (int32_t i = 0; i < total; ++i) {
        MWElement* target = *knownTargets.GetAt(i);
        if (target == nullptr || target->sprite == nullptr) continue;
        const VCGeoVector2D d = MapPoint(target).VectorFrom(here);
        if ((flags & kInMannedArc) != 0 && !InMannedArc(operatedObject, d)) continue;
        const auto distance = static_cast<int32_t>(std::min(d.SquaredLength(), 2.0e9f));
        // Ascending; a fourth replaces the farthest only when strictly nearer.
        int32_t at = count;
        while (at > 0 && distance < keptDistance[at - 1]) --at;
        if (at >= kPickKept) continue;
        const int32_t last = std::min(count, kPickKept - 1);
        for (int32_t j = last; j > at; --j) {
            kept[j] = kept[j - 1];
            keptDistance[j] = keptDistance[j - 1];
        }
        kept[at] = target;
        keptDistance[at] = distance;
        count = std::min(count + 1, kPickKept);
    }
    // Every target may lie outside the arc.
    if (count == 0) return nullptr;
    return kept[ShellRand() % count];
}

uint16_t MWArtificialMalignity::FindNearestInList(CursorList<MWElement*>& list, MWElement* element,
                                                  uint8_t flags)
{
    if (element == nullptr || element->sprite == nullptr) return kNoItem;
    const VCGeoPoint2D from = MapPoint(element);
    uint16_t best = kNearestStart;
    uint16_t result = kNoItem;
    const int32_t count = static_cast<int32_t>(list.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWElement* item = *list.GetAt(i);
        if (item == nullptr || item->sprite == nullptr) continue;
        const VCGeoVector2D d = MapPoint(item).VectorFrom(from);
        const float distance =
            (flags & kChessboard) != 0 ? d.MaxNorm() : std::sqrt(d.SquaredLength());
        const auto rounded = static_cast<uint16_t>(std::min(distance, 65535.0f));
        if (rounded >= best) continue;
        if ((flags & kInMannedArc) != 0) {
            if (!InMannedArc(operatedObject, d)) continue;
        } else if ((flags & kFacingMe) != 0) {
            if (owner == nullptr || !item->IsElementInFront(owner)) continue;
        }
        best = rounded;
        result = static_cast<uint16_t>(i);
    }
    return result;
}

void MWArtificialMalignity::RemoveCheckedActor(MWElementActor* actor)
{
    const int32_t index = checkedActors.IndexOf(actor, true);
    if (index >= 0) checkedActors.RemoveAt(index);
}

// ---------------------------------------------------------------------------------------------
// Full alarm, Hollis's object and the firing sequence.

void MWArtificialMalignity::ReactToFullAlarm()
{
    currentPriority = stimulusClass;
    attitude = kAlarmMissPercent;
    if (IsAtUsableTarget()) {
        SetAlertState(2, false);
        QueueStep(kCommandManObject, operatedObject);
        RebuildKnownTargets();
        if (owner != nullptr) owner->SetVisionMode(kVisionManned);
        SetState(kStateCombat, kBehaviourManned);
        StartReactionTimer(kMannedTicks);
        return;
    }
    SetAlertState(2, false);
    if (behaviourCode == kBehaviourAlarmCall) Say(kPhraseAlarm, 0);
    if (owner != nullptr && targetActor != nullptr && targetActor->sprite != nullptr) {
        const VCGeoVector2D d = GetElementLocation(targetActor, false)
                                    .GetPoint()
                                    .VectorFrom(GetElementLocation(owner, false).GetPoint());
        if (std::sqrt(d.SquaredLength()) < kGrappleReach) {
            QueueStep(kCommandGrapple, targetActor);
            SetState(kStateCombat, kBehaviourGrapple);
            return;
        }
    }
    EnterCombat(1);
}

void MWArtificialMalignity::InvestigateHollisObject()
{
    if (IsAtUsableTarget()) return;
    if (!AdmitReaction()) return;
    MWElement* object = eventSource;
    SetAlertState(2, false);
    Say(kPhraseHollisObject, 0);
    if (owner != nullptr) {
        if (object != nullptr) owner->FaceActor(object, true);
        owner->SetVisionMode(kVisionHollisObject);
    }
    if (object != nullptr) pointOfInterest = GetElementLocation(object, false);
    SetState(kStateSearching, kBehaviourHollisObject);
    WaitReaction(kHollisObjectBound, 0);
}

void MWArtificialMalignity::BuildFiringSequence()
{
    if (owner == nullptr || stepManager == nullptr) return;
    auto sequence = std::make_unique<MWSequence>();
    uint16_t index = 1;
    const MWFirearm* firearm = owner->weapon;
    const int32_t magazine = firearm != nullptr ? firearm->roundsPerLoad : 0;
    if (rounds < magazine) {
        auto* reload = new MWSequenceElement;
        reload->SetCodes(index++, kCommandReload, owner, 0, 0, kActionStep, 0);
        reload->AppendTo(*sequence);
        rounds = static_cast<int8_t>(std::min(magazine, 127));
    }
    if (combatPoint != nullptr && combatPoint->IsHotCorner()) {
        const auto* corner = static_cast<const MWHotCorner*>(combatPoint);
        const VCGeoPoint2D aim =
            targetActor != nullptr ? GetPlaceOf(targetActor).GetPoint() : MapPoint(owner);
        // Out of the corner to its own place, turned three steps towards the target.
        auto* walk = new MWSequenceElement;
        walk->SetPointAction(index++, kCommandWalk, owner, corner->GetLocation().GetPoint(),
                             kActionCornerWalk, nullptr, 0.0f, 0, 0);
        walk->valueA = corner->TurnThreeSteps(aim);
        walk->AppendTo(*sequence);
        auto* shot = new MWSequenceElement;
        shot->SetCodes(index, kCommandCornerShot, owner, 0, 0, kActionStep, 0);
        shot->AppendTo(*sequence);
    } else {
        auto* shot = new MWSequenceElement;
        shot->SetCodes(index, kCommandPointShot, owner, 0, 0, kActionStep, 0);
        shot->AppendTo(*sequence);
    }
    stepManager->AddSequence(sequence.release());
}
