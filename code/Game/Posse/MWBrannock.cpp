// Brannock's identity, save record, the steps he accepts and what they need first, whether he
// can act on a step's target, and the flight of his thrown dagger.
#include "Posse/MWBrannock.h"

#include "AI/MWSequenceElement.h"
#include "Common/IsOneOf.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWElementTarget.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"
#include "World/MWSectorShadow.h"

#include <algorithm>
#include <cmath>

namespace {

using S = MWSequenceElement;

const char* const kBrannockSource = "code/Game/Posse/MWBrannock.cpp";
constexpr const char* kSerializeFailed = "Serialize failed reason is %s";
// The dagger flies this far a tick.
constexpr float kDaggerSpeed = 20.0f;
// The screen's y against the ground's, in the throw's distance.
constexpr float kDepthRatio = 1.33f;
// His abilities: the blow, the stab and the girth, the dagger, the watch.
constexpr size_t kBlowAbility = 2;
constexpr size_t kStabAbility = 3;
constexpr size_t kDaggerAbility = 4;
constexpr size_t kWatchAbility = 5;
// The actor state while the dagger is drawn.
constexpr int32_t kDaggerDrawn = 5;
constexpr int32_t kPostureBody = 11;
constexpr int32_t kPostureObject = 12;
// Bits of the requirement codes below their tag: needed, the carrying postures may stay, the
// step goes into a building, a carried object goes down all the same.
constexpr uint32_t kNeeded = 0x001;
// Either bit, 0x002 or 0x080, is enough to let the carrying postures stay.
constexpr uint32_t kKeepsCarrying = 0x082;
constexpr uint32_t kIntoBuilding = 0x400;
constexpr uint32_t kPutsObjectDown = 0x800;

bool IsDead(const MWElement& element)
{
    return element.sprite->posture == MWPositionInterface::kPostureDead;
}

// ExecuteLiftOrder gives a lifted body action code 108, so from then on it counts as held and is
// refused as a target for another lift, stab or blow.
bool IsHeldActor(const MWElement& element)
{
    const auto* actor = dynamic_cast<const MWElementActor*>(&element);
    return actor != nullptr && actor->actionCode >= 108 && actor->actionCode <= 110;
}

// An animal or a human that is held does not qualify.
bool IsFreeTarget(const MWElement& target)
{
    const bool living = MWElementKind::IsAnimal(target.kind) || target.IsHuman();
    return !living || !IsHeldActor(target);
}

bool IsStunned(const MWElement& element)
{
    const auto* human = dynamic_cast<const MWElementActorHuman*>(&element);
    return human != nullptr && human->stunned != 0;
}

} // namespace

MWBrannock::MWBrannock() : MWElementActorPC(MWElementKind::kBrannock)
{
    TakeProfile(kProfileId);
    // Twice the size, nobody is killed at point-blank range.
    const MWEngine* engine = MWEngine::Instance();
    if (engine != nullptr && engine->level25Flag != 0 && weapon != nullptr)
        weapon->lethalPercent = 0;
}

uint16_t MWBrannock::GetVoiceCooldown(uint16_t type)
{
    return type == 11 ? kShortLineCooldown : kOwnLineCooldown;
}

// The same calls read and write, so their order is the record's layout: the two flags, the body,
// the saddle, the marker, then the base class's part. Both links pass through locals of the
// general element type, so that a link to the wrong class is refused before heldActor or
// carriedObject changes.
bool MWBrannock::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kBrannockSource);
    if (!record.Field(holdsDagger).Field(holdsWatch).Ok()) return false;
    MWElement* body = heldActor;
    MWElement* object = carriedObject;
    if (!SerializeElementRef(file, body) || !SerializeElementRef(file, object)) return false;
    if (file.IsReading()) {
        auto* human = dynamic_cast<MWElementActorHuman*>(body);
        auto* carried = MWElementObject::FromElement(object);
        // A link to an element of another class cannot be his body or his saddle.
        if ((body != nullptr && human == nullptr) || (object != nullptr && carried == nullptr)) {
            ReportMessage(0, kBrannockSource, __LINE__, kSerializeFailed,
                          "a carried element of the wrong class");
            return false;
        }
        // He carries others only; every other member can be carried once down.
        if (human == this) {
            ReportMessage(0, kBrannockSource, __LINE__, kSerializeFailed,
                          "a held actor that is the holder himself");
            return false;
        }
        heldActor = human;
        carriedObject = carried;
    }
    if (!record.EndWithMarker()) return false;
    return MWElementActorPC::Serialize(file);
}

// ---------------------------------------------------------------------------------------------
// Priority, acceptance and requirements

int32_t MWBrannock::OrderPriority(const MWSequenceElement* step)
{
    // A priority set on the step itself wins; only steps that leave the choice to the actor reach
    // the lines below.
    if (step->priority != S::kPriorityByActor) return step->priority;
    // His own commands from 89 to 98 get 8. That is above the limit of 5 in CanActOnTarget, so a
    // step carrying this priority is refused while he is stunned.
    if (step->command >= 89 && step->command <= 98) return 8;
    return MWElementActorPC::OrderPriority(step);
}

bool MWBrannock::AcceptSequence(MWSequenceElement* step)
{
    // kAbilityCount stands for "no ability needed". Commands 91 and 95 keep it, so picking up the
    // watch or the dagger is not held back by a missing ability here.
    size_t ability = kAbilityCount;
    switch (step->command) {
    case 89: ability = kStabAbility; break;
    case 90: ability = kWatchAbility; break;
    case 92:
    case 93:
    case 94: ability = kDaggerAbility; break;
    default: break;
    }
    if (ability < kAbilityCount && abilityAvailable[ability] == 0) {
        // A step he lacks the ability for is ended here and never reaches the base class.
        step->SetState(S::kEnded, S::kCarryToNextGroup);
        return false;
    }
    return MWElementActorPC::AcceptSequence(step);
}

// Each code joins a tag in its high bits with the requirement bits that the check methods test. A
// code that a case does not set keeps the value the caller passed in.
void MWBrannock::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                      uint32_t& postureCode, uint32_t& stanceCode)
{
    switch (step->command) {
    case 45:
    case 46:
    case 47:
    // 0x4119 has the needed bit and neither bit of 0x082, so a body or saddle he carries goes down
    // first.
    case 49: postureCode = 0x4119; break;
    case 79:
    case 89:
    case 92:
    case 96:
    case 98:
        stateCode = 0x2001;
        postureCode = 0x4001;
        break;
    case 80:
    case 97:
        stateCode = 0x2001;
        // 0x4003 adds 0x002 to the needed bit, so the posture check leaves his load alone. These
        // commands put the load down themselves; with 0x4001 the check would start the same action
        // ahead of the step.
        postureCode = 0x4003;
        break;
    case 90:
    case 91:
    case 95:
        stateCode = 0x2001;
        postureCode = 0x4011;
        break;
    case 93:
        // Commands 93 and 94 set no state code: one with the needed bit would make
        // CheckStateRequirement sheathe the drawn dagger before the throw.
        postureCode = 0x4001;
        stanceCode = 0x8100;
        break;
    case 94:
        postureCode = 0x4001;
        stanceCode = 0x8040;
        break;
    default: MWElementActorPC::GetOrderRequirements(step, stateCode, postureCode, stanceCode);
    }
}

bool MWBrannock::CheckStateRequirement(uint32_t code, MWSequenceElement* step)
{
    if (actorState != kDaggerDrawn) return MWElementActorPC::CheckStateRequirement(code, step);
    // The drawn dagger goes back into its sheath first.
    if ((code & kNeeded) != 0) {
        // Action 93 is started for the same step, and acceptState is cleared to show that the
        // state is not yet met. The method still returns true, since the requirement is being
        // worked on and not refused.
        StartAction(step, 93);
        step->acceptState = 0;
    }
    return true;
}

// Decides whether what he carries must go down before the step. Postures other than the two
// carrying ones are left to the base class.
bool MWBrannock::CheckPostureRequirement(uint32_t code, MWSequenceElement* step)
{
    switch (sprite->posture) {
    case kPostureBody:
        // With 0x4001 the body is laid down first through action 80; with 0x4003 it stays on his
        // shoulder.
        if ((code & kNeeded) != 0 && (code & kKeepsCarrying) == 0) {
            StartAction(step, 80);
            step->acceptPosture = 0;
            // Into a building the body goes along instead of onto the ground.
            MWOrder* last = step->GetLastOrder();
            // Kind 43 runs ExecuteLayBodyOrder and kind 269 runs ExecuteBodyIntoBuildingOrder, so
            // changing the kind is enough to redirect the body. Only the step's last order is
            // looked at, and only if it is a lay-down order.
            if ((code & kIntoBuilding) != 0 && last != nullptr && last->kind == 43)
                last->kind = 269;
        }
        return true;
    case kPostureObject:
        // The extra bit separates the saddle from the body: a code with 0x803 makes him put the
        // saddle down, while the same code lets a body stay.
        if ((code & kNeeded) != 0 &&
            ((code & kKeepsCarrying) == 0 || (code & kPutsObjectDown) != 0)) {
            StartAction(step, 97);
            step->acceptPosture = 0;
        }
        return true;
    default: return MWElementActorPC::CheckPostureRequirement(code, step);
    }
}

// ---------------------------------------------------------------------------------------------
// Whether he can act on the step's target

bool MWBrannock::IsWithinReachOf(const MWElement* target, bool checkReach) const
{
    // Without the reach check even a null target passes, so callers that need a target test it
    // themselves.
    return !checkReach || (target != nullptr && IsWithinReach(*target));
}

bool MWBrannock::CanActOnTarget(MWSequenceElement* step, bool checkReach)
{
    if (step == nullptr) return false;
    // Stunned or dead, he may still take steps of priority 5 or lower. ExecuteLayBodyOrder and
    // ExecuteSaddleOrder use the range 1 to 5 to let go of a load at once.
    if ((stunned != 0 || IsDead(*this)) && step->priority > 5) return false;
    return CanActOnCommand(step, step->target, checkReach);
}

// Answers for one command at a time. The orders ask again while they run, so an answer may change
// between the start of an animation and its effect.
bool MWBrannock::CanActOnCommand(MWSequenceElement* step, MWElement* target, bool checkReach)
{
    const auto has = [this](size_t ability) { return abilityAvailable[ability] != 0; };
    const bool active = target != nullptr && target->active != 0;
    // Here living means active, not dead and not held by anybody; an object that is neither animal
    // nor human also passes the last test.
    const bool living = active && !IsDead(*target) && IsFreeTarget(*target);
    switch (step->command) {
    case 44: return living && has(kBlowAbility) && IsWithinReachOf(target, checkReach);
    case 79:
        // Only a stunned or dead target can be lifted, and not one that is already being carried.
        return active && (IsStunned(*target) || IsDead(*target)) && IsFreeTarget(*target) &&
               IsWithinReachOf(target, checkReach);
    case 80: return heldActor != nullptr;
    case 89:
        return has(kStabAbility) && holdsDagger != 0 && living &&
               IsWithinReachOf(target, checkReach);
    case 90: return has(kWatchAbility) && holdsWatch != 0;
    // This looks at his own watch and ignores the step's target, because the watch is the only
    // thing the command can pick up.
    case 91:
        return holdsWatch != 1 && watch != nullptr && watch->active != 0 &&
               IsWithinReachOf(watch, checkReach);
    case 92: return has(kDaggerAbility) && holdsDagger != 0;
    // checkReach plays no part in a throw: the dagger's range and a clear line decide instead.
    case 94: return has(kDaggerAbility) && holdsDagger != 0 && living && IsInThrowRange(*target);
    case 95: {
        // He must have an empty dagger hand. What is picked up is either stuck in the target or
        // the target itself, and reach is measured to the target in both cases.
        if (holdsDagger != 0 || !active) return false;
        MWElement* stuck = nullptr;
        if (MWElementKind::IsAnimal(target->kind) || target->IsHuman()) {
            if (IsHeldActor(*target)) return false;
            // A human or animal that is not an NPC leaves stuck null and is refused.
            if (auto* npc = dynamic_cast<MWElementActorNPC*>(target))
                stuck = npc->attachedProjectile;
        } else if (auto* scripted = dynamic_cast<MWElementTarget*>(target)) {
            stuck = scripted->stuckProjectile;
        } else {
            stuck = target;
        }
        return stuck != nullptr && IsWithinReachOf(target, checkReach);
    }
    case 96: return active && IsWithinReachOf(target, checkReach);
    case 97: {
        if (carriedObject == nullptr) return false;
        // With no target the saddle is simply put down. With a horse as target, the horse must not
        // have a saddle already.
        if (target == nullptr) return true;
        const auto* mount = dynamic_cast<const MWElementActorHorse*>(target);
        return active && (mount == nullptr || mount->saddleElement == nullptr) &&
               IsWithinReachOf(target, checkReach);
    }
    case 98: {
        if (!has(kStabAbility) || !active) return false;
        const auto* mount = dynamic_cast<const MWElementActorHorse*>(target);
        const auto* saddle =
            mount != nullptr ? MWElementObject::FromElement(mount->saddleElement) : nullptr;
        // The girth can be cut only on a saddled horse without a rider. Once ExecuteGirthOrder has
        // set loosened, the same saddle is refused here.
        return saddle != nullptr && mount->rider == nullptr && saddle->loosened == 0 &&
               IsWithinReachOf(target, checkReach);
    }
    default: return MWElementActorPC::CanActOnTarget(step, checkReach);
    }
}

// ---------------------------------------------------------------------------------------------
// The throw

void MWBrannock::GetThrowLine(const MWElement& target, MWVector3D& start, MWVector3D& aim,
                              int32_t posture) const
{
    // The line starts at his body point for the given posture. The aim depends on the target:
    // between two sight points for a standing human, the chest for a human in another posture, the
    // world point for the rest.
    GetBodyPoint(start, posture);
    const auto* human = dynamic_cast<const MWElementActorHuman*>(&target);
    if (human != nullptr && human->sprite->posture == MWPositionInterface::kPostureStanding) {
        MWVector3D first, second, third;
        // GetSightPoints is not a const method, hence the cast. The third point is fetched but not
        // used.
        const_cast<MWElementActorHuman*>(human)->GetSightPoints(first, second, third);
        aim = MWVector3D((first.x + second.x) * 0.5f, (first.y + second.y) * 0.5f,
                         (first.z + second.z) * 0.5f);
    } else if (human != nullptr) {
        human->GetChestPoint(aim);
    } else {
        aim = target.sprite->worldPoint;
    }
}

bool MWBrannock::IsInShadow(const VCGeoPoint2D& point, uint16_t layer) const
{
    // His own grid comes first and the global one is the fallback; with neither, no point counts
    // as shadowed.
    const MWFastFindGrid* sectors = grid != nullptr ? grid : MWFastFindGrid::gInstance;
    return sectors != nullptr && MWSectorShadow::Covers(*sectors, point, layer);
}

bool MWBrannock::IsInThrowRange(const MWElement& target) const
{
    MWVector3D start, aim;
    // The range test asks for the body point of posture 0, whereas ThrowWeapon starts from his
    // current posture.
    GetThrowLine(target, start, aim, 0);
    const MWVector3D v = aim.Minus(start);
    const float squared = v.x * v.x + (kDepthRatio * v.y) * (kDepthRatio * v.y) + v.z * v.z;
    const MWEngine* engine = MWEngine::Instance();
    const bool night = engine != nullptr && engine->maskFlag != 0;
    // At night a target inside a shadow sector gets the long daytime limit, and one outside gets
    // the short limit.
    const bool lit = !night || IsInShadow(target.sprite->groundPoint, target.sprite->layer);
    // The limits are the squares of 345.9 and 172.95, the far ends in ThrowImpactValue, so no
    // square root is needed here. A distance exactly at the limit is refused, and so is one that
    // is not a number.
    if (!(squared < (lit ? kThrowLimitDay : kThrowLimitNight))) return false;
    const MWFastFindGrid* sectors = grid != nullptr ? grid : MWFastFindGrid::gInstance;
    return sectors == nullptr || sectors->IsLineClear3D(start, aim, 0);
}

// Between the two ends the value falls in a straight line from 150 towards 0. By day 288.25 gives
// 450 - 375 = 75, and in the dark half that distance, 144.125, gives 75 as well. The limits of
// ThrowWeapon's caller and these ends belong together, so change them together.
uint16_t MWBrannock::ThrowImpactValue(float distance, bool dark)
{
    const float nearEnd = dark ? 115.3f : 230.6f;
    const float farEnd = dark ? 172.95f : 345.9f;
    const float slope = dark ? 3.0f : 1.5f;
    // At the near end the formula itself gives 150, so there is no jump there. Past the far end it
    // would turn negative, which the unsigned result cannot hold.
    if (distance <= nearEnd || distance >= farEnd) return 150;
    return static_cast<uint16_t>(std::floor(450.0f - distance * slope / 1.153f));
}

void MWBrannock::ThrowWeapon(MWElement* target)
{
    if (dagger == nullptr || target == nullptr) return;
    // Clearing the flag makes CanActOnCommand refuse another throw until TakeItem sets it again.
    holdsDagger = 0;
    dagger->active = 1;
    dagger->SetThrownAnimation(false);
    const MWEngine* engine = MWEngine::Instance();
    const bool night = engine != nullptr && engine->maskFlag != 0;
    // The opposite of lit in IsInThrowRange, so range and impact value judge the same target by
    // the same light.
    const bool dark = night && !IsInShadow(target->sprite->groundPoint, target->sprite->layer);
    MWVector3D start, aim;
    GetThrowLine(*target, start, aim, kCurrentPosture);
    dagger->sprite->worldPoint = start;
    // The world point was written directly, so it alone is marked as valid.
    dagger->sprite->validFlags = MWPositionInterface::kWorldValid;
    const MWVector3D v = aim.Minus(start);
    // The depth is weighted as in the range test. An offset of (0, 100, 0) therefore measures 133,
    // not 100.
    const float d = std::sqrt(v.x * v.x + (kDepthRatio * v.y) * (kDepthRatio * v.y) + v.z * v.z);
    // A target at the very start point is reached at once, without a direction.
    const float scale = d > 0.0f ? kDaggerSpeed / d : 0.0f;
    // An offset of (100, 0, 0) gives a scale of 0.2 and a velocity of 20 a tick along x.
    const MWVector3D velocity(v.x * scale, v.y * scale, v.z * scale);
    dagger->direction =
        static_cast<uint16_t>(VCGeoVector2D(velocity.x, velocity.y).GetDirection16(1.0f) & 15);
    dagger->sprite->direction = dagger->direction;
    dagger->sprite->worldMotionVector = velocity;
    // The flight lasts one tick more than the whole steps to the aim: a distance of 100 gives 5 +
    // 1 = 6. The cap keeps a huge distance from overflowing the 16-bit field.
    dagger->fuse = static_cast<uint16_t>(std::min(std::floor(d / kDaggerSpeed) + 1.0f, 65535.0f));
    dagger->target = target;
    dagger->sprite->viewArea = sprite->viewArea;
    dagger->hitValue = ThrowImpactValue(d, dark);
    // The update comes last, when start, velocity, fuse, target and hit value are all in place.
    dagger->Update();
}
