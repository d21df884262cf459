// Opal's orders, one tick at a time: the soft walk, the kick, the card thrown and picked up
// again, the distracting pose and the hand mirror raised, shone and lowered.
#include "Posse/MWOpal.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWArtificialIntelligence.h"
#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWSprite.h"
#include "Posse/MWPowderMark.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

namespace {

// The screen's y against the ground's, with which she faces a kicked person and a card's aim.
constexpr float kIsoRatio = 0.57357645f;
// The reciprocal of kIsoRatio (0.57357645 * 1.7434468 = 1). The throw multiplies y by it before a
// direction call with ratio 1, where the kick hands kIsoRatio to the call itself.
constexpr float kThrowFacingRatio = 1.7434468f;
// The kick's hit step and its strength and stun.
constexpr int32_t kKickHit = 46;
constexpr uint16_t kKickStrength = 15;
constexpr uint16_t kKickStun = 50;
constexpr uint32_t kLyingPickUp = 183;
constexpr uint32_t kMirrorRaised = 77;
// The body point that the mirror's light aims at on a person.
constexpr int32_t kCurrentPosture = 15;
constexpr uint32_t kHumanKind = 0x7;

uint16_t DirectionOf(const VCGeoVector2D& v, float ratio)
{
    return static_cast<uint16_t>(v.GetDirection16(ratio) & 15);
}

MWFastFindGrid* GridOf(MWFastFindGrid* own)
{
    return own != nullptr ? own : MWFastFindGrid::gInstance;
}

} // namespace

// An order names its own kind; without one, actionCode picks the handler. That is how a pose or a
// raised mirror goes on between orders: ExecutePoseOrMirror leaves 74 or 77 there when the first
// animation ends.
int32_t MWOpal::ExecuteOrder(MWOrder* order)
{
    const int32_t orderKind = order != nullptr ? order->kind : actionCode;
    switch (orderKind) {
    case 3: return ExecuteWalkOrder(order);
    case 70: return ExecuteKickOrder(order);
    case 72: return ExecuteThrowOrder(order);
    case 41:
    case 252: return ExecutePickUpOrder(order, orderKind);
    case 71:
    case 73:
    case 74:
    case 75:
    case 76:
    case 77:
    case 78: return ExecutePoseOrMirror(order, orderKind);
    case 242: return ExecuteShineOrder(order);
    default: return MWElementActorPC::ExecuteOrder(order);
    }
}

int32_t MWOpal::ExecuteWalkOrder(MWOrder* order)
{
    walkingSoftly = 0;
    // The choice is made afresh on each tick, so one walk order can switch between the soft walk
    // and the base class's walk.
    if (!HearsHerSteps(true)) return MWElementActorPC::ExecuteOrder(order);
    sprite->TurnStep();
    const int32_t status = PlaySoftWalk(order);
    if (status == kStatusStarted) SetPostureAndState(0, 1);
    if (status != kStatusDone) return status;
    SetPostureAndState(0, 0);
    // At the end of the walk a passage step takes her through the connection. Otherwise avoidance
    // comes back on only if the step has no further order, so it is left alone between two legs of
    // one step.
    if (GetCurrentCommand() == MWStepCommand::kPassage && sprite->transitConnection != nullptr)
        PassThroughConnection(sprite->transitConnection, sprite->transitSide);
    else if (currentStep == nullptr || currentStep->GetNextOrder() == nullptr)
        sprite->avoidanceEnabled = 1;
    return status;
}

// Runs in three stages: a new order is checked and aimed, the start frame sets her state and
// facing, and the at-loop frame sends the hit. Other statuses return before the hit is built.
int32_t MWOpal::ExecuteKickOrder(MWOrder* order)
{
    MWElement* target = currentStep != nullptr ? currentStep->target : nullptr;
    if (newOrder != 0) {
        if (!CanActOnTarget(currentStep, true)) return kStatusDone;
        sprite->targetDirection =
            DirectionOf(target->sprite->groundPoint.VectorFrom(sprite->groundPoint), kIsoRatio);
    }
    sprite->TurnStepFast();
    const int32_t status = sprite->PlayAnimation(order, 70, 0, false);
    if (status == kStatusStarted) {
        SetPostureAndState(0, 0);
        if (linkedActor != nullptr)
            sprite->targetDirection =
                DirectionOf(linkedActor->sprite->groundPoint.VectorFrom(sprite->groundPoint), 1.0f);
    }
    if (status != kStatusAtLoop) return status;
    // The target may have moved, died or been held since the kick began, so the same test runs
    // again; when it fails, no hit step is made.
    if (!CanActOnTarget(currentStep, true)) {
        sprite->AdvanceAnimation(0);
        return status;
    }
    if (auto* actor = dynamic_cast<MWElementActor*>(target);
        actor != nullptr && (actor->IsHuman() || dynamic_cast<MWElementActorAnimal*>(actor)))
        actor->moveState = 0;
    auto* hit = new MWSequenceElement;
    hit->SetPointTargetParams4(1, kKickHit, target, sprite->groundPoint, this, kKickStrength,
                               kKickStun, sprite->direction, 0);
    // The hit travels as a step of its own through the sequence manager. With no manager nothing
    // takes it over, so it is deleted here.
    if (MWSequenceManager::gInstance != nullptr)
        MWSequenceManager::gInstance->AddSingleStep(hit);
    else
        delete hit;
    return status;
}

int32_t MWOpal::ExecuteThrowOrder(MWOrder* order)
{
    MWSequenceElement* step = currentStep;
    if (newOrder != 0) {
        if (!CanActOnTarget(step, true)) return kStatusDone;
        const MWVector3D v = step->point3D.Minus(sprite->worldPoint);
        sprite->targetDirection = DirectionOf(VCGeoVector2D(v.x, v.y * kThrowFacingRatio), 1.0f);
    }
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, 72, 0, false);
    // The card leaves her hand on the at-loop frame, so an order that ends before it throws
    // nothing.
    if (status == kStatusAtLoop && step != nullptr) ThrowItem(step->point3D);
    if (status == kStatusStarted) SetPostureAndState(0, 0);
    return status;
}

// One routine serves both postures: kind 252 plays animation 183 and keeps her lying, kind 41
// plays 41 with posture 0. StartAction picks the kind from her posture.
int32_t MWOpal::ExecutePickUpOrder(MWOrder* order, int32_t orderKind)
{
    const bool lying = orderKind == 252;
    const int32_t posture = lying ? MWPositionInterface::kPostureLying : 0;
    if (newOrder != 0 && !CanActOnTarget(currentStep, true)) return kStatusDone;
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, lying ? kLyingPickUp : 41, 0, false);
    if (status == kStatusStarted) SetPostureAndState(posture, 0);
    if (status != kStatusAtLoop) return status;
    ++throwItemCount;
    SetPostureAndState(posture, 0);
    MWElement* card = currentStep != nullptr ? currentStep->target : nullptr;
    if (card == nullptr) return status;
    // The card is taken from the NPCs and the projectile chain before the engine deactivates it.
    RemoveElementFromNPCs(card);
    MWArtificialIntelligence::RemoveFromProjectileChain(card);
    if (MWEngine* engine = MWEngine::Instance()) engine->DeactivateElement(card);
    return status;
}

// Kind 73 holds kPoseState and leaves code 74; 75 returns to state 0 and code 0; 76 holds
// kMirrorState and leaves 77. Kinds 71 and 78 set state 0 and keep actionCode, since after stays
// -1.
int32_t MWOpal::ExecutePoseOrMirror(MWOrder* order, int32_t orderKind)
{
    // The state each kind holds her in, and the action code that follows its end.
    int32_t state = 0;
    int32_t after = -1;
    switch (orderKind) {
    case 73: state = kPoseState, after = 74; break;
    case 74: state = kPoseState; break;
    case 75: after = 0; break;
    case 76: state = kMirrorState, after = 77; break;
    case 77: state = kMirrorState; break;
    default: break;
    }
    const int32_t status = sprite->PlayAnimation(order, static_cast<uint32_t>(orderKind), 0, false);
    if (status == kStatusStarted) SetPostureAndState(0, state);
    if (status != kStatusDone) return status;
    // The held pose keeps running until a step ends it.
    if (orderKind == 74) return kStatusRunning;
    if (after >= 0) actionCode = after;
    return status;
}

int32_t MWOpal::ExecuteShineOrder(MWOrder* order)
{
    if (newOrder != 0 && order != nullptr) {
        if (!CanActOnTarget(currentStep, true)) return kStatusDone;
        const VCGeoPoint2D& aim =
            order->target != nullptr ? order->target->sprite->groundPoint : order->point;
        sprite->targetDirection = DirectionOf(aim.VectorFrom(sprite->groundPoint), 1.0f);
    }
    sprite->TurnStep();
    sprite->PlayAnimation(order, kMirrorRaised, 0, false);
    // StartAction loads moveState from the step's valueA. It drops before the test, so a value of
    // 3 shines on two ticks (3 to 2, 2 to 1) and the third ends the order; 0 or 1 ends it on the
    // first.
    if (--moveState <= 0) return kStatusDone;
    if (order != nullptr) Shine(*order);
    return kStatusRunning;
}

// A person is followed on each tick through the body point, while a spot without a target uses the
// position and screen point that StartAction stored. In both cases a blocked line from her eye
// means that nobody is distracted.
void MWOpal::Shine(MWOrder& order)
{
    MWFastFindGrid* sectors = GridOf(grid);
    if (sectors == nullptr) return;
    MWVector3D eye;
    GetEyePoint(eye);
    MWElement* target = order.target;
    if (target != nullptr) {
        auto* person = dynamic_cast<MWElementActor*>(target);
        // Only actors whose kind has 7 in its low four bits count: 0x17 passes, 0x18 does not.
        if (person == nullptr || (target->kind & 0xF) != kHumanKind) return;
        sprite->targetDirection =
            DirectionOf(target->sprite->groundPoint.VectorFrom(sprite->groundPoint), 1.0f);
        MWVector3D body;
        person->GetBodyPoint(body, kCurrentPosture);
        // The body point becomes a screen point by taking its height from y: (100, 200, 40) gives
        // (100, 160).
        if (sectors->IsLineClear3D(eye, body, 0))
            DistractNPCsNearOpal(VCGeoPoint2D(body.x, body.y - body.z), this, sectors);
        return;
    }
    if (!sectors->IsLineClear3D(eye, order.position, 0)) return;
    if (MWPowderMark* trails = MWPowderMark::GetInstance()) trails->HeatDotAt(order.point);
    DistractNPCsNearOpal(order.point, this, sectors);
}
