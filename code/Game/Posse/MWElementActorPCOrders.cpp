// How a posse member takes a step: its priority class, what state, posture and stance the step
// needs first and how a lying or aiming member gets there, which steps it accepts, whether it
// can act on the step's target, and the orders each of the members' common commands becomes.
#include "Posse/MWElementActorPC.h"

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Common/IsOneOf.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "Posse/MWParson.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

#include <algorithm>
#include <cmath>

namespace {

using S = MWSequenceElement;
namespace Cmd = MWStepCommand;

// Bits of the (untagged) requirement codes.
constexpr uint32_t kNeeded = 0x001;
// A posture code without this bit brings a lying member to its feet before the step, provided
// kNeeded is set too.
constexpr uint32_t kMayStayLying = 0x010;
constexpr uint32_t kMayStayAiming = 0x020;
// ExecuteJumpOrder sets this posture when the jump reaches its loop point, and
// CheckPostureRequirement refuses steps for as long as it lasts.
constexpr int32_t kPostureJumping = 8;
// The posture alone does not mean the member is taking aim: stanceKind must also be kStanceAiming,
// and the code below tests the two separately.
constexpr int32_t kPostureAiming = 10;
// stanceKind while the member aims.
constexpr uint32_t kStanceAiming = 1;
// The ability that gates shooting, and the one of the second firearm.
constexpr size_t kShootAbility = 1;
constexpr size_t kSecondFirearmAbility = 2;
// Shot kinds (the shot step's valueA).
constexpr uint16_t kOwnFirearmShot = 0;
constexpr uint16_t kSecondFirearmShot = 3;
constexpr uint16_t kMountedGunShot = 4;
constexpr uint16_t kSecondFirearmRange = 1500;
// Reach of a tow and of the companion's act: the larger coordinate difference stays below it.
constexpr float kReach = 40.0f;
// The line a member says on arrival.
constexpr uint16_t kArrivalLine = 4;
// The line a speak step says is asked with these flags.
constexpr uint32_t kSpeakFlags = 4;
// The point of a stance change without a point.
constexpr float kNoPoint = -1.0f;
// What a screen point is picked on for a shot without a target.
constexpr uint32_t kShotPickKinds = 8;

// The rounds of Parson's second firearm; nobody else has one.
uint16_t SecondFirearmRounds(const MWElementActorPC& member)
{
    const auto* parson = dynamic_cast<const MWParson*>(&member);
    return parson != nullptr ? static_cast<uint16_t>(parson->secondFirearmRounds) : 0;
}

// No element at all counts as not inactive, so an approach step without a target still passes
// CanActOnTarget.
bool IsInactive(const MWElement* element) { return element != nullptr && element->active == 0; }

} // namespace

// The order is added to the step before it is returned, so callers fill in target, point or
// position through the returned pointer afterwards. With flagCleared false, flagC keeps whatever
// value a new MWOrder gives it.
MWOrder* MWElementActorPC::NewOrder(MWSequenceElement* step, int32_t kind, bool flagCleared)
{
    auto* order = new MWOrder;
    order->kind = kind;
    if (flagCleared) order->flagC = 0;
    step->AddOrder(order);
    return order;
}

uint16_t MWElementActorPC::DirectionTo(const VCGeoPoint2D& from, const VCGeoPoint2D& to)
{
    return static_cast<uint16_t>(VCGeoVector2D(to.x - from.x, to.y - from.y).GetDirection16(1.0f));
}

// ---------------------------------------------------------------------------------------------
// Priority and requirements

int32_t MWElementActorPC::OrderPriority(const MWSequenceElement* step)
{
    // A priority set on the step itself wins; the table below is consulted only when the step
    // leaves the choice to the actor.
    if (step->priority != S::kPriorityByActor) return step->priority;
    switch (step->command) {
    case 70:
    case 71: return 7;
    case 74: return 9;
    case 76:
    case 77:
    case 78:
    case 80:
    case 84: return 0;
    case 72:
    case 73:
    case 75:
    case 79:
    case 81:
    case 85: return 8;
    default: return MWElementActorHuman::OrderPriority(step);
    }
}

// The three codes are in-out: a case that does not assign one leaves the caller's value standing,
// as commands 70 and 73 do for all three. The posture codes carry the bits CheckPostureRequirement
// tests. 0x4079 contains 0x001, 0x010 and 0x020, so command 72 may start lying or aiming; 0x4001
// contains only the first of them, so command 71 needs the member up and out of its aim.
void MWElementActorPC::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                            uint32_t& postureCode, uint32_t& stanceCode)
{
    switch (step->command) {
    case 58:
    case 72:
        stateCode = 0x2003;
        postureCode = 0x4079;
        break;
    case 68: postureCode = 0x4039; break;
    case 70:
    case 73:
    case 74:
    case 78:
    case 80:
    case 85: break;
    case 71:
    case 84:
        stateCode = 0x2001;
        postureCode = 0x4001;
        break;
    case 76:
    case 77: postureCode = 0x4001; break;
    case 75: stanceCode = 0x8200; break;
    case 79:
        stateCode = 0x2001;
        postureCode = kind == MWElementKind::kOlmedo ? 0x4005 : 0x4001;
        break;
    case 81:
        stateCode = 0x2001;
        postureCode = 0x4103;
        break;
    default:
        MWElementActorHuman::GetOrderRequirements(step, stateCode, postureCode, stanceCode);
        break;
    }
}

// True means the step may go on, if need be after a preparatory order that StartAction puts on the
// same step. acceptPosture then becomes 0, so that orders chosen later for this step are those of
// a member no longer lying or aiming.
bool MWElementActorPC::CheckPostureRequirement(uint32_t code, MWSequenceElement* step)
{
    const bool needed = (code & kNeeded) != 0;
    switch (sprite->posture) {
    case MWPositionInterface::kPostureLying:
        if (needed && (code & kMayStayLying) == 0) {
            StartAction(step, Cmd::kStandUp);
            step->acceptPosture = 0;
        }
        return true;
    case kPostureJumping: return false;
    case kPostureAiming:
        if (needed && (code & kMayStayAiming) == 0) {
            // This must come before acceptPosture is cleared: StartAction picks the leaving order
            // from that field, and with 0 it would choose order 29 instead of leaving the aim.
            StartAction(step, Cmd::kLeaveWeaponStance);
            step->acceptPosture = 0;
        }
        return true;
    default: return MWElementActorHuman::CheckPostureRequirement(code, step);
    }
}

// ---------------------------------------------------------------------------------------------
// Acceptance and the commands carried out at once

bool MWElementActorPC::AcceptSequence(MWSequenceElement* step)
{
    switch (step->command) {
    case Cmd::kShoot:
    case Cmd::kStanceChange:
        if (abilityAvailable[kShootAbility] == 0) {
            // The step is ended here rather than just refused, with the flag that carries on to
            // the next group.
            step->SetState(S::kEnded, S::kCarryToNextGroup);
            return false;
        }
        break;
    case Cmd::kArrival:
        // An arrival is finished on the spot: the step is already done when true is returned, and
        // no order is made for it.
        step->SetState(S::kDone, 0);
        SayVoiceLine(kArrivalLine, 0, kNoVariant);
        return true;
    default: break;
    }
    return MWElementActor::AcceptSequence(step);
}

void MWElementActorPC::HandleSequenceCommand(MWSequenceElement* step)
{
    switch (step->command) {
    case Cmd::kSpeak:
        SayVoiceLine(static_cast<uint16_t>(step->count & 0xFFFF), kSpeakFlags,
                     static_cast<uint8_t>(step->valueA));
        step->SetState(S::kDone, 0);
        break;
    // These bytes are the same ones AcceptSequence and CanShootAt read, so a step can switch
    // shooting off or on for later steps. The step counts as done even when the index is out of
    // range.
    case Cmd::kActionAvailability:
        // Only the six ability bytes exist; another index changes nothing.
        if (step->valueA < abilityAvailable.size()) abilityAvailable[step->valueA] = step->flagB;
        step->SetState(S::kDone, 0);
        break;
    default: MWElementActorHuman::HandleSequenceCommand(step); break;
    }
}

void MWElementActorPC::OnSequenceEnded(MWSequenceElement* step)
{
    // A reload can end with the aiming posture still set although the aim itself was given up; the
    // posture is put back to 0 before the base class handles the end of the step.
    if (step != nullptr && step->command == Cmd::kReload && sprite->posture == kPostureAiming &&
        stanceKind != kStanceAiming)
        SetPosture(0);
    MWElementActorHuman::OnSequenceEnded(step);
}

bool MWElementActorPC::IsInAlertingAction()
{
    const int32_t code = GetActionCode();
    return IsOneOf(code, {8, 17, 27, 28, 29, 35, 36, 41, 42, 43, 49, 60, 82, 89, 90, 95, 118}) ||
           (code >= 54 && code <= 57) || (code >= 62 && code <= 71) || (code >= 141 && code <= 147);
}

// ---------------------------------------------------------------------------------------------
// Whether the member can act on the step's target

bool MWElementActorPC::CanShootAt(MWSequenceElement* step)
{
    // The shot kind first settles a range and a round count; the checks after the switch then
    // apply to all kinds alike, apart from the exceptions made for the mounted gun.
    uint32_t range = 0;
    uint16_t count = 0;
    MWElementObject* mountedGun = nullptr;
    switch (step->valueA) {
    case kOwnFirearmShot:
        if (abilityAvailable[kShootAbility] == 0) return false;
        range = GetWeaponRange();
        count = static_cast<uint16_t>(roundsLoaded);
        break;
    case kSecondFirearmShot:
        if (abilityAvailable[kSecondFirearmAbility] == 0) return false;
        range = kSecondFirearmRange;
        count = SecondFirearmRounds(*this);
        break;
    case kMountedGunShot:
        // Without a mounted gun, range and count stay 0; members other than kOlmedo are then
        // turned away at the direction check at the latest.
        mountedGun = MWElementObject::FromElement(gun);
        if (mountedGun != nullptr) {
            // The mounted gun shares the machine gun's profile.
            const MWArmsTrader* catalogue = MWArmsTrader::Instance();
            const MWFirearm* firearm =
                catalogue != nullptr ? catalogue->GetSpecialFirearm(MWArmsTrader::kMachineGunId)
                                     : nullptr;
            range = firearm != nullptr ? static_cast<uint32_t>(firearm->range) : 0;
            count = mountedGun->quantity;
        }
        break;
    default:
        // Any other valueA serves as both range and count: 600 gives a range of 600 and passes the
        // count test, while 40000 has the top bit set and is refused.
        range = step->valueA;
        count = step->valueA;
        break;
    }
    if (gaugeFull != 0 && step->valueA != kMountedGunShot) return false;
    // The top bit marks a negative count: -1 rounds becomes 0xFFFF and is refused. Zero passes
    // this test.
    if ((count & 0x8000) != 0) return false;

    const float distance = static_cast<float>(range);
    VCGeoPoint2D aim = step->point;
    // A target must be a living actor, active outside a building and in sight within range.
    // Without one, the step's screen point is turned into a world point and the sight line is
    // tested to that, which needs the grid.
    if (MWElement* target = step->target) {
        auto* actor = dynamic_cast<MWElementActor*>(target);
        if (actor == nullptr || !actor->IsActiveOutsideBuilding() ||
            actor->sprite->posture == MWPositionInterface::kPostureDead ||
            !HasLineOfSightToElement(target, distance))
            return false;
        aim = target->sprite->groundPoint;
    } else {
        MWVector3D seen;
        if (grid == nullptr) return false;
        grid->PickScreenPoint(seen, step->point, kShotPickKinds);
        if (!HasLineOfSightToPoint(seen, distance)) return false;
    }
    // The mounted gun turns only through its allowed directions, and kOlmedo is exempt from that
    // limit.
    if (step->valueA == kMountedGunShot && kind != MWElementKind::kOlmedo) {
        if (mountedGun == nullptr) return false;
        uint16_t direction = DirectionTo(sprite->groundPoint, aim);
        return mountedGun->IsDirectionAllowed(direction);
    }
    return true;
}

bool MWElementActorPC::IsWithinReach(const MWElement& target) const
{
    const VCGeoPoint2D& a = target.sprite->groundPoint;
    const VCGeoPoint2D& b = sprite->groundPoint;
    // The larger coordinate difference decides, not the straight distance: offsets of (39, 39) are
    // within reach although about 55 apart, while (40, 0) is not.
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) < kReach;
}

// This is not a pure query: a successful check for the jump onto a horse also reserves the horse.
// checkReach switches off only the distance tests; the other conditions hold either way.
bool MWElementActorPC::CanActOnTarget(MWSequenceElement* step, bool checkReach)
{
    if (step == nullptr) return false;
    MWElement* target = step->target;
    switch (step->command) {
    case Cmd::kShoot: return CanShootAt(step);
    case 2:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 36:
    case 45:
    case 47:
    case 58:
    case 60:
    case 69:
    case 70:
    case 71:
    case 88:
    case 118:
    case 119: return true;
    case Cmd::kDismount: {
        const auto* rider = dynamic_cast<const MWElementActorHuman*>(step->actor);
        // The rider is taken from the step's actor, not from this member.
        return rider != nullptr && rider->horse != nullptr;
    }
    case Cmd::kApproach: return !IsInactive(target);
    case Cmd::kJumpOntoHorse: {
        auto* mount = dynamic_cast<MWElementActorHorse*>(target);
        if (mount == nullptr || mount->active == 0 || mount->rider != nullptr ||
            mount->IsBookedByOther(this))
            return false;
        // Reserving at once lets IsBookedByOther turn away other members before the jump begins.
        // ExecuteJumpOrder repeats the check for a new order, and this member's own booking does
        // not block it.
        mount->reservedRider = this;
        return true;
    }
    case Cmd::kTowHorse: {
        const auto* mount = dynamic_cast<const MWElementActorHorse*>(target);
        // Towing needs the member to have a horse of its own, besides an active target horse with
        // a saddle.
        if (horse == nullptr || mount == nullptr || mount->active == 0 ||
            mount->saddleElement == nullptr)
            return false;
        return !checkReach || IsWithinReach(*mount);
    }
    case Cmd::kCompanionActionOnObject:
        if (target == nullptr || target->active == 0) return false;
        return !checkReach || IsWithinReach(*target);
    case 172: return target != nullptr && target->active != 0;
    default: return MWElementActorHuman::CanActOnTarget(step, checkReach);
    }
}

// ---------------------------------------------------------------------------------------------
// Starting a step

void MWElementActorPC::StartAction(MWSequenceElement* step, int32_t code)
{
    // Any code other than kStepCommand replaces the step's own command. That is how preparatory
    // actions, such as standing up, are placed on a step whose command is something else.
    const bool direct = code != kStepCommand;
    const int32_t command = direct ? code : step->command;
    switch (command) {
    case Cmd::kShoot: {
        // Outside the aiming stance the base class makes the shot. It gets the original code, not
        // the resolved command, so it can still tell a direct call from the step's own.
        if (stanceKind != kStanceAiming) {
            stanceKind = 0;
            MWElementActorHuman::StartAction(step, code);
            return;
        }
        MWOrder* order = NewOrder(step, aimVariant == 0 ? 190 : 191, true);
        order->target = step->target;
        if (step->target == nullptr && grid != nullptr)
            grid->PickScreenPoint(order->position, step->point, kShotPickKinds);
        sprite->SetDirection(DirectionTo(sprite->groundPoint, step->point));
        return;
    }
    case Cmd::kStanceChange: StartStanceChange(step, direct); return;
    case Cmd::kReload:
        // The posture expected when the step starts picks the order, not the sprite's present
        // posture. A posture not listed adds no order.
        switch (step->acceptPosture) {
        case 0:
        case kPostureAiming: NewOrder(step, 136, true); break;
        case MWPositionInterface::kPostureMounted: NewOrder(step, 138, true); break;
        case MWPositionInterface::kPostureLying: NewOrder(step, 137, true); break;
        default: break;
        }
        return;
    case Cmd::kStandUp: NewOrder(step, 10, true); return;
    case Cmd::kLieDown: StartLyingDown(step); return;
    case 72: NewOrder(step, 117, true); return;
    case 73: NewOrder(step, 118, true); return;
    case Cmd::kLeaveWeaponStance:
        switch (step->acceptPosture) {
        case 0:
        case 1:
        case 2: NewOrder(step, 29, true); break;
        case kPostureAiming:
            if (stanceKind == kStanceAiming) StartAction(step, Cmd::kLeaveAim);
            break;
        case 13: NewOrder(step, 90, true); break;
        default: break;
        }
        return;
    case Cmd::kTakeAim:
    case Cmd::kTakeAimSecond: {
        MWOrder* order = NewOrder(step, command == Cmd::kTakeAim ? 141 : 142, true);
        order->point = step->point;
        // The stance takes effect as soon as the order is made, not when it has been carried out.
        // The anchor remembers where the member stood, so that leaving the aim can lead back
        // there, and aimVariant selects the matching shot and leaving orders.
        stanceKind = kStanceAiming;
        aimAnchor = sprite->groundPoint;
        aimVariant = command == Cmd::kTakeAim ? 0 : 1;
        sprite->SetDirection(DirectionTo(sprite->groundPoint, order->point));
        return;
    }
    case Cmd::kLeaveAim: {
        // aimVariant still holds the variant the aim was taken with, so 141 is undone by 145 and
        // 142 by 146.
        MWOrder* order = NewOrder(step, aimVariant == 0 ? 145 : 146, true);
        order->point = aimAnchor;
        stanceKind = 0;
        return;
    }
    case Cmd::kJumpOntoHorse: {
        MWOrder* order = NewOrder(step, 119, true);
        // The running step is preferred because ExecuteJumpOrder also takes the horse from
        // currentStep; the step passed in is used only when none is running.
        const MWSequenceElement* current = currentStep != nullptr ? currentStep : step;
        order->target = current->target;
        if (const MWElement* target = current->target) {
            order->point = target->sprite->groundPoint;
            order->point.y -= sprite->worldPoint.z;
        }
        // JumpApproach reads the z of this position as the apex of the jump. With an apex of 100,
        // the member at height 0 and the landing point at 40, the rise is (100 - 20) / 2 = 40.
        order->position = current->point3D;
        return;
    }
    case Cmd::kTowHorse: NewOrder(step, 232, false)->target = step->target; return;
    default: MWElementActorHuman::StartAction(step, code); return;
    }
}

void MWElementActorPC::StartStanceChange(MWSequenceElement* step, bool direct)
{
    // A direct call comes ahead of the step's own action, so it judges the state the step will
    // start from; otherwise the present state counts. State 4 needs no order.
    if ((direct ? step->acceptState : actorState) == 4) return;
    int32_t orderKind = MWOrder::kNoOrder;
    switch (step->acceptPosture) {
    case 0:
    case 11:
    case 12: orderKind = 27; break;
    case kPostureAiming: orderKind = stanceKind == kStanceAiming ? 143 : 27; break;
    case 13: orderKind = 213; break;
    case 4: step->SetState(S::kEnded, S::kCarryToNextGroup); return;
    default: return;
    }
    MWOrder* order = NewOrder(step, orderKind, false);
    order->flagF = direct ? 1 : 0;
    // Only x is compared, so a point with x = -1 counts as no point whatever its y.
    if (step->point.x == kNoPoint)
        order->flagC = 0;
    else
        order->point = step->point;
}

void MWElementActorPC::StartLyingDown(MWSequenceElement* step)
{
    MWSprite& own = *sprite;
    const VCGeoPoint2D ground = own.groundPoint;
    const VCGeoVector2D facing = GetFacingVector();
    const float length = own.GetAnimationDistance(6);
    // The body is tried one length of animation 6 ahead: from (100, 200), facing (1, 0) with
    // length 30, the place is (130, 200).
    const VCGeoPoint2D place(ground.x + facing.x * length, ground.y + facing.y * length);
    const auto tryBox = [&](int32_t posture, VCGeoPoint2D& centre) {
        VCGeoBoundingBox2D box = own.GetPostureRect(posture);
        if (!box.IsValid()) return false;
        box = box.Plus(place);
        // The grid may shift the box clear of lines, so the centre handed back can differ from the
        // place first tried. Without a grid the box is taken where it is.
        if (grid != nullptr && !grid->PushBoxOutOfLinesFacing(box, ground, own.layer)) return false;
        centre = box.GetCenter();
        return true;
    };
    VCGeoPoint2D centre;
    // The lying box is measured with upright cleared, and the old value is restored whether or not
    // the box fits, so the trial leaves no trace on the sprite.
    const uint8_t upright = own.upright;
    own.upright = 0;
    const bool lying = tryBox(MWPositionInterface::kPostureLying, centre);
    own.upright = upright;
    if (lying) {
        NewOrder(step, 6, true)->point = centre;
        return;
    }
    // The smaller demand comes second: if a lying box finds no room, a standing one may. Both lead
    // to the same order 6.
    if (tryBox(MWPositionInterface::kPostureStanding, centre)) {
        NewOrder(step, 6, true)->point = centre;
        // No room to lie at full length: the body points are placed as for an upright body.
        own.upright = 1;
        return;
    }
    // Neither box fits, so the step ends without an order and carries on to the next group.
    step->SetState(S::kEnded, S::kCarryToNextGroup);
}
