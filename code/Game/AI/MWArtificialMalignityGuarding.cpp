// The hostile reactions outside the routine, the searches and combat: guarding a prisoner,
// going to a rally point, engaged, fleeing or hiding, held prisoner, and at the mounted weapon
// after giving up.
#include "AI/MWArtificialMalignity.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWAIEvent.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWEngine.h"
#include "World/MWHotCorner.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// States.
constexpr int32_t kStateGuarding = 5;
constexpr int32_t kStateRallying = 6;
constexpr int32_t kStateFleeing = 8;
constexpr int32_t kStateCombat = 10;
constexpr int32_t kStateMannedWeapon = 11;
constexpr int32_t kStateSearching = 3;
constexpr int32_t kStateLooking = 4;

// Events the reactions post or send.
constexpr int32_t kEventMoveDone = 4;
constexpr int32_t kEventStepEnded = 6;
constexpr int32_t kEventPosture = 17;
constexpr int32_t kEventPrisonerReleased = 18;
constexpr int32_t kEventGroupHold = 38;

// Step commands.
constexpr int32_t kCommandStance = 58;
constexpr int32_t kCommandChangeHealth = 60;
constexpr int32_t kCommandTakeGun = 61;
constexpr int32_t kCommandLeaveGun = 62;
constexpr int32_t kCommandLookAround = 149;
constexpr int32_t kCommandPickUp = 152;
constexpr int32_t kCommandRest = 155;
constexpr int32_t kCommandStandDown = 160;
constexpr int32_t kActionStep = 185;

// Walking flags of the flight and of a step back.
constexpr uint16_t kFleeFlags = 21;
constexpr uint16_t kCloseFlags = 22;
constexpr uint16_t kRunFlags = 1;
// Move modes of a move towards a place: plain, running, backwards.
constexpr uint16_t kTowardsFlags = 20;
constexpr float kTowardsReach = 19.0f;

// The guard keeps its prisoner at gunpoint from within this (larger coordinate difference).
constexpr float kGuardReach = 100.0f;
// The flight: how far the NPC runs on, where it picks up what it holds, and the counters of
// what it holds that matter.
constexpr float kFleeRun = 120.0f;
// This is a squared distance, so 2500 stands for 50 units. FleeingTimer compares it with
// SquaredLength and needs no square root.
constexpr float kShootBackReachSquared = 2500.0f;
constexpr float kPickUpReach = 15.0f;
// This must stay below kPickUpReach: the NPC stops about 10 from the item, and FleeingMoveEnded
// then asks for less than 15 before it picks the item up.
constexpr float kHeldApproach = 10.0f;
// The fuse has to be above this value, so 16 still counts as live and 15 sends the NPC running
// instead.
constexpr uint16_t kLiveFuse = 15;
// A thrown item leaves the hand this far ahead of the NPC and this high.
constexpr float kThrowAhead = 15.0f;
constexpr float kThrowHeight = 12.0f;
constexpr float kThrowApex = 40.0f;
constexpr float kThrowGravity = 0.6f;
// Noise type of the mounted weapon and of a resting NPC.
constexpr uint32_t kNoiseType = 3;
constexpr float kShotIntoNowhere = 200.0f;
constexpr int32_t kHealthRestored = 70;

// Stimulus types a guard reacts to.
bool GuardHears(int32_t type)
{
    return type == 0 || type == 1 || type == 4 || type == 5 || type == 10;
}

MWElementActor* AsActor(MWElement* element)
{
    // The kind is checked before the static_cast, which makes no check of its own. Null goes in
    // and comes out as null, so callers test just the result.
    return element != nullptr && MWElementKind::IsActor(element->kind)
               ? static_cast<MWElementActor*>(element)
               : nullptr;
}

bool IsHeldActor(MWElement* element)
{
    const MWElementActor* actor = AsActor(element);
    return actor != nullptr && actor->IsHeld();
}

// Neither the element nor its sprite is tested here. Callers must have ruled out null for both,
// which is what the "present" and "heldHere" tests below are for.
VCGeoPoint2D PointOf(const MWElement* element) { return element->sprite->GetPosition(); }

// This is the larger of the two sides, not the straight length: (60, -80) gives 80, where the
// straight length is 100.
float MaxNorm(const VCGeoVector2D& v) { return std::max(std::fabs(v.x), std::fabs(v.y)); }

// The held element's two counters: a projectile's fuse and the ticks of its current flight step;
// anything else reads 0 for both.
uint16_t FirstCounter(MWElement* element)
{
    if (element == nullptr || !MWElementKind::IsProjectile(element->kind)) return 0;
    return static_cast<MWElementProjectile*>(element)->fuse;
}

uint16_t SecondCounter(MWElement* element)
{
    if (element == nullptr || !MWElementKind::IsProjectile(element->kind)) return 0;
    return static_cast<MWElementProjectile*>(element)->stepTicks;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared pieces.

void MWArtificialMalignity::SingleStep(int32_t command)
{
    // The test comes before the allocation, so an order that cannot be given leaves no step
    // element behind.
    if (owner == nullptr || stepManager == nullptr) return;
    auto* step = new MWSequenceElement;
    step->SetCodes(1, command, owner, 0, 0, kActionStep, 0);
    stepManager->AddSingleStep(step);
}

void MWArtificialMalignity::SingleStepAt(int32_t command, MWElement* target)
{
    if (owner == nullptr || stepManager == nullptr) return;
    auto* step = new MWSequenceElement;
    step->SetTargetParams3(1, command, owner, target, 0, 0, 0);
    stepManager->AddSingleStep(step);
}

// Walks one leg of the given length along the line to the place, not the whole way. A negative
// distance steps back from it. The caller decides on arrival whether another leg is needed, as
// GuardMoveDone does by going back to behaviour 190.
void MWArtificialMalignity::GoTowards(const MWLocation& place, int16_t distance, bool run)
{
    if (owner == nullptr || owner->sprite == nullptr) return;
    const VCGeoPoint2D here = PointOf(owner);
    const VCGeoVector2D way = place.GetPoint().VectorFrom(here);
    const float length = std::sqrt(way.SquaredLength());
    // A place 19 units away or nearer counts as reached, and the move is marked done without any
    // walking. The test also keeps a zero length out of the division below.
    if (!(length > kTowardsReach)) {
        movementDone = 1;
        return;
    }
    uint16_t mode = kTowardsFlags;
    if (distance > 0 && run) mode = kFleeFlags;
    // This comes last so that a step back gets its own mode even when run is set.
    if (distance < 0) mode = kCloseFlags;
    // With the place 200 to the east and a distance of 40, the scale is 0.2 and the target lies 40
    // to the east. The target is copied from the place, so that its other fields are kept and just
    // x and y change.
    const float scale = static_cast<float>(distance) / length;
    MWLocation target = place;
    target.x = here.x + way.x * scale;
    target.y = here.y + way.y * scale;
    GoTo(target, mode);
}

// Runs along the line from searchPoint through the NPC, so the point has to be set before the
// call. byLargerSide chooses how the direction is brought to length 1, and with it how far the run
// really goes.
void MWArtificialMalignity::MoveAwayFromFleePoint(float distance, bool byLargerSide)
{
    if (owner == nullptr || owner->sprite == nullptr) return;
    const VCGeoPoint2D here = PointOf(owner);
    VCGeoVector2D v = here.VectorFrom(searchPoint);
    // Take an offset of (30, 40) and a distance of 120. By the larger side the size is 40 and the
    // run is (90, 120), 150 long in a straight line. By the straight length the size is 50 and the
    // run is (72, 96), exactly 120 long.
    const float size = byLargerSide ? MaxNorm(v) : std::sqrt(v.SquaredLength());
    // Standing on the point itself, the NPC runs the way it faces.
    if (!(size > 0.0f)) {
        v = owner->GetFacingVector();
        const float facing = byLargerSide ? MaxNorm(v) : std::sqrt(v.SquaredLength());
        // A facing without length would mean dividing by zero, so the run then goes along positive
        // y.
        if (!(facing > 0.0f))
            v = VCGeoVector2D(0.0f, 1.0f);
        else
            v = VCGeoVector2D(v.x / facing, v.y / facing);
    } else {
        v = VCGeoVector2D(v.x / size, v.y / size);
    }
    MWLocation target = GetElementLocation(owner, false);
    target.x = here.x + v.x * distance;
    target.y = here.y + v.y * distance;
    GoTo(target, kFleeFlags);
}

bool MWArtificialMalignity::NextFleePoint(MWLocation& place)
{
    // No flee points are kept: there is never a next one.
    (void)place;
    // Both callers answer this by posting a move-done event, so a failed run carries on as if it
    // had ended normally.
    return false;
}

// ---------------------------------------------------------------------------------------------
// State 5: guarding a prisoner.

void MWArtificialMalignity::ReactWhileGuarding(const MWAIEvent& event)
{
    // The owner is tested once here for all the guard handlers below, which use it without asking
    // again. Behaviour codes outside 189 to 196 ignore the event.
    if (owner == nullptr) return;
    if (behaviourCode == 189)
        GuardWatchingPrisoner(event);
    else if (behaviourCode >= 190 && behaviourCode <= 196)
        GuardHoldingPrisoner(event);
}

// The noise is forgotten; the prisoner (or the guard) hears of it.
void MWArtificialMalignity::ForgetGuardNoise()
{
    stimulusNoticed = 0;
    NotifyPrisonerOrSelf();
}

// Every comrade of the group from the second on, from a copy: a receiver's reaction may
// change the list.
void MWArtificialMalignity::WarnGuardGroup(bool onlyFree)
{
    // Without this byte the NPC passes nothing on. A member that is itself guarding answers event
    // 38 by calling this method too, so the test also ends the chain at members that lack the
    // byte.
    if (callerForHelpByte == 0) return;
    CursorList<MWElementActor*> group = groupLists[0];
    const auto count = static_cast<int32_t>(group.GetCount());
    for (int32_t i = 1; i < count; ++i) {
        MWElementActor* member = *group.GetAt(i);
        if (member == nullptr || !MWElementKind::IsNPC(member->kind)) continue;
        auto* npc = static_cast<MWElementActorNPC*>(member);
        // With onlyFree, members that have the byte set themselves are left out, so the warning is
        // not handed to those who would pass it on again.
        if (onlyFree && npc->callerForHelpByte != 0) continue;
        npc->HandleEvent(MWAIEvent::FromElement(kEventGroupHold, MWAIEvent::kSourceElement, owner));
    }
}

bool MWArtificialMalignity::IsPrisonerFar(MWElement* prisoner) const
{
    // The larger side has to exceed 100, so a prisoner at an offset of (90, 90) is still near,
    // although the straight distance is about 127.
    return MaxNorm(PointOf(prisoner).VectorFrom(PointOf(owner))) > kGuardReach;
}

// Behaviour 189.
void MWArtificialMalignity::GuardWatchingPrisoner(const MWAIEvent& event)
{
    // While guarding, targetActor is the prisoner. It may be gone or have no sprite, so "present"
    // has to hold before its position or animation is read.
    MWElement* prisoner = targetActor;
    const bool present = prisoner != nullptr && prisoner->sprite != nullptr;
    switch (event.code) {
    case MWAIEvent::kStimulus:
        if (!GuardHears(event.stimulusType)) break;
        stimulusNoticed = 1;
        stimulusPlace = event.location;
        NotifyPrisonerOrSelf();
        break;
    case MWAIEvent::kReactionTimer:
        if (present && owner->CanSeeElement(prisoner)) {
            HoldAtGunpoint(prisoner);
            // The distance picks the next step of the guard. Far off, 190 waits 50 and then walks
            // closer in legs; near by, 194 waits 100 and then goes right up to the prisoner.
            if (IsPrisonerFar(prisoner)) {
                SetState(kStateGuarding, 190);
                StartReactionTimer(50);
            } else {
                SetState(kStateGuarding, 194);
                StartReactionTimer(100);
            }
        } else {
            ForgetGuardNoise();
        }
        break;
    case kEventPrisonerReleased: ForgetGuardNoise(); break;
    case 26: GiveUp(); break;
    case kEventGroupHold:
        // The group is warned before the guard itself turns to the attack. Here every NPC in the
        // list after the first is told, while behaviours 190 to 196 leave out those with the byte
        // set.
        WarnGuardGroup(false);
        AttackTarget(true, true);
        break;
    default: break;
    }
}

// Behaviours 190 to 196.
void MWArtificialMalignity::GuardHoldingPrisoner(const MWAIEvent& event)
{
    MWElement* prisoner = targetActor;
    const bool present = prisoner != nullptr && prisoner->sprite != nullptr;
    switch (event.code) {
    case MWAIEvent::kNewlyNoticed:
    case MWAIEvent::kAwarenessReached2:
        // An actor that is already held is no news, so the sight of the prisoner does not raise
        // the guard's own alarm.
        if (event.element == nullptr || IsHeldActor(event.element)) break;
        stimulusNoticed = 1;
        stimulusPlace = GetElementLocation(event.element, false);
        NotifyPrisonerOrSelf();
        break;
    case MWAIEvent::kStimulus:
        if (!GuardHears(event.stimulusType)) break;
        // A noise starts a short chain: 192 faces the noise for 10, GuardTimer then turns back to
        // the prisoner in 193 for another 10, and after that the noise is reported through
        // NotifyPrisonerOrSelf.
        SetState(kStateGuarding, 192);
        owner->FaceEventPoint(event.location, false);
        stimulusNoticed = 1;
        stimulusPlace = event.location;
        StartReactionTimer(10);
        break;
    case MWAIEvent::kMovementDone: GuardMoveDone(); break;
    case MWAIEvent::kMovementFailed:
        // A blocked walk is treated as if the guard had come near enough: it aims from where it
        // stands and waits in 194 for the final approach.
        SetState(kStateGuarding, 194);
        if (present) HoldAtGunpoint(prisoner);
        StartReactionTimer(100);
        break;
    case kEventStepEnded:
        // Behaviour 195 alone waits for its step to end; in the others the end of a step changes
        // nothing.
        if (behaviourCode != 195) break;
        SetState(kStateGuarding, 189);
        if (present) StartGuarding(prisoner);
        break;
    case MWAIEvent::kReactionTimer: GuardTimer(); break;
    case 11: OnObjectNoticed(event.element); break;
    case kEventPrisonerReleased: ForgetGuardNoise(); break;
    case kEventGroupHold:
        WarnGuardGroup(true);
        // The rounds are set back to the starting number before the attack begins.
        rounds = kRoundsAtStart;
        AttackTarget(true, true);
        break;
    default: break;
    }
}

// Event 4 in behaviours 191 (back at the prisoner) and 196 (up to the prisoner).
void MWArtificialMalignity::GuardMoveDone()
{
    MWElement* prisoner = targetActor;
    const bool present = prisoner != nullptr && prisoner->sprite != nullptr;
    if (behaviourCode == 191) {
        if (present && owner->CanSeeElement(prisoner)) {
            // Behaviours 190 and 191 alternate until the prisoner is within reach. With a still
            // prisoner 180 away along one axis and legs of 30 to 49, two legs leave 82 to 120, and
            // a third brings the guard inside 100 in every case.
            if (IsPrisonerFar(prisoner)) {
                SetState(kStateGuarding, 190);
                StartReactionTimer(30);
            } else {
                SetState(kStateGuarding, 194);
                StartReactionTimer(100);
            }
            HoldAtGunpoint(prisoner);
        } else {
            ForgetGuardNoise();
        }
    } else if (behaviourCode == 196 && present) {
        // A prisoner playing an animation other than 0 is no longer standing quietly, so the guard
        // goes over to combat. GuardTimer made the same test before the approach, but the prisoner
        // may have moved since.
        if (prisoner->sprite->currentAnimation != 0) {
            EnterCombat(1);
        } else {
            SetState(kStateCombat, 178);
            // The guard's stance step at the prisoner, as a hold at gunpoint gives it.
            if (stepManager != nullptr) {
                auto* step = new MWSequenceElement;
                step->SetPointAction(1, kCommandStance, owner, PointOf(prisoner), kActionStep,
                                     prisoner, 0.0f, 0, 0);
                stepManager->AddSingleStep(step);
            }
        }
    }
}

// Event 8 in behaviours 190 to 196.
void MWArtificialMalignity::GuardTimer()
{
    MWElement* prisoner = targetActor;
    const bool present = prisoner != nullptr && prisoner->sprite != nullptr;
    switch (behaviourCode) {
    case 190:
        if (present && owner->CanSeeElement(prisoner)) {
            SetState(kStateGuarding, 191);
            // The leg is 30 to 49 long, drawn anew each time, and walked in the plain mode.
            // GuardMoveDone measures the distance again when it ends.
            GoTowards(GetElementLocation(prisoner, false),
                      static_cast<int16_t>(ShellRand() % 20 + 30), false);
        } else {
            ForgetGuardNoise();
        }
        break;
    case 192:
        SetState(kStateGuarding, 193);
        if (present) owner->FaceActor(prisoner, true);
        StartReactionTimer(10);
        break;
    case 193:
        if (present) owner->FaceActor(prisoner, true);
        // The timer is not started again here, so the chain begun by the noise ends with this
        // report.
        NotifyPrisonerOrSelf();
        break;
    case 194:
        if (present && prisoner->sprite->currentAnimation == 0) {
            SetState(kStateGuarding, 196);
            GoToLocation(GetElementLocation(prisoner, false), 10, 0);
        }
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// States 6 and 7: going to a rally point, and engaged.

void MWArtificialMalignity::ReactWhilePositioned(const MWAIEvent& event)
{
    if (owner == nullptr) return;
    // The rally runs through two behaviours. 208 is the walk to the point; its end starts a rest
    // step in 215, and the end of that step calls for help and decides whether to search or go
    // back to the routine.
    switch (event.code) {
    case MWAIEvent::kNewlyNoticed: OnActorNoticedWhileBusy(event.element); break;
    case MWAIEvent::kMovementDone:
        if (behaviourCode != 208) break;
        SetAlertState(1, false);
        investigationKind = 3;
        owner->SetVisionMode(0);
        SetState(kStateRallying, 215);
        SingleStep(kCommandRest);
        arrivedFlag = 1;
        break;
    case MWAIEvent::kMovementFailed:
        if (behaviourCode != 208) break;
        // When the rally point cannot be reached, an NPC with the building search flag set hides
        // with regard to the point of interest; the others drop the matter.
        if (buildingSearchFlag != 0)
            SeekHidingPlace(pointOfInterest);
        else
            ResumeRoutine();
        break;
    case kEventStepEnded:
        if (behaviourCode != 215) break;
        CallForHelp(550);
        // The lists are counted after the call for help. One entry in both together still counts
        // as nobody having come, in line with WarnGuardGroup, which also starts from the second
        // entry.
        if (groupLists[0].GetCount() + groupLists[1].GetCount() <= 1) {
            ResumeRoutine();
        } else {
            SetState(kStateSearching, 37);
            SetAlertState(1, false);
        }
        break;
    default: ReactLikeEngaged(event); break;
    }
}

// Events not listed here go on to ReactLikeEngaged, which state 6 shares. The owner is not tested
// on this path, so code added here that uses it must test it first.
void MWArtificialMalignity::ReactWhileEngaged(const MWAIEvent& event)
{
    switch (event.code) {
    case MWAIEvent::kNewlyNoticed: OnActorNoticedWhileBusy(event.element); break;
    case 22: OnVillainsAlerted(); break;
    case 37: StartGuarding(event.element); break;
    case 44: OnToldOfPlace(event.location, event.stamp, event.element); break;
    default: ReactLikeEngaged(event); break;
    }
}

void MWArtificialMalignity::ReactLikeEngaged(const MWAIEvent& event)
{
    switch (event.code) {
    case 11: OnObjectNoticed(event.element); break;
    case 13:
        if (owner != nullptr) {
            // The element's present place is preferred, since it may have moved since the event
            // was made. The place in the event serves when there is no element.
            const MWLocation animal = event.element != nullptr
                                          ? GetElementLocation(event.element, false)
                                          : event.location;
            owner->AlertToEvent(animal, 20);
        }
        break;
    case 14: OnSightingReported(event.element, event.location); break;
    case 26: GiveUp(); break;
    case 39: OnCalledForHelp(); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// State 8: fleeing or hiding.

void MWArtificialMalignity::ReactWhileFleeing(const MWAIEvent& event)
{
    if (owner == nullptr) return;
    switch (event.code) {
    // In 199 the NPC has not yet started to run and can still turn to whoever it notices. In 206
    // it is already hiding, so a newly noticed element makes it look for another place away from
    // there.
    case MWAIEvent::kNewlyNoticed:
        if (behaviourCode == 199)
            OnActorNoticed(event.element);
        else if (behaviourCode == 206 && event.element != nullptr)
            SeekHidingPlace(GetElementLocation(event.element, false));
        break;
    case MWAIEvent::kAwarenessReached2:
        if (behaviourCode == 199) EngageActor(event.element);
        break;
    case MWAIEvent::kStimulus:
        // Only a stimulus of type 4 breaks off the run of behaviour 200. The NPC then turns to the
        // stored point of interest, not to the place given in the event.
        if (behaviourCode != 200 || event.stimulusType != 4) break;
        SetState(kStateLooking, 80);
        TurnTowards(pointOfInterest, false);
        owner->FaceEventPoint(pointOfInterest, true);
        owner->SetVisionMode(8);
        investigationKind = 0;
        StartReactionTimer(30);
        break;
    case MWAIEvent::kMovementDone:
    case MWAIEvent::kMovementFailed: FleeingMoveEnded(event.code); break;
    case MWAIEvent::kReactionTimer: FleeingTimer(); break;
    case 11:
        // Behaviour 203 is the short wait after a throw. Objects noticed during it are passed
        // over, so that the wait runs to its end.
        if (behaviourCode != 203) OnObjectNoticed(event.element);
        break;
    case 14: OnSightingReported(event.element, event.location); break;
    case 22: OnVillainsAlerted(); break;
    case 26: GiveUp(); break;
    default: break;
    }
}

// Decides what follows a flight move. The run of 200 ends in a look back, 201 in picking up the
// item, 204 and 205 in hiding whether the move succeeded or not, and 207 in the next leg of a
// longer flight.
void MWArtificialMalignity::FleeingMoveEnded(int32_t code)
{
    const bool done = code == MWAIEvent::kMovementDone;
    MWElement* held = threeElements[0];
    switch (behaviourCode) {
    case 200:
        if (done) {
            SetState(kStateLooking, 80);
            TurnTowards(searchPoint, false);
            owner->FacePoint(searchPoint, true);
            owner->SetVisionMode(8);
            investigationKind = 0;
            StartReactionTimer(150);
        } else {
            MWLocation next;
            // The posted event comes back here as a finished move while the behaviour is still
            // 200, so the NPC ends up looking back from where it got stuck.
            if (NextFleePoint(next))
                GoTo(next, kRunFlags);
            else
                PostEvent(kEventMoveDone);
        }
        break;
    case 201:
        // The item is measured again on arrival because it may have moved or gone in the meantime.
        // The sprite test has to come before PointOf. If the item is out of reach, the NPC gives
        // up on it and runs.
        if (done && held != nullptr && held->sprite != nullptr &&
            MaxNorm(PointOf(held).VectorFrom(PointOf(owner))) < kPickUpReach) {
            SetState(kStateFleeing, 202);
            SingleStepAt(kCommandPickUp, held);
            // When this runs out, FleeingTimer finds behaviour 202 and throws the item.
            StartReactionTimer(10);
            break;
        }
        SetState(kStateFleeing, 200);
        owner->SetVisionMode(2);
        MoveAwayFromFleePoint(kFleeRun, true);
        break;
    case 204:
    case 205: {
        SetState(kStateFleeing, 206);
        SetAlertState(1, false);
        const VCGeoVector2D towards = searchPoint.VectorFrom(PointOf(owner));
        const auto direction =
            static_cast<uint16_t>(towards.GetDirection16(MWHotCorner::kIsometricX) & 15);
        // Both directions are set to the same value, so the NPC faces the point at once and has no
        // turn left to make.
        owner->sprite->direction = direction;
        owner->sprite->targetDirection = direction;
        owner->SetVisionMode(1);
        SingleStep(kCommandLookAround);
        // The NPC stays hidden for 500 to 999 on the timer, after which FleeingTimer sends it back
        // to its routine.
        StartReactionTimer(static_cast<uint16_t>(ShellRand() % 500 + 500));
        break;
    }
    case 207: FleeLeg(done); break;
    default: break;
    }
}

// Runs a flight of several legs, with flightLevel counting those still to come. At level 2 the NPC
// runs a leg and drops to 1, runs another and drops to 0, and hides when that one ends.
void MWArtificialMalignity::FleeLeg(bool moveDone)
{
    if (flightLevel == 0) {
        SetState(kStateFleeing, 206);
        if (useSearchPoint != 0)
            TurnTowards(searchPoint, false);
        else
            TurnTo(static_cast<uint16_t>(ShellRand() & 15), false);
        owner->SetVisionMode(1);
        SetAlertState(1, false);
        StartReactionTimer(static_cast<uint16_t>(ShellRand() % 500 + 500));
        return;
    }
    --flightLevel;
    // A failed leg has already used up a level, and the move-done event posted for it uses up the
    // next. From level 2, a failure leaves 1, and the posted event leaves 0 and starts a new leg
    // in a fresh direction.
    if (!moveDone) {
        goOnFlag = 0;
        MWLocation next;
        if (NextFleePoint(next))
            GoTo(next, kRunFlags);
        else
            PostEvent(kEventMoveDone);
        return;
    }
    int32_t direction = 0;
    if (useSearchPoint == 0) {
        direction = ShellRand() & 15;
    } else {
        const VCGeoVector2D away = PointOf(owner).VectorFrom(searchPoint);
        // The course points away from the search point, shifted by up to two of the sixteen
        // directions to either side. The mask wraps the result: 15 plus 2 becomes 1, and 0 minus 2
        // becomes 14.
        direction = (away.GetDirection16(MWHotCorner::kIsometricX) + ShellRand() % 5 - 2) & 15;
    }
    goOnFlag = 1;
    // Each leg is 30 to 129 long, so the flight does not go in even strides.
    const auto length = static_cast<float>(ShellRand() % 100 + 30);
    VCGeoVector2D way;
    way.SetDirection16(direction, 1.0f);
    MWLocation target = GetElementLocation(owner, false);
    const VCGeoPoint2D here = PointOf(owner);
    target.x = here.x + way.x * length;
    target.y = here.y + way.y * length;
    GoTo(target, kFleeFlags);
}

void MWArtificialMalignity::FleeingTimer()
{
    MWElement* held = threeElements[0];
    const bool heldHere = held != nullptr && held->sprite != nullptr;
    switch (behaviourCode) {
    case 199: {
        const VCGeoVector2D fromPoint = PointOf(owner).VectorFrom(searchPoint);
        // The character is only asked when the rest allows the shot.
        const auto dares = [this]() {
            AddTraitVote(20, 1);
            return RollByVote(0, 0, 20, 80, 100);
        };
        // The order of the tests matters. dares() adds a vote and rolls for it, so it must stay
        // last and be reached just when the others hold. A missing item needs no test of its own,
        // because FirstCounter reads 0 for it.
        const bool shootBack = operatedObject == nullptr &&
                               fromPoint.SquaredLength() < kShootBackReachSquared &&
                               FirstCounter(held) > kLiveFuse && dares();
        if (shootBack) {
            SetState(kStateFleeing, 201);
            StartReactionTimer(3);
            break;
        }
        Say(20, 0);
        SetState(kStateFleeing, 200);
        owner->SetVisionMode(2);
        // The run covers what is lacking to 120 from the search point. At 50 away it is 70 long.
        // The straight length is used on both sides, so that the two distances add up.
        MoveAwayFromFleePoint(kFleeRun - std::sqrt(fromPoint.SquaredLength()), false);
        break;
    }
    case 200:
    case 204:
    case 205:
    case 206: ResumeRoutine(); break;
    case 201: {
        // While the fuse is running and the item still has flight ticks left, the NPC waits and
        // looks again every 3, so it does not run after something still in the air.
        if (FirstCounter(held) != 0 && SecondCounter(held) > 0) {
            StartReactionTimer(3);
            break;
        }
        if (heldHere && FirstCounter(held) > kLiveFuse) {
            const VCGeoPoint2D there = PointOf(held);
            VCGeoVector2D v = there.VectorFrom(PointOf(owner));
            // The target lies 10 beyond the item as seen from the NPC. With the NPC at (100, 100)
            // and the item at (140, 120), the offset (40, 20) shrinks to (10, 5) and the target is
            // (150, 125).
            const float size = MaxNorm(v);
            // On the element's very place there is no side to step to.
            if (size > 0.0f)
                v = VCGeoVector2D(v.x * kHeldApproach / size, v.y * kHeldApproach / size);
            MWLocation target = GetElementLocation(held, false);
            target.x = there.x + v.x;
            target.y = there.y + v.y;
            // The NPC runs when the item is more than 10 away and uses the mode for short steps
            // when it is closer.
            GoTo(target, size > kHeldApproach ? kFleeFlags : kCloseFlags);
            break;
        }
        SetState(kStateFleeing, 200);
        owner->SetVisionMode(2);
        MoveAwayFromFleePoint(kFleeRun, true);
        break;
    }
    case 202:
        ThrowHeldElement();
        SetState(kStateFleeing, 203);
        StartReactionTimer(10);
        break;
    case 203: {
        // The lower attribute 1 is, the farther away the NPC wants to be before it stops: at 100
        // the reach is 120, at 40 it is 240. Inside the reach it runs a full 120 further, beyond
        // it turns to looking.
        const float reach = static_cast<float>((100 - attributes[1]) * 2) + kFleeRun;
        const float distance = std::sqrt(PointOf(owner).VectorFrom(searchPoint).SquaredLength());
        if (distance < reach) {
            SetState(kStateFleeing, 200);
            owner->SetVisionMode(2);
            MoveAwayFromFleePoint(kFleeRun, false);
        } else {
            SetState(kStateLooking, 80);
            investigationKind = 0;
            StartReactionTimer(150);
        }
        break;
    }
    case 207:
        // With the level set to 1, the posted event makes FleeLeg run one last leg, and the NPC
        // hides when that ends.
        flightLevel = 1;
        PostEvent(kEventMoveDone);
        break;
    default: break;
    }
}

void MWArtificialMalignity::ThrowHeldElement()
{
    MWElement* held = threeElements[0];
    // Only a thrown item still about can be thrown back.
    if (held == nullptr || held->sprite == nullptr || !MWElementKind::IsProjectile(held->kind))
        return;
    auto* item = static_cast<MWElementProjectile*>(held);
    const VCGeoPoint2D here = PointOf(owner);
    const VCGeoVector2D facing = owner->GetFacingVector();
    // The item starts in front of the NPC and not on it: from (100, 200) facing (0, 1) it leaves
    // at (100, 215) and 12 high.
    const MWVector3D start(here.x + facing.x * kThrowAhead, here.y + facing.y * kThrowAhead,
                           kThrowHeight);
    // Back at the NPC's target, or where the item came from.
    const MWVector3D aim = targetActor != nullptr && targetActor->sprite != nullptr
                               ? MWVector3D(PointOf(targetActor).x, PointOf(targetActor).y, 0.0f)
                               : MWVector3D(item->startPoint.x, item->startPoint.y, 0.0f);
    MWVector3D velocity;
    // The offset is taken from the start of the throw. As the aim lies at height 0, its vertical
    // part is -12.
    ComputeThrowVelocity(velocity, MWVector3D(aim.x - start.x, aim.y - start.y, -start.z),
                         kThrowApex, kThrowGravity, nullptr);
    // The item is launched before the NPCs are told of it, so they hear of it with its new flight
    // already set.
    item->Launch(start, velocity);
    RemoveElementFromNPCs(item);
    BroadcastElementToNPCs(item);
    item->ScareAnimals();
}

// ---------------------------------------------------------------------------------------------
// State 9: held prisoner.

void MWArtificialMalignity::ReactWhilePrisoner(const MWAIEvent& event)
{
    if (owner == nullptr) return;
    // The holder can be missing, so each use below tests it first.
    MWElement* holder = owner->linkedActor;
    switch (event.code) {
    case MWAIEvent::kNewlyNoticed:
        if (behaviourCode == 217) {
            // In 217 the NPC is still making up its mind, so actors it notices are merely
            // collected, each of them once, until the timer leads on to PlanCombat.
            if (event.element != nullptr && knownTargets.IndexOf(event.element, true) < 0)
                knownTargets.AddTail(event.element);
        } else {
            OnActorNoticedWhileBusy(event.element);
        }
        break;
    case MWAIEvent::kForgotten:
        if (event.element != nullptr && event.element == targetActor && behaviourCode != 217)
            EnterCombat(1);
        break;
    case MWAIEvent::kReactionTimer:
        if (behaviourCode == 217)
            PlanCombat();
        else
            EnterCombat(1);
        break;
    case 19:
        if (prisonerNoticeFlag != 0) {
            // The flag works once: it is cleared before the NPC hides, so the next event 19 leads
            // to combat unless the flag has been set again.
            prisonerNoticeFlag = 0;
            if (holder != nullptr && holder->sprite != nullptr)
                SeekHidingPlace(GetElementLocation(holder, false));
        } else {
            EnterCombat(1);
        }
        break;
    case 22:
        // An alarm is heeded just when a player character holds the NPC; with another holder, or
        // none, it is ignored.
        if (holder != nullptr && MWElementKind::IsPlayerCharacter(holder->kind))
            OnVillainsAlerted();
        break;
    case 26: GiveUp(); break;
    case 39: OnCalledForHelp(); break;
    case 44: OnToldOfPlace(event.location, event.stamp, event.element); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// State 11: at the mounted weapon.

void MWArtificialMalignity::ReactAtMannedWeapon(const MWAIEvent& event)
{
    if (owner == nullptr) return;
    // Recovery is handled before the behaviour is looked at, so it ends the stay at the weapon
    // from whichever behaviour the NPC is in.
    if (event.code == MWAIEvent::kRecovered) {
        StandDownFromWeapon();
        return;
    }
    const bool handled = event.code == MWAIEvent::kMovementDone ||
                         event.code == MWAIEvent::kMovementFailed ||
                         event.code == kEventStepEnded || event.code == MWAIEvent::kReactionTimer;
    if (!handled) return;
    // Taking up the gun leads from 218 to 223, which fires at the posse. Giving up leads to 222,
    // and from there WanderAtWeapon draws one act after another, each of which ends in 219, 220 or
    // 221 and so comes back here.
    switch (behaviourCode) {
    case 218: TakeUpWeapon(); break;
    case 220: ShootFromWeapon(); break;
    case 223: FireAtPosseInArc(); break;
    case 224:
        if (event.code == MWAIEvent::kReactionTimer) RecoverAtWeapon();
        break;
    case 219:
    case 221:
    case 222: WanderAtWeapon(); break;
    default: break;
    }
}

// Recovered: a gunner at the gun leaves it first; then it stands down.
void MWArtificialMalignity::StandDownFromWeapon()
{
    if (behaviourCode == 223 && operatedObject != nullptr && stepManager != nullptr) {
        // The two steps share one sequence, numbered 1 and 2, so that the gun is let go before the
        // NPC stands down. The unique_ptr owns the sequence until release() hands it to the step
        // manager.
        auto sequence = std::make_unique<MWSequence>();
        auto* leave = new MWSequenceElement;
        leave->SetTargetParams3(1, kCommandLeaveGun, owner, operatedObject, 0, 0, 0);
        leave->AppendTo(*sequence);
        auto* stand = new MWSequenceElement;
        stand->SetCodes(2, kCommandStandDown, owner, 0, 0, kActionStep, 0);
        stand->AppendTo(*sequence);
        stepManager->AddSequence(sequence.release());
    } else {
        SingleStep(kCommandStandDown);
    }
    SetState(kStateMannedWeapon, 222);
    StartReactionTimer(30);
}

void MWArtificialMalignity::GiveUpWeapon()
{
    // The state is set before the event is posted, because the event is sorted by behaviour. In
    // 222 the end of a step leads to WanderAtWeapon.
    SetState(kStateMannedWeapon, 222);
    PostEvent(kEventStepEnded);
}

void MWArtificialMalignity::TakeUpWeapon()
{
    Say(46, 0);
    if (!IsAtUsableTarget()) {
        GiveUpWeapon();
        return;
    }
    operatingFlag = 1;
    SetState(kStateMannedWeapon, 223);
    SingleStepAt(kCommandTakeGun, operatedObject);
    // The state is already 223, so when this short time is up, or the step ends sooner,
    // FireAtPosseInArc takes over.
    StartReactionTimer(2);
}

// Shoots on while the target is there, alive and in sight.
void MWArtificialMalignity::ShootFromWeapon()
{
    const MWElementActor* target = AsActor(targetActor);
    // The sprite is tested before the sight check. A target that is not an actor cannot be dying,
    // so for it just the sprite and the sight decide.
    const bool gone = targetActor == nullptr || targetActor->sprite == nullptr ||
                      (target != nullptr && target->IsDying()) ||
                      !owner->CanSeeElement(targetActor);
    if (gone)
        GiveUpWeapon();
    else
        SingleStepAt(MWStepCommand::kShoot, targetActor);
}

// A burst at a posse member seen inside the gun's arc, drawn at random, and the noise of it.
void MWArtificialMalignity::FireAtPosseInArc()
{
    MWElementObject* gun = MWElementObject::FromElement(operatedObject);
    std::vector<MWElement*> inArc;
    if (gun != nullptr && gun->sprite != nullptr) {
        for (MWElement* member : VisiblePosse(true)) {
            // The direction is measured from the gun and not from the gunner, since the allowed
            // arc belongs to the gun.
            uint16_t direction = static_cast<uint16_t>(
                PointOf(member).VectorFrom(PointOf(gun)).GetDirection16(MWHotCorner::kIsometricX) &
                15);
            if (gun->IsDirectionAllowed(direction)) inArc.push_back(member);
        }
    }
    // Past this point inArc has an entry, which keeps the modulo below from dividing by zero. It
    // also means that gun is not null, since the list is filled only when there is a gun.
    if (inArc.empty()) {
        GiveUpWeapon();
        return;
    }
    operatingFlag = 1;
    MWElement* chosen = inArc[static_cast<size_t>(ShellRand()) % inArc.size()];
    // The burst has a strength of 4 to 9, drawn for each call.
    FireMannedObjectAtElement(chosen, static_cast<uint16_t>(ShellRand() % 6 + 4));
    if (gun->sprite != nullptr)
        BroadcastEventToNPCs(kNoiseType, GetElementLocation(gun, false), 0.0f, owner);
}

void MWArtificialMalignity::RecoverAtWeapon()
{
    operatingFlag = 0;
    // The kind is checked because the static_cast to a human would not notice another kind of
    // element.
    if (MWElementKind::IsHuman(owner->kind))
        static_cast<MWElementActorHuman*>(owner)->ChangeHealth(kHealthRestored);
    SingleStep(kCommandChangeHealth);
    PostEvent(kEventPosture);
}

std::vector<MWElement*> MWArtificialMalignity::VisiblePosse(bool livingOnly)
{
    std::vector<MWElement*> seen;
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || owner == nullptr) return seen;
    const auto count = static_cast<int32_t>(engine->posseList.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWElement* member = *engine->posseList.GetAt(i);
        // Members without a sprite are dropped even when livingOnly is false. Callers rely on
        // this, as FireAtPosseInArc passes the results straight to PointOf.
        if (member == nullptr || member->sprite == nullptr) continue;
        const MWElementActor* actor = AsActor(member);
        // A member that is not an actor has no dying state and stays in the list.
        if (livingOnly && actor != nullptr && actor->IsDying()) continue;
        if (owner->CanSeeElement(member)) seen.push_back(member);
    }
    return seen;
}

void MWArtificialMalignity::WanderAtWeapon()
{
    // Of the seven draws, 0 to 2 shoot at a visible posse member, 3 and 4 walk a little way, 5
    // rests noisily and 6 fires in a random direction.
    const int32_t draw = ShellRand() % 7;
    const VCGeoPoint2D here = PointOf(owner);
    if (draw <= 2) {
        const std::vector<MWElement*> seen = VisiblePosse(false);
        // With nobody in sight the behaviour stays as it is, and the posted event brings the NPC
        // back here for another draw.
        if (seen.empty()) {
            PostEvent(kEventStepEnded);
            return;
        }
        SingleStepAt(MWStepCommand::kShoot, seen[static_cast<size_t>(ShellRand()) % seen.size()]);
        SetState(kStateMannedWeapon, 220);
    } else if (draw <= 4) {
        VCGeoVector2D way;
        way.SetDirection16(ShellRand() & 15, 1.0f);
        const auto length = static_cast<float>(RandomByVote(0, 10, 70));
        MWLocation target = GetElementLocation(owner, false);
        target.x = here.x + way.x * length;
        target.y = here.y + way.y * length;
        GoTo(target, kFleeFlags);
        SetState(kStateMannedWeapon, 219);
    } else if (draw == 5) {
        SingleStep(kCommandRest);
        BroadcastEventToNPCs(kNoiseType, GetElementLocation(owner, false), 0.0f, owner);
        SetState(kStateMannedWeapon, 219);
    } else {
        VCGeoVector2D way;
        way.SetDirection16(ShellRand() & 15, 1.0f);
        // The shot is aimed at a bare point 200 units off in one of the sixteen directions, which
        // is why the step gets no target element.
        const VCGeoPoint2D aim(here.x + way.x * kShotIntoNowhere,
                               here.y + way.y * kShotIntoNowhere);
        if (stepManager != nullptr) {
            auto sequence = std::make_unique<MWSequence>();
            auto* shot = new MWSequenceElement;
            shot->SetPointAction(1, MWStepCommand::kShoot, owner, aim, kActionStep, nullptr, 0.0f,
                                 0, 0);
            shot->AppendTo(*sequence);
            stepManager->AddSequence(sequence.release());
        }
        SetState(kStateMannedWeapon, 221);
    }
}
