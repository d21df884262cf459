// Opal's action modes: the hand mirror (19), the card throw (20), the distracting pose (21) and
// the kick (22), their hovers and their orders built on the shared handler rules.
#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWOpal.h"
#include "Posse/MWPowderMark.h"
#include "World/MWEngine.h"
#include "World/MWEngineModeShares.h"
#include "World/MWEngineShared.h"
#include "World/MWSector.h"

namespace {

namespace Cmd = MWStepCommand;

// Cursors.
constexpr uint16_t kCursorMirror = MWCursorIds::kMirror;
constexpr uint16_t kCursorNoMirror = MWCursorIds::kNoMirror;
constexpr uint16_t kCursorThrow = MWCursorIds::kCard;
constexpr uint16_t kCursorNoThrow = MWCursorIds::kNoCard;
constexpr uint16_t kCursorPoseHeld = MWCursorIds::kWalk;
constexpr uint16_t kCursorPose = MWCursorIds::kAct;
constexpr uint16_t kCursorKick = MWCursorIds::kKick;
constexpr uint16_t kCursorNoKick = MWCursorIds::kNoKick;
// Markers of the plans.
constexpr uint16_t kMarkerMirror = 37;
constexpr uint16_t kMarkerThrow = 3;
constexpr uint16_t kMarkerPose = 43;
constexpr uint16_t kMarkerKick = 15;
// The kicked person waits this long; the kick's reach animation.
constexpr int32_t kKickWait = 5;
constexpr uint32_t kKickAnimation = 70;
constexpr int kKickType = 6;
// The mirror shines this many ticks at a planned point; no dot.
constexpr uint16_t kShineTicks = 40;
// Opal taking and holding the pose.
constexpr int32_t kTakingPose = 73;
constexpr int32_t kHoldingPose = 74;
constexpr uint32_t kPickAny = 8;
constexpr int32_t kStillAfterThrow = -100;
constexpr int32_t kCancelPriority = 8;
// The hover value that refers the head-up display to her mirror gauge: one more than the index
// of the gauge's first value, since 0 means that the hover left nothing.
constexpr uint32_t kGaugeHoverValue = 1;

// The step comes back as a raw pointer that belongs to no sequence yet, so each caller passes it
// on through AppendTo or WithStep.
MWSequenceElement* CodeStep(uint16_t index, int32_t command, MWElement* actor)
{
    auto* step = new MWSequenceElement;
    step->SetCodes(index, command, actor, 0, 0, MWActionCode::kFromCommand, 0);
    return step;
}

// Works like CodeStep but also carries a point. The card throw fills in point3D on the returned
// step before wrapping it in a sequence.
MWSequenceElement* PointStep(uint16_t index, int32_t command, MWElement* actor,
                             const VCGeoPoint2D& point)
{
    auto* step = new MWSequenceElement;
    step->SetPointAction(index, command, actor, point, MWActionCode::kFromCommand, nullptr, 0.0f, 0,
                         0);
    return step;
}

// Raise the mirror (at the point, or without one), shine it at the dot or the target, lower it.
MWSequence* MirrorPlan(MWOpal* opal, const VCGeoPoint2D& point, bool raiseAtPoint,
                       MWElement* target, uint16_t dot)
{
    // The steps are numbered 1, 2 and 3, so raising, shining and lowering follow one another.
    auto* plan = new MWSequence;
    (raiseAtPoint ? PointStep(1, Cmd::kOpalRaiseMirror, opal, point)
                  : CodeStep(1, Cmd::kOpalRaiseMirror, opal))
        ->AppendTo(*plan);
    auto* shine = new MWSequenceElement;
    // Dot and target are alternatives: PlanMirror passes a null target with a found dot, and
    // MWPowderMark::kNone as the dot otherwise.
    shine->SetPointTargetParams4(2, Cmd::kOpalShineMirror, opal, point, target, kShineTicks, dot, 0,
                                 0);
    shine->AppendTo(*plan);
    CodeStep(3, Cmd::kOpalLowerMirror, opal)->AppendTo(*plan);
    return plan;
}

// Covers both stages of the pose. A click treats them alike, while the hover tells them apart and
// runs the default hover only in the holding stage.
bool IsPosing(const MWOpal& opal)
{
    return opal.actionCode == kTakingPose || opal.actionCode == kHoldingPose;
}

// The mirror's plan at the dot near the point, else at the villain under it (held: a new one
// only); the pointer's point raises the mirror unless the button is held.
void PlanMirror(MWEngine& engine, GameInput& record, const VCGeoPoint2D& point, bool held)
{
    // Meaningful only after FindDotNear has returned true; the other branch never reads it.
    uint32_t dot = 0;
    MWEngine::PlanMarker marker;
    marker.picture = kMarkerMirror;
    MWSequence* plan = nullptr;
    // The marker stands on the pointer's layer, looked up now (this mode's hover does not), or
    // on a dot's own layer.
    MWEngineShared::PickPointerSector(engine, point);
    marker.layer = engine.pickedLayer;
    if (engine.powderMarks.FindDotNear(point, dot)) {
        const MWPowderDot* lit = engine.powderMarks.GetDotAt(dot);
        marker.point = lit->worldPosition;
        marker.layer = static_cast<int32_t>(lit->layer);
        plan = MirrorPlan(engine.opal, point, !held, nullptr, static_cast<uint16_t>(dot));
    } else {
        MWElement* target = nullptr;
        engine.PickVillainType14(point, &target);
        // Leaves before a plan is allocated and before the hold is marked committed, so a later
        // pass of the same hold can still find a target.
        if (held && !engine.TrackHeldTarget(target, true, false)) return;
        if (target != nullptr)
            marker.over = target;
        else
            engine.grid.PickScreenPoint(marker.point, point, kPickAny);
        plan = MirrorPlan(engine.opal, point, !held, target, MWPowderMark::kNone);
    }
    if (held) {
        // A hold makes one plan. holdCommitted stops RunMousePhase from running the hold again,
        // and swallowNextClick makes RunLeftClick drop the click that follows, which would
        // otherwise plan a second time. That dropped click clears both flags.
        engine.swallowNextClick = 1;
        engine.holdCommitted = 1;
    }
    engine.StorePlan(record, engine.opal, plan, marker);
    engine.EndPlanning(record, nullptr, false);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Mode 19: the mirror

void MWEngine::EnterMirrorMode(GameInput& record, const VCGeoPoint2D&)
{
    // While planning nothing is raised on entry, because the stored plan brings its own raising
    // step.
    if (record.planMode != 0 || opal == nullptr) return;
    HandOverOrder(MWSequence::WithStep(CodeStep(1, Cmd::kOpalRaiseMirror, opal)), opal);
}

void MWEngine::LeaveMirrorMode(GameInput& record, const VCGeoPoint2D&)
{
    // The mode is cleared before the test for Opal, so it ends even without her. Both fields must
    // change together: SwitchActionMode takes a difference between them for a change of mode.
    record.actionMode = 0;
    currentActionMode = 0;
    if (opal == nullptr) return;
    sequenceManager.AddSequence(MWSequence::WithStep(CodeStep(1, Cmd::kOpalLowerMirror, opal)));
}

void MWEngine::HoverMirrorMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (opal == nullptr) {
        cursorId = kCursorNoMirror;
        return;
    }
    const bool planning = record.planMode != 0;
    MWVector3D seen;
    // The test of what she can reach with the light applies to the present moment only; while
    // planning the mirror cursor is shown at any point.
    if (!planning && !opal->CanShineAt(point, seen)) {
        cursorId = kCursorNoMirror;
        return;
    }
    // Heating a dot here and distracting people below act on the world in each hover pass, so both
    // are kept out of planning.
    if (!planning) powderMarks.HeatDotAt(point);
    cursorId = kCursorMirror;
    opal->ComputeLightGauge(point, opal->GetPosition());
    // ProcessOrders resets hoverValue to 0 in every pass, so it has to be set again each time the
    // hover succeeds.
    record.hoverValue = kGaugeHoverValue;
    if (!planning) DistractNPCsNearOpal(point, opal, &grid);
}

void MWEngine::PlanMirrorMode(GameInput& record, const VCGeoPoint2D& point)
{
    // Outside planning a click orders nothing, since the hover itself does the mirror's work
    // there.
    if (record.planMode == 0 || opal == nullptr) return;
    PlanMirror(*this, record, point, false);
}

void MWEngine::PlanMirrorWhileHeld(GameInput& record, const VCGeoPoint2D& point)
{
    if (record.planMode == 0 || opal == nullptr) return;
    PlanMirror(*this, record, point, true);
}

// ---------------------------------------------------------------------------------------------
// Mode 20: the card throw

void MWEngine::HoverOpalThrowMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (opal == nullptr) return;
    if (record.planMode != 0) {
        // Planning asks only for a usable sector; stillness, range and the flight preview are not
        // tested.
        cursorId = MWEngineShared::PickUsableSector(*this, point) ? kCursorThrow : kCursorNoThrow;
        return;
    }
    const bool usable = MWEngineShared::PickUsableSector(*this, point);
    // The tests run from left to right and stop at the first failure, so the preview is updated
    // only for a usable sector within range while she stands still.
    if (usable && MWEngineShared::StandsStill(*opal) &&
        IsInThrowRange(opal, point, MWOpal::kThrowLimit) && UpdateThrowPreview(point, point)) {
        cursorId = kCursorThrow;
        return;
    }
    // This also blocks the click: ExecuteOpalThrowMode refuses an immediate throw while
    // previewShown is 0.
    previewShown = 0;
    cursorId = kCursorNoThrow;
}

void MWEngine::ExecuteOpalThrowMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (opal == nullptr) return;
    const bool planning = record.planMode != 0;
    // Relies on the hover having run earlier in the same pass, as ProcessOrders does, so
    // previewShown describes the current pointer. All refusals come before the step is allocated.
    if (planning ? !MWEngineShared::PickUsableSector(*this, point) : previewShown == 0) return;
    MWVector3D at;
    grid.PickScreenPoint(at, point, kPickAny);
    if (!planning && !IsInThrowRange(opal, point, MWOpal::kThrowLimit)) return;
    MWSequenceElement* step = PointStep(1, Cmd::kOpalThrow, opal, point);
    step->point3D = at;
    if (!planning) {
        HandOverOrder(MWSequence::WithStep(step), opal);
        previewShown = 0;
        // While frozen, TrackPointer does not count, so stillPasses stays at -100 as long as the
        // pointer rests. The first movement sets both back to 0 and counting starts afresh.
        stillCountFrozen = 1;
        stillPasses = kStillAfterThrow;
        return;
    }
    PlanMarker marker;
    marker.picture = kMarkerThrow;
    marker.point = at;
    StorePlan(record, opal, MWSequence::WithStep(step), marker);
    EndPlanning(record, nullptr, false);
}

// ---------------------------------------------------------------------------------------------
// Mode 21: the distracting pose

void MWEngine::HoverPoseMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (opal == nullptr || !IsPosing(*opal)) {
        cursorId = kCursorPose;
        return;
    }
    // The default hover must come first, because the pose's own cursor then replaces whatever it
    // chose.
    if (opal->actionCode == kHoldingPose) HoverDefaultMode(record, point);
    cursorId = kCursorPoseHeld;
}

void MWEngine::ExecutePoseMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (opal == nullptr) return;
    const bool planning = record.planMode != 0;
    if (IsPosing(*opal)) {
        // Already posing: the click is an ordinary one.
        if (!planning) {
            record.actionMode = 0;
            currentActionMode = 0;
            // RunLeftClick stored mode 21 here just before calling this click, and a following
            // double click would bring it back. With 0 the second click is handled by the default
            // mode as well.
            lastClickMode = 0;
        }
        ClickDefaultMode(record, point);
        return;
    }
    // Built once for both cases: handed over at once, or stored as the plan with its marker on
    // Opal.
    MWSequence* pose = MWSequence::WithStep(CodeStep(1, Cmd::kOpalTakePose, opal));
    if (!planning) {
        HandOverOrder(pose, opal);
        return;
    }
    PlanMarker marker;
    marker.picture = kMarkerPose;
    marker.over = opal;
    StorePlan(record, opal, pose, marker);
    EndPlanning(record, nullptr, false);
}

void MWEngine::EndPoseMode(GameInput& record, const VCGeoPoint2D&)
{
    record.actionMode = 0;
    currentActionMode = 0;
    if (opal == nullptr) return;
    sequenceManager.AddSequence(MWSequence::WithStep(CodeStep(1, Cmd::kOpalLeavePose, opal)));
}

// ---------------------------------------------------------------------------------------------
// Mode 22: the kick

void MWEngine::HoverKickMode(GameInput&, const VCGeoPoint2D& point)
{
    MWElement* picked = nullptr;
    if (!PickElementType6(point, &picked)) {
        cursorId = kCursorNoKick;
        return;
    }
    cursorId = kCursorKick;
    // The picked element need not be an actor; in that case the kick cursor appears without a
    // flash.
    if (auto* npc = dynamic_cast<MWElementActorNPC*>(picked)) npc->RequestFlash();
}

void MWEngine::ExecuteKickMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (opal == nullptr) return;
    // A double click that this call handles ends here, before a target is picked or a second kick
    // is built.
    if (MWEngineShared::RunOnDoubleClick(record, *opal)) return;
    MWElement* target = PickModeTarget(record, point, kKickType);
    if (target == nullptr) return;
    auto* action = new MWSequence;
    auto* wait = new MWSequenceElement;
    // The actor of this step is the target, not Opal. It shares index 1 with the kick, so neither
    // is numbered to come after the other.
    wait->SetCodes(1, Cmd::kWait, target, kKickWait, 0, MWActionCode::kFromCommand, 0);
    wait->AppendTo(*action);
    auto* kick = new MWSequenceElement;
    kick->SetTargetParams3(1, Cmd::kOpalKick, opal, target, 0, 0, 0);
    kick->AppendTo(*action);
    ApproachOrder order;
    order.actor = opal;
    order.owner = opal;
    order.target = target;
    order.action = action;
    order.animation = kKickAnimation;
    // There is no branch on planMode here, unlike in the throw and the pose: record, order and
    // marker go to the shared helper in both cases.
    MWEngineShared::ApproachAndMark(*this, record, order, kMarkerKick);
}

void MWEngine::CancelOpalMode(GameInput& record, const VCGeoPoint2D&)
{
    // While planning, the sequence she is carrying out is left alone and only the mode ends.
    if (record.planMode == 0 && opal != nullptr) opal->CancelSequence(kCancelPriority);
    record.actionMode = 0;
    currentActionMode = 0;
}
