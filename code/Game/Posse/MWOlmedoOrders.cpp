// The orders Olmedo's steps become (turning with his bodies, bottles, stones, lifting and putting
// bodies down, the gun taken and fired, the mobile driven, the call into a building), and his
// walk and stand while he carries bodies or a gun.
#include "Posse/MWOlmedo.h"

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "World/MWFastFindGrid.h"

namespace {

using S = MWSequenceElement;

// The animation whose hot point is where he lays bodies down.
constexpr uint32_t kLayDownAnimation = 43;
// The orders of his steps.
constexpr int32_t kPlaceKind = 86;
constexpr int32_t kPlaceLyingKind = 249;
constexpr int32_t kGunKind = 88;
constexpr int32_t kLyingGunKind = 265;
constexpr int32_t kBottleKind = 87;
constexpr int32_t kBottleLyingKind = 248;
constexpr int32_t kStoneKind = 202;
constexpr int32_t kStoneLyingKind = 256;
constexpr int32_t kThrowKind = 44;
constexpr int32_t kLiftKind = 41;
constexpr int32_t kLayDownKind = 43;
// The step that puts his bodies down.
constexpr int32_t kPutDownStep = 80;
constexpr int32_t kShotKind = 69;
constexpr int32_t kDriveKind = 92;
constexpr int32_t kCallOutKind = 270;
// A mounted gun lying on the ground shows this animation.
constexpr uint32_t kLyingGunAnimation = 7;
// A projectile taken out of a body shows this animation.
constexpr uint32_t kLooseProjectileAnimation = 123;
// A shot without a target aims this far down the screen from the click, and as high.
constexpr float kShotDrop = 16.0f;
// What a screen point is picked on for a shot without a target.
constexpr uint32_t kGunPickKinds = 8;
// Carrying, walking and standing.
constexpr uint32_t kCarryBodiesAnimation = 42;
constexpr uint32_t kCarryGunAnimation = 89;
constexpr int32_t kStandParameter = 11;

} // namespace

MWOrder* MWOlmedo::StartOrder(MWSequenceElement* step, int32_t kind)
{
    return NewOrder(step, kind, true);
}

void MWOlmedo::StartAction(MWSequenceElement* step, int32_t code)
{
    const bool fromStep = code == kStepCommand;
    const int32_t command = fromStep ? step->command : code;
    const bool lying = sprite->posture == MWPositionInterface::kPostureLying;
    switch (command) {
    case MWStepCommand::kTurn: {
        MWElementActorPC::StartAction(step, code);
        const auto direction = static_cast<uint16_t>(step->count & 15);
        for (MWElementActor* body : {firstBody, secondBody})
            if (body != nullptr) body->sprite->targetDirection = direction;
        return;
    }
    case 127: StartOrder(step, lying ? kPlaceLyingKind : kPlaceKind)->point = step->point; return;
    case 129: {
        const MWElementObject* gunObject = MWElementObject::FromElement(step->target);
        const bool onGround = gunObject != nullptr && gunObject->animationId == kLyingGunAnimation;
        NewOrder(step, onGround ? kLyingGunKind : kGunKind, false);
        return;
    }
    case 66: StartOrder(step, lying ? kBottleLyingKind : kBottleKind); return;
    case 132: NewOrder(step, lying ? kBottleLyingKind : kBottleKind, false); return;
    case 130: StartOrder(step, lying ? kStoneLyingKind : kStoneKind); return;
    case 131: StartOrder(step, kThrowKind); return;
    case 79: StartLifting(step); return;
    case kPutDownStep: StartPuttingBodiesDown(step, fromStep); return;
    case MWStepCommand::kShoot:
        if (stanceKind == kGunStance) {
            StartGunShot(step);
            return;
        }
        break;
    case 133: {
        StartOrder(step, kDriveKind)->target = step->target;
        if (const auto* mobile = dynamic_cast<const MWElementMobile*>(step->target))
            sprite->targetDirection = static_cast<uint16_t>((mobile->GetWayDirection() & 15) ^ 8);
        return;
    }
    case 177: NewOrder(step, kCallOutKind, false); return;
    default: break;
    }
    MWElementActorPC::StartAction(step, code);
}

void MWOlmedo::StartLifting(MWSequenceElement* step)
{
    MWOrder* order = StartOrder(step, kLiftKind);
    MWElement* target = step->target;
    if (target == nullptr) return;
    order->point = target->sprite->groundPoint;
    // A projectile stuck in the body stays with the body.
    auto* npc =
        MWElementKind::IsNPC(target->kind) ? dynamic_cast<MWElementActorNPC*>(target) : nullptr;
    auto* stuck = npc != nullptr ? MWElementObject::FromElement(npc->attachedProjectile) : nullptr;
    if (stuck == nullptr) return;
    stuck->PlaceAtActor(npc, false);
    stuck->SetAnimationId(kLooseProjectileAnimation);
    if (auto* projectile = dynamic_cast<MWElementProjectile*>(stuck)) projectile->target = nullptr;
    npc->AttachProjectile(nullptr);
}

void MWOlmedo::StartPuttingBodiesDown(MWSequenceElement* step, bool fromStep)
{
    auto* first = dynamic_cast<MWElementActorHuman*>(firstBody);
    if (first == nullptr) {
        step->SetState(S::kEnded, S::kCarryToNextGroup);
        return;
    }
    VCGeoPoint2D point =
        sprite->topLeft.Plus(sprite->GetRowHotPoint(kLayDownAnimation, sprite->direction));
    const bool placed = FindDropPlace(*first, point);
    // An order of his own waits for a free place; one that only clears his hands does not.
    if (!placed && fromStep && (step->priority == 0 || step->priority > 5)) {
        step->SetState(S::kEnded, S::kCarryToNextGroup);
        return;
    }
    StartOrder(step, kLayDownKind)->point = point;
}

void MWOlmedo::StartGunShot(MWSequenceElement* step)
{
    const MWElementObject* mounted = MWElementObject::FromElement(gun);
    if (mounted == nullptr || mounted->quantity == 0 || (mounted->quantity & 0x8000) != 0) {
        // An empty gun fires nothing.
        step->SetState(S::kEnded, S::kCarryToNextGroup);
        return;
    }
    MWOrder* order = StartOrder(step, kShotKind);
    order->target = step->target;
    if (step->target == nullptr) {
        step->point.y += kShotDrop;
        if (grid != nullptr) grid->PickScreenPoint(order->position, step->point, kGunPickKinds);
        order->position.z += kShotDrop;
    }
    sprite->targetDirection =
        static_cast<uint16_t>(step->point.VectorFrom(sprite->groundPoint).GetDirection16(1.0f));
}

// ---------------------------------------------------------------------------------------------
// Walking and standing while carrying

int32_t MWOlmedo::AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    const int32_t posture = sprite->posture;
    if (posture != kPostureBodies && posture != kPostureGun)
        return MWElementActorPC::AnimateMove(order, nextOrder, moveCode);
    sprite->TurnStep();
    MWOrder* second = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    const uint32_t animation =
        posture == kPostureBodies ? kCarryBodiesAnimation : kCarryGunAnimation;
    const int32_t status = sprite->PlayAnimationMoving(order, second, animation, 1, 0, false);
    if (posture == kPostureBodies) FollowWithBodies(false);
    return status;
}

int32_t MWOlmedo::AnimateStand(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    switch (sprite->posture) {
    case kPostureBodies:
        return sprite->PlayAnimation(order, kCarryBodiesAnimation, kStandParameter, false);
    case kPostureGun:
        return sprite->PlayAnimation(order, kCarryGunAnimation, kStandParameter, false);
    default: return MWElementActorPC::AnimateStand(order, nextOrder, moveCode);
    }
}
