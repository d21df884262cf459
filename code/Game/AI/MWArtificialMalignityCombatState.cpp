// The hostile NPC in a fight (state 10). Each fighting behaviour is one step of a fight (taking
// aim, shooting, reloading, taking cover, closing in, falling back to the manned object, going
// back to the alarm) and listens to its own few events; the rest only end. Also the combat turn
// of the NPC fighting its target in the open and the shot from a held combat point.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWAIEvent.h"
#include "AI/MWArtificialMalignityElements.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWCombatPoint.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// SetState takes one of these together with a behaviour code. The handlers below leave the fight
// by naming 2, 3 or 4, after which the behaviour numbers of state 10 no longer apply.
constexpr int32_t kStateRoutine = 2;
constexpr int32_t kStateSearching = 3;
constexpr int32_t kStateLooking = 4;
constexpr int32_t kStateCombat = 10;

// The events the fighting behaviours tell apart.
constexpr int32_t kEventNoticed = 0;
constexpr int32_t kEventRecognised = 1;
constexpr int32_t kEventForgotten = 2;
constexpr int32_t kEventStimulus = 3;
constexpr int32_t kEventMoveDone = 4;
constexpr int32_t kEventMoveFailed = 5;
constexpr int32_t kEventStepEnded = 6;
constexpr int32_t kEventTimer = 8;
constexpr int32_t kEventAttention = 10;
constexpr int32_t kEventSpecial = 11;
constexpr int32_t kEventRelayed = 14;
constexpr int32_t kEventAlarm = 22;
constexpr int32_t kEventHollisObject = 23;
constexpr int32_t kEventGiveUp = 26;
constexpr int32_t kEventAlertFive = 35;
constexpr int32_t kEventGuard = 37;

// Stimulus types: a posse member's noises, shots, and a member coming into sight.
constexpr int32_t kTypeMemberNoise = 0;
constexpr int32_t kTypeMemberNoise2 = 1;
constexpr int32_t kTypeShot = 4;
constexpr int32_t kTypeShot2 = 5;
constexpr int32_t kTypeCameIntoSight = 10;

// Vision modes.
constexpr uint32_t kVisionNone = 0;
constexpr uint32_t kVisionAround = 2;
constexpr uint32_t kVisionCover = 3;
constexpr uint32_t kVisionDuck = 5;
constexpr uint32_t kVisionGun = 6;
constexpr uint32_t kVisionStare = 7;
constexpr uint32_t kVisionFace = 8;
constexpr uint32_t kVisionCombatPoint = 10;
constexpr uint32_t kVisionAim = 11;
constexpr uint32_t kVisionGunAim = 12;

// Step commands and the action of single steps.
constexpr int32_t kCommandLookAt = 153;
constexpr int32_t kCommandHurtPause = 149;
constexpr int32_t kStepAction = 185;

// Animations: standing still, lying after a blow, operating a gun, dying.
constexpr int32_t kAnimationStill = 0;
constexpr int32_t kAnimationKnockedDown = 2;
constexpr int32_t kAnimationAtGun = 13;

// Go-to flags: a rider is followed, an approach, a side-step, cover ahead or behind.
constexpr uint16_t kFlagsAfterRider = 4673;
constexpr uint16_t kFlagsRun = 1;
constexpr uint16_t kFlagsStep = 20;
constexpr uint16_t kFlagsLongStep = 21;
constexpr uint16_t kFlagsBackOff = 22;
constexpr uint16_t kFlagsSideStep = 8;
constexpr uint16_t kFlagsCoverAhead = 148;
constexpr uint16_t kFlagsCoverBehind = 150;
constexpr uint16_t kFlagsCoverAside = 28;

// Questions to the NPC's character.
constexpr int32_t kQuestionObjectTarget = 10;
constexpr int32_t kQuestionGoAlone = 11;
constexpr int32_t kQuestionCloseIn = 12;
constexpr int32_t kQuestionRun = 15;

// A side-step is this long; an approach stays this far short of the target.
constexpr int32_t kSideStep = 10;
constexpr int32_t kApproachMargin = 60;
// A strike back reaches this far (squared).
constexpr float kStrikeReachSquared = 2500.0f;
// An object target is searched for by an NPC at least this vigilant.
constexpr uint8_t kVigilantSearch = 20;
// The search codes for a search without a seek point of its own.
constexpr uint16_t kNoSeekPoint = 666;
constexpr float kCos45 = 0.70710677f;
// The isometric view's x scale of a direction.
constexpr float kGroundFactor = 0.57357645f;

// Null and any element that is not an NPC both give null, so the caller needs a single check
// before it uses NPC members.
MWElementActorNPC* AsNPC(MWElement* element)
{
    return element != nullptr && MWElementKind::IsNPC(element->kind)
               ? static_cast<MWElementActorNPC*>(element)
               : nullptr;
}

// Dead: the posture, which stays when the sprite's animation moves on.
bool IsDying(MWElement* element)
{
    return element != nullptr && element->sprite != nullptr &&
           element->sprite->posture == MWPositionInterface::kPostureDead;
}

bool IsShot(int32_t type) { return type == kTypeShot || type == kTypeShot2; }

// The step is allocated here and nothing here keeps it, so the caller has to hand it on at once.
// The callers below give it to AddSingleStep or AppendTo, and create it only after checking that
// stepManager exists.
MWSequenceElement* NewCodes(uint16_t index, int32_t command, MWElement* actor, int32_t parameter)
{
    auto* step = new MWSequenceElement;
    step->SetCodes(index, command, actor, parameter, 0, kStepAction, 0);
    return step;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The reactions by behaviour: a table of behaviour ranges, one handler each.

namespace {

// One row covers the behaviours from first to last, both included, and names the member function
// that answers their events.
struct CombatBehaviour {
    int32_t first;
    int32_t last;
    void (MWArtificialMalignity::*react)(const MWAIEvent&);
};

} // namespace

// Finds the handler by the current behaviourCode. The rows run from 151 to 188 without a gap or an
// overlap, so their order does not change the result, and a code outside them drops the event. A
// new behaviour needs a row here before it hears anything.
void MWArtificialMalignity::ReactInCombat(const MWAIEvent& event)
{
    using M = MWArtificialMalignity;
    static constexpr CombatBehaviour kBehaviours[] = {
        {151, 151, &M::ReactFirstSighting},
        {152, 152, &M::ReactFightingTarget},
        {153, 153, &M::ReactBeforeEngaging},
        {154, 154, &M::ReactFightingTarget},
        {155, 155, &M::ReactReloading},
        {156, 159, &M::ReactMovingToFire},
        {160, 160, &M::ReactClosingIn},
        {161, 161, &M::ReactLookingBehind},
        {162, 165, &M::ReactAtCombatPoint},
        {166, 166, &M::ReactAfterGoingToLook},
        {167, 168, &M::ReactFacingTarget},
        {169, 169, &M::ReactTurningToFight},
        {170, 170, &M::ReactWatchingStimulus},
        {171, 171, &M::ReactBeforeJoining},
        {172, 174, &M::ReactWatchingPlace},
        {175, 175, &M::ReactAfterNonLethalBlow},
        {176, 176, &M::ReactAfterBlow},
        {177, 177, &M::ReactFacingAfterBlow},
        {178, 178, &M::ReactStrikingBack},
        {179, 179, &M::ReactWatchingPlace},
        {180, 180, &M::ReactChoosingMannedTarget},
        {181, 181, &M::ReactFiringMannedObject},
        {182, 182, &M::ReactMannedWithoutTarget},
        {183, 183, &M::ReactCheckingOperator},
        {184, 184, &M::ReactShootingOperator},
        {185, 185, &M::ReactSentBackToAlarm},
        {186, 186, &M::ReactStartingRoute},
        {187, 188, &M::ReactWalkingRoute},
    };
    // The handlers use owner without checking it, so this test stands for all of them.
    if (owner == nullptr) return;
    for (const CombatBehaviour& behaviour : kBehaviours) {
        if (behaviourCode >= behaviour.first && behaviourCode <= behaviour.last) {
            (this->*behaviour.react)(event);
            // A handler may change behaviourCode, so the search must stop here. With 175 on a step
            // end, the handler sets 176; going on to the next row would give 176 the same event at
            // once, before the NPC has got up.
            return;
        }
    }
}

// The reactions that close most behaviours' lists.
void MWArtificialMalignity::EndReactions(const MWAIEvent& event)
{
    // Callers that name only the give-up and guard events before calling this keep an object event
    // from reaching OnObjectNoticed; 152, 154, 155 and 162 to 165 do so. Check the caller's cases
    // before adding an event here.
    switch (event.code) {
    case kEventSpecial: OnObjectNoticed(event.element); break;
    case kEventGiveUp: GiveUp(); break;
    case kEventGuard: StartGuarding(event.element); break;
    default: break;
    }
}

// What the watchers of a stimulus place (170, 172-174, 179) share.
void MWArtificialMalignity::ReactAsWatcher(const MWAIEvent& event)
{
    // Uses OnActorNoticed, not the busy variant that the fighting behaviours call. Behaviours 182,
    // 187 and 188 also come here, but only with the first two events.
    switch (event.code) {
    case kEventNoticed: OnActorNoticed(event.element); break;
    case kEventRecognised: EngageActor(event.element); break;
    case kEventStimulus: OnStimulus(event); break;
    default: break;
    }
}

// Events 0, 2 and 3 as the first fighting behaviours answer them: a posse member noticed while
// busy, a lost one gone to look for, a stimulus faced. False for any other event.
bool MWArtificialMalignity::ReactWhileFighting(const MWAIEvent& event, bool turnFirst)
{
    // True means the event is used up, even if nothing came of it: a lost element that is null or
    // a stimulus that is no shot still returns true, so the caller must not look at it again.
    // turnFirst matters for the stimulus alone.
    switch (event.code) {
    case kEventNoticed: OnActorNoticedWhileBusy(event.element); return true;
    case kEventForgotten: WentToLookAt(event.element); return true;
    case kEventStimulus: FaceStimulus(event, turnFirst); return true;
    default: return false;
    }
}

// 151.
void MWArtificialMalignity::ReactFirstSighting(const MWAIEvent& event)
{
    MWElement* source = event.element;
    switch (event.code) {
    case kEventNoticed: OnActorNoticedWhileBusy(source); break;
    case kEventForgotten:
        // WentToLookAt runs before the target is compared, so losing somebody other than the
        // target still moves pointOfInterest and sets wentToLook, while the behaviour stays 151.
        if (!WentToLookAt(source) || source != targetActor) break;
        // The NPC leaves the fight to search alone only if the lost target was the sole known one
        // and its character agrees. With two known targets the first test is enough and the
        // character is not asked.
        if (knownTargets.GetCount() > 1 || !TestDisposition(kQuestionGoAlone, false)) {
            EnterCombat(1);
            break;
        }
        Say(24, 0);
        SetState(kStateSearching, 14);
        owner->SetVisionMode(kVisionAround);
        // pointOfInterest is the place of the lost target, stored by WentToLookAt a few lines
        // above.
        GoTo(pointOfInterest, ApproachFlags());
        break;
    case kEventStimulus: FaceStimulus(event, true); break;
    case kEventTimer:
        BroadcastSighting(targetActor);
        EnterCombat(1);
        break;
    default: EndReactions(event); break;
    }
}

// 152 and 154.
void MWArtificialMalignity::ReactFightingTarget(const MWAIEvent& event)
{
    // The shared events go first. A shot heard here moves the NPC to 170, so the fight goes on
    // only after that behaviour's timer.
    if (ReactWhileFighting(event, false)) return;
    switch (event.code) {
    case kEventStepEnded:
    // A finished step and a run-out timer count alike: either one starts the next turn.
    case kEventTimer: TakeCombatTurn(); break;
    case kEventAlarm: OnVillainsAlerted(); break;
    case kEventGiveUp:
    case kEventGuard: EndReactions(event); break;
    default: break;
    }
}

// 153.
void MWArtificialMalignity::ReactBeforeEngaging(const MWAIEvent& event)
{
    // With turnFirst set, the NPC turns to the shot before facing it and watches for 10 instead of
    // 20.
    if (ReactWhileFighting(event, true)) return;
    switch (event.code) {
    case kEventStepEnded: EnterCombat(1); break;
    default: EndReactions(event); break;
    }
}

// 155.
void MWArtificialMalignity::ReactReloading(const MWAIEvent& event)
{
    if (ReactWhileFighting(event, false)) return;
    switch (event.code) {
    case kEventStepEnded:
        // The magazine counts as full only when the reload step ends. A shot that breaks in and
        // moves the NPC to 170 leaves rounds as it was. Without a weapon MagazineSize gives 0, so
        // the NPC still has no rounds.
        rounds = MagazineSize();
        AttackTarget(false, true);
        break;
    case kEventAlarm: OnVillainsAlerted(); break;
    case kEventGiveUp:
    case kEventGuard: EndReactions(event); break;
    default: break;
    }
}

// 156 approach, 157 side-step or mounted wait, 158 hurt wait, 159 to cover.
void MWArtificialMalignity::ReactMovingToFire(const MWAIEvent& event)
{
    if (ReactWhileFighting(event, false)) return;
    switch (event.code) {
    case kEventMoveDone:
    case kEventMoveFailed:
    case kEventStepEnded:
        // A side-step starts a walk and a timer together, and whichever ends first attacks.
        // Stopping the timer keeps the loser of that race from setting off a second attack. In 156
        // the end of the walk does nothing and only the timer leads on.
        if (behaviourCode == 157 || behaviourCode == 159) {
            owner->StopAITimer(false);
            AttackTarget(false, false);
        } else if (behaviourCode == 158) {
            // The pause step has ended, so the wait proper begins; its timer then reaches
            // AttackTarget in the case below.
            AddTraitVote(-70, 1);
            StartReactionTimer(RandomReactionDelay(1, 50));
        }
        break;
    case kEventTimer: AttackTarget(false, false); break;
    case kEventAlarm: OnVillainsAlerted(); break;
    default: EndReactions(event); break;
    }
}

// 160.
void MWArtificialMalignity::ReactClosingIn(const MWAIEvent& event)
{
    // The run started by TryCloseIn ends here. Failing to arrive is treated like arriving, because
    // the NPC can take up the fight from wherever it stands. Losing sight of the target on the way
    // has no effect.
    switch (event.code) {
    case kEventNoticed: OnActorNoticedWhileBusy(event.element); break;
    case kEventStimulus: FaceStimulus(event, false); break;
    case kEventMoveDone:
    case kEventMoveFailed: ReenterCombat(); break;
    case kEventTimer: AttackTarget(false, false); break;
    default: EndReactions(event); break;
    }
}

// 161.
void MWArtificialMalignity::ReactLookingBehind(const MWAIEvent& event)
{
    MWElement* source = event.element;
    switch (event.code) {
    case kEventNoticed: OnActorNoticedWhileBusy(source); break;
    case kEventForgotten: TakeSourceFacing(source); break;
    case kEventStimulus: FaceStimulus(event, false); break;
    case kEventMoveDone:
        LookBehind();
        // Cleared after LookBehind, so that 162 starts with an empty list and JoinKnownTargets
        // fills it with those noticed from the combat point.
        knownTargets.RemoveAll();
        SetState(kStateCombat, 162);
        break;
    case kEventMoveFailed: EnterCombat(1); break;
    default: EndReactions(event); break;
    }
}

// 162 holding the combat point, 163 and 164 after a shot, 165 reloading there.
void MWArtificialMalignity::ReactAtCombatPoint(const MWAIEvent& event)
{
    // The behaviours form a loop: the timer of 162 shoots and moves to 163 or 164, and the step
    // end there goes back to 162 through ReturnToCombatPoint or on to PlanCombat. A reload in 165
    // ends by firing and joins the loop at 163.
    MWElement* source = event.element;
    switch (event.code) {
    case kEventNoticed: JoinKnownTargets(source); break;
    case kEventForgotten: TakeSourceFacing(source); break;
    case kEventStimulus: ReactToStimulusByType(event); break;
    case kEventStepEnded:
        if (behaviourCode == 162)
            StartReactionTimer(static_cast<uint16_t>(RandomByVote(0, 3, 20)));
        else if (behaviourCode == 165)
            ReloadAtCombatPoint();
        else
            ReturnToCombatPoint();
        break;
    case kEventTimer:
        // In 162 the timer takes a newly aimed shot. In 163 and 164 it fires again at the stored
        // pointOfInterest without aiming anew. In 165 it is ignored, so that only the end of the
        // step completes the reload.
        if (behaviourCode == 162) {
            ShootFromCombatPoint();
        } else if (behaviourCode != 165) {
            knownTargets.RemoveAll();
            owner->SetVisionMode(kVisionCover);
            SetState(kStateCombat, 163);
            FireFromCover(pointOfInterest);
        }
        break;
    case kEventGiveUp:
    case kEventGuard: EndReactions(event); break;
    default: break;
    }
}

// 166.
void MWArtificialMalignity::ReactAfterGoingToLook(const MWAIEvent& event)
{
    switch (event.code) {
    case kEventForgotten: TakeSourceFacing(event.element); break;
    case kEventStimulus:
        // A shot breaks off the behaviour. Somebody coming into sight only moves the place of
        // interest, and the other stimulus types are ignored.
        if (IsShot(event.stimulusType))
            FaceStimulus(event, false);
        else if (event.stimulusType == kTypeCameIntoSight)
            pointOfInterest = event.location;
        break;
    case kEventStepEnded:
        // Set before EnterCombat so that the flag already holds when the fight resumes. The timer
        // of 173 later reads and clears it.
        wentToLook = 1;
        EnterCombat(1);
        break;
    default: EndReactions(event); break;
    }
}

// 167 entering combat, 168 facing the target.
void MWArtificialMalignity::ReactFacingTarget(const MWAIEvent& event)
{
    MWElement* source = event.element;
    switch (event.code) {
    case kEventNoticed: JoinKnownTargets(source); break;
    case kEventForgotten: WentToLookAt(source); break;
    case kEventTimer:
        // The timer runs twice. In 167 it faces the target, moves to 168 and sets a delay of 6; in
        // 168 it makes the plan. Those noticed meanwhile join the list, so they are on it before
        // PlanCombat runs.
        if (behaviourCode == 168) {
            PlanCombat();
            break;
        }
        if (targetActor != nullptr) owner->FaceActor(targetActor, true);
        owner->SetVisionMode(kVisionFace);
        SetState(kStateCombat, 168);
        StartReactionTimer(6);
        break;
    case kEventAlarm: ForgetEnemy(gPosseItems[PosseItemParson]); break;
    default: EndReactions(event); break;
    }
}

// 169.
void MWArtificialMalignity::ReactTurningToFight(const MWAIEvent& event)
{
    if (event.code == kEventStepEnded) {
        // The behaviour becomes 152 before the attack starts, so that, unless AttackTarget changes
        // it, the end of the step reaches TakeCombatTurn and not this handler again.
        SetState(kStateCombat, 152);
        SetAlertState(2, false);
        if (targetActor != nullptr) owner->FaceActor(targetActor, true);
        owner->SetVisionMode(kVisionAim);
        AttackTarget(false, true);
    } else if (event.code == kEventGiveUp) {
        GiveUp();
    }
}

// 170 watching the place of a stimulus.
void MWArtificialMalignity::ReactWatchingStimulus(const MWAIEvent& event)
{
    switch (event.code) {
    case kEventTimer:
        // After FaceStimulus, pointOfInterest is the target's place and not the shot's, if there
        // was a target. The NPC thus looks at the shot, turns back to its target and fights on.
        TurnTowards(pointOfInterest, false);
        EnterCombat(0);
        break;
    case kEventSpecial: CheckSpecialElement(event.element); break;
    case kEventRelayed: OnSightingReported(event.element, event.location); break;
    case kEventGiveUp:
    case kEventGuard: EndReactions(event); break;
    default: ReactAsWatcher(event); break;
    }
}

// 171.
void MWArtificialMalignity::ReactBeforeJoining(const MWAIEvent& event)
{
    switch (event.code) {
    // A newly noticed actor is only queued. The behaviour stays as it is until the timer enters
    // combat.
    case kEventNoticed: JoinKnownTargets(event.element); break;
    case kEventTimer: EnterCombat(0); break;
    case kEventSpecial: CheckSpecialElement(event.element); break;
    case kEventGiveUp:
    case kEventGuard: EndReactions(event); break;
    default: break;
    }
}

// 172, 173, 174 and 179.
void MWArtificialMalignity::ReactWatchingPlace(const MWAIEvent& event)
{
    MWElement* source = event.element;
    switch (event.code) {
    case kEventAttention: OnBodyFound(source); break;
    case kEventRelayed: OnSightingReported(source, event.location); break;
    case kEventHollisObject: InvestigateHollisObject(); break;
    case kEventAlertFive: OnOpalAlarm(source); break;
    case kEventMoveDone:
        // The NPC has walked up to a dead target. It stares at it, and the timer of 30 set here
        // brings it back to its routine through WatchedPlaceTimer. The end of the look step is
        // ignored in 174, so the timer alone decides.
        if (behaviourCode == 174 && IsDying(targetActor)) {
            owner->FaceActor(targetActor, true);
            if (stepManager != nullptr)
                stepManager->AddSingleStep(NewCodes(1, kCommandLookAt, owner, 40));
            owner->SetVisionMode(kVisionStare);
            StartReactionTimer(30);
        }
        break;
    case kEventMoveFailed: ResumeRoutine(); break;
    case kEventStepEnded:
        // Only 179 waits for a step. In 172 to 174 a step end is passed over, because those
        // behaviours go on by timer.
        if (behaviourCode == 179) ResumeRoutine();
        break;
    case kEventTimer: WatchedPlaceTimer(); break;
    case kEventSpecial:
    case kEventGiveUp:
    case kEventGuard: EndReactions(event); break;
    default: ReactAsWatcher(event); break;
    }
}

// 175, a villain after a non-lethal blow.
void MWArtificialMalignity::ReactAfterNonLethalBlow(const MWAIEvent& event)
{
    if (event.code == kEventStepEnded) {
        // The chain after a blow runs 175, 176, 177 and, if the target is near, 178. The behaviour
        // changes before the get-up step or the posted event, because either one brings a step end
        // that is meant for 176.
        SetState(kStateCombat, 176);
        if (owner->sprite != nullptr && owner->sprite->currentAnimation == kAnimationKnockedDown) {
            if (stepManager != nullptr)
                stepManager->AddSingleStep(NewCodes(1, MWStepCommand::kGetUp, owner, 0));
        } else {
            // An NPC that is not lying down has nothing to wait for, so it sends itself the step
            // end that getting up would have brought. Without it 176 would not move on.
            PostEvent(kEventStepEnded);
        }
    } else if (event.code == kEventGiveUp) {
        GiveUp();
    }
}

// 176, a villain after a blow.
void MWArtificialMalignity::ReactAfterBlow(const MWAIEvent& event)
{
    if (event.code == kEventStepEnded) {
        // With a target the NPC turns and waits for the timer of 177. Without one it leaves the
        // fight to look around, since 177 and 178 need somebody to strike.
        if (targetActor != nullptr) {
            TurnTowards(GetElementLocation(targetActor, false), false);
            owner->SetVisionMode(kVisionAround);
            SetState(kStateCombat, 177);
            WaitReaction(10, 0);
        } else {
            owner->SetVisionMode(kVisionAround);
            SetState(kStateLooking, 79);
            investigationKind = 3;
            StartReactionTimer(60);
        }
    } else if (event.code == kEventGiveUp) {
        GiveUp();
    }
}

// 177, a villain after a blow facing the target.
void MWArtificialMalignity::ReactFacingAfterBlow(const MWAIEvent& event)
{
    if (event.code == kEventTimer) {
        if (targetActor != nullptr) owner->FaceActor(targetActor, true);
        owner->SetVisionMode(kVisionFace);
        // Squares are compared, so no root is needed: 2500 is a reach of 50, the limit included.
        // Offsets of 30 and 40 give 900 + 1600 = 2500 and the NPC strikes; 31 and 40 give 2561 and
        // it enters combat instead.
        if (targetActor != nullptr && targetActor->sprite != nullptr && owner->sprite != nullptr &&
            targetActor->sprite->GetPosition()
                    .VectorFrom(owner->sprite->GetPosition())
                    .SquaredLength() <= kStrikeReachSquared) {
            StepAt(MWStepCommand::kCloseCombatStrike, targetActor);
            SetState(kStateCombat, 178);
        } else {
            EnterCombat(0);
        }
    } else if (event.code == kEventGiveUp) {
        GiveUp();
    }
}

// 178, a villain after a blow striking back.
void MWArtificialMalignity::ReactStrikingBack(const MWAIEvent& event)
{
    // Whether the blow landed is not asked. The end of the step alone sends the NPC back into the
    // fight.
    if (event.code == kEventStepEnded)
        EnterCombat(0);
    else if (event.code == kEventGiveUp)
        GiveUp();
}

// 180 at a manned object, choosing a target.
void MWArtificialMalignity::ReactChoosingMannedTarget(const MWAIEvent& event)
{
    MWElement* source = event.element;
    switch (event.code) {
    case kEventNoticed: OnActorNoticedWhileBusy(source); break;
    case kEventForgotten:
        // The list is rebuilt only when the lost one is the current target. For anybody else just
        // the place and the flag are stored.
        if (WentToLookAt(source) && source == targetActor) RebuildKnownTargets();
        break;
    case kEventTimer:
        // At the manned object the NPC alternates between 180, which picks a target, and 181,
        // which fires. With nobody to pick, it waits for 30 in 182 and then goes back to its
        // routine there.
        targetActor = PickTarget(2);
        if (targetActor != nullptr) {
            SetAlertState(2, false);
            owner->FaceActor(targetActor, true);
            owner->SetVisionMode(kVisionGunAim);
            SetState(kStateCombat, 181);
            ShootAt(targetActor, 1);
        } else {
            SetAlertState(1, false);
            owner->SetVisionMode(kVisionAround);
            SetState(kStateCombat, 182);
            StartReactionTimer(30);
        }
        break;
    default: EndReactions(event); break;
    }
}

// 181 firing the manned object.
void MWArtificialMalignity::ReactFiringMannedObject(const MWAIEvent& event)
{
    switch (event.code) {
    case kEventNoticed: OnActorNoticedWhileBusy(event.element); break;
    case kEventStepEnded:
        // Done after each shot, so that the next choice in 180 works from a new list and not from
        // the one that led to this shot.
        RebuildKnownTargets();
        owner->SetVisionMode(kVisionGun);
        SetState(kStateCombat, 180);
        StartReactionTimer(5);
        break;
    default: EndReactions(event); break;
    }
}

// 182 manned object, no target.
void MWArtificialMalignity::ReactMannedWithoutTarget(const MWAIEvent& event)
{
    switch (event.code) {
    case kEventNoticed:
    case kEventRecognised: ReactAsWatcher(event); break;
    // No target turned up during the wait of 182. Had one been recognised, EngageActor would have
    // been called from the case above.
    case kEventTimer: BackToMannedObject(); break;
    default: EndReactions(event); break;
    }
}

// 183.
void MWArtificialMalignity::ReactCheckingOperator(const MWAIEvent& event)
{
    switch (event.code) {
    case kEventNoticed: OnActorNoticed(event.element); break;
    case kEventStimulus: FaceStimulus(event, false); break;
    // The first check of the operator comes from this timer; later ones come from the step end in
    // 184. Both use ShootOrResume, so the conditions for firing are the same for the first shot
    // and the following ones.
    case kEventTimer: ShootOrResume(); break;
    default: EndReactions(event); break;
    }
}

// 184 shooting at an element that operates a manned object.
void MWArtificialMalignity::ReactShootingOperator(const MWAIEvent& event)
{
    switch (event.code) {
    case kEventNoticed: OnActorNoticedWhileBusy(event.element); break;
    case kEventStimulus: FaceStimulus(event, false); break;
    case kEventMoveDone:
    case kEventMoveFailed: ReenterCombat(); break;
    // The operator is checked again after each shot. The NPC keeps firing until the operator
    // leaves the object or is out of sight, and then resumes its routine.
    case kEventStepEnded: ShootOrResume(); break;
    default: EndReactions(event); break;
    }
}

// 185 sent back to the alarm.
void MWArtificialMalignity::ReactSentBackToAlarm(const MWAIEvent& event)
{
    MWElement* source = event.element;
    switch (event.code) {
    case kEventForgotten:
        if (source == nullptr) break;
        // Stores the same place, reference point and element as WentToLookAt, but leaves
        // wentToLook alone. That flag is set by the timer below, when the run to the place really
        // starts.
        pointOfInterest = GetElementLocation(source, true);
        searchFacing = source->GetReferencePoint();
        lookedAtElement = source;
        WaitReaction(2, 0);
        break;
    case kEventStepEnded: ResumeRoutine(); break;
    case kEventTimer:
        SetState(kStateSearching, 14);
        GoTo(pointOfInterest, kFlagsRun);
        wentToLook = 1;
        break;
    default: break;
    }
}

// 186 starting a route.
void MWArtificialMalignity::ReactStartingRoute(const MWAIEvent& event)
{
    if (event.code == kEventMoveDone || event.code == kEventMoveFailed) {
        SetAlertState(1, false);
        // Set before the first leg begins, because the end of that leg has to be answered by
        // ReactWalkingRoute. Here it would count as the start of the route once more.
        SetState(kStateCombat, 187);
        WalkToNextRoutePoint();
    } else if (event.code == kEventGiveUp) {
        GiveUp();
    }
}

// 187 and 188 walking the route.
void MWArtificialMalignity::ReactWalkingRoute(const MWAIEvent& event)
{
    switch (event.code) {
    case kEventNoticed:
    case kEventRecognised: ReactAsWatcher(event); break;
    case kEventMoveDone:
    case kEventMoveFailed:
        // A leg that failed is treated like one that was walked, so a point that cannot be reached
        // is passed over and does not end the route.
        if (WalkToNextRoutePoint()) break;
        // With the points used up, 187 runs to pointOfInterest as one last leg. The end of that
        // leg finds the route empty again, now in 188, and starts a search around the spot where
        // the NPC stands.
        if (behaviourCode == 187) {
            SetState(kStateCombat, 188);
            searchFacing = VCGeoVector2D();
            owner->SetVisionMode(kVisionAround);
            GoToLocation(pointOfInterest, 80, kFlagsRun);
        } else {
            StartSearch(GetElementLocation(owner, false), 300, 8, kNoSeekPoint);
        }
        break;
    case kEventGiveUp: GiveUp(); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// The shared reactions.

bool MWArtificialMalignity::WentToLookAt(MWElement* source)
{
    // Null is refused before anything is written, so false means that the stored place, element
    // and flag are unchanged.
    if (source == nullptr) return false;
    pointOfInterest = GetElementLocation(source, true);
    // searchFacing is more than a direction to look in: ShootFromCombatPoint multiplies it to
    // shift its aim.
    searchFacing = source->GetReferencePoint();
    lookedAtElement = source;
    wentToLook = 1;
    return true;
}

// Unlike WentToLookAt, this leaves the place of interest and the flag alone, and ignores everybody
// but the current target. It suits an NPC that stays where it is.
void MWArtificialMalignity::TakeSourceFacing(MWElement* source)
{
    if (source != nullptr && source == targetActor) searchFacing = source->GetReferencePoint();
}

// Null and those already listed are left out, so nobody is entered twice this way. New entries go
// to the end, which leaves the first entry, read by ReturnToCombatPoint, unchanged.
void MWArtificialMalignity::JoinKnownTargets(MWElement* source)
{
    if (source != nullptr && knownTargets.IndexOf(source, true) < 0) knownTargets.AddTail(source);
}

// Only shots count; for any other stimulus nothing changes, not even the behaviour. The watch
// lasts 10 after a turn and 20 without one, and then the timer of 170 takes over.
void MWArtificialMalignity::FaceStimulus(const MWAIEvent& event, bool turnFirst)
{
    if (!IsShot(event.stimulusType)) return;
    if (turnFirst) TurnTowards(event.location, false);
    owner->FaceEventPoint(event.location, true);
    owner->SetVisionMode(kVisionFace);
    // The target's place is stored, not the shot's, because the timer of 170 turns the NPC towards
    // pointOfInterest before it fights on.
    if (targetActor != nullptr) pointOfInterest = GetElementLocation(targetActor, false);
    SetState(kStateCombat, 170);
    StartReactionTimer(turnFirst ? 10 : 20);
}

void MWArtificialMalignity::ReactToStimulusByType(const MWAIEvent& event)
{
    switch (event.stimulusType) {
    case kTypeMemberNoise:
    case kTypeMemberNoise2:
        pointOfInterest = event.location;
        // The index is used on lastKnownPlaces and must stay below kPosseSize. A noise with a
        // larger one still moves pointOfInterest but is tied to no member.
        if (event.index < kPosseSize) {
            JoinKnownTargets(GetPCByIndex(event.index));
            lastKnownPlaces[event.index] = event.location;
        }
        break;
    case kTypeShot:
    case kTypeShot2: FaceStimulus(event, false); break;
    case kTypeCameIntoSight: pointOfInterest = event.location; break;
    default: break;
    }
}

// After a run the NPC may face away from its target, so it turns to it before combat is entered.
void MWArtificialMalignity::ReenterCombat()
{
    if (targetActor != nullptr) TurnTowards(GetPlaceOf(targetActor), false);
    EnterCombat(1);
}

void MWArtificialMalignity::ShootOrResume()
{
    MWElementActorNPC* gunner = AsNPC(watchedActor);
    bool operating = false;
    if (gunner != nullptr && gunner->operatedObject != nullptr) {
        const MWElementObject* object = MWElementObject::FromElement(gunner->operatedObject);
        // The link must hold from both ends: the NPC names the object and the object names the NPC
        // as its user. If either has moved on, the NPC no longer counts as an operator.
        operating = object != nullptr && object->user == gunner;
    }
    // An operator out of sight is handled like one who has left the object: the NPC goes back to
    // its routine.
    if (operating && owner->CanSeeActor(gunner)) {
        SetState(kStateCombat, 184);
        owner->SetVisionMode(kVisionAim);
        StepAt(MWStepCommand::kShoot, gunner);
        return;
    }
    ResumeRoutine();
}

// Behaviours 170 and 171 send the object event through this filter, while EndReactions passes it
// on for any element.
void MWArtificialMalignity::CheckSpecialElement(MWElement* source)
{
    // Only objects carry an attention kind; kind 6 is the special one.
    const MWElementObject* object = MWElementObject::FromElement(source);
    if (object != nullptr && object->subtype == 6) OnObjectNoticed(source);
}

uint16_t MWArtificialMalignity::ApproachFlags()
{
    // The cast is made only after the kind shows a player character. Any other target, or none,
    // leaves the pointer null and the choice to the NPC's character.
    const auto* rider =
        targetActor != nullptr && MWElementKind::IsPlayerCharacter(targetActor->kind)
            ? static_cast<MWElementActorHuman*>(targetActor)
            : nullptr;
    if (rider != nullptr && rider->horse != nullptr) return kFlagsAfterRider;
    return TestDisposition(kQuestionRun, false) ? kFlagsRun : 0;
}

int8_t MWArtificialMalignity::MagazineSize() const
{
    const MWFirearm* firearm = owner != nullptr ? owner->weapon : nullptr;
    // The cap keeps the number within int8_t. A load of 200 would become -56 when cast and read as
    // empty by the tests on rounds; capped, it is 127.
    return static_cast<int8_t>(firearm != nullptr ? std::min<int32_t>(firearm->roundsPerLoad, 127)
                                                  : 0);
}

bool MWArtificialMalignity::WalkToNextRoutePoint()
{
    // False means that the route had no point left, which ReactWalkingRoute takes as the sign to
    // begin its last leg or the search.
    if (routePoints.IsEmpty()) return false;
    const MWLocation* next = *routePoints.GetAt(0);
    if (next != nullptr) GoTo(*next, kFlagsRun);
    // Removed only after GoTo has been given the point, since next refers to the list's first
    // entry.
    DeleteFirstRoutePoint();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Single behaviours' longer reactions.

void MWArtificialMalignity::ReturnToCombatPoint()
{
    // Only 163 with rounds left goes back to holding the point. After 164, or with an empty gun, a
    // new plan is made.
    if (rounds > 0 && behaviourCode == 163) {
        SetState(kStateCombat, 162);
        // The aim moves to the first known target. With an empty list the old place of interest is
        // kept.
        if (!knownTargets.IsEmpty()) pointOfInterest = GetPlaceOf(*knownTargets.GetAt(0));
        if (combatPoint != nullptr && combatPoint->IsHotCorner()) {
            owner->FaceEventPoint(combatPoint->GetLocation(), true);
            owner->SetVisionMode(kVisionFace);
        } else {
            owner->SetVisionMode(kVisionCombatPoint);
        }
        StartReactionTimer(static_cast<uint16_t>(RandomByVote(0, 3, 20)));
        return;
    }
    PlanCombat();
}

void MWArtificialMalignity::ReloadAtCombatPoint()
{
    // Without a target the last place of interest stays the aim of the shot below, so the NPC
    // fires straight after loading in either case.
    if (targetActor != nullptr) pointOfInterest = GetPlaceOf(targetActor);
    rounds = MagazineSize();
    owner->FaceEventPoint(pointOfInterest, true);
    owner->SetVisionMode(kVisionFace);
    knownTargets.RemoveAll();
    SetState(kStateCombat, 163);
    FireFromCover(pointOfInterest);
}

void MWArtificialMalignity::BackToMannedObject()
{
    SetAlertState(0, false);
    // State and vision change before stepManager is checked, so the NPC returns to its routine
    // even if no sequence can be built.
    SetState(kStateRoutine, 139);
    owner->SetVisionMode(kVisionNone);
    if (stepManager == nullptr) return;
    auto sequence = std::make_unique<MWSequence>();
    // The direction it should face at its post is turned into one of 16 directions, as the turn
    // step takes a number and not a vector.
    NewCodes(1, MWStepCommand::kTurn, owner, owner->postFacing.GetDirection16(kGroundFactor))
        ->AppendTo(*sequence);
    const MWSprite* sprite = owner->sprite;
    // The second step is added only if the sprite is now in the animation at the gun and has the
    // operating one. Otherwise the sequence is the turn alone.
    if (sprite != nullptr && sprite->currentAnimation == kAnimationAtGun &&
        malignity::SpriteHas(owner, malignity::kAnimationOperate))
        NewCodes(2, MWStepCommand::kLeaveMannedObject, owner, 0)->AppendTo(*sequence);
    // release() gives up the local ownership as the pointer goes to the manager. Passing get()
    // would let the unique_ptr delete the sequence at the end of this function.
    stepManager->AddSequence(sequence.release());
}

void MWArtificialMalignity::WatchedPlaceTimer()
{
    // 172 leads to 173 after a further wait, and only 173 goes on to the decisions below. 174 is
    // finished, and a timer in 179 is ignored because that behaviour waits for its step.
    switch (behaviourCode) {
    case 172:
        SetState(kStateCombat, 173);
        SetAlertState(1, false);
        WaitReaction(10, 0);
        return;
    case 174: ResumeRoutine(); return;
    case 173: break;
    default: return;
    }
    // A pending look comes before anything about the target. The flag is cleared first, so one
    // lost sighting leads to one such look.
    if (wentToLook != 0) {
        wentToLook = 0;
        if (TestDisposition(kQuestionGoAlone, false)) {
            Say(24, 0);
            SetState(kStateSearching, 14);
            owner->SetVisionMode(kVisionAround);
            GoTo(pointOfInterest, ApproachFlags());
        } else {
            // An NPC unwilling to go alone passes the place to its comrades and only looks around
            // the corner itself.
            ShareSearchPlace(pointOfInterest, 11);
            LookAroundCorner();
        }
        return;
    }
    MWElement* target = targetActor;
    if (target == nullptr) {
        ResumeRoutine();
        return;
    }
    if (IsDying(target)) {
        SetState(kStateCombat, 174);
        GoToLocation(GetElementLocation(target, false), 30, 0);
        return;
    }
    if (MWElementKind::IsObject(target->kind) && !TestDisposition(kQuestionObjectTarget, false)) {
        const MWLocation place = GetElementLocation(target, false);
        // With a value of 20 the NPC starts a search around the object; with 19 it just walks
        // towards it and keeps the place as its point of interest.
        if (attributes[2] >= kVigilantSearch) {
            StartSearch(place, 200, 2, kNoSeekPoint);
        } else {
            SetState(kStateSearching, 66);
            pointOfInterest = place;
            GoToLocation(place, 50, 0);
        }
        return;
    }
    ResumeRoutine();
}

// ---------------------------------------------------------------------------------------------
// The shot from the combat point and the combat turn.

void MWArtificialMalignity::ShootFromCombatPoint()
{
    MWLocation aim = targetActor != nullptr ? GetPlaceOf(targetActor) : pointOfInterest;
    // The low four bits give a whole number from 0 to 15. With a searchFacing of (1, 0) and a draw
    // of 10, the aim moves 10 along x and 0 along y.
    const auto lengths = static_cast<float>(ShellRand() & 15);
    aim.x += searchFacing.x * lengths;
    aim.y += searchFacing.y * lengths;
    // The shifted aim is stored, so the timer of 163 and 164 fires at the same spot again without
    // a new draw.
    pointOfInterest = aim;
    FireFromCover(pointOfInterest);
    if (combatPoint != nullptr && combatPoint->IsHotCorner()) {
        owner->SetVisionMode(kVisionAround);
        knownTargets.RemoveAll();
        SetState(kStateCombat, 164);
    } else if (rounds == 4 || rounds <= 0) {
        owner->SetVisionMode(kVisionDuck);
        knownTargets.RemoveAll();
        SetState(kStateCombat, 164);
    } else {
        owner->FaceEventPoint(pointOfInterest, true);
        owner->SetVisionMode(kVisionFace);
        SetState(kStateCombat, 163);
    }
}

void MWArtificialMalignity::TakeCombatTurn()
{
    MWElementActorNPC& npc = *owner;
    // Checked before the duel case, because EndCombatRounds also has to take a shooter in 154 out
    // of that behaviour.
    if (rounds < 1) {
        EndCombatRounds();
        return;
    }
    if (behaviourCode == 154) {
        AttackTarget(true, false);
        return;
    }

    MWElement* target = targetActor;
    BroadcastSighting(target);
    // A rider does not step around. It takes 157 without a walk, so the timer alone brings it to
    // AttackTarget.
    if (npc.horse != nullptr) {
        if (target != nullptr) TurnTowards(GetElementLocation(target, false), false);
        SetState(kStateCombat, 157);
        HoldStillAWhile();
        return;
    }
    // The NPC no longer notices its target, so the fight is entered anew with the flag set that it
    // has somebody to look for.
    if (target != nullptr && MWElementKind::IsPlayerCharacter(target->kind) &&
        !npc.IsAwareOfPC(target)) {
        wentToLook = 1;
        EnterCombat(1);
        return;
    }
    // Without a target there is nothing to close in on or to move around.
    if (target == nullptr || target->sprite == nullptr || npc.sprite == nullptr) return;
    const MWLocation here = GetElementLocation(owner, false);
    const MWLocation there = GetElementLocation(target, false);
    if (TryCloseIn(here, there)) return;
    // aimFlag splits the movement over turns. While it is 0 the NPC checks its place: a free one
    // just sets the flag, a crowded one sends it to a firing spot. Once it is set, a later turn
    // goes to MoveWhileAiming.
    if (aimFlag != 0) {
        MoveWhileAiming(here, there);
        return;
    }
    if (IsPlaceFreeOfGroup(here)) {
        aimFlag = 1;
        return;
    }
    MoveToFiringSpot(here);
}

// No rounds left: a duel shooter that noticed something looks there, any other goes back into
// the fight.
void MWArtificialMalignity::EndCombatRounds()
{
    // The look only delays the fight: the timer of 170 enters combat with the same argument as the
    // last line here.
    if (behaviourCode == 154 && stimulusNoticed != 0) {
        TurnTowards(stimulusPlace, false);
        owner->SetVisionMode(kVisionAround);
        SetState(kStateCombat, 170);
        StartReactionTimer(50);
        return;
    }
    // The duel is over, so 154 is given up before combat is entered.
    if (behaviourCode == 154) SetState(kStateCombat, 152);
    EnterCombat(0);
}

void MWArtificialMalignity::HoldStillAWhile()
{
    // The timer ends the wait. In 156, 157 and 158 it reaches AttackTarget, so a caller must have
    // set one of these behaviours.
    AddTraitVote(-70, 1);
    StartReactionTimer(RandomReactionDelay(1, 50));
}

// Without lethal shots, in the target's area or allowed to close in, the vote may send the NPC
// running half the way to the target.
bool MWArtificialMalignity::TryCloseIn(const MWLocation& here, const MWLocation& there)
{
    MWElementActorNPC& npc = *owner;
    // The character is asked only if the areas differ. The vote below is added only once this test
    // is passed.
    if (npc.HasLethalShots(false) ||
        (here.area != there.area && !TestDisposition(kQuestionCloseIn, false)))
        return false;
    AddTraitVote(10, 1);
    if (!ChanceByVote(10, 100)) return false;
    SetState(kStateCombat, 160);
    npc.SetVisionMode(kVisionNone);
    // The larger of the two offsets stands for the distance. Offsets of 300 and 120 give 300, and
    // GoToLocation gets 150 as the distance to keep, so the NPC runs about half the way.
    const auto distance = static_cast<uint16_t>(
        static_cast<int32_t>(std::max(std::fabs(there.x - here.x), std::fabs(there.y - here.y))));
    GoToLocation(there, static_cast<uint16_t>(distance / 2), kFlagsRun);
    return true;
}

// Aiming: a hurt NPC pauses; any other steps aside or keeps its distance to the target.
void MWArtificialMalignity::MoveWhileAiming(const MWLocation& here, const MWLocation& there)
{
    MWElementActorNPC& npc = *owner;
    // Any loss of health since the start counts as hurt, even a single point, and rules out the
    // step aside or forward.
    const bool hurt = npc.health < static_cast<int16_t>(healthAtStart);
    if (hurt) {
        // An NPC in another animation waits by timer at once. One standing still plays the pause
        // step first, and ReactMovingToFire starts the timer when it ends. Both ways lead to
        // AttackTarget.
        if (npc.sprite->currentAnimation != kAnimationStill) {
            SetState(kStateCombat, 158);
            HoldStillAWhile();
        } else {
            if (stepManager != nullptr)
                stepManager->AddSingleStep(NewCodes(1, kCommandHurtPause, owner, 0));
            SetState(kStateCombat, 158);
        }
        return;
    }
    VCGeoVector2D v(there.x - here.x, there.y - here.y);
    // The added 1 keeps d at 1 or more, so the division below holds even when both stand on the
    // same spot.
    const auto d = static_cast<uint16_t>(
        static_cast<int32_t>(std::max(std::fabs(v.x), std::fabs(v.y)) + 1.0f));
    const bool sideStep = combatOffsetFlag != 0;
    int32_t s = 0;
    if (sideStep) {
        // Left on screen when the draw is even.
        v = v.Perpendicular((ShellRand() & 1) != 0);
        s = kSideStep;
    } else {
        // Too near a target makes this negative, and the NPC backs off. With d = 40 the result is
        // at most 40 - 60 = -20; with d = 201 and a combatOffset of 80 it is 80, as 141 is larger.
        s = std::min<int32_t>(combatOffset, int32_t{d} - kApproachMargin);
    }
    // Dividing by the larger offset brings the longer side of v to about s. For offsets (200, 50),
    // d = 201 and s = 80 it becomes about (79.6, 19.9). A negative s turns v away from the target.
    v.MultiplyInPlace(static_cast<float>(s) / static_cast<float>(d));
    uint16_t flags = s < 0 ? kFlagsBackOff : s >= 50 ? kFlagsLongStep : kFlagsStep;
    // A side-step has s = 10, so its flags are 20 + 8 = 28, the same value as kFlagsCoverAside.
    if (sideStep) flags = static_cast<uint16_t>(flags + kFlagsSideStep);
    // The number decides who ends the move: in 157 arriving attacks at once, in 156 only the timer
    // does.
    SetState(kStateCombat, sideStep ? 157 : 156);
    MWLocation to = here;
    to.x += v.x;
    to.y += v.y;
    GoTo(to, flags);
    HoldStillAWhile();
}

// A place crowded by the group: off to a firing spot, walking the way that fits its facing.
void MWArtificialMalignity::MoveToFiringSpot(const MWLocation& here)
{
    MWLocation cover;
    // Without a spot nothing changes, aimFlag included, so a later turn checks the place again.
    if (!FindFiringSpot(here, cover)) return;
    SetState(kStateCombat, 159);
    VCGeoVector2D toCover(cover.x - here.x, cover.y - here.y);
    const float length = toCover.Length();
    // A spot right where the NPC stands has length 0. The dot product is then set to 0, which
    // avoids the division and selects the flags for walking aside.
    const float dot =
        length > 0.0f ? toCover.DividedBy(length).Dot(owner->GetFacingVector()) : 0.0f;
    // With a facing of (1, 0), a spot towards (0.8, 0.6) gives 0.8 and lies ahead, (0.6, 0.8)
    // gives 0.6 and lies aside, and (-0.8, 0.6) gives -0.8 and lies behind.
    const uint16_t flags = dot > kCos45    ? kFlagsCoverAhead
                           : dot < -kCos45 ? kFlagsCoverBehind
                                           : kFlagsCoverAside;
    GoTo(cover, flags);
    // Set so that a later turn moves while aiming and does not look for another spot. No timer is
    // started here; the end of the walk in 159 leads to the attack.
    aimFlag = 1;
}

// ---------------------------------------------------------------------------------------------
// The place the comrades are told to search.

void MWArtificialMalignity::ShareSearchPlace(const MWLocation& place, uint16_t flags)
{
    // The comrades run their own search there; the flags are the sharer's own.
    (void)flags;
    // In any other state the call does nothing. WatchedPlaceTimer calls it in state 10, so its
    // place is passed on.
    if ((state >= 1 && state <= 4) || state == 10) SetTargetsInRange(place, 0, 0, false);
}
