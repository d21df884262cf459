/*
 * Holds the rules that decide whether Hollis may perform a step, while the orders that carry it
 * out ask here again as they run. A step is first accepted or ended by ability, and its required
 * state and posture are given by command. CanActOnTarget then tests stock, possession, target and
 * distance; the orders call it on their first tick and, for several acts, once more when the act
 * takes effect. Commands other than his own fall through to MWElementActorPC.
 */
#include "Posse/MWHollis.h"

#include "AI/MWSequenceElement.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Posse/MWPowderMark.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kHollisSource = "code/Game/MWHollis";
using S = MWSequenceElement;

// Step commands of his own skills.
constexpr int32_t kGunCommand = 61;
// Commands 99 to 106 have to stay contiguous, because OrderPriority tests them as one range.
constexpr int32_t kThrow = 99;
constexpr int32_t kSetObjectDown = 100;
constexpr int32_t kPickObjectUp = 101;
constexpr int32_t kTieUp = 102;
constexpr int32_t kPutChargeDown = 103;
constexpr int32_t kPickChargeUp = 104;
constexpr int32_t kLightTrail = 105;
constexpr int32_t kPickSupply = 106;
// His abilities by index.
constexpr size_t kGunAbility = 1;
constexpr size_t kThrowAbility = 2;
constexpr size_t kTieAbility = 3;
constexpr size_t kObjectAbility = 4;
constexpr size_t kChargeAbility = 5;
constexpr int32_t kOwnSkillPriority = 8;
// While he is stunned or dead, a step of priority 6 or more is refused; 5 and below still goes on
// to the tests of its command.
constexpr int32_t kUrgentAbove = 5;
constexpr float kReach = 40.0f;
// The farthest throw: 345.9 units, the screen's y stretched back by 1.33.
constexpr float kThrowRangeSquared = 119646.81f;
// With dx 220, dy 200 and dz 0, dy becomes 266 and the sum is 48400 + 70756 = 119156, within
// range; dx 222 gives 120040 and is refused.
constexpr float kThrowDepthScale = 1.33f;
constexpr int32_t kPostureDead = 14;
constexpr int32_t kTiedState = 6;
// Requirement codes of his skills.
constexpr uint32_t kStateReady = 0x2001;
constexpr uint32_t kPostureAnyLying = 0x4011;
constexpr uint32_t kPostureStanding = 0x4001;

bool IsBeingHeld(const MWElementActor& actor)
{
    return actor.actionCode >= 108 && actor.actionCode <= 110;
}

} // namespace

MWHollis::MWHollis() : MWElementActorPC(MWElementKind::kHollis) { TakeProfile(kProfileId); }

uint16_t MWHollis::GetVoiceCooldown(uint16_t type)
{
    return type == 10 ? kShortLineCooldown : kOwnLineCooldown;
}

// The order and types of the fields fix the record's layout. His own record comes first, and a
// failure in it returns before the base class touches the file.
bool MWHollis::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kHollisSource);
    record.Field(holdsPersonalObject).Field(holdsCharge).Field(layingPowder);
    record.Field(throwCount).Field(powderLeft);
    if (!record.Ok() || !record.EndWithMarker()) return false;
    return MWElementActorPC::Serialize(file);
}

int32_t MWHollis::OrderPriority(const MWSequenceElement* step)
{
    // A priority set on the step itself wins over the value for his own skills.
    if (step->priority != S::kPriorityByActor) return step->priority;
    if (step->command >= kThrow && step->command <= kPickSupply) return kOwnSkillPriority;
    return MWElementActorPC::OrderPriority(step);
}

// Only these four commands depend on an ability here. Without it the step is ended before false is
// returned; the pick-ups, lighting and supplies go straight to the base class.
bool MWHollis::AcceptSequence(MWSequenceElement* step)
{
    size_t ability = 0;
    switch (step->command) {
    case kThrow: ability = kThrowAbility; break;
    case kTieUp: ability = kTieAbility; break;
    case kSetObjectDown: ability = kObjectAbility; break;
    case kPutChargeDown: ability = kChargeAbility; break;
    default: return MWElementActorPC::AcceptSequence(step);
    }
    if (abilityAvailable[ability] == 0) {
        step->SetState(S::kEnded, S::kCarryToNextGroup);
        return false;
    }
    // The charge on the ground goes off with a shot or a blast.
    if (step->command == kPutChargeDown && charge != nullptr) charge->armed = 1;
    return MWElementActorPC::AcceptSequence(step);
}

void MWHollis::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                    uint32_t& postureCode, uint32_t& stanceCode)
{
    // The first group matches the steps for which StartAction has a lying order kind; the second
    // group gets standing orders only.
    switch (step->command) {
    case kSetObjectDown:
    case kPickObjectUp:
    case kPickChargeUp:
    case kPickSupply:
        stateCode = kStateReady;
        postureCode = kPostureAnyLying;
        return;
    case kThrow:
    case kTieUp:
    case kPutChargeDown:
    case kLightTrail:
        stateCode = kStateReady;
        postureCode = kPostureStanding;
        return;
    default: MWElementActorPC::GetOrderRequirements(step, stateCode, postureCode, stanceCode);
    }
}

bool MWHollis::Reaches(const MWElement* element) const
{
    if (element == nullptr || element->sprite == nullptr) return false;
    const VCGeoPoint2D& own = sprite->groundPoint;
    const VCGeoPoint2D& other = element->sprite->groundPoint;
    // The reach is a square with an open edge: offsets of 39 and 39 are within it, an offset of 40
    // is not.
    return std::max(std::fabs(own.x - other.x), std::fabs(own.y - other.y)) < kReach;
}

bool MWHollis::CanActOnTarget(MWSequenceElement* step, bool checkReach)
{
    // Orders pass currentStep unchecked, so a missing step has to come out as a refusal.
    if (step == nullptr) return false;
    if ((stunned != 0 || sprite->posture == kPostureDead) && step->priority > kUrgentAbove)
        return false;
    const auto reach = [&](const MWElement* element) { return !checkReach || Reaches(element); };
    MWElement* target = step->target;
    switch (step->command) {
    case kGunCommand:
        return abilityAvailable[kGunAbility] != 0 && target != nullptr && target->active != 0 &&
               reach(target);
    // The range is part of the throw itself and is tested from the eye point even when checkReach
    // is false.
    case kThrow: {
        if (abilityAvailable[kThrowAbility] == 0 || throwCount <= 0) return false;
        MWVector3D eye;
        GetEyePoint(eye);
        const float dx = step->point3D.x - eye.x;
        const float dy = (step->point3D.y - eye.y) * kThrowDepthScale;
        const float dz = step->point3D.z - eye.z;
        return dx * dx + dy * dy + dz * dz <= kThrowRangeSquared;
    }
    case kSetObjectDown: return abilityAvailable[kObjectAbility] != 0 && holdsPersonalObject != 0;
    case kPickObjectUp:
        return holdsPersonalObject == 0 && personalObject != nullptr &&
               personalObject->active != 0 && personalObject->sprite->posture != kPostureDead &&
               reach(personalObject);
    case kTieUp: {
        // The cast gives null both for no target and for a target that is not human, so one test
        // covers both.
        const auto* human = dynamic_cast<const MWElementActorHuman*>(target);
        return abilityAvailable[kTieAbility] != 0 && human != nullptr &&
               human->sprite->posture != kPostureDead && human->active != 0 &&
               human->stunned != 0 && human->actorState != kTiedState && !IsBeingHeld(*human) &&
               reach(human);
    }
    case kPutChargeDown: return abilityAvailable[kChargeAbility] != 0 && holdsCharge != 0;
    case kPickChargeUp:
        return holdsCharge == 0 && charge != nullptr && charge->active != 0 && reach(charge);
    case kLightTrail: {
        uint32_t dot = 0;
        if (powderTrails == nullptr || !powderTrails->FindDotNear(step->point, dot)) return false;
        // The search leaves its result in the step: ExecuteLightOrder hands this index to Ignite,
        // so this test has to succeed just before.
        step->count = static_cast<int32_t>(dot);
        return true;
    }
    case kPickSupply: return target != nullptr && target->active != 0 && reach(target);
    default: return MWElementActorPC::CanActOnTarget(step, checkReach);
    }
}
