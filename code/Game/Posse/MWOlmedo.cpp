// Olmedo's identity and save record, and how he takes a step: its priority, the abilities it
// needs, what it requires of him first (the lasting action, his bodies, the gun) and whether he
// can act on its target.
#include "Posse/MWOlmedo.h"

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>

namespace {

using S = MWSequenceElement;

constexpr const char* kOlmedoSource = "code/Game/MWOlmedo";
// Reach: the larger coordinate difference stays below it.
constexpr float kOlmedoReach = 40.0f;
// A stone's height counts this much more than its ground distance.
constexpr float kOlmedoHeightWeight = 1.33f;
// His priority class for his own skills.
constexpr int32_t kOlmedoSkillPriority = 8;
// A body someone carries: Brannock's, and his first and second.
constexpr int32_t kHeldByBrannock = 108;
constexpr int32_t kHeldFirst = 109;
constexpr int32_t kHeldSecond = 110;
// His posture in the lasting action.
constexpr int32_t kPostureLasting = 5;
// Bits of the (untagged) posture requirement codes.
constexpr uint32_t kNeedsFree = 0x001;
constexpr uint32_t kMayKeepBodiesA = 0x082;
constexpr uint32_t kMayKeepOneBody = 0x004;
constexpr uint32_t kMayKeepGun = 0x042;
constexpr uint32_t kIntoBuilding = 0x400;
// The lasting action's steps, leaving the gun, putting the bodies down (the step and its
// orders on the ground and into a building).
constexpr int32_t kLastingStart = 63;
constexpr int32_t kLastingEnd = 64;
constexpr int32_t kLeaveGun = 62;
constexpr int32_t kBodiesDownStep = 80;
constexpr int32_t kBodiesDownKind = 43;
constexpr int32_t kBodiesIntoBuildingKind = 269;

bool IsHeldBody(const MWElement* target)
{
    const auto* actor = dynamic_cast<const MWElementActor*>(target);
    return actor != nullptr &&
           (actor->actionCode == kHeldByBrannock || actor->actionCode == kHeldFirst ||
            actor->actionCode == kHeldSecond);
}

bool IsOlmedoTargetActive(const MWElement* target)
{
    return target != nullptr && target->active != 0;
}

} // namespace

MWOlmedo::MWOlmedo() : MWElementActorPC(MWElementKind::kOlmedo) { TakeProfile(kProfileId); }

uint16_t MWOlmedo::GetVoiceCooldown(uint16_t type)
{
    return type == 11 ? kShortLineCooldown : kOwnLineCooldown;
}

// ---------------------------------------------------------------------------------------------
// Save record

bool MWOlmedo::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kOlmedoSource);
    record.Field(throwCount).Field(placeCount);
    if (!record.Ok()) return false;
    MWElement* bodies[] = {firstBody, secondBody};
    for (MWElement*& body : bodies)
        if (!SerializeElementRef(file, body)) return false;
    if (file.IsReading()) {
        // A reference to something that is not an actor cannot be a body he carries.
        firstBody = dynamic_cast<MWElementActor*>(bodies[0]);
        secondBody = firstBody != nullptr ? dynamic_cast<MWElementActor*>(bodies[1]) : nullptr;
    }
    if (!record.EndWithMarker()) return false;
    return MWElementActorPC::Serialize(file);
}

// ---------------------------------------------------------------------------------------------
// Taking steps

int32_t MWOlmedo::OrderPriority(const MWSequenceElement* step)
{
    if (step->priority != S::kPriorityByActor) return step->priority;
    switch (step->command) {
    case 127:
    case 129:
    case 130:
    case 131:
    case 132:
    case 133:
    case 177: return kOlmedoSkillPriority;
    default: return MWElementActorPC::OrderPriority(step);
    }
}

bool MWOlmedo::AcceptSequence(MWSequenceElement* step)
{
    size_t ability = 0;
    switch (step->command) {
    case 127: ability = kPlaceAbility; break;
    case 63: ability = kLastingAbility; break;
    case 128: ability = kStepAbility; break;
    case 131: ability = kThrowAbility; break;
    default: break;
    }
    if (ability != 0 && abilityAvailable[ability] == 0) {
        step->SetState(S::kEnded, S::kCarryToNextGroup);
        return false;
    }
    return MWElementActorPC::AcceptSequence(step);
}

void MWOlmedo::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                    uint32_t& postureCode, uint32_t& stanceCode)
{
    switch (step->command) {
    case 66:
    case 127:
    case 130:
    case 132:
        stateCode = 0x2001;
        postureCode = 0x4011;
        break;
    case 45:
    case 46:
    case 47:
    case 49: postureCode = 0x4119; break;
    case 129:
    case 131:
    case 133:
        stateCode = 0x2001;
        postureCode = 0x4001;
        break;
    case 177: postureCode = 0x4001; break;
    case 80:
        stateCode = 0x2001;
        postureCode = 0x4003;
        break;
    default: MWElementActorPC::GetOrderRequirements(step, stateCode, postureCode, stanceCode);
    }
}

void MWOlmedo::OnSequenceEnded(MWSequenceElement* step)
{
    if (step != nullptr && step->command == 133) {
        if (auto* mobile = dynamic_cast<MWElementMobile*>(step->target)) {
            mobile->stopped = 1;
            mobile->SetOperatorPC(nullptr);
        }
    }
    MWElementActorPC::OnSequenceEnded(step);
}

bool MWOlmedo::CheckPostureRequirement(uint32_t code, MWSequenceElement* step)
{
    const bool needsFree = (code & kNeedsFree) != 0;
    switch (sprite->posture) {
    case kPostureLasting:
        if (step->command != kLastingStart && step->command != kLastingEnd) {
            StartAction(step, kLastingEnd);
            step->acceptPosture = 0;
        }
        return true;
    case kPostureBodies: {
        if (!needsFree || (code & kMayKeepBodiesA) != 0) return true;
        // One body may stay with him when the step allows it; two never do.
        if (secondBody != nullptr || (code & kMayKeepOneBody) == 0) {
            StartAction(step, kBodiesDownStep);
            step->acceptPosture = 0;
        }
        // Into a building the bodies go along instead of onto the ground.
        MWOrder* last = step->GetLastOrder();
        if ((code & kIntoBuilding) != 0 && last != nullptr && last->kind == kBodiesDownKind)
            last->kind = kBodiesIntoBuildingKind;
        return true;
    }
    case kPostureGun:
        if (needsFree && (code & kMayKeepGun) == 0) {
            StartAction(step, kLeaveGun);
            step->acceptPosture = 0;
        }
        return true;
    default: return MWElementActorPC::CheckPostureRequirement(code, step);
    }
}

// ---------------------------------------------------------------------------------------------
// Targets

bool MWOlmedo::IsReached(bool checkReach, const VCGeoPoint2D& point) const
{
    if (!checkReach) return true;
    const VCGeoPoint2D& own = sprite->groundPoint;
    return std::max(std::fabs(point.x - own.x), std::fabs(point.y - own.y)) < kOlmedoReach;
}

bool MWOlmedo::IsInThrowRange(const MWSequenceElement& step)
{
    const auto* actor = dynamic_cast<const MWElementActor*>(step.target);
    if (actor != nullptr && actor->sprite->posture == MWPositionInterface::kPostureDead)
        return false;
    const MWVector3D aim = step.target != nullptr ? step.target->sprite->worldPoint : step.point3D;
    MWVector3D eye;
    GetEyePoint(eye);
    const float dx = aim.x - eye.x;
    const float dy = (aim.y - eye.y) * kOlmedoHeightWeight;
    const float dz = aim.z - eye.z;
    return dx * dx + dy * dy + dz * dz <= kThrowRangeSquared;
}

bool MWOlmedo::CanActOnTarget(MWSequenceElement* step, bool checkReach)
{
    if (step == nullptr) return false;
    if ((stunned != 0 || sprite->posture == MWPositionInterface::kPostureDead) &&
        step->priority > 5)
        return false;
    MWElement* target = step->target;
    switch (step->command) {
    case 131:
        return abilityAvailable[kThrowAbility] != 0 && throwCount > 0 && IsInThrowRange(*step);
    case 127: return abilityAvailable[kPlaceAbility] != 0 && placeCount > 0;
    case 66:
    case 130:
    case 132:
        return IsOlmedoTargetActive(target) && IsReached(checkReach, target->sprite->groundPoint);
    case 133: {
        const auto* mobile = dynamic_cast<const MWElementMobile*>(target);
        return mobile != nullptr && IsOlmedoTargetActive(target) &&
               IsReached(checkReach, mobile->operatingPoint);
    }
    case 129:
        return IsOlmedoTargetActive(target) && gun == nullptr &&
               IsReached(checkReach, target->sprite->groundPoint);
    case 80: return firstBody != nullptr;
    case 79:
        return IsOlmedoTargetActive(target) && !IsHeldBody(target) &&
               IsReached(checkReach, target->sprite->groundPoint);
    case 128: return abilityAvailable[kStepAbility] != 0;
    default: return MWElementActorPC::CanActOnTarget(step, checkReach);
    }
}
