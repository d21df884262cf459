// The steps Opal accepts and what they need first, whether she can act on a step's target (the
// kick, the card throw and pick-up, the pose and the mirror) and the orders her steps become.
#include "Posse/MWOpal.h"

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWSprite.h"
#include "Posse/MWPowderMark.h"
#include "World/MWFastFindGrid.h"

namespace {

using S = MWSequenceElement;
namespace Cmd = MWStepCommand;

// Her abilities by index: the card throw, the pose, the mirror, the kick.
constexpr size_t kThrowAbility = 2;
constexpr size_t kPoseAbility = 3;
constexpr size_t kMirrorAbility = 4;
constexpr size_t kKickAbility = 5;
constexpr int32_t kOwnSkillPriority = 8;
// Stunned or dead, she is refused steps whose priority is above this: 5 still passes, 6 does not.
constexpr int32_t kUrgentAbove = 5;
constexpr float kDepthRatio = 1.33f;
// Requirement codes of her skills; a state requirement with one of these bits needs her normal.
constexpr uint32_t kStateReady = 0x2001;
// Equal to kPostureStanding but for bit 0x10. The pick-up asks for it, since that skill also has a
// lying order.
constexpr uint32_t kPostureAnyLying = 0x4011;
constexpr uint32_t kPostureStanding = 0x4001;
constexpr uint32_t kPickAny = 8;

bool IsHeldTarget(const MWElement& element)
{
    const auto* actor = dynamic_cast<const MWElementActor*>(&element);
    // Codes 108 to 110 count, both ends included. An element that is not an actor fails the cast
    // and is taken as not held.
    return actor != nullptr && actor->actionCode >= 108 && actor->actionCode <= 110;
}

bool IsDead(const MWElement& element)
{
    return element.sprite->posture == MWPositionInterface::kPostureDead;
}

uint16_t DirectionOf(const VCGeoPoint2D& from, const VCGeoPoint2D& to)
{
    return static_cast<uint16_t>(to.VectorFrom(from).GetDirection16(1.0f) & 15);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Priority, acceptance and requirements

int32_t MWOpal::OrderPriority(const MWSequenceElement* step)
{
    if (step->priority != S::kPriorityByActor) return step->priority;
    // The test relies on her command values lying together between kOpalKick and kOpalShineMirror;
    // a new command placed inside that range gets priority 8 too.
    if (step->command >= Cmd::kOpalKick && step->command <= Cmd::kOpalShineMirror)
        return kOwnSkillPriority;
    return MWElementActorPC::OrderPriority(step);
}

// kAbilityCount stands for no ability needed. A step whose ability is missing is ended here and
// refused. Picking up, leaving the pose, and lowering or shining the mirror are not held back
// here; shining has its ability tested in CanActOnCommand.
bool MWOpal::AcceptSequence(MWSequenceElement* step)
{
    size_t ability = kAbilityCount;
    switch (step->command) {
    case Cmd::kOpalThrow: ability = kThrowAbility; break;
    case Cmd::kOpalTakePose: ability = kPoseAbility; break;
    case Cmd::kOpalRaiseMirror: ability = kMirrorAbility; break;
    case Cmd::kOpalKick: ability = kKickAbility; break;
    default: break;
    }
    if (ability < kAbilityCount && abilityAvailable[ability] == 0) {
        step->SetState(S::kEnded, S::kCarryToNextGroup);
        return false;
    }
    return MWElementActorPC::AcceptSequence(step);
}

void MWOpal::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                  uint32_t& postureCode, uint32_t& stanceCode)
{
    switch (step->command) {
    case Cmd::kOpalPickItemUp:
        stateCode = kStateReady;
        postureCode = kPostureAnyLying;
        return;
    case Cmd::kOpalKick:
    case Cmd::kOpalThrow:
    case Cmd::kOpalTakePose:
    case Cmd::kOpalRaiseMirror:
        stateCode = kStateReady;
        postureCode = kPostureStanding;
        return;
    case Cmd::kOpalLeavePose:
    case Cmd::kOpalLowerMirror:
    // The codes stay as the caller set them. Shining must not ask for kStateReady, because
    // CheckStateRequirement would lower the mirror to meet it.
    case Cmd::kOpalShineMirror: return;
    default: break;
    }
    MWElementActorPC::GetOrderRequirements(step, stateCode, postureCode, stanceCode);
}

bool MWOpal::CheckStateRequirement(uint32_t code, MWSequenceElement* step)
{
    if (actorState != kPoseState && actorState != kMirrorState)
        return MWElementActorPC::CheckStateRequirement(code, step);
    // Either bit is enough. With the mirror up, a kick asks for 0x2001, so order 78 is started in
    // place of the kick. Passing an explicit code makes StartAction use it instead of the step's
    // own command.
    if ((code & kStateReady) == 0) return true;
    // The pose ends, or the mirror goes down, before the step runs.
    StartAction(step, actorState == kPoseState ? Cmd::kOpalLeavePose : Cmd::kOpalLowerMirror);
    step->acceptState = 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Whether she can act on the step's target

bool MWOpal::CanActOnTarget(MWSequenceElement* step, bool checkReach)
{
    if (step == nullptr) return false;
    if ((stunned != 0 || sprite->posture == MWPositionInterface::kPostureDead) &&
        step->priority > kUrgentAbove)
        return false;
    return CanActOnCommand(step, step->target, checkReach);
}

// The tests run left to right, so the target is used only after active has shown that it is not
// null; reaches() dereferences it without a check of its own. Other commands go to the base class
// by a qualified call, which keeps this class's CanActOnTarget from being entered again.
bool MWOpal::CanActOnCommand(MWSequenceElement* step, MWElement* target, bool checkReach)
{
    const auto has = [this](size_t ability) { return abilityAvailable[ability] != 0; };
    const bool active = target != nullptr && target->active != 0;
    const auto reaches = [&] { return !checkReach || IsWithinReach(*target); };
    switch (step->command) {
    case Cmd::kOpalKick:
        return has(kKickAbility) && active && !IsDead(*target) && !IsHeldTarget(*target) && reaches();
    case Cmd::kOpalThrow: {
        if (!has(kThrowAbility) || throwItemCount <= 0) return false;
        MWVector3D eye;
        GetEyePoint(eye);
        // The squared distance is taken from her eye, with y stretched by 1.33: an offset of (0,
        // 100, 0) counts as 133 units, 17689 squared.
        MWVector3D v = step->point3D.Minus(eye);
        v.y *= kDepthRatio;
        return v.x * v.x + v.y * v.y + v.z * v.z <= kThrowLimit;
    }
    case Cmd::kOpalPickItemUp: return active && reaches();
    case Cmd::kOpalTakePose: return has(kPoseAbility);
    case Cmd::kOpalLeavePose:
    case Cmd::kOpalLowerMirror: return true;
    case Cmd::kOpalRaiseMirror: {
        MWVector3D seen;
        return has(kMirrorAbility) && CanShineAt(step->point, seen);
    }
    case Cmd::kOpalShineMirror: return has(kMirrorAbility) && CanShineOn(step, target, checkReach);
    default: return MWElementActorPC::CanActOnTarget(step, checkReach);
    }
}

// There are three cases. A target has to be active and alive and is measured at its world point.
// Without one, a valueB other than kNone needs a dot near the point and skips the range test.
// Otherwise point3D itself is measured.
bool MWOpal::CanShineOn(MWSequenceElement* step, MWElement* target, bool checkReach)
{
    MWVector3D aim = step->point3D;
    if (target != nullptr) {
        if (target->active == 0 || IsDead(*target)) return false;
        aim = target->sprite->worldPoint;
    } else if (step->valueB != MWPowderMark::kNone) {
        MWPowderMark* trails = MWPowderMark::GetInstance();
        uint32_t dot = 0;
        return trails != nullptr && trails->FindDotNear(step->point, dot);
    }
    return !checkReach || IsInMirrorRange(aim);
}

// ---------------------------------------------------------------------------------------------
// The orders her steps become

void MWOpal::StartAction(MWSequenceElement* step, int32_t code)
{
    const int32_t command = code == kStepCommand ? step->command : code;
    switch (command) {
    case Cmd::kOpalKick:
        NewOrder(step, 70, true);
        // ExecuteKickOrder turns her towards this actor on the start frame.
        linkedActor = step->target;
        return;
    case Cmd::kOpalThrow:
        NewOrder(step, 72, false);
        // A first facing from the screen points; ExecuteThrowOrder aims again from the 3D point.
        sprite->targetDirection = DirectionOf(sprite->groundPoint, step->point);
        return;
    case Cmd::kOpalPickItemUp:
        NewOrder(step, sprite->posture == MWPositionInterface::kPostureLying ? 252 : 41, true);
        return;
    case Cmd::kOpalTakePose: NewOrder(step, 73, true); return;
    case Cmd::kOpalLeavePose: NewOrder(step, 75, true); return;
    case Cmd::kOpalRaiseMirror: NewOrder(step, 76, true); return;
    case Cmd::kOpalLowerMirror: NewOrder(step, 78, true); return;
    case Cmd::kOpalShineMirror: {
        MWOrder* order = NewOrder(step, 242, false);
        // The shining time in ticks.
        moveState = step->valueA;
        order->target = step->target;
        // A person's position is not stored, since Shine reads the body point anew on each tick.
        if (step->target != nullptr) return;
        order->point = step->point;
        const MWFastFindGrid* sectors = grid != nullptr ? grid : MWFastFindGrid::gInstance;
        if (sectors != nullptr) sectors->PickScreenPoint(order->position, step->point, kPickAny);
        // Copied back to the step because CanShineOn measures point3D, while Shine tests the line
        // to order->position. Both have to name the same picked spot.
        step->point3D = order->position;
        return;
    }
    default: MWElementActorPC::StartAction(step, code); return;
    }
}
