// Following a point or another element: the start of an approach step, the routes that replace
// it, and the follow orders that walk the route, re-plan it when the followed element moves away
// and hand the actor's recorded sequence on once it is near.
#include "Elements/MWElementActor.h"

#include "AI/MWOrder.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "World/MWFastFindGrid.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// IsFollowedNear compares strictly against the square of the distance, so with a distance of 0 no
// position could ever count as near.
constexpr float kMinimumFollowDistance = 2.0f;
// Ticks before the first re-plan, and how far the followed element must have moved for one.
constexpr int32_t kReplanDelay = 25;
// The comparison is strict and by the larger axis: a target that moved by (10, 3) since the last
// plan does not yet cause a new one.
constexpr float kReplanMove = 10.0f;
// The jump onto a followed horse: the proximity check's radius.
constexpr uint16_t kJumpCheckRadius = 10;

bool IsHorse(const MWElement* element)
{
    return element != nullptr && MWElementKind::IsHorse(element->kind);
}

// Both forms of a gait map to its follow form, so applying this twice changes nothing. 0 means
// that the code is none of the six and leaves the fallback to the caller.
int32_t FollowCodeOf(int32_t code)
{
    switch (code) {
    case MWActionCode::kWalk:
    case MWActionCode::kWalk3: return MWActionCode::kWalk3;
    case MWActionCode::kRun:
    case MWActionCode::kRun3: return MWActionCode::kRun3;
    case MWActionCode::kMoveLow:
    case MWActionCode::kLow3: return MWActionCode::kLow3;
    default: return 0;
    }
}

float Chessboard(const VCGeoPoint2D& a, const VCGeoPoint2D& b)
{
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

// The first step's command of a sequence; 0 for none or an empty one.
int32_t FirstCommand(const MWSequence* sequence)
{
    const MWSequenceElement* first = sequence != nullptr ? sequence->GetElementAt(0) : nullptr;
    return first != nullptr ? first->command : 0;
}

} // namespace

// The gait is picked in stages: the given code if it maps to a follow gait, else the actor's
// present action if that is already kRun3 or kLow3, else the sprite's animation. Whatever is left
// becomes kWalk3, so callers get one of the three follow codes.
int32_t MWElementActor::NormaliseFollowCode(int32_t code) const
{
    if (const int32_t follow = FollowCodeOf(code)) return follow;
    const int32_t current = GetActionCode();
    if (current == MWActionCode::kRun3 || current == MWActionCode::kLow3) return current;
    switch (sprite->currentAnimation) {
    case MWActionCode::kRun: return MWActionCode::kRun3;
    case MWActionCode::kMoveLow: return MWActionCode::kLow3;
    default: return MWActionCode::kWalk3;
    }
}

// Sets the state that the follow orders read later, then plans the first route. ExecuteFollowOrder
// branches on pointFollow, so both paths must set it, or the value of an earlier follow would
// decide.
void MWElementActor::StartFollow(MWSequenceElement* step)
{
    int32_t code = step->actionCode;
    if (code == 64) code = MWActionCode::kWalk3;
    if (const int32_t follow = FollowCodeOf(code)) code = follow;
    // An amount of 0.5 becomes 2, an amount of 30 stays 30.
    followDistance = std::max(step->amount, kMinimumFollowDistance);
    MWElement* target = step->target;
    if (target == nullptr) {
        pointFollow = 1;
        followGoalLayer = step->valueA;
        followGoalArea = step->sector;
        FollowPoint(step->point, code);
        return;
    }
    pointFollow = 0;
    // The attach point is the goal only when a horse is followed and a recorded sequence is
    // waiting that does not begin with kTowHorse.
    followAttachPoint = IsHorse(target) && recordedSequence != nullptr &&
                                FirstCommand(recordedSequence.get()) != MWStepCommand::kTowHorse
                            ? 1
                            : 0;
    // The counter drops by one on each pass that goes on moving, so for the first 25 such passes a
    // target that wanders off is not a reason to plan anew.
    moveState = kReplanDelay;
    // A horse following a horse takes over the other's action as its gait. The cast rests on the
    // kind alone: an element of a horse kind has to be an MWElementActor.
    if (IsHorse(this) && IsHorse(target))
        code = static_cast<const MWElementActor*>(target)->GetActionCode();
    FollowElement(target, code);
}

// The caller gives up ownership of the route. The running step gets its link to the route's first
// element before its state changes, so the link is already in place when SetState runs.
void MWElementActor::TakeOverWithRoute(MWSequence* route)
{
    if (currentStep != nullptr) {
        currentStep->linked = route->GetElementAt(0);
        currentStep->SetState(MWSequenceElement::kDone, MWSequenceElement::kCarryToNextGroup);
    }
    if (sequenceManager != nullptr)
        sequenceManager->AddSequence(route);
    else
        delete route;
}

// Relies on followGoalArea, followGoalLayer and followDistance, which StartFollow sets first. If
// no route can be built the current step is ended, and the unique_ptr discards the unfinished
// sequence.
void MWElementActor::FollowPoint(const VCGeoPoint2D& point, int32_t code)
{
    code = NormaliseFollowCode(code);
    auto route = std::make_unique<MWSequence>();
    uint16_t counter = 1;
    if (!route->BuildGoTo(&counter, this, code, sprite->groundPoint, sprite->motionArea,
                          sprite->layer, point, followGoalArea, followGoalLayer, nullptr,
                          followDistance, 0, 0)) {
        if (currentStep != nullptr)
            currentStep->SetState(MWSequenceElement::kEnded, MWSequenceElement::kCarryToNextGroup);
        return;
    }
    TakeOverWithRoute(route.release());
}

// There are three ways to plan: a recorded sequence that begins with kMount tries a jump and then
// the attach point, a set followAttachPoint goes to the attach point, and otherwise a free spot at
// the element is sought. moveTarget is set before planning and stays set if planning fails, while
// followedPosition changes only when a route is taken over, so movement is measured from the last
// such plan.
void MWElementActor::FollowElement(MWElement* element, int32_t code)
{
    if (element == nullptr) return;
    if (IsHorse(this) && IsHorse(element))
        code = static_cast<const MWElementActor*>(element)->GetActionCode();
    code = NormaliseFollowCode(code);
    moveTarget = element;
    auto* followed = dynamic_cast<MWElementActor*>(element);
    const MWPositionInterface& at = *element->sprite;

    auto route = std::make_unique<MWSequence>();
    uint16_t counter = 1;
    const auto attachGoTo = [&](MWSequence& into) {
        // Only an actor offers an attach point; for another element its ground point is used.
        const VCGeoPoint2D attach =
            followed != nullptr ? followed->GetAttachPoint() : at.groundPoint;
        return into.BuildGoTo(&counter, this, code, sprite->groundPoint, sprite->motionArea,
                              sprite->layer, attach, at.motionArea, at.layer, element,
                              followDistance, 0, 0);
    };

    if (FirstCommand(recordedSequence.get()) == MWStepCommand::kMount) {
        VCGeoPoint2D jumpPoint;
        MWVector3D apex;
        // A jump is considered only by a player character, and only when the two are in different
        // motion areas; within one area the plain route is used.
        if (MWElementKind::IsPlayerCharacter(kind) && at.motionArea != sprite->motionArea &&
            followed != nullptr && followed->FindJumpTo(this, jumpPoint, apex)) {
            if (auto* horse = dynamic_cast<MWElementActorHorse*>(element)) horse->parked = 1;
            auto jump = std::make_unique<MWSequence>();
            // The run ends at the jump point in the actor's own area and layer, hence its own
            // motion area is also the goal area.
            if (jump->BuildGoTo(&counter, this, MWActionCode::kRun, sprite->groundPoint,
                                sprite->motionArea, sprite->layer, jumpPoint, sprite->motionArea,
                                sprite->layer, nullptr, followDistance, 0, 0)) {
                auto* check = new MWSequenceElement;
                // The point stored here is where the element stands at planning time. When the
                // step is carried out, the proximity check compares the element's position then
                // with this one, so an element that has moved 10 or more along either axis makes
                // it cancel.
                check->SetPointTargetParams4(counter++, MWStepCommand::kCheck, this, at.groundPoint,
                                             element, kJumpCheckRadius, 0, 0, 0);
                check->AppendTo(*jump);
                auto* leap = new MWSequenceElement;
                leap->SetTargetLocation(counter++, MWStepCommand::kJumpOntoHorse, this, element,
                                        apex);
                leap->AppendTo(*jump);
                // The jump is added as a sequence of its own; unlike TakeOverWithRoute, this
                // neither links nor ends the current step. Without a manager the unique_ptr
                // deletes it.
                if (sequenceManager != nullptr) sequenceManager->AddSequence(jump.release());
                return;
            }
            // The failed attempt may have used up numbers, so the plain route starts again from 1.
            counter = 1;
        }
        // Without a jump the route leads to the horse's attach point; a failed one changes
        // nothing, not even the step.
        if (!attachGoTo(*route)) return;
    } else if (followAttachPoint != 0) {
        if (!attachGoTo(*route)) {
            if (currentStep != nullptr)
                currentStep->SetState(MWSequenceElement::kEnded,
                                      MWSequenceElement::kCarryToNextGroup);
            return;
        }
    } else {
        // The posture's rectangle is moved onto the element's ground point to see whether the
        // actor would fit there. If it does not, PushBoxOutOfLines shifts the box and its new
        // centre becomes the goal. Without a grid no spot counts as placed, and the step ends.
        VCGeoBoundingBox2D box = sprite->GetPostureRect(sprite->posture).Plus(at.groundPoint);
        VCGeoPoint2D goal = at.groundPoint;
        bool placed = grid != nullptr && grid->IsBoxFree(box, at.layer);
        if (!placed && grid != nullptr && grid->PushBoxOutOfLines(box, at.layer)) {
            goal = box.GetCenter();
            placed = true;
        }
        if (!placed || !route->BuildGoTo(&counter, this, code, sprite->groundPoint,
                                         sprite->motionArea, sprite->layer, goal, at.motionArea,
                                         at.layer, element, followDistance, 0, 0)) {
            if (currentStep != nullptr)
                currentStep->SetState(MWSequenceElement::kEnded,
                                      MWSequenceElement::kCarryToNextGroup);
            return;
        }
    }
    followedPosition = at.groundPoint;
    TakeOverWithRoute(route.release());
}

// Releasing the pointer leaves recordedSequence null, so the same sequence cannot be handed on
// twice. Callers check that there is one first.
void MWElementActor::HandOnRecordedSequence()
{
    MWSequence* recorded = recordedSequence.release();
    if (sequenceManager != nullptr)
        sequenceManager->AddSequence(recorded);
    else
        delete recorded;
}

// Being in the same motion area is required in either mode. Distances are compared squared: with
// followDistance 5, an offset of (3, 4) gives 25 against 25 and is not near yet. With
// unmovedCountsAsNear any distance will do while the target still stands where the route was
// planned to, which keeps a route that stops short from being planned again and again.
bool MWElementActor::IsFollowedNear(bool unmovedCountsAsNear) const
{
    const MWElement* followed = moveTarget;
    if (followed == nullptr || followed->sprite->motionArea != sprite->motionArea) return false;
    if (unmovedCountsAsNear && followed->sprite->groundPoint == followedPosition) return true;
    VCGeoPoint2D to = followed->sprite->groundPoint;
    if (followAttachPoint != 0) {
        const auto* actor = dynamic_cast<const MWElementActor*>(followed);
        if (actor != nullptr) to = actor->GetAttachPoint();
    }
    const float limit = followDistance * followDistance;
    return to.VectorFrom(sprite->groundPoint).SquaredLength() < limit;
}

// For a followed element the order of the tests matters: nearness first, then a requested re-plan,
// then a target that has moved away, and only then the movement itself. A re-plan reports the
// order as still running.
int32_t MWElementActor::ExecuteFollowOrder(MWOrder* order, MWOrder* nextOrder, int32_t kind)
{
    if (pointFollow != 0) {
        const int32_t status = AnimateMove(order, nextOrder, kind);
        // The recorded sequence is handed on only after the last order and only in the goal area;
        // ending elsewhere reports done and leaves it waiting.
        if (status == kStatusDone && sprite->motionArea == followGoalArea && nextOrder == nullptr &&
            recordedSequence != nullptr) {
            HandOnRecordedSequence();
            return kStatusDone;
        }
        return status;
    }
    if (moveTarget == nullptr) return kStatusDone;
    int32_t code = kind;
    // With no recorded sequence waiting, the actor keeps the target company: it runs if the target
    // runs and walks otherwise. With one, the order's own kind stays in force.
    if (recordedSequence == nullptr) {
        const auto* followed = dynamic_cast<const MWElementActor*>(moveTarget);
        const int32_t action = followed != nullptr ? followed->GetActionCode() : 0;
        code = action == MWActionCode::kRun || action == MWActionCode::kRun3 ||
                       action == MWActionCode::kRun4
                   ? MWActionCode::kRun3
                   : MWActionCode::kWalk3;
        if (auto* horse = dynamic_cast<MWElementActorHorse*>(this)) horse->parked = 1;
    }
    const auto replan = [&] {
        FollowElement(moveTarget, code);
        return kStatusRunning;
    };
    const auto handOn = [&] {
        // Once the target is cleared, any further pass of an element follow returns done at once.
        moveTarget = nullptr;
        HandOnRecordedSequence();
        return kStatusDone;
    };
    // The strict test is needed here. Right after planning the target still stands at
    // followedPosition, so the lenient one would count an actor in the same area as arrived before
    // it had taken a step.
    if (IsFollowedNear(false)) {
        if (recordedSequence != nullptr) return handOn();
        AnimateStand(order, nextOrder, code);
        return kStatusRunning;
    }
    // A single request, cleared before it is acted on; it skips both the delay and the distance
    // test below.
    if (followAttachPoint != 0 && followReplan != 0) {
        followReplan = 0;
        return replan();
    }
    if (moveState <= 0 &&
        Chessboard(moveTarget->sprite->groundPoint, followedPosition) > kReplanMove)
        return replan();
    --moveState;
    if (AnimateMove(order, nextOrder, code) != kStatusDone) return kStatusRunning;
    // Further orders or steps of the route remain, so arrival is not judged before its end.
    if (nextOrder != nullptr || (currentStep != nullptr && currentStep->next != nullptr))
        return kStatusDone;
    if (!IsFollowedNear(true)) return replan();
    if (recordedSequence != nullptr) return handOn();
    // The actor has arrived with nothing to hand on, so the follow stays alive. With the counter
    // at zero, the target's next move of more than 10 causes a new plan without delay.
    moveState = 0;
    return kStatusRunning;
}
