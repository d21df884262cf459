// The human's orders: each kind plays one animation and, when it starts, reaches its action
// frame or ends, sets posture and state, picks the next idle action or carries the action out:
// climbing, horses, shooting on foot, from the saddle and at the guns, hits, falls, deaths,
// lying stunned, being held, lying down and getting up, and the fade.
#include "Elements/MWElementActorHuman.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWOrder.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWEngine.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMotionArea.h"

#include <algorithm>
#include <cmath>

namespace {

// Directions are taken with the vertical axis squeezed to the view's.
constexpr float kDirectionYFactor = 0.57357645f;
// The same squeeze for the way back, from a direction to a vector: a push of 10 units straight up
// or down moves the ground point by about 5.7.
constexpr float kPushYFactor = 0.5735765f;
// Idle actions left behind by the orders.
constexpr int32_t kLieStunned = 211;
// Both an idle action and an order kind. Once it stands in actionCode, ExecuteOrder looks it up
// like an order and OrderPose holds the last pose of animation 33's kind.
constexpr int32_t kDead = 210;
// Works like kDead: OrderKnockOut leaves it in actionCode, and its row in kPoseOrders keeps
// animation 30 in posture 2.
constexpr int32_t kKnockedOut = 271;
// ExecuteHandsUpOrder writes this one into the running order's kind, not into actionCode;
// OrderLowerHands takes over the same order on its next execution.
constexpr int32_t kLowerHands = 272;
// The target's action code while it keeps a person's hands up.
constexpr int32_t kHoldsUp = 112;
// A villain running this behaviour code does not give its shots away.
constexpr int32_t kQuietBehaviour = 112;
// The hit step of a lethal shot: the dying person says the shot-dead phrase.
constexpr int32_t kShotDeadCommand = 48;
// The behaviour state of a fight, and the event a thrown NPC gets when it stays awake.
constexpr int32_t kFightState = 11;
constexpr uint16_t kThrownEvent = 6;
// Broadcast types of shots.
constexpr uint8_t kShotHeard = 0;
// Sent for a villain's shot on foot or from the saddle, and for any NPC's shot at a gun, while the
// shooter is not in kFightState.
constexpr uint8_t kVillainShot = 2;
// Takes the place of kVillainShot when the shooter's state is kFightState.
constexpr uint8_t kFightShot = 3;
// A burst fires on its first ticks only.
constexpr uint8_t kBurstShots = 5;
// The person steps this far off the big gun when thrown from it.
constexpr float kBigGunStepOff = 10.0f;
// A fall from a climbing area carries the person this far back.
constexpr float kFallLength = 40.0f;
// Reach of the strike of kind 233 (largest coordinate difference).
constexpr float kStrikeReach = 40.0f;
// A fixed value of the hit step; the value in front of it in that step is the current step's
// count.
constexpr uint16_t kStrikeStrength = 20;
// The animation a projectile given back into the level shows.
constexpr uint16_t kLyingProjectileAnimation = 123;

// Directions run from 0 to 15 and wrap: 12 turned by 8 gives 20 & 15, that is 4. A turn of 8 is an
// about-face and one of 4 a quarter turn.
uint16_t Turned(uint16_t direction, int32_t by)
{
    return static_cast<uint16_t>((direction + by) & 15);
}

// The vector is taken by value, so the squeeze of y stays out of the caller's copy. Callers must
// not pass two equal points, since a zero vector has no direction; both of them test for that
// first.
uint16_t ViewDirection(VCGeoVector2D vector)
{
    vector.y *= kDirectionYFactor;
    return static_cast<uint16_t>(vector.GetDirection16(1.0f));
}

// The unit vector of a direction with the vertical axis scaled as the view shows it.
VCGeoVector2D PushVector(uint16_t direction)
{
    // One step is 22.5 degrees. Direction 0 gives (0, -0.57), 4 gives (1, 0), 8 gives (0, 0.57)
    // and 12 gives (-1, 0), so y grows downwards.
    const float angle = static_cast<float>(direction & 15) * 3.14159265f / 8.0f;
    return {std::sin(angle), -std::cos(angle) * kPushYFactor};
}

// These are the kinds whose handlers call ReleaseBigGun. A new kind that takes a person off the
// big gun needs both the call in its handler and an entry here.
bool IsBigGunKind(int32_t kind)
{
    return kind == 30 || kind == 32 || kind == 33 || kind == 201 || kind == 222;
}

// The kinds that play one animation, take a posture and state when it starts and, for some, leave
// an idle action behind when it ends.
constexpr int32_t kNoThen = -1;
// A row drives OrderPose: animation and mode go to the sprite, posture and state are set when the
// animation starts, and then becomes actionCode when it ends.
struct PoseOrder {
    int32_t kind;
    // Mostly the kind's own number. Kinds 24, 210 and 271 differ: they hold the pose of the
    // animation that kinds 22, 33 and 30 play.
    uint32_t animation;
    int32_t mode;
    int32_t posture;
    int32_t state;
    // kNoThen leaves actionCode as it was.
    int32_t then;
};
// FindOrderHandler must send the same kinds to OrderPose: a row that is only here is not reached,
// and a kind that is only there falls to the actor. For example, kind 27 plays animation 27, sets
// posture 0 and state 4, and leaves idle action 28, the one that ExecuteFireOrder leaves after a
// shot on foot.
constexpr PoseOrder kPoseOrders[] = {
    {16, 16, 11, 1, 0, kNoThen},
    {23, 23, 0, 0, 0, kNoThen},
    {24, 22, 12, 0, 0, kNoThen},
    {27, 27, 0, 0, 4, 28},
    {31, 31, 0, 2, 0, kNoThen},
    {67, 67, 8, 0, 0, kNoThen},
    {139, 139, 11, 2, 6, kNoThen},
    {kDead, 33, 12, MWPositionInterface::kPostureDead, 0, kNoThen},
    {kKnockedOut, 30, 12, 2, 0, kNoThen},
};

const PoseOrder* FindPoseOrder(int32_t kind)
{
    for (const PoseOrder& pose : kPoseOrders)
        if (pose.kind == kind) return &pose;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared pieces of the firing kinds

void MWElementActorHuman::ReleaseBigGun(const MWOrder* order)
{
    // Handlers must call this before they play their animation, because they replace posture 13
    // when it starts and the test here would then fail. The newOrder test keeps the step to the
    // side from being repeated on later executions, each of which would add another 10 units. An
    // idle action, with no order, releases nothing.
    MWEngine* engine = MWEngine::Instance();
    if (order == nullptr || newOrder == 0 || !IsBigGunKind(order->kind) || engine == nullptr ||
        engine->mainMobile == nullptr || sprite->posture != 13)
        return;
    engine->mainMobile->active = 1;
    sprite->SetPosition(sprite->groundPoint.Plus(VCGeoPoint2D(kBigGunStepOff, 0.0f)));
    // Facing and wanted facing are set together, so that no turn is left over from aiming the gun.
    sprite->direction = 1;
    sprite->targetDirection = 1;
    sprite->Update();
}

void MWElementActorHuman::BroadcastShot(const MWFirearm* firearm)
{
    // Player characters and the other kinds not singled out below send kShotHeard. A villain sends
    // its own type or, with a code 42 pair or in the quiet behaviour, nothing at all; the kind
    // kFenwu sends nothing either.
    uint8_t type = kShotHeard;
    if (MWElementKind::IsVillain(kind)) {
        const auto* npc = dynamic_cast<const MWElementActorNPC*>(this);
        if ((firearm != nullptr && firearm->IsCode42Pair()) ||
            (npc != nullptr && npc->behaviourCode == kQuietBehaviour))
            return;
        // An actor of a villain kind that is not an NPC object has no state to read and counts as
        // outside a fight.
        type = npc != nullptr && npc->state == kFightState ? kFightShot : kVillainShot;
    } else if (kind == MWElementKind::kFenwu) {
        return;
    }
    MWLocation location;
    sprite->GetLocation(location);
    BroadcastEventToNPCs(type, location, 0.0f, this);
}

void MWElementActorHuman::AddTrailMarks(const MWOrder& order)
{
    // Leaves two marks on the line from the shooter's body point to the aim, at 30 and 70 percent
    // of the way: over 100 units they lie at 30 and 70.
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    MWVector3D from;
    GetBodyPoint(from);
    // An order without a target aims at its point on the floor, height 0; a target replaces this
    // below with a body point for a human or its world point for a thing.
    MWVector3D aim(order.point.x, order.point.y, 0.0f);
    if (MWElement* target = order.target) {
        if (target->IsHuman())
            static_cast<MWElementActor*>(target)->GetBodyPoint(aim);
        else
            aim = target->sprite->worldPoint;
    }
    const MWVector3D way = aim.Minus(from);
    const auto along = [&](float f) {
        return from.Plus(MWVector3D(way.x * f, way.y * f, way.z * f));
    };
    // The flag differs between the two marks, so the nearer one has to stay the one with false.
    engine->AddShotTrace(along(0.3f), false);
    engine->AddShotTrace(along(0.7f), true);
}

void MWElementActorHuman::FireAt(MWOrder& order, MWFirearm* firearm)
{
    // A target is measured by ShootAt at the moment of the shot, so it may have moved since the
    // order began; the order's point then served just for turning. Without a target the shot goes
    // to the point at floor height.
    if (order.target != nullptr)
        ShootAt(order.target, firearm, false);
    else
        FireWeapon(MWVector3D(order.point.x, order.point.y, 0.0f), firearm, false);
}

// ---------------------------------------------------------------------------------------------
// The dispatcher: a table of order kind → handler; kinds not in it go to the actor.

int32_t MWElementActorHuman::ExecuteOrder(MWOrder* order)
{
    // With no order the idle action code runs through the same table, which is how codes such as
    // 210, 211 and 271 keep their pose from tick to tick. This local kind hides the member kind,
    // which says what sort of element the person is.
    const int32_t kind = order != nullptr ? order->kind : actionCode;
    // The order after this one is handed on for the handlers that move the sprite or finish a
    // climb, which act differently on the last order of a step.
    MWOrder* next = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    if (const OrderHandler handler = FindOrderHandler(kind))
        return handler(*this, OrderCall{order, next, kind});
    // The actor gets the order itself, not the kind found above, and so also sees null for an idle
    // action.
    return MWElementActor::ExecuteOrder(order);
}

// Gives null for a kind without a row, and ExecuteOrder then leaves it to the actor. The search
// takes the first match, so a second row for the same kind would not be reached.
MWElementActorHuman::OrderHandler MWElementActorHuman::FindOrderHandler(int32_t kind)
{
    using Self = MWElementActorHuman;
    using Call = OrderCall;
    struct Row {
        int32_t kind;
        OrderHandler handler;
    };
    // Handlers shared by several kinds tell them apart by the kind in the call. Those given just
    // c.order, for 15, 32, 153, 224, 233 and 243, cannot, so a second kind for one of them needs
    // the kind passed as well. The lambdas capture nothing, which lets the table be constexpr.
    static constexpr Row kRows[] = {
        {4, [](Self& s, const Call& c) { return s.OrderClimbStep(c); }},
        {11, [](Self& s, const Call& c) { return s.OrderClimb(c); }},
        {12, [](Self& s, const Call& c) { return s.OrderClimb(c); }},
        {14, [](Self& s, const Call& c) { return s.OrderClimb(c); }},
        {194, [](Self& s, const Call& c) { return s.OrderClimb(c); }},
        {15, [](Self& s, const Call& c) { return s.ExecuteMountOrder(c.order); }},
        {16, [](Self& s, const Call& c) { return s.OrderPose(c); }},
        {17, [](Self& s, const Call& c) { return s.OrderFire(c); }},
        {28, [](Self& s, const Call& c) { return s.OrderFire(c); }},
        {18, [](Self& s, const Call& c) { return s.OrderRide(c); }},
        {19, [](Self& s, const Call& c) { return s.OrderRide(c); }},
        {20, [](Self& s, const Call& c) { return s.OrderDismount(c); }},
        {21, [](Self& s, const Call& c) { return s.OrderThrownOffHorse(c); }},
        {114, [](Self& s, const Call& c) { return s.OrderStepOffHorse(c); }},
        {22, [](Self& s, const Call& c) { return s.OrderVoicedPose(c); }},
        {23, [](Self& s, const Call& c) { return s.OrderPose(c); }},
        {67, [](Self& s, const Call& c) { return s.OrderPose(c); }},
        {24, [](Self& s, const Call& c) { return s.OrderPose(c); }},
        {25, [](Self& s, const Call& c) { return s.OrderHitStanding(c); }},
        {26, [](Self& s, const Call& c) { return s.OrderHitLow(c); }},
        {27, [](Self& s, const Call& c) { return s.OrderPose(c); }},
        {29, [](Self& s, const Call& c) { return s.OrderRestInPosture(c); }},
        {30, [](Self& s, const Call& c) { return s.OrderKnockOut(c); }},
        {31, [](Self& s, const Call& c) { return s.OrderPose(c); }},
        {32, [](Self& s, const Call& c) { return s.ExecuteKnockBackOrder(c.order); }},
        {33, [](Self& s, const Call& c) { return s.OrderDie(c); }},
        {201, [](Self& s, const Call& c) { return s.OrderDie(c); }},
        {34, [](Self& s, const Call& c) { return s.OrderGetUp(c); }},
        {68, [](Self& s, const Call& c) { return s.ExecuteGunOrder(c.order, c.kind); }},
        {69, [](Self& s, const Call& c) { return s.ExecuteGunOrder(c.order, c.kind); }},
        {82, [](Self& s, const Call& c) { return s.OrderStrikeAround(c); }},
        {83, [](Self& s, const Call& c) { return s.OrderGoLow(c); }},
        {84, [](Self& s, const Call& c) { return s.OrderStayLow(c); }},
        {85, [](Self& s, const Call& c) { return s.OrderLeaveLow(c); }},
        {91, [](Self& s, const Call& c) { return s.OrderGunHit(c); }},
        {108, [](Self& s, const Call& c) { return s.OrderHeld(c); }},
        {109, [](Self& s, const Call& c) { return s.OrderHeld(c); }},
        {110, [](Self& s, const Call& c) { return s.OrderHeld(c); }},
        {139, [](Self& s, const Call& c) { return s.OrderPose(c); }},
        {153, [](Self& s, const Call& c) { return s.ExecuteBigGunOrder(c.order); }},
        {kDead, [](Self& s, const Call& c) { return s.OrderPose(c); }},
        {kLieStunned, [](Self& s, const Call& c) { return s.OrderLieStunned(c); }},
        {213, [](Self& s, const Call& c) { return s.OrderStayAtGun(c); }},
        {216, [](Self& s, const Call& c) { return s.OrderFade(c); }},
        {222, [](Self& s, const Call& c) { return s.ExecuteThrownBackOrder(c.order, c.kind); }},
        {223, [](Self& s, const Call& c) { return s.ExecuteThrownBackOrder(c.order, c.kind); }},
        {224, [](Self& s, const Call& c) { return s.ExecuteTurnInPlace(c.order); }},
        {226, [](Self& s, const Call& c) { return s.ExecuteFallOrder(c.order, c.kind); }},
        {227, [](Self& s, const Call& c) { return s.ExecuteFallOrder(c.order, c.kind); }},
        {229, [](Self& s, const Call& c) { return s.OrderWaitAtBigGun(c); }},
        {233, [](Self& s, const Call& c) { return s.ExecuteStrikeOrder(c.order); }},
        {243, [](Self& s, const Call& c) { return s.ExecuteHandsUpOrder(c.order); }},
        {266, [](Self& s, const Call& c) { return s.OrderKnockDownStunned(c); }},
        {268, [](Self& s, const Call& c) { return s.OrderKillLying(c); }},
        {kKnockedOut, [](Self& s, const Call& c) { return s.OrderPose(c); }},
        {kLowerHands, [](Self& s, const Call& c) { return s.OrderLowerHands(c); }},
    };
    for (const Row& row : kRows)
        if (row.kind == kind) return row.handler;
    return nullptr;
}

int32_t MWElementActorHuman::PlayOrderAnimation(const OrderCall& call, uint32_t animation,
                                                int32_t mode)
{
    // The order is null for an idle action and is passed on as such; the status that comes back is
    // what the handlers branch on.
    return sprite->PlayAnimation(call.order, animation, mode, false);
}

// ---------------------------------------------------------------------------------------------
// Kinds that only play an animation and take a posture (and, for some, an idle action after)

int32_t MWElementActorHuman::OrderPose(const OrderCall& call)
{
    const PoseOrder* pose = FindPoseOrder(call.kind);
    // Reached when a kind has a row in the handler table but none in kPoseOrders.
    if (pose == nullptr) return MWElementActor::ExecuteOrder(call.order);
    const int32_t status = PlayOrderAnimation(call, pose->animation, pose->mode);
    if (status == kStatusStarted) SetPostureAndState(pose->posture, pose->state);
    // The idle action is set at the end, not at the start, so an order that is broken off leaves
    // actionCode alone.
    if (status == kStatusDone && pose->then != kNoThen) actionCode = pose->then;
    return status;
}

int32_t MWElementActorHuman::OrderVoicedPose(const OrderCall& call)
{
    // State 3 lasts while the animation plays. The end leaves idle action 24, whose pose row holds
    // the same animation 22 and puts the state back to 0.
    const int32_t status = PlayOrderAnimation(call, 22, 0);
    if (status == kStatusStarted) {
        SayVoiceLine(8, 0, kNoVariant);
        SetPostureAndState(0, 3);
    }
    if (status == kStatusDone) actionCode = 24;
    return status;
}

int32_t MWElementActorHuman::OrderRestInPosture(const OrderCall& call)
{
    // The posture picks the rest: 0 plays animation 29 to its end, 1 and 2 take their pose within
    // one tick, and the others turn in place, with pictures of their own for 10 and 13.
    switch (sprite->posture) {
    case 0: {
        const int32_t status = PlayOrderAnimation(call, 29, 0);
        if (status == kStatusStarted) SetPostureAndState(0, 0);
        return status;
    }
    case 1:
        PlayOrderAnimation(call, 16, 11);
        SetPostureAndState(1, 0);
        // The status of the animation is dropped on purpose: the pose is shown and the order is
        // over at once, so posture and state are set without waiting for a start.
        return kStatusDone;
    case 2:
        PlayOrderAnimation(call, 9, 11);
        SetPostureAndState(2, 0);
        return kStatusDone;
    default: return ExecuteTurnInPlace(call.order);
    }
}

int32_t MWElementActorHuman::OrderGetUp(const OrderCall& call)
{
    // The person counts as standing, posture 0, from the first frame of getting up, not from the
    // last.
    const int32_t status = PlayOrderAnimation(call, 34, 0);
    if (status == kStatusStarted) SetPostureAndState(0, 0);
    if (status == kStatusDone) sprite->PreloadCurrentAnimation();
    return status;
}

int32_t MWElementActorHuman::OrderGoLow(const OrderCall& call)
{
    // First of three stages: 83 goes down, 84 stays down, 85 comes up. Posture 5 counts as a low
    // target in ShootAt, so the person is harder to hit from the start of this animation.
    const int32_t status = PlayOrderAnimation(call, 83, 0);
    // Idle action 84 is chosen at the loop point, before the animation reports its end, so the low
    // pose follows without a gap.
    if (status == kStatusAtLoop) actionCode = 84;
    if (status == kStatusStarted) SetPostureAndState(5, 0);
    return status;
}

int32_t MWElementActorHuman::OrderStayLow(const OrderCall& call)
{
    const int32_t status = PlayOrderAnimation(call, 84, 0);
    if (status == kStatusStarted) SetPostureAndState(5, 0);
    // Staying low: an ended animation keeps the order running.
    return status == kStatusDone ? kStatusStarted : status;
}

int32_t MWElementActorHuman::OrderLeaveLow(const OrderCall& call)
{
    const int32_t status = PlayOrderAnimation(call, 85, 0);
    // Clears the idle action 84 that OrderGoLow left; otherwise the person would go down again
    // once this order is over.
    if (status == kStatusAtLoop) actionCode = 0;
    if (status == kStatusStarted) SetPostureAndState(0, 0);
    if (status == kStatusDone) sprite->PreloadCurrentAnimation();
    return status;
}

int32_t MWElementActorHuman::OrderHeld(const OrderCall& call)
{
    // Kind 110 renews the depth on each execution, 0.001 past that of the element the holder
    // carries, so the two stay next to each other in the drawing order while the holder moves.
    // With no holder, a holder that is no player character or nothing carried, the depth stays as
    // it is.
    if (call.kind == 110 && holder != nullptr) {
        const auto* pc = dynamic_cast<const MWElementActorPC*>(holder);
        const MWElement* carried = pc != nullptr ? pc->carriedElement : nullptr;
        if (carried != nullptr) sprite->depth = carried->sprite->depth + 0.001f;
    }
    const int32_t status = PlayOrderAnimation(call, static_cast<uint32_t>(call.kind), 10);
    // Sets the posture alone; the state keeps its value, unlike in the handlers that use
    // SetPostureAndState.
    if (status == kStatusStarted) SetPosture(MWPositionInterface::kPostureHeld);
    return status;
}

int32_t MWElementActorHuman::OrderFade(const OrderCall& call)
{
    // The order just fills the fade fields and ends in the same tick, so later orders run while
    // the fade goes on. As an idle action it changes nothing.
    if (MWOrder* order = call.order) {
        fadeSeconds = order->value;
        fadeFalling = order->flagC;
        // A negative or non-finite length fades for no tick.
        const float ticks = fadeSeconds * 20.0f;
        // Twenty ticks make a second: 1.5 seconds give 30 ticks, and 0.04 seconds give 0.8, cut to
        // 0. The cap of 2.0e9 keeps the cast within 32 bits.
        fadeTicks = std::isfinite(ticks) && ticks > 0.0f
                        ? static_cast<int32_t>(std::min(ticks, 2.0e9f))
                        : 0;
        fadeTicksLeft = fadeTicks;
    }
    return kStatusDone;
}

// ---------------------------------------------------------------------------------------------
// Climbing, firing and the guns

int32_t MWElementActorHuman::OrderClimbStep(const OrderCall& call)
{
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimationMoving(call.order, call.next, 4, 1, 0, false);
    if (status == kStatusStarted) SetPostureAndState(0, 1);
    if (status == kStatusDone) {
        // The state goes back to rest first, because FinishClimbStep may take the person through a
        // connection into another area.
        SetPostureAndState(0, 0);
        FinishClimbStep(call.next);
    }
    return status;
}

int32_t MWElementActorHuman::OrderClimb(const OrderCall& call)
{
    return ExecuteClimbOrder(call.order, call.next, call.kind);
}

int32_t MWElementActorHuman::OrderFire(const OrderCall& call)
{
    // As an idle action kind 28 loops its animation; kind 17 is the actor's.
    if (call.order == nullptr && call.kind == 28) return PlayOrderAnimation(call, 28, 11);
    // ExecuteFireOrder reads the order without testing it, so a null order has to be turned away
    // here.
    if (call.order == nullptr) return MWElementActor::ExecuteOrder(call.order);
    return ExecuteFireOrder(call.order, call.kind);
}

int32_t MWElementActorHuman::OrderGunHit(const OrderCall& call)
{
    // ExecuteGunHitOrder reads the gun in its first step, so a person without one is left to the
    // actor.
    if (gun == nullptr) return MWElementActor::ExecuteOrder(call.order);
    return ExecuteGunHitOrder(call.order);
}

int32_t MWElementActorHuman::OrderStayAtGun(const OrderCall& call)
{
    const int32_t status = PlayOrderAnimation(call, 69, 11);
    // Sets the state alone; the posture stays as the order before left it, 13 after
    // ExecuteGunOrder.
    if (status == kStatusStarted) actorState = 4;
    return status;
}

int32_t MWElementActorHuman::OrderWaitAtBigGun(const OrderCall& call)
{
    const int32_t status = PlayOrderAnimation(call, 68, 11);
    if (status == kStatusStarted) SetPostureAndState(13, 0);
    // moveState serves as the countdown in ticks. Set to 3, it lets two executions return the
    // animation's status and ends the order on the third; 0 or less ends it on the first.
    --moveState;
    return moveState <= 0 ? kStatusDone : status;
}

// ---------------------------------------------------------------------------------------------
// Hits, knock-outs and deaths

int32_t MWElementActorHuman::OrderHitStanding(const OrderCall& call)
{
    const int32_t status = PlayOrderAnimation(call, 25, 0);
    if (status == kStatusStarted) {
        SetPostureAndState(0, 0);
        // An inactive gun is one this person has manned, since ExecuteGunOrder clears the flag.
        // The hit gives it back to the level at the person's place; an active gun already stands
        // there and is left alone.
        if (gun != nullptr && gun->active == 0) {
            gun->active = 1;
            gun->PlaceAtActor(this, false);
        }
        SayVoiceLine(2, 2, kNoVariant);
        SayPhrase(0, 2);
    }
    return status;
}

int32_t MWElementActorHuman::OrderHitLow(const OrderCall& call)
{
    const int32_t status = PlayOrderAnimation(call, 26, 0);
    if (status == kStatusStarted) {
        // The person stays down, in posture 2, and no gun is given back here, unlike in the
        // standing hit.
        SetPostureAndState(2, 0);
        SayPhrase(0, 2);
        SayVoiceLine(2, 2, kNoVariant);
    }
    return status;
}

int32_t MWElementActorHuman::OrderKnockOut(const OrderCall& call)
{
    // Has to come before the posture changes to 2 below, since the release asks for posture 13.
    ReleaseBigGun(call.order);
    const int32_t status = PlayOrderAnimation(call, 30, 0);
    if (status == kStatusStarted) {
        SetPostureAndState(2, 0);
        SayPhrase(3, 2);
    }
    if (status == kStatusDone) {
        sprite->PreloadCurrentAnimation();
        // The order kind 30 ends, and the idle action 271 goes on showing its animation, so the
        // person stays down until another order comes.
        actionCode = kKnockedOut;
        UpdateNearPointFlag();
        // The cast gives null for anyone who is not an NPC, so a knocked-out player character is
        // not registered.
        if (auto* npc = dynamic_cast<MWElementActorNPC*>(this)) npc->RegisterWithOtherNPCs();
    }
    return status;
}

// Kinds 33 and 201 share the animation but differ in when OnDeath runs: at the start for 33, at
// the end for 201. Each kind calls it in one place, so a change must not make one death call it
// twice.
int32_t MWElementActorHuman::OrderDie(const OrderCall& call)
{
    const int32_t kind = call.kind;
    ReleaseBigGun(call.order);
    const int32_t status = PlayOrderAnimation(call, 33, 0);
    if (status == kStatusStarted) {
        SetPostureAndState(MWPositionInterface::kPostureDead, 0);
        // A shot person says phrase 2, others phrase 1. Kind 201 counts as shot; kind 33 does so
        // when the current step is the lethal hit.
        const bool shot =
            kind == 201 || (currentStep != nullptr && currentStep->command == kShotDeadCommand);
        SayPhrase(shot ? 2 : 1, 2);
        SayVoiceLine(7, 2, kNoVariant);
        if (kind == 33) OnDeath();
    }
    if (status == kStatusDone) {
        // From here OrderPose keeps the dead pose through the row of kDead.
        actionCode = kDead;
        if (kind == 201) OnDeath();
        UpdateNearPointFlag();
        if (kind == 33) sprite->SetDepthNear(nullptr, false);
    }
    return status;
}

int32_t MWElementActorHuman::OrderStrikeAround(const OrderCall& call)
{
    const int32_t status = PlayOrderAnimation(call, 82, 7);
    // The blow falls once, when the animation starts, and does not wait for an action frame as
    // ExecuteStrikeOrder does.
    if (status == kStatusStarted) {
        StrikeAround(50, 20, 60);
        SetPostureAndState(0, 0);
    }
    if (status == kStatusDone) sprite->PreloadCurrentAnimation();
    return status;
}

int32_t MWElementActorHuman::OrderLieStunned(const OrderCall& call)
{
    // The lying animation is played facing the other way.
    sprite->direction = Turned(sprite->direction, 8);
    const int32_t status = PlayOrderAnimation(call, 32, 12);
    // Turned back at once, so that just the picture is reversed: facing 3 becomes 11 for the call
    // and 3 again after it. Handlers that leave this idle action count on the reversal and turn
    // the person by 8 themselves where the picture must not jump.
    sprite->direction = Turned(sprite->direction, 8);
    if (status == kStatusStarted) SetPostureAndState(2, 0);
    return status;
}

int32_t MWElementActorHuman::OrderKnockDownStunned(const OrderCall& call)
{
    // Sets no posture of its own; OrderLieStunned takes posture 2 when the idle action left here
    // starts.
    const int32_t status = PlayOrderAnimation(call, 26, 0);
    if (status == kStatusDone) actionCode = kLieStunned;
    return status;
}

int32_t MWElementActorHuman::OrderKillLying(const OrderCall& call)
{
    // The whole death happens in one tick: the status is ignored, no phrase or voice line is said,
    // and the idle action kDead holds the pose from then on.
    PlayOrderAnimation(call, 33, 12);
    SetPostureAndState(MWPositionInterface::kPostureDead, 0);
    OnDeath();
    actionCode = kDead;
    UpdateNearPointFlag();
    return kStatusDone;
}

int32_t MWElementActorHuman::OrderLowerHands(const OrderCall& call)
{
    // Reached when ExecuteHandsUpOrder changes the kind of its own order. The person ends up
    // lying, with posture 2 and idle action 211, not standing.
    const int32_t status = PlayOrderAnimation(call, 34, 13);
    if (status == kStatusDone) {
        SetPostureAndState(2, 0);
        actionCode = kLieStunned;
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// Firing

int32_t MWElementActorHuman::ExecuteFireOrder(MWOrder* order, int32_t orderKind)
{
    // Kind 17 fires from the saddle, kind 28 on foot. The setup runs under newOrder, the shot goes
    // at the action frame, and the end leaves the aiming stance on foot or plain sitting in the
    // saddle.
    const bool saddle = orderKind == 17;
    auto* mount = dynamic_cast<MWElementActor*>(horse);
    if (newOrder != 0) {
        // Just player characters are held back by an empty weapon; for others roundsLoaded is
        // counted down but not asked.
        if (MWElementKind::IsPlayerCharacter(kind) && roundsLoaded < 1) {
            SayCharacterLine();
            return kStatusDone;
        }
        // Someone who cannot act outside takes the aiming stance without firing. A rider skips
        // this test.
        if (!saddle && !IsActiveOutsideBuilding()) {
            SetPostureAndState(0, 4);
            actionCode = 28;
            return kStatusDone;
        }
        SetPostureAndState(saddle ? 1 : 0, 4);
        if (order->target != nullptr) {
            const MWVector3D& world = order->target->sprite->worldPoint;
            // Copied once, for the turn below. The shot does not use it when there is a target,
            // except that the point still tells where the person was told to face.
            order->point = VCGeoPoint2D(world.x, world.y);
        }
        TurnTowards(nullptr, order->point);
        // The horse turns with its rider; both then take their turning steps below on each
        // execution.
        if (saddle && mount != nullptr) mount->TurnTowards(nullptr, order->point);
    }
    if (saddle) {
        if (mount != nullptr) mount->sprite->TurnStep();
        sprite->TurnStep();
    } else {
        sprite->TurnStepFast();
    }
    const int32_t status = sprite->PlayAnimation(order, static_cast<uint32_t>(orderKind), 0, false);
    // The action frame. A status other than this one fires nothing, so the shot falls at the same
    // point of the animation however long the turn takes.
    if (status == kStatusAtLoop) {
        // Without a weapon of its own the person fires nothing.
        if (weapon == nullptr) return kStatusAtLoop;
        // Done for player characters before the shot goes out and before the round is taken off.
        if (auto* pc = dynamic_cast<MWElementActorPC*>(this)) pc->AddShotLoad();
        FireAt(*order, weapon);
        // One round for a shot, however many pellets the weapon throws.
        --roundsLoaded;
        if (weapon->IsCode42Pair()) AddTrailMarks(*order);
        BroadcastShot(weapon);
        return kStatusAtLoop;
    }
    if (status == kStatusDone) {
        if (saddle) {
            SetPostureAndState(1, 0);
        } else {
            // On foot the person keeps aiming: state 4 and idle action 28, which loops the
            // animation. In the saddle the state falls back to 0 and actionCode is not touched.
            SetPostureAndState(0, 4);
            actionCode = 28;
            sprite->TurnStepFast();
        }
    }
    return status;
}

int32_t MWElementActorHuman::ExecuteGunOrder(MWOrder* order, int32_t orderKind)
{
    // Kind 68 takes the place at the gun and doubles as the idle action there; kind 69 fires a
    // burst.
    if (orderKind == 68) {
        if (order != nullptr && newOrder != 0 && gun != nullptr) {
            // An inactive gun is a manned one. OrderHitStanding and ExecuteGunHitOrder read this
            // flag and make the gun active again when the person is struck.
            gun->active = 0;
            // At the gun: its place, layer and area.
            const MWSprite& at = *gun->sprite;
            sprite->SetViewArea(at.viewArea);
            sprite->layer = at.layer;
            sprite->motionArea = at.motionArea;
            sprite->SetPosition(at.groundPoint);
            sprite->displayLayer = at.displayLayer;
            sprite->Update();
        }
        // An order plays the animation in mode 0, the idle action that follows it in mode 11.
        const int32_t status = sprite->PlayAnimation(order, 68, order != nullptr ? 0 : 11, false);
        if (status == kStatusStarted) {
            SetPostureAndState(13, 4);
            // Keeps the person at the gun after the order, through this same branch with a null
            // order.
            actionCode = 68;
        }
        return status;
    }
    auto* object = dynamic_cast<MWElementObject*>(gun);
    if (order != nullptr && newOrder != 0) {
        // No gun object or no ammunition ends the order with a spoken line before burstCount is
        // reset, so nothing is fired.
        if (object == nullptr || object->quantity < 1) {
            SayCharacterLine();
            return kStatusDone;
        }
        burstCount = 0;
        if (order->target != nullptr) order->point = order->target->sprite->groundPoint;
        TurnTowards(nullptr, order->point);
    }
    // Counted before the test below, so executions 1 to 5 of an order fire and the sixth and later
    // ones just finish the animation.
    ++burstCount;
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, 69, 0, false);
    const MWArmsTrader* catalogue = MWArmsTrader::Instance();
    // The shots use the catalogue's machine gun, not the person's own weapon.
    MWFirearm* firearm =
        catalogue != nullptr ? catalogue->GetSpecialFirearm(MWArmsTrader::kMachineGunId) : nullptr;
    // Without the gun's weapon the burst fires nothing and uses no ammunition.
    if (order != nullptr && burstCount <= kBurstShots && firearm != nullptr) {
        BroadcastGunShot();
        // The difference is taken in 32 bits and stopped at 0: 3 rounds less 5 pellets would
        // otherwise wrap to 65534 in the 16-bit field.
        if (object != nullptr)
            object->quantity = static_cast<uint16_t>(
                std::max(0, static_cast<int32_t>(object->quantity) - firearm->pelletsPerShot));
        FireAt(*order, firearm);
    }
    if (status == kStatusStarted) SetPostureAndState(13, 4);
    if (status == kStatusDone) {
        sprite->PreloadCurrentAnimation();
        DrawLookJitter();
    }
    return status;
}

void MWElementActorHuman::BroadcastGunShot()
{
    // Louder than BroadcastShot in what it tells: every NPC, not just a villain, sends one of the
    // two special types, and no behaviour or weapon keeps the shot quiet.
    uint8_t type = kShotHeard;
    if (const auto* npc = dynamic_cast<const MWElementActorNPC*>(this))
        type = npc->state == kFightState ? kFightShot : kVillainShot;
    MWLocation location;
    sprite->GetLocation(location);
    BroadcastEventToNPCs(type, location, 0.0f, this);
}

void MWElementActorHuman::DrawLookJitter()
{
    // The NPC has the method, but just villains use it after firing; player characters and other
    // NPCs keep their look angle.
    if (!MWElementKind::IsVillain(kind)) return;
    if (auto* npc = dynamic_cast<MWElementActorNPC*>(this)) npc->RandomiseLookAngle();
}

int32_t MWElementActorHuman::ExecuteBigGunOrder(MWOrder* order)
{
    // Aims once, under newOrder, at the target's ground point; later executions turn towards that
    // place even if the target walks on.
    if (order != nullptr && newOrder != 0) {
        if (order->target != nullptr) order->point = order->target->sprite->groundPoint;
        TurnTowards(nullptr, order->point);
    }
    sprite->TurnStep();
    // The big gun is the engine's mobile, not an element in gun. Clearing the pointer keeps the
    // handlers for the small gun from acting on one the person manned before.
    gun = nullptr;
    const int32_t status = sprite->PlayAnimation(order, 153, 0, false);
    const MWArmsTrader* catalogue = MWArmsTrader::Instance();
    MWFirearm* firearm =
        catalogue != nullptr ? catalogue->GetSpecialFirearm(MWArmsTrader::kMountedGunId) : nullptr;
    // Fires on each execution of the order, not at an action frame, and counts no ammunition.
    // Without the catalogue's mounted gun the animation plays on without a shot.
    if (order != nullptr && firearm != nullptr) {
        BroadcastGunShot();
        FireAt(*order, firearm);
    }
    if (status == kStatusStarted) SetPostureAndState(13, 4);
    if (status == kStatusDone) {
        sprite->PreloadCurrentAnimation();
        // Idle action 154 has no row in the handler table, so the actor plays it.
        actionCode = 154;
        DrawLookJitter();
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// Climbing

void MWElementActorHuman::FinishClimbStep(MWOrder* nextOrder)
{
    // A step other than a passage ends with its animation. In a passage, a connection noted on the
    // sprite takes the person through; without one, spareByte is set, but just on the last order
    // of the step.
    if (currentStep == nullptr || currentStep->command != MWStepCommand::kPassage) return;
    if (sprite->transitConnection != nullptr)
        PassThroughConnection(sprite->transitConnection, sprite->transitSide);
    else if (nextOrder == nullptr)
        sprite->spareByte = 1;
}

int32_t MWElementActorHuman::ExecuteClimbOrder(MWOrder* order, MWOrder* nextOrder,
                                               int32_t orderKind)
{
    MWSector* area = sprite->motionArea;
    // The kind bits are tested first and the cast confirms them. In an area that is no lift the
    // pointer stays null and faceArea does nothing.
    const auto* lift = area != nullptr && (area->kindBits & MWSector::kKindLift) != 0
                           ? dynamic_cast<const MWSectorLift*>(area)
                           : nullptr;
    // Tells whether it set the facing, so that kind 12 can fall back on the direction of its move.
    const auto faceArea = [this, lift] {
        if (lift == nullptr) return false;
        sprite->direction = sprite->targetDirection = static_cast<uint16_t>(lift->riderFacing & 15);
        return true;
    };
    // Kind 12 moves the person to the order's point first and then plays the animation, from
    // posture 4 to 0.
    if (orderKind == 12) {
        if (order != nullptr && newOrder != 0) {
            order->flagC = 0;
            SavePreviousPosition();
            // A copy, taken before SetPosition overwrites the ground point; the direction below
            // needs the old place.
            const VCGeoPoint2D from = sprite->groundPoint;
            sprite->SetPosition(order->point);
            // Without a lift the person faces the way moved. Two equal points give no direction,
            // so the old facing is kept.
            if (!faceArea() && order->point != from)
                sprite->SetDirection(ViewDirection(order->point.VectorFrom(from)));
            sprite->Update();
        }
        sprite->TurnStep();
        const int32_t status = sprite->PlayAnimation(order, 12, 0, false);
        if (status == kStatusStarted) SetPostureAndState(4, 1);
        if (status == kStatusDone) {
            SetPostureAndState(0, 0);
            FinishClimbStep(nextOrder);
        }
        return status;
    }
    // The opposite way round to kind 12: the same animation in mode 13, from posture 0 to 4, and
    // the move to the order's point comes at the end.
    if (orderKind == 194) {
        if (order != nullptr && newOrder != 0) {
            order->flagC = 0;
            faceArea();
        }
        sprite->TurnStep();
        const int32_t status = sprite->PlayAnimation(order, 12, 13, false);
        if (status == kStatusStarted) SetPostureAndState(0, 1);
        if (status == kStatusDone) {
            SetPostureAndState(4, 0);
            FinishClimbStep(nextOrder);
            if (order != nullptr) {
                // The person is not moved here: the point is noted and relocationPending asks for
                // the move once the order is over.
                relocationPoint = order->point;
                relocationPending = 1;
            }
            return kStatusDone;
        }
        return status;
    }
    // 11 and 14: climbing up or down.
    if (order != nullptr && newOrder != 0) {
        order->flagC = 0;
        faceArea();
        // Posture and state are set with the new order, not at the animation's start, because the
        // moving branch below does not look for that status.
        SetPostureAndState(4, 1);
    }
    const auto animation = static_cast<uint32_t>(orderKind);
    // An idle action or a waiting step hangs in place: the animation plays in mode 10 and the
    // person does not move.
    if (order == nullptr ||
        (currentStep != nullptr && currentStep->command == MWStepCommand::kWait))
        return sprite->PlayAnimation(order, animation, 10, false);
    // A running climb takes three movement steps in one tick, others one.
    const int32_t steps =
        currentStep != nullptr && currentStep->actionCode == MWActionCode::kRun ? 3 : 1;
    int32_t status = kStatusRunning;
    for (int32_t i = 0; i < steps; ++i) {
        sprite->TurnStep();
        status = sprite->PlayAnimationMoving(order, nextOrder, animation, 1, 0, false);
        // Stops at the end of the path, so a fast climber who arrives on the first of three steps
        // does not start the others.
        if (status == kStatusDone) break;
    }
    if (status == kStatusDone) {
        SetPostureAndState(4, 0);
        // Kind 11 stays in the climbing posture without finishing a passage; just 14 leads through
        // a connection.
        if (orderKind == 14) FinishClimbStep(nextOrder);
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// Horses

void MWElementActorHuman::LeaveHorse()
{
    // Cuts both sides of the link, the horse's rider and reservation and the person's horse.
    // Handlers that still need the horse afterwards must take the pointer before they call this.
    // Without a horse the cast gives null and nothing is cut.
    if (auto* mount = dynamic_cast<MWElementActorHorse*>(horse)) {
        mount->rider = nullptr;
        mount->reservedRider = nullptr;
    }
    horse = nullptr;
}

int32_t MWElementActorHuman::ExecuteMountOrder(MWOrder* order)
{
    auto* mount = dynamic_cast<MWElementActorHorse*>(horse);
    if (order != nullptr && newOrder != 0) {
        // The horse comes from the current step's target, not from the order. The kind test in
        // front of the static_cast keeps anything but a horse out.
        MWElement* target = currentStep != nullptr ? currentStep->target : nullptr;
        mount = target != nullptr && MWElementKind::IsHorse(target->kind)
                    ? static_cast<MWElementActorHorse*>(target)
                    : nullptr;
        // A missing horse or one that may not be mounted now ends the order with idle action 0,
        // before any link between the two is made.
        if (mount == nullptr || !CanActOnTarget(currentStep, true)) {
            actionCode = 0;
            return kStatusDone;
        }
        horse = mount;
        mount->parked = 1;
        // Set together with horse above; LeaveHorse undoes both.
        mount->rider = this;
        SetPostureAndState(1, 0);
        SavePreviousPosition();
        sprite->direction = sprite->targetDirection = mount->sprite->direction;
        sprite->SetPosition(mount->sprite->groundPoint);
        sprite->Update();
        // Depth 0.001 past the saddle's keeps the rider next to it in the drawing order.
        if (MWElement* saddle = mount->saddleElement)
            sprite->depth = saddle->sprite->depth + 0.001f;
    }
    if (mount != nullptr) mount->reservedRider = this;
    const int32_t status = sprite->PlayAnimation(order, 15, 0, false);
    if (mount != nullptr && mount->saddleElement == nullptr && order != nullptr) {
        // Nothing to sit on: the person steps off again.
        order->kind = 114;
        // The order changes its kind in place and reports a start, so it goes on running and
        // OrderStepOffHorse handles it on the next execution. The rider link made above stays
        // until that handler calls LeaveHorse.
        order->Renumber();
        SetPostureAndState(0, 0);
        return kStatusStarted;
    }
    if (status == kStatusStarted) {
        SetPostureAndState(1, 0);
        if (mount != nullptr) mount->ReserveFor(nullptr);
    }
    if (status == kStatusDone) actionCode = 16;
    return status;
}

int32_t MWElementActorHuman::OrderRide(const OrderCall& call)
{
    // The horse leads: its orderStatus is the rider's status, and no animation is played here. A
    // rider whose horse is gone gets kStatusDone, which ends the order.
    auto* mount = dynamic_cast<MWElementActorHorse*>(horse);
    const int32_t status = mount != nullptr ? mount->orderStatus : kStatusDone;
    // Kind 18 rides in state 1, kind 19 in state 2.
    if (status == kStatusStarted) SetPostureAndState(1, call.kind == 18 ? 1 : 2);
    if (status == kStatusDone) SetPostureAndState(1, 0);
    return status;
}

int32_t MWElementActorHuman::OrderDismount(const OrderCall& call)
{
    auto* mount = dynamic_cast<MWElementActorHorse*>(horse);
    const int32_t status = PlayOrderAnimation(call, 20, 0);
    if (status == kStatusStarted) {
        SetPostureAndState(0, 0);
        if (mount != nullptr) {
            mount->parked = 1;
            if (mount->reservedUser != nullptr) mount->ReserveFor(nullptr);
        }
        // The link is cut at the start, so horse is null by the end of the animation; m_leftHorse
        // carries the horse until then.
        LeaveHorse();
        actionCode = 0;
        // The horse is left: it is the one the order dismounts from.
        m_leftHorse = mount;
    }
    if (status == kStatusDone) {
        // The horse checks its parking when the person is off, not when the dismount starts. The
        // pointer is then cleared, so the next dismount does not meet an old horse.
        if (m_leftHorse != nullptr) m_leftHorse->CheckParking();
        m_leftHorse = nullptr;
        // The animation ends away from the sprite's own point; its attach point becomes the place
        // the person is moved to.
        sprite->GetAttachPoint(relocationPoint);
        relocationPending = 1;
        return kStatusDone;
    }
    return status;
}

int32_t MWElementActorHuman::OrderThrownOffHorse(const OrderCall&)
{
    auto* mount = dynamic_cast<MWElementActorHorse*>(horse);
    const int32_t status = mount != nullptr ? mount->orderStatus : kStatusDone;
    // Read before the branches: a dead rider says nothing, and OnDeath is called when the fall is
    // over.
    const bool alive = health >= 1;
    if (status == kStatusStarted) {
        SetPostureAndState(8, 0);
        if (alive && MWElementKind::IsVillain(kind)) SayPhrase(18, 0);
        if (alive && MWElementKind::IsPlayerCharacter(kind)) SayVoiceLine(9, 2, kNoVariant);
    }
    if (status != kStatusDone) return status;
    sprite->SetDepthNear(nullptr, false);
    LeaveHorse();
    if (!alive) {
        // The dead pose is shown in the facing as it is, while idle action 211 reverses its
        // picture by itself. So the dead are turned here and the living are not, and both lie the
        // same way.
        sprite->direction = Turned(sprite->direction, 8);
        actionCode = kDead;
        SetPostureAndState(MWPositionInterface::kPostureDead, 0);
        OnDeath();
        return status;
    }
    actionCode = kLieStunned;
    SetPostureAndState(2, 0);
    if (auto* npc = dynamic_cast<MWElementActorNPC*>(this)) {
        // An NPC that is awake gets the event; a stunned one is registered with the others
        // instead.
        if (stunned == 0)
            npc->PostEvent(kThrownEvent);
        else
            npc->RegisterWithOtherNPCs();
    }
    return status;
}

int32_t MWElementActorHuman::OrderStepOffHorse(const OrderCall& call)
{
    auto* mount = dynamic_cast<MWElementActorHorse*>(horse);
    sprite->TurnStep();
    const int32_t status = PlayOrderAnimation(call, 114, 0);
    if (status == kStatusAtLoop) {
        SetPostureAndState(0, 0);
        VCGeoPoint2D attach;
        // The attach point is read before the person is moved and turned, since both changes would
        // shift it. The quarter turn takes facing 14 to 2.
        sprite->GetAttachPoint(attach);
        sprite->SetPosition(attach);
        sprite->direction = Turned(sprite->direction, 4);
        sprite->targetDirection = sprite->direction;
        sprite->Update();
        sprite->SetDepthNear(nullptr, false);
        return kStatusAtLoop;
    }
    if (status == kStatusStarted) SetPostureAndState(0, 0);
    if (status == kStatusDone) {
        SetPostureAndState(0, 0);
        // The horse is used before LeaveHorse clears the pointer to it. Its saddle pointer is
        // cleared after the parking check.
        if (mount != nullptr) {
            mount->CheckParking();
            mount->saddleElement = nullptr;
        }
        LeaveHorse();
        actionCode = 0;
        if (MWElementKind::IsVillain(kind)) SayPhrase(19, 0);
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// Hits, throws and falls

int32_t MWElementActorHuman::ExecuteKnockBackOrder(MWOrder* order)
{
    ReleaseBigGun(order);
    const MWSequenceElement* step = currentStep;
    // valueB is the length of the push and valueC its direction. With no step or a push of 0 the
    // person falls on the spot.
    const uint16_t push = step != nullptr ? step->valueB : 0;
    int32_t status;
    // A push other than 0 can just come from a step, which is why step is read below without
    // another test.
    if (push != 0 && order != nullptr) {
        if (newOrder != 0) {
            const uint16_t facing = Turned(step->valueC, 8);
            sprite->direction = sprite->targetDirection = facing;
            // Thrown away from the blow: the push runs against the new facing.
            const VCGeoVector2D way = PushVector(step->valueC);
            // For a push of 30 in direction 4 the person faces 12 and lands 30 units to the right;
            // in direction 0 the way is about 17 units up, because of the squeeze.
            order->point = sprite->groundPoint.Plus(
                VCGeoPoint2D(way.x * static_cast<float>(push), way.y * static_cast<float>(push)));
            order->flagC = 0;
        }
        status = sprite->PlayAnimationMoving(order, nullptr, 32, 0, 0, false);
        // Done on each execution, as the person sweeps along; the step's target is passed on.
        BumpActorsAhead(step->target);
    } else {
        status = sprite->PlayAnimation(order, 32, 0, false);
    }
    if (status == kStatusStarted) {
        SetPostureAndState(8, 0);
        SayPhrase(3, 2);
        SayVoiceLine(9, 2, kNoVariant);
    }
    if (status == kStatusDone) {
        SetPostureAndState(2, 0);
        actionCode = kLieStunned;
        // Idle action 211 shows its picture reversed, so the person turns by 8 here to keep it as
        // it fell: facing 4 becomes 12, and OrderLieStunned draws 12 + 8, that is 4 again.
        sprite->direction = Turned(sprite->direction, 8);
        sprite->targetDirection = sprite->direction;
        UpdateNearPointFlag();
    }
    return status;
}

int32_t MWElementActorHuman::ExecuteGunHitOrder(MWOrder* order)
{
    if (order != nullptr && newOrder != 0) {
        // The gun becomes an element of the level again while the person staggers, so someone else
        // may take it; the end of the order looks whether that happened.
        gun->active = 1;
        gun->sprite->direction = gun->sprite->targetDirection = sprite->direction;
        sprite->worldPoint.z = gun->sprite->worldPoint.z;
        const MWSprite& at = *gun->sprite;
        // A negative animation number counts as 0, since it would turn into a huge row number as
        // unsigned.
        const auto animation = static_cast<uint32_t>(std::max(at.currentAnimation, 0));
        // Puts the person on the hot point that the gun's picture has for this facing. The gun was
        // given the same facing just above, so the two fit.
        sprite->SetPosition(at.topLeft.Plus(at.GetRowHotPoint(animation, sprite->direction)));
        sprite->Update();
    }
    const int32_t status = sprite->PlayAnimation(order, 25, 0, false);
    if (status == kStatusStarted) {
        SetPostureAndState(13, 0);
        return kStatusStarted;
    }
    if (status != kStatusDone) return status;
    if (gun == nullptr || gun->active == 0) {
        // Someone else took the gun meanwhile.
        gun = nullptr;
        SetPostureAndState(0, 0);
        sprite->PreloadCurrentAnimation();
        return status;
    }
    // The gun is still free: the person mans it again, takes over its layer, area and place, and
    // chooses an idle action. The relocation point is the gun's, so a later move does not lead
    // back to the place of the stagger.
    SetPostureAndState(13, 4);
    gun->active = 0;
    const MWSprite& at = *gun->sprite;
    sprite->layer = at.layer;
    sprite->motionArea = at.motionArea;
    sprite->SetPosition(at.groundPoint);
    sprite->Update();
    relocationPoint = at.groundPoint;
    relocationPending = 1;
    ChooseIdleAction(false);
    sprite->PreloadCurrentAnimation();
    return status;
}

int32_t MWElementActorHuman::ExecuteThrownBackOrder(MWOrder* order, int32_t orderKind)
{
    // Kind 222 throws a living person back, 223 a dead one; just the living one can leave the big
    // gun here.
    const bool dead = orderKind == 223;
    if (!dead) ReleaseBigGun(order);
    const uint32_t animation = dead ? 33 : 32;
    if (order != nullptr && newOrder != 0) {
        const VCGeoPoint2D from = sprite->groundPoint;
        // The order's direction is the whole way in units and not a unit vector: (20, -5) lands
        // the person 20 to the right and 5 up.
        order->point = from.Plus(VCGeoPoint2D(order->direction.x, order->direction.y));
        order->flagC = 0;
        if (!dead) SetPostureAndState(2, 0);
    }
    const int32_t status = sprite->PlayAnimationMoving(order, nullptr, animation, 0, 0, false);
    if (dead && status == kStatusStarted) SetPostureAndState(MWPositionInterface::kPostureDead, 0);
    if (status != kStatusDone) return status;
    if (dead) {
        actionCode = kDead;
        // OnDeath comes at the end of the throw, while the dead posture was already set when the
        // animation started.
        OnDeath();
        UpdateNearPointFlag();
        return status;
    }
    sprite->PreloadCurrentAnimation();
    SetPostureAndState(2, 0);
    actionCode = kLieStunned;
    // The same turn as after a knock-back, made for idle action 211; the dead return above without
    // it, as their idle pose is not reversed.
    sprite->direction = Turned(sprite->direction, 8);
    sprite->targetDirection = sprite->direction;
    UpdateNearPointFlag();
    return kStatusDone;
}

int32_t MWElementActorHuman::ExecuteTurnInPlace(MWOrder* order)
{
    const int32_t posture = sprite->posture;
    if (posture != 10 && posture != 13) {
        // The actor's turn on the spot, also for kind 29 that stands in for it.
        int32_t& kindField = order != nullptr ? order->kind : actionCode;
        // The actor reads the kind from the order or from actionCode, so 224 is lent to that field
        // for the call. The call names the actor's class and so does not come back into the
        // dispatcher.
        const int32_t kept = kindField;
        kindField = 224;
        const int32_t status = MWElementActor::ExecuteOrder(order);
        // Must be put back, or an order of kind 29 would run as 224 from the next tick on. For an
        // idle action this also overwrites whatever the actor wrote to actionCode.
        kindField = kept;
        return status;
    }
    // The answer, still turning or not, decides the status in both cases below; the animations do
    // not.
    const bool turning = sprite->TurnStepFast();
    if (posture == 10) {
        sprite->PlayAnimation(order, 7, 12, false);
        return turning ? kStatusRunning : kStatusDone;
    }
    const MWEngine* engine = MWEngine::Instance();
    // Posture 13 is shared by both guns. When the engine has the big gun's mobile, its animation
    // and idle action 154 are used, else the small gun's animation 69.
    if (engine != nullptr && engine->mainMobile != nullptr) {
        sprite->PlayAnimation(order, 153, 11, false);
        actionCode = 154;
    } else {
        sprite->PlayAnimation(order, 69, 11, false);
    }
    // The gun turns along with the person behind it.
    if (gun != nullptr) gun->sprite->direction = gun->sprite->targetDirection = sprite->direction;
    return turning ? kStatusRunning : kStatusDone;
}

void MWElementActorHuman::SettleFallenNPC()
{
    auto* npc = dynamic_cast<MWElementActorNPC*>(this);
    if (npc == nullptr) return;
    // Does nothing for a player character. A stunned NPC is registered with the others; one that
    // is awake just gives its projectile back.
    if (stunned != 0) npc->RegisterWithOtherNPCs();
    if (MWElement* projectile = npc->attachedProjectile) {
        // The projectile is put at the NPC's place before it becomes active. Clearing the pointer
        // at the end keeps it from being given back a second time.
        projectile->PlaceAtActor(this, false);
        projectile->active = 1;
        projectile->sprite->SetDepthNear(nullptr, false);
        if (auto* lying = dynamic_cast<MWElementObject*>(projectile))
            lying->SetAnimationId(kLyingProjectileAnimation);
        npc->attachedProjectile = nullptr;
    }
}

bool MWElementActorHuman::StartFallPath(MWOrder& order)
{
    // Answers false, with nothing changed yet, when the person is not in a lift area or its first
    // connection leads nowhere; the caller then lets them fall in place.
    MWSector* sector = sprite->motionArea;
    if (sector == nullptr || (sector->kindBits & MWSector::kKindLift) == 0) return false;
    auto* area = dynamic_cast<MWSectorMotionArea*>(sector);
    MWSectorMotionArea* below = area != nullptr ? area->GetFirstConnectionArea() : nullptr;
    if (below == nullptr) return false;
    // From where the area's first connection leads, 40 units back from the facing.
    SavePreviousPosition();
    // sector and area still point to the area that is left, which the lines below need for the
    // layer, the spot and the lift.
    sprite->motionArea = below;
    sprite->layer = area->GetFirstConnectionLayer();
    sprite->SetPosition(area->GetFirstConnectionSpot());
    sprite->Update();
    const uint16_t away = Turned(sprite->direction, 8);
    const VCGeoVector2D way = PushVector(away);
    // Facing 4 turns to 12 and the person lands 40 units to the left; facing 0 turns to 8 and
    // gives about 23 units down.
    order.point = sprite->groundPoint.Plus(VCGeoPoint2D(way.x * kFallLength, way.y * kFallLength));
    order.flagC = 0;
    if (auto* pc = dynamic_cast<MWElementActorPC*>(this)) pc->RestoreAbilities();
    if (auto* lift = dynamic_cast<MWSectorLift*>(sector)) lift->RegisterRiderEntry5(this, false);
    return true;
}

int32_t MWElementActorHuman::ExecuteFallOrder(MWOrder* order, int32_t orderKind)
{
    const bool dead = orderKind == 227;
    // StartFallPath is called inside the test and, thanks to newOrder, once for an order; a second
    // call would start the fall again from the next area.
    if (order != nullptr && newOrder != 0 && !StartFallPath(*order)) {
        // No climbing area or no connection to fall through: the person falls in place.
        if (dead) {
            SetPostureAndState(MWPositionInterface::kPostureDead, 0);
            sprite->GetAttachPoint(relocationPoint);
            relocationPending = 1;
        } else {
            SetPostureAndState(2, 0);
            SettleFallenNPC();
        }
        return kStatusDone;
    }
    const int32_t status = sprite->PlayAnimationMoving(order, nullptr, dead ? 33 : 32, 9, 0, true);
    if (status == kStatusStarted) {
        // Posture 8 holds for the living and the dead while they fall; the final posture comes
        // with the end.
        SetPostureAndState(8, 0);
        if (dead) {
            OnDeath();
            return kStatusStarted;
        }
    }
    if (status == kStatusDone) {
        if (dead) {
            SetPostureAndState(MWPositionInterface::kPostureDead, 0);
            UpdateNearPointFlag();
            sprite->GetAttachPoint(relocationPoint);
            relocationPending = 1;
        } else {
            SetPostureAndState(2, 0);
            // The near-point flag is brought up to date after the posture changes, and the NPC's
            // projectile is given back where the fall ended.
            UpdateNearPointFlag();
            SettleFallenNPC();
        }
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// Strikes and raised hands

int32_t MWElementActorHuman::ExecuteStrikeOrder(MWOrder* order)
{
    const int32_t status = sprite->PlayAnimation(order, 36, 0, false);
    if (status == kStatusStarted) SetPostureAndState(0, 0);
    // The blow falls at the action frame; the other statuses pass straight through.
    if (status != kStatusAtLoop) return status;
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || false) return status;
    const VCGeoPoint2D& from = sprite->groundPoint;
    for (MWElementActor* other : engine->actorList) {
        if (other == nullptr || other == this || !other->IsHuman()) continue;
        const VCGeoPoint2D& to = other->sprite->groundPoint;
        // The reach is a square: 40 units in x and 40 in y at once still count. Beyond 40 in
        // either the other is passed by.
        if (std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y)) > kStrikeReach) continue;
        // The other must lie in exactly the facing, one of 16 directions. Someone at the same
        // point gives no direction and is not struck.
        if (to == from || ViewDirection(to.VectorFrom(from)) != sprite->direction) continue;
        auto* hit = new MWSequenceElement;
        const auto strength =
            static_cast<uint16_t>(currentStep != nullptr ? currentStep->count : 0);
        hit->SetPointTargetParams4(1, MWStepCommand::kHit, other, from, this, strength,
                                   kStrikeStrength, sprite->direction, 0);
        engine->sequenceManager.AddSingleStep(hit);
        // One strike hits one person, the first in the list that fits, not the nearest.
        break;
    }
    return status;
}

int32_t MWElementActorHuman::ExecuteHandsUpOrder(MWOrder* order)
{
    // This local holder is the step's target and hides the member holder that OrderHeld uses.
    MWElement* holder = currentStep != nullptr ? currentStep->target : nullptr;
    if (order != nullptr && newOrder != 0 && holder != nullptr)
        TurnTowards(nullptr, holder->sprite->groundPoint);
    const int32_t status = sprite->PlayAnimation(order, 34, 8, false);
    if (status == kStatusStarted) {
        // With flagA at 0 the animation begins at frame 1; a row with a single frame has none and
        // stays at 0.
        if (currentStep != nullptr && currentStep->flagA == 0 &&
            sprite->GetRowFrameCount(sprite->currentRow) > 1)
            sprite->currentFrame = 1;
        SetPostureAndState(0, 0);
    } else if (sprite->currentFrame > 0 && holder != nullptr) {
        sprite->TurnStepFast();
    }
    // Without a target, or once it no longer holds the person up, the hands come down.
    const auto* actor = dynamic_cast<const MWElementActor*>(holder);
    // A target that is no actor counts as none. The kind is changed in the running order, so
    // OrderLowerHands gets it on the next execution, while this tick still returns the status of
    // the raised hands.
    if (order != nullptr && (actor == nullptr || actor->GetActionCode() != kHoldsUp)) {
        order->kind = kLowerHands;
        order->Renumber();
    }
    return status;
}

// Builds a walk to the target and lets the caller add what is to be done on arrival. If no way is
// found, the person says so, appendSteps is not called and the sequence is dropped.
void MWElementActorHuman::WalkUpTo(MWElement& target, int32_t style, float distance,
                                   const std::function<void(MWSequence&, uint16_t)>& appendSteps)
{
    static constexpr uint16_t kLineOnMyWay = 1;
    static constexpr uint16_t kLineNoWay = 5;
    static constexpr uint8_t kLineVolume = 255;
    auto sequence = std::make_unique<MWSequence>();
    // BuildGoTo gets the counter by address and may move it on; appendSteps receives the value it
    // has afterwards, so the added steps follow those of the walk.
    uint16_t counter = 1;
    const MWSprite& to = *target.sprite;
    if (!sequence->BuildGoTo(&counter, this, style, sprite->groundPoint, sprite->motionArea,
                             sprite->layer, to.groundPoint, to.motionArea, to.layer, &target,
                             distance, 0, 0)) {
        SayVoiceLine(kLineNoWay, 0, kLineVolume);
        return;
    }
    appendSteps(*sequence, counter);
    // release hands the sequence over to the manager. Without a manager it stays with the
    // unique_ptr and is freed at the end, and the line is said all the same.
    if (MWSequenceManager::gInstance != nullptr)
        MWSequenceManager::gInstance->AddSequence(sequence.release());
    SayVoiceLine(kLineOnMyWay, 0, kLineVolume);
}
