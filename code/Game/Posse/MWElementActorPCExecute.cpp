// The orders of the posse members' common commands, one tick at a time: lying down, crawling
// and standing up, reloading, taking and leaving the aim and the aimed stance, shots, putting a
// carried object down, the fade with the carried bodies, and towing a horse.
#include "Posse/MWElementActorPC.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "World/MWConnection.h"
#include "World/MWSectorBuilding.h"

#include <algorithm>
#include <cmath>

namespace {

// This value goes into SetPostureAndState as a posture. The aimed poses 143 and 144, the upright
// reload, both directions of the aim and the upright shots share it.
constexpr int32_t kPostureAiming = 10;
constexpr uint32_t kStanceAiming = 1;
// The broadcast type of a shot.
constexpr uint32_t kShotHeard = 0;
// What the aimed stance and its reload leave behind.
constexpr int32_t kAimedStance = 143;
constexpr int32_t kAimedStanceSecond = 144;
// An action code without a row in the handler table, so ticks that arrive without an order go from
// it to the human. 143 and 144 do have rows.
constexpr int32_t kArmedStanding = 28;
// An action code, not a posture: the posture that goes with it is
// MWPositionInterface::kPostureLying, and the two must not be swapped.
constexpr int32_t kLying = 7;
// A carried object put down shows this animation, frozen on its first frame.
constexpr uint32_t kPutDownAnimation = 7;
// A step of this class or more urgent puts a carried object down without the animation.
constexpr int32_t kPutDownAtOnceFrom = 1;
constexpr int32_t kPutDownAtOnceTo = 5;
// The cancel class of a towed element's sequence.
constexpr int32_t kTowCancelPriority = 8;
// Fade length in ticks per unit of level.
constexpr float kFadeTicksPerLevel = 20.0f;
// Ticks a carried body takes to fade in inside a building.
constexpr int32_t kCarriedBodyFadeTicks = 20;

// Level and ticks agree with the rate of the fade order: 1.0 at 20 ticks per unit gives the 20
// ticks set here. Total and remainder are set together so that the fade starts from its beginning.
void FadeCarriedBodyIn(MWElementActorHuman& body)
{
    body.fadeFalling = 1;
    body.fadeSeconds = 1.0f;
    body.fadeTicks = kCarriedBodyFadeTicks;
    body.fadeTicksLeft = kCarriedBodyFadeTicks;
}

// On an order's first tick, and while the body still carries its motion, the play moves it.
bool PlaysMoving(const MWSprite& sprite, const MWOrder* order, bool firstTick)
{
    if (order == nullptr) return false;
    const VCGeoVector2D& motion = sprite.screenMotionVector;
    return firstTick || motion.x != 0.0f || motion.y != 0.0f;
}

// Directions are sixteenths of a circle, kept in 0 to 15 by the mask, which also wraps negative
// sums: direction 2 turned by -4 gives -2, and -2 & 15 is 14.
uint16_t Turned(uint16_t direction, int32_t by)
{
    return static_cast<uint16_t>((direction + by) & 15);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The dispatcher: a table of order kind → handler; kinds not in it go to the human.

int32_t MWElementActorPC::ExecuteOrder(MWOrder* order)
{
    // Without an order the last action code picks the handler, so the codes that the handlers
    // leave behind decide what idle ticks do. After an aim ends with 143, for instance, the next
    // tick without an order runs OrderStandingPose for 143 with a null order. Handlers reached
    // this way must therefore cope with a null order.
    const int32_t kind = order != nullptr ? order->kind : actionCode;
    MWOrder* next = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    if (const OrderHandler handler = FindOrderHandler(kind))
        return handler(*this, OrderCall{order, next, kind});
    return MWElementActorHuman::ExecuteOrder(order);
}

// Scans the table from the top and gives the first match, or null, which makes ExecuteOrder fall
// back on the human. The lambdas capture nothing, so each converts to a plain handler and the
// table can be constexpr.
MWElementActorPC::OrderHandler MWElementActorPC::FindOrderHandler(int32_t kind)
{
    using Self = MWElementActorPC;
    using Call = OrderCall;
    struct Row {
        int32_t kind;
        OrderHandler handler;
    };
    // Several kinds share a handler and are told apart inside it by the kind passed along. A kind
    // sent to OrderStandingPose also needs a row in kStandingPoses, otherwise it ends up with the
    // human after all.
    static constexpr Row kRows[] = {
        {1, [](Self& s, const Call& c) { return s.OrderStandingPose(c); }},
        {6, [](Self& s, const Call& c) { return s.ExecuteLieDownOrder(c.order, c.next); }},
        {8, [](Self& s, const Call& c) { return s.ExecuteShotOrder(c.order, c.kind); }},
        {190, [](Self& s, const Call& c) { return s.ExecuteShotOrder(c.order, c.kind); }},
        {191, [](Self& s, const Call& c) { return s.ExecuteShotOrder(c.order, c.kind); }},
        {9, [](Self& s, const Call& c) { return s.OrderCrawl(c); }},
        {10, [](Self& s, const Call& c) { return s.OrderStandUp(c); }},
        {90, [](Self& s, const Call& c) { return s.ExecutePutDownOrder(c.order); }},
        {101, [](Self& s, const Call& c) { return s.OrderStandingPose(c); }},
        {117, [](Self& s, const Call& c) { return s.OrderStandingPose(c); }},
        {118, [](Self& s, const Call& c) { return s.OrderStandingPose(c); }},
        {119, [](Self& s, const Call& c) { return s.ExecuteJumpOrder(c.order); }},
        {136, [](Self& s, const Call& c) { return s.ExecuteReloadOrder(c.order, c.kind); }},
        {137, [](Self& s, const Call& c) { return s.ExecuteReloadOrder(c.order, c.kind); }},
        {138, [](Self& s, const Call& c) { return s.ExecuteReloadOrder(c.order, c.kind); }},
        {141, [](Self& s, const Call& c) { return s.ExecuteAimOrder(c.order, c.next, c.kind); }},
        {142, [](Self& s, const Call& c) { return s.ExecuteAimOrder(c.order, c.next, c.kind); }},
        {145, [](Self& s, const Call& c) { return s.ExecuteAimOrder(c.order, c.next, c.kind); }},
        {146, [](Self& s, const Call& c) { return s.ExecuteAimOrder(c.order, c.next, c.kind); }},
        {143, [](Self& s, const Call& c) { return s.OrderStandingPose(c); }},
        {144, [](Self& s, const Call& c) { return s.OrderStandingPose(c); }},
        {216, [](Self& s, const Call& c) { return s.ExecuteFadeOrder(c.order); }},
        {218, [](Self& s, const Call& c) { return s.OrderLieStill(c); }},
        {224, [](Self& s, const Call& c) { return s.OrderTurnLying(c); }},
        {232, [](Self& s, const Call& c) { return s.ExecuteTowOrder(c.order); }},
    };
    for (const Row& row : kRows)
        if (row.kind == kind) return row.handler;
    return nullptr;
}

namespace {

// Kinds that play one animation and take a posture and state when it starts.
struct StandingPose {
    int32_t kind;
    uint32_t animation;
    int32_t mode;
    int32_t posture;
    int32_t state;
};
// Kind and animation usually carry the same number, but 117 plays animation 0, so the animation
// has to be read from the row and not derived from the kind.
constexpr StandingPose kStandingPoses[] = {
    {1, 1, 0, 0, 0},
    {101, 101, 0, 0, 1},
    {117, 0, 0, 0, 0},
    {118, 118, 0, 0, 4},
    // The aimed stance.
    {143, 143, 12, kPostureAiming, 4},
    {144, 144, 12, kPostureAiming, 4},
};

} // namespace

// Posture and state are taken once, on the tick that reports the start, and later ticks only pass
// on the animation's status.
int32_t MWElementActorPC::OrderStandingPose(const OrderCall& call)
{
    for (const StandingPose& pose : kStandingPoses) {
        if (pose.kind != call.kind) continue;
        const int32_t status = PlayOrderAnimation(call, pose.animation, pose.mode);
        if (status == kStatusStarted) SetPostureAndState(pose.posture, pose.state);
        return status;
    }
    return MWElementActorHuman::ExecuteOrder(call.order);
}

// The state is 1 while the crawl runs and returns to 0 when it is done, with posture 2 throughout.
// A connection in transit is passed only at the end of the movement. Avoidance is switched back on
// only if no connection was passed and no further order follows, so a chain of crawl orders does
// not enable it between its parts.
int32_t MWElementActorPC::OrderCrawl(const OrderCall& call)
{
    // Without an order there is no destination, so animation 9 plays in place and posture, state
    // and avoidance stay as they are.
    if (call.order == nullptr) return sprite->PlayAnimation(nullptr, 9, 10, false);
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimationMoving(call.order, call.next, 9, 1, 0, false);
    if (status == kStatusStarted) SetPostureAndState(2, 1);
    if (status == kStatusDone) {
        SetPostureAndState(2, 0);
        if (sprite->transitConnection != nullptr)
            PassThroughConnection(sprite->transitConnection, sprite->transitSide);
        else if (call.next == nullptr)
            sprite->avoidanceEnabled = 1;
    }
    return status;
}

int32_t MWElementActorPC::OrderStandUp(const OrderCall& call)
{
    // A character that is not lying needs no animation and is done at once. The test must stay
    // limited to the first tick: the start of the animation already sets posture 0, so checking
    // the posture on later ticks would cut the standing up short.
    if (newOrder != 0 && sprite->posture != MWPositionInterface::kPostureLying) {
        SetPosture(0);
        return kStatusDone;
    }
    const int32_t status = PlayOrderAnimation(call, 10, 0);
    if (status == kStatusStarted) SetPostureAndState(0, 0);
    return status;
}

// Lies still for the countdown's ticks.
int32_t MWElementActorPC::OrderLieStill(const OrderCall& call)
{
    const int32_t status = sprite->PlayAnimation(call.order, 9, 10, false);
    if (status == kStatusStarted) SetPostureAndState(2, 0);
    // The count drops once per tick, the first included: with moveState at 3 the order is done on
    // the third tick. A count of zero or less ends it on the first tick, whatever the animation
    // reports.
    if (moveState > 0) --moveState;
    return moveState <= 0 ? kStatusDone : status;
}

// Turning while lying crawls round; in any other posture the human turns.
int32_t MWElementActorPC::OrderTurnLying(const OrderCall& call)
{
    if (sprite->posture != MWPositionInterface::kPostureLying)
        return MWElementActorHuman::ExecuteOrder(call.order);
    sprite->TurnStep();
    return PlayOrderAnimation(call, 9, 0);
}

// ---------------------------------------------------------------------------------------------
// Lying down, reloading, aiming

int32_t MWElementActorPC::ExecuteLieDownOrder(MWOrder* order, MWOrder* next)
{
    const bool moving = PlaysMoving(*sprite, order, newOrder != 0);
    const int32_t status = moving ? sprite->PlayAnimationMoving(order, next, 6, 5, 0, false)
                                  : sprite->PlayAnimation(order, 6, 0, false);
    if (status == kStatusStarted) {
        if (auto* hollis = dynamic_cast<MWHollis*>(this)) hollis->layingPowder = 0;
        // Lying upright for lack of room stays so through the posture change.
        const uint8_t upright = sprite->upright;
        // The upright flag is read before this call and written back after it, so the order of
        // these three lines matters.
        SetPostureAndState(MWPositionInterface::kPostureLying, 0);
        sprite->upright = upright;
        actionCode = kLying;
    }
    return status;
}

// Each full run of the animation loads one round. Kind 136 reloads in the aiming posture, 137
// lying and 138 mounted.
int32_t MWElementActorPC::ExecuteReloadOrder(MWOrder* order, int32_t orderKind)
{
    const int32_t status = sprite->PlayAnimation(order, static_cast<uint32_t>(orderKind), 0, false);
    const int32_t restPosture = orderKind == 136   ? kPostureAiming
                                : orderKind == 137 ? MWPositionInterface::kPostureLying
                                                   : MWPositionInterface::kPostureMounted;
    if (status == kStatusStarted) {
        if (orderKind == 136) {
            SetPostureAndState(kPostureAiming, 4);
            actionCode = kArmedStanding;
        } else {
            SetPostureAndState(restPosture, 0);
        }
    }
    if (status != kStatusDone) return status;
    // A negative count is lifted to zero first, so the round just loaded always counts as at least
    // the first. The upper check keeps the 16-bit counter from overflowing.
    if (roundsLoaded < 0) roundsLoaded = 0;
    if (roundsLoaded < INT16_MAX) ++roundsLoaded;
    // Reporting a start instead of the end keeps the order running for another round. With a
    // magazine of 6 and 4 rounds loaded, the first finished animation makes 5 and returns
    // kStatusStarted, the second makes 6 and falls through to the closing pose.
    if (roundsLoaded < static_cast<int32_t>(magazineSize)) return kStatusStarted;
    if (orderKind != 136) {
        SetPostureAndState(restPosture, 0);
    } else if (stanceKind == kStanceAiming) {
        // The aiming posture set at the start of the reload still holds here, so only state and
        // action code change. aimVariant picks which of the two aimed stances is resumed.
        actorState = 4;
        actionCode = aimVariant == 0 ? kAimedStance : kAimedStanceSecond;
    } else {
        SetPostureAndState(0, 4);
        actionCode = kArmedStanding;
    }
    return kStatusDone;
}

// Kinds 141 and 142 take the aim and end in stances 143 and 144; 145 and 146 leave it and end
// armed and standing. All of them use the aiming posture with state 1 while the animation runs.
int32_t MWElementActorPC::ExecuteAimOrder(MWOrder* order, MWOrder* next, int32_t orderKind)
{
    const bool taking = orderKind == 141 || orderKind == 142;
    if (newOrder != 0 && order != nullptr) {
        // The body stands a quarter turn, 4 of 16 directions, away from the line to the order's
        // point. With the point in direction 14, kind 141 faces (14 + 4) & 15 = 2 and kind 142
        // faces 10. Direction and target direction are set alike, so no gradual turn remains.
        const int32_t turn = orderKind == 141 || orderKind == 146 ? 4 : -4;
        const uint16_t d = Turned(DirectionTo(sprite->groundPoint, order->point), turn);
        sprite->direction = sprite->targetDirection = d;
    }
    const bool moving = PlaysMoving(*sprite, order, newOrder != 0);
    const auto animation = static_cast<uint32_t>(orderKind);
    const int32_t status = moving ? sprite->PlayAnimationMoving(order, next, animation, 5, 0, false)
                                  : sprite->PlayAnimation(order, animation, 0, false);
    if (status == kStatusStarted) SetPostureAndState(kPostureAiming, 1);
    if (status == kStatusDone) {
        if (taking) {
            SetPostureAndState(kPostureAiming, 4);
            actionCode = orderKind == 141 ? kAimedStance : kAimedStanceSecond;
        } else {
            actionCode = kArmedStanding;
            SetPostureAndState(0, 4);
        }
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// Shots

void MWElementActorPC::FireShot(MWOrder& order)
{
    AddShotLoad();
    if (order.target != nullptr)
        ShootAt(order.target, weapon, false);
    else
        FireWeapon(order.position, weapon, false);
    // An empty weapon never counts below nothing.
    roundsLoaded = static_cast<int16_t>(std::max(0, roundsLoaded - 1));
    if (kind == MWElementKind::kFenwu) return;
    MWLocation location;
    sprite->GetLocation(location);
    BroadcastEventToNPCs(kShotHeard, location, sprite->worldPoint.z, this);
}

int32_t MWElementActorPC::ExecuteShotOrder(MWOrder* order, int32_t orderKind)
{
    const bool lying = orderKind == 8;
    const int32_t posture = lying ? MWPositionInterface::kPostureLying : kPostureAiming;
    if (newOrder != 0) {
        // The magazine is checked only on the first tick. An empty one ends the order with a
        // spoken line before posture, direction or animation change.
        if (roundsLoaded <= 0) {
            SayCharacterLine();
            return kStatusDone;
        }
        SetPostureAndState(posture, 4);
        if (order != nullptr) {
            // The target's place is copied into the order once, and the facing is worked out from
            // that copy. A target that moves afterwards does not change this direction, though
            // FireShot still gets the target itself.
            if (order->target != nullptr) order->position = order->target->sprite->worldPoint;
            sprite->SetDirection(DirectionTo(sprite->groundPoint,
                                             VCGeoPoint2D(order->position.x, order->position.y)));
        }
    }
    sprite->TurnStepFast();
    const uint32_t animation = lying ? 8 : (orderKind == 190 ? kAimedStance : kAimedStanceSecond);
    const int32_t status = sprite->PlayAnimation(order, animation, 0, !lying);
    // The shot falls on the tick when the animation reports its loop point, not at the start or
    // end of the order. Without an order the animation plays but nothing is fired.
    if (status == kStatusAtLoop && order != nullptr) FireShot(*order);
    if (status == kStatusDone) {
        // A lying shooter drops back to state 0. An upright one keeps the aiming posture and state
        // 4 from the first tick and needs only the action code of the matching stance.
        if (lying)
            SetPostureAndState(MWPositionInterface::kPostureLying, 0);
        else
            actionCode = orderKind == 190 ? kAimedStance : kAimedStanceSecond;
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// Putting a carried object down

void MWElementActorPC::PutCarriedObjectDown()
{
    if (auto* object = MWElementObject::FromElement(carriedElement)) {
        object->SetAnimationId(kPutDownAnimation);
        object->sprite->SetAnimationRow(kPutDownAnimation, 0);
        object->sprite->FreezeAnimation(false);
        object->active = 1;
        object->sprite->Update();
        object->sprite->SetDepthNear(nullptr, true);
    } else if (carriedElement != nullptr) {
        carriedElement->active = 1;
        carriedElement->sprite->Update();
    }
    carriedElement = nullptr;
    stanceKind = 0;
    SetPostureAndState(0, 0);
    actionCode = 0;
}

int32_t MWElementActorPC::ExecutePutDownOrder(MWOrder* order)
{
    if (newOrder != 0) {
        if (carriedElement == nullptr) return kStatusDone;
        // Without a current step the priority is -1, which lies outside the range 1 to 5, so the
        // animated way is taken.
        const int32_t priority = currentStep != nullptr ? currentStep->priority : -1;
        if (priority >= kPutDownAtOnceFrom && priority <= kPutDownAtOnceTo) {
            PutCarriedObjectDown();
            return kStatusDone;
        }
    }
    const int32_t status = sprite->PlayAnimation(order, 90, 0, false);
    if (status == kStatusAtLoop && carriedElement != nullptr) {
        const bool passage =
            currentStep != nullptr && currentStep->command == MWStepCommand::kPassage;
        // Placing has to come first, because PutCarriedObjectDown clears carriedElement. That
        // clearing also keeps a second loop report from putting anything down again while the
        // animation runs out.
        carriedElement->PlaceAtActor(this, !passage);
        PutCarriedObjectDown();
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// The fade, and towing

int32_t MWElementActorPC::ExecuteFadeOrder(MWOrder* order)
{
    fading = 0;
    // The human's part runs before the bodies are handled, so they copy the fade values as it
    // leaves them. Its status is dropped, and this order is done within one tick.
    MWElementActorHuman::ExecuteOrder(order);
    if (order == nullptr) return kStatusDone;
    const auto fadeAlong = [this](MWElement* element) {
        auto* body = dynamic_cast<MWElementActorHuman*>(element);
        if (body == nullptr) return;
        body->fadeSeconds = fadeSeconds;
        body->fadeFalling = fadeFalling;
        const float ticks = fadeSeconds * kFadeTicksPerLevel;
        // A level of 1.5 gives 30 ticks, and fractions are cut off. Zero, negative, infinite or
        // NaN values give 0, and the cap of 2.0e9 keeps the conversion inside the range of
        // int32_t.
        body->fadeTicks = std::isfinite(ticks) && ticks > 0.0f
                              ? static_cast<int32_t>(std::min(ticks, 2.0e9f))
                              : 0;
        body->fadeTicksLeft = body->fadeTicks;
    };
    // Empty hands need no check here: the cast inside fadeAlong turns a null pointer into null and
    // returns.
    if (auto* brannock = dynamic_cast<MWBrannock*>(this)) fadeAlong(brannock->heldActor);
    if (auto* olmedo = dynamic_cast<MWOlmedo*>(this)) {
        fadeAlong(olmedo->firstBody);
        fadeAlong(olmedo->secondBody);
    }
    return kStatusDone;
}

int32_t MWElementActorPC::ExecuteTowOrder(MWOrder* order)
{
    MWElement* target = order != nullptr ? order->target : nullptr;
    if (target == nullptr || target->active == 0) return kStatusDone;
    auto* ridden = dynamic_cast<MWElementActorHorse*>(horse);
    auto* towed = dynamic_cast<MWElementActorHorse*>(target);
    if (ridden == nullptr || towed == nullptr) return kStatusDone;
    // Another element that holds the ridden horse's reservation has its sequence cancelled before
    // the reservation changes hands. If the target already holds it, nothing is cancelled.
    if (ridden->reservedUser != nullptr && ridden->reservedUser != towed)
        ridden->reservedUser->CancelSequence(kTowCancelPriority);
    // A reservation in the opposite direction is released first, so that the two horses do not end
    // up reserved for each other.
    if (towed->reservedUser == ridden) towed->ReserveFor(nullptr);
    ridden->ReserveFor(towed);
    return kStatusDone;
}

// ---------------------------------------------------------------------------------------------
// Passages and buildings with a body

void MWElementActorPC::ApplyConnectionRule(MWOrder* next)
{
    if (GetCurrentCommand() != MWStepCommand::kPassage) return;
    if (sprite->transitConnection != nullptr)
        PassThroughConnection(sprite->transitConnection, sprite->transitSide);
    else if (next == nullptr)
        sprite->avoidanceEnabled = 1;
}

// Does nothing outside a building or without a motion area. The body may be null, in which case
// only the character's own fade is set.
void MWElementActorPC::FadeInInsideBuilding(MWElementActorHuman* body)
{
    const MWSector* area = sprite->motionArea;
    if (area == nullptr || (area->kindBits & MWSector::kKindBuilding) == 0) return;
    fading = 0;
    fadeFalling = 1;
    fadeSeconds = 1.0f;
    if (body != nullptr) FadeCarriedBodyIn(*body);
}

void MWElementActorPC::PutBodyIntoBuilding(MWElementActorHuman& body, MWConnection& passage,
                                           const VCGeoPoint2D& dropPoint, int32_t directionOffset)
{
    // This has to come before SetLocation: it sets the body at the carrier's ground point and
    // would otherwise overwrite the place inside. It also releases the body from its holder and
    // picks the lying or dead animation by health.
    PutDownHeldActor(body, dropPoint, directionOffset);
    MWLocation inside;
    inside.x = passage.pointB.x;
    inside.y = passage.pointB.y;
    inside.area = passage.sideB;
    inside.layer = passage.layerB;
    body.sprite->SetLocation(inside);
    // Only a building on side B takes the body into its list. With any other sector there the body
    // is still moved, faded and made inactive.
    if (auto* building = dynamic_cast<MWSectorBuilding*>(passage.sideB)) building->AddActor(&body);
    FadeCarriedBodyIn(body);
    body.active = 0;
    body.sprite->Update();
}
