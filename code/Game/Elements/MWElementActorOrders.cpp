// The actor's tick: the current order carried out, the next one taken up, a step turned into
// orders, the end of a step, and the player's switches between walking, running and sneaking.
#include "Elements/MWElementActor.h"

#include "AI/MWOrder.h"
#include "AI/MWPathFinder.h"
#include "AI/MWPathRequest.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Common/IsOneOf.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWOlmedo.h"
#include "World/MWConnection.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSectorRailroad.h"

#include <climits>

namespace {

// Each tick, Update takes the first order of currentStep and runs it through ExecuteOrder, whose
// status decides whether the order stays, gives way to the next one or ends the step. StartAction
// works one stage earlier, filling a step with the orders its command needs or ending it at once.
// Without an order, actionCode says what is played, so the idle action must be chosen before
// ExecuteOrder gets null. The stages share newOrder, which marks an order's first tick, and
// moveState, the countdown of a wait. The style switches change the current step and any path
// request still pending, then queue posture changes as new sequences.
const char* const kElementActorOrdersSource = "..\\code\\Game\\Elements\\MWElementActor";

// Directions are taken with the vertical axis squeezed to the view's.
constexpr float kDirectionYFactor = 0.57357645f;
constexpr float kStepAsideDistance = 2.5f;
// Order kinds the base starts and carries out.
constexpr int32_t kOrderLieDown = 6;
constexpr int32_t kOrderPlaceAndPlay = 184;
constexpr int32_t kOrderWaitStanding = 217;
constexpr int32_t kOrderWaitClimbing = 219;
constexpr int32_t kOrderTurnOnSpot = 224;
constexpr int32_t kOrderPlayStepAnimation = 234;
constexpr int32_t kOrderLoopStepAnimation = 235;
constexpr int32_t kOrderFreezeStepAnimation = 236;
constexpr int32_t kOrderWaitForLift = 237;
constexpr int32_t kOrderBond = 267;
constexpr int32_t kAnimationLieDown = 6;

// The direction (0 to 15) of a ground vector as the view sees it.
uint16_t ViewDirection(VCGeoVector2D vector)
{
    // Squeezing y before the sector is taken turns (10, 10) into about (10, 5.7), so a ground
    // diagonal counts as flatter than 45 degrees.
    vector.y *= kDirectionYFactor;
    return static_cast<uint16_t>(vector.GetDirection16(1.0f));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The tick

bool MWElementActor::Update()
{
    // Inactive actors are updated too: one walking off the level, or shut in a building, still
    // finishes its step.
    if (relocationPending != 0) {
        // A pending relocation is applied before any order runs, so the order starts from the new
        // place.
        SavePreviousPosition();
        sprite->SetPosition(relocationPoint);
        relocationPending = 0;
        sprite->Update();
        sprite->SetDepthNear(nullptr, false);
        // The position is saved again further down, so the later comparison of ground points
        // covers only what the order itself moved. The jump therefore needs its own relink.
        RelinkBonds();
    }
    // Carrying out the order can end or replace currentStep. The step the tick began with is kept
    // so that a failure is charged to it and not to a successor.
    MWSequenceElement* const startStep = currentStep;
    currentOrder = currentStep != nullptr ? currentStep->GetFirstOrder() : nullptr;
    // A step that has no orders left, or got none when it was started, is closed here by
    // AdvanceOrder instead of holding the actor up.
    if (currentStep != nullptr && currentOrder == nullptr) AdvanceOrder();
    if (currentOrder == nullptr) ChooseIdleAction(false);
    SavePreviousPosition();
    // Serials are compared rather than pointers, so a new order that happens to reuse a freed
    // address still counts as new.
    if (currentOrder != nullptr && currentOrder->serial != lastOrderSerial) {
        newOrder = 1;
        lastOrderSerial = currentOrder->serial;
    }
    // newOrder is visible for exactly one ExecuteOrder call. The handlers do their one-time work
    // under it, so it must be cleared after the call and not before.
    orderStatus = ExecuteOrder(currentOrder);
    newOrder = 0;

    // The blocking element is cleared whether or not it was boarded, so one contact is handled
    // only once.
    if (MWElement* recorded = sprite->blockingElement) {
        auto* mobile = dynamic_cast<MWElementMobile*>(recorded);
        if (mobile != nullptr && mobile->moving != 0) BoardMovingElement(mobile->railroad);
        sprite->blockingElement = nullptr;
    }
    // Bonds are relinked only when the order really moved the actor. Posture 8 and riders are left
    // out.
    if (sprite->groundPoint != sprite->previousGroundPoint && sprite->posture != 8 &&
        RiddenHorse() == nullptr) {
        RelinkBonds();
        // Upright for lack of room, a lying human lies down again once its lying box fits.
        const VCGeoBoundingBox2D& lying = sprite->lyingBox;
        if (IsHuman() && sprite->posture == MWPositionInterface::kPostureLying && IsUpright() &&
            grid != nullptr && lying.IsValid() &&
            grid->IsBoxFree(lying.Plus(sprite->groundPoint), sprite->layer))
            sprite->upright = 0;
    }
    // A status without a case here, such as kStatusRunning or kStatusWaiting, leaves the order in
    // place to be carried out again next tick.
    switch (orderStatus) {
    case kStatusAtLoop:
        if (currentOrder != nullptr) currentOrder->finishIfQueued = 1;
        break;
    case kStatusDone: AdvanceOrder(); break;
    case kStatusFailed:
        // A step that ended during the tick stays ended as it did.
        if (startStep != nullptr && startStep->state >= MWSequenceElement::kRunning &&
            startStep->state <= MWSequenceElement::kWaiting)
            startStep->SetState(MWSequenceElement::kEnded, MWSequenceElement::kCarryToNextGroup);
        break;
    default: break;
    }
    return true;
}

// Drops the finished order and takes up the one behind it. When none is left, it picks an idle
// action and marks the step done.
void MWElementActor::AdvanceOrder()
{
    MWSequenceElement* step = currentStep;
    if (step == nullptr) return;
    // When Update calls this after ExecuteOrder, the flag survives until the next tick, where the
    // new order sees it.
    newOrder = 1;
    currentOrder = step->PopFirstOrder();
    if (currentOrder != nullptr) {
        actionCode = kChooseIdle;
        orderStatus = kStatusRunning;
        return;
    }
    ChooseIdleAction(false);
    step->SetState(MWSequenceElement::kDone, 0);
    // Marking the step done may already have given the actor another step, so the pointer is
    // cleared only if it still names the finished one.
    if (currentStep == step) currentStep = nullptr;
}

void MWElementActor::OnSequenceEnded(MWSequenceElement* step)
{
    // The bond is dropped even when the ended step is not the current one. It survives only while
    // the current step's first order is itself a bond order.
    const MWOrder* first = currentStep != nullptr ? currentStep->GetFirstOrder() : nullptr;
    if (first == nullptr || first->kind != kOrderBond) {
        bondPath.Clear();
        bondedElement = nullptr;
    }
    // The end of some other step must not wipe the target and orders of the step now being carried
    // out.
    if (step != currentStep) return;
    sprite->targetPoint = VCGeoPoint2D();
    sprite->motionFlags = 0;
    currentStep = nullptr;
    currentOrder = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Starting a step

MWOrder* MWElementActor::NewMoveOrder(const MWSequenceElement* step, int32_t kind) const
{
    // The kind comes from the caller because it can differ from the step's own action code, which
    // both callers translate first. The caller takes over the new order and hands it to the step.
    auto* order = new MWOrder;
    order->kind = kind;
    order->point = step->point;
    order->value = step->amount;
    order->flagB = step->flagB;
    order->target = step->target;
    return order;
}

void MWElementActor::StartAction(MWSequenceElement* step, int32_t code)
{
    // kStepCommand means that the step's own command applies; another code overrides it without
    // changing the step.
    if (code == kStepCommand) code = step->command;
    switch (code) {
    case MWStepCommand::kGoTo: StartGoTo(step); break;
    case MWStepCommand::kEnterOrLeaveArea: {
        // Only the three plain move codes are translated; another code goes into the order
        // unchanged. Unlike StartGoTo, this command tests no straight line and requests no path.
        int32_t move = step->actionCode;
        if (move == MWActionCode::kWalk)
            move = MWActionCode::kWalk4;
        else if (move == MWActionCode::kRun)
            move = MWActionCode::kRun4;
        else if (move == MWActionCode::kMoveLow)
            move = MWActionCode::kLow4;
        step->AddOrder(NewMoveOrder(step, move));
        AdjustMoveSequence(step);
        break;
    }
    case MWStepCommand::kWait: StartWait(step, code); break;
    case MWStepCommand::kPassage: StartPassage(step); break;
    case MWStepCommand::kApproach: StartFollow(step); break;
    case MWStepCommand::kTurnAtPoint: StartPlace(step); break;
    case MWStepCommand::kTurn: StartTurn(step); break;
    case MWStepCommand::kStepAside: StartStepAside(step); break;
    case MWStepCommand::kAnimationOnce:
    case MWStepCommand::kAnimationLooped:
    case MWStepCommand::kAnimationOnTarget:
    case MWStepCommand::kUseLift:
    case 40: {
        auto* order = new MWOrder;
        // Five commands differ only in the order kind they produce: kUseLift gives 237, for
        // example, and command 40 gives 267.
        order->kind = code == MWStepCommand::kAnimationOnce     ? kOrderPlayStepAnimation
                      : code == MWStepCommand::kAnimationLooped ? kOrderLoopStepAnimation
                      : code == MWStepCommand::kAnimationOnTarget
                          ? kOrderFreezeStepAnimation
                          : (code == MWStepCommand::kUseLift ? kOrderWaitForLift : kOrderBond);
        // Only the bond order carries its target. The animation orders read their number from the
        // owning step's count, and the lift order reads the step's connection.
        if (code == 40) order->target = step->target;
        step->AddOrder(order);
        break;
    }
    // A step that only carries a priority.
    case 41: step->SetState(MWSequenceElement::kDone, 0); break;
    default: break;
    }
}

uint32_t MWElementActor::ClimbKind() const
{
    // The cast gives null both for a missing motion area and for one that is not a lift, so 0
    // covers both cases.
    const auto* lift = dynamic_cast<const MWSectorLift*>(sprite->motionArea);
    return lift != nullptr ? lift->liftType : 0;
}

int32_t MWElementActor::ClimbMoveCode(int32_t code, bool ruleB) const
{
    return ClimbMoveCodeFor(ClimbKind(), code, ruleB);
}

// Picks the move code for a lift type. Running codes survive only for types 0 and 1, while types 2
// and 4 ignore the code and let ruleB choose between two. For type 1, kWalk becomes 4 and kRun
// stays; for type 2, kRun without ruleB becomes 14.
int32_t MWElementActor::ClimbMoveCodeFor(uint32_t climb, int32_t code, bool ruleB)
{
    const bool keeps = code == MWActionCode::kRun || code == MWActionCode::kRun3;
    switch (climb) {
    case 0: return keeps ? code : 3;
    case 1: return keeps ? code : 4;
    case 2: return ruleB ? 11 : 14;
    case 4: return ruleB ? 45 : 48;
    default: return 4;
    }
}

// Translates a move code into one that the step's accepted posture allows. In postures 11 to 13
// running is lost: kRun3 falls back to kWalk3, and codes outside that family become the posture's
// single move.
int32_t MWElementActor::AdaptMoveCode(const MWSequenceElement* step, int32_t code) const
{
    const bool walkFamily = code == MWActionCode::kWalk3 || code == MWActionCode::kRun3;
    switch (step->acceptPosture) {
    case 2:
        if (code == MWActionCode::kWalk || code == 64) return MWActionCode::kMoveLow;
        return code == MWActionCode::kWalk3 ? MWActionCode::kLow3 : code;
    case 4:
    case 9: {
        auto* area = dynamic_cast<MWSectorMotionArea*>(sprite->motionArea);
        const VCGeoPoint2D a = area != nullptr ? area->GetFirstConnectionPoint() : VCGeoPoint2D();
        const VCGeoPoint2D b = area != nullptr ? area->GetSecondConnectionPoint() : VCGeoPoint2D();
        // The sign tells on which side of the first connection point the actor stands. With the
        // points at (0,0) and (0,100), an actor at (0,-5) gives -500 and so ruleB, while one at
        // (0,20) gives 2000 and does not. Without an area both points are equal, the product is 0
        // and ruleB is false.
        const float dot = b.VectorFrom(a).Dot(sprite->groundPoint.VectorFrom(a));
        return ClimbMoveCode(code, dot < 0.0f);
    }
    case 11: return walkFamily ? MWActionCode::kWalk3 : MWActionCode::kCarryBody;
    case 12: return walkFamily ? MWActionCode::kWalk3 : MWActionCode::kWalk;
    case 13: return walkFamily ? MWActionCode::kWalk3 : MWActionCode::kMove89;
    default:
        if (sprite->motionArea != nullptr &&
            (sprite->motionArea->kindBits & MWSector::kKindLift) != 0)
            return ClimbMoveCode(code, true);
        return code;
    }
}

void MWElementActor::StartGoTo(MWSequenceElement* step)
{
    // A default point stands for a missing destination, so neither an order nor a path request is
    // made for it.
    if (step->point == VCGeoPoint2D()) {
        ReportMessage(0, kElementActorOrdersSource, __LINE__,
                      "VERBOTEN: Actor trying to go to (0,0)!");
        return;
    }
    const auto* human = dynamic_cast<const MWElementActorHuman*>(this);
    if (sprite->posture == MWPositionInterface::kPostureDead ||
        (human != nullptr && human->health == 0)) {
        ReportMessage(0, kElementActorOrdersSource, __LINE__, "VERBOTEN: Dead man walking!");
        step->SetState(MWSequenceElement::kEnded, MWSequenceElement::kCarryToNextGroup);
        return;
    }
    // The code is adapted to the posture the step arrived with; the block below may then change
    // that posture to lying.
    const int32_t move = AdaptMoveCode(step, step->actionCode);
    if ((move == MWActionCode::kMoveLow || move == MWActionCode::kLow3) &&
        step->acceptPosture != MWPositionInterface::kPostureLying) {
        // Set before the tests below, because the straight-line extent, the path footprint and the
        // waiting order are all looked up by this posture.
        step->acceptPosture = MWPositionInterface::kPostureLying;
        // The lying-down animation carries the body forward, so room is tested where the body will
        // end up and not where it stands now.
        const float reach = sprite->GetAnimationDistance(kAnimationLieDown);
        const VCGeoPoint2D ahead =
            sprite->groundPoint.Plus(VectorTimesScalar(GetFacingVector(), reach));
        const VCGeoBoundingBox2D lying = sprite->GetPostureRect(MWPositionInterface::kPostureLying);
        // A body without a lying box has no place to lie.
        VCGeoBoundingBox2D box = lying.IsValid() ? lying.Plus(ahead) : lying;
        // The grid may shift the box to make it fit. If it cannot, or there is no grid, the step
        // ends before any order is added.
        if (grid == nullptr ||
            !grid->PushBoxOutOfLinesFacing(box, sprite->groundPoint, sprite->layer)) {
            step->SetState(MWSequenceElement::kEnded, MWSequenceElement::kCarryToNextGroup);
            return;
        }
        auto* lieDown = new MWOrder;
        lieDown->kind = kOrderLieDown;
        // The centre is read after the push, so the body lies down at the corrected place.
        lieDown->point = box.GetCenter();
        lieDown->flagC = 0;
        step->AddOrder(lieDown);
    }
    // flagA skips the line test altogether. Without the flag and without a grid, the move goes to
    // the path finder.
    const bool straight =
        step->flagA != 0 ||
        (grid != nullptr && grid->CanMoveStraight(sprite->groundPoint, step->point, sprite->layer,
                                                  GetPostureExtent(step->acceptPosture)));
    if (straight) {
        // Appended behind the lying-down order, if there is one, so the actor is down before it
        // starts to crawl.
        step->AddOrder(NewMoveOrder(step, move));
        step->command = MWStepCommand::kFollowPath;
        AdjustMoveSequence(step);
        return;
    }
    // The request belongs to the path finder once it is handed over, and is deleted here when
    // there is none to take it.
    auto* request = new MWPathRequest;
    request->layer = sprite->layer;
    request->sectorId = GetMotionAreaId();
    request->start = sprite->groundPoint;
    request->goal = step->point;
    request->footprint = sprite->GetPathBoxIndex(step->acceptPosture);
    request->flag = step->flagA;
    request->parameter = step->amount;
    request->target = step->target;
    request->actionCode = move;
    request->actor = this;
    request->step = step;
    const auto* horse = dynamic_cast<const MWElementActorHorse*>(this);
    // A horse ridden by a posse member gets the same priority as the member would on foot.
    const bool playerRides =
        horse != nullptr && dynamic_cast<const MWElementActorPC*>(horse->rider) != nullptr;
    request->priority =
        dynamic_cast<const MWElementActorPC*>(this) != nullptr || playerRides ? 0 : 1;
    // The style switches recognise a pending request by this command and restyle it together with
    // the step.
    step->command = MWStepCommand::kAwaitPath;
    // A negative count gives the wait no end of its own: moveState starts below zero and so does
    // not count down to it.
    step->count = -1;
    if (pathFinder != nullptr)
        pathFinder->RequestPath(request);
    else
        delete request;
    StartWait(step, MWStepCommand::kGoTo);
}

void MWElementActor::StartWait(MWSequenceElement* step, int32_t command)
{
    // The posture comes from the step, not from the sprite, so the waiting order suits the posture
    // the step asks for.
    int32_t posture = step->acceptPosture;
    if (posture == 2 && dynamic_cast<const MWElementActorNPC*>(this) != nullptr) posture = 8;
    int32_t kind = MWOrder::kNoOrder;
    switch (posture) {
    case 0:
    case 7:
    case 12: kind = kOrderWaitStanding; break;
    case 1: kind = 16; break;
    case 2: kind = 218; break;
    case 4: kind = kOrderWaitClimbing; break;
    case 5: kind = 84; break;
    case 8:
        if (command == MWStepCommand::kGoTo)
            step->SetState(MWSequenceElement::kEnded, MWSequenceElement::kCarryToNextGroup);
        return;
    case 9: kind = 220; break;
    case 10: kind = 228; break;
    case 11: kind = 221; break;
    case 13: kind = dynamic_cast<const MWOlmedo*>(this) != nullptr ? 67 : 68; break;
    default: break;
    }
    // ExecuteWaitOrder counts this copy down, so the step's own count stays as it was.
    moveState = step->count;
    auto* order = new MWOrder;
    order->kind = kind;
    step->AddOrder(order);
}

void MWElementActor::StartPlace(MWSequenceElement* step)
{
    // Placing the sprite changes its position but not its motion area, so a step meant for another
    // sector is cancelled.
    if (sprite->motionArea != step->sector) {
        step->SetState(MWSequenceElement::kCancelled, MWSequenceElement::kCarryToNextGroup);
        return;
    }
    sprite->SetPosition(step->point);
    // The mask keeps the direction within 0 to 15, so 18 becomes 2.
    sprite->direction = static_cast<uint16_t>(step->valueA & 15);
    // With the target equal to the direction, no leftover turn pulls the actor round again on
    // later ticks.
    sprite->targetDirection = sprite->direction;
    sprite->Update();
    step->SetState(MWSequenceElement::kDone, 0);
}

void MWElementActor::StartTurn(MWSequenceElement* step)
{
    // A negative count means that the direction is still to be worked out from the step's point.
    // The result is written back into the step.
    if (step->count < 0) step->count = ViewDirection(step->point.VectorFrom(sprite->groundPoint));
    const uint16_t direction = static_cast<uint16_t>(step->count & 15);
    if (sprite->direction == direction) {
        step->SetState(MWSequenceElement::kDone, 0);
        return;
    }
    // In the postures left out, the step gets no order.
    if (!IsOneOf(sprite->posture, {0, 2, 5, 7, 10, 11, 13})) return;
    auto* order = new MWOrder;
    order->kind = kOrderTurnOnSpot;
    step->AddOrder(order);
    // The order itself holds no direction; the sprite turns towards this field while the order
    // runs.
    sprite->targetDirection = direction;
}

void MWElementActor::StartStepAside(MWSequenceElement* step)
{
    if (!IsHuman() || sprite->posture != 0 || grid == nullptr) return;
    // The step's point is used as a direction here, not as a place on the ground.
    const VCGeoVector2D away(step->point);
    // A zero vector has no side to step to.
    if (away.SquaredLength() == 0.0f) return;
    const VCGeoVector2D d = away.Normalized();
    const VCGeoPoint2D& ground = sprite->groundPoint;
    // The two candidates lie at right angles to the direction. For d = (1, 0) they are 2.5 below
    // and 2.5 above the actor along y.
    const VCGeoPoint2D right =
        ground.Plus(PointTimesScalar(VCGeoPoint2D(d.y, -d.x), kStepAsideDistance));
    const VCGeoPoint2D left =
        ground.Plus(PointTimesScalar(VCGeoPoint2D(-d.y, d.x), kStepAsideDistance));
    // The sign of valueA, read as 16 bits, picks the side to try first: 65535 reads as -1 and so
    // prefers the right.
    const bool rightFirst = static_cast<int16_t>(step->valueA) < 0;
    const VCGeoPoint2D candidates[2] = {rightFirst ? right : left, rightFirst ? left : right};
    const VCGeoBoundingBox2D body = sprite->GetPostureRect(sprite->posture);
    bool found = false;
    VCGeoPoint2D spot;
    for (const VCGeoPoint2D& candidate : candidates) {
        if (grid->IsBoxFree(body.Plus(candidate), sprite->layer)) {
            spot = candidate;
            found = true;
            break;
        }
    }
    if (!found) {
        // With both sides blocked, the preferred one is tried again, this time letting the grid
        // push the body clear of the lines.
        VCGeoBoundingBox2D box = body.Plus(candidates[0]);
        if (grid->PushBoxOutOfLinesFacing(box, ground, sprite->layer)) {
            spot = box.GetCenter();
            found = true;
        }
    }
    if (!found) return;
    auto* order = new MWOrder;
    order->kind = kOrderPlaceAndPlay;
    order->point = spot;
    step->AddOrder(order);
}

// ---------------------------------------------------------------------------------------------
// Carrying an order out

int32_t MWElementActor::ExecuteOrder(MWOrder* order)
{
    // A null order asks for the idle action, so several cases below are reached both with and
    // without an order. A kind without a case returns kStatusFailed, on which Update ends the
    // step.
    const int32_t kind = order != nullptr ? order->kind : actionCode;
    MWOrder* next = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    switch (kind) {
    case 0: {
        const int32_t status = sprite->PlayAnimation(order, 0, 4, false);
        // Posture and state change on the tick the animation starts, not on each tick it plays.
        if (status == kStatusStarted) SetPostureAndState(0, 0);
        return status;
    }
    case 3:
    case 5:
    case 241: return ExecuteMoveOrder(order, next, kind);
    case 7: {
        const int32_t status = sprite->PlayAnimation(order, 7, 11, false);
        if (status == kStatusStarted) SetPostureAndState(2, 0);
        return status;
    }
    case kOrderPlaceAndPlay:
        // The jump belongs to the order's first tick; later ticks only go on playing the
        // animation.
        if (order != nullptr && newOrder != 0) {
            sprite->SetPosition(order->point);
            sprite->Update();
            sprite->SetDepthNear(nullptr, false);
        }
        return sprite->PlayAnimation(order, kOrderPlaceAndPlay, 0, false);
    // Reports running each tick, so this action does not finish by itself.
    case 189: return kStatusRunning;
    case MWActionCode::kWalk3:
    case MWActionCode::kRun3:
    case MWActionCode::kLow3: return ExecuteFollowOrder(order, next, kind);
    case 198:
    case 199:
    case 200: return ExecuteLeaveLevelOrder(order, next, kind);
    case kOrderWaitStanding: return ExecuteWaitOrder(order, 0, 4, 0);
    case kOrderWaitClimbing: return ExecuteWaitOrder(order, 11, 10, 4);
    case kOrderTurnOnSpot: return ExecuteTurnOrder(order);
    case kOrderPlayStepAnimation:
    case kOrderLoopStepAnimation:
    case kOrderFreezeStepAnimation: {
        if (order == nullptr) {
            // The idle form of 236: the frozen last frame of the remembered animation.
            if (kind != kOrderFreezeStepAnimation) return kStatusFailed;
            return sprite->PlayAnimation(nullptr, static_cast<uint32_t>(rememberedAnimation), 12,
                                         false);
        }
        const int32_t animation = order->owner != nullptr ? order->owner->count : 0;
        const int32_t mode = kind == kOrderLoopStepAnimation ? 1 : 0;
        const int32_t status =
            sprite->PlayAnimation(order, static_cast<uint32_t>(animation), mode, false);
        // The animation is remembered so that the orderless form of this kind can hold its last
        // frame. An order that follows replaces the action code in AdvanceOrder.
        if (kind == kOrderFreezeStepAnimation && status == kStatusDone) {
            actionCode = kOrderFreezeStepAnimation;
            rememberedAnimation = animation;
            sprite->FreezeAnimation(true);
        }
        return status;
    }
    case kOrderWaitForLift: return ExecuteLiftOrder(order);
    case kOrderBond: return ExecuteBondOrder(order, next);
    default: return kStatusFailed;
    }
}

int32_t MWElementActor::ExecuteMoveOrder(MWOrder* order, MWOrder* nextOrder, int32_t kind)
{
    // A horse turns one step only every third tick (the element's kind, not the order's).
    if (MWElementKind::IsHorse(this->kind))
        sprite->TurnStepDelayed(2);
    else
        sprite->TurnStep();
    // Kind 3 plays animation 3 in mode 1, kind 5 plays animation 5 in mode 2, and kind 241 plays
    // animation 5 in mode 8. The last two share state 2.
    const uint32_t animation = kind == 3 ? 3 : 5;
    const int32_t mode = kind == 3 ? 1 : (kind == 5 ? 2 : 8);
    const int32_t status = sprite->PlayAnimationMoving(order, nextOrder, animation, mode, 0, false);
    if (status == kStatusStarted) SetPostureAndState(0, kind == 3 ? 1 : 2);
    if (status == kStatusDone) {
        SetPostureAndState(0, 0);
        // A passage step crosses its connection when a move order ends. Without a connection to
        // cross, avoidance comes back on, but only after the last order.
        if (GetCurrentCommand() == MWStepCommand::kPassage) {
            if (sprite->transitConnection != nullptr)
                PassThroughConnection(sprite->transitConnection, sprite->transitSide);
            else if (nextOrder == nullptr)
                sprite->avoidanceEnabled = 1;
        }
    }
    return status;
}

int32_t MWElementActor::ExecuteLeaveLevelOrder(MWOrder* order, MWOrder* nextOrder, int32_t kind)
{
    // Both checks are switched off once, on the first tick, before the sprite makes its first move
    // under this order.
    if (newOrder != 0) {
        sprite->straightLineCheck = 0;
        sprite->avoidanceEnabled = 0;
        sprite->avoiding = 0;
    }
    sprite->TurnStep();
    const bool low = kind == 200;
    // Kinds 198, 199 and 200 play animations 3, 5 and 9. Only 200 uses posture 2; the others use
    // posture 0.
    const uint32_t animation = kind == 198 ? 3 : (kind == 199 ? 5 : 9);
    const int32_t mode = kind == 199 ? 2 : 1;
    const int32_t status = sprite->PlayAnimationMoving(order, nextOrder, animation, mode, 0, false);
    // An actor that walked off the level drops out of play.
    if (grid != nullptr) active = sprite->GetBoundingBox().Intersects(grid->GetLevelBox()) ? 1 : 0;
    if (status == kStatusStarted) SetPostureAndState(low ? 2 : 0, kind == 198 ? 1 : 2);
    if (status == kStatusDone) {
        SetPostureAndState(low ? 2 : 0, 0);
        // While another order follows, avoidance stays off, so it does not flicker on between the
        // legs of one move.
        if (nextOrder == nullptr) sprite->avoidanceEnabled = 1;
    }
    return status;
}

int32_t MWElementActor::ExecuteWaitOrder(MWOrder* order, uint32_t animation, int32_t mode,
                                         int32_t posture)
{
    const int32_t status = sprite->PlayAnimation(order, animation, mode, false);
    if (status == kStatusStarted) SetPostureAndState(posture, 0);
    // The count overrides the animation's status. A count of 3 plays three ticks while falling to
    // 0, and the fourth tick reports done; a count of 0 is done on its first tick.
    if (moveState == 0) return kStatusDone;
    // An endless wait counts down from -1 and stops at the lowest value, because one more
    // decrement would overflow and could bring it back round to positive numbers.
    if (moveState != INT32_MIN) --moveState;
    return status;
}

int32_t MWElementActor::ExecuteTurnOrder(MWOrder* order)
{
    // Only posture 0 turns here. In another posture the order waits untouched and is tried again
    // next tick.
    if (sprite->posture != 0) return kStatusWaiting;
    const bool turning = sprite->TurnStepFast();
    // The first tick reports started even if the turn is already complete, so the order is done on
    // its second tick at the earliest.
    if (newOrder != 0) {
        sprite->PlayAnimation(order, 0, 11, false);
        return kStatusStarted;
    }
    sprite->PlayAnimation(order, 3, 0, false);
    return turning ? kStatusRunning : kStatusDone;
}

int32_t MWElementActor::ExecuteLiftOrder(MWOrder* order)
{
    (void)order;
    // An idle action is chosen up front because the waiting below plays whatever actionCode holds.
    if (newOrder != 0) ChooseIdleAction(false);
    const MWConnection* connection = currentStep != nullptr ? currentStep->connection : nullptr;
    // The actor must stand on side B of the connection, since the lift is looked up on side A.
    if (connection == nullptr || sprite->motionArea != connection->sideB) return kStatusWaiting;
    auto* lift = dynamic_cast<MWSectorLift*>(connection->sideA);
    if (lift != nullptr) {
        // The gate's kind selects the matching pair of readiness test and registration.
        // Registering and reporting done in the same tick lets the next order begin once the actor
        // counts as a rider.
        if (connection->kind == MWConnection::kKindLiftGate4) {
            if (lift->IsReadyForEntry4()) {
                lift->RegisterRiderEntry4(this, true);
                return kStatusDone;
            }
        } else if (lift->IsReadyForEntry5()) {
            lift->RegisterRiderEntry5(this, true);
            return kStatusDone;
        }
    }
    // Plays the idle action while the lift is not ready and ignores its status, so an idle
    // animation that ends does not end the wait. The action code must not be kOrderWaitForLift, or
    // the call would come straight back here.
    ExecuteOrder(nullptr);
    return kStatusRunning;
}

int32_t MWElementActor::AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    // Only the codes from kWalk3 to kLow3 are accepted. Posture and state are left alone, so the
    // caller has to set them.
    if (moveCode < MWActionCode::kWalk3 || moveCode > MWActionCode::kLow3) return kStatusWaiting;
    sprite->TurnStep();
    const uint32_t animation = moveCode == MWActionCode::kWalk3 ? 3 : (moveCode == 196 ? 5 : 9);
    const int32_t mode = moveCode == MWActionCode::kRun3 ? 2 : 1;
    return sprite->PlayAnimationMoving(order, nextOrder, animation, mode, 0, false);
}

int32_t MWElementActor::AnimateStand(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    (void)nextOrder;
    (void)moveCode;
    return sprite->PlayAnimation(order, 0, 0, false);
}

void MWElementActor::TurnTowards(const MWElementActor* other, const VCGeoPoint2D& point)
{
    // The other actor wins over the point, which counts only when no actor is given.
    const VCGeoPoint2D& to = other != nullptr ? other->sprite->groundPoint : point;
    sprite->SetDirection(ViewDirection(to.VectorFrom(sprite->groundPoint)));
}

// ---------------------------------------------------------------------------------------------
// Movement style

void MWElementActor::AddStyleSequence(int32_t first, int32_t second)
{
    auto* sequence = new MWSequence;
    for (int32_t index = 0; index < 2; ++index) {
        const int32_t command = index == 0 ? first : second;
        // A second command of 0 means that there is none, so (kStandUp, 0) makes a sequence of one
        // step.
        if (command == 0) break;
        auto* step = new MWSequenceElement;
        step->SetCodes(static_cast<uint16_t>(index + 1), command, this, -1, 0,
                       MWActionCode::kFromCommand, 0);
        step->priority = 1;
        step->AppendTo(*sequence);
    }
    // The manager takes the sequence over; without one, it is deleted here.
    if (sequenceManager != nullptr)
        sequenceManager->AddSequence(sequence);
    else
        delete sequence;
}

void MWElementActor::SwitchToWalking(bool flag)
{
    // The horse changes pace with its rider but gets false, so the stance change is asked only of
    // the rider.
    if (MWElementActor* horse = RiddenHorse()) horse->SwitchToWalking(false);
    if (currentStep != nullptr) {
        // While a path is awaited, the move style is held both in the request and in the step.
        // Changing only one would leave the two at odds when the path arrives.
        if (currentStep->command == MWStepCommand::kAwaitPath && pathFinder != nullptr)
            pathFinder->RestyleToWalking(this);
        currentStep->ChangeMoveStyle(MWMoveStyle::kWalk);
    }
    // Posture 1 needs only another action code, whereas postures 2 and 5 must first be left
    // through a queued sequence.
    switch (sprite->posture) {
    case 1: actionCode = MWActionCode::kWalk2; break;
    case 2:
        AddStyleSequence(MWStepCommand::kStandUp, flag ? MWStepCommand::kStanceChange : 0);
        break;
    case 5: AddStyleSequence(MWStepCommand::kLastingActionEnd, 0); break;
    default: break;
    }
}

void MWElementActor::SwitchToRunning()
{
    const int32_t posture = sprite->posture;
    // Postures 11 and 12, and 13 for Olmedo, refuse to run. The refusal comes before the horse,
    // the path request or the step is touched, so nothing is left half switched.
    if (posture == 11 || posture == 12) return;
    if (posture == 13 && dynamic_cast<const MWOlmedo*>(this) != nullptr) return;
    if (MWElementActor* horse = RiddenHorse()) horse->SwitchToRunning();
    if (currentStep != nullptr) {
        if (currentStep->command == MWStepCommand::kAwaitPath && pathFinder != nullptr)
            pathFinder->RestyleToRunning(this);
        currentStep->ChangeMoveStyle(MWMoveStyle::kRun);
    }
    switch (posture) {
    case 1: actionCode = MWActionCode::kRun2; break;
    case 2: AddStyleSequence(MWStepCommand::kStandUp, 0); break;
    case 5: AddStyleSequence(MWStepCommand::kLastingActionEnd, 0); break;
    default: break;
    }
}

void MWElementActor::SwitchToSneaking(bool flag)
{
    // The move style changes in whatever posture the actor is. Unlike the other two switches, this
    // one does not pass the change on to a ridden horse.
    if (currentStep != nullptr) {
        if (currentStep->command == MWStepCommand::kAwaitPath && pathFinder != nullptr)
            pathFinder->RestyleToSneaking(this);
        currentStep->ChangeMoveStyle(MWMoveStyle::kLow);
    }
    // Lying down is queued only from these postures. From the others, such as 2 or 5, the style
    // change above is all that happens.
    if (IsOneOf(sprite->posture, {0, 1, 10, 11, 12, 13}))
        AddStyleSequence(MWStepCommand::kLieDown, flag ? MWStepCommand::kStanceChange : 0);
}
