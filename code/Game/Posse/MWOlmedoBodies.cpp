// Olmedo's bodies: lifting one or a second, waiting and turning with them, putting them down on
// the ground or into a building through a passage, and dropping them at once.
#include "Posse/MWOlmedo.h"

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "Elements/MWSprite.h"
#include "World/MWConnection.h"

namespace {

// The animation whose hot point is where he lays bodies down, and the lift.
constexpr uint32_t kBodiesDownAnimation = 43;
constexpr uint32_t kLiftAnimation = 41;
// Standing with the bodies.
constexpr uint32_t kCarryAnimation = 42;
constexpr int32_t kCarryStanding = 11;
// A body he carries, as the first and as the second.
constexpr int32_t kFirstBodyCode = 109;
constexpr int32_t kSecondBodyCode = 110;
// The first body, let go while he lifts the second, lies turned by this much.
constexpr int32_t kLetGoTurn = 6;
// The offsets from his direction that the bodies lie at: dropped (first, second), laid down
// (second, then first), and taken into a building (first, then second).
constexpr int32_t kDropFirstOffset = 1;
constexpr int32_t kDropSecondOffset = 6;
constexpr int32_t kLaySecondOffset = 0;
constexpr int32_t kLayFirstOffset = 6;
constexpr int32_t kInsideFirstOffset = 0;
constexpr int32_t kInsideSecondOffset = 6;

MWElementActorHuman* AsBody(MWElementActor* actor)
{
    return dynamic_cast<MWElementActorHuman*>(actor);
}

} // namespace

void MWOlmedo::FollowWithBodies(bool copyMaskSector)
{
    for (MWElementActor* body : {firstBody, secondBody}) {
        if (body == nullptr) continue;
        body->PlaceAtActor(this, false);
        body->sprite->SetDepthNear(this, false);
        if (copyMaskSector) body->SetMaskSector(maskSector);
    }
}

void MWOlmedo::FadeInWithBodies(MWElementActorHuman* other)
{
    FadeInInsideBuilding(other);
    FadeInInsideBuilding(AsBody(firstBody));
    FadeInInsideBuilding(AsBody(secondBody));
}

void MWOlmedo::DropHeldItem()
{
    // Nothing to lay down, and no place to seek for nothing.
    MWElementActorHuman* first = AsBody(firstBody);
    if (first == nullptr) return;
    VCGeoPoint2D point =
        sprite->topLeft.Plus(sprite->GetRowHotPoint(kBodiesDownAnimation, sprite->direction));
    // Without a place the point becomes his own feet.
    FindDropPlace(*first, point);
    PutDownHeldActor(*first, point, kDropFirstOffset);
    firstBody = nullptr;
    if (MWElementActorHuman* second = AsBody(secondBody))
        PutDownHeldActor(*second, point, kDropSecondOffset);
    secondBody = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lifting

int32_t MWOlmedo::ExecuteLiftOrder(MWOrder* order)
{
    MWElementActorHuman* target = AsBody(
        dynamic_cast<MWElementActor*>(currentStep != nullptr ? currentStep->target : nullptr));
    if (newOrder != 0) {
        if (!TargetStillHolds()) return kStatusDone;
        FadeInWithBodies(target);
    }
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, kLiftAnimation, 0, false);
    if (status == kStatusStarted) LetFirstBodyGo();
    if (status == kStatusDone) {
        if (target != nullptr && TargetStillHolds()) TakeLiftedBody(*target);
        // A lift that failed leaves him the body he had.
        if (MWElementActorHuman* first = AsBody(firstBody)) {
            if (first->holder != this) first->SetHeldBy(this);
            first->actionCode = kFirstBodyCode;
            first->PlaceAtActor(this, false);
            first->sprite->SetDepthNear(this, false);
            first->sprite->avoidanceEnabled = 0;
            SetPostureAndState(kPostureBodies, 0);
        }
    }
    return status;
}

void MWOlmedo::LetFirstBodyGo()
{
    MWElementActorHuman* body = AsBody(firstBody);
    if (body == nullptr) return;
    body->SetHeldBy(nullptr);
    body->PlaceAtActor(this, true);
    const auto turned = static_cast<uint16_t>((body->sprite->direction + kLetGoTurn) & 15);
    body->sprite->direction = turned;
    body->sprite->targetDirection = turned;
    body->SetPostureAndState(body->health > 0 ? MWPositionInterface::kPostureLying
                                              : MWPositionInterface::kPostureDead,
                             0);
    body->sprite->FreezeAnimation(false);
}

void MWOlmedo::TakeLiftedBody(MWElementActorHuman& body)
{
    if (firstBody == nullptr) {
        firstBody = &body;
        body.SetHeldBy(this);
        return;
    }
    secondBody = &body;
    body.SetHeldBy(this);
    body.actionCode = kSecondBodyCode;
    body.PlaceAtActor(this, false);
    body.sprite->SetDepthNear(this, false);
    body.sprite->avoidanceEnabled = 0;
}

// ---------------------------------------------------------------------------------------------
// Waiting and turning with the bodies

int32_t MWOlmedo::ExecuteCarryWaitOrder(MWOrder* order)
{
    const int32_t status = sprite->PlayAnimation(order, kCarryAnimation, kCarryStanding, false);
    if (status == kStatusStarted) SetPostureAndState(kPostureBodies, 0);
    --moveState;
    return moveState <= 0 ? kStatusDone : status;
}

int32_t MWOlmedo::ExecuteCarryTurn()
{
    const bool turning = sprite->TurnStepFast();
    for (MWElementActor* body : {firstBody, secondBody}) {
        if (body == nullptr) continue;
        body->sprite->targetDirection = sprite->targetDirection;
        body->sprite->TurnStepFast();
    }
    return turning ? kStatusRunning : kStatusDone;
}

// ---------------------------------------------------------------------------------------------
// Putting the bodies down

int32_t MWOlmedo::ExecutePutBodiesDownOrder(MWOrder* order)
{
    if (newOrder != 0) {
        MWSequenceElement* step = currentStep;
        if (step == nullptr || !CanActOnTarget(step, true)) return kStatusDone;
        if (step->priority >= 1 && step->priority <= 5) {
            // In a hurry the bodies drop where he stands.
            DropHeldItem();
            SetPostureAndState(0, 0);
            actionCode = 0;
            return kStatusDone;
        }
        FadeInWithBodies(nullptr);
    }
    const int32_t status = sprite->PlayAnimation(order, kBodiesDownAnimation, 0, false);
    if (status == kStatusDone && order != nullptr) {
        // The second body first, straight; the first one last, turned.
        if (MWElementActorHuman* second = AsBody(secondBody))
            PutDownHeldActor(*second, order->point, kLaySecondOffset);
        secondBody = nullptr;
        if (MWElementActorHuman* first = AsBody(firstBody))
            PutDownHeldActor(*first, order->point, kLayFirstOffset);
        firstBody = nullptr;
        SetPostureAndState(0, 0);
    }
    return status;
}

int32_t MWOlmedo::ExecuteBodiesIntoBuildingOrder(MWOrder* order)
{
    MWConnection* passage = currentStep != nullptr ? currentStep->connection : nullptr;
    if (newOrder != 0) {
        if (passage != nullptr)
            sprite->targetDirection = static_cast<uint16_t>(
                passage->pointB.VectorFrom(sprite->groundPoint).GetDirection16(1.0f) & 15);
        if (!TargetStillHolds()) return kStatusDone;
    }
    const bool turning = sprite->TurnStepFast();
    if (turning)
        for (MWElementActor* body : {firstBody, secondBody})
            if (body != nullptr)
                body->sprite->direction = body->sprite->targetDirection = sprite->direction;
    const int32_t status =
        sprite->PlayAnimation(order, kBodiesDownAnimation, turning ? kCarryStanding : 0, false);
    if (status != kStatusDone) return status;
    const VCGeoPoint2D point = order != nullptr ? order->point : sprite->groundPoint;
    const int32_t offsets[] = {kInsideFirstOffset, kInsideSecondOffset};
    MWElementActorHuman* bodies[] = {AsBody(firstBody), AsBody(secondBody)};
    for (int i = 0; i < 2; ++i) {
        if (bodies[i] == nullptr) continue;
        if (passage != nullptr)
            PutBodyIntoBuilding(*bodies[i], *passage, point, offsets[i]);
        else
            // Without a passage they stay outside rather than held by nobody.
            PutDownHeldActor(*bodies[i], point, offsets[i]);
    }
    SetPostureAndState(0, 0);
    actionCode = 0;
    firstBody = nullptr;
    secondBody = nullptr;
    return status;
}
