/*
 * Picks the steps Fenwu may take, turns each into an MWOrder and plays that order out as
 * animation. OrderPriority, AcceptSequence and the requirement checks judge a step by its command;
 * StartAction gives it an order, whose kind then selects the branch in ExecuteOrder. The statuses
 * from PlayAnimation drive the effects: the started status sets posture and state, the loop status
 * carries out the deed. Three things are shared by nearly all of it: companionPresent, barrel and
 * the sprite's posture. Commands and orders that are not hers go to MWElementActorPC.
 */
#include "Posse/MWFenwu.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>

namespace {

using S = MWSequenceElement;

constexpr const char* kFenwuSource = "code/Game/MWFenwu";
// Reach: the larger coordinate difference stays below it.
constexpr float kFenwuReach = 40.0f;
// A throw's height counts this much more than its ground distance.
constexpr float kFenwuHeightWeight = 1.33f;
// Her priority classes: her skills, and the barrel.
constexpr int32_t kFenwuSkillPriority = 8;
constexpr int32_t kBarrelPriority = 0;
// The code that means "the step's own command".
constexpr int32_t kFenwuStepCommand = 175;
// Her call at a point: its order and the happening the NPCs hear.
constexpr int32_t kCallOrder = 94;
constexpr uint32_t kCallHeard = 14;
// Hiding in a barrel.
constexpr int32_t kInBarrelAction = 99;
constexpr int32_t kDyingInBarrel = 239;
constexpr int32_t kDeadInBarrel = 210;
constexpr uint32_t kBarrelIdleParameter = 12;
// Hits: with a blow, without one, a change of health.
constexpr int32_t kHitWithBlow = 45;
constexpr int32_t kHitWithoutBlow = 47;
constexpr int32_t kHealthChange = 60;
// The lines she says when hit in the barrel, hurt and dying.
constexpr uint16_t kLineHurt = 2;
constexpr uint16_t kLineDying = 7;
constexpr uint8_t kFenwuAnyVariant = 255;
// The companion called back and received.
constexpr int32_t kReceiveCommand = 139;
constexpr int32_t kCallCompanionCommand = 140;
constexpr int32_t kCompanionCallOrder = 127;
constexpr int32_t kReceiveOrder = 98;
// Her throws, sending the companion, the pick-ups and the barrel, by step command and order.
constexpr int32_t kLuminaCommand = 136;
constexpr int32_t kPeanutCommand = 137;
constexpr int32_t kSendCommand = 138;
constexpr int32_t kEnterBarrelCommand = 145;
constexpr int32_t kLeaveBarrelCommand = 146;
// The kinds 95, 96, 39 and 183 are also handed to PlayAnimation as animation numbers, so they
// cannot be renumbered on their own. 238 is not one of these: entering the barrel plays animation
// 99.
constexpr int32_t kLuminaOrder = 95;
constexpr int32_t kPeanutOrder = 96;
constexpr int32_t kSendOrder = 97;
constexpr int32_t kPickUpOrder = 39;
constexpr int32_t kPickUpLyingOrder = 183;
constexpr int32_t kEnterBarrelOrder = 238;
constexpr int32_t kLeaveBarrelOrder = 100;
constexpr int32_t kLyingStunned = 271;
// Lying stunned, with the companion and without it.
constexpr uint32_t kStunnedWithCompanion = 30;
constexpr uint32_t kStunnedAlone = 81;
// Held on its last frame while she lies.
constexpr uint32_t kStunnedParameter = 12;
// A posture requirement with this bit wants her standing (out of the barrel).
constexpr uint32_t kNeedsStanding = 0x001;

bool IsFenwuTargetActive(const MWElement* target)
{
    return target != nullptr && target->active != 0;
}

} // namespace

MWFenwu::MWFenwu() : MWElementActorPC(MWElementKind::kFenwu)
{
    TakeProfile(kProfileId);
    // Her shots only sting: every hit takes one point and makes the NPC look.
    if (weapon != nullptr) weapon->dealsBlows = 1;
}

uint16_t MWFenwu::GetVoiceCooldown(uint16_t)
{
    // She has no voice line of her own.
    return kOwnLineCooldown;
}

// ---------------------------------------------------------------------------------------------
// Save record

bool MWFenwu::Serialize(VCFile& file)
{
    // One path both reads and writes, so the order here is the record's layout: the three fields,
    // the barrel reference, the marker, then the base class's part. A failure on the way returns
    // before the base part is touched.
    MWSaveRecord record(file, kFenwuSource);
    record.Field(companionPresent).Field(luminaDoseCount).Field(peanutCount);
    if (!record.Ok()) return false;
    // The reference goes through a plain MWElement pointer, and barrel is assigned only when
    // reading; writing leaves it as it was.
    MWElement* hiding = barrel;
    if (!SerializeElementRef(file, hiding)) return false;
    // A reference to something that is not an object cannot be her barrel.
    if (file.IsReading()) barrel = dynamic_cast<MWElementObject*>(hiding);
    if (!record.EndWithMarker()) return false;
    return MWElementActorPC::Serialize(file);
}

// ---------------------------------------------------------------------------------------------
// Taking steps

int32_t MWFenwu::OrderPriority(const MWSequenceElement* step)
{
    // A priority set on the step itself wins; the classes below are for steps that leave the
    // choice to the actor. Commands 134 to 140 get 8, 145 and 146 get 0, and the pick-ups 143 and
    // 144 get whatever the base class gives.
    if (step->priority != S::kPriorityByActor) return step->priority;
    if (step->command >= 134 && step->command <= 140) return kFenwuSkillPriority;
    if (step->command == 145 || step->command == 146) return kBarrelPriority;
    return MWElementActorPC::OrderPriority(step);
}

// Ends a step at once when the level has not given her the ability it needs.
bool MWFenwu::AcceptSequence(MWSequenceElement* step)
{
    // 0 stands for "needs no ability", which works because hers are numbered 2 to 5. Calling the
    // companion back and receiving it (135, 139, 140) stay at 0, so they are not refused here even
    // when she cannot send it.
    size_t ability = 0;
    switch (step->command) {
    case 134: ability = kCallAbility; break;
    case 136: ability = kLuminaAbility; break;
    case 137: ability = kPeanutAbility; break;
    case 138: ability = kSendAbility; break;
    default: break;
    }
    if (ability != 0 && abilityAvailable[ability] == 0) {
        step->SetState(S::kEnded, S::kCarryToNextGroup);
        return false;
    }
    return MWElementActorPC::AcceptSequence(step);
}

void MWFenwu::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                   uint32_t& postureCode, uint32_t& stanceCode)
{
    // Commands that need her standing ask for posture 0x4001, whose lowest bit is kNeedsStanding:
    // given from inside a barrel, they make her climb out first. 0x4020 for command 140 lacks that
    // bit, so it does not.
    switch (step->command) {
    case 134:
    case 136:
    case 137:
    case 138:
    case 145:
        stateCode = 0x2001;
        postureCode = 0x4001;
        break;
    // The caller's codes are left as they came in.
    case 135:
    case 139:
    case 146: break;
    case 140:
        stateCode = 0x2001;
        postureCode = 0x4020;
        break;
    default: MWElementActorPC::GetOrderRequirements(step, stateCode, postureCode, stanceCode);
    }
}

bool MWFenwu::CheckStateRequirement(uint32_t code, MWSequenceElement* step)
{
    // While she waits the requirement code is not looked at and the command alone decides: 140
    // passes, but 136 fails, so no lumina dose is thrown until her state leaves 9.
    if (actorState != kStateWaiting) return MWElementActorPC::CheckStateRequirement(code, step);
    // While she waits for the companion only hits and the companion's return reach her.
    switch (step->command) {
    case 47:
    case 60:
    case 69:
    case 139:
    case 140: return true;
    default: return false;
    }
}

bool MWFenwu::CheckPostureRequirement(uint32_t code, MWSequenceElement* step)
{
    if (sprite->posture != kPostureBarrel)
        return MWElementActorPC::CheckPostureRequirement(code, step);
    // A step that wants her standing gets her out of the barrel first.
    if ((code & kNeedsStanding) != 0) {
        // The leaving order is added to the very step that wanted her standing. A throw, command
        // 136, can therefore carry a leave-barrel order, which is why ExecuteLeaveBarrelOrder does
        // not ask for command 146.
        StartAction(step, kLeaveBarrelCommand);
        step->acceptPosture = 0;
    }
    return true;
}

void MWFenwu::SetStunLevel(uint16_t value, bool keep)
{
    MWElementActorPC::SetStunLevel(value, keep);
    // The level the base settled on: a held body keeps a floor, a high bit clears it.
    if (stunLevel == 0 && companionPresent == 0) {
        // Coming to, she goes back to waiting for the companion.
        SetPostureAndState(0, kStateWaiting);
        // State 9 and this action code go together: the state limits which steps reach her, and
        // the code makes ExecuteOrder play the waiting animation when there is no order.
        actionCode = kWaitingAction;
    }
}

// ---------------------------------------------------------------------------------------------
// Targets

bool MWFenwu::IsInThrowRange(const MWSequenceElement& step, float rangeSquared)
{
    // Measured from her eyes, with the limit itself still in range. At eye height, a point 200
    // away along y counts as 266, or 70756 squared: within the lumina range but beyond the
    // peanut's 53176. The same 200 along x gives 40000 and is in range for both.
    MWVector3D eye;
    GetEyePoint(eye);
    const float dx = step.point3D.x - eye.x;
    const float dy = (step.point3D.y - eye.y) * kFenwuHeightWeight;
    const float dz = step.point3D.z - eye.z;
    return dx * dx + dy * dy + dz * dz <= rangeSquared;
}

// Tells whether the step can be done now. The execute methods ask again on an order's first pass,
// because stocks, targets and the barrel may have changed since the step was made.
bool MWFenwu::CanActOnTarget(MWSequenceElement* step, bool checkReach)
{
    if (step == nullptr) return false;
    // Stunned or dead, she still takes steps whose own priority is 5 or less.
    if ((stunned != 0 || sprite->posture == MWPositionInterface::kPostureDead) &&
        step->priority > 5)
        return false;
    // Compares the larger of the two differences, not the straight distance: 39 by 39 is within
    // reach, 40 by 0 is not. Without checkReach every distance passes, but the target is still
    // dereferenced, so it must be tested for null first.
    const auto reached = [&](const MWElement& target) {
        const VCGeoPoint2D& a = target.sprite->groundPoint;
        const VCGeoPoint2D& b = sprite->groundPoint;
        return !checkReach || std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) < kFenwuReach;
    };
    MWElement* target = step->target;
    switch (step->command) {
    case 136:
        return abilityAvailable[kLuminaAbility] != 0 && luminaDoseCount >= 1 &&
               IsInThrowRange(*step, kLuminaRangeSquared);
    case 137:
        return abilityAvailable[kPeanutAbility] != 0 && peanutCount >= 1 &&
               IsInThrowRange(*step, kPeanutRangeSquared);
    case 138: {
        if (abilityAvailable[kSendAbility] == 0) return false;
        // The companion goes for nothing inside a building.
        const auto* actor = dynamic_cast<const MWElementActor*>(target);
        if (actor != nullptr && !actor->IsActiveOutsideBuilding()) return false;
        // No target at all is accepted, so the companion can be sent to a bare point; a target
        // that is not an actor must be active.
        if (actor == nullptr && target != nullptr && !IsFenwuTargetActive(target)) return false;
        return companionPresent != 0;
    }
    case 143:
    case 144: return IsFenwuTargetActive(target) && reached(*target);
    // She must not have a barrel yet. ExecuteEnterBarrelOrder therefore asks this before it sets
    // barrel, and only on the order's first pass.
    case 145: return barrel == nullptr && target != nullptr && reached(*target);
    case 146: return barrel != nullptr;
    default: return MWElementActorPC::CanActOnTarget(step, checkReach);
    }
}

// ---------------------------------------------------------------------------------------------
// Orders

void MWFenwu::StartAction(MWSequenceElement* step, int32_t code)
{
    // 175 stands for the step's own command; any other code overrides it, as when
    // CheckPostureRequirement passes 146 for a step of another command. The base class is given
    // the untranslated code.
    const int32_t command = code == kFenwuStepCommand ? step->command : code;
    switch (command) {
    case 134: {
        auto* order = new MWOrder;
        order->kind = kCallOrder;
        order->point = step->point;
        step->AddOrder(order);
        return;
    }
    case 135:
    case kCallCompanionCommand: {
        auto* order = new MWOrder;
        order->kind = kCompanionCallOrder;
        order->flagC = 0;
        step->AddOrder(order);
        return;
    }
    case kReceiveCommand: {
        auto* order = new MWOrder;
        order->kind = kReceiveOrder;
        order->flagC = 0;
        step->AddOrder(order);
        // Only the wanted direction is set here; ExecuteReceiveOrder turns her towards it with
        // TurnStep.
        if (companion != nullptr) {
            const VCGeoPoint2D& own = sprite->groundPoint;
            const VCGeoPoint2D& at = companion->sprite->groundPoint;
            sprite->targetDirection = static_cast<uint16_t>(
                VCGeoVector2D(at.x - own.x, at.y - own.y).GetDirection16(1.0f));
        }
        return;
    }
    case kLuminaCommand:
    case kPeanutCommand: {
        auto* order = new MWOrder;
        order->kind = command == kLuminaCommand ? kLuminaOrder : kPeanutOrder;
        step->AddOrder(order);
        return;
    }
    // This may end the step without adding an order, when the companion has no room to be let go.
    case kSendCommand: StartSending(step); return;
    case 143:
    case 144: {
        auto* order = new MWOrder;
        const bool lying = sprite->posture == MWPositionInterface::kPostureLying;
        order->kind = lying ? kPickUpLyingOrder : kPickUpOrder;
        step->AddOrder(order);
        return;
    }
    case kEnterBarrelCommand: {
        auto* order = new MWOrder;
        order->kind = kEnterBarrelOrder;
        order->target = step->target;
        if (step->target != nullptr) order->point = step->target->sprite->groundPoint;
        step->AddOrder(order);
        return;
    }
    case kLeaveBarrelCommand: StartLeavingBarrel(step); return;
    case kHitWithBlow:
    case kHitWithoutBlow:
    case kHealthChange:
        // Both tests matter: the posture says she is hiding, and ShakeBarrel dereferences barrel
        // without a test of its own. A change of health only shakes the barrel. Hit 47 also turns
        // her towards the step's point and makes her speak; hit 45 does neither, though both take
        // health.
        if (sprite->posture == kPostureBarrel && barrel != nullptr) {
            if (command == kHealthChange) {
                ShakeBarrel();
                return;
            }
            if (command == kHitWithoutBlow) TurnTowards(nullptr, step->point);
            TakeBarrelHit(*step, command == kHitWithoutBlow);
            return;
        }
        MWElementActorPC::StartAction(step, code);
        return;
    default: MWElementActorPC::StartAction(step, code);
    }
}

// Without an order her action code selects the branch, so waiting (1), hiding (99), dying in the
// barrel (239) and lying stunned (271) go on between orders. Order kinds and action codes
// therefore share one set of numbers.
int32_t MWFenwu::ExecuteOrder(MWOrder* order)
{
    const int32_t kind = order != nullptr ? order->kind : actionCode;
    switch (kind) {
    case kCallOrder:
    case kCompanionCallOrder: return ExecuteCallOrder(order, kind);
    case kWaitingAction: {
        const int32_t status = sprite->PlayAnimation(order, kWaitingAction, 0, false);
        if (status == kStatusStarted) SetPostureAndState(0, kStateWaiting);
        return status;
    }
    case kReceiveOrder: return ExecuteReceiveOrder(order);
    case kLuminaOrder:
    case kPeanutOrder: return ExecuteThrowOrder(order, kind);
    case kSendOrder: return ExecuteSendOrder(order);
    case kPickUpOrder:
    case kPickUpLyingOrder: return ExecutePickUpOrder(order, kind);
    case kEnterBarrelOrder: return ExecuteEnterBarrelOrder(order);
    case kLeaveBarrelOrder: return ExecuteLeaveBarrelOrder(order);
    case kLyingStunned: {
        // Chosen anew on each pass, so the animation follows companionPresent if that changes
        // while she lies.
        const uint32_t animation = companionPresent != 0 ? kStunnedWithCompanion : kStunnedAlone;
        const int32_t status = sprite->PlayAnimation(order, animation, kStunnedParameter, false);
        if (status == kStatusStarted) SetPostureAndState(MWPositionInterface::kPostureLying, 0);
        return status;
    }
    case kInBarrelAction: {
        const int32_t status =
            sprite->PlayAnimation(order, kInBarrelAction, kBarrelIdleParameter, false);
        if (status == kStatusStarted) SetPostureAndState(kPostureBarrel, 0);
        return status;
    }
    case kDyingInBarrel: {
        // Played through once: held on its last frame it would never end, and she never died.
        const int32_t status = sprite->PlayAnimation(order, kInBarrelAction, 0, false);
        if (status == kStatusStarted) SetPostureAndState(MWPositionInterface::kPostureDead, 0);
        if (status == kStatusDone) {
            // Dead, whether or not the animation came round once.
            SetPostureAndState(MWPositionInterface::kPostureDead, 0);
            // No case here takes 210, so from now on the base class handles her and this branch is
            // not entered again.
            actionCode = kDeadInBarrel;
            OnDeath();
        }
        return status;
    }
    default: return MWElementActorPC::ExecuteOrder(order);
    }
}

// Skips the walk and the enter order. barrel has to be set before StandAtBarrel, which reads its
// position; a null hiding place changes nothing.
void MWFenwu::PutInBarrel(MWElementObject* hidingPlace)
{
    if (hidingPlace == nullptr) return;
    SetPostureAndState(kPostureBarrel, 0);
    barrel = hidingPlace;
    StandAtBarrel();
    actionCode = kInBarrelAction;
    sprite->SetAnimationRow(kInBarrelAction, sprite->direction);
}

// The shout is the same for both kinds: at the loop status the NPCs hear happening 14 at her
// place. They differ in how she is left, since only the companion call (127) puts her into
// waiting.
int32_t MWFenwu::ExecuteCallOrder(MWOrder* order, int32_t kind)
{
    const int32_t status = sprite->PlayAnimation(order, static_cast<uint32_t>(kind), 0, false);
    if (status == kStatusAtLoop) {
        MWLocation place;
        sprite->GetLocation(place);
        BroadcastEventToNPCs(kCallHeard, place, sprite->worldPoint.z, nullptr);
        return kStatusAtLoop;
    }
    if (status == kStatusStarted) {
        if (kind == kCompanionCallOrder) {
            // Calling the companion, she waits for it to come.
            SetPostureAndState(0, kStateWaiting);
            actionCode = kWaitingAction;
        } else {
            SetPostureAndState(0, 0);
        }
    }
    return status;
}

// Takes the companion back: it becomes inactive as companionPresent becomes 1, the reverse of
// ReleaseCompanion.
int32_t MWFenwu::ExecuteReceiveOrder(MWOrder* order)
{
    if (newOrder != 0 && companionPresent != 0) return kStatusDone;
    sprite->TurnStep();
    const int32_t status = sprite->PlayAnimation(order, kReceiveOrder, 0, false);
    if (status == kStatusStarted) {
        companionPresent = 1;
        if (companion != nullptr) companion->active = 0;
        SetPostureAndState(0, 0);
    }
    // companionPresent is already 1 by now, so clearing the stun does not send her back into
    // waiting through SetStunLevel. Posture, state and action code are then all reset to 0, which
    // frees her for ordinary steps.
    if (status == kStatusDone) {
        if (stunLevel != 0) {
            SetStunLevel(0, false);
            rememberedActionMode = 0;
        }
        SetPostureAndState(0, 0);
        actionCode = 0;
    }
    return status;
}

// Needs barrel set, since it shakes it; StartAction tests that before calling.
void MWFenwu::TakeBarrelHit(const MWSequenceElement& step, bool speaks)
{
    auto damage = static_cast<int16_t>(step.valueA);
    // While the setting flag is on, or for a negative value, health stays as it is, but the number
    // is still shown. Otherwise the damage is cut to what was left: with 30 health a hit of 50
    // shows 30 and leaves 0.
    if (!GetSettingFlag() && damage >= 0) {
        if (health > damage) {
            health = static_cast<int16_t>(health - damage);
        } else {
            // The whole of what was left is what the hit took.
            damage = health;
            health = 0;
        }
    }
    if (MWEngine* engine = MWEngine::Instance())
        engine->titBits.Add(MWVector3D(0.0f, -50.0f, 1.0f), 0, 3, this,
                            static_cast<uint16_t>(damage), nullptr, false, 0);
    ShakeBarrel();
    // Flag 2 cuts her running speech but does not skip the cooldown, so a second hurt line within
    // 25 ticks stays unsaid. The player's chatter level can silence it too: the hurt line is
    // refused at levels 0 to 2, the dying line only at 0.
    if (speaks) SayVoiceLine(health > 0 ? kLineHurt : kLineDying, 2, kFenwuAnyVariant);
    if (health <= 0) {
        OnDeath();
        // With no order running, ExecuteOrder finds this code and plays the death inside the
        // barrel.
        actionCode = kDyingInBarrel;
    }
}

// It is her sprite that moves, not the barrel: she is put at the barrel's ground point plus her
// attach offset plus a step of length 1 in one of 16 random directions. barrel must not be null.
void MWFenwu::ShakeBarrel()
{
    VCGeoVector2D shake;
    shake.SetDirection16(ShellRand() & 15, 1.0f);
    const VCGeoPoint2D attach = GetAttachPoint();
    const VCGeoPoint2D& own = sprite->groundPoint;
    const VCGeoPoint2D& at = barrel->sprite->groundPoint;
    sprite->SetPosition(
        VCGeoPoint2D(at.x + (attach.x - own.x) + shake.x, at.y + (attach.y - own.y) + shake.y));
    sprite->Update();
}
