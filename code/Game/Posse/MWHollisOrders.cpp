// The orders Hollis's steps become and his orders, one tick at a time: the dynamite throw, his
// personal object, tying up, the powder charge put down and taken back, the walk that lays the
// trail, lighting it, supplies and leaving a mounted gun.
#include "Posse/MWHollis.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Posse/LaunchFromEye.h"
#include "Posse/MWPowderMark.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int32_t kLying = MWPositionInterface::kPostureLying;
constexpr int32_t kAtGun = 13;
// His order kinds.
constexpr int32_t kIdle = 0;
// These are order kinds, not step commands: the throw is command 99 but order 62, and StartAction
// maps one to the other. For the standing acts 60 to 62, 65 and 66, as for the laying walk and
// putting down the charge, the same number is also passed as the animation, so changing a kind
// changes what is played.
constexpr int32_t kSetObjectDown = 60;
constexpr int32_t kSetObjectDownLying = 247;
constexpr int32_t kTakeObject = 61;
constexpr int32_t kTakeObjectLying = 246;
constexpr int32_t kThrow = 62;
constexpr int32_t kChargeDown = 63;
constexpr int32_t kChargeDownLying = 255;
constexpr int32_t kLayingWalk = 64;
constexpr int32_t kLight = 65;
constexpr int32_t kTieUp = 66;
constexpr int32_t kAimGun = 69;
constexpr int32_t kLeaveGun = 90;
constexpr int32_t kChargeUp = 264;
constexpr int32_t kChargeUpLying = 254;
constexpr int32_t kSupply = 257;
constexpr int32_t kSupplyLying = 258;
// Animations besides the kinds' own: any act while lying, and the hand's reach.
constexpr uint32_t kLyingAct = 183;
constexpr uint32_t kReachAnimation = 63;
// The object set down and the charge: their animations; a tied man lies in this state.
constexpr uint32_t kObjectAnimation = 7;
constexpr uint32_t kChargeAnimation = 123;
constexpr int32_t kTiedState = 6;
constexpr int32_t kTiedAction = 139;
// The idle while laying plays the walk standing.
constexpr int32_t kLayingIdleMode = 11;
// The laying walk moves at the walking pace.
constexpr int32_t kWalkMovement = 1;
// Ground material 5 is water: dots laid there are hidden.
constexpr int32_t kWaterMaterial = 5;
// The throw: the facing ratio and gravity.
constexpr float kThrowFacingRatio = 1.7434468f;
constexpr float kThrowGravity = 0.25f;
// A shot at a mounted gun without a target aims a little down the screen and up from there.
constexpr float kGunAimDrop = 16.0f;
constexpr uint32_t kGunPickKinds = 8;

// Headings run from 0 to 15 around the circle, so adding 8 and masking with 15 is a half turn.
uint16_t HeadingOf(float x, float y)
{
    return static_cast<uint16_t>(VCGeoVector2D(x, y).GetDirection16(1.0f) & 15);
}

uint16_t HeadingTo(const VCGeoPoint2D& from, const VCGeoPoint2D& to)
{
    return HeadingOf(to.x - from.x, to.y - from.y);
}

// One tick of an act: a slow turn, the animation, and on its start the posture with state 0.
int32_t PlayAct(MWHollis& hollis, MWOrder* order, uint32_t animation, int32_t posture)
{
    hollis.sprite->TurnStep();
    const int32_t status = hollis.sprite->PlayAnimation(order, animation, 0, false);
    // Set on the starting tick only, so a posture or state that the caller sets at a later status
    // is not overwritten.
    if (status == MWElementActor::kStatusStarted) hollis.SetPostureAndState(posture, 0);
    return status;
}

} // namespace

// Turns a step into an order. A code other than kStepCommand replaces the step's own command, and
// the lying kind is picked from his posture at this moment, so the order keeps it. Whatever is not
// handled here goes to the base class with the original code.
void MWHollis::StartAction(MWSequenceElement* step, int32_t code)
{
    const int32_t command = code == kStepCommand ? step->command : code;
    const bool lying = sprite->posture == kLying;
    switch (command) {
    case 99: {
        NewOrder(step, kThrow, false)->point = step->point;
        // The heading comes from the step already running, if there is one; otherwise from the
        // step being started. ExecuteThrowOrder works out the facing again from the 3D point on
        // its first tick.
        const MWSequenceElement* current = currentStep != nullptr ? currentStep : step;
        sprite->targetDirection = HeadingTo(sprite->groundPoint, current->point);
        return;
    }
    case 100:
        NewOrder(step, lying ? kSetObjectDownLying : kSetObjectDown, true)->point = step->point;
        return;
    case 101: NewOrder(step, lying ? kTakeObjectLying : kTakeObject, true); return;
    case 102: NewOrder(step, kTieUp, true)->target = step->target; return;
    case 103: NewOrder(step, kChargeDown, true)->point = step->point; return;
    case 104: NewOrder(step, lying ? kChargeUpLying : kChargeUp, true)->point = step->point; return;
    case 105: NewOrder(step, kLight, true)->point = step->point; return;
    case 106: NewOrder(step, lying ? kSupplyLying : kSupply, false); return;
    case 50: {
        // Away from a mounted gun this command is an ordinary one and is left to the base class.
        if (step->acceptPosture != kAtGun) break;
        MWOrder* order = NewOrder(step, kAimGun, true);
        order->target = step->target;
        if (step->target == nullptr) {
            // With a step point at y 300 the grid is asked at y 316, and the height of the
            // position found is then raised by 16. The step's own point is changed, so the heading
            // below is taken towards the lowered point.
            step->point.y += kGunAimDrop;
            if (grid != nullptr) grid->PickScreenPoint(order->position, step->point, kGunPickKinds);
            order->position.z += kGunAimDrop;
        }
        sprite->targetDirection = HeadingTo(sprite->groundPoint, step->point);
        return;
    }
    default: break;
    }
    MWElementActorPC::StartAction(step, code);
}

int32_t MWHollis::ExecuteOrder(MWOrder* order)
{
    // Without an order his current action code selects the handler, so the handlers have to cope
    // with a null order.
    const int32_t orderKind = order != nullptr ? order->kind : actionCode;
    switch (orderKind) {
    case kIdle: {
        // Standing still between two laying walks keeps the laying pose; otherwise the idle
        // belongs to the base class.
        if (layingPowder != 1) break;
        const int32_t status = sprite->PlayAnimation(order, kLayingWalk, kLayingIdleMode, false);
        if (status == kStatusStarted) SetPostureAndState(0, 0);
        return status;
    }
    case kLayingWalk: return LayingWalk(order);
    case kThrow: return ExecuteThrowOrder(order);
    case kSetObjectDown:
    case kSetObjectDownLying: return ExecuteSetObjectOrder(order, orderKind == kSetObjectDownLying);
    case kTakeObject:
    case kTakeObjectLying: return ExecuteTakeObjectOrder(order, orderKind == kTakeObjectLying);
    case kTieUp: return ExecuteTieUpOrder(order);
    case kChargeDown:
    case kChargeDownLying: return ExecuteChargeDownOrder(order, orderKind == kChargeDownLying);
    case kChargeUp:
    case kChargeUpLying: return ExecuteChargeUpOrder(order, orderKind == kChargeUpLying);
    case kLight: return ExecuteLightOrder(order);
    case kSupply:
    case kSupplyLying: return ExecuteSupplyOrder(order, orderKind == kSupplyLying);
    case kLeaveGun: return ExecuteLeaveGunOrder(order);
    default: break;
    }
    return MWElementActorPC::ExecuteOrder(order);
}

int32_t MWHollis::AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    // While he lays powder the requested move code is ignored, so every kind of move becomes the
    // laying walk.
    if (layingPowder == 1) return LayingWalk(order);
    return MWElementActorPC::AnimateMove(order, nextOrder, moveCode);
}

// Moves him one tick and lays powder if his ground point changed. A walk that ends with powder
// left keeps layingPowder at 1, so the next walk continues the trail with the count that remains.
int32_t MWHollis::LayingWalk(MWOrder* order)
{
    sprite->TurnStep();
    MWOrder* next = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    const VCGeoPoint2D before = sprite->groundPoint;
    int32_t status = sprite->PlayAnimationMoving(order, next, kLayingWalk, kWalkMovement, 0, false);
    // Standing still lays nothing.
    if (sprite->groundPoint != before) {
        // The count drops for each tick moved, even when there is no powder mark to take the dot.
        // From 150, the 150th moving tick reaches 0 and ends the walk, whatever the animation
        // reported.
        --powderLeft;
        LayDotHere();
        if (powderLeft <= 0) {
            status = kStatusDone;
            layingPowder = 0;
            // Flipping bit 3 is a half turn: heading 3 becomes 11, and 11 becomes 3.
            sprite->direction ^= 8;
        }
    }
    if (status == kStatusStarted) SetPostureAndState(0, 1);
    if (status == kStatusDone) SetPostureAndState(0, 0);
    return status;
}

void MWHollis::LayDotHere()
{
    if (powderTrails == nullptr) return;
    const VCGeoPoint2D at = GetAttachPoint();
    // The dot's y is the attach point's y plus his height: y 200 at height 30 gives y 230 and z
    // 30.
    const float z = sprite->worldPoint.z;
    powderTrails->AddDot(MWVector3D(at.x, at.y + z, z), sprite->motionArea, sprite->layer,
                         sprite->projectionValue != kWaterMaterial);
}

int32_t MWHollis::ExecuteThrowOrder(MWOrder* order)
{
    MWSequenceElement* step = currentStep;
    // The first tick checks the throw and sets the facing. A refused throw ends the order before
    // the animation starts; a missing step is refused too, so step can be used below.
    if (newOrder != 0) {
        if (!CanActOnTarget(step, true)) return kStatusDone;
        const MWVector3D v = step->point3D.Minus(sprite->worldPoint);
        // The y part is stretched before the heading is taken: an offset of (10, 10) is treated as
        // about (10, 17.4), which turns him further towards the vertical.
        sprite->targetDirection = HeadingOf(v.x, v.y * kThrowFacingRatio);
    }
    const int32_t status = PlayAct(*this, order, kThrow, 0);
    // The stick leaves his hand at this status, not at the start of the animation. The step is
    // tested again because the check above ran on the first tick only.
    if (status == kStatusAtLoop && step != nullptr) ThrowAt(step->point3D);
    return status;
}

// The projectile is created before the checks, so the failing path has to delete it. On success
// the raw pointer goes into the engine's element list and is not freed here.
void MWHollis::ThrowAt(const MWVector3D& point)
{
    MWEngine* engine = MWEngine::Instance();
    auto* dynamite = new MWElementProjectile;
    // Without the level's dynamite there is nothing to throw, and his stock stays.
    if (engine == nullptr || !dynamite->CopyAppearance(true, throwTemplate)) {
        delete dynamite;
        return;
    }
    --throwCount;
    LaunchFromEye(*this, *dynamite, point, kThrowGravity);
    engine->elementList.push_back(dynamite);
    engine->elementListChanged = 1;
    BroadcastElementToNPCs(dynamite);
    dynamite->ScareAnimals();
}

int32_t MWHollis::ExecuteSetObjectOrder(MWOrder* order, bool lying)
{
    // Checked on the first tick only: once the object is down he no longer holds it, and the same
    // check would cut the rest of the animation short.
    if (newOrder != 0 && !CanActOnTarget(currentStep, true)) return kStatusDone;
    const int32_t posture = lying ? kLying : 0;
    const int32_t status = PlayAct(*this, order, lying ? kLyingAct : kSetObjectDown, posture);
    if (status == kStatusDone) SetPostureAndState(posture, 0);
    // Without the object or an order the act plays on with no effect, and holdsPersonalObject
    // keeps its value.
    if (status != kStatusAtLoop || personalObject == nullptr || order == nullptr) return status;
    SetPostureAndState(posture, 0);
    MWElementObject& object = *personalObject;
    object.PlaceAtActor(this, true);
    // PlaceAtActor comes first and the order's point then replaces the position, so the object
    // ends up at the chosen spot and not at his feet.
    object.sprite->SetPosition(order->point);
    object.sprite->Update();
    object.SetAnimationId(kObjectAnimation);
    object.active = 1;
    object.sprite->SetDepthNear(nullptr, false);
    BroadcastElementToNPCs(&object);
    holdsPersonalObject = 0;
    return status;
}

int32_t MWHollis::ExecuteTakeObjectOrder(MWOrder* order, bool lying)
{
    if (newOrder != 0 && !CanActOnTarget(currentStep, true)) return kStatusDone;
    const int32_t posture = lying ? kLying : 0;
    const int32_t status = PlayAct(*this, order, lying ? kLyingAct : kTakeObject, posture);
    if (status == kStatusDone) SetPostureAndState(posture, 0);
    if (status != kStatusAtLoop) return status;
    if (lying) SetPostureAndState(posture, 0);
    // Checked again because the object may have died, become inactive or moved out of reach since
    // the first tick.
    if (!CanActOnTarget(currentStep, true) || personalObject == nullptr) return status;
    // The object is only made inactive, not deleted; the same one is activated again when he next
    // sets it down.
    personalObject->active = 0;
    RemoveElementFromNPCs(personalObject);
    holdsPersonalObject = 1;
    return status;
}

// Tying needs a target that stays down for the whole act. The posture is tested on every tick,
// after the animation step, so the order ends as soon as the man is up or gone.
int32_t MWHollis::ExecuteTieUpOrder(MWOrder* order)
{
    if (newOrder != 0 && !CanActOnTarget(currentStep, true)) return kStatusDone;
    const int32_t status = PlayAct(*this, order, kTieUp, 0);
    auto* target = dynamic_cast<MWElementActor*>(order != nullptr ? order->target : nullptr);
    // Only a man who lies can be tied.
    if (target == nullptr || target->sprite->posture != kLying) return kStatusDone;
    // A target who has come round by now is no longer stunned and fails this check. Once tied, his
    // state fails it as well, so he is not tied twice.
    if (status == kStatusAtLoop && CanActOnTarget(currentStep, true)) {
        target->actionCode = kTiedAction;
        target->SetPostureAndState(kLying, kTiedState);
    }
    return status;
}

int32_t MWHollis::ExecuteChargeDownOrder(MWOrder* order, bool lying)
{
    if (newOrder != 0 && !CanActOnTarget(currentStep, true)) return kStatusDone;
    const int32_t posture = lying ? kLying : 0;
    const int32_t status = PlayAct(*this, order, lying ? kLyingAct : kChargeDown, posture);
    if (status == kStatusAtLoop && order != nullptr) {
        if (lying) SetPostureAndState(posture, 0);
        PutChargeDown(*order);
    }
    // He turns his back to the charge to walk away from it.
    if (status == kStatusDone && !lying) {
        // Heading 3 becomes 11, and 12 becomes 20, which the mask brings back to 4. The target
        // heading is set to the same value so that TurnStep does not turn him back.
        sprite->direction = static_cast<uint16_t>((sprite->direction + 8) & 15);
        sprite->targetDirection = sprite->direction;
    }
    return status;
}

// Activates the charge at the order's point and switches him to laying powder. From here on his
// idle and his moves take the laying branches, until LayingWalk has used up the trail.
void MWHollis::PutChargeDown(const MWOrder& order)
{
    if (charge == nullptr) return;
    MWElementObject& put = *charge;
    put.PlaceAtActor(this, true);
    put.sprite->SetPosition(order.point);
    put.sprite->Update();
    put.SetAnimationId(kChargeAnimation);
    put.sprite->FreezeAnimation(false);
    put.active = 1;
    put.sprite->direction = put.sprite->targetDirection = 0;
    put.sprite->SetDepthNear(nullptr, false);
    holdsCharge = 0;
    layingPowder = 1;
    // Each charge put down starts with the full count; what was left of an earlier trail is not
    // added.
    powderLeft = kTrailDots;
    BroadcastElementToNPCs(&put);
    // Without a powder mark the charge is still down and he still walks in the laying pose, but no
    // dots appear.
    if (powderTrails == nullptr) return;
    powderTrails->LayStartDots(this);
    // This dot lies at the charge itself, while its area, layer and water test are taken from
    // Hollis.
    powderTrails->AddDot(put.sprite->worldPoint, sprite->motionArea, sprite->layer,
                         sprite->projectionValue != kWaterMaterial);
}

int32_t MWHollis::ExecuteChargeUpOrder(MWOrder* order, bool lying)
{
    if (newOrder != 0) {
        if (!CanActOnTarget(currentStep, true)) return kStatusDone;
        // Only when standing does he turn to face the charge; lying he keeps his heading.
        if (!lying && charge != nullptr)
            sprite->targetDirection = HeadingTo(sprite->groundPoint, charge->sprite->groundPoint);
    }
    const int32_t posture = lying ? kLying : 0;
    const int32_t status = PlayAct(*this, order, lying ? kLyingAct : kReachAnimation, posture);
    if (status != kStatusAtLoop) return status;
    // The lying branch asks only whether the charge is still on the ground and not already held;
    // reach was tested on the first tick. The standing branch repeats the whole check, including
    // reach and being stunned.
    const bool still = lying ? holdsCharge == 0 && charge != nullptr && charge->active != 0
                             : CanActOnTarget(currentStep, true);
    if (still) TakeChargeUp();
    return status;
}

void MWHollis::TakeChargeUp()
{
    if (charge == nullptr) return;
    // As with his personal object, the charge is kept and only made inactive, ready to be put down
    // again.
    charge->active = 0;
    // The fire no longer sets off a charge he carries.
    if (powderTrails != nullptr) powderTrails->charge = nullptr;
    charge->ScareAffectedAnimals();
    holdsCharge = 1;
    RemoveElementFromNPCs(charge);
}

int32_t MWHollis::ExecuteLightOrder(MWOrder* order)
{
    if (newOrder != 0 && !CanActOnTarget(currentStep, false)) return kStatusDone;
    const int32_t status = PlayAct(*this, order, kLight, 0);
    // The second check is more than a guard: it searches for the dot again and stores its index in
    // the step, so Ignite gets the dot found now and not the one from the first tick. It also
    // refuses a missing step, which makes reading the count valid.
    if (status == kStatusAtLoop && powderTrails != nullptr && CanActOnTarget(currentStep, false))
        powderTrails->Ignite(static_cast<uint32_t>(currentStep->count));
    return status;
}

int32_t MWHollis::ExecuteSupplyOrder(MWOrder* order, bool lying)
{
    if (newOrder != 0 && !CanActOnTarget(currentStep, true)) return kStatusDone;
    const int32_t posture = lying ? kLying : 0;
    const int32_t status = PlayAct(*this, order, lying ? kLyingAct : kReachAnimation, posture);
    if (status != kStatusAtLoop) return status;
    SetPostureAndState(posture, 0);
    // Another character may have emptied the supply during the animation; it is then inactive and
    // the check fails.
    if (!CanActOnTarget(currentStep, true)) return status;
    MWElementObject* supply = MWElementObject::FromElement(currentStep->target);
    if (supply == nullptr) return status;
    AddToStock(throwCount, supply->quantity);
    // An inactive supply fails CanActOnTarget, so its quantity is added to the stock once.
    supply->active = 0;
    return status;
}

// Finishes within a single tick and returns done in every case. It acts only while the gun element
// is inactive, and clearing the gun pointer at the end keeps a second call from repeating it.
int32_t MWHollis::ExecuteLeaveGunOrder(MWOrder* order)
{
    if (gun != nullptr && gun->active == 0) {
        MWElement& mounted = *gun;
        mounted.PlaceAtActor(this, true);
        mounted.active = 1;
        const MWSprite& at = *mounted.sprite;
        // The heading has to be set before the position, because the hot point added below is
        // looked up by his direction.
        sprite->direction = sprite->targetDirection = at.direction;
        sprite->worldPoint.z = at.worldPoint.z;
        sprite->SetPosition(at.topLeft.Plus(at.GetRowHotPoint(0, sprite->direction)));
        sprite->Update();
        SetPostureAndState(0, 0);
        stanceKind = 0;
        const MWElementObject* object = MWElementObject::FromElement(&mounted);
        // The gun is announced to the NPCs only if it is an object with a quantity above 0.
        if (object != nullptr && object->quantity > 0) BroadcastElementToNPCs(&mounted);
        gun = nullptr;
        sprite->PlayAnimation(order, 0, 0, false);
    }
    return kStatusDone;
}
