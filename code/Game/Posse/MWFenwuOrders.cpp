// Fenwu's orders beyond the call: her two throws, the companion sent out from her side, the
// pick-ups of her supplies and the way into and out of a barrel.
#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "Posse/MWFenwu.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"
#include "World/MWSectorLift.h"

#include <algorithm>
#include <cstdint>

namespace {

using S = MWSequenceElement;

// Her aim turns by the way to the point with its height counted this much more.
constexpr float kFenwuAimRatio = 1.7434468f;
// A throw's height counts this much more than its ground distance.
constexpr float kFenwuThrowHeight = 1.33f;
// A lumina dose rises higher over a short way.
constexpr float kLuminaShortWay = 10000.0f;
constexpr float kLuminaShortApex = 35.0f;
constexpr float kLuminaLongApex = 20.0f;
constexpr float kLuminaGravity = 0.5f;
// A peanut flies flat.
constexpr float kPeanutApex = 10.0f;
constexpr float kPeanutGravity = 0.2f;
constexpr uint32_t kSendAnimation = 97;
constexpr uint32_t kInBarrelAnimation = 99;
constexpr uint32_t kLeaveBarrelAnimation = 100;
// The barrel moves go until their animation ends.
constexpr int32_t kMoveUntilEnded = 5;
// These three repeat the order numbers that MWFenwu.cpp switches on in ExecuteOrder. Changed on
// one side alone, an order would be made or thrown as the wrong kind.
constexpr int32_t kLuminaOrderKind = 95;
constexpr int32_t kSendOrderKind = 97;
constexpr int32_t kLeaveBarrelOrderKind = 100;
constexpr int32_t kStateWaiting = 9;
// The same value as kWaitingAction, the code on which ExecuteOrder plays her waiting animation.
constexpr int32_t kWaitingForCompanion = 1;
constexpr uint16_t kFenwuSendsLine = 10;
// A common remark: chatter levels 0 to 4 silence it, and it cools down for 75 ticks.
constexpr uint16_t kFenwuCannotLine = 5;
constexpr uint8_t kFenwuVariant = 255;
// Picked up: this subtype is a lumina dose, any other peanuts.
constexpr uint32_t kLuminaSupply = 19;
// A lift a peanut may land on stands still.
constexpr uint32_t kLiftStanding = 1;

uint16_t FenwuDirection(float x, float y)
{
    return static_cast<uint16_t>(VCGeoVector2D(x, y).GetDirection16(1.0f));
}

// An area marked as a lift that turns out not to be a MWSectorLift counts as moving, so the peanut
// is refused in doubt.
bool LandsOnMovingLift(const MWSector* area)
{
    if ((area->kindBits & MWSector::kKindLift) == 0) return false;
    const auto* lift = dynamic_cast<const MWSectorLift*>(area);
    return lift == nullptr || lift->liftType != kLiftStanding;
}

// Takes over ownership: the projectile joins the engine's element list, with the change flagged,
// or is deleted when there is no engine.
void HandThrownToWorld(MWElementProjectile* thrown)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) {
        delete thrown;
        return;
    }
    engine->elementList.push_back(thrown);
    engine->elementListChanged = 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Starting

void MWFenwu::StartSending(MWSequenceElement* step)
{
    // The companion is let go in front of her, where its body fits.
    const VCGeoPoint2D release =
        sprite->topLeft.Plus(sprite->GetRowHotPoint(kSendAnimation, sprite->direction));
    // Stays false without a companion or a grid, so these cases end the step just as a lack of
    // room does.
    bool freed = false;
    VCGeoBoundingBox2D box;
    if (companion != nullptr && grid != nullptr) {
        box = companion->sprite->GetPostureRect(companion->sprite->posture).Plus(release);
        freed = grid->PushBoxOutOfLinesFacing(box, sprite->groundPoint, sprite->layer);
    }
    if (!freed) {
        step->SetState(S::kEnded, S::kCarryToNextGroup);
        return;
    }
    auto* order = new MWOrder;
    order->kind = kSendOrderKind;
    order->flagC = 0;
    // The push may have moved the box, so its centre, not the first release point, is where
    // ReleaseCompanion later puts the animal.
    order->point = box.GetCenter();
    step->AddOrder(order);
    sprite->targetDirection = FenwuDirection(order->point.x - sprite->groundPoint.x,
                                             order->point.y - sprite->groundPoint.y);
}

// Works out where she comes out. It also runs for steps of other commands, when
// CheckPostureRequirement gets her out of the barrel first.
void MWFenwu::StartLeavingBarrel(MWSequenceElement* step)
{
    auto* order = new MWOrder;
    order->kind = kLeaveBarrelOrderKind;
    order->target = barrel;
    const VCGeoPoint2D at = barrel != nullptr ? barrel->sprite->groundPoint : sprite->groundPoint;
    // She climbs out backwards, one animation's length from the barrel.
    const VCGeoVector2D facing = GetFacingVector();
    const auto length = static_cast<float>(sprite->GetAnimationDuration(kLeaveBarrelAnimation));
    // The animation's duration serves as a distance: facing along x with a duration of 20 and the
    // barrel at x 100, she aims for x 80.
    const VCGeoPoint2D exit(at.x - facing.x * length, at.y - facing.y * length);
    VCGeoBoundingBox2D box = sprite->GetPostureRect(sprite->posture).Plus(exit);
    const bool freed = grid != nullptr && grid->PushBoxOutOfLines(box, sprite->layer);
    // With no grid or no free room she comes out on the barrel's own ground point.
    order->point = freed ? box.GetCenter() : at;
    step->AddOrder(order);
    // Flipping bit 3 gives the opposite of 16 directions: 3 becomes 11, and 11 becomes 3. It comes
    // last because the exit is measured from the way she faced while hiding.
    sprite->direction = static_cast<uint16_t>(sprite->direction ^ 8);
}

// ---------------------------------------------------------------------------------------------
// Throws

int32_t MWFenwu::ExecuteThrowOrder(MWOrder* order, int32_t kind)
{
    MWSequenceElement* step = currentStep;
    if (newOrder != 0) {
        // Also refuses a null step, so the aim below can read its point.
        if (!CanActOnTarget(step, true)) return kStatusDone;
        const MWVector3D& own = sprite->worldPoint;
        // The height is stretched for aiming: a point 100 across and 100 down is faced as if it
        // were 100 by about 174.
        sprite->targetDirection =
            FenwuDirection(step->point3D.x - own.x, (step->point3D.y - own.y) * kFenwuAimRatio);
    }
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, static_cast<uint32_t>(kind), 0, false);
    // Later passes do not repeat the check above, so the step is tested for null here; stock is
    // tested again inside each throw.
    if (status == kStatusAtLoop && step != nullptr) {
        if (kind == kLuminaOrderKind)
            ThrowLuminaDose(step->point3D);
        else
            ThrowPeanut(step->point3D);
        return kStatusAtLoop;
    }
    if (status == kStatusStarted) SetPostureAndState(0, 0);
    return status;
}

// Gives the caller a projectile at her own place that is not yet in the world; the caller must
// hand it on or delete it. Returns null if no appearance could be copied.
MWElementProjectile* MWFenwu::NewThrown(const MWElementObject* appearance)
{
    auto* thrown = new MWElementProjectile;
    // Without the level's object there is nothing to throw.
    if (!thrown->CopyAppearance(true, appearance)) {
        delete thrown;
        return nullptr;
    }
    thrown->SetThrownAnimation(false);
    MWLocation here;
    sprite->GetLocation(here);
    thrown->sprite->SetLocation(here);
    return thrown;
}

// The limit is 100 squared. A way of 80 along x gives 6400 and the high arc of 35; 80 along y
// counts as 106.4, about 11321, and gets the low arc of 20.
float MWFenwu::LuminaApex(const MWVector3D& way)
{
    const float height = way.y * kFenwuThrowHeight;
    const float squared = way.x * way.x + height * height + way.z * way.z;
    return squared < kLuminaShortWay ? kLuminaShortApex : kLuminaLongApex;
}

void MWFenwu::ThrowLuminaDose(const MWVector3D& target)
{
    if (luminaDoseCount <= 0) return;
    MWElementProjectile* dose = NewThrown(luminaDoseTemplate);
    if (dose == nullptr) return;
    // Counted down only once a projectile exists, so a level without the dose object costs her
    // nothing.
    --luminaDoseCount;
    MWVector3D start;
    GetEyePoint(start);
    const MWVector3D way = target.Minus(start);
    MWVector3D velocity;
    ComputeThrowVelocity(velocity, way, LuminaApex(way), kLuminaGravity, nullptr);
    dose->Launch(start, velocity);
    dose->sprite->displayLayer = sprite->displayLayer;
    dose->Update();
    HandThrownToWorld(dose);
    // The NPCs notice a dose in the air.
    BroadcastElementToNPCs(dose);
}

// Unlike a dose, a peanut is checked for where it comes down before it counts as thrown.
void MWFenwu::ThrowPeanut(const MWVector3D& target)
{
    if (peanutCount <= 0) return;
    MWElementProjectile* peanut = NewThrown(peanutTemplate);
    if (peanut == nullptr) return;
    MWVector3D start;
    GetEyePoint(start);
    peanut->sprite->FreezeAnimation(false);
    MWVector3D velocity;
    ComputeThrowVelocity(velocity, target.Minus(start), kPeanutApex, kPeanutGravity, nullptr);
    peanut->Launch(start, velocity);
    peanut->sprite->displayLayer = sprite->displayLayer;
    // Read after Launch, which is given the flight's start and velocity. A refused peanut was
    // never in the world, so it is simply deleted.
    const MWSector* landing = peanut->sprite->motionArea;
    if (landing == nullptr || LandsOnMovingLift(landing)) {
        delete peanut;
        SayVoiceLine(kFenwuCannotLine, 0, kFenwuVariant);
        return;
    }
    if (!peanut->flightPath.empty()) {
        const MWVector3D& first = peanut->flightPath.front().point;
        peanut->targetLocation.x = first.x;
        peanut->targetLocation.y = first.y;
    }
    peanut->Update();
    // Taken from the stock only here, after the landing test, so a refused throw leaves the count
    // unchanged.
    --peanutCount;
    HandThrownToWorld(peanut);
    // The companion goes for what she throws.
    if (companion != nullptr) companion->baitList.AddTail(peanut);
}

// ---------------------------------------------------------------------------------------------
// The companion sent out

int32_t MWFenwu::ExecuteSendOrder(MWOrder* order)
{
    // Asked on the first pass only: companionPresent drops to 0 during this very order, and a
    // later test would cut the animation short.
    if (newOrder != 0 && (companionPresent == 0 || companion == nullptr)) return kStatusDone;
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, kSendAnimation, 0, false);
    if (status == kStatusAtLoop && order != nullptr) ReleaseCompanion(order->point);
    // From here CheckStateRequirement lets only its five listed commands through.
    if (status == kStatusStarted) {
        SetPostureAndState(0, kStateWaiting);
        actionCode = kWaitingForCompanion;
    }
    return status;
}

void MWFenwu::ReleaseCompanion(const VCGeoPoint2D& point)
{
    // The test of companionPresent makes a second loop status harmless: the companion is let go
    // once per order.
    if (companion == nullptr || companionPresent == 0) return;
    // Flag 0 does not cut her speech. If she is already talking the line is dropped, but the
    // companion still goes.
    SayVoiceLine(kFenwuSendsLine, 0, kFenwuVariant);
    companionPresent = 0;
    companion->active = 1;
    companion->PlaceAtActor(this, true);
    // Replaces the position given by PlaceAtActor with the free spot that StartSending found.
    companion->sprite->SetPosition(point);
    companion->sprite->Update();
    companion->sprite->SetDepthNear(nullptr, true);
    companion->recalled = 0;
}

// ---------------------------------------------------------------------------------------------
// Pick-ups

int32_t MWFenwu::ExecutePickUpOrder(MWOrder* order, int32_t kind)
{
    // Reach is not asked for, but the target must still be active; a supply already taken ends the
    // order at once.
    if (newOrder != 0 && !CanActOnTarget(currentStep, false)) return kStatusDone;
    const int32_t status = sprite->PlayAnimation(order, static_cast<uint32_t>(kind), 0, false);
    if (status != kStatusAtLoop || !CanActOnTarget(currentStep, false)) return status;
    auto* supply = MWElementObject::FromElement(currentStep->target);
    if (supply == nullptr) return status;
    AddToStock(supply->subtype == kLuminaSupply ? luminaDoseCount : peanutCount, supply->quantity);
    // Inactive, the supply fails CanActOnTarget at the next loop status, so its quantity is added
    // just once.
    supply->active = 0;
    return status;
}

// ---------------------------------------------------------------------------------------------
// The barrel

void MWFenwu::StandAtBarrel()
{
    // barrel must be set: PutInBarrel and ExecuteEnterBarrelOrder both do so before calling.
    sprite->SetPosition(barrel->sprite->groundPoint);
    sprite->Update();
    // Drawn just in front of the barrel.
    sprite->depth = barrel->sprite->depth + 0.001f;
}

int32_t MWFenwu::PlayBarrelMove(MWOrder* order, uint32_t animation)
{
    // Arrived, the sprite's way is spent and the animation plays out where she stands.
    const bool moving =
        sprite->screenMotionVector.x != 0.0f || sprite->screenMotionVector.y != 0.0f;
    // The first pass takes the moving animation whatever the vector holds; after that the vector
    // decides.
    if (newOrder != 0 || moving)
        return sprite->PlayAnimationMoving(order, nullptr, animation, kMoveUntilEnded, 0, false);
    return sprite->PlayAnimation(order, animation, 0, false);
}

// Walks her to the barrel while animation 99 plays, the same one she hides with.
int32_t MWFenwu::ExecuteEnterBarrelOrder(MWOrder* order)
{
    MWSequenceElement* step = currentStep;
    if (newOrder != 0) {
        if (!CanActOnTarget(step, true)) return kStatusDone;
        // The walk's own movement flags start clear.
        sprite->straightLineCheck = 0;
        sprite->avoidanceEnabled = 0;
        sprite->avoiding = 0;
        // Set only after CanActOnTarget, which refuses command 145 as soon as she has a barrel. A
        // target that is not an object leaves it null and ends the order.
        barrel = dynamic_cast<MWElementObject*>(step->target);
        if (barrel == nullptr) return kStatusDone;
        const VCGeoPoint2D& at = barrel->sprite->groundPoint;
        // Setting both directions turns her at once; no TurnStep follows in this order.
        sprite->direction = sprite->targetDirection =
            FenwuDirection(at.x - sprite->groundPoint.x, at.y - sprite->groundPoint.y);
    }
    if (barrel == nullptr) return kStatusDone;
    const int32_t status = PlayBarrelMove(order, kInBarrelAnimation);
    // Puts her exactly on the barrel's point, wherever the walk left her.
    if (status == kStatusAtLoop) StandAtBarrel();
    if (status == kStatusStarted) SetPostureAndState(kPostureBarrel, 0);
    return status;
}

// barrel is tested on the first pass only, because the started status clears it while the
// animation still has to play on.
int32_t MWFenwu::ExecuteLeaveBarrelOrder(MWOrder* order)
{
    // The step may be any that wanted her standing: only the barrel itself is asked for.
    if (newOrder != 0 && barrel == nullptr) return kStatusDone;
    const int32_t status = PlayBarrelMove(order, kLeaveBarrelAnimation);
    if (status == kStatusStarted) {
        // With barrel null, hits reach her through the base class again, and she may enter another
        // barrel.
        barrel = nullptr;
        SetPostureAndState(0, 0);
    }
    // Out and standing: she walks on her own again.
    if (status == kStatusDone) sprite->avoidanceEnabled = 1;
    return status;
}
