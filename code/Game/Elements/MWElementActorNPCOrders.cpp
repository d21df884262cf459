// The NPC's orders: where its priorities, requirements, step starts and order kinds depart from
// the human's, the sequence commands it carries out itself and what it tells its behaviour when
// a step ends.
#include "Elements/MWElementActorNPC.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWArtificialMalignity.h"
#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Common/IsOneOf.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Platform/ShellRandom.h"
#include "ScriptAPI/CurrentScriptElement.h"
#include "ScriptAPI/ScriptEventCall.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"

#include <algorithm>
#include <initializer_list>

namespace {

using S = MWSequenceElement;

constexpr const char* kNPCOrdersSource = "code/Game/Elements/MWElementActorNPCOrders.cpp";
constexpr const char* kUnscriptedEvent = "Sending an custom event to a non scripted NPC";

// All three composite codes below carry this bit: 0x2001, 0x4001 and 0x4109 each have bit 0 set.
// CheckPostureRequirement tests the bits one by one, so a composite without it would count as "no
// posture asked for". None of the three includes 0x020 or 0x200, so they make a kneeling or lying
// NPC get up first.
constexpr uint32_t kNeeded = 0x001;
constexpr uint32_t kMayStayKneeling = 0x020;
constexpr uint32_t kMayStayLying = 0x200;
constexpr uint32_t kStateNeeded = 0x2001;
constexpr uint32_t kPostureNeeded = 0x4001;
constexpr uint32_t kPostureWalking = 0x4109;

// Postures with rules of their own for the NPC.
constexpr int32_t kPostureKneeling = 10;
constexpr int32_t kPostureSeven = 7;
// The actor state of an NPC that is held.
constexpr int32_t kStateHeld = 6;

// Orders the NPC's starts and requirements put in.
constexpr int32_t kOrderStandUp = 34;
// Order kinds, postures and animations are numbered separately: order 10 is this one, while
// posture 10 is kneeling.
constexpr int32_t kOrderRise = 10;
// The idle action of a knocked-down NPC.
constexpr int32_t kLyingKnockedDown = 211;
// The look state a stuck projectile takes when it goes back to being carried by the NPC.
constexpr uint32_t kCarriedProjectileAnimation = 113;
// The blow a knocked-down step deals when its parameter asks for one.
constexpr int32_t kKnockDownBlow = 20;
constexpr int32_t kBlowRequested = -1;
// The stone an NPC throws, and its throw.
constexpr uint16_t kStoneSubtype = 15;
constexpr uint32_t kThrowAnimation = 124;
constexpr float kThrowReach = 200.0f;
constexpr float kThrowApex = 40.0f;
constexpr float kThrowFactor = 0.6f;
// The fall of a knocked-down NPC in a building: a base length and a random part in steps.
constexpr float kFallBase = 10.0f;
constexpr float kFallStep = 3.125f;
// The range ramp from which order 208 walks off instead of standing.
constexpr uint16_t kWalkOffRamp = 150;
// Events the orders give the behaviour.
constexpr int32_t kEventFreed = 15;

// Both ends belong to the range.
bool InRange(int32_t value, int32_t first, int32_t last) { return value >= first && value <= last; }

// A new order of the kind appended to the step; its one-shot byte cleared unless kept.
MWOrder* AddOrder(S* step, int32_t kind, bool keepOneShot = false)
{
    auto* order = new MWOrder;
    order->kind = kind;
    if (!keepOneShot) order->flagC = 0;
    step->AddOrder(order);
    return order;
}

// Goes before the orders the step already has, so the posture is changed before the step's own
// work. Unlike AddOrder it leaves flagC as the constructor set it.
void PutInFront(S* step, int32_t kind)
{
    auto* order = new MWOrder;
    order->kind = kind;
    step->AddOrderFront(order);
}

// The commands a held or stunned NPC lying down still takes.
bool IsTakenWhileHelpless(int32_t command)
{
    // 162 has to be in this list, or an NPC that is held or stunned on the ground would refuse the
    // knock-down step.
    return InRange(command, 32, 34) || InRange(command, 45, 49) ||
           IsOneOf(command, {59, 60, 69, 162}) || InRange(command, 164, 168) || command == 170;
}

bool IsInBuilding(const MWSprite& sprite)
{
    // A sprite without a motion area counts as being outside.
    return sprite.motionArea != nullptr &&
           (sprite.motionArea->kindBits & MWSector::kKindBuilding) != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Priority and requirements

int32_t MWElementActorNPC::OrderPriority(const MWSequenceElement* step)
{
    // A priority set on the step wins; the ranking by command applies just to steps that leave it
    // to the actor.
    if (step->priority != S::kPriorityByActor) return step->priority;
    const int32_t command = step->command;
    // 8 is also the class InterruptActions hands to CancelSequence, so moving a command in or out
    // of this group changes how an interruption treats it. 157 and 162 are ranked apart from it,
    // at 7 and 3.
    if (command == 131 || InRange(command, 149, 156) || InRange(command, 158, 161) ||
        command == 163 || command == 164)
        return 8;
    if (command == 157) return 7;
    if (command == 162) return 3;
    return MWElementActorHuman::OrderPriority(step);
}

// The results go out through the references. The NPC's own branches leave stanceCode as the caller
// set it, and command 162 leaves all three, so the caller has to give them starting values.
void MWElementActorNPC::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                             uint32_t& postureCode, uint32_t& stanceCode)
{
    const int32_t command = step->command;
    if (InRange(command, 23, 26)) {
        stateCode = kStateNeeded;
        postureCode = kPostureWalking;
    } else if (IsOneOf(command, {58, 131, 153, 154}) || InRange(command, 156, 159)) {
        stateCode = kStateNeeded;
        postureCode = kPostureNeeded;
    } else if (command != 162) {
        MWElementActorHuman::GetOrderRequirements(step, stateCode, postureCode, stanceCode);
    }
}

// False refuses the step. True accepts it, if need be with an order put in front that brings the
// NPC out of its present posture.
bool MWElementActorNPC::CheckPostureRequirement(uint32_t code, MWSequenceElement* step)
{
    const bool needed = (code & kNeeded) != 0;
    switch (sprite->posture) {
    case MWPositionInterface::kPostureLying:
        // Tested before the need for a posture, so a helpless NPC on the ground refuses even a
        // step that asks for none, unless its command is on the list.
        if ((actorState == kStateHeld || stunned != 0) && !IsTakenWhileHelpless(step->command))
            return false;
        if (!needed || (code & kMayStayLying) != 0) return true;
        PutInFront(step, kOrderStandUp);
        // StartAction reads this field as its sub-code, so a step started after this takes the
        // branches for 0: a reload, for instance, gets order 136 and not 137.
        step->acceptPosture = 0;
        return true;
    case kPostureSeven:
        // Order 10 serves both postures: OrderRise ends it within one call from posture 7 and
        // plays a full animation from kneeling. The 0x020 exemption is for kneeling and has no
        // effect here.
        if (needed) PutInFront(step, kOrderRise);
        return true;
    case kPostureKneeling:
        if (needed && (code & kMayStayKneeling) == 0) PutInFront(step, kOrderRise);
        return true;
    default: return MWElementActorHuman::CheckPostureRequirement(code, step);
    }
}

// ---------------------------------------------------------------------------------------------
// Starting a step

void MWElementActorNPC::StartAction(MWSequenceElement* step, int32_t code)
{
    // Remembered because code is overwritten on the next line. The human's version must still
    // receive kStepCommand when the step's own command was meant, and the explicit code otherwise.
    const bool ownCommand = code == kStepCommand;
    if (ownCommand) code = step->command;
    const int32_t subCode = step->acceptPosture;
    switch (code) {
    case MWStepCommand::kStanceChange:
        if (subCode == 0 || InRange(subCode, 10, 12)) {
            // Asked for explicitly, the stance is taken at once.
            AddOrder(step, 27, !ownCommand);
            return;
        }
        if (subCode == 4) {
            // Nothing to play for sub-code 4: the step is finished without getting an order.
            step->SetState(S::kDone, 0);
            return;
        }
        break;
    case MWStepCommand::kHumanAction67: AddOrder(step, 205); return;
    case MWStepCommand::kReload:
        if (subCode == 0 || subCode == 10) {
            AddOrder(step, subCode == 0 ? 136 : 137);
            return;
        }
        break;
    case MWStepCommand::kLeaveWeaponStance: {
        // A null target or one that is not an object gives null here, and the step goes on to the
        // human's start.
        const auto* object = dynamic_cast<const MWElementObject*>(step->target);
        if (object != nullptr && object->subtype == 4) {
            AddOrder(step, 29);
            return;
        }
        break;
    }
    case 131: AddOrder(step, 44); return;
    case 153:
        AddOrder(step, 103);
        // The count becomes the number of calls the gesture lasts; OrderCountedGesture counts it
        // down.
        moveState = step->count;
        return;
    case 154: AddOrder(step, 1); return;
    // The direction to turn to stays in the step's count, where OrderTurn picks it up.
    case 156: AddOrder(step, 13); return;
    case 157:
        if (subCode != 0) break;
        AddOrder(step, 105);
        return;
    case 160:
        if (subCode != 0) break;
        AddOrder(step, 225);
        return;
    case 162:
        active = 1;
        AddOrder(step, 204);
        // The count has two uses for this command: -1 asks for the blow here, and
        // ExecuteKnockDownOrder reads the same field as the direction of a fall from a doorway.
        if (step->count == kBlowRequested) ReceiveBlow(kKnockDownBlow, step->target, 0);
        return;
    default: break;
    }
    MWElementActorHuman::StartAction(step, ownCommand ? kStepCommand : code);
}

// ---------------------------------------------------------------------------------------------
// Carrying the orders out

namespace {

void ResetAnimation(MWSprite& sprite) { sprite.currentAnimation = MWSprite::kAnimationCount; }

// A projectile stuck in the NPC flies with it again, carried where the NPC is.
void CarryStuckProjectile(MWElementActorNPC& npc)
{
    auto* projectile = dynamic_cast<MWElementProjectile*>(npc.attachedProjectile);
    if (projectile == nullptr) return;
    projectile->flying = 1;
    projectile->SetAnimationId(kCarriedProjectileAnimation);
    projectile->PlaceAtActor(&npc, false);
}

// Gives the first projectile of the stone's subtype in the engine's list, or null. A throw
// therefore reuses an element that already exists in the level and does not create one.
MWElementProjectile* FindStone()
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return nullptr;
    for (MWElement* element : engine->elementList) {
        auto* stone = dynamic_cast<MWElementProjectile*>(element);
        if (stone != nullptr && stone->subtype == kStoneSubtype) return stone;
    }
    return nullptr;
}

} // namespace

// The dispatcher: a table of order kind → handler; kinds not in it are the human's.

int32_t MWElementActorNPC::ExecuteOrder(MWOrder* order)
{
    // Without an order the NPC goes on with actionCode, so the value a handler leaves there
    // chooses what runs next. OrderTurn leaves 13, which leads back to OrderTurn; the knock-down
    // leaves 211, which has no row and goes to the human.
    const int32_t kind = order != nullptr ? order->kind : actionCode;
    MWOrder* next = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    if (const OrderHandler handler = FindOrderHandler(kind))
        return handler(*this, OrderCall{order, next, kind});
    return MWElementActorHuman::ExecuteOrder(order);
}

MWElementActorNPC::OrderHandler MWElementActorNPC::FindOrderHandler(int32_t kind)
{
    using Self = MWElementActorNPC;
    using Call = OrderCall;
    struct Row {
        int32_t kind;
        OrderHandler handler;
    };
    // Kinds that share a handler are told apart by call.kind. A kind may stand here once: the
    // search below stops at the first match, so a second row for it would have no effect.
    static constexpr Row kRows[] = {
        {0, [](Self& s, const Call& c) { return s.OrderStand(c); }},
        {1, [](Self& s, const Call& c) { return s.OrderPostureSeven(c); }},
        {2, [](Self& s, const Call& c) { return s.OrderGesture(c); }},
        {3, [](Self& s, const Call& c) { return s.OrderWalk(c); }},
        {6, [](Self& s, const Call& c) { return s.OrderKneel(c); }},
        {10, [](Self& s, const Call& c) { return s.OrderRise(c); }},
        {13, [](Self& s, const Call& c) { return s.OrderTurn(c); }},
        {33, [](Self& s, const Call& c) { return s.OrderDieKeepingProjectile(c); }},
        {44, [](Self& s, const Call& c) { return s.ExecuteThrowOrder(c.order); }},
        {87, [](Self& s, const Call& c) { return s.OrderPickUp(c); }},
        {103, [](Self& s, const Call& c) { return s.OrderCountedGesture(c); }},
        {105, [](Self& s, const Call& c) { return s.OrderAnimation105(c); }},
        {207, [](Self& s, const Call& c) { return s.OrderAnimation105(c); }},
        {225, [](Self& s, const Call& c) { return s.OrderAnimation105(c); }},
        {108, [](Self& s, const Call& c) { return s.OrderHeldByCarrier(c); }},
        {109, [](Self& s, const Call& c) { return s.OrderHeldByCarrier(c); }},
        {110, [](Self& s, const Call& c) { return s.OrderHeldByCarrier(c); }},
        {117, [](Self& s, const Call& c) { return s.OrderStayKneeling(c); }},
        {139, [](Self& s, const Call& c) { return s.OrderLieHeld(c); }},
        {204, [](Self& s, const Call& c) { return s.ExecuteKnockDownOrder(c.order); }},
        {205, [](Self& s, const Call& c) { return s.OrderStoopAWhile(c); }},
        {206, [](Self& s, const Call& c) { return s.OrderFreeCaptive(c); }},
        {208, [](Self& s, const Call& c) { return s.OrderResumeAttention(c); }},
        {228, [](Self& s, const Call& c) { return s.OrderKneelAWhile(c); }},
        {268, [](Self& s, const Call& c) { return s.OrderKillLyingKeepingProjectile(c); }},
    };
    for (const Row& row : kRows)
        if (row.kind == kind) return row.handler;
    return nullptr;
}

// The status is passed through unchanged, so this can wrap a play call. The posture changes in the
// call that reports the start, not at the end of the animation: a kneeling NPC has posture 10
// while it is still going down.
int32_t MWElementActorNPC::PostureWhenStarted(int32_t status, int32_t posture)
{
    if (status == kStatusStarted) SetPostureAndState(posture, 0);
    return status;
}

// ---------------------------------------------------------------------------------------------
// Standing, kneeling and turning

int32_t MWElementActorNPC::OrderStand(const OrderCall& call)
{
    return PostureWhenStarted(PlayOrderAnimation(call, 0, alertState != 0 ? 11 : 4), 0);
}

int32_t MWElementActorNPC::OrderPostureSeven(const OrderCall& call)
{
    // The animation's status is dropped: the posture is taken at once and the order lasts a single
    // call.
    PlayOrderAnimation(call, 1, 12);
    SetPostureAndState(7, 0);
    return kStatusDone;
}

int32_t MWElementActorNPC::OrderGesture(const OrderCall& call)
{
    const int32_t status = PostureWhenStarted(PlayOrderAnimation(call, 2, 0), 0);
    if (status == kStatusDone) ResetAnimation(*sprite);
    return status;
}

int32_t MWElementActorNPC::OrderWalk(const OrderCall& call)
{
    // The body is turned one step before the animation moves it, so an NPC can walk and turn
    // together.
    sprite->TurnStep();
    return ExecuteWalkOrder(call.order, call.next, 3, 1);
}

int32_t MWElementActorNPC::OrderKneel(const OrderCall& call)
{
    sprite->TurnStepFast();
    return PostureWhenStarted(PlayOrderAnimation(call, 6, 0), 10);
}

int32_t MWElementActorNPC::OrderRise(const OrderCall& call)
{
    if (sprite->posture == kPostureSeven) {
        PlayOrderAnimation(call, 0, 11);
        SetPostureAndState(0, 0);
        return kStatusDone;
    }
    sprite->TurnStepFast();
    const int32_t status = PostureWhenStarted(PlayOrderAnimation(call, 10, 0), 0);
    if (status == kStatusDone) ResetAnimation(*sprite);
    return status;
}

int32_t MWElementActorNPC::OrderTurn(const OrderCall& call)
{
    MWSequenceElement* step = currentStep;
    // The direction is taken in the first call of the order; the later calls just go on turning
    // towards it.
    if (call.order != nullptr && newOrder != 0 && step != nullptr)
        sprite->SetDirection(static_cast<uint16_t>(step->count));
    const bool turning = sprite->TurnStep();
    // Mode 11 while the turn lasts. Once it is finished, mode 0 lets an order play to its end, and
    // mode 12 serves the idle call that has no order.
    const int32_t mode = turning ? 11 : (call.order != nullptr ? 0 : 12);
    const int32_t status = PostureWhenStarted(PlayOrderAnimation(call, 13, mode), 0);
    // Keeps the NPC in this handler after the order is gone, because ExecuteOrder falls back on
    // actionCode.
    if (status == kStatusDone) actionCode = 13;
    return status;
}

int32_t MWElementActorNPC::OrderStayKneeling(const OrderCall& call)
{
    sprite->TurnStepFast();
    return PostureWhenStarted(PlayOrderAnimation(call, 7, 12), 10);
}

int32_t MWElementActorNPC::OrderKneelAWhile(const OrderCall& call)
{
    const int32_t status = PostureWhenStarted(PlayOrderAnimation(call, 7, 11), 10);
    // The counter ends the order whatever the animation reports. From 5 it goes 4, 3, 2, 1, and
    // the fourth call is done.
    return --moveState <= 1 ? kStatusDone : status;
}

int32_t MWElementActorNPC::OrderCountedGesture(const OrderCall& call)
{
    const int32_t status = PostureWhenStarted(PlayOrderAnimation(call, 103, 8), 0);
    // Ends when the counter reaches 0, unlike OrderKneelAWhile, which stops at 1. A count of 3
    // goes 2, 1, 0, and the third call is done.
    if (--moveState > 0) return status;
    ResetAnimation(*sprite);
    return kStatusDone;
}

int32_t MWElementActorNPC::OrderAnimation105(const OrderCall& call)
{
    // LookBehind and RestoreLookState rewrite the kind of the running order, from 105 to 207 and
    // then to 208. The next call then comes in with the new kind, or goes to OrderResumeAttention
    // for 208.
    const int32_t kind = call.kind;
    if (kind == 225) return PostureWhenStarted(PlayOrderAnimation(call, 105, 8), 0);
    // Kinds 105 and 207 wait here until the NPC stands; 225 has already been played, whatever the
    // posture.
    if (sprite->posture != 0) return kStatusRunning;
    // LookBehind set the opposite direction; these steps carry the body round to it.
    if (kind == 207) sprite->TurnStep();
    int32_t status = PlayOrderAnimation(call, 105, kind == 105 ? 8 : 12);
    // If animation 105 cannot be played, animation 0 stands in for it, so the watch goes on and
    // does not fail.
    if (status == kStatusFailed) status = PlayOrderAnimation(call, 0, 11);
    return kind == 105 ? PostureWhenStarted(status, 0) : status;
}

int32_t MWElementActorNPC::OrderResumeAttention(const OrderCall& call)
{
    if (sprite->posture != 0) return kStatusDone;
    // A ramp of 149 plays animation 0, one of 150 plays animation 3. The 500 that Distract sets
    // for a charmed NPC without composure therefore gives 3.
    PlayOrderAnimation(call, vision.wakeUpRamp < kWalkOffRamp ? 0 : 3, 0);
    // The order lasts as long as the turn back to the saved direction. Clearing actionCode and
    // attentionDiverted has to wait for its end, since AlertToEvent holds the alarm look back
    // while attention is diverted.
    if (sprite->TurnStep()) return kStatusRunning;
    actionCode = 0;
    attentionDiverted = 0;
    return kStatusDone;
}

// ---------------------------------------------------------------------------------------------
// Picking up, holding and being held

int32_t MWElementActorNPC::OrderPickUp(const OrderCall& call)
{
    MWSequenceElement* step = currentStep;
    const int32_t status = PostureWhenStarted(PlayOrderAnimation(call, 87, 0), 10);
    if (status == kStatusDone) {
        // Stands the NPC up again after the kneeling posture it took at the start.
        SetPostureAndState(0, 0);
    } else if (MWElement* picked = step != nullptr ? step->target : nullptr) {
        // Happens in the calls before the last, from the first one on, so the object is already
        // gone while the animation still plays. The NPCs drop it before the engine deactivates it.
        RemoveElementFromNPCs(picked);
        if (MWEngine* engine = MWEngine::Instance()) engine->DeactivateElement(picked);
    }
    return status;
}

int32_t MWElementActorNPC::OrderStoopAWhile(const OrderCall& call)
{
    MWSequenceElement* step = currentStep;
    const int32_t status = PlayOrderAnimation(call, 87, orderStatus == 0 ? 10 : 0);
    if (status == kStatusStarted) {
        // The count says how long the NPC stays down. With 3, the three calls after the start
        // report running whatever the animation says, unless it is done; after that its own status
        // comes through.
        moveState = step != nullptr ? step->count : 0;
        SetPostureAndState(10, 0);
        return status;
    }
    if (status == kStatusDone) {
        SetPostureAndState(0, 0);
        return status;
    }
    if (moveState != 0) {
        --moveState;
        return kStatusRunning;
    }
    return status;
}

int32_t MWElementActorNPC::OrderFreeCaptive(const OrderCall& call)
{
    MWSequenceElement* step = currentStep;
    const int32_t status = PlayOrderAnimation(call, 87, 0);
    if (status == kStatusDone) {
        ResetAnimation(*sprite);
        SetPostureAndState(0, 0);
        return status;
    }
    auto* held = step != nullptr ? dynamic_cast<MWElementActor*>(step->target) : nullptr;
    // State 6 is the one OrderLieHeld sets; an actor in another state is left alone. The idle
    // action is set for a held actor of whatever kind, the event goes to an NPC.
    if (held != nullptr && held->actorState == kStateHeld) {
        held->actionCode = kLyingKnockedDown;
        if (auto* npc = dynamic_cast<MWElementActorNPC*>(held)) npc->PostEvent(kEventFreed);
    }
    return status;
}

int32_t MWElementActorNPC::OrderHeldByCarrier(const OrderCall& call)
{
    // A projectile stuck in the NPC stops flying while it is held; CarryStuckProjectile sets it
    // flying again at a death.
    if (auto* projectile = dynamic_cast<MWElementProjectile*>(attachedProjectile))
        projectile->flying = 0;
    const int32_t status = PlayOrderAnimation(call, static_cast<uint32_t>(call.kind), 10);
    if (call.kind == 110) {
        // Has to follow the play call, because the hot point belongs to the row the animation has
        // just chosen. The position is moved by it and the sprite updated at once, so later
        // readers see the new place.
        sprite->SetPosition(
            sprite->topLeft.Plus(sprite->GetCurrentRowHotPoint(sprite->currentRow)));
        sprite->Update();
    }
    if (status == kStatusStarted) SetPosture(MWPositionInterface::kPostureHeld);
    return status;
}

int32_t MWElementActorNPC::OrderLieHeld(const OrderCall& call)
{
    const int32_t status = PlayOrderAnimation(call, 139, 0);
    if (status == kStatusStarted) SetPostureAndState(2, kStateHeld);
    return status;
}

// ---------------------------------------------------------------------------------------------
// Deaths that keep a stuck projectile with the body

int32_t MWElementActorNPC::OrderDieKeepingProjectile(const OrderCall& call)
{
    const int32_t status = MWElementActorHuman::ExecuteOrder(call.order);
    // Repeated in each call, so the projectile follows the body during the fall.
    // OrderKillLyingKeepingProjectile does it once the order is done.
    CarryStuckProjectile(*this);
    return status;
}

int32_t MWElementActorNPC::OrderKillLyingKeepingProjectile(const OrderCall& call)
{
    const int32_t status = MWElementActorHuman::ExecuteOrder(call.order);
    if (status == kStatusDone) CarryStuckProjectile(*this);
    return status;
}

int32_t MWElementActorNPC::ExecuteWalkOrder(MWOrder* order, MWOrder* nextOrder, uint32_t animation,
                                            int32_t speed)
{
    SettleLookState();
    const int32_t stepMode = order != nullptr && order->flagB != 0 ? 13 : 0;
    const int32_t status =
        sprite->PlayAnimationMoving(order, nextOrder, animation, speed, stepMode, false);
    if (status == kStatusStarted) SetPostureAndState(0, 0);
    if (status == kStatusDone) {
        // A walk that is done in its first call does not report a start, so the posture is set
        // here as well.
        SetPostureAndState(0, 0);
        // The end of a passage leads through the connection the sprite has reached. Without one
        // the sprite is marked when this was the last order; with orders left, nothing more
        // happens yet.
        if (GetCurrentCommand() == MWStepCommand::kPassage) {
            if (sprite->transitConnection != nullptr)
                PassThroughConnection(sprite->transitConnection, sprite->transitSide);
            else if (nextOrder == nullptr)
                sprite->spareByte = 1;
        }
    }
    return status;
}

int32_t MWElementActorNPC::ExecuteThrowOrder(MWOrder* order)
{
    MWElementProjectile* stone = FindStone();
    if (order != nullptr && newOrder != 0) {
        // Nothing to throw: the order ends at once.
        if (stone == nullptr) return kStatusDone;
        if (currentStep != nullptr) {
            // The low four bits give one of 16 directions: 18 becomes 2, -1 becomes 15. Setting
            // the target direction too makes the NPC face that way at once, with no turn left to
            // carry out.
            sprite->direction = static_cast<uint16_t>(currentStep->count & 15);
            sprite->targetDirection = sprite->direction;
        }
    }
    const int32_t status = sprite->PlayAnimation(order, kThrowAnimation, 0, false);
    // The stone leaves the hand when the animation reports its loop point, not at the start. It is
    // looked up again in each call, so it is tested here a second time.
    if (status == kStatusAtLoop && stone != nullptr) {
        VCGeoVector2D way = GetFacingVector();
        way = VCGeoVector2D(way.x * kThrowReach, way.y * kThrowReach);
        MWVector3D from;
        GetBodyPoint(from);
        stone->active = 1;
        stone->SetThrownAnimation(false);
        MWVector3D velocity;
        ComputeThrowVelocity(velocity, MWVector3D(way.x, way.y, 0.0f), kThrowApex, kThrowFactor,
                             nullptr);
        stone->Launch(from, velocity);
        stone->Update();
    }
    return status;
}

int32_t MWElementActorNPC::ExecuteKnockDownOrder(MWOrder* order)
{
    const MWSequenceElement* step = currentStep;
    MWConnection* connection = step != nullptr ? step->connection : nullptr;
    // The choice of animation must hold for the whole order, but newOrder marks its first call
    // alone. The member carries the choice on to the later calls and is cleared here so that an
    // earlier fall does not linger.
    if (order != nullptr && newOrder != 0) m_knockDownFalls = 0;
    if (order != nullptr && newOrder != 0 && connection != nullptr && IsInBuilding(*sprite)) {
        // Thrown out of the doorway: from the connection's place in a direction about its own.
        const uint16_t towards = static_cast<uint16_t>(step->count + ShellRand() % 5 - 2);
        // The low five bits give 0 to 31, so the length runs from 10 to 106.875; a 16 gives 60.
        const float length = kFallBase + static_cast<float>(ShellRand() & 31) * kFallStep;
        VCGeoVector2D way;
        way.SetDirection16(towards & 15, 1.0f);
        way = VCGeoVector2D(way.x * length, way.y * length);
        sprite->SetPosition(connection->middlePoint);
        sprite->Update();
        // The order's point is the end of the fall, measured from the doorway; the moving
        // animation below takes the body there.
        order->point = connection->middlePoint.Plus(VCGeoPoint2D(way.x, way.y));
        order->flagC = 0;
        m_knockDownFalls = 1;
    }
    const int32_t status = m_knockDownFalls != 0
                               ? sprite->PlayAnimationMoving(order, nullptr, 32, 0, 0, false)
                               : sprite->PlayAnimation(order, 32, 0, false);
    if (status == kStatusStarted) SetPostureAndState(8, 0);
    if (status == kStatusDone) {
        SetPostureAndState(2, 0);
        turnedOver = 1;
        // Flipping bit 3 gives the opposite of 16 directions: 3 becomes 11, and 11 becomes 3. The
        // target follows, or the body would start turning back.
        sprite->direction = static_cast<uint16_t>(sprite->direction ^ 8);
        sprite->targetDirection = sprite->direction;
        actionCode = kLyingKnockedDown;
        // A cast across the hierarchy: it succeeds for an NPC whose class also derives from the
        // hostile behaviour and gives null for others, such as a civilian.
        if (auto* hostile = dynamic_cast<MWArtificialMalignity*>(this)) hostile->OnKnockedDown();
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// Sequence commands and step ends

void MWElementActorNPC::HandleSequenceCommand(MWSequenceElement* step)
{
    switch (step->command) {
    case MWStepCommand::kLockBehaviour: LockAI(false); break;
    case MWStepCommand::kUnlockBehaviour: UnlockAI(); break;
    case MWStepCommand::kScriptEvent: {
        // A step naming no NPC is warned about as one naming an NPC without a script.
        auto* npc = dynamic_cast<MWElementActorNPC*>(step->target);
        if (npc != nullptr && npc->scriptBound != 0) {
            CurrentScriptElement::Scope scope(npc);
            ScriptEventCall::Raise(npc->script, IActorNPCScript::kFilterEvent,
                                   {ScriptEventCall::HandleOf(npc),
                                    static_cast<int32_t>(static_cast<uint16_t>(step->count))});
        } else {
            // Just a warning: the step is still marked done below, so the sequence goes on.
            ReportMessage(0, kNPCOrdersSource, __LINE__, kUnscriptedEvent);
        }
        break;
    }
    case MWStepCommand::kSpeak:
        // The two flag bytes travel as one number, flagA in the low byte: 1 and 2 give 0x201.
        SayPhrase(static_cast<uint16_t>(step->count),
                  static_cast<uint32_t>(step->flagA) | (static_cast<uint32_t>(step->flagB) << 8));
        break;
    // Returns before the line that marks the step done, leaving its state to the human's handler.
    default: MWElementActorHuman::HandleSequenceCommand(step); return;
    }
    step->SetState(S::kDone, S::kCarryToNextGroup);
}

void MWElementActorNPC::OnSequenceEnded(MWSequenceElement* step)
{
    MWElementActorHuman::OnSequenceEnded(step);
    // The behaviour hears of the last real step alone. If anything but checks and waits follows,
    // or the step has something waiting, no event is posted.
    if (step->waiting != nullptr || !HasOnlyWaitSteps(step)) return;
    const int32_t command = step->command;
    if (InRange(command, 18, 24) || command == 154) {
        // Movements tell success from failure, and a step in some other state posts nothing. The
        // commands in the next group post the same event however they ended.
        if (step->state == S::kDone) PostEvent(MWAIEvent::kMovementDone);
        if (step->state == S::kEnded) PostEvent(MWAIEvent::kMovementFailed);
    } else if (IsOneOf(command, {28, 44, 45, 46, 48, 155, 156}) || InRange(command, 50, 52) ||
               InRange(command, 54, 69) || InRange(command, 149, 152) ||
               InRange(command, 161, 163)) {
        PostEvent(MWAIEvent::kStepEnded);
    } else if (command == 157) {
        RenewDistractionAtStepEnd();
    }
}

bool MWElementActorNPC::HasOnlyWaitSteps(MWSequenceElement* step)
{
    // Starts after the given step, so a step with nothing behind it gives true.
    for (const MWSequenceElement* later = step->next; later != nullptr; later = later->next)
        if (later->command != MWStepCommand::kCheck && later->command != MWStepCommand::kWait)
            return false;
    return true;
}
