// What every action mode's handlers share: the target under the pointer, handing an order over,
// walking up to a target to act on it, storing a plan with its marker, the lock of a planned
// character, the held button, the throw range and placing something at a point.
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWEngine.h"
#include "World/MWEngineShared.h"
#include "World/MWSector.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr uint16_t kLineOrdered = 1;
constexpr uint16_t kLineNoWay = 5;
constexpr uint8_t kNoVariant = 255;
constexpr uint16_t kDoubleClick = 0x08;

// A target whose reach point lies farther than this is walked up to first.
constexpr float kReachTolerance = 5.0f;
// Planned actions' markers are tit-bits of this kind.
constexpr uint32_t kPlanMarkerKind = 2;
// Steps from this priority upward end when a plan is stored.
constexpr int32_t kPlanCancelPriority = 8;
// Actor states in which a planned character's abilities are locked.
constexpr int32_t kLockedStateA = 9;
constexpr int32_t kLockedStateB = 4;
// The throw range counts height this much more than ground distance.
constexpr float kVerticalWeight = 1.33f;
// Surfaces the 3-D point under the pointer is picked on: any, and the ground.
constexpr uint32_t kPickAny = 8;
constexpr uint32_t kPickGround = 4;

bool IsDoubleClickRecord(const GameInput& record)
{
    return (record.mouseEvents & kDoubleClick) != 0;
}

int32_t StyleOf(const GameInput& record)
{
    return IsDoubleClickRecord(record) ? MWEngine::kRunStyle : MWEngine::kWalkStyle;
}

// The single approach step (1, 81, actor, target, style, stopping distance).
MWSequence* ApproachStep(MWElementActor* actor, MWElement* target, int32_t style, float distance)
{
    auto* step = new MWSequenceElement;
    step->SetTargetAction(1, MWStepCommand::kApproach, actor, target, style, distance);
    return MWSequence::WithStep(step);
}

} // namespace

MWElement* MWEngine::FindTopmostTarget(const VCGeoPoint2D& point, MWElementActor* actor, int type)
{
    // The list is sorted for drawing, so the last that answers is the one drawn on top.
    for (size_t i = elementList.size(); i-- > 0;) {
        MWElement* element = elementList[i];
        if (element != nullptr && element->CanPerformAction(point, actor, type)) return element;
    }
    return nullptr;
}

bool MWEngine::HandOverOrder(MWSequence* sequence, MWElementActorHuman* actor, bool routeFound)
{
    if (sequence == nullptr || !routeFound) {
        delete sequence;
        if (actor != nullptr) actor->SayVoiceLine(kLineNoWay, 0, kNoVariant);
        return false;
    }
    sequenceManager.AddSequence(sequence);
    if (actor != nullptr) actor->SayVoiceLine(kLineOrdered, 0, kNoVariant);
    return true;
}

bool MWEngine::ApproachAndAct(const GameInput& record, const ApproachOrder& order)
{
    MWElementActor* actor = order.actor;
    MWElementActorPC* owner =
        order.owner != nullptr ? order.owner : dynamic_cast<MWElementActorPC*>(actor);
    if (actor == nullptr || actor->sprite == nullptr || order.target == nullptr ||
        order.target->sprite == nullptr) {
        delete order.action;
        return false;
    }
    const MWSprite& own = *actor->sprite;
    const VCGeoPoint2D& at = order.target->GetPosition();
    const auto toTarget =
        static_cast<uint16_t>(at.VectorFrom(own.groundPoint).GetDirection16(1.0f));
    const VCGeoPoint2D reach = own.topLeft.Plus(own.GetRowHotPoint(order.animation, toTarget));
    const bool planning = record.planMode != 0 && owner != nullptr;
    const bool far = planning || order.forceFar || reach.VectorFrom(at).Length() > kReachTolerance;
    auto* human = dynamic_cast<MWElementActorHuman*>(actor);

    if (!far) return HandOverOrder(order.action, human);
    const float stopping = order.stoppingDistance > 0.0f ? order.stoppingDistance
                                                         : own.DistanceToHotPoint(order.animation);
    MWSequence* approach = ApproachStep(actor, order.target, StyleOf(record), stopping);
    if (planning) {
        owner->SetPlannedJointAction(order.action);
        const bool accepted = owner->SetPlannedAction(approach);
        ApplyPlanLock(record, owner);
        return accepted;
    }
    // The actor hands the action over itself once the walk has ended.
    actor->SetRecordedSequence(order.action);
    return HandOverOrder(approach, human);
}

void MWEngineShared::ApproachAndMark(MWEngine& engine, GameInput& record,
                                     const MWEngine::ApproachOrder& order, uint16_t picture)
{
    const bool planning = record.planMode != 0;
    engine.ApproachAndAct(record, order);
    if (!planning) return;
    MWEngine::PlanMarker marker;
    marker.picture = picture;
    marker.over = order.target;
    marker.run = IsDoubleClickRecord(record);
    engine.AddPlanMarker(order.owner, marker);
    engine.EndPlanning(record, order.owner, true);
}

bool MWEngine::StorePlan(const GameInput& record, MWElementActorPC* owner, MWSequence* plan,
                         const PlanMarker& marker, bool locks)
{
    if (owner == nullptr) {
        delete plan;
        return false;
    }
    const bool accepted = owner->SetPlannedAction(plan);
    AddPlanMarker(owner, marker);
    if (locks) ApplyPlanLock(record, owner);
    return accepted;
}

void MWEngine::AddPlanMarker(MWElementActorPC* owner, const PlanMarker& marker)
{
    MWVector3D point = marker.point;
    const int32_t markerLayer = marker.layer >= 0 ? marker.layer : pickedLayer;
    uint16_t layer = static_cast<uint16_t>(markerLayer < 0 ? 0 : markerLayer);
    if (marker.over != nullptr && marker.over->sprite != nullptr) {
        point = marker.over->sprite->worldPoint;
        layer = marker.over->sprite->GetLayer();
    }
    titBits.Add(point, layer, kPlanMarkerKind, marker.over, marker.picture, owner, marker.run, 0);
}

void MWEngine::EndPlanning(GameInput& record, MWElementActorPC* owner, bool cancelSteps)
{
    record.planMode = 0;
    record.actionMode = 0;
    currentActionMode = 0;
    if (cancelSteps && owner != nullptr) owner->CancelSequence(kPlanCancelPriority);
}

bool MWEngine::ApplyPlanLock(const GameInput& record, MWElementActorPC* member)
{
    if (member == nullptr || IsDoubleClickRecord(record)) return false;
    const MWSector* area = member->sprite != nullptr ? member->sprite->motionArea : nullptr;
    const bool building = area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0;
    if (member->actorState != kLockedStateA && member->actorState != kLockedStateB && !building)
        return false;
    member->DisableAbilities();
    return true;
}

bool MWEngine::TrackHeldTarget(MWElement* target, bool committing, bool keepsDoubleClickTarget)
{
    if (target == nullptr) {
        heldTarget = nullptr;
        if (keepsDoubleClickTarget) doubleClickTarget = nullptr;
        return false;
    }
    if (target == heldTarget) return false;
    heldTarget = target;
    swallowNextClick = 1;
    if (committing) holdCommitted = 1;
    return true;
}

bool MWEngine::IsInThrowRange(const MWElement* thrower, const VCGeoPoint2D& point,
                              float limitSquared)
{
    if (thrower == nullptr || thrower->sprite == nullptr) return false;
    // The pick answers whether the ray met nothing; the point is good either way.
    MWVector3D picked;
    grid.PickScreenPoint(picked, point, kPickAny);
    MWVector3D v = picked.Minus(thrower->sprite->worldPoint);
    v.y *= kVerticalWeight;
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    // Not a number is never in range.
    return squared < limitSquared;
}

bool MWEngine::PlaceAtPoint(GameInput& record, const VCGeoPoint2D& point, const PlaceOrder& order)
{
    MWElementActorPC* owner = order.owner;
    if (owner == nullptr || owner->sprite == nullptr || pickedSector < 0) return false;
    const auto layer = static_cast<uint16_t>(pickedLayer < 0 ? 0 : pickedLayer);
    MWSector* sector = grid.GetSector(static_cast<uint16_t>(pickedSector));
    VCGeoBoundingBox2D box = owner->sprite->GetPostureRect(owner->sprite->posture).Plus(point);
    const bool freed = order.facePointer ? grid.PushBoxOutOfLinesFacing(box, point, layer)
                                         : grid.PushBoxOutOfLines(box, layer);
    if (!freed) {
        owner->SayVoiceLine(kLineNoWay, 0, kNoVariant);
        return false;
    }
    const VCGeoPoint2D spot = box.GetCenter();

    if (record.planMode != 0) {
        // The first of two clicks only chooses the spot; the second plans.
        if (order.walkOnly) return true;
        auto* walk = new MWSequenceElement;
        walk->SetPointArea(1, MWStepCommand::kApproach, owner, spot, layer, sector, order.style,
                           order.stoppingDistance);
        auto* act = new MWSequenceElement;
        act->SetPointAction(1, order.command, owner, spot, MWActionCode::kFromCommand, nullptr,
                            0.0f, 0, 0);
        act->valueA = order.parameter;
        owner->SetPlannedJointAction(MWSequence::WithStep(act));
        PlanMarker marker;
        marker.picture = order.marker;
        marker.point = MWVector3D(spot.x, spot.y, 0.0f);
        grid.PickScreenPoint(marker.point, spot, kPickGround);
        marker.run = order.style == kRunStyle;
        StorePlan(record, owner, MWSequence::WithStep(walk), marker);
        EndPlanning(record, owner, false);
        return true;
    }

    auto* sequence = new MWSequence;
    uint16_t counter = 1;
    const bool route = sequence->BuildGoTo(
        &counter, owner, order.style, owner->GetPosition(), owner->sprite->motionArea,
        owner->sprite->GetLayer(), spot, sector, layer, nullptr, order.stoppingDistance, 0, 0);
    if (route && !order.walkOnly) {
        auto* act = new MWSequenceElement;
        act->SetPointAction(counter, order.command, owner, spot, MWActionCode::kFromCommand,
                            nullptr, 0.0f, 0, 0);
        act->valueA = order.parameter;
        act->AppendTo(*sequence);
    }
    if (route && order.groundMark)
        groundMarks.AddMark(spot, order.markOnPickedLayer ? layer : owner->sprite->GetLayer());
    return HandOverOrder(sequence, owner, route);
}
