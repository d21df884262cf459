// Brannock's action modes: the close-combat blow (3), the pocket watch laid as a lure (5), the
// stab or the girth cut (7) and the dagger throw (16), their hovers and their orders built on
// the shared handler rules.
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "World/MWEngine.h"
#include "World/MWEngineModeShares.h"
#include "World/MWEngineShared.h"

#include <algorithm>
#include <cmath>

namespace {

// Bits tested by mask in the record's mouseEvents, so other bits set there do not disturb the
// test.
constexpr uint16_t kDoubleClick = 0x08;
constexpr uint16_t kHeldButton = 0x40;
// The action types the targets answer: the blow, the stab, the throw (planning).
constexpr int kBlowType = 3;
constexpr int kStabType = 5;
constexpr int kThrowPlanType = 7;
// Cursors.
constexpr uint16_t kCursorBlow = MWCursorIds::kBlow;
constexpr uint16_t kCursorNoBlow = MWCursorIds::kNoBlow;
constexpr uint16_t kCursorStab = MWCursorIds::kStab;
constexpr uint16_t kCursorNoStab = MWCursorIds::kNoStab;
constexpr uint16_t kCursorThrow = MWCursorIds::kDagger;
constexpr uint16_t kCursorNoThrow = MWCursorIds::kNoDagger;
constexpr uint16_t kCursorWatch = MWCursorIds::kWatch;
constexpr uint16_t kCursorNoWatch = MWCursorIds::kNoWatch;
// The watch's delay cursors run from this one at level 0 to six past it.
constexpr uint16_t kCursorWatchLevel = MWCursorIds::kWatchLevel;
// The reach animations and the markers of the plans.
constexpr uint32_t kBlowAnimation = 36;
constexpr uint32_t kStabAnimation = 35;
constexpr uint32_t kWatchAnimation = 38;
constexpr uint16_t kMarkerBlow = 16;
constexpr uint16_t kMarkerStab = 5;
constexpr uint16_t kMarkerThrow = 6;
constexpr uint16_t kMarkerWatch = 13;
// The wheel sets the watch's level up to this; each level adds this many ticks of delay.
constexpr uint16_t kWatchLevelTop = MWCursorIds::kWatchLevelTop;
constexpr uint16_t kTicksPerWatchLevel = 125;
// The blow's parameters: Brannock's own, and any other member's.
constexpr uint16_t kBrannockBlow[2] = {5, 20};
// The blow step takes both numbers as they stand, the first as parameter a and the second as b.
constexpr uint16_t kOtherBlow[2] = {10, 25};
// Where an approach stops before a horse or a rider, and before a lying actor.
constexpr float kStopAtHorse = 30.0f;
// Being set last in the blow's order, this distance wins over the horse's when a target is both.
constexpr float kStopAtLying = 20.0f;
// The wait the stabbed target is held in, and its action code.
constexpr int32_t kWaitCount = 5;
constexpr int32_t kWaitGirth = 10;
constexpr int32_t kFromCommand = 185;
constexpr uint16_t kLineOrdered = 1;
constexpr uint8_t kNoVariant = 255;
// Actor state with the dagger drawn, and a posture in which he draws nothing.
constexpr int32_t kDaggerDrawn = 5;
constexpr int32_t kPostureNoDraw = 4;
// The throw's range bands (by day and by night) and the still passes after a throw.
constexpr float kDayNear = 230.6f;
// Width of the stretch over which the percentage climbs from 0 to 100: by day it ends at about
// 345.9, by night at about 172.95.
constexpr float kDayBand = 115.29999f;
constexpr float kNightNear = 115.3f;
constexpr float kNightBand = 57.649994f;
constexpr float kDepthRatio = 1.33f;
constexpr int32_t kStillAfterThrow = -100;
// A cancel ends his steps from this priority upward.
constexpr int32_t kCancelPriority = 8;

bool IsDouble(const GameInput& record) { return (record.mouseEvents & kDoubleClick) != 0; }
bool IsHeld(const GameInput& record) { return (record.mouseEvents & kHeldButton) != 0; }

// Orders and plans are handed over as sequences, so even a lone step is wrapped in one.
MWSequence* Single(MWSequenceElement* step) { return MWSequence::WithStep(step); }

// The step is addressed to the target, not to the attacker, so it is the victim who waits while
// the attacker's step follows.
MWSequenceElement* WaitStep(MWElement* target, int32_t count)
{
    auto* wait = new MWSequenceElement;
    wait->SetCodes(1, MWStepCommand::kWait, target, count, 0, kFromCommand, 0);
    return wait;
}

// The zero defaults serve the stab and the girth cut, which take no parameters; only the blow
// passes a and b.
MWSequenceElement* TargetStep(int32_t command, MWElement* actor, MWElement* target, uint16_t a = 0,
                              uint16_t b = 0)
{
    auto* step = new MWSequenceElement;
    step->SetTargetParams3(1, command, actor, target, a, b, 0);
    return step;
}

// True for a horse itself and for a human whose horse pointer is set, so a rider counts as well as
// his mount.
bool RidesOrIsHorse(const MWElement& target)
{
    if (dynamic_cast<const MWElementActorHorse*>(&target) != nullptr) return true;
    const auto* human = dynamic_cast<const MWElementActorHuman*>(&target);
    return human != nullptr && human->horse != nullptr;
}

bool LiesOnTheGround(const MWElement& target)
{
    // The cast comes first, so the sprite's posture is read for actors only; other elements count
    // as not lying.
    return dynamic_cast<const MWElementActor*>(&target) != nullptr &&
           target.sprite->posture == MWPositionInterface::kPostureLying;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The target rule of modes 3 and 7

MWElement* MWEngine::PickModeTarget(GameInput& record, const VCGeoPoint2D& point, int type)
{
    // A double click takes the target its first click stored, even if the pointer or the target
    // has moved since. With none stored it searches afresh like a single click.
    MWElement* target = IsDouble(record) ? doubleClickTarget : nullptr;
    if (target == nullptr) {
        target = FindTopmostTarget(point, FirstSelected(), type);
        doubleClickTarget = target;
    }
    if (target == nullptr) {
        // An empty pick also forgets the held target, so a button held over nothing does not carry
        // on with an earlier one.
        doubleClickTarget = nullptr;
        heldTarget = nullptr;
        return nullptr;
    }
    // A refusal looks to the callers like no target at all, and they give no order, but
    // doubleClickTarget stays stored for a following double click.
    if (IsHeld(record) && !TrackHeldTarget(target, record.planMode != 0, true)) return nullptr;
    return target;
}

// ---------------------------------------------------------------------------------------------
// Mode 3: the blow

void MWEngine::HoverCloseCombatMode(GameInput&, const VCGeoPoint2D& point)
{
    // The hover only shows a highlight and a cursor; it stores no target, and the click makes its
    // own search.
    MWElement* picked = nullptr;
    const bool found = PickElementType6(point, &picked);
    if (found) MWEngineShared::HighlightPerson(picked);
    cursorId = found ? kCursorBlow : kCursorNoBlow;
}

void MWEngine::ExecuteCloseCombatMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (brannock == nullptr) return;
    // The helper takes Brannock by reference, so the null check has to come before it. When it
    // returns true the click is used up and no new order is built.
    if (MWEngineShared::RunOnDoubleClick(record, *brannock)) return;
    MWElement* target = PickModeTarget(record, point, kBlowType);
    MWElementActorPC* actor = FirstSelected();
    if (target == nullptr || actor == nullptr) return;
    // The striker is the first selected member, who need not be Brannock, while the order's owner
    // is Brannock in either case. He strikes with 5 and 20, another member with 10 and 25.
    const uint16_t* blow = actor == brannock ? kBrannockBlow : kOtherBlow;
    ApproachOrder order;
    order.actor = actor;
    order.owner = brannock;
    order.target = target;
    order.action =
        Single(TargetStep(MWStepCommand::kCloseCombatStrike, actor, target, blow[0], blow[1]));
    order.animation = kBlowAnimation;
    order.forceFar = LiesOnTheGround(*target);
    // The order of these two tests matters: a horse lying on the ground first gets 30 and then 20.
    // A standing person on foot keeps the default distance of the order.
    if (RidesOrIsHorse(*target)) order.stoppingDistance = kStopAtHorse;
    if (LiesOnTheGround(*target)) order.stoppingDistance = kStopAtLying;
    MWEngineShared::ApproachAndMark(*this, record, order, kMarkerBlow);
}

void MWEngine::CancelBrannockMode(GameInput& record, const VCGeoPoint2D&)
{
    // While planning, the steps he is already carrying out are left alone; only the mode is
    // dropped, in the record and in the engine alike.
    if (record.planMode == 0 && brannock != nullptr) brannock->CancelSequence(kCancelPriority);
    record.actionMode = 0;
    currentActionMode = 0;
}

// ---------------------------------------------------------------------------------------------
// Mode 7: the stab, or the girth cut

void MWEngine::HoverDaggerMode(GameInput&, const VCGeoPoint2D& point)
{
    MWElement* picked = nullptr;
    const bool found = PickElementType5(point, &picked);
    if (found) MWEngineShared::HighlightPerson(picked);
    cursorId = found ? kCursorStab : kCursorNoStab;
}

void MWEngine::ExecuteDaggerMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (brannock == nullptr) return;
    if (MWEngineShared::RunOnDoubleClick(record, *brannock)) return;
    MWElement* target = PickModeTarget(record, point, kStabType);
    MWElementActorPC* actor = FirstSelected();
    if (target == nullptr || actor == nullptr) return;
    const bool planning = record.planMode != 0;
    // Only the horse element itself leads to the girth cut; a click that picks its rider leads to
    // the stab.
    const bool horse = dynamic_cast<MWElementActorHorse*>(target) != nullptr;
    auto* action = new MWSequence;
    if (horse) {
        // The horse stands still for the cut.
        if (planning) WaitStep(target, kWaitGirth)->AppendTo(*action);
        // Steps run in the order they are appended. Outside planning the horse's sequence holds
        // the cut alone; in a plan the wait of 10 comes before it.
        TargetStep(MWStepCommand::kBrannockCutGirth, actor, target)->AppendTo(*action);
    } else {
        // A person gets the wait in live play and in a plan alike, and it must be appended before
        // the stab to hold him for it.
        WaitStep(target, kWaitCount)->AppendTo(*action);
        TargetStep(MWStepCommand::kBrannockStab, actor, target)->AppendTo(*action);
    }
    ApproachOrder order;
    order.actor = actor;
    order.owner = brannock;
    order.target = target;
    order.action = action;
    order.animation = kStabAnimation;
    order.forceFar = horse;
    MWEngineShared::ApproachAndMark(*this, record, order, kMarkerStab);
}

// ---------------------------------------------------------------------------------------------
// Mode 16: the dagger throw

uint16_t MWEngine::DaggerRangePercent(float distance, bool night)
{
    // Day and night share one straight-line rule with different ends. At distance 300 by day, 69.4
    // of the 115.3 band is covered, giving 60; at night a distance of 150 already gives the same
    // 60.
    const float nearEnd = night ? kNightNear : kDayNear;
    const float band = night ? kNightBand : kDayBand;
    if (distance <= nearEnd) return 0;
    if (distance >= nearEnd + band) return 100;
    const float percent = (distance - nearEnd) * 100.0f / band;
    // The clamp keeps rounding from pushing the value outside 0 to 100 before the unsigned cast,
    // which then drops the fraction: 60.19 becomes 60.
    return static_cast<uint16_t>(std::fmin(std::fmax(percent, 0.0f), 100.0f));
}

void MWEngine::EnterDaggerThrowMode(GameInput& record, const VCGeoPoint2D&)
{
    // In planning nothing is drawn on entry, as the live Brannock must not act yet.
    if (record.planMode != 0 || brannock == nullptr) return;
    // With the dagger already out a second draw step would be pointless, so entering the mode
    // again gives no order.
    if (brannock->actorState == kDaggerDrawn || brannock->sprite->posture == kPostureNoDraw) return;
    auto* draw = new MWSequenceElement;
    draw->SetPointAction(1, MWStepCommand::kBrannockDrawDagger, brannock,
                         VCGeoPoint2D(-1.0f, -1.0f), kFromCommand, nullptr, 0.0f, 0, 0);
    HandOverOrder(Single(draw), brannock);
}

void MWEngine::LeaveDaggerThrowMode(GameInput& record, const VCGeoPoint2D&)
{
    // The mode and the preview are reset before the null check, so the mode is left even when
    // there is no Brannock to put the dagger away.
    record.actionMode = 0;
    currentActionMode = 0;
    previewShown = 0;
    stillCountFrozen = 1;
    if (brannock == nullptr) return;
    auto* sheathe = new MWSequenceElement;
    sheathe->SetPointAction(1, MWStepCommand::kBrannockSheatheDagger, brannock,
                            VCGeoPoint2D(-1.0f, -1.0f), kFromCommand, nullptr, 0.0f, 0, 0);
    sequenceManager.AddSequence(Single(sheathe));
}

void MWEngine::HoverDaggerThrowMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (brannock == nullptr) return;
    // Planning needs no arc and no range, so previewShown and rangePercent keep their values here.
    if (record.planMode != 0) {
        cursorId = MWEngineShared::HighlightPickedNpc(*this, point, kThrowPlanType)
                       ? kCursorThrow
                       : kCursorNoThrow;
        return;
    }
    MWElement* target = nullptr;
    VCGeoPoint2D aim = point;
    // The tests run left to right and stop at the first failure: no preview is worked out while he
    // moves, and no target is looked for without an accepted preview.
    if (MWEngineShared::StandsStill(*brannock) && UpdateThrowPreview(point, point) &&
        PickDaggerTarget(point, &target) && target != nullptr) {
        cursorId = kCursorThrow;
        MWEngineShared::HighlightPerson(target);
        // Over a target the range is measured to where it stands, otherwise to the pointer itself.
        aim = target->GetPosition();
    } else {
        previewShown = 0;
        cursorId = kCursorNoThrow;
    }
    const VCGeoVector2D v = aim.VectorFrom(brannock->GetPosition());
    // Vertical screen distance weighs more than horizontal: an offset of (100, 0) counts as 100,
    // but (0, 100) as 133.
    const float d = std::sqrt(v.x * v.x + (v.y * kDepthRatio) * (v.y * kDepthRatio));
    rangePercent = DaggerRangePercent(d, maskFlag != 0);
}

void MWEngine::ExecuteDaggerThrowMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (brannock == nullptr) return;
    const bool planning = record.planMode != 0;
    MWElement* target = nullptr;
    if (planning) {
        target = FindTopmostTarget(point, FirstSelected(), kThrowPlanType);
    } else {
        // A live throw relies on the last hover: it clears previewShown when he moves or no target
        // is in reach, and the click then does nothing.
        if (previewShown == 0) return;
        PickDaggerTarget(point, &target);
    }
    if (target == nullptr) {
        heldTarget = nullptr;
        return;
    }
    if (IsHeld(record) && !TrackHeldTarget(target, planning, false)) return;
    auto* thrown = new MWSequenceElement;
    // The thrower is Brannock whoever is selected first, though the planning search above asks on
    // behalf of the first selected member.
    thrown->SetPointTargetParams4(1, MWStepCommand::kBrannockThrowDagger, brannock,
                                  VCGeoPoint2D(0, 0), target, 0, 0, 0, 0);
    // A live throw does not leave the mode. The preview is cleared, so another throw has to wait
    // until a hover has shown it again.
    if (!planning) {
        HandOverOrder(Single(thrown), brannock);
        previewShown = 0;
        stillCountFrozen = 1;
        stillPasses = kStillAfterThrow;
        return;
    }
    // The marker stands over a person only; a throw at anything else is planned unmarked.
    if (target->IsHuman()) {
        PlanMarker marker;
        marker.picture = kMarkerThrow;
        marker.over = target;
        StorePlan(record, brannock, Single(thrown), marker);
    } else {
        // Without a marker the plan is stored on Brannock directly, and the plan lock is applied
        // in a separate call.
        brannock->SetPlannedAction(Single(thrown));
        ApplyPlanLock(record, brannock);
    }
    LeaveDaggerThrowMode(record, point);
    // Planning ends after one throw. The flag is cleared last, so the storing calls above still
    // receive a record in plan mode.
    record.planMode = 0;
}

// ---------------------------------------------------------------------------------------------
// Mode 5: the pocket watch. The first click chooses the spot and walks there; the wheel then
// sets the alarm's delay and the second click walks to its own spot and sets the watch down.

uint16_t MWEngine::WatchDelay(uint16_t level)
{
    // Level 3 gives 375 ticks. Level 0 would give 0, so it is raised to 1 and the delay is never
    // zero.
    return static_cast<uint16_t>(std::max(1, level * kTicksPerWatchLevel));
}

void MWEngine::HoverWatchMode(GameInput& record, const VCGeoPoint2D& point)
{
    // Until the first click has armed the level, the wheel is left free and the pointer looks for
    // a spot; afterwards the wheel belongs to the watch and the pointer picks no sector.
    if (watchLevelArmed == 0) {
        record.wheelCaptured = 0;
        if (MWEngineShared::PickUsableSector(*this, point) && UpdateThrowPreview(point, point)) {
            cursorId = kCursorWatch;
        } else {
            previewShown = 0;
            cursorId = kCursorNoWatch;
        }
        return;
    }
    record.wheelCaptured = 1;
    previewShown = 0;
    // The clamp comes before the wheel is read, so the level stays within 0 and the top, and the
    // cursor computed from it stays within its row.
    watchLevel = std::min(watchLevel, kWatchLevelTop);
    if (record.wheelUp != 0 && watchLevel < kWatchLevelTop) ++watchLevel;
    if (record.wheelDown != 0 && watchLevel > 0) --watchLevel;
    cursorId = static_cast<uint16_t>(kCursorWatchLevel + watchLevel);
}

void MWEngine::ExecuteWatchMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (brannock == nullptr) return;
    const bool planning = record.planMode != 0;
    if (IsDouble(record)) {
        // In live play a double click only makes the walk already ordered a run. In a plan it goes
        // on below, so that the walk is placed again in the run style.
        mode5WalkStyle = kRunStyle;
        if (!planning) {
            brannock->SwitchToRunning();
            return;
        }
    }
    PlaceOrder order;
    order.owner = brannock;
    order.command = MWStepCommand::kBrannockSetWatchDown;
    order.marker = kMarkerWatch;
    // He stops short of the spot by the reach of the laying animation, so that his hand and not
    // his feet comes to the point.
    order.stoppingDistance = brannock->sprite->DistanceToHotPoint(kWatchAnimation);
    order.groundMark = true;
    order.markOnPickedLayer = true;
    // A double click takes this branch even when the level is armed, so it repeats the walk
    // instead of setting the watch down.
    if (watchLevelArmed == 0 || IsDouble(record)) {
        // A single first click resets the style to walking; the second click then reuses whatever
        // style the first or a double click left.
        if (!IsDouble(record)) mode5WalkStyle = kWalkStyle;
        order.style = static_cast<int32_t>(mode5WalkStyle);
        order.walkOnly = true;
        // If the ground is unusable or the order is refused, the level is not armed here, and a
        // first click can simply be tried again.
        if (!MWEngineShared::PickUsableSector(*this, point) || !PlaceAtPoint(record, point, order))
            return;
        watchLevelArmed = 1;
        record.wheelCaptured = 1;
        return;
    }
    // The second click keeps the sector and layer of the first: its hover looks up none.
    watchLevelArmed = 0;
    record.wheelCaptured = 0;
    order.style = static_cast<int32_t>(mode5WalkStyle);
    // The delay is fixed from the level at the moment of this click; the level itself is not reset
    // here.
    order.parameter = WatchDelay(watchLevel);
    PlaceAtPoint(record, point, order);
    if (planning) previewShown = 0;
}

void MWEngine::CancelWatchMode(GameInput& record, const VCGeoPoint2D&)
{
    if (record.planMode == 0 && brannock != nullptr) brannock->CancelSequence(kCancelPriority);
    // The hover captures the wheel while the level is being set, so a cancel has to release it
    // along with the mode.
    record.wheelCaptured = 0;
    record.actionMode = 0;
    currentActionMode = 0;
    previewShown = 0;
    stillCountFrozen = 1;
}
