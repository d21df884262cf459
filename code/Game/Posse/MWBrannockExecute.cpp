// Brannock's orders, one tick at a time: stab, blow and throw, drawing and sheathing the
// dagger, the watch set down and picked up, items picked up, the body lifted, carried, laid
// down or taken into a building, the saddle put down or on a horse, the girth cut, and his
// reactions to hits while carrying.
#include "Posse/MWBrannock.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWElementTarget.h"
#include "Elements/MWSprite.h"
#include "Sound/MWSoundSourceClock.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// These repeat the values in MWBrannock.cpp, whose posture and state checks test what the orders
// here set. Change both places together.
constexpr int32_t kPostureBody = 11;
constexpr int32_t kPostureObject = 12;
constexpr int32_t kDaggerDrawn = 5;
// The screen's y against the ground's, with which he faces a target.
constexpr float kIsoRatio = 0.57357645f;
// The stab's and the blow's strengths.
constexpr uint16_t kStabStrength = 1000;
constexpr uint16_t kBlowStrength = 10;
constexpr uint16_t kBlowStun = 50;
// Subtypes of the items he picks up.
constexpr uint32_t kWatchSubtype = 2;
constexpr uint32_t kDaggerSubtype = 8;
constexpr uint32_t kSaddleSubtype = 11;
// Animations of an item set down, of a loose saddle and of a carried one.
constexpr uint32_t kSetDownAnimation = 123;
constexpr uint32_t kPlacedAnimation = 7;
constexpr uint32_t kLooseAnimation = 21;
constexpr uint32_t kCarriedSaddleAnimation = 108;
// His walk while he carries an object.
constexpr uint32_t kCarriedWalkAnimation = 3;
// The reach within which a saddle goes on a horse.
constexpr float kSaddleReach = 40.0f;

// The projectile stuck in an animal, a human or a target, which lets go of it; null when none.
MWElement* TakeStuckProjectile(MWElement* target)
{
    if (auto* npc = dynamic_cast<MWElementActorNPC*>(target)) {
        // The pointer is read before the projectile is detached, because the caller still needs
        // the element afterwards.
        MWElement* stuck = npc->attachedProjectile;
        if (stuck != nullptr) npc->AttachProjectile(nullptr);
        return stuck;
    }
    if (auto* scripted = dynamic_cast<MWElementTarget*>(target)) {
        MWElement* stuck = scripted->stuckProjectile;
        if (stuck != nullptr) scripted->AttachProjectile(nullptr);
        return stuck;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared parts

void MWBrannock::FaceTarget(const VCGeoPoint2D& point)
{
    // Only the wanted direction is set here, as one of 16 values from 0 to 15. The TurnStep calls
    // in the orders bring the sprite round to it.
    sprite->targetDirection =
        static_cast<uint16_t>(point.VectorFrom(sprite->groundPoint).GetDirection16(kIsoRatio) & 15);
}

void MWBrannock::QueueHit(MWElement* target, int32_t command, uint16_t a, uint16_t b, uint16_t c,
                          uint16_t d)
{
    if (target == nullptr) return;
    // The new step belongs to the sequence manager once it is added. With no manager nobody would
    // take it, so it is deleted at once.
    auto* hit = new MWSequenceElement;
    hit->SetPointTargetParams4(1, command, target, sprite->groundPoint, this, a, b, c, d);
    if (MWSequenceManager::gInstance != nullptr)
        MWSequenceManager::gInstance->AddSingleStep(hit);
    else
        delete hit;
}

// ---------------------------------------------------------------------------------------------
// The dispatch

int32_t MWBrannock::ExecuteOrder(MWOrder* order)
{
    // A tick without an order carries on by actionCode. After a lift, for example,
    // ExecuteLiftOrder leaves 42 there, so later ticks without an order reach
    // ExecuteCarryWalkOrder and hold the carrying pose.
    const int32_t orderKind = order != nullptr ? order->kind : actionCode;
    const bool carrying = sprite->posture == kPostureBody || sprite->posture == kPostureObject;
    // Many handlers follow one pattern: on the first tick, when newOrder is set, they check the
    // target and give up with kStatusDone if it fails. Then they turn, play the animation and
    // apply the effect at kStatusAtLoop, often after a second check.
    switch (orderKind) {
    case 35:
    case 111: return ExecuteStabOrder(order, orderKind);
    case 36:
    case 112: return ExecuteBlowOrder(order, orderKind);
    case 203: return ExecuteThrowOrder(order);
    case 181:
    case 182: return ExecuteDrawOrder(order, orderKind);
    case 38:
    case 251: return ExecuteSetWatchOrder(order, orderKind);
    case 250:
    case 253: return ExecuteLyingPickUpOrder(order, orderKind);
    case 39: return ExecutePickUpOrder(order);
    case 41: return ExecuteLiftOrder(order);
    case 42:
    case 230: return ExecuteCarryWalkOrder(order, orderKind);
    case 43: return ExecuteLayBodyOrder(order);
    case 269: return ExecuteBodyIntoBuildingOrder(order);
    case 123: return ExecuteSaddleOrder(order);
    case 147: return ExecuteGirthOrder(order);
    case 45:
    case 46:
    case 47:
    case 48: return ExecuteHitReaction(order, orderKind);
    case 220:
    case 221: return ExecuteCountdownOrder(order, orderKind);
    case 0:
    case 217:
        // Idling has its own version only in the two carrying postures; otherwise the base class
        // idles.
        if (carrying) return ExecuteCarryingIdle(order, orderKind);
        break;
    case 3:
    case 4:
        // Walking looks at the links instead of the posture, so a load follows him whatever
        // posture he is in.
        if (heldActor != nullptr || carriedObject != nullptr) return ExecuteCarryingMove(order);
        break;
    case 224:
        if (carrying) return ExecuteCarryingTurn();
        break;
    case 267: {
        // The base class runs first, so that the body and the saddle are then placed from his new
        // position and frame.
        const int32_t status = MWElementActorPC::ExecuteOrder(order);
        FollowWithBody(false);
        if (carriedObject != nullptr) {
            carriedObject->PlaceAtActor(this, false);
            carriedObject->sprite->currentFrame = sprite->currentFrame;
        }
        return status;
    }
    default: break;
    }
    return MWElementActorPC::ExecuteOrder(order);
}

// ---------------------------------------------------------------------------------------------
// Stab, blow, throw, dagger

int32_t MWBrannock::ExecuteStabOrder(MWOrder* order, int32_t orderKind)
{
    MWElement* target = currentStep != nullptr ? currentStep->target : nullptr;
    if (newOrder != 0) {
        // For the stab this check also rules out a null target, which the next line depends on.
        if (!CanActOnTarget(currentStep, true)) return kStatusDone;
        FaceTarget(target->sprite->groundPoint);
    }
    sprite->TurnStepFast();
    const int32_t status = sprite->PlayAnimation(order, static_cast<uint32_t>(orderKind), 0, false);
    // The target may have died, been lifted or moved out of reach since the first tick, so it is
    // checked again before the hit is queued.
    if (status == kStatusAtLoop && CanActOnTarget(currentStep, true))
        QueueHit(target, MWStepCommand::kHit48, kStabStrength, 0, 0, 0);
    return status;
}

int32_t MWBrannock::ExecuteBlowOrder(MWOrder* order, int32_t orderKind)
{
    // The blow takes its target from the order, while the checks below go by the current step.
    MWElement* target = order != nullptr ? order->target : nullptr;
    if (newOrder != 0) {
        if (!CanActOnTarget(currentStep, true)) return kStatusDone;
        if (target != nullptr) FaceTarget(target->sprite->groundPoint);
        // The warned target learns of the blow at once.
        if (orderKind == 112) QueueHit(target, MWStepCommand::kWarning, 0, 0, 0, 0);
    }
    sprite->TurnStepFast();
    const int32_t status = sprite->PlayAnimation(order, static_cast<uint32_t>(orderKind), 0, false);
    if (status != kStatusAtLoop) return status;
    if (!CanActOnTarget(currentStep, true)) {
        // When the target can no longer be hit, kind 36 moves on by one frame and no hit is
        // queued.
        if (orderKind == 36) ++sprite->currentFrame;
        return status;
    }
    const MWEngine* engine = MWEngine::Instance();
    // With level25Flag set, kind 36 sends the same strength of 10 but a stun of 0 instead of 50.
    // Kind 112 keeps the stun of 50 in either case.
    const bool doubleSize = orderKind == 36 && engine != nullptr && engine->level25Flag != 0;
    QueueHit(target, MWStepCommand::kHit, kBlowStrength, doubleSize ? 0 : kBlowStun,
             sprite->direction, 0);
    return status;
}

int32_t MWBrannock::ExecuteThrowOrder(MWOrder* order)
{
    MWElement* target = currentStep != nullptr ? currentStep->target : nullptr;
    if (newOrder != 0) {
        if (!CanActOnTarget(currentStep, true)) return kStatusDone;
        FaceTarget(target->sprite->groundPoint);
    }
    sprite->TurnStepFast();
    const int32_t status = sprite->PlayAnimation(order, 44, 0, false);
    // The second check covers the dagger in his hand, the range and the clear line, since both he
    // and the target may have changed during the animation.
    if (status == kStatusAtLoop && CanActOnTarget(currentStep, true)) {
        ThrowWeapon(target);
        // State 0 says the dagger is no longer drawn. If state 5 stayed, CheckStateRequirement
        // would start a sheathing action for a dagger that has left his hand.
        SetPostureAndState(0, 0);
    }
    return status;
}

int32_t MWBrannock::ExecuteDrawOrder(MWOrder* order, int32_t orderKind)
{
    if (newOrder != 0) {
        // The state changes on the first tick and not at the end of the animation, so a check made
        // meanwhile already sees the dagger as drawn or put away.
        SetPostureAndState(0, orderKind == 181 ? kDaggerDrawn : 0);
        // Keeping 181 after drawing sends later ticks without an order back to this method, where
        // they play the animation in mode 12. After sheathing, 0 returns him to the ordinary idle.
        actionCode = orderKind == 181 ? 181 : 0;
    }
    const int32_t mode = orderKind == 181 && order == nullptr ? 12 : 0;
    return sprite->PlayAnimation(order, static_cast<uint32_t>(orderKind), mode, false);
}

// ---------------------------------------------------------------------------------------------
// The watch and picking up

int32_t MWBrannock::ExecuteSetWatchOrder(MWOrder* order, int32_t orderKind)
{
    if (newOrder != 0 && !CanActOnTarget(currentStep, true)) return kStatusDone;
    sprite->TurnStep();
    // Kind 38 plays its own animation; kind 251 plays 183, the one that ExecuteLyingPickUpOrder
    // uses too.
    const int32_t status = sprite->PlayAnimation(order, orderKind == 38 ? 38 : 183, 0, false);
    // The effect may come at the loop point or at the end, whichever is seen first. holdsWatch is
    // cleared inside, so the watch is set down only once.
    if ((status == kStatusAtLoop || status == kStatusDone) && watch != nullptr && holdsWatch != 0) {
        watch->PlaceAtActor(this, true);
        // The watch is first placed at him, then moved to the order's exact point if there is an
        // order.
        if (order != nullptr) watch->sprite->SetPosition(order->point);
        watch->sprite->Update();
        watch->SetAnimationId(kSetDownAnimation);
        // Command 91 accepts the watch only while it is active and not in his hand, so both this
        // flag and the one below must change for him to pick it up again.
        watch->active = 1;
        watch->sprite->direction = watch->sprite->targetDirection = 0;
        holdsWatch = 0;
    }
    if (status == kStatusStarted) SetPostureAndState(0, 0);
    return status;
}

int32_t MWBrannock::ExecuteLyingPickUpOrder(MWOrder* order, int32_t orderKind)
{
    if (newOrder != 0 && !CanActOnTarget(currentStep, true)) return kStatusDone;
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, 183, 0, false);
    if (status == kStatusAtLoop) {
        // Kind 250 takes the watch. The other kind takes the dagger, which is first detached from
        // whatever it is stuck in.
        if (orderKind == 250) {
            TakeItem(watch);
        } else if (CanActOnTarget(currentStep, true)) {
            // The returned projectile is not needed, because the dagger is taken through his own
            // link.
            TakeStuckProjectile(currentStep != nullptr ? currentStep->target : nullptr);
            TakeItem(dagger);
        }
    }
    // He stays lying. TakeItem looks at this posture and leaves it alone, where it would otherwise
    // reset him to posture 0.
    if (status == kStatusStarted) SetPostureAndState(MWPositionInterface::kPostureLying, 0);
    return status;
}

int32_t MWBrannock::ExecutePickUpOrder(MWOrder* order)
{
    MWElement* target = currentStep != nullptr ? currentStep->target : nullptr;
    if (newOrder != 0 && !CanActOnTarget(currentStep, true)) return kStatusDone;
    sprite->TurnStep();
    int32_t status = kStatusDone;
    if (dynamic_cast<MWElementTarget*>(target) != nullptr)
        status = newOrder != 0 ? kStatusAtLoop : kStatusDone;
    else
        status = sprite->PlayAnimation(order, 39, 0, false);
    if (status == kStatusAtLoop && CanActOnTarget(currentStep, true)) {
        MWElement* item = TakeStuckProjectile(target);
        // A projectile stuck in the target is taken in preference to the target itself.
        TakeItem(item != nullptr ? item : target);
    }
    return status;
}

void MWBrannock::TakeItem(MWElement* item)
{
    // Null and elements that are not objects are ignored, as are objects of other subtypes further
    // down.
    auto* object = MWElementObject::FromElement(item);
    if (object == nullptr) return;
    switch (object->subtype) {
    case kWatchSubtype:
        if (sprite->posture != MWPositionInterface::kPostureLying) SetPostureAndState(0, 0);
        // An inactive item is in his hand and not in the world; the setting down or the throw
        // makes it active again.
        object->active = 0;
        object->coveringNoise = 0;
        ClearCoveringNoise();
        holdsWatch = 1;
        // The level's sound clock stops with the watch, if there is one.
        if (MWSoundSourceClock* clock = MWSoundSourceClock::Level()) clock->Stop();
        break;
    case kDaggerSubtype:
        if (sprite->posture != MWPositionInterface::kPostureLying) SetPostureAndState(0, 0);
        object->active = 0;
        holdsDagger = 1;
        break;
    case kSaddleSubtype:
        // Unlike the watch and the dagger, the saddle is not made inactive: it is attached to him,
        // drawn near him and given its carried animation.
        carriedObject = object;
        object->PlaceAtActor(this, false);
        object->sprite->SetDepthNear(this, false);
        object->SetAnimationId(kCarriedSaddleAnimation);
        object->sprite->SetAnimationRow(kCarriedSaddleAnimation, 0);
        // The saddle counts as fastened again, so it is later put down with the placed animation,
        // and its girth can be cut anew once it is back on a horse.
        object->loosened = 0;
        SetPostureAndState(kPostureObject, 0);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// The body

int32_t MWBrannock::ExecuteLiftOrder(MWOrder* order)
{
    // A target that is not a human gives null here, and then nothing is lifted at the end.
    auto* body =
        dynamic_cast<MWElementActorHuman*>(currentStep != nullptr ? currentStep->target : nullptr);
    if (newOrder != 0) {
        if (!CanActOnTarget(currentStep, true)) return kStatusDone;
        FadeInInsideBuilding(body);
    }
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, 41, 0, false);
    if (status == kStatusStarted) SetPostureAndState(0, 0);
    // The body changes hands at the end of the animation and not at its loop point, after one more
    // check that it can still be lifted.
    if (status == kStatusDone && body != nullptr && CanActOnTarget(currentStep, true)) {
        heldActor = body;
        body->SetHeldBy(this);
        // From here on IsHeldActor is true for the body, so the check above would now refuse it.
        // That is why the check comes before this block.
        body->actionCode = 108;
        body->PlaceAtActor(this, false);
        body->sprite->SetDepthNear(this, false);
        // The carried body no longer takes part in avoidance, as it moves with him.
        body->sprite->avoidanceEnabled = 0;
        body->sprite->SetAnimationRow(6, 0);
        SetPostureAndState(kPostureBody, 0);
        // Later ticks without an order now hold the carrying pose through ExecuteCarryWalkOrder.
        actionCode = 42;
    }
    return status;
}

int32_t MWBrannock::ExecuteCarryWalkOrder(MWOrder* order, int32_t orderKind)
{
    const bool body = orderKind == 42;
    // No sprite has an animation 230 (the first-row table stops at 184): with the saddle he
    // walks in his object-carrying walk, and keeps the object posture so that the saddle can
    // still be put down.
    const uint32_t animation = body ? 42 : kCarriedWalkAnimation;
    // Without an order he stands with his load: the body shares his mask sector, and the saddle's
    // branch renews the object posture on each tick.
    if (order == nullptr) {
        if (body) {
            if (heldActor != nullptr) heldActor->maskSector = maskSector;
            return sprite->PlayAnimation(nullptr, animation, 10, false);
        }
        SetPostureAndState(kPostureObject, 0);
        return sprite->PlayAnimation(nullptr, animation, 11, false);
    }
    // The following order is needed for a smooth passage in PlayAnimationMoving and for the
    // connection rule on arrival.
    MWOrder* next = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimationMoving(order, next, animation, 1, 0, false);
    // The load is moved after his own step, so it is placed from where he stands now.
    if (body) {
        FollowWithBody(true);
    } else if (carriedObject != nullptr) {
        carriedObject->PlaceAtActor(this, false);
        carriedObject->sprite->SetDepthNear(this, false);
    }
    const int32_t posture = body ? kPostureBody : kPostureObject;
    // The second value is 1 while he walks and goes back to 0 on arrival; the carrying posture is
    // the same in both, so the load can still be put down later.
    if (status == kStatusStarted) SetPostureAndState(posture, 1);
    if (status == kStatusDone) {
        SetPostureAndState(posture, 0);
        ApplyConnectionRule(next);
    }
    return status;
}

int32_t MWBrannock::ExecuteLayBodyOrder(MWOrder* order)
{
    if (newOrder != 0) {
        if (!CanActOnTarget(currentStep, true)) return kStatusDone;
        // With no current step the priority is -1, which takes the slow, animated way.
        const int32_t priority = currentStep != nullptr ? currentStep->priority : -1;
        // Priorities 1 to 5 let go of the body at once without an animation. His ordinary steps of
        // priority 8 go on to the animation below.
        if (priority >= 1 && priority <= 5) {
            DropHeldItem();
            SetPostureAndState(0, 0);
            return kStatusDone;
        }
        FadeInInsideBuilding(heldActor);
    }
    const int32_t status = sprite->PlayAnimation(order, 43, 0, false);
    if (status == kStatusAtLoop && heldActor != nullptr) {
        // The body is put down before the link is cleared, because the call still uses it. The
        // order's point is preferred, and his own ground point is the fallback.
        PutDownHeldActor(*heldActor, order != nullptr ? order->point : sprite->groundPoint, 4);
        SetPostureAndState(0, 0);
        // Clearing 42 keeps a later tick without an order from returning to the carrying pose.
        actionCode = 0;
        heldActor = nullptr;
    }
    return status;
}

int32_t MWBrannock::ExecuteBodyIntoBuildingOrder(MWOrder* order)
{
    MWConnection* passage = currentStep != nullptr ? currentStep->connection : nullptr;
    if (newOrder != 0) {
        if (passage != nullptr)
            sprite->targetDirection = static_cast<uint16_t>(
                passage->pointB.VectorFrom(sprite->groundPoint).GetDirection16(1.0f) & 15);
        if (!CanActOnTarget(currentStep, true)) return kStatusDone;
    }
    // Compared before the turn step, so the tick that completes the turn still counts as turning
    // and the body still takes his new direction.
    const bool turning = sprite->direction != sprite->targetDirection;
    sprite->TurnStepFast();
    if (turning && heldActor != nullptr) heldActor->sprite->direction = sprite->direction;
    // While he turns, the animation runs in mode 11; mode 0 follows once he faces the passage, and
    // the body goes in at the loop point.
    const int32_t status = sprite->PlayAnimation(order, 43, turning ? 11 : 0, false);
    if (status != kStatusAtLoop) return status;
    if (passage != nullptr && heldActor != nullptr) {
        // The body is handed over together with the passage before the link to it is cleared
        // below.
        PutBodyIntoBuilding(*heldActor, *passage,
                            order != nullptr ? order->point : sprite->groundPoint, 4);
    }
    SetPostureAndState(0, 0);
    actionCode = 0;
    heldActor = nullptr;
    return status;
}

// ---------------------------------------------------------------------------------------------
// The saddle and the girth

bool MWBrannock::PlaceCarriedObject(uint32_t animation, bool evenWithoutRoom)
{
    MWElementObject* object = carriedObject;
    // Carrying nothing counts as success, so the caller can finish its order.
    if (object == nullptr) return true;
    object->PlaceAtActor(this, true);
    // The object's outline for its posture is moved to his attach point, then pushed clear of the
    // grid's lines on the side facing him. With no grid the place counts as free.
    VCGeoBoundingBox2D box = object->sprite->GetPostureRect(object->sprite->posture);
    box = box.Plus(GetAttachPoint());
    const MWFastFindGrid* sectors = grid != nullptr ? grid : MWFastFindGrid::gInstance;
    const bool freed = sectors == nullptr ||
                       sectors->PushBoxOutOfLinesFacing(box, sprite->groundPoint, sprite->layer);
    // On this return the object is still his: its animation and active flag are unchanged, and the
    // caller must keep its link.
    if (!freed && !evenWithoutRoom) return false;
    // The object moves to the box's centre only when room was found; forced down without room, it
    // stays where PlaceAtActor put it.
    if (freed && box.IsValid()) object->sprite->SetPosition(box.GetCenter());
    object->SetAnimationId(animation);
    object->sprite->SetAnimationRow(animation, 0);
    object->sprite->FreezeAnimation(false);
    object->sprite->SetDepthNear(nullptr, true);
    object->active = 1;
    object->sprite->Update();
    // False here means it was put down without free room. The link carriedObject is left for the
    // caller to clear.
    return freed;
}

int32_t MWBrannock::ExecuteSaddleOrder(MWOrder* order)
{
    MWElement* target = order != nullptr ? order->target : nullptr;
    if (newOrder != 0) {
        if (!CanActOnTarget(currentStep, true)) return kStatusDone;
        const int32_t priority = currentStep != nullptr ? currentStep->priority : -1;
        // An urgent step without a horse skips the animation. The same step with a horse as target
        // goes the normal way.
        if (priority >= 1 && priority <= 5 && target == nullptr && carriedObject != nullptr) {
            // Put down at once: where no room is free it lies at his hand, but lies all the same.
            PlaceCarriedObject(kPlacedAnimation, true);
            carriedObject = nullptr;
            SetPostureAndState(0, 0);
            return kStatusDone;
        }
    }
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, 123, 0, false);
    if (status != kStatusAtLoop) return status;
    if (target != nullptr) {
        auto* mount = dynamic_cast<MWElementActorHorse*>(target);
        const VCGeoPoint2D& a = target->sprite->groundPoint;
        const VCGeoPoint2D& b = sprite->groundPoint;
        // The larger of the two axis distances decides, so offsets up to, but not including, 40 on
        // each axis pass: (30, 39) is near enough and (40, 0) is not.
        const bool near = std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) < kSaddleReach;
        if (carriedObject != nullptr && mount != nullptr && target->active != 0 && near)
            mount->saddleElement = carriedObject;
        carriedObject = nullptr;
    } else {
        // The animation is chosen while the link is still set, since the loosened flag is read
        // through it.
        const uint32_t animation = carriedObject != nullptr && carriedObject->loosened != 0
                                       ? kLooseAnimation
                                       : kPlacedAnimation;
        if (!PlaceCarriedObject(animation, false)) {
            // With no free room the step is cancelled and he keeps both the saddle and the object
            // posture, because this return comes before the reset below.
            if (currentStep != nullptr) currentStep->SetState(MWSequenceElement::kCancelled, 0);
            return kStatusFailed;
        }
        carriedObject = nullptr;
    }
    SetPostureAndState(0, 0);
    return status;
}

int32_t MWBrannock::ExecuteGirthOrder(MWOrder* order)
{
    // The horse comes from the order, while the checks go by the current step.
    MWElement* target = order != nullptr ? order->target : nullptr;
    if (newOrder != 0) {
        if (!CanActOnTarget(currentStep, true)) return kStatusDone;
        if (target != nullptr) FaceTarget(target->sprite->groundPoint);
    }
    sprite->TurnStepFast();
    const int32_t status = sprite->PlayAnimation(order, 147, 0, false);
    if (status == kStatusAtLoop && CanActOnTarget(currentStep, true)) {
        auto* mount = dynamic_cast<MWElementActorHorse*>(target);
        // The flag makes command 98 refuse this saddle from now on, so the second check above lets
        // the girth be cut only once.
        if (auto* saddle = MWElementObject::FromElement(mount->saddleElement)) saddle->loosened = 1;
        mount->CheckParking();
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// Hit reactions, countdowns, carrying

int32_t MWBrannock::ExecuteHitReaction(MWOrder* order, int32_t orderKind)
{
    // The next order is fetched first, as the connection rule at the end of a movement needs it.
    MWOrder* next = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    // The blow turned him towards where it came from; he keeps that direction.
    const uint16_t blowDirection = sprite->targetDirection;
    // Kind 46 begins in posture 9 and ends in 0; kind 47 plays the same animation in mode 13 and
    // goes from 0 to 9. Kinds 45 and 48 share the last part and stay in posture 9.
    if (orderKind == 46) {
        if (newOrder != 0 && order != nullptr) {
            order->flagC = 0;
            // The reaction starts at the order's point, and the direction is set at once instead
            // of being turned to step by step.
            sprite->SetPosition(order->point);
            sprite->direction = blowDirection;
            sprite->Update();
        }
        sprite->TurnStep();
        const int32_t status = sprite->PlayAnimation(order, 46, 0, false);
        if (status == kStatusStarted) SetPostureAndState(9, 1);
        if (status == kStatusDone) {
            SetPostureAndState(0, 0);
            ApplyConnectionRule(next);
        }
        return status;
    }
    if (orderKind == 47) {
        if (newOrder != 0 && order != nullptr) order->flagC = 0;
        sprite->TurnStep();
        const int32_t status = sprite->PlayAnimation(order, 46, 13, false);
        if (status == kStatusStarted) SetPostureAndState(0, 1);
        if (status == kStatusDone) {
            SetPostureAndState(9, 0);
            ApplyConnectionRule(next);
            if (order != nullptr) {
                // The place where he ends up is kept, and the pending flag marks it as still to be
                // dealt with.
                relocationPoint = order->point;
                relocationPending = 1;
            }
        }
        return status;
    }
    if (newOrder != 0 && order != nullptr) {
        order->flagC = 0;
        sprite->direction = blowDirection;
    }
    const uint32_t animation = static_cast<uint32_t>(orderKind);
    int32_t status = kStatusDone;
    // He moves along the order unless there is none or the command is 27; then he plays the same
    // animation on the spot in mode 10.
    if (order != nullptr && GetCurrentCommand() != 27) {
        sprite->TurnStep();
        status = sprite->PlayAnimationMoving(order, next, animation, 1, 0, false);
    } else {
        status = sprite->PlayAnimation(order, animation, 10, false);
    }
    if (status == kStatusStarted) SetPostureAndState(9, 1);
    if (status == kStatusDone) {
        SetPostureAndState(9, 0);
        // Both kinds end in the same posture, but only kind 48 goes on to the connection rule.
        if (orderKind == 48) ApplyConnectionRule(next);
    }
    return status;
}

int32_t MWBrannock::ExecuteCountdownOrder(MWOrder* order, int32_t orderKind)
{
    const bool body = orderKind == 221;
    const int32_t status = sprite->PlayAnimation(order, body ? 42 : 45, 10, false);
    if (status == kStatusStarted) SetPostureAndState(body ? kPostureBody : 9, 0);
    // Kind 220 tests before counting and kind 221 after. From moveState 3, kind 220 reports the
    // end on its fourth tick and kind 221 on its third.
    if (!body && moveState == 0) return kStatusDone;
    --moveState;
    if (body && moveState <= 0) return kStatusDone;
    return status;
}

int32_t MWBrannock::ExecuteCarryingIdle(MWOrder* order, int32_t orderKind)
{
    int32_t status = kStatusRunning;
    if (sprite->posture == kPostureBody) {
        status = sprite->PlayAnimation(order, 42, 10, false);
        // The body keeps to his mask sector even while he stands still.
        if (heldActor != nullptr) heldActor->maskSector = maskSector;
        if (status == kStatusStarted) SetPostureAndState(kPostureBody, 0);
    } else {
        status = sprite->PlayAnimation(order, 3, 10, false);
        if (status == kStatusStarted) {
            SetPostureAndState(kPostureObject, 0);
            // The saddle needs aligning only when the idle animation starts, not on each tick.
            SyncCarriedObject();
        }
    }
    if (orderKind == 217) {
        // Kind 217 is a timed wait: from moveState 2 it runs for two ticks and ends on the third.
        // Kind 0 has no counter and returns the animation's own status.
        if (moveState <= 0) return kStatusDone;
        --moveState;
    }
    return status;
}

int32_t MWBrannock::ExecuteCarryingMove(MWOrder* order)
{
    // This is a copy, because the base class moves the ground point during the call below.
    const VCGeoPoint2D before = sprite->groundPoint;
    const int32_t status = MWElementActorPC::ExecuteOrder(order);
    if (carriedObject != nullptr) {
        // The saddle is placed anew only if he really moved, but its animation and frame follow
        // him on each tick.
        if (sprite->groundPoint.x != before.x || sprite->groundPoint.y != before.y)
            carriedObject->PlaceAtActor(this, false);
        carriedObject->SetAnimationId(kCarriedSaddleAnimation);
        carriedObject->sprite->currentFrame = sprite->currentFrame;
        // Set after the base class has run, so the object posture holds whatever posture the walk
        // chose; without it the checks would no longer see a carried object.
        SetPostureAndState(kPostureObject, 1);
        if (status == kStatusDone) SetPostureAndState(kPostureObject, 0);
    }
    FollowWithBody(true);
    return status;
}

int32_t MWBrannock::ExecuteCarryingTurn()
{
    // Taken before the turn step, so the tick that completes the turn still reports running and
    // the next one reports the end.
    const bool turning = sprite->direction != sprite->targetDirection;
    sprite->TurnStepFast();
    // The posture picks the load. The casts give both links the common element type that the
    // conditional needs.
    MWElement* carried = sprite->posture == kPostureBody ? static_cast<MWElement*>(heldActor)
                                                         : static_cast<MWElement*>(carriedObject);
    if (carried != nullptr) {
        // The load gets the same goal and its own turn step, so it turns along with him.
        carried->sprite->targetDirection = sprite->targetDirection;
        carried->sprite->TurnStepFast();
    }
    return turning ? kStatusRunning : kStatusDone;
}
