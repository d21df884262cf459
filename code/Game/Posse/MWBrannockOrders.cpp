// The orders Brannock's steps become, his walk and stand while he carries a body or a saddle,
// and the body dropped at his feet.
#include "Posse/MWBrannock.h"

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"

namespace {

using S = MWSequenceElement;

// These two postures pick the carrying branches in AnimateMove and AnimateStand: 11 plays
// animation 42, 12 plays animation 3. With another posture both methods hand over to the base
// class.
constexpr int32_t kPostureBody = 11;
constexpr int32_t kPostureObject = 12;
// The animation whose hot point is where a body is laid down.
constexpr uint32_t kLayDownAnimation = 43;
// A picked-up item shows this animation while it is held.
constexpr uint32_t kHeldAnimation = 123;
// A carried saddle's animation.
constexpr uint32_t kCarriedSaddleAnimation = 108;
// The body lands turned by this much against him.
constexpr int32_t kBodyTurn = 4;

} // namespace

// The command comes from the step when code is kStepCommand; otherwise code is itself the command.
// Most cases queue an order through NewOrder, a few end the step at once, and unlisted commands go
// to the base class.
void MWBrannock::StartAction(MWSequenceElement* step, int32_t code)
{
    const bool fromStep = code == kStepCommand;
    const int32_t command = fromStep ? step->command : code;
    const bool lying = sprite->posture == MWPositionInterface::kPostureLying;
    switch (command) {
    case 29:
        MWElementActorPC::StartAction(step, code);
        // The mask wraps valueA into the sixteen directions 0 to 15, so 18 becomes 2. The body is
        // given its direction after the base class has started his own action.
        if (heldActor != nullptr)
            heldActor->sprite->targetDirection = static_cast<uint16_t>(step->valueA & 15);
        return;
    case 79: {
        MWOrder* order = NewOrder(step, 41, true);
        MWElement* target = step->target;
        if (target != nullptr) order->point = target->sprite->groundPoint;
        // The cast yields null for a missing target as well as for one that is not an NPC, so the
        // npc test below covers both.
        auto* npc = dynamic_cast<MWElementActorNPC*>(target);
        // A body lifted with the dagger in it carries the dagger along.
        if (step->stepIndex == 0 && npc != nullptr && npc->attachedProjectile != nullptr &&
            dagger != nullptr) {
            dagger->PlaceAtActor(npc, true);
            dagger->SetAnimationId(kHeldAnimation);
            dagger->target = nullptr;
            npc->AttachProjectile(nullptr);
        }
        return;
    }
    case 80: StartPutDownBody(step, fromStep); return;
    case 89: {
        // The order of the tests matters: the cast result is read without a null check, so
        // IsHuman() has to be true first. A missing or non-human target gets order 35, as does a
        // human who is not stunned.
        const bool stunnedHuman = step->target != nullptr && step->target->IsHuman() &&
                                  dynamic_cast<MWElementActorHuman*>(step->target)->stunned != 0;
        NewOrder(step, stunnedHuman ? 111 : 35, false)->target = step->target;
        linkedActor = step->target;
        return;
    }
    case 90: {
        MWOrder* order = NewOrder(step, lying ? 251 : 38, true);
        order->point = step->point;
        // The countdown is read from currentStep when there is one, while the order's point comes
        // from the step passed in.
        const MWSequenceElement* current = currentStep != nullptr ? currentStep : step;
        if (watch != nullptr) watch->watchCountdown = current->valueA;
        return;
    }
    case 91: NewOrder(step, lying ? 250 : 39, false); return;
    case 92:
    case 93:
        // With no dagger in hand there is nothing to play, so the step ends here and no order is
        // made.
        if (holdsDagger == 0)
            step->SetState(S::kEnded, S::kCarryToNextGroup);
        else
            NewOrder(step, command == 92 ? 181 : 182, false);
        return;
    case 94:
        NewOrder(step, 203, false)->target = step->target;
        // Both direction fields get the same value, so he faces the target at once and has no turn
        // pending.
        if (step->target != nullptr)
            sprite->direction = sprite->targetDirection = static_cast<uint16_t>(
                step->target->sprite->groundPoint.VectorFrom(sprite->groundPoint)
                    .GetDirection16(1.0f) &
                15);
        return;
    case 95: NewOrder(step, lying ? 253 : 39, true); return;
    case 96: NewOrder(step, 39, true); return;
    case 97: {
        MWOrder* order = NewOrder(step, 123, true);
        // When the command was passed directly as code, only the order is made; the target, the
        // horse and his facing are left alone.
        if (!fromStep) return;
        order->target = step->target;
        if (step->target != nullptr) {
            // The horse waits, held, to be saddled.
            if (auto* mount = dynamic_cast<MWElementActorHorse*>(step->target)) mount->parked = 1;
            sprite->direction = sprite->targetDirection = static_cast<uint16_t>(
                step->target->sprite->groundPoint.VectorFrom(sprite->groundPoint)
                    .GetDirection16(1.0f) &
                15);
        }
        return;
    }
    case 98: NewOrder(step, 147, true)->target = step->target; return;
    default: MWElementActorPC::StartAction(step, code); return;
    }
}

void MWBrannock::StartPutDownBody(MWSequenceElement* step, bool fromStep)
{
    if (heldActor == nullptr) {
        step->SetState(S::kEnded, S::kCarryToNextGroup);
        return;
    }
    VCGeoPoint2D point =
        sprite->topLeft.Plus(sprite->GetRowHotPoint(kLayDownAnimation, sprite->direction));
    // Failing to find a place ends the step only if the command came from it and its priority is 0
    // or above 5. Priority 3 still gets its order, as does a command passed directly; priority 6
    // ends here.
    if (!FindDropPlace(*heldActor, point) && fromStep &&
        (step->priority == 0 || step->priority > 5)) {
        step->SetState(S::kEnded, S::kCarryToNextGroup);
        return;
    }
    NewOrder(step, 43, true)->point = point;
}

// Lays the body down at once, without an order. It never refuses: if no place is found, his own
// ground point is used. Clearing heldActor last makes a second call do nothing.
void MWBrannock::DropHeldItem()
{
    if (heldActor == nullptr) return;
    VCGeoPoint2D point =
        sprite->topLeft.Plus(sprite->GetRowHotPoint(kLayDownAnimation, sprite->direction));
    if (!FindDropPlace(*heldActor, point)) point = sprite->groundPoint;
    PutDownHeldActor(*heldActor, point, kBodyTurn);
    heldActor = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Walking and standing while carrying

void MWBrannock::SyncCarriedObject()
{
    // Call this after his own sprite has been updated, because the saddle takes its place and
    // frame from him. Copying the frame keeps the two animations in step.
    if (carriedObject == nullptr) return;
    carriedObject->PlaceAtActor(this, false);
    carriedObject->SetAnimationId(kCarriedSaddleAnimation);
    carriedObject->sprite->SetAnimationRow(kCarriedSaddleAnimation, 0);
    carriedObject->sprite->currentFrame = sprite->currentFrame;
}

void MWBrannock::FollowWithBody(bool copyMaskSector)
{
    if (heldActor == nullptr) return;
    heldActor->PlaceAtActor(this, false);
    heldActor->sprite->SetDepthNear(this, false);
    if (copyMaskSector) heldActor->maskSector = maskSector;
}

// Codes other than 195, 196 and 197 return kStatusWaiting and change nothing. Code 197, and every
// posture other than the two carrying ones, is left to the base class.
int32_t MWBrannock::AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    if (moveCode != 195 && moveCode != 196 && moveCode != 197) return kStatusWaiting;
    const int32_t posture = sprite->posture;
    if (moveCode == 197 || (posture != kPostureBody && posture != kPostureObject))
        return MWElementActorPC::AnimateMove(order, nextOrder, moveCode);
    sprite->TurnStep();
    if (posture == kPostureBody) {
        const int32_t status = sprite->PlayAnimationMoving(order, nextOrder, 42, 1, 0, false);
        // This must come after PlayAnimationMoving, which may move him; placed earlier, the body
        // would trail one update behind.
        FollowWithBody(false);
        return status;
    }
    const VCGeoPoint2D before = sprite->groundPoint;
    const int32_t status = sprite->PlayAnimationMoving(order, nextOrder, 3, 1, 0, false);
    // The saddle and the state are touched only if this update really moved him. State 1 stands
    // for moving here, and AnimateStand sets it back to 0.
    if (sprite->groundPoint.x != before.x || sprite->groundPoint.y != before.y) {
        SyncCarriedObject();
        SetPostureAndState(kPostureObject, 1);
    }
    return status;
}

int32_t MWBrannock::AnimateStand(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    if (sprite->posture == kPostureBody) return sprite->PlayAnimation(order, 42, 11, false);
    if (sprite->posture == kPostureObject) {
        const int32_t status = sprite->PlayAnimation(order, 3, 11, false);
        // The saddle is placed again when the standing animation starts, not on every call, since
        // standing does not shift him.
        if (status == kStatusStarted) {
            SetPostureAndState(kPostureObject, 0);
            SyncCarriedObject();
        }
    }
    return MWElementActorPC::AnimateStand(order, nextOrder, moveCode);
}
