// The hostile NPC's quiet states: lying down (0), alerted while still on its routine (1) and the
// routine itself (2). The routine's step machine chooses what follows whenever a walk, a step
// or a wait ends: the next waypoint or its command list, the post, a rest, the horse.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWAIEvent.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// States and behaviours.
constexpr int32_t kStateDown = 0;
constexpr int32_t kBehaviourGotUp = 0;
constexpr int32_t kBehaviourLying = 2;
constexpr int32_t kBehaviourDazed = 4;
constexpr int32_t kBehaviourAlertedLooking = 6;
constexpr int32_t kBehaviourToSiesta = 7;
constexpr int32_t kBehaviourAtSiesta = 8;
constexpr int32_t kBehaviourLookingAbout = 79;
constexpr int32_t kBehaviourToWaypoint = 122;
constexpr int32_t kBehaviourToPost = 123;
constexpr int32_t kBehaviourBackToWay = 125;
constexpr int32_t kBehaviourAtWayAgain = 127;
constexpr int32_t kBehaviourAtPost = 128;
constexpr int32_t kBehaviourResting = 129;
constexpr int32_t kBehaviourInBuilding = 130;
constexpr int32_t kBehaviourAtWaypoint = 133;
constexpr int32_t kBehaviourBreak = 137;
constexpr int32_t kBehaviourDrunkIdle = 138;
constexpr int32_t kBehaviourCheckPartner = 140;
constexpr int32_t kBehaviourTellPartner = 141;
constexpr int32_t kBehaviourToldPartner = 142;
constexpr int32_t kBehaviourRideBack = 143;
constexpr int32_t kBehaviourDismount = 144;
constexpr int32_t kBehaviourOffHorse = 145;
constexpr int32_t kBehaviourAfterDismount = 146;
constexpr int32_t kBehaviourToHorse = 147;
constexpr int32_t kBehaviourHorseSeen = 148;
// Other NPCs read this value too: ChooseAtWaypoint tells the comrades it finds in it and drops
// from its list those that have left it.
constexpr int32_t kBehaviourWaitingForComrade = 150;
// The partner's behaviours that the check reads.
constexpr int32_t kPartnerBusy = 63;
constexpr int32_t kPartnerListening = 64;

// Event codes read here.
constexpr int32_t kEventNoticed = 0;
constexpr int32_t kEventRecognised = 1;
constexpr int32_t kEventStimulus = 3;
constexpr int32_t kEventMoved = 4;
constexpr int32_t kEventMoveFailed = 5;
constexpr int32_t kEventStepEnded = 6;
constexpr int32_t kEventTimer = 8;
constexpr int32_t kEventGotUp = 15;
constexpr int32_t kEventToldPlace = 44;
constexpr int32_t kEventSynchronised = 28;

// Sequence commands.
constexpr int32_t kCommandTurn = 29;
constexpr int32_t kCommandMountHorse = 51;
constexpr int32_t kCommandRideOff = 52;
constexpr int32_t kCommandLookUp = 63;
constexpr int32_t kCommandGetUpAlert = 64;
constexpr int32_t kCommandGetUp = 65;
constexpr int32_t kCommandLookRound = MWStepCommand::kLookRound;
constexpr int32_t kStepAction = MWActionCode::kFromCommand;

// Vision modes.
constexpr uint32_t kVisionCalm = 0;
constexpr uint32_t kVisionWalking = 1;
constexpr uint32_t kVisionAlert = 2;
constexpr uint32_t kVisionStaring = 7;
constexpr uint32_t kVisionHorse = 8;

// Go-to flags.
constexpr uint16_t kWalkAlongWay = 0x44;
constexpr uint16_t kWalkStayMounted = 0x40;
constexpr uint16_t kWalkToHorse = 0;
// 68 is 0x44, so a walk back to the way carries the same bits as kWalkAlongWay.
constexpr uint16_t kWalkBackToWay = 68;

// The strengths above which a stimulus gets the NPC up (down) or reacts (alerted).
constexpr uint16_t kDownStimulus = 101;
// This is the lowest strength that still counts when alerted: 30 is ignored, 31 is passed on to
// OnStimulus.
constexpr uint16_t kAlertedStimulus = 31;
// The suspicion gauge just short of the alarm.
constexpr uint16_t kSuspicionBelowAlarm = 8191;
// The personality test of an NPC still lying, and the score that lets it carry on.
constexpr int8_t kDownTest = -60;
constexpr uint8_t kDownScore = 50;
// The NPC's sequences that an idle action ends.
constexpr int32_t kHorseSequences = 8;
// The value lies outside the directions 0 to 15, so it cannot be mistaken for a real one.
constexpr uint16_t kNoReturnDirection = 666;
// A horse nearer than this (larger coordinate difference) is mounted.
constexpr float kHorseReach = 50.0f;
// The sprite animation of a dying actor.
constexpr int32_t kAnimationDying = 14;
// The post's facing vector, in 16 directions on the ground.
constexpr float kGroundFactor = 0.5735764f;
constexpr int32_t kPhraseOverThere = 55;
constexpr uint8_t kMaxLevel = 100;

// A non-negative draw gives a wait of 30 to 99: a draw of 145 leaves 5 after the modulo and so 35.
uint16_t PostTicks() { return static_cast<uint16_t>(ShellRand() % 70 + 30); }

// The kind is tested before the cast, and null comes back for a null element as well as for one
// that is no NPC, so callers have one check to make.
MWElementActorNPC* AsNPC(MWElement* element)
{
    return element != nullptr && MWElementKind::IsNPC(element->kind)
               ? dynamic_cast<MWElementActorNPC*>(element)
               : nullptr;
}

// An NPC without a sprite counts as not dying.
bool IsDying(const MWElementActorNPC& npc)
{
    return npc.sprite != nullptr && npc.sprite->posture == kAnimationDying;
}

// The horse loses its rider and stops what it was made to do.
void LoseRider(MWElementActorHorse* horse)
{
    // Null is accepted, so the result of a failed AsHorse can be passed straight in.
    if (horse != nullptr) horse->SetRider(nullptr);
}

// A dynamic_cast of null yields null, so an absent element and one that is no horse look the same
// to the caller.
MWElementActorHorse* AsHorse(MWElement* element)
{
    return dynamic_cast<MWElementActorHorse*>(element);
}

// Events of state 2 before which a resting NPC gets up from its rest.
bool LeavesRest(int32_t code)
{
    // The timer (8), a finished move (4) and a finished step (6) are not in the list, so they
    // leave a resting NPC in behaviour 129.
    switch (code) {
    case 0:
    case 1:
    case 3:
    case 10:
    case 11:
    case 14:
    case 35:
    case 37:
    case 39:
    case 43:
    case 44:
    case 46: return true;
    default: return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Steps.

void MWArtificialMalignity::GiveOneStep(int32_t command, int32_t parameter)
{
    // Both checks come before the allocation, so no element is made when there is no manager to
    // hand it to.
    if (stepManager == nullptr || owner == nullptr) return;
    auto* step = new MWSequenceElement;
    step->SetCodes(1, command, owner, parameter, 0, kStepAction, 0);
    stepManager->AddSingleStep(step);
}

MWWaypoint* MWArtificialMalignity::CurrentWaypoint() const
{
    const MWHikingGuide::Way* way = patrolWalker.GetWay();
    // This also covers an empty way, where even index 0 is past the end. The index belongs to the
    // walker and can outlive a change of way, so callers test the result for null.
    if (way == nullptr || patrolWalker.current >= way->size()) return nullptr;
    return (*way)[patrolWalker.current];
}

// ---------------------------------------------------------------------------------------------
// Knocked down.

void MWArtificialMalignity::OnKnockedDown()
{
    // The behaviour is set before event 15 is posted, so ReactWhileDown finds 2 and not 0 and
    // takes the plain get-up command, telling the watchers.
    SetState(kStateDown, kBehaviourLying);
    // A stunned NPC gets up when the stun wears off (the stun posts event 15 then).
    if (owner != nullptr && owner->stunned == 0) PostEvent(kEventGotUp);
}

// ---------------------------------------------------------------------------------------------
// State 0: down.

bool MWArtificialMalignity::IsDeclinedWhileDown(int32_t behaviour, int32_t code)
{
    // A dazed NPC declines nothing here; the first branch of ReactWhileDown then sorts its events
    // and acts on 8, 11 and 32.
    if (behaviour == kBehaviourDazed) return false;
    return code == 6 || code == 14 || code == 30 || code == 37;
}

void MWArtificialMalignity::ReactWhileDown(const MWAIEvent& event)
{
    if (owner == nullptr) return;
    // The dazed NPC has already been given its get-up step, so this branch ends in a return: a
    // stimulus or a second event 15 must not reach the switch below and give another one.
    if (behaviourCode == kBehaviourDazed) {
        switch (event.code) {
        case kEventTimer: {
            const MWEngine* engine = MWEngine::Instance();
            const size_t members = engine != nullptr ? engine->posseList.GetCount() : 0;
            // The count is the smaller of the posse's size and the array's, so a large posse
            // cannot write past the array. Without an engine the count is 0 and nothing is
            // cleared.
            std::fill_n(awareness, std::min<size_t>(members, std::size(awareness)), 0);
            owner->SetVisionMode(kVisionAlert);
            SetState(kStateLooking, kBehaviourLookingAbout);
            investigationKind = 3;
            StartReactionTimer(60);
            break;
        }
        case 11: OnObjectNoticed(event.element); break;
        case 32: OnAttacked(event.element); break;
        default: break;
        }
        return;
    }

    switch (event.code) {
    case kEventStimulus:
        // A strength of 100 is ignored and 101 gets the NPC up. An attack (32) enters below this
        // test, so it works at any strength.
        if (event.range < kDownStimulus) return;
        [[fallthrough]];
    case 32:
        GiveOneStep(kCommandGetUpAlert);
        owner->SetVisionMode(kVisionAlert);
        investigationKind = 5;
        SetState(kStateLooking, kBehaviourLookingAbout);
        StartReactionTimer(10);
        break;
    case kEventTimer:
        // The vote decides between two ways on: with a score of at least 50 the NPC goes straight
        // back to its routine, otherwise it becomes alerted in behaviour 6.
        AddTraitVote(kDownTest, 1);
        if (VoteAtLeast(kDownScore)) {
            ResumeRoutine();
        } else {
            SetState(kStateAlerted, kBehaviourAlertedLooking);
            StartReactionTimer(100);
        }
        break;
    case kEventGotUp: {
        // Kept to tell whether SetStunLevel has already led to a reaction. If the state or the
        // behaviour differs afterwards, the rest of this case has been done and must not run
        // twice.
        const int32_t before = behaviourCode;
        owner->SetStunLevel(0, false);
        // A stun that wore off just now posted its own event 15, which got the NPC up.
        if (state != kStateDown || behaviourCode != before) break;
        owner->SetVisionMode(kVisionStaring);
        // Behaviour 0 comes from the alerted state's siesta timer, which puts the NPC down by its
        // own doing. Such an NPC gets the alert get-up command and its watchers are not told; one
        // that was lying in behaviour 2 gets the plain command and they are.
        if (behaviourCode != kBehaviourGotUp) {
            GiveOneStep(kCommandGetUp);
            NotifyWatchersOfChange();
        } else {
            GiveOneStep(kCommandGetUpAlert);
        }
        SetAlertState(0, false);
        // Written after SetAlertState, so the gauge ends at 8191 whatever that call leaves in it.
        alertWords[2] = kSuspicionBelowAlarm;
        // From here the way up runs on timers: 20 ticks dazed, then the dazed branch's timer event
        // moves the NPC to looking about for 60.
        SetState(kStateDown, kBehaviourDazed);
        StartReactionTimer(20);
        break;
    }
    case 39: OnCalledForHelp(); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// What an NPC on its routine, alerted or not, makes of news: a body, an object, a comrade, the
// animal, a sighting, a stray horse, a trail, an attack, an alarm, a call; false for anything else.

bool MWArtificialMalignity::ReactOnDuty(const MWAIEvent& event)
{
    // A code listed here does not reach the step machine, because ReactWhileRoutine calls
    // RunRoutineStep on false alone. The alerted state ignores the result, so there an unlisted
    // code simply has no effect.
    switch (event.code) {
    case 10: OnBodyFound(event.element); break;
    case 11: OnObjectNoticed(event.element); break;
    case 12: OnComradeMet(event.element); break;
    case 13: NoticeAnimal(); break;
    case 14: OnSightingReported(event.element, event.location); break;
    case 26: GiveUp(); break;
    case 29: OnStrayHorseSeen(event.element); break;
    case 30: WatchAnimal(); break;
    case 31: OnPowderTrailSeen(); break;
    case 32: OnAttacked(event.element); break;
    case 35: OnOpalAlarm(event.element); break;
    case 37: StartGuarding(event.element); break;
    case 39: OnCalledForHelp(); break;
    case 43: OnHailed(event.element); break;
    case kEventToldPlace: OnToldOfPlace(event.location, event.stamp, event.element); break;
    case 46: OnShownPlace(event.element, event.location); break;
    default: return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// State 1: alerted, still on the routine.

void MWArtificialMalignity::ReactWhileAlerted(const MWAIEvent& event)
{
    if (owner == nullptr) return;
    switch (event.code) {
    case kEventNoticed: OnActorNoticed(event.element); break;
    case kEventRecognised: EngageActor(event.element); break;
    case kEventStimulus:
        if (event.range >= kAlertedStimulus) OnStimulus(event);
        break;
    case kEventMoved:
        // Arrival matters only on the walk to the siesta. The NPC then turns to the post's facing,
        // and the timer of 20 started here leads to the timer case below, which puts it down.
        if (behaviourCode != kBehaviourToSiesta) break;
        SetState(kStateAlerted, kBehaviourAtSiesta);
        owner->SetVisionMode(kVisionStaring);
        TurnTo(static_cast<uint16_t>(owner->postFacing.GetDirection16(kGroundFactor) & 15), false);
        StartReactionTimer(20);
        break;
    // This holds in any alerted behaviour: a walk that cannot be finished gives up the siesta too
    // and returns to the routine.
    case kEventMoveFailed: ResumeRoutine(); break;
    case kEventTimer:
        if (behaviourCode != kBehaviourAtSiesta) break;
        // Behaviour 0, not 2, marks this way of going down; the get-up case of ReactWhileDown
        // chooses its command by it.
        SetState(kStateDown, kBehaviourGotUp);
        GiveOneStep(kCommandLookUp);
        owner->ClearLookState();
        stress = 100;
        break;
    case kEventGotUp:
        if (behaviourCode != kBehaviourAlertedLooking) break;
        // Without a waypoint to go back to there is no way: the routine takes the post.
        if (CurrentWaypoint() == nullptr) {
            ResumeRoutine();
            break;
        }
        SetState(kStateRoutine, kBehaviourToWaypoint);
        owner->SetVisionMode(kVisionWalking);
        GoToWaypoint(CurrentWaypoint(), kWalkBackToWay);
        break;
    default: ReactOnDuty(event); break;
    }
}

// ---------------------------------------------------------------------------------------------
// State 2: the routine.

void MWArtificialMalignity::ReactWhileRoutine(const MWAIEvent& event)
{
    if (owner == nullptr) return;
    const int32_t code = event.code;
    // A resting NPC never reacts from its rest.
    if (LeavesRest(code) && behaviourCode == kBehaviourResting)
        SetState(kStateRoutine, kBehaviourAtPost);

    // The rest has been left by now, so a handler for a code such as 3 sees behaviour 128 instead
    // of 129.
    switch (code) {
    case kEventNoticed: OnActorNoticed(event.element); break;
    case kEventRecognised: EngageActor(event.element); break;
    // These codes end here and are not offered to ReactOnDuty or the step machine.
    case 2:
    case kEventMoveFailed:
    case 22:
    case 23:
    case 25: break;
    case kEventStimulus: {
        // In a building only noises count, not what the NPC sees.
        const int32_t type = event.stimulusType;
        // Type 3 is left out of the run from 0 to 5: inside a building it is dropped, while type 4
        // still gets through.
        const bool heard = type == 0 || type == 1 || type == 2 || type == 4 || type == 5;
        if (behaviourCode != kBehaviourInBuilding || heard) OnStimulus(event);
        break;
    }
    case kEventStepEnded: RoutineStepEnded(); break;
    case kEventTimer: RoutineTimer(); break;
    case 27: OnPartnerSeen(event.element); break;
    case kEventSynchronised:
        // The value is the waypoint index that ChooseAtWaypoint sends when a comrade arrives. A
        // comrade reaching waypoint 2 does not release an NPC that waits for waypoint 3.
        if (event.value != synchWaypoint) break;
        owner->SetVisionMode(kVisionCalm);
        // Leaving behaviour 150 is also what takes this NPC off the comrade's waiting list, since
        // the comrade looks at it again after telling everyone.
        SetState(kStateRoutine, kBehaviourAtWaypoint);
        ExecuteWaypointCommands(false);
        break;
    default:
        if (!ReactOnDuty(event)) RunRoutineStep(code);
        break;
    }
}

void MWArtificialMalignity::RoutineStepEnded()
{
    switch (behaviourCode) {
    // Event 4 is in no handler's list, so it falls through to RunRoutineStep, where behaviour 127
    // leads to ChooseAtWaypoint. The look round started by ComeBackToWay thus ends in the
    // waypoint's commands.
    case kBehaviourAtWayAgain: PostEvent(kEventMoved); break;
    case kBehaviourBreak: {
        // A fifth of the trait is added to the level. With 30 and a trait of 50 the result is 40;
        // with 95 and 60 it would be 107 and is capped at 100. The cap is applied before the cast,
        // so a high sum is not pushed into the 8-bit field, and the cast drops any fraction.
        const float level =
            static_cast<float>(bloodAlcohol) + static_cast<float>(BehaviourTrait(0)) * 0.2f;
        bloodAlcohol = static_cast<uint8_t>(std::min<float>(level, kMaxLevel));
        owner->SetVisionMode(kVisionWalking);
        // An NPC with a way goes back to it; one without returns to its post and starts a new
        // random wait, which is what brings on the next idle activity.
        if (hasPatrolPath != 0) {
            ResumeRoutine();
        } else {
            SetState(kStateRoutine, kBehaviourAtPost);
            StartReactionTimer(PostTicks());
        }
        break;
    }
    case kBehaviourRideBack:
        // The rider is taken off before usedHorse is cleared, because that pointer is the way to
        // the horse.
        LoseRider(AsHorse(usedHorse));
        usedHorse = nullptr;
        returnFlag = 0;
        ResumeRoutine();
        break;
    case kBehaviourDismount:
        // The behaviour changes before event 6 is posted, so the event is read by the case below
        // and not by this one again.
        SetState(kStateRoutine, kBehaviourOffHorse);
        PostEvent(kEventStepEnded);
        break;
    case kBehaviourOffHorse: {
        MWElementActorHorse* horse = AsHorse(usedHorse);
        // Adding 4 of 16 directions is a quarter turn, wrapped by the mask: a horse facing 14
        // gives 18 and so 2. Without a horse or its sprite the turn is left out, but the wait and
        // the change of behaviour still follow.
        if (horse != nullptr && horse->sprite != nullptr)
            GiveOneStep(kCommandTurn, (horse->sprite->direction + 4) & 15);
        owner->SetVisionMode(kVisionStaring);
        LoseRider(horse);
        usedHorse = nullptr;
        SetState(kStateRoutine, kBehaviourAfterDismount);
        StartReactionTimer(30);
        break;
    }
    case kBehaviourToHorse:
        // This asks owner->horse, not usedHorse: it tells whether the NPC really sits on a horse
        // now. If so it rides to the horse's own parking place, or to returnPlace when the horse
        // has none. On arrival RideBack adds the last steps, and their end brings the NPC to the
        // behaviour 143 case above.
        if (MWElementActorHorse* horse = AsHorse(owner->horse)) {
            SetState(kStateRoutine, kBehaviourRideBack);
            GoTo(horse->hasHome != 0 ? horse->homeParkingPlace : returnPlace, kWalkStayMounted);
        } else {
            ResumeRoutine();
        }
        break;
    default: break;
    }
}

void MWArtificialMalignity::RoutineTimer()
{
    switch (behaviourCode) {
    case kBehaviourAtWayAgain: PostEvent(kEventMoved); break;
    case kBehaviourAtPost:
    case kBehaviourResting:
        // When no activity is found the wait is started anew, as otherwise no timer would bring
        // the NPC back here to try again.
        if (!PickIdleActivity()) StartReactionTimer(PostTicks());
        break;
    case kBehaviourDrunkIdle:
        owner->SetVisionMode(kVisionWalking);
        owner->CancelSequence(kHorseSequences);
        if (hasPatrolPath != 0) {
            ResumeRoutine();
        } else {
            SetState(kStateRoutine, kBehaviourAtPost);
            StartReactionTimer(PostTicks());
        }
        break;
    case kBehaviourCheckPartner: {
        MWElementActorNPC* partner = AsNPC(threeElements[2]);
        // The -1 stands for no partner and matches neither value below, so that case resumes the
        // routine. The partner is used only when this equals 64, and so is not null there.
        const int32_t partnerBehaviour = partner != nullptr ? partner->behaviourCode : -1;
        if (partnerBehaviour == kPartnerBusy) {
            StartReactionTimer(10);
        } else if (partnerBehaviour != kPartnerListening) {
            ResumeRoutine();
        } else {
            MWAIEvent told = MWAIEvent::FromElement(kEventToldPlace,
                                                    MWAIEvent::kSourceLocationElementValue, owner);
            // The place must be filled in before the event is handed over: ReactOnDuty passes
            // location and element of code 44 on to OnToldOfPlace. From here the timer carries the
            // NPC through behaviour 141 for 15 ticks and 142 for 30, then back to its routine.
            told.location = pointOfInterest;
            partner->HandleEvent(told);
            SetState(kStateRoutine, kBehaviourTellPartner);
            StartReactionTimer(15);
        }
        break;
    }
    case kBehaviourTellPartner:
        Say(kPhraseOverThere, 0);
        SetState(kStateRoutine, kBehaviourToldPartner);
        TurnAndUse(pointOfInterest);
        StartReactionTimer(30);
        break;
    case kBehaviourToldPartner:
        owner->SetVisionMode(kVisionWalking);
        ResumeRoutine();
        break;
    // An attribute of 50 still gives 512; from 51 on it is 0, the same value MountUsedHorse
    // passes.
    case kBehaviourAfterDismount: ResumeContext(attributes[2] > 50 ? 0 : 512); break;
    case kBehaviourHorseSeen: {
        owner->SetVisionMode(kVisionHorse);
        MWElementActorHorse* horse = AsHorse(usedHorse);
        if (horse == nullptr || horse->sprite == nullptr) {
            ResumeRoutine();
            break;
        }
        // The walk goes to the horse's attach point, with area and layer taken from its sprite.
        // The horse may have moved or been taken meanwhile, so MountUsedHorse checks it again on
        // arrival.
        MWLocation place;
        const VCGeoPoint2D point = horse->GetAttachPoint();
        place.x = point.x;
        place.y = point.y;
        place.area = horse->sprite->motionArea;
        place.layer = horse->sprite->layer;
        SetState(kStateRoutine, kBehaviourToHorse);
        GoTo(place, kWalkToHorse);
        break;
    }
    case kBehaviourWaitingForComrade: {
        // Event 28 normally ends this wait. The check every 20 ticks covers a comrade that is
        // gone, is dying or has left its routine and may not reach the waypoint, so that this NPC
        // does not wait for it any longer.
        const MWElementActorNPC* comrade = AsNPC(threeElements[2]);
        if (comrade != nullptr && comrade->state == kStateRoutine && !IsDying(*comrade))
            StartReactionTimer(20);
        else
            ResumeRoutine();
        break;
    }
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// The step machine.

void MWArtificialMalignity::RunRoutineStep(int32_t code)
{
    const bool mounted = owner->horse != nullptr;
    // The behaviour picks the step. In 122, 127, 125, 143 and 147 the code is not looked at, so
    // any code that gets this far moves the NPC on; a new event that should not do so has to be
    // caught before this call.
    switch (behaviourCode) {
    case kBehaviourToWaypoint:
    case kBehaviourAtWayAgain: ChooseAtWaypoint(); break;
    case kBehaviourToPost:
        if (code == kEventMoved || code == kEventMoveFailed || code == kEventStepEnded ||
            code == kEventTimer)
            ArriveAtPost();
        break;
    case kBehaviourBackToWay: ComeBackToWay(mounted); break;
    case kBehaviourAtWaypoint:
        if (code == kEventTimer) owner->SetVisionMode(kVisionWalking);
        break;
    case kBehaviourRideBack: RideBack(); break;
    case kBehaviourToHorse: MountUsedHorse(); break;
    default: break;
    }
}

// At the post: into a building, at ease at a combat point facing the post's way, or standing
// watch with the routine's vision.
void MWArtificialMalignity::ArriveAtPost()
{
    returnFlag = 0;
    // The building is tested before the combat point, so it wins when both are set. This exit
    // starts no timer, unlike the two kinds of post below.
    if (inBuildingStart != 0) {
        SetState(kStateRoutine, kBehaviourInBuilding);
        return;
    }
    int32_t next = kBehaviourAtPost;
    if (combatPointStart != 0) {
        LookBehind();
        const auto direction =
            static_cast<uint16_t>(owner->postFacing.GetDirection16(kGroundFactor) & 15);
        // Both directions are written at once, so the sprite faces the post's way directly,
        // whereas the ordinary post below goes through TurnAlong.
        owner->sprite->direction = direction;
        owner->sprite->targetDirection = direction;
        next = kBehaviourResting;
    } else {
        if (postFlag == 0) TurnAlong(owner->postFacing, false);
        owner->SetVisionMode(static_cast<uint32_t>(routineVisionMode));
    }
    SetState(kStateRoutine, next);
    StartReactionTimer(PostTicks());
}

void MWArtificialMalignity::ComeBackToWay(bool mounted)
{
    const MWHikingGuide::Way* way = patrolWalker.GetWay();
    const size_t waypoints = way != nullptr ? way->size() : 0;
    returnFlag = 0;
    // Set first because both ways out need it: the posted event 4 and the end of the look round
    // each find behaviour 127 and lead on to ChooseAtWaypoint.
    SetState(kStateRoutine, kBehaviourAtWayAgain);
    const MWWaypoint* waypoint = CurrentWaypoint();
    if (waypoints < 2 || waypoint == nullptr || waypoint->dataLength == 0) {
        PostEvent(kEventMoved);
        return;
    }
    // Back on the way at a waypoint with commands: face it, then look round before they run.
    patrolWalker.StepOpposite();
    patrolWalker.Advance();
    // A mounted NPC's position is taken from the horse's sprite.
    const MWElement* from = mounted ? owner->horse : owner;
    const VCGeoPoint2D here =
        from->sprite != nullptr ? from->sprite->GetPosition() : VCGeoPoint2D();
    // Fetched again because the walker has moved since waypoint was read. If there is none, the
    // target falls back to the NPC's own position.
    const MWWaypoint* target = CurrentWaypoint();
    const VCGeoPoint2D there = target != nullptr ? target->GetPlace().GetPoint() : here;
    const int32_t direction = there.VectorFrom(here).GetDirection16(kGroundFactor) & 15;
    if (stepManager == nullptr) return;
    auto sequence = std::make_unique<MWSequence>();
    auto* turn = new MWSequenceElement;
    // The numbers 1 and 2 put the turn before the look round.
    turn->SetCodes(1, kCommandTurn, owner, direction, 0, kStepAction, 0);
    turn->AppendTo(*sequence);
    auto* look = new MWSequenceElement;
    look->SetCodes(2, kCommandLookRound, owner, 0, 0, kStepAction, 0);
    look->AppendTo(*sequence);
    stepManager->AddSequence(sequence.release());
}

// Turns the horse the way it came (when that is known), then rides off.
void MWArtificialMalignity::RideBack()
{
    if (stepManager == nullptr) return;
    auto sequence = std::make_unique<MWSequence>();
    // The ride takes the next free number: 2 behind a turn, 1 when there is no turn. The turn is
    // the horse's step, the ride the NPC's.
    uint16_t index = 1;
    if (returnDirection != kNoReturnDirection && owner->horse != nullptr) {
        auto* turn = new MWSequenceElement;
        turn->SetCodes(index++, kCommandTurn, owner->horse, returnDirection, 0, kStepAction, 0);
        turn->AppendTo(*sequence);
    }
    auto* ride = new MWSequenceElement;
    ride->SetCodes(index, kCommandRideOff, owner, 0, 0, kStepAction, 0);
    ride->AppendTo(*sequence);
    stepManager->AddSequence(sequence.release());
}

// Mounts the horse it went for when it is near, free and idle; otherwise takes up what it
// put aside.
void MWArtificialMalignity::MountUsedHorse()
{
    MWElementActorHorse* horse = AsHorse(usedHorse);
    // With offsets of 40 and 30 the larger is 40 and the horse is near; at exactly 50 it is not.
    const bool near =
        horse != nullptr && horse->sprite != nullptr &&
        horse->sprite->GetPosition().VectorFrom(owner->sprite->GetPosition()).MaxNorm() <
            kHorseReach;
    // near has to be tested first: it is false for a null horse, which keeps the calls after it
    // from using the pointer.
    if (!near || !horse->IsUsable() || horse->rider != nullptr || horse->IsBusy()) {
        ResumeContext(0);
        return;
    }
    if (stepManager == nullptr) return;
    auto* step = new MWSequenceElement;
    // When this step ends the NPC is still in behaviour 147, and RoutineStepEnded there checks
    // whether it is mounted and sends it off.
    step->SetTargetParams3(1, kCommandMountHorse, owner, horse, horse->sprite->layer, 0, 0);
    stepManager->AddSingleStep(step);
}

void MWArtificialMalignity::ChooseAtWaypoint()
{
    const MWHikingGuide::Way* way = patrolWalker.GetWay();
    MWWaypoint* waypoint = CurrentWaypoint();
    if (way == nullptr || way->empty() || waypoint == nullptr) {
        ResumeRoutine();
        return;
    }

    // The comrades waiting for this NPC to reach a waypoint hear of it. They are told from a
    // copy, as a told comrade's handling may change the list; only those still waiting stay.
    if (!waitingComrades.IsEmpty()) {
        std::vector<MWElementActor*> waiting;
        for (int32_t i = 0; i < static_cast<int32_t>(waitingComrades.GetCount()); ++i)
            waiting.push_back(*waitingComrades.GetAt(i));
        for (MWElementActor* actor : waiting) {
            MWElementActorNPC* comrade = AsNPC(actor);
            if (comrade == nullptr || comrade->behaviourCode != kBehaviourWaitingForComrade)
                continue;
            MWAIEvent reached = MWAIEvent::Bare(kEventSynchronised);
            reached.sourceKind = MWAIEvent::kSourceValue;
            // The index is sent before the walker advances, so it names the waypoint just reached;
            // each comrade compares it with its own synchWaypoint.
            reached.value = patrolWalker.current;
            comrade->HandleEvent(reached);
        }
        // Going from the tail keeps the indexes still to be visited valid when RemoveAt closes a
        // gap.
        for (int32_t i = static_cast<int32_t>(waitingComrades.GetCount()) - 1; i >= 0; --i) {
            const MWElementActorNPC* comrade = AsNPC(*waitingComrades.GetAt(i));
            if (comrade == nullptr || comrade->behaviourCode != kBehaviourWaitingForComrade)
                waitingComrades.RemoveAt(i);
        }
    }

    // A waypoint with data ends the choice here without advancing the walker, and a script takes
    // precedence over the command list.
    if (waypoint->dataLength != 0) {
        if (waypoint->hasScript != 0) {
            ReachScriptedWaypoint(waypoint);
            return;
        }
        RunWaypointCommandList(waypoint);
        return;
    }

    // Read before the calls below, so that the walking flags at the end depend on the behaviour
    // the NPC arrived in.
    const int32_t arrivedIn = behaviourCode;
    if (bloodAlcohol != 0)
        SkipNearWaypoints(patrolWalker);
    else
        patrolWalker.Advance();
    // The walker has already moved on, so after the activity the current waypoint is the next one,
    // not the one just reached.
    if (PickIdleActivity()) return;
    if (way->size() == 1) {
        // A way of one waypoint is a post.
        hasPatrolPath = 0;
        owner->SetPostHere();
        ResumeRoutine();
        return;
    }
    // Coming from an ordinary walk (122) gives 0x44, coming back to the way (127) gives 0x40. The
    // bits are added to walkFlags, so nothing already set there is lost.
    const uint16_t flags = arrivedIn == kBehaviourToWaypoint ? kWalkAlongWay : kWalkStayMounted;
    GoToWaypoint(CurrentWaypoint(), static_cast<uint16_t>(walkFlags | flags));
}
