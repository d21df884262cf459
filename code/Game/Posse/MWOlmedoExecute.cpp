// Olmedo's orders, one tick at a time: standing with bodies or the gun, walking with them, the
// stone thrown, bottles set down and picked up, stones picked up, the mounted gun taken and held,
// the mobile driven and the call that brings an NPC out of a building. The bodies' own orders are
// in MWOlmedoBodies.cpp.
#include "Posse/MWOlmedo.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Sound/MWSound.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cstdint>

namespace {

// The stone: its animation and its arc.
constexpr uint32_t kStoneThrowAnimation = 124;
constexpr float kStoneHeightWeight = 1.33f;
constexpr float kHighArcBelow = 40000.0f;
constexpr float kHighApex = 30.0f;
constexpr float kLowApex = 20.0f;
constexpr float kStoneGravity = 0.6f;
// The ground's screen y against the world's.
constexpr float kGroundYScale = 1.7434468f;
// Bending down while lying, setting a bottle down and picking one up standing, lifting.
constexpr uint32_t kLyingReachAnimation = 183;
constexpr uint32_t kSetBottleAnimation = 86;
constexpr uint32_t kTakeBottleAnimation = 87;
constexpr uint32_t kTakeStoneAnimation = 41;
// Taking a standing mounted gun up (a lying one is lifted like a stone).
constexpr uint32_t kTakeGunAnimation = 88;
// A set-down object's animation id.
constexpr uint32_t kSetDownAnimation = 123;
// The bottle whose pick-up gives exactly one back.
constexpr uint32_t kBottleSubtype = 1;
// Standing with the bodies and with the gun, walking with them.
constexpr uint32_t kBodiesAnimation = 42;
constexpr uint32_t kGunIdleAnimation = 68;
constexpr uint32_t kGunAnimation = 89;
constexpr int32_t kHoldingGunCode = 68;
// Driving: turning on the spot, working the mobile.
constexpr uint32_t kDriveTurnAnimation = 3;
constexpr uint32_t kDriveAnimation = 99;
constexpr int32_t kDrivingCode = 92;
// The call into a building: its animation, and the NPC's step with its action codes.
constexpr uint32_t kCallOutAnimation = 160;
constexpr int32_t kComeOutCommand = 162;
constexpr int32_t kComeOutCode = 185;
// Playing parameters: once, held at its end, the standing frame.
constexpr int32_t kPlayOnce = 0;
constexpr int32_t kPlayHeld = 10;
constexpr int32_t kPlayStanding = 11;

void DeactivateByEngine(MWElement& element)
{
    if (MWEngine* engine = MWEngine::Instance())
        engine->DeactivateElement(&element);
    else
        element.active = 0;
}

} // namespace

uint16_t MWOlmedo::gCallOutSound = 0;

int32_t MWOlmedo::ExecuteOrder(MWOrder* order)
{
    const int32_t kind = order != nullptr ? order->kind : actionCode;
    const int32_t posture = sprite->posture;
    switch (kind) {
    case 0:
        if (posture == kPostureBodies || posture == kPostureGun) return ExecuteIdle(order);
        break;
    case 41: return ExecuteLiftOrder(order);
    case 42:
    case 230:
    case 89:
    case 231: return ExecuteCarryWalk(order, kind);
    case 221: return ExecuteCarryWaitOrder(order);
    case 224:
        if (posture == kPostureBodies) return ExecuteCarryTurn();
        break;
    case 43: return ExecutePutBodiesDownOrder(order);
    case 269: return ExecuteBodiesIntoBuildingOrder(order);
    case 267: {
        const int32_t status = MWElementActorPC::ExecuteOrder(order);
        FollowWithBodies(false);
        return status;
    }
    case 44: return ExecuteThrowOrder(order);
    case 86:
    case 249: return ExecutePlaceOrder(order, kind == 249);
    case 87:
    case 248: return ExecuteBottlePickUpOrder(order, kind == 248);
    case 202:
    case 256: return ExecuteStonePickUpOrder(order, kind == 256);
    case 88: return ExecuteTakeGunOrder(order, kTakeGunAnimation);
    case 265: return ExecuteTakeGunOrder(order, kTakeStoneAnimation);
    case 67:
    case 68: return ExecuteGunHoldOrder(order);
    case 92: return ExecuteDriveOrder(order);
    case 270: return ExecuteCallOutOrder(order);
    default: break;
    }
    return MWElementActorPC::ExecuteOrder(order);
}

int32_t MWOlmedo::ExecuteIdle(MWOrder* order)
{
    const int32_t posture = sprite->posture;
    const int32_t status =
        posture == kPostureBodies
            ? sprite->PlayAnimation(order, kBodiesAnimation, kPlayHeld, false)
            : sprite->PlayAnimation(order, kGunIdleAnimation, kPlayStanding, false);
    if (status == kStatusStarted) SetPostureAndState(posture, 0);
    return status;
}

int32_t MWOlmedo::ExecuteCarryWalk(MWOrder* order, int32_t orderKind)
{
    const bool bodies = orderKind == 42 || orderKind == 230;
    // The second form passes through at the start of its walk and keeps its end as it comes.
    const bool secondForm = orderKind == 230 || orderKind == 231;
    const int32_t posture = bodies ? kPostureBodies : kPostureGun;
    const uint32_t animation = bodies ? kBodiesAnimation : kGunAnimation;
    if (order == nullptr) {
        if (!secondForm)
            return sprite->PlayAnimation(nullptr, animation, bodies ? kPlayHeld : kPlayStanding,
                                         false);
        if (newOrder != 0) SetPostureAndState(posture, 0);
        // No sprite has an animation 230 (the first-row table stops at 184): standing with the
        // bodies in the second form holds the bodies' own pose.
        return sprite->PlayAnimation(nullptr, animation, kPlayStanding, false);
    }
    MWOrder* next = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimationMoving(order, next, animation, 1, 0, false);
    if (bodies) FollowWithBodies(true);
    if (status == kStatusStarted) {
        SetPostureAndState(posture, 1);
        if (orderKind == 89) actionCode = kHoldingGunCode;
        if (secondForm) ApplyConnectionRule(next);
    }
    if (status == kStatusDone && !secondForm) {
        SetPostureAndState(posture, 0);
        ApplyConnectionRule(next);
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// Stones

int32_t MWOlmedo::ExecuteThrowOrder(MWOrder* order)
{
    MWSequenceElement* step = currentStep;
    if (newOrder != 0) {
        if (step == nullptr || !CanActOnTarget(step, true)) return kStatusDone;
        const MWVector3D aim =
            step->target != nullptr ? step->target->sprite->worldPoint : step->point3D;
        const MWVector3D& own = sprite->worldPoint;
        const VCGeoVector2D way(aim.x - own.x, (aim.y - own.y) * kGroundYScale);
        sprite->targetDirection = static_cast<uint16_t>(way.GetDirection16(1.0f));
    }
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, kStoneThrowAnimation, kPlayOnce, false);
    if (status == kStatusAtLoop && step != nullptr) ThrowAt(step->point3D, step->target);
    if (status == kStatusStarted) SetPostureAndState(0, 0);
    return status;
}

float MWOlmedo::ThrowApex(const MWVector3D& way)
{
    const float height = way.y * kStoneHeightWeight;
    return way.x * way.x + height * height + way.z * way.z < kHighArcBelow ? kHighApex : kLowApex;
}

void MWOlmedo::ThrowAt(const MWVector3D& point, MWElement* target)
{
    MWEngine* engine = MWEngine::Instance();
    auto* stone = new MWElementProjectile;
    // Without the level's stone there is nothing to throw.
    if (engine == nullptr || !stone->CopyAppearance(true, throwTemplate)) {
        delete stone;
        return;
    }
    --throwCount;
    stone->SetThrownAnimation(false);
    MWVector3D start;
    GetEyePoint(start);
    MWVector3D aim = point;
    if (const auto* actor = dynamic_cast<const MWElementActor*>(target))
        actor->GetBodyPoint(aim, MWElementActor::kCurrentPosture);
    const MWVector3D way(aim.x - start.x, aim.y - start.y, aim.z - start.z);
    MWVector3D velocity;
    ComputeThrowVelocity(velocity, way, ThrowApex(way), kStoneGravity, target);
    stone->Launch(start, velocity);
    stone->sprite->displayLayer = sprite->displayLayer;
    stone->Update();
    engine->elementList.push_back(stone);
    engine->elementListChanged = 1;
}

int32_t MWOlmedo::ExecuteStonePickUpOrder(MWOrder* order, bool lying)
{
    if (newOrder != 0 && !TargetStillHolds()) return kStatusDone;
    sprite->TurnStep();
    const int32_t posture = lying ? MWPositionInterface::kPostureLying : 0;
    const uint32_t animation = lying ? kLyingReachAnimation : kTakeStoneAnimation;
    const int32_t status = sprite->PlayAnimation(order, animation, kPlayOnce, false);
    if (status == kStatusStarted) SetPostureAndState(posture, 0);
    if (status == kStatusDone && TargetStillHolds()) {
        AddToStock(throwCount, 1);
        SetPostureAndState(posture, 0);
        DeactivateByEngine(*currentStep->target);
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// Bottles

int32_t MWOlmedo::ExecutePlaceOrder(MWOrder* order, bool lying)
{
    if (newOrder != 0 && !TargetStillHolds()) return kStatusDone;
    const int32_t posture = lying ? MWPositionInterface::kPostureLying : 0;
    sprite->TurnStep();
    const uint32_t animation = lying ? kLyingReachAnimation : kSetBottleAnimation;
    const int32_t status = sprite->PlayAnimation(order, animation, kPlayOnce, false);
    if (status == kStatusAtLoop && order != nullptr) {
        PlaceBottle(order->point);
        if (lying) SetPostureAndState(posture, 0);
    }
    if (status == kStatusStarted || (!lying && status == kStatusDone))
        SetPostureAndState(posture, 0);
    return status;
}

void MWOlmedo::PlaceBottle(const VCGeoPoint2D& point)
{
    MWEngine* engine = MWEngine::Instance();
    auto* bottle = new MWElementObject;
    // Without the level's bottle there is nothing to set down.
    if (engine == nullptr || !bottle->CopyAppearance(false, placeTemplate)) {
        delete bottle;
        return;
    }
    --placeCount;
    bottle->PlaceAtActor(this, true);
    bottle->sprite->SetPosition(point);
    bottle->sprite->Update();
    bottle->active = 1;
    bottle->SetAnimationId(kSetDownAnimation);
    bottle->sprite->direction = 0;
    bottle->sprite->targetDirection = 0;
    BroadcastElementToNPCs(bottle);
    engine->elementList.push_back(bottle);
    engine->elementListChanged = 1;
}

int32_t MWOlmedo::ExecuteBottlePickUpOrder(MWOrder* order, bool lying)
{
    if (newOrder != 0 && !TargetStillHolds()) return kStatusDone;
    sprite->TurnStep();
    const int32_t posture = lying ? MWPositionInterface::kPostureLying : 0;
    const uint32_t animation = lying ? kLyingReachAnimation : kTakeBottleAnimation;
    const int32_t status = sprite->PlayAnimation(order, animation, kPlayOnce, false);
    if (status == kStatusAtLoop) {
        if (lying) SetPostureAndState(posture, 0);
        if (TargetStillHolds()) TakeBottle(*currentStep->target, lying);
    }
    if (status == kStatusStarted || (!lying && status == kStatusDone))
        SetPostureAndState(posture, 0);
    return status;
}

void MWOlmedo::TakeBottle(MWElement& target, bool lying)
{
    const MWElementObject* object = MWElementObject::FromElement(&target);
    // Lying he only reaches one bottle, whatever the object stands for.
    if (lying || (object != nullptr && object->subtype == kBottleSubtype)) {
        AddToStock(placeCount, 1);
        RemoveElementFromNPCs(&target);
        DeactivateByEngine(target);
        return;
    }
    if (object == nullptr) return;
    AddToStock(placeCount, object->quantity);
    target.active = 0;
}

// ---------------------------------------------------------------------------------------------
// The mounted gun

int32_t MWOlmedo::ExecuteTakeGunOrder(MWOrder* order, uint32_t animation)
{
    MWElement* mounted = currentStep != nullptr ? currentStep->target : nullptr;
    if (newOrder != 0 && !TargetStillHolds()) return kStatusDone;
    if (mounted != nullptr) {
        const VCGeoVector2D way = mounted->sprite->groundPoint.VectorFrom(sprite->groundPoint);
        sprite->direction = sprite->targetDirection =
            static_cast<uint16_t>(way.GetDirection16(1.0f) & 15);
    }
    const int32_t status = sprite->PlayAnimation(order, animation, kPlayOnce, false);
    if (status == kStatusAtLoop && mounted != nullptr && TargetStillHolds()) {
        gun = mounted;
        mounted->active = 0;
        SetPostureAndState(kPostureGun, 0);
        stanceKind = kGunStance;
        RemoveElementFromNPCs(mounted);
        actionCode = kHoldingGunCode;
    }
    return status;
}

int32_t MWOlmedo::ExecuteGunHoldOrder(MWOrder* order)
{
    const int32_t status = sprite->PlayAnimation(order, kGunAnimation, kPlayStanding, false);
    if (status == kStatusStarted) SetPostureAndState(kPostureGun, 0);
    return status;
}

// ---------------------------------------------------------------------------------------------
// The mobile and the call

int32_t MWOlmedo::ExecuteDriveOrder(MWOrder* order)
{
    auto* mobile = dynamic_cast<MWElementMobile*>(order != nullptr ? order->target : nullptr);
    if (newOrder != 0) {
        if (!TargetStillHolds()) return kStatusDone;
        if (mobile != nullptr) mobile->SetOperatorPC(this);
        actionCode = kDrivingCode;
    }
    if (sprite->direction != sprite->targetDirection) {
        sprite->TurnStep();
        sprite->PlayAnimation(order, kDriveTurnAnimation, kPlayOnce, false);
        return kStatusRunning;
    }
    const bool standing = mobile == nullptr || mobile->speed == 0.0f;
    if (mobile != nullptr) mobile->stopped = 0;
    sprite->PlayAnimation(order, kDriveAnimation, standing ? kPlayHeld : kPlayOnce, false);
    // He drives as long as the step lasts; its end stops the mobile.
    return kStatusRunning;
}

int32_t MWOlmedo::ExecuteCallOutOrder(MWOrder* order)
{
    if (gCallOutSound == 0) {
        // The call's sound is learnt from its animation once.
        sprite->PlayAnimation(order, kCallOutAnimation, kPlayOnce, false);
        sprite->PlayAnimation(order, kCallOutAnimation, kPlayOnce, false);
        gCallOutSound = sprite->PollFrameSound();
    }
    if (gCallOutSound != 0)
        if (MWSound* sound = MWSound::Get()) sound->PlayFx(gCallOutSound, sprite->groundPoint, 0);
    MWSequenceElement* step = currentStep;
    // Only someone inside can be called out.
    if (step != nullptr && step->target != nullptr && MWSequenceManager::gInstance != nullptr) {
        auto* comeOut = new MWSequenceElement;
        comeOut->SetPassage(1, kComeOutCommand, step->target, nullptr, kComeOutCode, kComeOutCode,
                            step->connection, nullptr, 0);
        MWSequenceManager::gInstance->AddSingleStep(comeOut);
    }
    sprite->FreezeAnimation(false);
    return kStatusDone;
}
