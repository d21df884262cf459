// The behaviour's movement primitives: go to a place or a waypoint, step nearer or away, keep a
// distance, look for a horse on the way, put a go-to aside and take it up again. Each checks
// whether anything has to happen, records what it asked for and hands the steps to the sequence
// manager; the NPC's step ends come back as events 4 and 5.
#include "AI/MWArtificialIntelligence.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "AI/MWHikingGuide.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

namespace {

// Go-to flags.
constexpr uint16_t kGoToRun = 0x0001;
constexpr uint16_t kGoToFlagB = 0x0002;
constexpr uint16_t kGoToFlagA = 0x0004;
constexpr uint16_t kGoToStyle133 = 0x0008;
constexpr uint16_t kGoToStraightLine = 0x0010;
constexpr uint16_t kGoToTurnToPost = 0x0020;
constexpr uint16_t kGoToStayMounted = 0x0040;
constexpr uint16_t kGoToKeepLook = 0x0080;
constexpr uint16_t kGoToTurnOnly = 0x0100;
constexpr uint16_t kGoToLookForHorses = 0x0200;
constexpr uint16_t kGoToArrivalDistance = 0x0400;
constexpr uint16_t kGoToAnyHorseDistance = 0x0800;
constexpr uint16_t kGoToEveryHorse = 0x1000;
constexpr uint16_t kGoToStyle240 = 0x2000;
// MoveRelative's and KeepDistance's go-tos: straight, along the walls, run or not.
constexpr uint16_t kMoveRelativeWalk = kGoToStraightLine | kGoToFlagA;
constexpr uint16_t kMoveRelativeRun = kMoveRelativeWalk | kGoToRun;
constexpr uint16_t kMoveRelativeAway = kMoveRelativeWalk | kGoToFlagB;
// The dismounting horse's steps from this class on are cancelled.
constexpr int32_t kHorseCancelPriority = 8;
// The command that carries an action code out as it is: a dismount on its own.
constexpr int32_t kCommandDismountAction = 1;

// TurnTo's check of the way ahead, in units.
constexpr float kFrontCheckDistance = 80.0f;
// In this posture a turn needs a step of its own first.
constexpr int32_t kPostureBeforeTurn = 10;
constexpr int32_t kCommandBeforeTurn = 150;
// The step that uses what the NPC turned to.
constexpr int32_t kCommandUse = 156;

// Walking styles of a go-to (action codes of its move steps).
constexpr int32_t kStyleWalk = 3;
constexpr int32_t kStyleRun = 5;
constexpr int32_t kStyleFlag8 = 133;
constexpr int32_t kStyleFlag2000 = 240;
// Closer than this (larger of |dx| and |dy|) a go-to is already done.
constexpr float kAlreadyThere = 5.0f;
// The NPC's action codes with which it counts as standing where it is.
constexpr int32_t kActionIdle = 117;
// Behaviour state and code of "go to a horse first", and the delay before it starts.
constexpr int32_t kStateHorseFirst = 3;
constexpr int32_t kBehaviourHorseFirst = 67;
constexpr uint16_t kHorseFirstDelay = 5;
// The command that waits for a path: a go-to issued during it starts over.
constexpr int32_t kCommandAwaitPath = MWStepCommand::kAwaitPath;
// The step after the turn to the post facing.
constexpr int32_t kCommandAtPost = 154;
// The rider's call when riding off at a run.
constexpr int32_t kPhraseRideOff = 37;
// The x factor of the 16-way directions on the ground.
constexpr float kGroundFactor = 0.5735764f;
// Horses farther than this (squared) are looked for only with flag 0x800 or 0x1000.
constexpr float kHorseSearchMinimumSquared = 90000.0f;
// The behaviour code of a mounted patrol that may take its horse again.
constexpr int32_t kBehaviourRidingPatrol = 127;
// Nearer than this MoveRelative does not move.
constexpr uint16_t kMoveRelativeMinimum = 20;
constexpr float kLargestOffset = 2147483520.0f;

MWLocation LocationOf(const MWElement& element)
{
    MWLocation location;
    element.sprite->GetLocation(location);
    return location;
}

bool IsInsideLevel(const MWLocation& target)
{
    const MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return false;
    return target.x > 0.0f && target.x < engine->levelSize.x && target.y > 0.0f &&
           target.y < engine->levelSize.y && target.area != nullptr &&
           static_cast<int16_t>(target.layer) >= 0;
}

int32_t WalkingStyle(uint16_t flags)
{
    if (flags & kGoToStyle133) return kStyleFlag8;
    if (flags & kGoToRun) return kStyleRun;
    if (flags & kGoToStyle240) return kStyleFlag2000;
    return kStyleWalk;
}

MWSequenceElement* AppendStep(MWSequence& sequence)
{
    auto* step = new MWSequenceElement;
    step->AppendTo(sequence);
    return step;
}

// A step that only carries a command and a count (a turn's direction).
void AppendCodes(MWSequence& sequence, uint16_t index, int32_t command, MWElement* actor,
                 int32_t count)
{
    AppendStep(sequence)->SetCodes(index, command, actor, count, 0, MWActionCode::kFromCommand, 0);
}

} // namespace

bool MWArtificialIntelligence::GoTo(const MWLocation& target, uint16_t flags)
{
    MWElementActorNPC& npc = *owner;
    const bool riding = npc.horse != nullptr;
    if ((flags & kGoToLookForHorses) && !riding && FindHorsesOnTheWay(target, flags)) {
        SaveContext(target, flags);
        SetState(kStateHorseFirst, kBehaviourHorseFirst);
        StartReactionTimer(kHorseFirstDelay);
        return true;
    }

    moving = 1;
    if (bloodAlcohol != 0) flags = 0;
    const MWLocation here = LocationOf(npc);
    float finalDistance = 0.0f;
    if (IsGoToDoneAlready(target, here, flags, finalDistance)) return true;

    goToFlags = flags;
    goToTarget = target;
    goToStart = here;
    std::copy(sixWords + 3, sixWords + 6, sixWords);

    if (!IsGoToTargetReachable(target, here, flags)) {
        movementFailed = 1;
        return false;
    }
    const bool sameArea = target.area == here.area && target.layer == here.layer;
    if (!(flags & kGoToStraightLine) && !sameArea) flags &= ~kGoToFlagA;

    npc.InterruptActions();
    const int32_t style = WalkingStyle(flags);
    if (!(flags & kGoToStyle133) && !(flags & kGoToKeepLook)) npc.SettleLookState();

    if (riding) flags &= ~kGoToFlagA;
    if (!(flags & kGoToFlagA) || target.layer != here.layer) routeFlag = 1;

    auto sequence = std::make_unique<MWSequence>();
    uint16_t index = 1;
    if (riding) AppendRideOffSteps(*sequence, index, flags);
    if (!AppendWalkSteps(*sequence, index, here, target, style, finalDistance, flags)) {
        movementFailed = 1;
        return false;
    }
    if (flags & kGoToTurnToPost) {
        const int32_t facing = npc.postFacing.GetDirection16(kGroundFactor);
        AppendCodes(*sequence, index++, MWStepCommand::kTurn, &npc, facing);
        AppendCodes(*sequence, index++, kCommandAtPost, &npc, -1);
    }
    sequence->waypoint = patrolWalker.GetCurrentWaypoint();

    if (!sequence->elements.empty() && stepManager != nullptr)
        stepManager->AddSequence(sequence.release());

    if (npc.GetCurrentCommand() == kCommandAwaitPath) {
        npc.InterruptActions();
        routeFlag = 1;
    }
    return true;
}

// An idle NPC already at the target, or one that only turns and already faces it, is done
// without a step. Otherwise sets how near the last step has to come.
bool MWArtificialIntelligence::IsGoToDoneAlready(const MWLocation& target, const MWLocation& here,
                                                 uint16_t flags, float& finalDistance)
{
    MWElementActorNPC& npc = *owner;
    const VCGeoVector2D toTarget = target.GetPoint().VectorFrom(here.GetPoint());
    if (flags & kGoToTurnOnly) {
        if (toTarget.GetDirection16(1.0f) == npc.sprite->direction) {
            movementDone = 1;
            return true;
        }
        finalDistance = 2.0f;
        return false;
    }
    const int32_t action = npc.GetActionCode();
    if (toTarget.MaxNorm() < kAlreadyThere && postFlag == 0 &&
        (action == 0 || action == kActionIdle)) {
        // Inside a handling the event must wait until the handler has ended.
        if (gNestingDepth != 0)
            movementDone = 1;
        else
            PostEvent(MWAIEvent::kMovementDone);
        return true;
    }
    if (flags & kGoToArrivalDistance) finalDistance = arrivalDistance;
    return false;
}

bool MWArtificialIntelligence::IsGoToTargetReachable(const MWLocation& target,
                                                     const MWLocation& here, uint16_t flags) const
{
    if (!IsInsideLevel(target)) return false;
    if (!(flags & kGoToStraightLine)) return true;
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    return grid != nullptr && grid->IsPlaceReachable(here.GetPoint(), target.GetPoint(), here.layer,
                                                     owner->sprite->GetCurrentPosturePosition());
}

// A rider keeps his horse (calling out when he rides off at a run) or gets off the horse he
// took for the way.
void MWArtificialIntelligence::AppendRideOffSteps(MWSequence& sequence, uint16_t& index,
                                                  uint16_t flags)
{
    MWElementActorNPC& npc = *owner;
    if (usedHorse == nullptr || (flags & (kGoToStayMounted | kGoToLookForHorses))) {
        if (speakOnRide != 0 && MWElementKind::IsVillain(npc.kind) && (flags & kGoToRun)) {
            Say(kPhraseRideOff, 0);
            speakOnRide = 0;
        }
        return;
    }
    MWSequenceElement* dismount = AppendStep(sequence);
    dismount->SetCodes(index++, MWStepCommand::kDismount, &npc, -1, 1, MWActionCode::kFromCommand,
                       0);
    if (MWElementKind::IsHorse(usedHorse->kind)) {
        auto* horse = static_cast<MWElementActorHorse*>(usedHorse);
        horse->rider = nullptr;
        horse->CancelSequence(kHorseCancelPriority);
    }
    dismountPlace = LocationOf(*usedHorse);
}

// One step in the same area, else the route across the areas; false when there is none.
bool MWArtificialIntelligence::AppendWalkSteps(MWSequence& sequence, uint16_t& index,
                                               const MWLocation& here, const MWLocation& target,
                                               int32_t style, float finalDistance, uint16_t flags)
{
    MWElementActorNPC& npc = *owner;
    if (target.area == here.area && target.layer == here.layer) {
        AppendStep(sequence)->SetPointAction(
            index++, MWStepCommand::kGoTo, &npc, target.GetPoint(), style, nullptr, finalDistance,
            (flags & kGoToFlagA) ? 1 : 0, (flags & kGoToFlagB) ? 1 : 0);
        return true;
    }
    if (!sequence.BuildGoTo(&index, &npc, style, here.GetPoint(), here.area, here.layer,
                            target.GetPoint(), target.area, target.layer, nullptr, 0.0f, 0, 0))
        return false;
    if (!sequence.elements.empty()) sequence.elements.back()->amount = finalDistance;
    return true;
}

bool MWArtificialIntelligence::GoToLocation(const MWLocation& target, uint16_t distance,
                                            uint16_t flags)
{
    goToByte3 = 1;
    goToByte4 = (flags & kGoToKeepLook) ? 0 : 1;
    arrivalDistance = distance;
    goToDistance = distance;
    return GoTo(target, static_cast<uint16_t>(flags | kGoToArrivalDistance));
}

bool MWArtificialIntelligence::GoToWaypoint(const MWWaypoint* waypoint, uint16_t flags)
{
    if (waypoint == nullptr) {
        movementFailed = 1;
        return false;
    }
    return GoTo(waypoint->GetPlace(), flags);
}

void MWArtificialIntelligence::RestartPatrol()
{
    // A walker without a way, or on a way without waypoints, has nowhere to go.
    const MWHikingGuide::Way* way = patrolWalker.GetWay();
    if (way == nullptr || way->empty()) {
        movementFailed = 1;
        return;
    }
    if (way->size() == 1) {
        movementDone = 1;
        return;
    }
    patrolWalker.Advance();
    const MWWaypoint* waypoint = (*way)[std::min<size_t>(patrolWalker.current, way->size() - 1)];
    const bool takeHorse =
        horseAssigned != 0 && owner->horse == nullptr && behaviourCode == kBehaviourRidingPatrol;
    const uint16_t extra =
        takeHorse ? (kGoToLookForHorses | kGoToFlagA) : (kGoToStayMounted | kGoToFlagA);
    GoToWaypoint(waypoint, static_cast<uint16_t>(walkFlags | extra));
}

void MWArtificialIntelligence::MoveRelative(const VCGeoPoint2D& point, int16_t distance, bool run)
{
    const MWLocation here = LocationOf(*owner);
    VCGeoVector2D step = point.VectorFrom(here.GetPoint());
    // A point beyond any level (or not a number) counts as here rather than overflowing.
    const float norm = step.MaxNorm();
    const auto larger =
        static_cast<uint16_t>(norm < kLargestOffset ? static_cast<int32_t>(norm) : 0);
    if (larger < kMoveRelativeMinimum) {
        movementDone = 1;
        return;
    }
    step.MultiplyInPlace(static_cast<float>(distance) / static_cast<float>(larger));
    const uint16_t flags = distance > 0 && run ? kMoveRelativeRun
                           : distance < 0      ? kMoveRelativeAway
                                               : kMoveRelativeWalk;
    MWLocation target = here;
    target.x += step.x;
    target.y += step.y;
    GoTo(target, flags);
}

void MWArtificialIntelligence::KeepDistance(const MWLocation& place, uint16_t minimum,
                                            uint16_t maximum)
{
    const VCGeoVector2D away = LocationOf(*owner).GetPoint().VectorFrom(place.GetPoint());
    const float length = away.Length();
    const auto placeAt = [&](float distance, uint16_t flags) {
        MWLocation target = place;
        target.x += away.x * distance / length;
        target.y += away.y * distance / length;
        GoTo(target, flags);
    };
    if (length == 0.0f) {
        MWLocation target = place;
        target.y += minimum;
        GoTo(target, kMoveRelativeAway);
    } else if (length > maximum) {
        placeAt(maximum, kMoveRelativeWalk);
    } else if (length < minimum) {
        placeAt(minimum, kMoveRelativeAway);
    } else {
        TurnTowards(place.GetPoint(), false);
    }
}

bool MWArtificialIntelligence::FindHorsesOnTheWay(const MWLocation& target, uint16_t flags)
{
    horsesOnTheWay.RemoveAll();
    const VCGeoPoint2D from = owner->sprite->GetPosition();
    const float squared = target.GetPoint().VectorFrom(from).SquaredLength();
    const bool anyDistance = (flags & (kGoToAnyHorseDistance | kGoToEveryHorse)) != 0;
    if (!anyDistance && squared < kHorseSearchMinimumSquared) return false;
    const MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return false;
    const float direct = std::sqrt(squared);
    for (MWElement* element : engine->elementList) {
        if (element == nullptr || !MWElementKind::IsHorse(element->kind)) continue;
        auto* horse = static_cast<MWElementActorHorse*>(element);
        if (!horse->IsUsable() || horse->active == 0 || horse->npcClaimant != nullptr ||
            horse->rider != nullptr || horse->IsBusy())
            continue;
        if (!owner->CanSeeElementPosition(horse) || horse->sprite->layer != target.layer) continue;
        const VCGeoPoint2D at = horse->sprite->GetPosition();
        // With every horse wanted, the detour does not count; else the horse must lie inside
        // the ellipse of a worthwhile detour.
        if ((flags & kGoToEveryHorse) ||
            at.VectorFrom(from).Length() + 0.5f * target.GetPoint().VectorFrom(at).Length() <
                direct)
            horsesOnTheWay.AddTail(horse);
    }
    return horsesOnTheWay.GetCount() != 0;
}

void MWArtificialIntelligence::SaveContext(const MWLocation& target, uint16_t flags)
{
    interruptedContext.state = state;
    interruptedContext.behaviourCode = behaviourCode;
    interruptedContext.target = target;
    interruptedContext.flags = flags;
    interruptedContext.arrivalDistance = arrivalDistance;
    interruptedContext.reactionTimerOn = reactionTimerOn;
    interruptedContext.ticksLeft = static_cast<uint16_t>(reactionDeadline - Now());
    interruptedContext.vision = owner->vision;
}

void MWArtificialIntelligence::ResumeContext(uint16_t flags)
{
    const InterruptedContext saved = interruptedContext;
    SetState(saved.state, saved.behaviourCode);
    MWVisionSettings& vision = owner->vision;
    vision.lookState = saved.vision.lookState;
    vision.sweepAmplitude = saved.vision.sweepAmplitude;
    vision.sweepSpeed = saved.vision.sweepSpeed;
    vision.targetHalfAngle = saved.vision.targetHalfAngle;
    vision.halfAngleStep = saved.vision.halfAngleStep;
    vision.lookPoint = saved.vision.lookPoint;
    vision.trackedActor = saved.vision.trackedActor;
    vision.baseRange = saved.vision.baseRange;
    if (saved.reactionTimerOn != 0) StartReactionTimer(std::max<uint16_t>(saved.ticksLeft, 1));
    arrivalDistance = saved.arrivalDistance;
    uint16_t goFlags = saved.flags;
    if (flags & kGoToStayMounted) goFlags |= kGoToStayMounted;
    if (!(flags & kGoToLookForHorses)) goFlags &= ~kGoToLookForHorses;
    GoTo(saved.target, goFlags);
}

void MWArtificialIntelligence::Dismount()
{
    dismountPlace = LocationOf(*owner);
    auto* step = new MWSequenceElement;
    step->SetCodes(1, kCommandDismountAction, owner, -1, 1, MWStepCommand::kDismount, 0);
    if (stepManager != nullptr)
        stepManager->AddSingleStep(step);
    else
        delete step;
}

// ---------------------------------------------------------------------------------------------
// Turning.

bool MWArtificialIntelligence::TurnTo(uint16_t direction, bool checkFront)
{
    MWElementActorNPC& npc = *owner;
    if (checkFront) {
        // Turning to face a wall right ahead would look foolish.
        VCGeoVector2D ahead;
        ahead.SetDirection16(direction, kGroundFactor);
        ahead.MultiplyInPlace(kFrontCheckDistance);
        const VCGeoPoint2D from = npc.sprite->GetPosition();
        const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
        if (grid != nullptr && !grid->IsSegmentFree(from, from.Plus(ahead), npc.sprite->layer))
            return false;
    }
    npc.InterruptActions();
    // A gunner turns only within the gun's firing arc.
    if (operatedObject != nullptr && npc.gun != nullptr &&
        MWElementKind::IsObject(operatedObject->kind))
        static_cast<MWElementObject*>(operatedObject)->IsDirectionAllowed(direction);

    auto sequence = std::make_unique<MWSequence>();
    uint16_t index = 1;
    if (npc.sprite->posture == kPostureBeforeTurn)
        AppendCodes(*sequence, index++, kCommandBeforeTurn, &npc, -1);
    MWElement* turning = npc.horse != nullptr ? npc.horse : &npc;
    AppendCodes(*sequence, index, MWStepCommand::kTurn, turning, direction & 15);
    if (stepManager != nullptr) stepManager->AddSequence(sequence.release());
    return true;
}

bool MWArtificialIntelligence::TurnTowards(const MWLocation& place, bool checkFront)
{
    return TurnTowards(place.GetPoint(), checkFront);
}

bool MWArtificialIntelligence::TurnTowards(const VCGeoPoint2D& point, bool checkFront)
{
    return TurnAlong(point.VectorFrom(owner->sprite->GetPosition()), checkFront);
}

bool MWArtificialIntelligence::TurnAlong(const VCGeoVector2D& vector, bool checkFront)
{
    return TurnTo(static_cast<uint16_t>(vector.GetDirection16(1.0f)), checkFront);
}

void MWArtificialIntelligence::TurnAndUse(const MWLocation& place)
{
    owner->FaceEventPoint(place, false);
    const int32_t direction =
        place.GetPoint().VectorFrom(owner->sprite->GetPosition()).GetDirection16(kGroundFactor);
    auto sequence = std::make_unique<MWSequence>();
    AppendCodes(*sequence, 1, MWStepCommand::kTurn, owner, direction);
    AppendCodes(*sequence, 2, kCommandUse, owner, direction);
    if (stepManager != nullptr) stepManager->AddSequence(sequence.release());
}
