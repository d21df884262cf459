// The civilian's routine: its level start, its periodic update, the walk along its patrol path
// with the waypoints' commands, and its post with the chats near it.
#include "AI/MWArtificialBonhomie.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "ScriptAPI/CurrentScriptElement.h"
#include "World/MWEngine.h"

namespace {

// Behaviour codes of the routine (state 2) and the ones the routine reads.
constexpr int32_t kBehaviourToPost = 123;
constexpr int32_t kBehaviourAtPost = 128;
constexpr int32_t kBehaviourToPartner = 131;
constexpr int32_t kBehaviourChatting = 132;
constexpr int32_t kStatePassive = 0;

// The initial action that makes a civilian look for company at its post.
constexpr int32_t kSociableAction = 2;
constexpr int16_t kStartHealth = 100;

// Go-to flags of the walk along the way.
constexpr uint16_t kWalkStayMounted = 0x40;
// Contains the bit of kWalkStayMounted (0x44 = 0x40 + 0x04), so a rider stays mounted on this leg
// too.
constexpr uint16_t kWalkOnFromWaypoint = 0x44;

// Vision modes.
constexpr uint32_t kVisionWalking = 1;
constexpr uint32_t kVisionChatting = 7;
constexpr uint32_t kVisionAlone = 10;
constexpr uint32_t kVisionSociable = 13;

// Action codes during which the civilian keeps its distraction and regains its composure.
bool IsComposureAction(int32_t action) { return action == 105 || action == 207 || action == 208; }

// Distances, max-norm.
constexpr float kNearWaypoint = 10.0f;
constexpr float kWaypointBecomesPost = 5.0f;
constexpr float kChatRange = 80.0f;
constexpr float kChatNear = 30.0f;
constexpr uint16_t kPartnerArrival = 20;

constexpr uint16_t kRetryTicks = 30;
constexpr int32_t kChatChance = 50;
// The x factor of the 16-way directions on the ground.
constexpr float kGroundFactor = 0.5735764f;

// A remainder of 0 to 39 plus 20 gives 20 to 59 ticks, so civilians that reach their posts
// together don't all choose a partner on the same tick.
uint16_t PostTimerTicks() { return static_cast<uint16_t>(ShellRand() % 40 + 20); }

// Whether the NPC lies dead.
bool IsDead(const MWElementActorNPC& npc)
{
    // The sprite's posture decides, not the health value.
    return npc.sprite->posture == MWPositionInterface::kPostureDead;
}

// The unit vector from one point to another; zero when they coincide.
VCGeoVector2D UnitFromTo(const VCGeoPoint2D& from, const VCGeoPoint2D& to)
{
    const VCGeoVector2D v = to.VectorFrom(from);
    const float length = v.Length();
    // Two actors on the same point give length 0; the zero vector avoids the division and lets the
    // post's facing alone decide the sum the callers build.
    return length > 0.0f ? v.DividedBy(length) : VCGeoVector2D(0.0f, 0.0f);
}

uint16_t Direction16(const VCGeoVector2D& v)
{
    return static_cast<uint16_t>(v.GetDirection16(1.0f));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Level start and the periodic update.

void MWArtificialBonhomie::StartLevelForNPC()
{
    MWElementActorNPC& npc = *owner;
    npc.lastBodyDirection = static_cast<int16_t>(npc.sprite->direction);
    npc.vision.baseRange = gAlertTimeBase;
    npc.vision.effectiveRange = gAlertTimeBase;
    std::fill(std::begin(alertWords), std::end(alertWords), uint16_t{0});
    npc.health = kStartHealth;

    // The posse's places and the one past them start unknown.
    std::fill(std::begin(awareness), std::end(awareness), 0);
    std::fill(std::begin(perceived), std::end(perceived), uint8_t{0});
    std::fill(std::begin(lastKnownPlaces), std::end(lastKnownPlaces), MWLocation());

    // Runs after the knowledge of the posse is cleared, so nothing the initial action sets there
    // is wiped. Its answer guards both branches below: a civilian that starts in some other state
    // must not be pulled into the routine.
    const bool startsNormally = StartInitialAction();
    sociableFlag = initialAction == kSociableAction ? 1 : 0;
    npc.SetPostHere();

    const MWHikingGuide::Way* way = patrolWalker.GetWay();
    if (way != nullptr && !way->empty()) {
        // Problems of the way are reported by the check itself; the civilian walks it anyway.
        (void)patrolWalker.CheckWay(npc);
        // Must be set before ResumeRoutine, which asks the patrol walker only when this flag is
        // set and otherwise heads for the post.
        hasPatrolPath = 1;
        timerBehaviour = behaviourCode;
        if (startsNormally) ResumeRoutine();
    } else {
        hasPatrolPath = 0;
        if (startsNormally) {
            // With no way to walk, only this timer gets the civilian going: its event in behaviour
            // 128 leads to ChooseChatPartner.
            StartReactionTimer(PostTimerTicks());
            SetState(kStateRoutine, kBehaviourAtPost);
            timerBehaviour = behaviourCode;
        }
    }

    const MWEngine* engine = MWEngine::Instance();
    interestStamp = engine != nullptr ? static_cast<int32_t>(engine->tickCounter) : 0;
    if (scriptBound != 0 && GameSettings::Current().scriptOptions != 0) {
        CurrentScriptElement::Scope scope(&npc);
        npc.IActorNPCScript::RaiseInitialize();
    }
    // Taken after the initial action and the script's initialise event, so a vision mode set by
    // either is the one HandleRoutineEvent restores when the civilian gets back to its post.
    routineVisionMode = visionMode;
    npc.ResetComposure();
}

// Upkeep that needs no event. The dead are skipped, the stunned are put back into the passive
// state on each call, and composure returns only at phases 0, 64, 128 and 192 while a composure
// action runs.
void MWArtificialBonhomie::PeriodicUpdate(uint8_t phase)
{
    MWElementActorNPC& npc = *owner;
    if (IsDead(npc)) return;
    if (npc.stunned != 0) SetState(kStatePassive, MWArtificialIntelligence::kBehaviourPassive);
    const bool composing = IsComposureAction(npc.GetActionCode());
    // Clears bit 0 only, the timed distraction with an action; the pause in bit 1 must survive.
    if (!composing) distractionFlags = static_cast<uint8_t>(distractionFlags & ~1u);
    if (phase % 64 == 0 && composing) npc.RegainComposure();
    if (phase == 0) ++countedMarker;
}

// ---------------------------------------------------------------------------------------------
// Back to the routine.

void MWArtificialBonhomie::ResumeRoutine()
{
    SetAlertState(0, false);
    owner->SetVisionMode(kVisionWalking);
    const MWWaypoint* target = hasPatrolPath != 0
                                   ? patrolWalker.RejoinFrom(OwnPlace().GetPoint(), kNearWaypoint)
                                   : nullptr;
    // A null target means there is no patrol path or the walker offered no waypoint; both cases
    // fall through to the post, so the routine has a goal either way.
    if (target != nullptr) {
        GoTo(target->GetPlace(), static_cast<uint16_t>(walkFlags | kWalkStayMounted));
        SetState(kStateRoutine, kBehaviourToWaypoint);
        return;
    }
    GoTo(owner->postLocation, 0);
    SetState(kStateRoutine, kBehaviourToPost);
    // ChooseChatPartner lets the civilian walk to a partner, or back from one to a nearer choice,
    // only while this is set.
    freeFlag = 1;
}

// ---------------------------------------------------------------------------------------------
// The routine's events.

void MWArtificialBonhomie::HandleRoutineEvent(const MWAIEvent& event)
{
    const int32_t code = event.code;
    switch (behaviourCode) {
    case kBehaviourToWaypoint:
        // A failed walk counts as an arrival too, so one waypoint out of reach doesn't end the
        // patrol; ArriveAtWaypoint then skips its commands.
        if (code == MWAIEvent::kMovementDone || code == MWAIEvent::kMovementFailed)
            ArriveAtWaypoint(code);
        break;
    case kBehaviourToPost:
        if (code == MWAIEvent::kMovementDone) {
            TurnAlong(owner->postFacing, false);
            owner->SetVisionMode(static_cast<uint32_t>(routineVisionMode));
            SetState(kStateRoutine, kBehaviourAtPost);
            StartReactionTimer(PostTimerTicks());
        }
        break;
    case kBehaviourAtPost:
    case kBehaviourChatting:
        // The post and the chat share one cycle: each branch of ChooseChatPartner either restarts
        // the reaction timer or starts a walk. A new branch must do one of the two, or the
        // civilian stands idle for good.
        if (code == MWAIEvent::kMovementFailed || code == MWAIEvent::kReactionTimer)
            ChooseChatPartner();
        break;
    case kBehaviourToPartner:
        if (code == MWAIEvent::kMovementDone) ArriveAtChatPartner();
        break;
    case kBehaviourAtWaypoint:
        if (code == MWAIEvent::kReactionTimer) owner->SetVisionMode(kVisionWalking);
        break;
    default: break;
    }
}

void MWArtificialBonhomie::CalmDownWhenNobodyKnown()
{
    // With otherThan true this counts the members whose awareness is not 0, so a single known
    // member keeps the alert up.
    if (alertState != 0 && CountPCsWithAwareness(0, true) == 0) SetAlertState(0, false);
}

// Picks one of four outcomes: raise the waypoint's script, run its command list, turn a lone
// waypoint into the post, or walk on to the next one.
void MWArtificialBonhomie::ArriveAtWaypoint(int32_t code)
{
    const MWHikingGuide::Way* way = patrolWalker.GetWay();
    MWWaypoint* waypoint = nullptr;
    if (way != nullptr && patrolWalker.current < way->size())
        waypoint = (*way)[patrolWalker.current];

    // Commands belong to the place itself, so they run only when the civilian really got there.
    if (waypoint != nullptr && waypoint->dataLength != 0 && code != MWAIEvent::kMovementFailed) {
        if (waypoint->hasScript != 0) {
            ReachScriptedWaypoint(waypoint);
            return;
        }
        CalmDownWhenNobodyKnown();
        RunWaypointCommandList(waypoint);
        return;
    }

    CalmDownWhenNobodyKnown();
    if (way != nullptr && way->size() == 1 &&
        (*way)[0]->GetPlace().GetPoint().VectorFrom(owner->sprite->groundPoint).MaxNorm() <=
            kWaypointBecomesPost) {
        // The civilian keeps this place as its post from now on.
        hasPatrolPath = 0;
        // The post has to move here before ResumeRoutine, which with hasPatrolPath now 0 walks to
        // postLocation.
        owner->SetPostHere();
        ResumeRoutine();
        return;
    }
    patrolWalker.Advance();
    const MWWaypoint* next = nullptr;
    // The index is checked again because Advance may leave it past the end of the way.
    if (way != nullptr && patrolWalker.current < way->size()) next = (*way)[patrolWalker.current];
    GoToWaypoint(next, static_cast<uint16_t>(walkFlags | kWalkOnFromWaypoint));
}

void MWArtificialBonhomie::ArriveAtChatPartner()
{
    MWElementActorNPC* partner = chatPartner;
    // The partner may have left its post or begun a chat of its own during the walk, so its
    // behaviour is checked again on arrival.
    if (partner != nullptr && partner != owner && partner->behaviourCode == kBehaviourAtPost) {
        const VCGeoVector2D toward =
            UnitFromTo(owner->sprite->groundPoint, partner->sprite->groundPoint);
        // Adding the two vectors turns the civilian halfway between its partner and the partner's
        // own facing: (1, 0) and (0, 1) give the diagonal (1, 1).
        TurnAlong(VCGeoVector2D(toward.x + partner->postFacing.x, toward.y + partner->postFacing.y),
                  false);
        owner->FaceActor(partner, false);
        owner->SetVisionMode(kVisionChatting);
        SetState(kStateRoutine, kBehaviourChatting);
        StartReactionTimer(PostTimerTicks());
        return;
    }
    if (partner != nullptr) partner->SetCivilianFlag(false);
    owner->SetVisionMode(kVisionSociable);
    GoTo(owner->postLocation, 0);
    SetState(kStateRoutine, kBehaviourToPost);
    // The owner stands for "no partner". IsChatCandidate refuses the owner, so the next choice
    // always differs from it and skips the short retry for an unchanged choice.
    chatPartner = owner;
}

// ---------------------------------------------------------------------------------------------
// Chat partners.

bool MWArtificialBonhomie::IsChatCandidate(MWElementActorNPC* npc) const
{
    // Only civilians standing at their post qualify; one that walks or is in behaviour 132 is
    // passed over.
    if (npc == nullptr || npc == owner || npc->behaviourCode != kBehaviourAtPost) return false;
    const VCGeoPoint2D& there = npc->sprite->groundPoint;
    // Measured from this civilian's post, not from where it stands, so a chain of chats can't draw
    // it ever farther away. Max-norm makes the range a square: an offset of (80, 80) still counts.
    if (there.VectorFrom(owner->postLocation.GetPoint()).MaxNorm() > kChatRange) return false;
    // A candidate that turns its back on this civilian is left alone.
    const int32_t towards =
        owner->sprite->groundPoint.VectorFrom(there).GetDirection16(kGroundFactor);
    // The mask wraps the difference into 0 to 15, where 8 is exactly turned away. Facing 1 with
    // this civilian at direction 10 gives -9, wrapped to 7, and is refused.
    const int32_t away = (static_cast<int32_t>(npc->sprite->direction) - towards) & 15;
    if (away >= 7 && away <= 9) return false;
    return !IsDead(*npc);
}

// Draws a partner or none, then compares it with the last one: the same means wait, a new one
// means walk over or turn to it, and none ends the chat.
void MWArtificialBonhomie::ChooseChatPartner()
{
    MWElementActorNPC* const previous = chatPartner;
    MWElementActorNPC* chosen = nullptr;
    if (sociableFlag != 0 && ShellRand() % 100 < kChatChance) {
        if (const MWEngine* engine = MWEngine::Instance()) {
            // Kept between choices: every civilian chooses often, on the main thread only.
            static std::vector<MWElementActorNPC*> candidates;
            // The list is shared by all civilians, so the entries of the previous chooser must go
            // first.
            candidates.clear();
            for (MWElementActorNPC* npc : engine->npcList)
                if (IsChatCandidate(npc)) candidates.push_back(npc);
            if (!candidates.empty())
                chosen = candidates[static_cast<size_t>(ShellRand()) % candidates.size()];
        }
    }
    if (previous != nullptr) previous->SetCivilianFlag(false);

    MWElementActorNPC& npc = *owner;
    const VCGeoPoint2D post = npc.postLocation.GetPoint();
    // Also true when both are null, so a civilian that stays alone just waits 30 ticks and keeps
    // its facing and vision mode.
    if (chosen == previous) {
        StartReactionTimer(kRetryTicks);
    } else if (chosen != nullptr) {
        const VCGeoPoint2D there = chosen->sprite->groundPoint;
        // Again measured from the post: a partner up to 30 away is talked to from there, one
        // farther off has to be visited.
        if (there.VectorFrom(post).MaxNorm() > kChatNear) {
            if (freeFlag != 0) {
                SetState(kStateRoutine, kBehaviourToPartner);
                SetCivilianFlag(true);
                GoToLocation(GetElementLocation(chosen, false), kPartnerArrival, 0);
            } else {
                StartReactionTimer(kRetryTicks);
            }
        } else if (behaviourCode == kBehaviourAtPost) {
            const VCGeoVector2D toward = UnitFromTo(npc.sprite->groundPoint, there);
            npc.sprite->SetDirection(Direction16(
                VCGeoVector2D(toward.x + npc.postFacing.x, toward.y + npc.postFacing.y)));
            npc.FaceActor(chosen, false);
            npc.SetVisionMode(kVisionChatting);
            StartReactionTimer(PostTimerTicks());
        } else if (freeFlag != 0) {
            npc.SetVisionMode(kVisionSociable);
            SetCivilianFlag(true);
            GoTo(npc.postLocation, 0);
            SetState(kStateRoutine, kBehaviourToPost);
        } else {
            StartReactionTimer(kRetryTicks);
        }
    } else {
        if (behaviourCode == kBehaviourAtPost) {
            npc.sprite->SetDirection(Direction16(npc.postFacing));
        } else if (ShellRand() % 2 != 0) {
            // previous can't be null here: chosen is null and the two differ.
            npc.sprite->SetDirection(Direction16(previous->postFacing));
        } else {
            GoTo(npc.postLocation, 0);
            SetState(kStateRoutine, kBehaviourToPost);
        }
        npc.SetVisionMode(sociableFlag != 0 ? kVisionSociable : kVisionAlone);
        StartReactionTimer(PostTimerTicks());
    }
    // Stored last, since the branches above still compare with the earlier partner and use its
    // facing.
    chatPartner = chosen;
}

// Passing false asks for the place where the NPC is now, even in a doorway, not the side it is
// heading for.
MWLocation MWArtificialBonhomie::OwnPlace() const { return GetElementLocation(owner, false); }
