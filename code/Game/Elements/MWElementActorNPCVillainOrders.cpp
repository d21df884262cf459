// The villain's orders: staggering when drunk, shooting and reloading, the mounted gun and the
// lift, and the step starts and requirements where they depart from the NPC's.
#include "Elements/MWElementActorNPCVillain.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWSectorLift.h"

#include <algorithm>
#include <cmath>

namespace {

using S = MWSequenceElement;

// GetOrderRequirements hands these out as whole bit words; the shooting posture 0x4069 is the
// plain 0x4001 with the bits 0x0068 added.
constexpr uint32_t kStateNeeded = 0x2001;
constexpr uint32_t kPostureNeeded = 0x4001;
constexpr uint32_t kPostureShooting = 0x4069;
constexpr uint32_t kStanceShooting = 0x8080;
// The posture at acceptance from which a villain shoots kneeling.
constexpr int32_t kKneeling = 10;
constexpr uint32_t kGroundPickKinds = 8;
constexpr int32_t kEventStepEnded = 6;

// Drinking: the stagger's chance is the alcohol in 4096 per idle tick, its step 10 units, and
// from this much alcohol on a villain walks slowly.
constexpr int32_t kStaggerDice = 4095;
constexpr float kStaggerLength = 10.0f;
// Stagger gives this action to its go-to step. The same number is a row in FindOrderHandler and
// the animation OrderStaggerStep plays, so the three must change together.
constexpr int32_t kStaggerAction = 133;
constexpr uint8_t kSlowAlcohol = 51;
// A strike's victim gets a hit step when this close.
constexpr float kVillainStrikeReach = 30.0f;
constexpr uint16_t kStrikeParameter = 50;
// The lift wait: ticks before the first call, the phrase and the shout, and after a shout.
constexpr int32_t kLiftWait = 50;
// Both marks are compared for equality after the countdown has dropped by one. From 50, the phrase
// comes on the 39th counted tick and the shout on the 49th; from 500 they come after 489 and 499.
constexpr int32_t kLiftPhraseAt = 11;
constexpr int32_t kLiftShoutAt = 1;
constexpr int32_t kLiftWaitAfterShout = 500;
constexpr uint16_t kLiftPhrase = 28;
constexpr uint32_t kVillainNoise = 2;

// How far from the body direction a stagger turns, by three random bits.
uint16_t StaggerTurn(int32_t dice)
{
    // In sixteenths of a circle, 4 and 12 are the quarter turns to either side. So 3 to 5 go to
    // one side and 11 to 13 to the other, with the exact quarter turn twice as likely as its
    // neighbours; a stagger never goes straight ahead or back.
    switch (dice & 7) {
    case 0: return 3;
    case 3: return 5;
    case 4: return 11;
    case 5:
    case 6: return 12;
    case 7: return 13;
    default: return 4;
    }
}

uint16_t DirectionGap(uint16_t a, uint16_t b)
{
    // The shorter way round the circle of 16, from 0 to 8. Directions 15 and 1 differ by 14, and
    // 16 - 14 gives the true gap of 2.
    const int32_t gap = std::abs(static_cast<int32_t>(a & 15) - static_cast<int32_t>(b & 15));
    return static_cast<uint16_t>(std::min(gap, 16 - gap));
}

// The step's list takes the new order; the returned pointer is only for filling in a target or a
// point and must not be deleted by the caller.
MWOrder* AddOrder(S* step, int32_t kind)
{
    auto* order = new MWOrder;
    order->kind = kind;
    order->flagC = 0;
    step->AddOrder(order);
    return order;
}

} // namespace

void MWElementActorNPCVillain::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                                    uint32_t& postureCode, uint32_t& stanceCode)
{
    // The codes are the caller's variables, and whatever is not written here keeps the caller's
    // value. Only shooting sets all three; the next group leaves the stance alone, and 150 and 164
    // ask for no change at all.
    switch (step->command) {
    case MWStepCommand::kShoot:
        stateCode = kStateNeeded;
        postureCode = kPostureShooting;
        stanceCode = kStanceShooting;
        break;
    case 149:
    case 151:
    case 152:
    case 155:
    case 160:
    case 161:
    case 163:
        stateCode = kStateNeeded;
        postureCode = kPostureNeeded;
        break;
    case 150:
    case 164: break;
    default: MWElementActorNPC::GetOrderRequirements(step, stateCode, postureCode, stanceCode);
    }
}

void MWElementActorNPCVillain::StartAction(MWSequenceElement* step, int32_t code)
{
    // kStepCommand means the step's own command; another code takes its place.
    const int32_t command = code == kStepCommand ? step->command : code;
    switch (command) {
    case MWStepCommand::kShoot: {
        // Only a shot accepted while kneeling is handled here. From another posture the break
        // leads to the NPC's version at the end, while the branches that return keep the NPC from
        // adding its own orders.
        if (step->acceptPosture != kKneeling) break;
        MWOrder* order = AddOrder(step, 8);
        order->target = step->target;
        // With no target the shot goes to a place: the screen point is turned into a ground point
        // by the grid, or used as it stands when there is no engine. ExecuteShootOrder reads the
        // order's point, so it is filled in together with the position.
        if (step->target == nullptr) {
            MWVector3D picked(step->point.x, step->point.y, 0.0f);
            if (const MWEngine* engine = MWEngine::Instance())
                engine->grid.PickScreenPoint(picked, step->point, kGroundPickKinds);
            order->position = picked;
            order->point = VCGeoPoint2D(picked.x, picked.y);
        }
        return;
    }
    case 149: AddOrder(step, 6); return;
    case 150: AddOrder(step, 10); return;
    case 151: AddOrder(step, 106); return;
    case 152: AddOrder(step, 107); return;
    case 155: AddOrder(step, 104); return;
    case 161: AddOrder(step, 67); return;
    case 163: AddOrder(step, 206)->target = step->target; return;
    // Nothing is to be played for this command, so no order is added and the end is posted at
    // once.
    case 164: PostEvent(kEventStepEnded); return;
    default: break;
    }
    // The code is passed on unresolved, so the NPC still sees whether it was given a code or
    // kStepCommand.
    MWElementActorNPC::StartAction(step, code);
}

// The dispatcher: a table of order kind → handler; kinds not in it are the NPC's.

int32_t MWElementActorNPCVillain::ExecuteOrder(MWOrder* order)
{
    // Without an order the villain is idling, and the action last set decides the handler.
    // OrderTakeGun relies on this by leaving 67 behind.
    const int32_t kind = order != nullptr ? order->kind : actionCode;
    MWOrder* next = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    if (const OrderHandler handler = FindOrderHandler(kind))
        return handler(*this, OrderCall{order, next, kind});
    return MWElementActorNPC::ExecuteOrder(order);
}

MWElementActorNPCVillain::OrderHandler MWElementActorNPCVillain::FindOrderHandler(int32_t kind)
{
    using Self = MWElementActorNPCVillain;
    using Call = OrderCall;
    // The handlers are plain function pointers, so the lambdas in the rows must not capture
    // anything; the villain comes in as the first argument. Being written inside a member
    // function, they may call the private handlers.
    struct Row {
        int32_t kind;
        OrderHandler handler;
    };
    // Several kinds may share one handler, which tells them apart by the kind in the call. A kind
    // added here no longer reaches the NPC's version.
    static constexpr Row kRows[] = {
        {0, [](Self& s, const Call& c) { return s.OrderStandMaybeStagger(c); }},
        {3, [](Self& s, const Call& c) { return s.OrderWalkOrRun(c); }},
        {5, [](Self& s, const Call& c) { return s.OrderWalkOrRun(c); }},
        {240, [](Self& s, const Call& c) { return s.OrderWalkOrRun(c); }},
        {8, [](Self& s, const Call& c) { return s.ExecuteShootOrder(c.order); }},
        {36, [](Self& s, const Call& c) { return s.OrderStrike(c); }},
        {90, [](Self& s, const Call& c) { return s.OrderTakeGun(c); }},
        {104, [](Self& s, const Call& c) { return s.OrderPoseOrReload(c); }},
        {136, [](Self& s, const Call& c) { return s.OrderPoseOrReload(c); }},
        {137, [](Self& s, const Call& c) { return s.OrderPoseOrReload(c); }},
        {138, [](Self& s, const Call& c) { return s.OrderPoseOrReload(c); }},
        {154, [](Self& s, const Call& c) { return s.OrderPoseOrReload(c); }},
        {106, [](Self& s, const Call& c) { return s.OrderPlayOwnAnimation(c); }},
        {107, [](Self& s, const Call& c) { return s.OrderPlayOwnAnimation(c); }},
        {133, [](Self& s, const Call& c) { return s.OrderStaggerStep(c); }},
        {214, [](Self& s, const Call& c) { return s.OrderStepFacing(c); }},
        {237, [](Self& s, const Call& c) { return s.ExecuteLiftWaitOrder(c.order); }},
    };
    for (const Row& row : kRows)
        if (row.kind == kind) return row.handler;
    return nullptr;
}

int32_t MWElementActorNPCVillain::OrderStandMaybeStagger(const OrderCall& call)
{
    // Calls the actor's version directly, passing over the NPC's handling of this kind.
    const int32_t status = MWElementActor::ExecuteOrder(call.order);
    // Only an idle tick may stagger, so a standing order that is part of a step is left alone.
    // With an alcohol of 100, 100 of the 4096 values pass, about one tick in 41.
    if (call.order == nullptr && bloodAlcohol != 0 && (ShellRand() & kStaggerDice) < bloodAlcohol)
        Stagger();
    return status;
}

int32_t MWElementActorNPCVillain::OrderWalkOrRun(const OrderCall& call)
{
    const int32_t kind = call.kind;
    const bool drunk = bloodAlcohol != 0;
    // A drunk villain more than two sixteenths, or 45 degrees, off his course turns fast, as his
    // detours can bend the path sharply.
    if (drunk && DirectionGap(sprite->direction, sprite->targetDirection) > 2)
        sprite->TurnStepFast();
    else
        sprite->TurnStep();
    // Kind 5 gets speed code 2, kind 3 gets 1 and kind 240 gets 7. From an alcohol of 51 on, 3 and
    // 240 both drop to 6, while 5 keeps its speed. Kind 240 is then passed to the walk as 3.
    int32_t speed = kind == 5 ? 2 : (kind == 3 ? 1 : 7);
    if (kind != 5 && bloodAlcohol >= kSlowAlcohol) speed = 6;
    return ExecuteWalkOrder(call.order, call.next, kind == 5 ? 5 : 3, speed);
}

int32_t MWElementActorNPCVillain::OrderStrike(const OrderCall& call)
{
    // The victim belongs to the step, not to the order, so without a current step the blow is only
    // played.
    MWElement* victim = currentStep != nullptr ? currentStep->target : nullptr;
    if (victim != nullptr) TurnTowards(nullptr, victim->sprite->groundPoint);
    sprite->TurnStep();
    const int32_t status = PlayOrderAnimation(call, 36, 0);
    // The blow lands on the one status that marks the loop point. The distance is measured only
    // then, so a victim who has meanwhile moved 30 units or more away is not hit.
    if (status != kStatusAtLoop || victim == nullptr) return status;
    const VCGeoVector2D gap = victim->sprite->groundPoint.VectorFrom(sprite->groundPoint);
    if (std::hypot(gap.x, gap.y) < kVillainStrikeReach) {
        auto* hit = new MWSequenceElement;
        hit->SetPointTargetParams4(1, MWStepCommand::kHit, victim, sprite->groundPoint, this,
                                   kStrikeParameter, 0, sprite->direction, 0);
        // The manager takes over the hit step; without a manager it must be deleted here or it
        // would leak.
        if (MWSequenceManager::gInstance != nullptr)
            MWSequenceManager::gInstance->AddSingleStep(hit);
        else
            delete hit;
    }
    return status;
}

int32_t MWElementActorNPCVillain::OrderTakeGun(const OrderCall& call)
{
    // The status is ignored and the order is done in a single tick; action 67 then carries the
    // pose on through the idle ticks.
    PlayOrderAnimation(call, 67, 11);
    SetPostureAndState(13, 0);
    actionCode = 67;
    if (gun != nullptr) {
        gun->active = 1;
        const MWSprite& at = *gun->sprite;
        // A negative animation would become a huge row number once unsigned, so it counts as 0.
        // The gun's hot point is looked up for the villain's direction, not the gun's.
        const auto animation = static_cast<uint32_t>(std::max(at.currentAnimation, 0));
        sprite->SetPosition(at.topLeft.Plus(at.GetRowHotPoint(animation, sprite->direction)));
        sprite->Update();
    }
    return kStatusDone;
}

int32_t MWElementActorNPCVillain::OrderPoseOrReload(const OrderCall& call)
{
    const int32_t kind = call.kind;
    const int32_t status = PlayOrderAnimation(call, static_cast<uint32_t>(kind), 0);
    // One posture per kind, taken up as the animation starts: 104 gives 0, 136 gives 10, 137 gives
    // 2, 138 gives 1 and 154 gives 13. The index fits these five kinds only; another kind routed
    // here would read outside the table.
    static constexpr int32_t kPostures[] = {0, 10, 2, 1, 13};
    const int32_t index = kind == 104 ? 0 : (kind == 154 ? 4 : kind - 135);
    if (status == kStatusStarted) SetPostureAndState(kPostures[index], 0);
    // Only 136 to 138 refill the weapon, and only when played to the end, so a reload broken off
    // leaves the rounds as they were. Kind 137 ends in posture 10, the kneeling one StartAction
    // asks for.
    if (status == kStatusDone && kind >= 136 && kind <= 138) {
        if (kind == 136) SetPostureAndState(0, 0);
        if (kind == 137) SetPostureAndState(10, 0);
        if (kind == 138) sprite->currentAnimation = MWSprite::kAnimationCount;
        // Reloaded.
        // The count is signed; a larger magazine fills it to its top.
        if (weapon != nullptr)
            rounds = static_cast<int8_t>(std::min<uint16_t>(weapon->roundsPerLoad, INT8_MAX));
    }
    return status;
}

int32_t MWElementActorNPCVillain::OrderPlayOwnAnimation(const OrderCall& call)
{
    return PlayOrderAnimation(call, static_cast<uint32_t>(call.kind), 0);
}

int32_t MWElementActorNPCVillain::OrderStaggerStep(const OrderCall& call)
{
    if (call.order != nullptr && newOrder != 0) call.order->flagC = 0;
    return sprite->PlayAnimationMoving(call.order, call.next, 133, 3, 0, false);
}

int32_t MWElementActorNPCVillain::OrderStepFacing(const OrderCall& call)
{
    // The step's count carries the direction in its low four bits; without a step the sprite keeps
    // the direction it was already turning to.
    const auto facing = static_cast<uint16_t>(currentStep != nullptr ? currentStep->count & 15
                                                                     : sprite->targetDirection);
    sprite->SetDirection(facing);
    const bool turning = sprite->TurnStep();
    const int32_t status =
        sprite->PlayAnimationMoving(call.order, call.next, turning ? 3 : 133, 3, 0, false);
    // Both directions are set at the end, so that a turn the animation was too short for is still
    // completed.
    if (status == kStatusDone) sprite->direction = sprite->targetDirection = facing;
    return status;
}

void MWElementActorNPCVillain::Stagger()
{
    // The mask brings the sum back into the circle: direction 14 with a turn of 4 gives 18, which
    // becomes 2.
    const auto towards = static_cast<uint16_t>((sprite->direction + StaggerTurn(ShellRand())) & 15);
    VCGeoVector2D way;
    way.SetDirection16(towards, 1.0f);
    way = VCGeoVector2D(way.x * kStaggerLength, way.y * kStaggerLength);
    const VCGeoPoint2D from = sprite->groundPoint;
    const VCGeoPoint2D to = from.Plus(VCGeoPoint2D(way.x, way.y));
    const MWEngine* engine = MWEngine::Instance();
    // Checked before the step is made, so that no step is left without an owner.
    if (engine == nullptr || MWSequenceManager::gInstance == nullptr) return;
    const VCGeoBoundingBox2D body = sprite->GetCurrentPosturePosition();
    const VCGeoPoint2D extent((body.max.x - body.min.x) / 2.0f, (body.max.y - body.min.y) / 2.0f);
    // The body's half width and height are tested along the whole way; if it is blocked there is
    // no stagger, and a later idle tick may try again.
    if (!engine->grid.CanMoveStraight(from, to, sprite->layer, extent)) return;
    auto* step = new MWSequenceElement;
    step->SetPointAction(0, MWStepCommand::kGoTo, this, to, kStaggerAction, nullptr, 0.0f, 0, 0);
    MWSequenceManager::gInstance->AddSingleStep(step);
}

int32_t MWElementActorNPCVillain::ExecuteShootOrder(MWOrder* order)
{
    // The aim is taken once, as the order begins. The body does not follow a target that moves
    // afterwards, though ShootAt is still given the target itself.
    if (order != nullptr && newOrder != 0) {
        if (order->target != nullptr) order->point = order->target->sprite->groundPoint;
        TurnTowards(nullptr, order->point);
    }
    sprite->TurnStepFast();
    const int32_t status = sprite->PlayAnimation(order, 8, 0, false);
    // The shot leaves on the loop point of the animation. Earlier ticks, idle ticks and a villain
    // without a weapon only play it.
    if (status != kStatusAtLoop || order == nullptr || weapon == nullptr) return status;
    if (order->target != nullptr)
        ShootAt(order->target, weapon, false);
    else
        FireWeapon(MWVector3D(order->point.x, order->point.y, 0.0f), weapon, false);
    if (rounds > 0) --rounds;
    // Weapons of this pair leave trail marks; the others are announced to the NPCs as noise from
    // the villain's own location.
    if (weapon->IsCode42Pair()) {
        AddTrailMarks(*order);
    } else {
        MWLocation location;
        sprite->GetLocation(location);
        BroadcastEventToNPCs(kVillainNoise, location, 0.0f, this);
    }
    return status;
}

int32_t MWElementActorNPCVillain::ExecuteLiftWaitOrder(MWOrder* order)
{
    // The order borrows moveState as its countdown, so it must be set afresh when the order
    // begins.
    if (order != nullptr && newOrder != 0) {
        sprite->Update();
        moveState = kLiftWait;
    }
    const MWConnection* connection = currentStep != nullptr ? currentStep->connection : nullptr;
    // Until the villain stands in the area on side B he just waits, and the countdown stands
    // still.
    if (connection == nullptr || sprite->motionArea != connection->sideB) return kStatusWaiting;
    auto* lift = dynamic_cast<MWSectorLift*>(connection->sideA);
    if (lift == nullptr) return kStatusWaiting;
    const bool gate4 = connection->kind == MWConnection::kKindLiftGate4;
    // The connection's kind picks the gate, and the readiness test and the registration must be
    // for the same one. Once registered, the order is done without another tick of the countdown.
    if (gate4 ? lift->IsReadyForEntry4() : lift->IsReadyForEntry5()) {
        if (gate4)
            lift->RegisterRiderEntry4(this, true);
        else
            lift->RegisterRiderEntry5(this, true);
        return kStatusDone;
    }
    --moveState;
    if (moveState == kLiftPhraseAt) SayPhrase(kLiftPhrase, 0);
    if (moveState == kLiftShoutAt) {
        MWLocation location;
        sprite->GetLocation(location);
        BroadcastEventToNPCs(kVillainNoise, location, 0.0f, this);
        // Set again after the shout, so the calls repeat for as long as the lift stays away, but
        // at much longer intervals.
        moveState = kLiftWaitAfterShout;
    }
    return kStatusRunning;
}
