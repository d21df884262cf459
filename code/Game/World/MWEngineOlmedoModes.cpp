// Olmedo's action modes: the lasting action (started with a click, ended with a right click), the
// tequila bottle set down at a point, the one-step action and the stone thrown at a point or at a
// villain.
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWOlmedo.h"
#include "World/MWEngine.h"
#include "World/MWEngineModeShares.h"
#include "World/MWSector.h"

namespace {

constexpr int32_t kOlmedoStartLasting = 63;
constexpr int32_t kOlmedoEndLasting = 64;
constexpr int32_t kOlmedoOneStep = 128;
// His action codes while the lasting action runs.
constexpr int32_t kOlmedoLastingA = 83;
constexpr int32_t kOlmedoLastingB = 84;
constexpr uint16_t kCursorOlmedoLastingRuns = MWCursorIds::kWalk;
constexpr uint16_t kCursorOlmedoAct = MWCursorIds::kAct;
constexpr uint16_t kMarkerOlmedoLasting = 42;
constexpr uint16_t kMarkerOlmedoOneStep = 41;
constexpr int32_t kOlmedoSetBottle = 127;
constexpr uint32_t kOlmedoBottleReach = 86;
constexpr uint16_t kCursorOlmedoBottle = MWCursorIds::kBottle;
constexpr uint16_t kCursorOlmedoNoBottle = MWCursorIds::kNoBottle;
constexpr uint16_t kMarkerOlmedoBottle = 0;
// Tested as a bit of GameInput::mouseEvents, with the same value as kDoubleClick in the shared
// mode helpers.
constexpr uint16_t kOlmedoDoubleClick = 0x08;
// Steps from this priority upward end when the mode is cancelled.
constexpr int32_t kOlmedoCancelPriority = 8;
constexpr int32_t kOlmedoStone = 131;
constexpr uint16_t kCursorOlmedoStone = MWCursorIds::kStone;
constexpr uint16_t kCursorOlmedoNoStone = MWCursorIds::kNoStone;
constexpr uint16_t kMarkerOlmedoStone = 2;
// What the stone's point under the pointer is picked on.
constexpr uint32_t kOlmedoStonePick = 8;
// After a throw the pointer must rest this long again before the preview returns.
constexpr int32_t kOlmedoStillReset = -100;
constexpr uint16_t kOlmedoLineOrdered = 1;
constexpr uint8_t kOlmedoAnyVariant = 255;

// A null villain fails the cast and is ignored, so the hover can pass on whatever the pick left.
void FlashOlmedoVillain(MWElement* villain)
{
    if (auto* npc = dynamic_cast<MWElementActorNPC*>(villain)) npc->RequestFlash();
}

// Both codes count as running; only HoverOlmedoLastingMode tells 83 from 84.
bool IsOlmedoLasting(const MWElementActor& actor)
{
    return actor.actionCode == kOlmedoLastingA || actor.actionCode == kOlmedoLastingB;
}

// The step has no target, only an actor. It is a bare allocation that the caller must pass on,
// through MWSequence::WithStep or AddSingleStep.
MWSequenceElement* OlmedoActionStep(int32_t command, MWElement* actor)
{
    auto* step = new MWSequenceElement;
    step->SetTargetAction(1, command, actor, nullptr, MWActionCode::kFromCommand, 0.0f);
    return step;
}

// The 3-D point under the pointer (in range unless planning) and the villain near Olmedo there.
bool PickOlmedoStone(MWEngine& engine, const GameInput& record, const VCGeoPoint2D& point,
                     MWVector3D& at, MWElement*& villain)
{
    // Cleared before any return, so a failed pick cannot leave an old villain behind.
    villain = nullptr;
    if (engine.olmedo == nullptr) return false;
    engine.grid.PickScreenPoint(at, point, kOlmedoStonePick);
    // The range is tested after the point is picked, so a throw out of range returns false with
    // `at` already filled in.
    if (record.planMode == 0 &&
        !engine.IsInThrowRange(engine.olmedo, point, MWOlmedo::kThrowRangeSquared))
        return false;
    // The answer is not needed: without a villain the pick still succeeds and the stone is aimed
    // at the bare point.
    engine.PickVillainNearOlmedo(point, &villain);
    return true;
}

// The stone step (1, 131) queued, or planned with its marker.
void OrderOlmedoStone(MWEngine& engine, GameInput& record, const VCGeoPoint2D& point,
                      const MWVector3D& at, MWElement* villain)
{
    auto* step = new MWSequenceElement;
    step->SetTargetLocation(1, kOlmedoStone, engine.olmedo, villain, at);
    // SetTargetLocation is given only the 3-D point, so the screen point is stored separately.
    step->point = point;
    if (record.planMode != 0) {
        MWEngine::PlanMarker marker;
        marker.picture = kMarkerOlmedoStone;
        marker.over = villain;
        marker.point = at;
        // The pointer's layer, looked up now: this mode's hover does not.
        MWEngineShared::PickPointerSector(engine, point);
        engine.StorePlan(record, engine.olmedo, MWSequence::WithStep(step), marker);
        // The record stops planning here, so a caller that needs to know afterwards must read
        // planMode before the call.
        record.planMode = 0;
    } else {
        engine.HandOverOrder(MWSequence::WithStep(step), engine.olmedo);
        // Only a direct throw resets the count; freezing it is left to the callers, who do so for
        // plans too.
        engine.stillPasses = kOlmedoStillReset;
    }
}

} // namespace

void MWEngine::HoverOlmedoLastingMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (olmedo == nullptr || !IsOlmedoLasting(*olmedo)) {
        cursorId = kCursorOlmedoAct;
        return;
    }
    // Only code 84 lets the default hover run. The cursor is set after it, so whatever the default
    // hover chose is overwritten.
    if (olmedo->actionCode == kOlmedoLastingB) HoverDefaultMode(record, point);
    cursorId = kCursorOlmedoLastingRuns;
}

void MWEngine::ExecuteOlmedoLastingMode(GameInput& record, const VCGeoPoint2D& point)
{
    const bool planning = record.planMode != 0;
    if (olmedo != nullptr && !planning && IsOlmedoLasting(*olmedo)) {
        // Already at it: the click is an ordinary one.
        record.actionMode = 0;
        // The mode is cleared in the record, here and in lastClickMode before ClickDefaultMode
        // runs, so that it finds no trace of mode 8.
        currentActionMode = 0;
        lastClickMode = 0;
        ClickDefaultMode(record, point);
        return;
    }
    // The step names the first selected member; the plan and the voice line are Olmedo's.
    MWElementActorPC* member = FirstSelected();
    // Both are checked before the step is allocated, so this return leaves nothing behind.
    if (member == nullptr || olmedo == nullptr) return;
    MWSequenceElement* step = OlmedoActionStep(kOlmedoStartLasting, member);
    if (planning) {
        PlanMarker marker;
        marker.picture = kMarkerOlmedoLasting;
        marker.over = olmedo;
        StorePlan(record, olmedo, MWSequence::WithStep(step), marker);
        EndPlanning(record, nullptr, false);
        return;
    }
    // The mode is not ended here, so the hover can go on to show the running cursor and a cancel
    // can still send command 64.
    sequenceManager.AddSingleStep(step);
    olmedo->SayVoiceLine(kOlmedoLineOrdered, 0, kOlmedoAnyVariant);
}

void MWEngine::EndOlmedoLastingMode(GameInput& record, const VCGeoPoint2D&)
{
    // The end step names Olmedo himself, not the first selected member, so it reaches him even
    // when the selection has changed since the start.
    if (olmedo != nullptr)
        sequenceManager.AddSingleStep(OlmedoActionStep(kOlmedoEndLasting, olmedo));
    record.actionMode = 0;
    currentActionMode = 0;
}

void MWEngine::HoverOlmedoPlaceMode(GameInput&, const VCGeoPoint2D& point)
{
    // The pick also stores pickedSector and pickedLayer, so these follow the pointer while the
    // mode hovers.
    const MWSector* sector = MWEngineShared::PickPointerSector(*this, point);
    const bool door = sector != nullptr && (sector->kindBits & MWSector::kKindDoor) != 0;
    cursorId = sector == nullptr || door ? kCursorOlmedoNoBottle : kCursorOlmedoBottle;
}

void MWEngine::ExecuteOlmedoPlaceMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (olmedo == nullptr) return;
    const bool planning = record.planMode != 0;
    const bool doubleClick = (record.mouseEvents & kOlmedoDoubleClick) != 0;
    // A double click outside planning orders nothing new; he only starts to run. While planning it
    // goes on and is kept as the run style of the planned order.
    if (doubleClick && !planning) {
        olmedo->SwitchToRunning();
        return;
    }
    PlaceOrder order;
    order.owner = olmedo;
    order.command = kOlmedoSetBottle;
    order.marker = kMarkerOlmedoBottle;
    // The stopping distance comes from his sprite, so it follows the sprite's own hot point and is
    // not a fixed number.
    order.stoppingDistance = olmedo->sprite->DistanceToHotPoint(kOlmedoBottleReach);
    order.style = doubleClick ? kRunStyle : kWalkStyle;
    order.groundMark = true;
    PlaceAtPoint(record, point, order);
}

void MWEngine::CancelOlmedoMode(GameInput& record, const VCGeoPoint2D&)
{
    // Cancelling while planning leaves his running steps alone; otherwise those from priority 8
    // upward end. The mode is cleared in either case.
    if (record.planMode == 0 && olmedo != nullptr) olmedo->CancelSequence(kOlmedoCancelPriority);
    record.actionMode = 0;
    currentActionMode = 0;
}

void MWEngine::HoverOlmedoStepMode(GameInput&, const VCGeoPoint2D&) { cursorId = kCursorOlmedoAct; }

void MWEngine::ExecuteOlmedoStepMode(GameInput& record, const VCGeoPoint2D&)
{
    if (olmedo != nullptr) {
        MWSequenceElement* step = OlmedoActionStep(kOlmedoOneStep, olmedo);
        if (record.planMode != 0) {
            PlanMarker marker;
            marker.picture = kMarkerOlmedoOneStep;
            marker.over = olmedo;
            StorePlan(record, olmedo, MWSequence::WithStep(step), marker);
        } else {
            HandOverOrder(MWSequence::WithStep(step), olmedo);
        }
    }
    // Reached for a plan, a direct order and a missing Olmedo alike, so one click finishes with
    // this mode whatever came of it.
    EndPlanning(record, nullptr, false);
}

// ---------------------------------------------------------------------------------------------
// The stone

void MWEngine::HoverOlmedoThrowMode(GameInput& record, const VCGeoPoint2D& point)
{
    MWVector3D at;
    MWElement* villain = nullptr;
    const bool planning = record.planMode != 0;
    // The order of the tests matters: PickOlmedoStone is false without Olmedo, so he is
    // dereferenced only once he is known to exist. Planning skips the stance and the preview.
    const bool ready =
        PickOlmedoStone(*this, record, point, at, villain) &&
        (planning || (MWEngineShared::StandsStill(*olmedo) && UpdateThrowPreview(point, point)));
    if (!ready) {
        previewShown = 0;
        cursorId = kCursorOlmedoNoStone;
        return;
    }
    cursorId = kCursorOlmedoStone;
    FlashOlmedoVillain(villain);
}

void MWEngine::ExecuteOlmedoThrowMode(GameInput& record, const VCGeoPoint2D& point)
{
    MWVector3D at;
    MWElement* villain = nullptr;
    if (!PickOlmedoStone(*this, record, point, at, villain)) return;
    // Read before the order is given, because OrderOlmedoStone sets record.planMode to 0 for a
    // plan and the test below would then never hold.
    const bool planning = record.planMode != 0;
    OrderOlmedoStone(*this, record, point, at, villain);
    if (planning) EndPlanning(record, nullptr, false);
    previewShown = 0;
    stillCountFrozen = 1;
}

void MWEngine::ThrowStoneWhileHeld(GameInput& record, const VCGeoPoint2D& point)
{
    MWVector3D at;
    MWElement* villain = nullptr;
    // A failed pick does not return: the tracker is still told, with null, that there is no target
    // on this pass.
    if (!PickOlmedoStone(*this, record, point, at, villain)) villain = nullptr;
    // Until the tracker answers true, a held pass orders nothing and leaves the preview as it is.
    if (!TrackHeldTarget(villain, true, false)) return;
    OrderOlmedoStone(*this, record, point, at, villain);
    // Called after a direct throw as well, whereas ExecuteOlmedoThrowMode calls it only for a
    // plan.
    EndPlanning(record, nullptr, false);
    previewShown = 0;
    stillCountFrozen = 1;
}
