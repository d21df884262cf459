// The orders Parson's steps become and his orders, one tick at a time: throws, his personal
// object, heals and revives, the lock, the second firearm, supplies and his death.
#include "Posse/MWParson.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "World/MWConnection.h"
#include "World/MWFastFindGrid.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using S = MWSequenceElement;

constexpr int32_t kKneeling = 4;
// The heal: its strength and the reach at the action frame.
constexpr int32_t kHealAmount = 75;
constexpr float kHealReach = 30.0f;
// The aimed throw faces the point with this depth ratio.
constexpr float kThrowFacingRatio = 1.7434468f;
// The second firearm's idle stance while it is up.
constexpr int32_t kAimingIdle = 212;
// The broadcast type of his second firearm's shot.
constexpr uint32_t kShotHeard = 1;
// What a screen point is picked on for a shot without a target.
constexpr uint32_t kShotPickKinds = 8;
// Supplies: flasks, heals, rounds.
constexpr uint32_t kFlaskSupply = 16;
constexpr uint32_t kHealSupply = 20;
constexpr uint32_t kRoundsSupply = 22;
// An x of -1 in a step's point means that no point was given.
constexpr int32_t kNoPoint = -1;

uint16_t DirectionOf(float x, float y)
{
    return static_cast<uint16_t>(VCGeoVector2D(x, y).GetDirection16(1.0f) & 15);
}

} // namespace

// With kStepCommand the step's own command runs; another value is an action forced on the step, as
// CheckStateRequirement does with 119. Commands 50, 58 and 75 get his own handling only while the
// second firearm is up and go to the base class otherwise.
void MWParson::StartAction(MWSequenceElement* step, int32_t code)
{
    const bool fromStep = code == kStepCommand;
    const int32_t command = fromStep ? step->command : code;
    const bool up = stanceKind == kSecondFirearmUp;
    const bool lying = sprite->posture == MWPositionInterface::kPostureLying;
    switch (command) {
    case 10: NewOrder(step, 57, false); return;
    case 50: {
        if (!up) break;
        MWOrder* order = NewOrder(step, 55, true);
        // ExecuteFireOrder shoots at the target if there is one and otherwise at order->position,
        // so the position is picked from the screen point just for the second case.
        order->target = step->target;
        if (step->target == nullptr && grid != nullptr)
            grid->PickScreenPoint(order->position, step->point, kShotPickKinds);
        sprite->targetDirection = DirectionOf(step->point.x - sprite->groundPoint.x,
                                              step->point.y - sprite->groundPoint.y);
        return;
    }
    case 58: {
        if (!up) break;
        MWOrder* order = NewOrder(step, kAimingIdle, false);
        order->flagF = fromStep ? 0 : 1;
        if (step->point.x == kNoPoint)
            order->flagC = 0;
        else
            order->point = step->point;
        return;
    }
    case 75:
        if (!up) break;
        // Cleared before the lowering animation runs, so from here on commands 50 and 58 go to the
        // base class.
        stanceKind = 0;
        NewOrder(step, 56, true);
        return;
    case 115: NewOrder(step, step->target == this ? 53 : 111, true); return;
    case 116: NewOrder(step, 80, true)->target = step->target; return;
    case 118:
        // Already kneeling with the firearm up, he needs no order. Both conditions count:
        // stanceKind is set as soon as the raising begins, while kKneeling comes only at its end.
        if (actorState == kKneeling && up) {
            step->SetState(S::kDone, 0);
            return;
        }
        stanceKind = kSecondFirearmUp;
        NewOrder(step, 54, true);
        return;
    case 119:
        if (actorState != kKneeling || !up) {
            step->SetState(S::kDone, 0);
            return;
        }
        stanceKind = 0;
        NewOrder(step, 56, true);
        return;
    case 120: {
        MWOrder* order = NewOrder(step, lying ? 245 : 51, true);
        // The point comes from the current step when there is one, which need not be the step
        // passed in.
        const MWSequenceElement* current = currentStep != nullptr ? currentStep : step;
        order->point = current->point;
        return;
    }
    case 121: NewOrder(step, lying ? 244 : 52, true); return;
    case 122:
        NewOrder(step, 49, false);
        TurnTowards(nullptr, step->point);
        return;
    case 123: NewOrder(step, 50, true)->point = step->point; return;
    case 124:
    case 125:
    case 126: NewOrder(step, lying ? 183 : 41, true); return;
    default: break;
    }
    MWElementActorPC::StartAction(step, code);
}

// Without an order, actionCode picks the handler. That keeps the aiming idle going: raising and
// firing leave 212 there, and the next call without an order reaches ExecuteSecondFirearmOrder.
int32_t MWParson::ExecuteOrder(MWOrder* order)
{
    const int32_t orderKind = order != nullptr ? order->kind : actionCode;
    switch (orderKind) {
    case 49:
    case 50: return ExecuteThrowOrder(order, orderKind);
    case 51:
    case 245: return ExecutePutObjectOrder(order, orderKind);
    case 52:
    case 244: return ExecuteTakeObjectOrder(order, orderKind);
    case 53:
    case 111: return ExecuteHealOrder(order, orderKind);
    case 80: return ExecuteReviveOrder(order);
    case 57: return ExecuteLockOrder(order);
    case 54:
    case 212:
    case 56: return ExecuteSecondFirearmOrder(order, orderKind);
    case 55: return ExecuteFireOrder(order);
    case 41:
    case 183: return ExecuteSupplyOrder(order, orderKind);
    case 134: {
        const int32_t status = sprite->PlayAnimation(order, 134, 12, false);
        // He counts as dead from the start of the animation, so CanActOnTarget refuses steps above
        // priority 5 while it still runs.
        if (status == kStatusStarted) SetPostureAndState(MWPositionInterface::kPostureDead, 0);
        return status;
    }
    default: return MWElementActorPC::ExecuteOrder(order);
    }
}

// Kind 49 aims, turns and throws at a point; kind 50 does not turn him and sends the flask along
// the level's drift. The flask is spent on the at-loop frame, so a throw broken off before it
// costs nothing.
int32_t MWParson::ExecuteThrowOrder(MWOrder* order, int32_t orderKind)
{
    MWSequenceElement* step = currentStep;
    if (newOrder != 0) {
        if (!CanActOnTarget(step, true)) return kStatusDone;
        if (orderKind == 49 && step != nullptr) {
            const MWVector3D v = step->point3D.Minus(sprite->worldPoint);
            sprite->targetDirection = DirectionOf(v.x, v.y * kThrowFacingRatio);
        }
    }
    if (orderKind == 49) sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, static_cast<uint32_t>(orderKind), 0, false);
    if (status == kStatusAtLoop) {
        if (orderKind == 49 && step != nullptr)
            ThrowAt(step->point3D);
        else if (orderKind == 50)
            ThrowAlongLevelVector();
    }
    if (status == kStatusStarted) SetPostureAndState(0, 0);
    return status;
}

int32_t MWParson::ExecutePutObjectOrder(MWOrder* order, int32_t orderKind)
{
    const bool lying = orderKind == 245;
    if (newOrder != 0) {
        if (!CanActOnTarget(currentStep, true)) return kStatusDone;
        if (order != nullptr) TurnTowards(nullptr, order->point);
    }
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, lying ? 183 : 51, 0, false);
    if (status == kStatusStarted)
        SetPostureAndState(lying ? MWPositionInterface::kPostureLying : 0, 0);
    // Standing, the object is set down when animation 51 is done; lying, on the at-loop frame of
    // 183. holdsPersonalObject guards the lying case: it falls to 0 with the placing, so a
    // repeated at-loop status places nothing.
    const bool placing =
        lying ? status == kStatusAtLoop && holdsPersonalObject != 0 : status == kStatusDone;
    if (placing && personalObject != nullptr) {
        MWElementObject& object = *personalObject;
        // Placed at Parson first, then moved to the order's point if there is an order.
        object.PlaceAtActor(this, true);
        if (order != nullptr) object.sprite->SetPosition(order->point);
        object.sprite->direction = object.sprite->targetDirection = sprite->direction;
        object.sprite->Update();
        object.active = 1;
        object.sprite->SetDepthNear(nullptr, false);
        if (!lying) object.SetAnimationId(MWElementObject::kDefaultAnimation);
        // ExecuteTakeObjectOrder makes the same call, so it has to go together with each change of
        // holdsPersonalObject.
        sprite->SwitchProfile();
        holdsPersonalObject = 0;
    }
    return status;
}

int32_t MWParson::ExecuteTakeObjectOrder(MWOrder* order, int32_t orderKind)
{
    const bool lying = orderKind == 244;
    // The object is taken on the first tick, before the animation plays. The test belongs inside
    // this branch: holdsPersonalObject is 1 afterwards, and step 121 would fail its own check on a
    // later tick.
    if (newOrder != 0) {
        if (!CanActOnTarget(currentStep, true)) return kStatusDone;
        sprite->SwitchProfile();
        holdsPersonalObject = 1;
        if (personalObject != nullptr) personalObject->active = 0;
    }
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, lying ? 183 : 52, 0, false);
    if (status == kStatusStarted)
        SetPostureAndState(lying ? MWPositionInterface::kPostureLying : 0, 0);
    return status;
}

// healCount drops only after every check has passed, so a patient who has moved off, died or been
// held in the meantime costs no heal.
int32_t MWParson::ExecuteHealOrder(MWOrder* order, int32_t orderKind)
{
    if (newOrder != 0 && !CanActOnTarget(currentStep, true)) return kStatusDone;
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, static_cast<uint32_t>(orderKind), 0, false);
    if (status == kStatusStarted) SetPostureAndState(0, 0);
    if (status != kStatusAtLoop || healCount <= 0 || currentStep == nullptr) return status;
    auto* patient = dynamic_cast<MWElementActorHuman*>(currentStep->target);
    if (patient == nullptr || patient->active == 0 ||
        patient->sprite->posture == MWPositionInterface::kPostureDead ||
        (patient->actionCode >= 108 && patient->actionCode <= 110))
        return status;
    const VCGeoPoint2D& a = patient->sprite->groundPoint;
    const VCGeoPoint2D& b = sprite->groundPoint;
    // The larger axis distance counts, which makes the reach a square: offsets of 29 and 29 heal,
    // although the straight distance is about 41, while 30 and 0 miss.
    if (std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) >= kHealReach) return status;
    --healCount;
    patient->AddHealth(kHealAmount);
    patient->SetStunLevel(0, false);
    return status;
}

int32_t MWParson::ExecuteReviveOrder(MWOrder* order)
{
    if (newOrder != 0 && !CanActOnTarget(currentStep, true)) return kStatusDone;
    const int32_t status = sprite->PlayAnimation(order, 80, 0, false);
    // Reach and the patient's stun are tested again here, as they may have changed since the
    // start. The patient comes from order->target, which StartAction filled.
    if (status == kStatusAtLoop && CanActOnTarget(currentStep, true) && order != nullptr)
        if (auto* patient = dynamic_cast<MWElementActorHuman*>(order->target))
            patient->SetStunLevel(0, false);
    if (status == kStatusStarted || status == kStatusDone) SetPostureAndState(0, 0);
    return status;
}

int32_t MWParson::ExecuteLockOrder(MWOrder* order)
{
    MWConnection* passage = currentStep != nullptr ? currentStep->connection : nullptr;
    if (passage != nullptr) {
        const VCGeoPoint2D& at = passage->middlePoint;
        const uint16_t d = DirectionOf(at.x - sprite->groundPoint.x, at.y - sprite->groundPoint.y);
        // Both directions are set, so he faces the middle of the passage at once, without a
        // TurnStep.
        sprite->direction = sprite->targetDirection = d;
    }
    const int32_t status = sprite->PlayAnimation(order, 57, 0, false);
    if (status == kStatusAtLoop && passage != nullptr) {
        // Opened for everyone, the NPCs as well.
        passage->lockedForPlayers = 0;
        passage->closedToHostiles = 0;
        passage->closedToCivilians = 0;
    }
    if (status == kStatusStarted || status == kStatusDone) SetPostureAndState(0, 0);
    return status;
}

// Kind 54 raises the firearm, 212 holds it and 56 lowers it. Raising keeps state 0 until its end
// and then sets kKneeling, the idle's code and stanceKind together, the state that
// CheckStateRequirement looks for.
int32_t MWParson::ExecuteSecondFirearmOrder(MWOrder* order, int32_t orderKind)
{
    if (orderKind == 212) {
        // The idle plays the firing animation 55, with 11 instead of 0 as the third argument.
        const int32_t status = sprite->PlayAnimation(order, 55, 11, false);
        if (status == kStatusStarted) SetPostureAndState(0, kKneeling);
        return status;
    }
    if (orderKind == 56) {
        const int32_t status = sprite->PlayAnimation(order, 56, 0, false);
        if (status == kStatusStarted) {
            SetPostureAndState(0, 0);
            stanceKind = 0;
        }
        return status;
    }
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, 54, 0, false);
    if (status == kStatusStarted) SetPostureAndState(0, 0);
    if (status == kStatusDone) {
        SetPostureAndState(0, kKneeling);
        actionCode = kAimingIdle;
        stanceKind = kSecondFirearmUp;
    }
    return status;
}

int32_t MWParson::ExecuteFireOrder(MWOrder* order)
{
    // Rounds are tested only for a new order. An empty firearm gives a spoken line and ends the
    // order before its animation starts.
    if (newOrder != 0 && secondFirearmRounds <= 0) {
        SayCharacterLine();
        return kStatusDone;
    }
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, 55, 0, true);
    MWElement* target = order != nullptr ? order->target : nullptr;
    if (status == kStatusAtLoop && order != nullptr) {
        if (target != nullptr)
            ShootAt(target, secondFirearm, true);
        else
            FireWeapon(order->position, secondFirearm, true);
        --secondFirearmRounds;
        MWLocation location;
        sprite->GetLocation(location);
        BroadcastEventToNPCs(kShotHeard, location, sprite->worldPoint.z, this);
    }
    if (status == kStatusStarted && order != nullptr) {
        SetPostureAndState(0, kKneeling);
        // The position is brought up to where the target stands as the shot starts, and the facing
        // is taken from it.
        if (target != nullptr) order->position = target->sprite->worldPoint;
        const MWVector3D v = order->position.Minus(sprite->worldPoint);
        sprite->targetDirection = DirectionOf(v.x, v.y);
    }
    if (status == kStatusDone) {
        // He goes back to the aiming idle. stanceKind is left as it was, so he stays kneeling with
        // the firearm up until a step lowers it.
        actionCode = kAimingIdle;
        SetPostureAndState(0, kKneeling);
    }
    return status;
}

int32_t MWParson::ExecuteSupplyOrder(MWOrder* order, int32_t orderKind)
{
    if (newOrder != 0 && !CanActOnTarget(currentStep, true)) return kStatusDone;
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, static_cast<uint32_t>(orderKind), 0, false);
    if (status == kStatusStarted)
        SetPostureAndState(orderKind == 183 ? MWPositionInterface::kPostureLying : 0, 0);
    // The repeated test also proves that currentStep is not null for the line after it.
    if (status != kStatusAtLoop || !CanActOnTarget(currentStep, true)) return status;
    auto* supply = MWElementObject::FromElement(currentStep->target);
    if (supply == nullptr) return status;
    int16_t* stock = nullptr;
    switch (supply->subtype) {
    case kFlaskSupply: stock = &throwCount; break;
    case kHealSupply: stock = &healCount; break;
    case kRoundsSupply: stock = &secondFirearmRounds; break;
    default: return status;
    }
    // Switched off as it is taken: the test above needs an active target, so a further at-loop
    // frame adds nothing. A subtype outside the three has already returned and leaves the supply
    // in place.
    supply->active = 0;
    AddToStock(*stock, supply->quantity);
    return status;
}
