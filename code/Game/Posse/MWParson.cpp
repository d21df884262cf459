// Parson's identity, save record, the steps he accepts and what they need first, whether he
// can act on a step's target, and his flasks thrown at a point or along the level's drift.
#include "Posse/MWParson.h"

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "Posse/LaunchFromEye.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>

namespace {

using S = MWSequenceElement;

const char* const kParsonSource = "code/Game/MWParson";
// The screen's y against the ground's, in the aimed throw's distance.
constexpr float kDepthRatio = 1.33f;
// His abilities: the second firearm and the drift throw, the aimed throw, the heal, the object.
constexpr size_t kFirearmAbility = 2;
constexpr size_t kThrowAbility = 3;
constexpr size_t kHealAbility = 4;
constexpr size_t kObjectAbility = 5;
// The requirement bit below its tag that asks for the state.
constexpr uint32_t kNeeded = 0x001;
// The kneeling state with the second firearm.
constexpr int32_t kKneeling = 4;
constexpr float kThrowGravity = 0.5f;
// The drift throw climbs at least this high, and this far above him.
constexpr float kDriftCruise = 180.0f;
constexpr float kDriftRise = 50.0f;

bool IsHeldActor(const MWElement& element)
{
    const auto* actor = dynamic_cast<const MWElementActor*>(&element);
    return actor != nullptr && actor->actionCode >= 108 && actor->actionCode <= 110;
}

// The world owns the thrown flask from now on; without a world it is dropped.
void HandToWorld(MWElementProjectile* flask)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) {
        delete flask;
        return;
    }
    engine->elementList.push_back(flask);
    engine->elementListChanged = 1;
}

} // namespace

MWParson::MWParson() : MWElementActorPC(MWElementKind::kParson)
{
    TakeProfile(kProfileId);
    MWArmsTrader* firearms = MWArmsTrader::Instance();
    // Null without an arms trader, and GetSecondFirearmRange then gives 0.
    secondFirearm = firearms != nullptr ? firearms->FindFirearm(kSecondFirearmId) : nullptr;
}

uint16_t MWParson::GetVoiceCooldown(uint16_t type)
{
    return type == 13 ? kShortLineCooldown : kOwnLineCooldown;
}

uint16_t MWParson::GetSecondFirearmRange() const
{
    return secondFirearm != nullptr ? static_cast<uint16_t>(secondFirearm->range) : 0;
}

bool MWParson::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kParsonSource);
    // This order is the saved layout: his own fields, the end marker, then the base class. Adding
    // or moving a field shifts what follows it in existing saves. The pointers are not part of
    // this record.
    record.Field(holdsPersonalObject).Field(healCount).Field(throwCount);
    record.Field(secondFirearmRounds);
    if (!record.Ok() || !record.EndWithMarker()) return false;
    return MWElementActorPC::Serialize(file);
}

bool MWParson::IsIgnoredByPerception()
{
    // The current order decides; without one, actionCode does. He is ignored for kind 1.
    return (currentOrder != nullptr ? currentOrder->kind : actionCode) == 1;
}

// ---------------------------------------------------------------------------------------------
// Priority, acceptance and requirements

int32_t MWParson::OrderPriority(const MWSequenceElement* step)
{
    if (step->priority != S::kPriorityByActor) return step->priority;
    const int32_t command = step->command;
    // Command 117 lies between his own and is left to the base class.
    if (command == 115 || command == 116 || (command >= 118 && command <= 126)) return 8;
    return MWElementActorPC::OrderPriority(step);
}

// Steps 118 and 123 share one ability. A step outside the list, such as 116 or 121, keeps
// kAbilityCount and goes to the base class's check, while a step whose ability is missing is ended
// and refused.
bool MWParson::AcceptSequence(MWSequenceElement* step)
{
    size_t ability = kAbilityCount;
    switch (step->command) {
    case 115: ability = kHealAbility; break;
    case 118:
    case 123: ability = kFirearmAbility; break;
    case 120: ability = kObjectAbility; break;
    case 122: ability = kThrowAbility; break;
    default: break;
    }
    if (ability < kAbilityCount && abilityAvailable[ability] == 0) {
        step->SetState(S::kEnded, S::kCarryToNextGroup);
        return false;
    }
    return MWElementActorPC::AcceptSequence(step);
}

void MWParson::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                    uint32_t& postureCode, uint32_t& stanceCode)
{
    switch (step->command) {
    case 10:
    case 115:
    case 116:
    case 118:
    case 122:
    case 123:
    case 124:
    case 125:
    case 126:
        stateCode = 0x2001;
        postureCode = 0x4001;
        return;
    case 120:
    case 121:
        stateCode = 0x2001;
        postureCode = 0x4011;
        return;
    // The codes stay as the caller set them, since 119 is itself the action that
    // CheckStateRequirement starts to end the kneeling.
    case 119: return;
    case 50:
        // Command 50 has its own requirements only while the second firearm is up; otherwise the
        // base class sets them. This is also the one case here that writes stanceCode.
        if (stanceKind != kSecondFirearmUp) break;
        postureCode = 0x4020;
        stanceCode = 0x8080;
        return;
    default: break;
    }
    MWElementActorPC::GetOrderRequirements(step, stateCode, postureCode, stanceCode);
}

// Kneeling with the second firearm up, he has to lower it for steps that ask for the state. An
// aimed throw (122) asks for 0x2001; its low bit is set, so action 119 starts order 56 in place of
// the throw. Command 118 passes, and StartAction then ends it as done.
bool MWParson::CheckStateRequirement(uint32_t code, MWSequenceElement* step)
{
    if (actorState != kKneeling) return MWElementActorPC::CheckStateRequirement(code, step);
    const bool up = stanceKind == kSecondFirearmUp;
    if ((step->command == 118 && up) || (code & kNeeded) == 0) return true;
    if (!up) return MWElementActorPC::CheckStateRequirement(code, step);
    // The second firearm goes down first.
    StartAction(step, 119);
    step->acceptState = 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Whether he can act on the step's target

bool MWParson::IsWithinReachOf(const MWElement* target, bool checkReach) const
{
    // A null target passes when no reach is asked for, so callers that need a target test it
    // themselves.
    return !checkReach || (target != nullptr && IsWithinReach(*target));
}

bool MWParson::CanActOnTarget(MWSequenceElement* step, bool checkReach)
{
    if (step == nullptr) return false;
    // Stunned or dead, he is refused steps above priority 5. The priority is read as the step
    // stores it, not through OrderPriority.
    if ((stunned != 0 || sprite->posture == MWPositionInterface::kPostureDead) &&
        step->priority > 5)
        return false;
    return CanActOnCommand(step, step->target, checkReach);
}

// A true active also proves that the target is not null, and alive builds on it, so these have to
// come before the tests that dereference the target.
bool MWParson::CanActOnCommand(MWSequenceElement* step, MWElement* target, bool checkReach)
{
    const auto has = [this](size_t ability) { return abilityAvailable[ability] != 0; };
    const bool active = target != nullptr && target->active != 0;
    const bool alive = active && target->sprite->posture != MWPositionInterface::kPostureDead;
    auto* human = dynamic_cast<MWElementActorHuman*>(target);
    switch (step->command) {
    case 115:
        // The patient may be Parson himself. No reach is tested here; ExecuteHealOrder measures
        // the distance on the action frame.
        return has(kHealAbility) && healCount > 0 && alive && human != nullptr &&
               human->health < 100 && !IsHeldActor(*target) && human->horse == nullptr;
    case 116:
        return alive && human != nullptr && human->stunned != 0 &&
               IsWithinReachOf(target, checkReach);
    case 120: return has(kObjectAbility) && holdsPersonalObject != 0;
    case 121:
        // Reach is measured to his own object, not to the step's target, which may be null here.
        return holdsPersonalObject == 0 && personalObject != nullptr &&
               personalObject->active != 0 && IsWithinReachOf(personalObject, checkReach);
    case 122: {
        if (!has(kThrowAbility) || throwCount <= 0) return false;
        const MWVector3D v = step->point3D.Minus(sprite->worldPoint);
        const float y = v.y * kDepthRatio;
        // kThrowLimit is 288.25 squared. With y stretched by 1.33, an offset of 216 along y counts
        // as 287.28 and is within reach, while 217 counts as 288.61 and is not.
        return v.x * v.x + y * y + v.z * v.z <= kThrowLimit;
    }
    // The drift throw spends from the same flasks as the aimed one but hangs on the firearm's
    // ability.
    case 123: return has(kFirearmAbility) && throwCount > 0;
    case 124:
    case 125:
    case 126: return active && IsWithinReachOf(target, checkReach);
    default: return MWElementActorPC::CanActOnTarget(step, checkReach);
    }
}

// ---------------------------------------------------------------------------------------------
// The throws

MWElementProjectile* MWParson::NewFlask(bool flying)
{
    if (throwTemplate == nullptr) return nullptr;
    auto* flask = new MWElementProjectile;
    flask->CopyAppearance(true, throwTemplate);
    flask->SetThrownAnimation(flying);
    return flask;
}

void MWParson::ThrowAt(const MWVector3D& point)
{
    if (throwCount <= 0) return;
    MWElementProjectile* flask = NewFlask(false);
    // The count falls only once a flask exists, so a missing template costs none.
    if (flask == nullptr) return;
    --throwCount;
    LaunchFromEye(*this, *flask, point, kThrowGravity);
    // This comes last, because the flask is deleted in there when no world exists.
    HandToWorld(flask);
}

void MWParson::ThrowAlongLevelVector()
{
    if (throwCount <= 0) return;
    MWElementProjectile* flask = NewFlask(true);
    if (flask == nullptr) return;
    --throwCount;
    GetEyePoint(flask->sprite->worldPoint);
    // Only the world point has been written so far, so only that one is marked valid.
    flask->sprite->validFlags = MWPositionInterface::kWorldValid;
    // From a height of 100 the rise gives 150, so 180 wins; from 200 it gives 250. The two meet at
    // a height of 130.
    flask->cruiseHeight = std::max(sprite->worldPoint.z + kDriftRise, kDriftCruise);
    MWLocation here;
    sprite->GetLocation(here);
    flask->sprite->SetLocation(here);
    MWEngine* engine = MWEngine::Instance();
    if (engine != nullptr) flask->levelVector = engine->levelVector;
    flask->sprite->displayLayer = sprite->displayLayer;
    flask->Update();
    HandToWorld(flask);
}
