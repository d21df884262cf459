// The NPC's awareness of each posse member, its sight of them, and the perception tests the
// behaviour kinds ask.
#include "AI/MWArtificialIntelligence.h"

#include <algorithm>
#include <vector>

#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWSectorMotionArea.h"

namespace {

constexpr int32_t kAnimationDead = 14;
// Awareness 3 is never changed again; 2 is not lowered to 1.
constexpr int32_t kAwarenessFixed = 3;
constexpr int32_t kAwarenessSeen = 2;
constexpr int32_t kAwarenessFar = 1;
// An NPC of this attitude notices anew a member it knows who does something alerting.
constexpr int32_t kAttitudeWary = 3;
// The stimulus type of a member heard for the first time.
constexpr int32_t kStimulusMemberHeard = 10;
// How far a villain's alarm reaches its comrades.
constexpr float kAlarmReach = 500.0f;
constexpr float kAlarmReachSquared = 250000.0f;
// Patrol partners wait for each other in this behaviour.
constexpr int32_t kBehaviourPartnerWait = 150;
constexpr int32_t kBehaviourAtCombatPoint = 129;
constexpr int32_t kBehaviourAtPost = 128;

// A place of the posse arrays: the posse's entries and the one of Parson's item.
bool IsPosseSlot(int32_t index)
{
    return index >= 0 && index <= MWArtificialIntelligence::kPosseSize;
}

// The posse members the per-member arrays keep.
uint32_t PosseCount(MWEngine* engine)
{
    if (engine == nullptr) return 0;
    return std::min<uint32_t>(engine->posseList.GetCount(), MWArtificialIntelligence::kPosseSize);
}

// The element's place in the posse list; -1 for an element outside the posse.
int32_t PosseIndexOf(MWElement* element)
{
    MWEngine* engine = MWEngine::Instance();
    for (uint32_t i = 0; i < PosseCount(engine); ++i)
        if (engine->GetPlayerCharacter(i) == element) return static_cast<int32_t>(i);
    return -1;
}

// The element that answers for a posse index past the posse.
MWElement* ParsonsItem()
{
    return MWArtificialIntelligence::gPosseItems[MWArtificialIntelligence::PosseItemParson];
}

MWLocation OwnPlace(MWElement* element)
{
    MWLocation place;
    if (element != nullptr && element->sprite != nullptr) element->sprite->GetLocation(place);
    return place;
}

} // namespace

void MWArtificialIntelligence::SetPCAwareness(int32_t index, int32_t level)
{
    if (!IsPosseSlot(index)) return;
    int32_t current = awareness[index];
    if (current == kAwarenessFixed) return;
    // A distracted NPC does not forget in this tick.
    if (attentionDiverted != 0 && current != 0 && level == 0) return;
    if (!(current == kAwarenessSeen && level == kAwarenessFar)) awareness[index] = level;
    MWElement* member = GetPCByIndex(index);
    if (level != 0) {
        interestStamp = static_cast<int32_t>(Now());
        if (attitude == kAttitudeWary && member != nullptr && member->IsInAlertingAction())
            current = 0;
    }
    if (level == current) return;
    if (current == 0)
        HandleEvent(MWAIEvent::FromElement(MWAIEvent::kNewlyNoticed,
                                           MWAIEvent::kSourcePlayerCharacter, member));
    if (level == kAwarenessSeen) {
        HandleEvent(MWAIEvent::FromElement(MWAIEvent::kAwarenessReached2,
                                           MWAIEvent::kSourcePlayerCharacter, member));
    } else if (level == 0) {
        if (owner != nullptr) owner->StopTrackingActor(member);
        HandleEvent(MWAIEvent::FromElement(MWAIEvent::kForgotten, MWAIEvent::kSourcePlayerCharacter,
                                           member));
        return;
    }
    perceived[index] = 1;
}

void MWArtificialIntelligence::SetPCInSight(int32_t index, uint16_t level)
{
    if (!IsPosseSlot(index)) return;
    if (owner != nullptr && owner->sprite->posture == kAnimationDead) return;
    const uint8_t was = perceived[index];
    perceived[index] = level != 0 ? 1 : 0;
    if (was != 0 || level == 0 || awareness[index] != 0) return;
    MWAIEvent event = MWAIEvent::Bare(MWAIEvent::kStimulus);
    event.sourceKind = MWAIEvent::kSourceStimulus;
    event.stimulusType = kStimulusMemberHeard;
    event.range = level;
    event.intensity = 0;
    event.index = static_cast<uint16_t>(index);
    event.actorVisible = 0;
    event.location = OwnPlace(GetPCByIndex(index));
    HandleEvent(event);
}

void MWArtificialIntelligence::OnPCEnteredBuilding(int32_t index)
{
    if (IsPosseSlot(index) && awareness[index] != 0) awareness[index] = kAwarenessFixed;
}

void MWArtificialIntelligence::ClearPCSightFlags()
{
    std::fill(std::begin(perceived), std::end(perceived), 0);
}

uint8_t MWArtificialIntelligence::CountPCsWithAwareness(int32_t level, bool otherThan)
{
    uint8_t count = 0;
    for (uint32_t i = 0; i < PosseCount(MWEngine::Instance()); ++i)
        if ((awareness[i] == level) != otherThan) ++count;
    return count;
}

MWElement* MWArtificialIntelligence::GetPCByIndex(int32_t index)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || index < 0) return nullptr;
    if (static_cast<uint32_t>(index) < engine->posseList.GetCount())
        return engine->GetPlayerCharacter(static_cast<uint32_t>(index));
    return ParsonsItem();
}

MWElement* MWArtificialIntelligence::GetPCWithAwareness(int32_t level, int32_t n)
{
    MWEngine* engine = MWEngine::Instance();
    for (uint32_t i = 0; i < PosseCount(engine); ++i) {
        if (awareness[i] != level) continue;
        if (n-- == 0) return engine->GetPlayerCharacter(i);
    }
    return ParsonsItem();
}

void MWArtificialIntelligence::AlertVillainsInRange()
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || owner == nullptr) return;
    const VCGeoPoint2D here = owner->sprite->GetPosition();
    // A villain that hears the alarm may alarm others in turn; the list stays as it is.
    const std::vector<MWElementActorNPC*> npcs = engine->npcList;
    for (MWElementActorNPC* npc : npcs) {
        if (npc == nullptr || npc == owner || !MWElementKind::IsVillain(npc->kind)) continue;
        const VCGeoVector2D d = npc->sprite->GetPosition().VectorFrom(here);
        if (d.MaxNorm() < kAlarmReach && d.SquaredLength() < kAlarmReachSquared)
            npc->HandleEvent(MWAIEvent::Bare(MWAIEvent::kComradeAlarm));
    }
}

bool MWArtificialIntelligence::IsNoticed(MWElement* element)
{
    if (element == nullptr || owner == nullptr) return false;
    uint16_t score = 0;
    if (MWElementKind::IsObject(element->kind))
        return owner->RateElementVisibility(element, &score) != 0;
    if (MWElementKind::IsPlayerCharacter(element->kind)) {
        const int32_t index = PosseIndexOf(element);
        return index >= 0 && awareness[index] != 0;
    }
    if (MWElementKind::IsActor(element->kind))
        return owner->RateActorVisibility(static_cast<MWElementActor*>(element), &score, nullptr,
                                          0) != 0;
    // Neither object nor actor: rated as a thing, never taken for an actor.
    return owner->RateElementVisibility(element, &score) != 0;
}

int32_t MWArtificialIntelligence::GetTargetCategory(const MWElement& element)
{
    if (MWElementKind::IsObject(element.kind)) return 2;
    return MWElementKind::IsPlayerCharacter(element.kind) ? 0 : 1;
}

MWLocation MWArtificialIntelligence::GetPlaceOf(MWElement* element)
{
    // Only posse members have a last known place; anyone else is where they are.
    if (element != nullptr && MWElementKind::IsActor(element->kind)) {
        const int32_t index = PosseIndexOf(element);
        if (index >= 0) return lastKnownPlaces[index];
    }
    return OwnPlace(element);
}

MWLocation MWArtificialIntelligence::GetElementLocation(MWElement* element, bool moveTarget)
{
    if (element == nullptr || element->sprite == nullptr) return MWLocation();
    const MWConnection* transit = element->sprite->transitConnection;
    if (moveTarget && transit != nullptr && MWElementKind::IsActor(element->kind)) {
        const bool sideB = element->sprite->transitSide != 0;
        MWLocation place;
        place.x = sideB ? transit->pointB.x : transit->pointA.x;
        place.y = sideB ? transit->pointB.y : transit->pointA.y;
        place.area = sideB ? static_cast<MWSector*>(transit->sideB) : transit->sideA;
        place.layer = sideB ? transit->layerB : transit->layerA;
        return place;
    }
    return OwnPlace(element);
}

bool MWArtificialIntelligence::IsInPartnerChain(MWElement* element, uint16_t count)
{
    MWArtificialIntelligence* behaviour = this;
    for (uint32_t link = 0; link <= count; ++link) {
        if (behaviour->behaviourCode != kBehaviourPartnerWait) return false;
        MWElement* partner = behaviour->threeElements[2];
        if (partner == nullptr) return false;
        if (partner == element) return true;
        if (!MWElementKind::IsNPC(partner->kind)) return false;
        behaviour = static_cast<MWElementActorNPC*>(partner);
    }
    return false;
}

bool MWArtificialIntelligence::IsBehaviour129Or162To165()
{
    return behaviourCode == kBehaviourAtCombatPoint ||
           (behaviourCode >= 162 && behaviourCode <= 165);
}

void MWArtificialIntelligence::LeaveBehaviour129()
{
    if (behaviourCode == kBehaviourAtCombatPoint) SetState(kStateRoutine, kBehaviourAtPost);
}
