// Orders of Fenwu's animal: walking, idling in place, eating a bait and attacking an NPC, with
// the step starts that give them; every other animal acts as any actor does.
#include "Elements/MWElementActorAnimal.h"

#include <memory>

#include "AI/MWOrder.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWFenwu.h"
#include "World/MWEngine.h"

namespace {

// A step becomes an order in StartAction, ExecuteOrder picks a handler by the order's kind, and
// the handler plays the animation and reacts to its start, loop point or end. Only subtype 7 takes
// this path; other animals go to the actor. The codes below serve as order kinds and animation
// codes, and the idle one also as the actionCode that counts when there is no order. An attack
// that ends with baits left queues the next walk and meal.
constexpr int32_t kOrderIdle = 74;
constexpr int32_t kOrderEat = 93;
constexpr int32_t kOrderAttack = 132;
// The NPC's behaviour event of an animal's attack.
constexpr int32_t kEventAttackedByAnimal = 30;
// The class of the eat and attack steps.
constexpr int32_t kCompanionPriority = 8;
// Direction changes of the idle turn by the drawn value 0 to 5; 6 and 7 turn every tick.
constexpr int32_t kIdleTurns[6] = {1, 2, 2, -2, -2, -1};
// The view's vertical squeeze, with which the animal faces a target.
constexpr float kDirectionYFactor = 0.57357645f;

// These kinds share ExecuteMoveOrder, which plays the walk for each of them whatever the kind asks
// for.
bool IsMovementKind(int32_t kind)
{
    switch (kind) {
    case 3:
    case 4:
    case 11:
    case 12:
    case 14:
    case 45:
    case 46:
    case 47:
    case 48:
    case 194: return true;
    default: return false;
    }
}

// Wraps within 16 directions: 15 plus 2 gives 17, kept as 1, and 0 minus 1 gives 15. The target
// direction follows, so no turn stays pending.
void TurnBy(MWSprite& sprite, int32_t delta)
{
    sprite.direction = static_cast<uint16_t>((sprite.direction + delta) & 15);
    sprite.targetDirection = sprite.direction;
}

} // namespace

int32_t MWElementActorAnimal::ExecuteOrder(MWOrder* order)
{
    if (subtype != 7) return MWElementActor::ExecuteOrder(order);
    // Without an order actionCode decides, which is how the animal idles after its last move or
    // its meal; the handlers must therefore accept a null order.
    const int32_t kind = order != nullptr ? order->kind : actionCode;
    MWOrder* next = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    if (IsMovementKind(kind)) return ExecuteMoveOrder(order, next);
    switch (kind) {
    case kOrderIdle: return ExecuteIdleOrder(order);
    case kOrderEat: return ExecuteEatOrder(order);
    case kOrderAttack: return ExecuteAttackOrder(order);
    default: return MWElementActor::ExecuteOrder(order);
    }
}

int32_t MWElementActorAnimal::ExecuteMoveOrder(MWOrder* order, MWOrder* nextOrder)
{
    if (order != nullptr && newOrder != 0) order->flagB = 0;
    sprite->TurnStep();
    const int32_t status =
        sprite->PlayAnimationMoving(order, nextOrder, MWActionCode::kWalk, 1, 0, false);
    if (status == kStatusStarted) SetPostureAndState(0, 1);
    if (status == kStatusDone) {
        SetPostureAndState(0, 0);
        // In a passage step the end of the move leads through the pending connection; avoidance is
        // switched on only when there is none and no order follows.
        if (GetCurrentCommand() == MWStepCommand::kPassage) {
            if (sprite->transitConnection != nullptr)
                PassThroughConnection(sprite->transitConnection, sprite->transitSide);
            else if (nextOrder == nullptr)
                sprite->avoidanceEnabled = 1;
        }
        if (currentStep != nullptr && currentStep->GetNext() == nullptr) actionCode = kOrderIdle;
    }
    return status;
}

// gIdleTurn outlives the call and is drawn anew only at a loop point. A draw of 3 turns the animal
// by -2 once; a draw of 6 turns it by 1 on this and each later idle call until the next loop
// point.
int32_t MWElementActorAnimal::ExecuteIdleOrder(MWOrder* order)
{
    const int32_t status = sprite->PlayAnimation(order, kOrderIdle, 1, false);
    if (status == MWSprite::kPlayLoopPoint) {
        gIdleTurn = ShellRand() & 7;
        if (gIdleTurn < 6) TurnBy(*sprite, kIdleTurns[gIdleTurn]);
    }
    if (gIdleTurn == 6) TurnBy(*sprite, 1);
    if (gIdleTurn == 7) TurnBy(*sprite, -1);
    return status;
}

int32_t MWElementActorAnimal::ExecuteEatOrder(MWOrder* order)
{
    const int32_t status = sprite->PlayAnimation(order, kOrderEat, 0, false);
    // The bait is used up only when the animation ends, so a meal broken off earlier leaves it in
    // the list.
    if (status == MWSprite::kPlayEnded) {
        MWElement* bait = order != nullptr ? order->target : nullptr;
        if (bait != nullptr) {
            const int32_t at = baitList.IndexOf(bait, true);
            if (at >= 0) baitList.RemoveAt(at);
            if (MWEngine* engine = MWEngine::Instance()) engine->DeactivateElement(bait);
        }
        actionCode = kOrderIdle;
    }
    return status;
}

int32_t MWElementActorAnimal::ExecuteAttackOrder(MWOrder* order)
{
    MWElement* target = order != nullptr ? order->target : nullptr;
    // The target is tested only while the order is new: a missing, inactive, dead or stunned one
    // ends the order before any animation or event. One that falls later does not stop the attack.
    if (newOrder != 0) {
        const auto* human = dynamic_cast<const MWElementActorHuman*>(target);
        if (target == nullptr || target->active == 0 ||
            target->sprite->posture == MWPositionInterface::kPostureDead ||
            (human != nullptr && human->stunned != 0))
            return kStatusDone;
    }
    const int32_t status = sprite->PlayAnimation(order, kOrderAttack, 0, false);
    if (status == MWSprite::kPlayStarted) {
        if (auto* npc = dynamic_cast<MWElementActorNPC*>(target))
            npc->PostEvent(kEventAttackedByAnimal);
    }
    if (status == MWSprite::kPlayEnded) {
        // Baits come before the way back: only with an empty list does the animal return to Fenwu.
        if (baitList.IsEmpty()) {
            const MWEngine* engine = MWEngine::Instance();
            const MWFenwu* fenwu = engine != nullptr ? engine->fenwu : nullptr;
            if (fenwu != nullptr)
                ReturnToFenwu(fenwu->GetAttachPoint().VectorFrom(fenwu->sprite->groundPoint)
                                  .Length());
        } else {
            GoToNearestBait();
        }
    }
    return status;
}

// Queues a walk to the nearest bait and an eat step. Returns false, with nothing queued, when no
// bait has a sprite, the walk cannot be built or there is no manager.
bool MWElementActorAnimal::GoToNearestBait()
{
    if (baitList.IsEmpty()) return false;
    MWElement* nearest = nullptr;
    float best = 0.0f;
    const VCGeoPoint2D& here = sprite->groundPoint;
    for (int32_t i = 0; i < static_cast<int32_t>(baitList.GetCount()); ++i) {
        MWElement* bait = *baitList.GetAt(i);
        if (bait == nullptr || bait->sprite == nullptr) continue;
        // Squared distances are enough to compare: offsets (3,4) and (6,0) give 25 and 36, so the
        // first wins. On a tie the earlier bait stays.
        const float d = bait->sprite->groundPoint.VectorFrom(here).SquaredLength();
        if (nearest == nullptr || d < best) {
            nearest = bait;
            best = d;
        }
    }
    if (nearest == nullptr) return false;
    const MWSprite& at = *nearest->sprite;
    auto sequence = std::make_unique<MWSequence>();
    uint16_t counter = 1;
    if (!sequence->BuildGoTo(&counter, this, MWActionCode::kWalk, here, sprite->motionArea,
                             sprite->layer, at.groundPoint, at.motionArea, at.layer, nearest,
                             sprite->DistanceToHotPoint(kOrderEat), 0, 0))
        return false;
    auto* eat = new MWSequenceElement;
    eat->SetTargetAction(counter++, MWStepCommand::kCompanionActionOnObject, this, nearest,
                         MWActionCode::kFromCommand, 0.0f);
    eat->AppendTo(*sequence);
    MWSequenceManager* manager =
        sequenceManager != nullptr ? sequenceManager : MWSequenceManager::gInstance;
    if (manager == nullptr) return false;
    // Until this release the unique_ptr frees the sequence on a failed return.
    manager->AddSequence(sequence.release());
    return true;
}

void MWElementActorAnimal::StartAction(MWSequenceElement* step, int32_t code)
{
    // With kStepCommand the step's own command decides; any other code takes its place.
    const int32_t command = code == kStepCommand ? step->command : code;
    if (command != MWStepCommand::kCompanionActionOnObject &&
        command != MWStepCommand::kCompanionActionOnPerson) {
        MWElementActor::StartAction(step, code);
        return;
    }
    auto* order = new MWOrder;
    order->target = step->target;
    if (command == MWStepCommand::kCompanionActionOnObject) {
        order->kind = kOrderEat;
        order->flagC = 1;
    } else {
        order->kind = kOrderAttack;
        order->flagC = 0;
        if (step->target != nullptr && step->target->sprite != nullptr) {
            // The vertical part is scaled before the direction is taken: an offset of (10,10)
            // becomes about (10,5.74).
            VCGeoVector2D towards = step->target->sprite->groundPoint.VectorFrom(sprite->groundPoint);
            towards.y *= kDirectionYFactor;
            sprite->direction = static_cast<uint16_t>(towards.GetDirection16(1.0f) & 15);
            sprite->targetDirection = sprite->direction;
        }
    }
    step->AddOrder(order);
}

int32_t MWElementActorAnimal::OrderPriority(const MWSequenceElement* step)
{
    if (step->command == MWStepCommand::kCompanionActionOnObject ||
        step->command == MWStepCommand::kCompanionActionOnPerson)
        return kCompanionPriority;
    return MWElementActor::OrderPriority(step);
}

void MWElementActorAnimal::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                                uint32_t& postureCode, uint32_t& stanceCode)
{
    // The companion's own actions ask for nothing: the codes stay as they are.
    if (step->command == MWStepCommand::kCompanionActionOnObject ||
        step->command == MWStepCommand::kCompanionActionOnPerson)
        return;
    MWElementActor::GetOrderRequirements(step, stateCode, postureCode, stanceCode);
}

// Passes straight on; for subtype 7 ExecuteMoveOrder plays the walk without coming through here.
int32_t MWElementActorAnimal::AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    return MWElementActor::AnimateMove(order, nextOrder, moveCode);
}

int32_t MWElementActorAnimal::AnimateStand(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    return MWElementActor::AnimateStand(order, nextOrder, moveCode);
}
