// The hostile behaviour's state changes and its return to the routine. Every reaction changes
// state through SetState, which first lets go of what the old behaviour held; ResumeRoutine
// ends a reaction by checking the next actor on the list or walking back to the way or post.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWAIEvent.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "World/MWCombatPoint.h"
#include "World/MWSeekPoint.h"

#include <algorithm>

namespace {

constexpr int32_t kStatePrisoner = 9;
constexpr int32_t kStateCombat = 10;
// Behaviours that keep the NPC at its manned object, and the two that leave it with the flag
// set.
constexpr int32_t kStayAtObject[] = {55, 80, 87, 98, 139, 180, 181, 182, 199, 200, 218, 223};
constexpr int32_t kLeaveFlagged[] = {2, 175};
// Behaviours of a search that keep the seek point being visited.
constexpr int32_t kKeepSeekPoint[] = {67, 68, 70, 78, 144, 145, 146};
// Checking an actor: the behaviour, the vision and how near the NPC walks, with its flags.
constexpr int32_t kBehaviourCheckActor = 9;
constexpr uint32_t kVisionCheck = 9;
constexpr uint16_t kCheckReach = 30;
constexpr uint16_t kCheckWalkFlags = 1;
// The way back: behaviours, walking flags and reaches.
constexpr int32_t kBehaviourRideBack = 143;
constexpr int32_t kBehaviourBackToWay = 125;
constexpr int32_t kBehaviourToPost = 123;
constexpr uint16_t kWalkBriskly = 0x40;
constexpr uint16_t kWalkToStandingPost = 32;
constexpr float kNearWaypoint = 10.0f;
constexpr uint32_t kVisionRoutine = 1;
// Order codes that change the way back: a posted standing action, an order to clear.
constexpr int32_t kOrderStand = 1;
constexpr int32_t kOrderCleared = 13;

template <size_t N>
bool OneOf(const int32_t (&codes)[N], int32_t code)
{
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

bool HoldsCombatPoint(int32_t behaviour)
{
    return behaviour == 129 || (behaviour >= 162 && behaviour <= 165);
}

// Behaviours that hold a claimed object, keep company with the partner (the second one
// waiting for it), have parted from it, and lead an actor.
constexpr int32_t kBehaviourClaimA = 0;
constexpr int32_t kBehaviourClaimB = 1;
constexpr int32_t kBehaviourWithPartner = 35;
constexpr int32_t kBehaviourPartnerWaiting = 36;
constexpr int32_t kBehaviourPartnerGone = 37;
constexpr int32_t kBehaviourLeading = 68;
// The led actor's sequences of this priority and up are the behaviour's doing.
constexpr int32_t kLedActorSequences = 8;

// Lets go of what the old behaviour held, before the new one queues its steps.
void ReleaseHeldLinks(MWArtificialMalignity& npc, int32_t newState, int32_t newBehaviourCode)
{
    const int32_t behaviourCode = npc.behaviourCode;
    MWElementActorNPC* owner = npc.owner;
    if (behaviourCode == kBehaviourClaimA || behaviourCode == kBehaviourClaimB) {
        if (npc.claimedObject != nullptr) {
            auto* horse = dynamic_cast<MWElementActorHorse*>(npc.claimedObject);
            if (horse != nullptr && horse->npcClaimant == owner) horse->npcClaimant = nullptr;
            npc.claimedObject = nullptr;
        }
    } else if (behaviourCode == kBehaviourWithPartner ||
               behaviourCode == kBehaviourPartnerWaiting) {
        // Leaving the partner's company lets the partner regroup without this NPC.
        if (newBehaviourCode != kBehaviourPartnerWaiting &&
            newBehaviourCode != kBehaviourPartnerGone) {
            MWElement* partner = npc.threeElements[2];
            if (partner != nullptr && MWElementKind::IsVillain(partner->kind))
                if (auto* hostile = dynamic_cast<MWArtificialMalignity*>(partner))
                    hostile->RegroupSearchParty(owner, false);
        }
    } else if (behaviourCode == kBehaviourLeading) {
        if (npc.ledActor != nullptr && (owner == nullptr || owner->horse == nullptr)) {
            if (auto* horse = dynamic_cast<MWElementActorHorse*>(npc.ledActor))
                horse->reservedUser = nullptr;
            npc.ledActor->CancelSequence(kLedActorSequences);
            npc.ledActor = nullptr;
        }
    }
    // The things remembered as dealt with last only through the quiet states.
    if (!npc.attentionList2.IsEmpty() && newState != MWArtificialMalignity::kStateAlerted &&
        newState != MWArtificialMalignity::kStateRoutine &&
        newState != MWArtificialMalignity::kStateLooking)
        npc.attentionList2.RemoveAll();
}

} // namespace

void MWArtificialMalignity::SetState(int32_t newState, int32_t newBehaviourCode)
{
    // A freed prisoner's guard hears of it: the guard is the one the prisoner is linked to
    // (paired at the start or taken), not one who carries him.
    if (state == kStatePrisoner && newState != kStatePrisoner && owner != nullptr) {
        MWElement* captor = owner->linkedActor;
        if (captor != nullptr && MWElementKind::IsNPC(captor->kind)) {
            auto* guard = static_cast<MWElementActorNPC*>(captor);
            if (guard->state == kStateGuarding)
                guard->HandleEvent(MWAIEvent::Bare(MWAIEvent::kPrisonerReleased));
        }
    }
    ReleaseHeldLinks(*this, newState, newBehaviourCode);
    if (newState != kStateGuarding && newState != kStatePrisoner && newState != kStateCombat &&
        pendingDecisionReset != 0)
        pendingCombatDecision = 0;
    const bool heldPoint = HoldsCombatPoint(behaviourCode);
    if (owner != nullptr && IsAtUsableTarget() && !OneOf(kStayAtObject, newBehaviourCode))
        owner->ReleaseHeldElement(OneOf(kLeaveFlagged, newBehaviourCode));
    if (currentSeekPoint != nullptr && !OneOf(kKeepSeekPoint, newBehaviourCode)) {
        currentSeekPoint->flag = 0;
        currentSeekPoint = nullptr;
    }
    state = newState;
    behaviourCode = newBehaviourCode;
    if (heldPoint && !HoldsCombatPoint(newBehaviourCode) && combatPoint != nullptr) {
        combatPoint->inUse = 0;
        combatPoint = nullptr;
    }
}

bool MWArtificialMalignity::CheckNextActor()
{
    if (owner == nullptr || actorsToCheck.IsEmpty()) return false;
    MWElementActor* actor = *actorsToCheck.GetAt(0);
    actorsToCheck.RemoveHead();
    watchedActor = actor;
    if (actor != nullptr) {
        ++actor->checkedCount;
        pointOfInterest = GetElementLocation(actor, false);
    }
    owner->SetVisionMode(kVisionCheck);
    SetState(kStateSearching, kBehaviourCheckActor);
    GoToLocation(pointOfInterest, kCheckReach, kCheckWalkFlags);
    return true;
}

void MWArtificialMalignity::ResumeRoutine()
{
    if (owner == nullptr || owner->stunned != 0) return;
    if (CheckNextActor()) return;

    if (alertWords[3] == 0) SetAlertState(0, false);
    if (state != kStateRoutine) owner->SetVisionMode(kVisionRoutine);
    patrolResumed = 1;
    if (owner->GetActionCode() == kOrderCleared) owner->actionCode = 0;
    currentPriority = basePriority;
    // The comrade just met counts as checked on, so the routine does not stop for him again.
    if (MWElement* comrade = threeElements[1]) {
        if (MWElementKind::IsActor(comrade->kind))
            checkedActors.AddTailUnique(static_cast<MWElementActor*>(comrade));
        threeElements[1] = nullptr;
    }
    // Actors found while busy wait to be checked in turn.
    while (!bodiesToCheck.IsEmpty()) {
        MWElementActor* actor = *bodiesToCheck.GetAt(0);
        bodiesToCheck.RemoveHead();
        if (actor != nullptr && actor->active != 0) actorsToCheck.AddTailUnique(actor);
    }
    threeElements[0] = nullptr;
    if (owner->weapon != nullptr)
        rounds = static_cast<int8_t>(std::min<int32_t>(owner->weapon->roundsPerLoad, 127));

    const bool riding = owner->horse != nullptr;
    const MWHikingGuide::Way* way = patrolWalker.GetWay();
    if (riding && returnFlag != 0) {
        SetState(kStateRoutine, kBehaviourRideBack);
        GoTo(returnPlace, kWalkBriskly);
    } else if (hasPatrolPath != 0 && way != nullptr && !way->empty() && outsideFlag != 0) {
        const MWWaypoint* target = patrolWalker.RejoinFrom(
            GetElementLocation(owner, false).GetPoint(), kNearWaypoint);
        SetState(kStateRoutine, kBehaviourBackToWay);
        GoToWaypoint(target, static_cast<uint16_t>(walkFlags + kWalkBriskly));
    } else if (postFlag != 0) {
        if (owner->GetActionCode() != kOrderStand) {
            SetState(kStateRoutine, kBehaviourToPost);
            GoTo(owner->postLocation, kWalkToStandingPost);
        }
    } else {
        SetState(kStateRoutine, kBehaviourToPost);
        GoTo(owner->postLocation, kWalkBriskly);
    }
    combatDecisionFlag = 0;
    prisonerNoticeFlag = 0;
    ambushWatch = 0;
}
