#include "Posse/MWOlmedo.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>

namespace {

using S = MWSequenceElement;

constexpr const char* kOlmedoSource = "code/Game/MWOlmedo";
// The animation whose hot point is where he lays bodies down.
constexpr uint32_t kBodiesDownAnimation = 43;
// Reach: the larger coordinate difference stays below it.
constexpr float kOlmedoReach = 40.0f;
// A stone's height counts this much more than its ground distance.
constexpr float kOlmedoHeightWeight = 1.33f;
// His priority class for his own skills.
constexpr int32_t kOlmedoSkillPriority = 8;
// A body he carries, as the first and as the second.
constexpr int32_t kHeldByBrannock = 108;
constexpr int32_t kFirstBodyAction = 109;
constexpr int32_t kSecondBodyAction = 110;
// The code that means "the step's own command".
constexpr int32_t kOlmedoStepCommand = 175;
// The stone: its step, order and animation; its arc.
constexpr int32_t kStoneCommand = 131;
constexpr int32_t kStoneOrder = 44;
constexpr uint32_t kStoneAnimation = 124;
constexpr float kHighArcBelow = 40000.0f;
constexpr float kHighApex = 30.0f;
constexpr float kLowApex = 20.0f;
constexpr float kStoneGravity = 0.6f;
// The ground's screen y against the world's.
constexpr float kGroundYScale = 1.7434468f;
// The bottle: its step, its orders standing and lying, their animations.
constexpr int32_t kBottleCommand = 127;
constexpr int32_t kBottleOrder = 86;
constexpr int32_t kBottleOrderLying = 249;
constexpr uint32_t kBottleAnimationLying = 183;
// A set-down object's animation id.
constexpr uint32_t kSetDownAnimation = 123;
// His postures: in the lasting action, carrying bodies, carrying a gun.
constexpr int32_t kPostureLasting = 5;
constexpr int32_t kPostureBodies = MWPositionInterface::kPostureCarrying;
constexpr int32_t kPostureGun = 13;
// Bits of the (untagged) posture requirement codes.
constexpr uint32_t kNeedsFree = 0x001;
constexpr uint32_t kMayKeepBodiesA = 0x082;
constexpr uint32_t kMayKeepOneBody = 0x004;
constexpr uint32_t kMayKeepGun = 0x042;
// The lasting action's steps, leaving the gun, putting the bodies down.
constexpr int32_t kLastingStart = 63;
constexpr int32_t kLastingEnd = 64;
constexpr int32_t kLeaveGun = 62;
constexpr int32_t kBodiesDownCommand = 80;
constexpr int32_t kBodiesDownOrder = 43;
// The offsets from his direction that the bodies lie at when he drops them.
constexpr int32_t kFirstDropOffset = 1;
constexpr int32_t kSecondDropOffset = 6;

bool IsHeldBody(const MWElement* target)
{
    const auto* actor = dynamic_cast<const MWElementActor*>(target);
    return actor != nullptr &&
           (actor->actionCode == kHeldByBrannock || actor->actionCode == kFirstBodyAction ||
            actor->actionCode == kSecondBodyAction);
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
    case kPostureBodies:
        // One body may stay with him when the step allows it; two never do.
        if (needsFree && (code & kMayKeepBodiesA) == 0 &&
            (secondBody != nullptr || (code & kMayKeepOneBody) == 0)) {
            StartAction(step, kBodiesDownCommand);
            step->acceptPosture = 0;
        }
        return true;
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
    if ((stunLevel != 0 || sprite->posture == MWPositionInterface::kPostureDead) &&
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

// ---------------------------------------------------------------------------------------------
// Bodies

void MWOlmedo::DropHeldItem()
{
    // Nothing to lay down, and no place to seek for nothing.
    auto* first = dynamic_cast<MWElementActorHuman*>(firstBody);
    if (first == nullptr) return;
    const VCGeoPoint2D hot = sprite->GetRowHotPoint(kBodiesDownAnimation, sprite->direction);
    // Without a place the point becomes his own feet.
    VCGeoPoint2D point(sprite->topLeft.x + hot.x, sprite->topLeft.y + hot.y);
    FindDropPlace(*first, point);
    PutDownHeldActor(*first, point, kFirstDropOffset);
    firstBody = nullptr;
    if (auto* second = dynamic_cast<MWElementActorHuman*>(secondBody))
        PutDownHeldActor(*second, point, kSecondDropOffset);
    secondBody = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Orders

void MWOlmedo::StartAction(MWSequenceElement* step, int32_t code)
{
    const int32_t command = code == kOlmedoStepCommand ? step->command : code;
    switch (command) {
    case kBottleCommand: {
        const bool lying = sprite->posture == MWPositionInterface::kPostureLying;
        auto* order = new MWOrder;
        order->kind = lying ? kBottleOrderLying : kBottleOrder;
        order->flagC = 0;
        order->point = step->point;
        step->AddOrder(order);
        return;
    }
    case kBodiesDownCommand: StartPuttingBodiesDown(step, code == kOlmedoStepCommand); return;
    case kStoneCommand: {
        auto* order = new MWOrder;
        order->kind = kStoneOrder;
        order->flagC = 0;
        step->AddOrder(order);
        return;
    }
    default: MWElementActorPC::StartAction(step, code);
    }
}

int32_t MWOlmedo::ExecuteOrder(MWOrder* order)
{
    const int32_t kind = order != nullptr ? order->kind : actionCode;
    switch (kind) {
    case kStoneOrder: return ExecuteThrowOrder(order);
    case kBodiesDownOrder: return ExecutePutBodiesDownOrder(order);
    case kBottleOrder: return ExecutePlaceOrder(order, false);
    case kBottleOrderLying: return ExecutePlaceOrder(order, true);
    default: return MWElementActorPC::ExecuteOrder(order);
    }
}

int32_t MWOlmedo::ExecuteThrowOrder(MWOrder* order)
{
    MWSequenceElement* step = currentStep;
    if (newOrder != 0) {
        if (step == nullptr || !CanActOnTarget(step, true)) return kStatusDone;
        const MWVector3D aim =
            step->target != nullptr ? step->target->sprite->worldPoint : step->point3D;
        const MWVector3D& own = sprite->worldPoint;
        const VCGeoVector2D way(aim.x - own.x, (aim.y - own.y) * kGroundYScale);
        sprite->targetDirection = static_cast<uint16_t>(way.GetDirection16(1.0f));
    }
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, kStoneAnimation, 0, false);
    if (status == kStatusAtLoop && step != nullptr) ThrowAt(step->point3D, step->target);
    if (status == kStatusStarted) SetPostureAndState(0, 0);
    return status;
}

float MWOlmedo::ThrowApex(const MWVector3D& way)
{
    const float height = way.y * kOlmedoHeightWeight;
    return way.x * way.x + height * height + way.z * way.z < kHighArcBelow ? kHighApex : kLowApex;
}

void MWOlmedo::ThrowAt(const MWVector3D& point, MWElement* target)
{
    MWEngine* engine = MWEngine::Instance();
    auto* stone = new MWElementProjectile;
    // Without the level's stone there is nothing to throw.
    if (engine == nullptr || !stone->CopyAppearance(true, throwTemplate)) {
        delete stone;
        return;
    }
    --throwCount;
    stone->SetThrownAnimation(false);
    MWVector3D start;
    GetEyePoint(start);
    MWVector3D aim = point;
    if (const auto* actor = dynamic_cast<const MWElementActor*>(target))
        actor->GetBodyPoint(aim, MWElementActor::kCurrentPosture);
    const MWVector3D way(aim.x - start.x, aim.y - start.y, aim.z - start.z);
    MWVector3D velocity;
    ComputeThrowVelocity(velocity, way, ThrowApex(way), kStoneGravity, target);
    stone->Launch(start, velocity);
    stone->sprite->displayLayer = sprite->displayLayer;
    stone->Update();
    engine->elementList.push_back(stone);
    engine->elementListChanged = 1;
}

int32_t MWOlmedo::ExecutePlaceOrder(MWOrder* order, bool lying)
{
    if (newOrder != 0 && (currentStep == nullptr || !CanActOnTarget(currentStep, true)))
        return kStatusDone;
    const int32_t posture = lying ? MWPositionInterface::kPostureLying : 0;
    if (!lying) sprite->TurnStep();
    const uint32_t animation = lying ? kBottleAnimationLying : static_cast<uint32_t>(kBottleOrder);
    const int32_t status = sprite->PlayAnimation(order, animation, 0, false);
    if (status == kStatusAtLoop && order != nullptr) {
        PlaceBottle(order->point);
        if (lying) SetPostureAndState(posture, 0);
    }
    if (status == kStatusStarted || (!lying && status == kStatusDone))
        SetPostureAndState(posture, 0);
    return status;
}

void MWOlmedo::PlaceBottle(const VCGeoPoint2D& point)
{
    MWEngine* engine = MWEngine::Instance();
    auto* bottle = new MWElementObject;
    // Without the level's bottle there is nothing to set down.
    if (engine == nullptr || !bottle->CopyAppearance(false, placeTemplate)) {
        delete bottle;
        return;
    }
    --placeCount;
    bottle->PlaceAtActor(this, true);
    bottle->sprite->SetPosition(point);
    bottle->sprite->Update();
    bottle->active = 1;
    bottle->SetAnimationId(kSetDownAnimation);
    bottle->sprite->direction = 0;
    bottle->sprite->targetDirection = 0;
    BroadcastElementToNPCs(bottle);
    engine->elementList.push_back(bottle);
    engine->elementListChanged = 1;
}

void MWOlmedo::StartPuttingBodiesDown(MWSequenceElement* step, bool fromStep)
{
    auto* first = dynamic_cast<MWElementActorHuman*>(firstBody);
    if (first == nullptr) {
        step->SetState(S::kEnded, S::kCarryToNextGroup);
        return;
    }
    const VCGeoPoint2D hot = sprite->GetRowHotPoint(kBodiesDownAnimation, sprite->direction);
    VCGeoPoint2D point(sprite->topLeft.x + hot.x, sprite->topLeft.y + hot.y);
    const bool placed = FindDropPlace(*first, point);
    // An order of his own waits for a free place; one that only clears his hands does not.
    if (!placed && fromStep && (step->priority == 0 || step->priority > 5)) {
        step->SetState(S::kEnded, S::kCarryToNextGroup);
        return;
    }
    auto* order = new MWOrder;
    order->kind = kBodiesDownOrder;
    order->flagC = 0;
    order->point = point;
    step->AddOrder(order);
}

int32_t MWOlmedo::ExecutePutBodiesDownOrder(MWOrder* order)
{
    if (newOrder != 0) {
        MWSequenceElement* step = currentStep;
        if (step == nullptr || !CanActOnTarget(step, true)) return kStatusDone;
        if (step->priority >= 1 && step->priority <= 5) {
            // In a hurry the bodies drop where he stands.
            DropHeldItem();
            SetPostureAndState(0, 0);
            actionCode = 0;
            return kStatusDone;
        }
    }
    const int32_t status = sprite->PlayAnimation(order, kBodiesDownAnimation, 0, false);
    if (status == kStatusDone && order != nullptr) {
        // The second body first, straight; the first one last, turned.
        if (auto* second = dynamic_cast<MWElementActorHuman*>(secondBody))
            PutDownHeldActor(*second, order->point, 0);
        secondBody = nullptr;
        if (auto* first = dynamic_cast<MWElementActorHuman*>(firstBody))
            PutDownHeldActor(*first, order->point, kSecondDropOffset);
        firstBody = nullptr;
        SetPostureAndState(0, 0);
    }
    return status;
}
