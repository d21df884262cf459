/*
 * Loads, animates and saves the level's targets, and turns what happens to them into script
 * events. The level record gives position, action flags and script class; after that a target is
 * driven by steps that reach AcceptSequence, by the player through CanPerformAction,
 * GetCursorEvent and PerformAction, and by the static blast and gaze sweeps. A click raises no
 * event at once: PerformAction queues a click step behind the walk, and the script hears of it
 * when that step comes back to AcceptSequence. The targets share the registry gTargets and one
 * cursor record.
 */
#include "Elements/MWElementTarget.h"

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Common/GameSettings.h"
#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementKind.h"
#include "Platform/Shell.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "ScriptAPI/CurrentScriptElement.h"
#include "ScriptAPI/ScriptEventCall.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"
#include "World/MWSightObstacle.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kElementTargetSource = "code/Game/Elements/MWElementTarget.cpp";

constexpr int32_t kAnimationModeOnce = 0;
constexpr int32_t kAnimationModeHeld = 8;
// The click on a target, carried out by the target itself.
constexpr int32_t kClickCommand = 172;
// The hot point whose distance from the position the knife is picked up from.
constexpr uint32_t kPickUpAnimation = 40;
constexpr int32_t kMoveWalk = 3;
constexpr int32_t kMoveRun = 5;
constexpr uint32_t kRunFlag = 0x8;
// The planned-action icon over the target.
constexpr uint32_t kPlanIconKind = 2;
constexpr uint16_t kPlanIconValue = 22;
// The last animation number the level start looks at.
constexpr uint32_t kLastAnimation = MWSprite::kAnimationCount - 1;

// With any value but 1, LoadFromLevel binds no class and RaiseScriptEvent raises nothing, while
// steps are still marked done.
bool ScriptsOn() { return GameSettings::Current().scriptOptions == 1; }

} // namespace

// Holds plain pointers and owns nothing: each target enters itself when constructed and takes
// itself out when destroyed.
std::vector<MWElementTarget*> MWElementTarget::gTargets;
uint8_t MWElementTarget::gTargetsChanged = 0;
std::unique_ptr<MWElementEvent> MWElementTarget::gSharedCursor;

// The base constructor must already have made the sprite, since the body writes to it at once.
MWElementTarget::MWElementTarget()
{
    kind = MWElementKind::kTarget;
    sprite->direction = 0;
    sprite->targetDirection = 0;
    sprite->currentRow = 0;
    gTargets.push_back(this);
    gTargetsChanged = 1;
}

// The last target to go also frees the cursor record, so a pointer from GetCursorEvent must not be
// kept beyond that.
MWElementTarget::~MWElementTarget()
{
    std::erase(gTargets, this);
    gTargetsChanged = 1;
    if (gTargets.empty()) gSharedCursor.reset();
}

// ---------------------------------------------------------------------------------------------
// Level record

uint32_t MWElementTarget::LoadFromLevel(VCFile& file)
{
    // The effect's record comes first, and its 0 means failure, so the target's own part is read
    // only behind a usable one.
    const uint32_t effectBytes = MWElementFX::LoadFromLevel(file);
    if (effectBytes == 0) return 0;
    sprite->UpdateTopLeft();
    if (!ReadPlacement(file)) return 0;

    MWRecordReader reader(file);
    uint16_t length = 0;
    if (!reader.Read(targetFlags) || !reader.Read(length)) return 0;
    // Longer names do not belong to this format; a length past the payload is no record.
    if (length > kMaxClassName || length > MWRecordReader::BytesLeft(file)) return 0;
    // Reached only with a length within both limits, so the allocation stays small and the read
    // stays inside the file.
    std::string className(length, '\0');
    if (!reader.ReadBytes(className.data(), length)) return 0;

    if (ScriptsOn()) {
        // A name that cannot be bound is only reported: the target still loads, and script points
        // at it either way.
        if (!Bind(className)) ReportMessage(1, kElementTargetSource, __LINE__, kMissingClass);
        script = this;
    }

    // Start with the first animation the sprite has; the search ends at the table's last entry,
    // and without any row there nothing plays.
    auto first = static_cast<uint32_t>(std::max(animation, 0));
    while (first < kLastAnimation && sprite->firstRows[first] == MWSprite::kNoRow) ++first;
    // With rows only for animations 3 and 7, the search passes 0, 1 and 2 and stops at 3.
    animation = static_cast<int32_t>(first);
    // The 16 own bytes are five 2-byte placement fields, 4 bytes of flags and 2 of name length; a
    // 5-byte class name thus adds 21 to the effect's bytes.
    return effectBytes + kOwnRecordBytes + length;
}

// Consumes the placement in file order and fails only when bytes are missing or the sector
// reference cannot be read. A target on no proper motion area is reported but still placed.
bool MWElementTarget::ReadPlacement(VCFile& file)
{
    MWRecordReader reader(file);
    int16_t x = 0, y = 0;
    uint16_t layer = 0;
    if (!reader.Read(x) || !reader.Read(y) || !reader.Read(layer)) return false;
    sprite->SetPosition(VCGeoPoint2D(x, y));
    sprite->layer = layer;

    MWSector* area = nullptr;
    if (MWRecordReader::BytesLeft(file) < sizeof(uint16_t)) return false;
    if (grid != nullptr) {
        if (!grid->SerializeSectorRef(file, area)) return false;
    } else {
        // Without a grid the sector id cannot be resolved, but its two bytes must still be
        // consumed, or the view area would be read from the wrong place.
        uint16_t none = 0;
        if (!reader.Read(none)) return false;
    }
    sprite->motionArea = area;
    // Both low bits of kindBits have to be set; an area with only one of them is reported just
    // like no area.
    if (area == nullptr || (area->kindBits & 3) != 3)
        ReportMessage(1, kElementTargetSource, __LINE__,
                      "VERBOTEN : Target not lying on motion area (%f,%f) !",
                      double(sprite->groundPoint.x), double(sprite->groundPoint.y));

    uint16_t viewArea = 0;
    if (!reader.Read(viewArea)) return false;
    PlaceOnViewArea(viewArea);
    sprite->Update();
    return true;
}

// Index 0 is the regular case of no view area. For other indices problems are only reported: an
// obstacle that exists is set on the sprite even when its flag 4 is missing or its box does not
// contain the ground point.
void MWElementTarget::PlaceOnViewArea(uint16_t index)
{
    if (index == 0) return;
    MWSightObstacle* obstacle = nullptr;
    if (grid != nullptr && index < grid->GetSightObstacleTable().size())
        obstacle = grid->GetSightObstacleTable()[index];
    // A copy, so the box check and the messages use the point as it was before SetViewArea.
    const VCGeoPoint2D ground = sprite->groundPoint;
    if (obstacle == nullptr || (obstacle->flags & 4) == 0)
        ReportMessage(1, kElementTargetSource, __LINE__,
                      "VERBOTEN : Target not lying on view area (%f,%f) !", double(ground.x),
                      double(ground.y));
    // An index past the grid's table is no view area at all.
    if (obstacle == nullptr) return;
    sprite->SetViewArea(obstacle);
    const VCGeoBoundingBox2D& box =
        obstacle->drawnTopBox.IsValid() ? obstacle->drawnTopBox : obstacle->groundBox;
    if (!box.Contains(ground))
        ReportMessage(1, kElementTargetSource, __LINE__,
                      "VERBOTEN : Target lying on wrong view area (%f,%f) !", double(ground.x),
                      double(ground.y));
}

// ---------------------------------------------------------------------------------------------
// Tick and steps

bool MWElementTarget::Update()
{
    // An inactive target keeps its animation where it stands; the answer is true on every path.
    if (active == 0) return true;
    // A sprite without any animation plays nothing.
    if (sprite->GetAnimationRow(static_cast<uint32_t>(animation), 0) == nullptr) return true;
    sprite->AdvanceAnimation(animationMode);
    return true;
}

// The scope object lives until the function returns, so this target is the current script element
// for the whole of raise(). Script code may run inside this call, so callers must expect changed
// state afterwards.
template <typename Raise>
void MWElementTarget::RaiseScriptEvent(Raise raise)
{
    if (!ScriptsOn()) return;
    CurrentScriptElement::Scope scope(this);
    raise();
}

// A step whose flag the target lacks is left untouched, with no event and no change of state. With
// the flag set, the step is marked done after the event, whatever the event answers and even when
// scripts are off.
void MWElementTarget::AcceptAction(MWSequenceElement* step, uint32_t flag,
                                   int32_t (IElementTargetScript::*raise)(int32_t))
{
    if ((targetFlags & flag) == 0) return;
    // The target runs these steps itself, so step->target is the other party, whose handle the
    // script receives as the cause.
    const int32_t cause = ScriptEventCall::HandleOf(step->target);
    RaiseScriptEvent([&] { (this->*raise)(cause); });
    step->SetState(MWSequenceElement::kDone, 0);
}

// The step carries the animation number in its count field. A negative or missing animation
// returns early, yet AcceptSequence marks the step done all the same, so a sequence does not wait
// on it.
void MWElementTarget::PlayStepAnimation(MWSequenceElement* step)
{
    // An animation the sprite has no row for leaves the one playing as it was.
    const int32_t wanted = step->count;
    if (wanted < 0 || sprite->GetAnimationRow(static_cast<uint32_t>(wanted), 0) == nullptr) return;
    animation = wanted;
    animationMode =
        step->command == MWStepCommand::kAnimationOnce ? kAnimationModeOnce : kAnimationModeHeld;
    sprite->SetAnimationRow(static_cast<uint32_t>(wanted), sprite->direction);
    // Clears a freeze left by an earlier animation, which would otherwise hold the new row still.
    sprite->FreezeAnimation(false);
}

// Animation and click steps are marked done at once, action steps only when their flag is set, and
// commands without a case are left alone. The answer is true throughout, so it does not tell
// whether the step was taken.
bool MWElementTarget::AcceptSequence(MWSequenceElement* step)
{
    switch (step->command) {
    case MWStepCommand::kAnimationOnce:
    case MWStepCommand::kAnimationOnTarget:
        PlayStepAnimation(step);
        step->SetState(MWSequenceElement::kDone, 0);
        break;
    case MWStepCommand::kHit:
    case MWStepCommand::kHit46:
        AcceptAction(step, kFlagHit, &IElementTargetScript::RaiseHit);
        break;
    // The command names do not reveal the event: kHitWithoutBlow raises Shooted, kHit48 Stabbed
    // and kHitWithoutBlow49 Dagger.
    case MWStepCommand::kHitWithoutBlow:
        AcceptAction(step, kFlagShoot, &IElementTargetScript::RaiseShooted);
        break;
    case MWStepCommand::kHit48:
        AcceptAction(step, kFlagStab, &IElementTargetScript::RaiseStabbed);
        break;
    case MWStepCommand::kHitWithoutBlow49:
        AcceptAction(step, kFlagDagger, &IElementTargetScript::RaiseDagger);
        break;
    // No flag is tested here: PerformAction has already done so, and a knife pick-up queues this
    // click even on a target without kFlagClick.
    case kClickCommand: {
        const int32_t cause = ScriptEventCall::HandleOf(step->target);
        RaiseScriptEvent([&] { RaiseClicked(cause); });
        step->SetState(MWSequenceElement::kDone, 0);
        break;
    }
    default: break;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Actions of the posse

uint16_t MWElementTarget::GetUnwantedBit(const MWElement* element)
{
    if (element == nullptr) return 0;
    switch (element->kind) {
    case MWElementKind::kBrannock: return 1;
    case MWElementKind::kHollis: return 2;
    case MWElementKind::kParson: return 4;
    case MWElementKind::kOpal: return 8;
    case MWElementKind::kOlmedo: return 16;
    case MWElementKind::kFenwu: return 32;
    default: return 0;
    }
}

void MWElementTarget::SetUnwantedPC(const MWElementActorPC* character)
{
    // Bits only accumulate: Brannock (1) and then Opal (8) give 9, and naming the same character
    // twice changes nothing.
    unwantedMask = static_cast<uint16_t>(unwantedMask | GetUnwantedBit(character));
}

void MWElementTarget::AttachProjectile(MWElement* projectile)
{
    // The target does not own the projectile. Replacing it or passing null does not make the
    // earlier one active again.
    stuckProjectile = projectile;
    if (projectile != nullptr) projectile->active = 0;
}

// Tests flags and character first, then whether the point hits a visible pixel. Only action types
// 1 and 2 look at the unwanted mask, so a character forbidden to click can still shoot or hit the
// target.
bool MWElementTarget::CanPerformAction(const VCGeoPoint2D& point, MWElementActor* actor,
                                       int actionType)
{
    if (active == 0 || actor == nullptr) return false;
    const bool brannock = actor->kind == MWElementKind::kBrannock;
    uint32_t needed = 0;
    switch (actionType) {
    case 1:
    case 2: {
        // A stuck knife lets Brannock click a target without kFlagClick, but the unwanted mask
        // still applies to him.
        const bool knifeToPick = brannock && stuckProjectile != nullptr;
        if ((targetFlags & kFlagClick) == 0 && !knifeToPick) return false;
        if ((unwantedMask & GetUnwantedBit(actor)) != 0) return false;
        return HitsVisiblePixel(point);
    }
    case 3: needed = kFlagShoot; break;
    case 5:
        if (!brannock) return false;
        needed = kFlagStab;
        break;
    case 6: needed = kFlagHit; break;
    case 7: needed = kFlagDagger; break;
    default: return false;
    }
    return (targetFlags & needed) != 0 && HitsVisiblePixel(point);
}

// Null means that the target offers no cursor. The record is shared, so the next call on any
// target overwrites it. Asking can also change the target, because a knife that Brannock has back
// is forgotten here.
MWElementEvent* MWElementTarget::GetCursorEvent(MWElementActor*)
{
    if (gSharedCursor == nullptr) gSharedCursor = std::make_unique<MWElementEvent>();
    if (stuckProjectile == nullptr) {
        if ((targetFlags & kFlagClick) == 0) return nullptr;
        gSharedCursor->SetCursor(kCursorClick, this, nullptr);
        return gSharedCursor.get();
    }
    const MWEngine* engine = MWEngine::Instance();
    const MWBrannock* brannock = engine != nullptr ? engine->brannock : nullptr;
    // Without an engine or a Brannock the knife counts as still stuck, and the pick-up cursor is
    // shown.
    if (brannock == nullptr || !brannock->HasThrowingWeapon()) {
        gSharedCursor->SetCursor(kCursorPickKnifeUp, this, nullptr);
        return gSharedCursor.get();
    }
    // He has his knife back: the one that stuck here is gone.
    stuckProjectile = nullptr;
    return nullptr;
}

void MWElementTarget::PerformAction(uint16_t, const VCGeoPoint2D& point, uint32_t flags,
                                    MWElementActor* actor)
{
    GameInput now;
    PerformAction(now, point, flags, actor);
}

// With planMode set, the walk and the click are stored on the character as planned actions;
// otherwise the character sets off now with the same actions appended. Neither the unwanted mask
// nor the clicked pixel is tested here, so CanPerformAction has to be asked first.
void MWElementTarget::PerformAction(GameInput& input, const VCGeoPoint2D&, uint32_t flags,
                                    MWElementActor* actor)
{
    if (actor == nullptr || !MWElementKind::IsPlayerCharacter(actor->kind)) return;
    // Valid only behind the IsPlayerCharacter test above.
    auto* character = static_cast<MWElementActorPC*>(actor);
    const bool run = (flags & kRunFlag) != 0;
    const int32_t moveCode = run ? kMoveRun : kMoveWalk;
    // Outside planning, the run flag only switches the character to running; no new walk or click
    // is queued.
    if (run && input.planMode == 0) {
        character->SwitchToRunning();
        return;
    }
    const bool pickUp = actor->kind == MWElementKind::kBrannock && stuckProjectile != nullptr;
    if (!pickUp && (targetFlags & kFlagClick) == 0) return;
    const float distance = pickUp ? sprite->DistanceToHotPoint(kPickUpAnimation) : 0.0f;
    // The click (and the pick-up) follow the walk: the target clicks itself for the character.
    const auto appendActions = [&](MWSequence& sequence, uint16_t index) {
        auto* click = new MWSequenceElement;
        // The target runs the click with the character as the other party; in the pick-up below
        // the roles are reversed.
        click->SetTargetAction(index, kClickCommand, this, character, 0, 0.0f);
        click->AppendTo(sequence);
        if (!pickUp) return;
        auto* take = new MWSequenceElement;
        // Takes the index after the click: the planned joint action starts at 1, so the click gets
        // 1 and the pick-up 2.
        take->SetTargetAction(static_cast<uint16_t>(index + 1),
                              MWStepCommand::kBrannockPickDaggerUp, character, this, 0, 0.0f);
        take->AppendTo(sequence);
    };

    if (input.planMode != 0) {
        auto* plan = new MWSequence;
        auto* follow = new MWSequenceElement;
        follow->SetPointArea(1, MWStepCommand::kApproach, character, sprite->groundPoint,
                             sprite->layer, sprite->motionArea, moveCode, distance);
        follow->AppendTo(*plan);
        character->SetPlannedAction(plan);
        // The walk and the actions at the target are kept in two sequences, each numbered from 1.
        auto* joint = new MWSequence;
        appendActions(*joint, 1);
        character->SetPlannedJointAction(joint);
        if (MWEngine* engine = MWEngine::Instance())
            engine->titBits.Add(sprite->worldPoint, sprite->layer, kPlanIconKind, this,
                                kPlanIconValue, character, moveCode == kMoveRun,
                                sprite->displayLayer);
        // Cleared once used, so that the next command through the same record is not planned too.
        input.planMode = 0;
        return;
    }

    character->WalkUpTo(*this, moveCode, distance, appendActions);
}

// ---------------------------------------------------------------------------------------------
// Blasts and gazes

bool MWElementTarget::IsWithin(const MWVector3D& point, uint16_t range) const
{
    const MWVector3D& at = sprite->worldPoint;
    const float dx = at.x - point.x, dy = at.y - point.y, dz = at.z - point.z;
    // Converted before squaring, because 65535 times 65535 does not fit a 32-bit int.
    const float reach = static_cast<float>(range);
    // An offset of (3, 4, 0) gives 25, which is outside range 5 but inside range 6; range 0
    // reaches nothing.
    return dx * dx + dy * dy + dz * dz < reach * reach;
}

// A null cause counts as no projectile and raises ReallyBlasted. Inactive targets are reached as
// well.
void MWElementTarget::BlastTargets(const MWVector3D& point, uint16_t range, MWElement* cause)
{
    const bool fromProjectile = cause != nullptr && MWElementKind::IsProjectile(cause->kind);
    // By index: a script may add targets while the events run.
    for (size_t i = 0; i < gTargets.size(); ++i) {
        // Fetched anew each round, since a target added by a script can move the vector's storage;
        // the new one is visited too.
        MWElementTarget* target = gTargets[i];
        if (!target->IsWithin(point, range)) continue;
        target->RaiseScriptEvent([&] {
            if (fromProjectile)
                target->RaiseBlasted(cause);
            else
                target->RaiseReallyBlasted(cause);
        });
    }
}

// Sweeps like BlastTargets, but raises the same event for every kind of cause.
void MWElementTarget::GazeTargets(const MWVector3D& point, uint16_t range, MWElement* cause)
{
    for (size_t i = 0; i < gTargets.size(); ++i)
        if (MWElementTarget* target = gTargets[i]; target->IsWithin(point, range))
            target->RaiseScriptEvent([&] { target->RaiseGazed(cause); });
}

// ---------------------------------------------------------------------------------------------
// Saves

bool MWElementTarget::Serialize(VCFile& file)
{
    // The order of these calls is the layout of the save and has to stay as it is. The target
    // flags are not in it; they come from the level record.
    MWSaveRecord record(file, kElementTargetSource);
    record.Field(animation).Field(animationMode).Field(unwantedMask);
    if (!record.Ok()) return false;
    if (!::SerializeElementRef(file, stuckProjectile)) return false;
    if (!VMCore::Serialize(file)) {
        ReportMessage(0, kElementTargetSource, __LINE__, "Serialize failed reason is %s",
                      file.GetErrorText().c_str());
        return false;
    }
    return MWElementFX::Serialize(file);
}
