// The order dispatcher: one pass of the command record becomes the player's orders. It keeps the
// action mode, recognises presses, holds, clicks, double clicks and cancels of the mouse, hands
// each to the operation its mode defines and fills the record's cursor outputs.
#include "World/MWEngine.h"

#include "Common/GameClock.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"

#include <algorithm>
#include <cmath>

namespace {

// Mouse event flags of the record.
constexpr uint16_t kLeftClick = 0x01;
constexpr uint16_t kRightClick = 0x02;
constexpr uint16_t kLeftDoubleClick = 0x08;
constexpr uint16_t kRightDoubleClick = 0x10;
constexpr uint16_t kLeftHeld = 0x40;
// The cursor shown over a panel of the head-up display.
constexpr uint16_t kPanelCursor = MWCursorIds::kWalk;
// The shooting and dagger-throw cursors whose gauge shows the range.
constexpr uint16_t kShootCursors[] = {MWCursorIds::kFire, MWCursorIds::kCannotFire,
                                      MWCursorIds::kFiringSpot};
constexpr uint16_t kDaggerThrowCursors[] = {MWCursorIds::kDagger, MWCursorIds::kNoDagger};
// Fenwu's actor state while her companion is away: mode 28 then acts as the default mode.
constexpr int32_t kCompanionAwayState = 9;

bool IsFiringMode(uint16_t mode) { return mode == 1 || mode == 29 || mode == 30; }
bool IsMountedGunMode(uint16_t mode) { return mode == 29 || mode == 30; }

void RunOperation(const MWEngine::ModeOperation& operation, MWEngine& engine, GameInput& record,
                  const VCGeoPoint2D& point)
{
    if (operation) operation(engine, record, point);
}

// Modes past the table (a damaged record) have no operations.
const MWEngine::ModeOperations& OperationsIn(const MWEngine::ModeOperationTable& table,
                                             uint16_t mode)
{
    static const MWEngine::ModeOperations kNone;
    return mode < table.size() ? table[mode] : kNone;
}

bool Contains(const uint16_t* begin, const uint16_t* end, uint16_t value)
{
    return std::find(begin, end, value) != end;
}

} // namespace

uint32_t MWEngine::DefaultOrderClock() { return CurrentGameClock().now(); }

const MWEngine::ModeOperations& MWEngine::OperationsOf(uint16_t mode) const
{
    return OperationsIn(modeOperations, mode);
}

bool MWEngine::IsNearAndSoonAfterLastClick(const VCGeoPoint2D& point, uint32_t now) const
{
    const float distance =
        std::max(std::fabs(point.x - lastClickPoint.x), std::fabs(point.y - lastClickPoint.y));
    return distance < kDoubleClickDistance && uint32_t(now - lastClickTime) <= kDoubleClickTime;
}

bool MWEngine::IsDoubleClick(const VCGeoPoint2D& point, uint32_t now) const
{
    return clickPending != 0 && IsNearAndSoonAfterLastClick(point, now);
}

namespace {

// The left button held: its press starts a firing mode's shot (or plans it); a mounted gun
// fires on while held; any other mode's hold runs once the button was held long enough.
void RunLeftHeld(MWEngine& e, GameInput& record, const VCGeoPoint2D& point, uint32_t now)
{
    const bool planning = record.planMode != 0;
    const MWEngine::ModeOperations& held = e.OperationsOf(e.currentActionMode);
    const bool pressed = (e.previousMouseEvents & kLeftHeld) == 0;
    if (pressed) {
        e.planTargetAdded = 0;
        e.pressTime = now;
        e.heldTarget = nullptr;
        if (IsFiringMode(e.currentActionMode)) {
            if (!planning) {
                RunOperation(held.press, e, record, point);
                RunOperation(held.holdFire, e, record, point);
            } else {
                RunOperation(held.planningPress, e, record, point);
                e.heldTarget = nullptr;
            }
        }
    }
    if (IsMountedGunMode(e.currentActionMode)) {
        // The press itself has fired already.
        if (planning)
            RunOperation(held.planningHoldFire, e, record, point);
        else if (!pressed)
            RunOperation(held.holdFire, e, record, point);
    } else if (uint32_t(now - e.pressTime) > MWEngine::kHoldDelay) {
        const uint16_t mode = e.currentActionMode;
        bool runs = true;
        if (mode == 1 || mode == 10) runs = planning;
        if (mode == 28 && e.fenwu != nullptr && e.fenwu->actorState == kCompanionAwayState)
            runs = false;
        if (runs) RunOperation(held.hold, e, record, point);
    }
}

// A left click: swallowed after a committed hold, the mode's click, or the second click of a
// double click, which takes the first click's mode, plan and point.
void RunLeftClick(MWEngine& e, GameInput& record, VCGeoPoint2D& point, uint32_t now)
{
    if (e.swallowNextClick != 0) {
        e.swallowNextClick = 0;
        e.holdCommitted = 0;
    } else if (!e.IsDoubleClick(point, now)) {
        e.lastClickPlanMode = record.planMode;
        e.lastClickMode = e.currentActionMode;
        e.lastClickPoint = point;
        e.lastClickTime = now;
        e.RunClick(record, point);
        e.clickPending = 1;
    } else {
        e.clickPending = 0;
        record.mouseEvents = kLeftDoubleClick;
        if (e.lastClickPlanMode != 0) record.planMode = 1;
        e.currentActionMode = e.lastClickMode;
        point = e.lastClickPoint;
    }
}

void RunLeftDoubleClick(MWEngine& e, GameInput& record, VCGeoPoint2D& point, uint32_t now)
{
    if (e.swallowNextClick != 0) {
        e.swallowNextClick = 0;
        e.holdCommitted = 0;
        return;
    }
    if (e.IsDoubleClick(point, now)) {
        e.currentActionMode = e.lastClickMode;
        point = e.lastClickPoint;
        if (e.lastClickPlanMode != 0) record.planMode = 1;
        e.clickPending = 0;
    }
    // The shot of the shooting mode goes at the press unless it is planned.
    if (e.currentActionMode != 1 || record.planMode != 0)
        RunOperation(e.OperationsOf(e.currentActionMode).doubleClick, e, record, point);
}

} // namespace

void MWEngine::RunMousePhase(GameInput& record, VCGeoPoint2D& point, uint32_t now)
{
    // The interface calls any second release within its window of passes a double click,
    // wherever the pointer went in between and however slow the passes were. One that is not
    // near and soon after the last click is a click of its own: as a double click it would only
    // hurry a walk, and a ground click just after the click that selected a member would leave
    // him standing.
    if ((record.mouseEvents & kLeftDoubleClick) != 0 && !IsNearAndSoonAfterLastClick(point, now))
        record.mouseEvents = uint16_t((record.mouseEvents & ~kLeftDoubleClick) | kLeftClick);
    if (selection.IsEmpty()) {
        HoverDefaultMode(record, point);
        const bool dragged = freeClickAllowed != 0 && TrackLeftDrag(record, point);
        if (!dragged && (record.mouseEvents & kLeftClick) != 0) ClickToSelect(record, point);
        return;
    }
    HoverDefaultMode(record, point);
    // Fenwu waiting for her companion: her mode works like the default mode.
    const bool companionAway = fenwu != nullptr && fenwu->companionPresent == 0;
    const uint16_t dragMode = currentActionMode;
    if (holdCommitted == 0 &&
        (dragMode == 0 || dragMode == 21 || dragMode == 8 || (dragMode == 28 && companionAway))) {
        const bool left = freeClickAllowed != 0 && TrackLeftDrag(record, point);
        const bool right = TrackRightDrag(record, point);
        if (left || right) return;
    }
    if (holdCommitted == 0 && (record.mouseEvents & kLeftHeld) != 0)
        RunLeftHeld(*this, record, point, now);
    if ((record.mouseEvents & kLeftClick) != 0) RunLeftClick(*this, record, point, now);
    if ((record.mouseEvents & (kRightClick | kRightDoubleClick)) != 0)
        RunOperation(OperationsOf(currentActionMode).cancel, *this, record, point);
    if ((record.mouseEvents & kLeftDoubleClick) != 0) RunLeftDoubleClick(*this, record, point, now);
}

void MWEngine::RunClick(GameInput& record, const VCGeoPoint2D& point)
{
    const uint16_t mode = currentActionMode;
    // Without planning the firing modes have fired at the press.
    if (IsFiringMode(mode) && record.planMode == 0) return;
    if (mode == 28 && fenwu != nullptr && fenwu->actorState == kCompanionAwayState) {
        RunOperation(OperationsOf(0).click, *this, record, point);
        return;
    }
    RunOperation(OperationsOf(mode).click, *this, record, point);
}

void MWEngine::ResetOrderState()
{
    // Saved games hold the mode, the cursor, the watch level's arming, the preview projectile
    // and its pair; everything else of the passes starts afresh.
    restoreModePending = 1;
    recheckModePending = 0;
    savedActionMode = 0;
    defaultModeActive = 0;
    lastPlanMode = 0;
    swallowNextClick = 0;
    holdCommitted = 0;
    shownSelectionMask = 0;
    lastWorldPoint = VCGeoPoint2D();
    throwPreviewPoint = VCGeoPoint2D();
    stillPasses = 0;
    previewShown = 0;
    SetPlannedPreview(false, 0, nullptr);
    stillCountFrozen = 0;
    rangePercent = 0;
    freeClickAllowed = 0;
    pressTime = 0;
    clickPending = 0;
    lastClickTime = 0;
    lastClickPoint = VCGeoPoint2D();
    lastClickPlanMode = 0;
    lastClickMode = 0;
    previousMouseEvents = 0;
    pickedSector = -1;
    pickedLayer = -1;
    watchLevel = 0;
    heldTarget = nullptr;
    planTargetAdded = 0;
    pointerEntrance = nullptr;
    hoveredPatch = nullptr;
    markedBoxShown = 0;
}

namespace {

// A mode whose item or count ran out while it was in force: the gauge modes leave it, the
// others end it at once.
void DropModeNoLongerAvailable(MWEngine& e, GameInput& record, const VCGeoPoint2D& point)
{
    const uint16_t tested = record.actionMode;
    if (tested < 5 || tested > 27 || e.IsModeStillAvailable(tested)) return;
    if (tested == 10 || tested == 16) {
        RunOperation(e.OperationsOf(tested).leave, e, record, point);
        return;
    }
    e.currentActionMode = record.actionMode = 0;
    if (tested == 6 || tested == 15 || tested == 18 || tested == 20 || tested == 24 ||
        tested == 26 || tested == 27) {
        e.previewShown = 0;
        e.stillCountFrozen = 1;
    } else if (tested == 5) {
        e.watchLevelArmed = 0;
        record.wheelCaptured = 0;
    }
}

// The record learns who is selected, and the cursor's colour and gauge: the range gauge while
// shooting or throwing the dagger, the frame cache's setting otherwise.
void ShowSelectionAndCursor(MWEngine& e, GameInput& record)
{
    uint16_t mask = 0;
    for (uint32_t i = 0; i < e.selection.GetCount(); ++i) {
        const MWElementActorPC* member = *e.selection.GetAt(int32_t(i));
        for (uint16_t bit : MWEngine::kPosseBits)
            if (e.GetMember(bit) == member) mask = static_cast<uint16_t>(mask | bit);
    }
    record.selectionMask = mask;
    e.shownSelectionMask = mask;
    const bool shooting = Contains(std::begin(kShootCursors), std::end(kShootCursors), e.cursorId);
    const bool throwing =
        Contains(std::begin(kDaggerThrowCursors), std::end(kDaggerThrowCursors), e.cursorId);
    if (shooting || throwing) {
        if (throwing) e.rangePercent = std::min<uint16_t>(e.rangePercent, 100);
        // The second term never reaches its mask; kept as the colour has always been made.
        const int32_t v = 100 - int32_t(e.rangePercent);
        record.cursorColour =
            static_cast<uint16_t>(((v * 0xF800 / 100) & 0xF800) | ((v * 640 / 100) & 0x7C00));
        record.cursorGauge = e.rangePercent;
    } else {
        record.cursorColour = MWEngine::kPlainCursorColour;
        record.cursorGauge = e.frameHolder.cacheSetting;
    }
}

} // namespace

namespace {

// A restore or a recheck of the mode in force asked for since the last pass; a number past the
// modes (a damaged saved record) is no mode at all.
void SettlePendingMode(MWEngine& e, GameInput& record)
{
    if (record.actionMode >= MWEngine::kActionModeCount) record.actionMode = 0;
    if (e.restoreModePending != 0) {
        e.restoreModePending = 0;
        e.currentActionMode = record.actionMode;
    }
    if (e.recheckModePending != 0) {
        e.recheckModePending = 0;
        if (e.currentActionMode != 0 && !e.IsActionAvailable(e.currentActionMode))
            e.currentActionMode = record.actionMode = 0;
    }
}

struct DefaultModeKey {
    bool suspending = false;
    bool resuming = false;
};

// The default-mode key suspends the mode in force: no leave on the way down and no enter on
// the way back up.
DefaultModeKey TrackDefaultModeKey(MWEngine& e, GameInput& record)
{
    const bool wasHeld = e.defaultModeActive != 0;
    if (record.defaultModeHeld != 0) {
        e.savedActionMode = record.actionMode;
        record.actionMode = 0;
        e.previewShown = 0;
        e.defaultModeActive = 1;
    } else if (e.defaultModeActive != 0 && e.IsSelectionBlocked()) {
        e.currentActionMode = record.actionMode = 0;
        record.pointerOverPanel = 0;
    }
    e.defaultModeActive = record.defaultModeHeld;
    DefaultModeKey key;
    key.suspending = record.defaultModeHeld != 0 && !wasHeld;
    key.resuming = record.defaultModeHeld == 0 && wasHeld && record.actionMode == e.savedActionMode;
    return key;
}

// A new mode takes the previews away, leaves the old mode and enters the new one (unless the
// default-mode key only suspends or resumes it).
void SwitchActionMode(MWEngine& e, GameInput& record, DefaultModeKey key)
{
    if (record.actionMode == e.currentActionMode) return;
    e.previewTarget = nullptr;
    e.previewThrower = nullptr;
    e.previewShown = 0;
    e.SetPlannedPreview(false, 0, nullptr);
    if (e.previewProjectile) e.previewProjectile->ClearFlightPath();
    if (record.actionMode != 0) {
        e.pickedSector = -1;
        e.pointerEntrance = nullptr;
        e.hoveredPatch = nullptr;
    }
    const uint16_t leaving = e.currentActionMode;
    const uint16_t entering = record.actionMode;
    e.currentActionMode = entering;
    if (!key.suspending && !key.resuming) {
        GameInput leaveRecord;
        leaveRecord.planMode = record.planMode;
        e.LeaveActionMode(leaving, leaveRecord, record);
        e.EnterActionMode(entering, record);
    }
    e.currentActionMode = record.actionMode;
}

// Modes 0, 8, 21 and 28 allow a free click once the mouse is quiet; mode 16 takes it away.
void UpdateFreeClick(MWEngine& e, const GameInput& record)
{
    const uint16_t requested = record.actionMode;
    if (record.mouseEvents == 0 &&
        (requested == 0 || requested == 21 || requested == 28 || requested == 8))
        e.freeClickAllowed = 1;
    else if (requested == 16)
        e.freeClickAllowed = 0;
}

// The pointer in world units; the passes it stood still are counted unless frozen.
VCGeoPoint2D TrackPointer(MWEngine& e, const GameInput& record)
{
    const float scale = e.zoom != 0.0f ? e.zoom : 1.0f;
    VCGeoPoint2D point(record.mousePoint.x / scale + e.cameraPosition.x,
                       record.mousePoint.y / scale + e.cameraPosition.y);
    if (point != e.lastWorldPoint) {
        e.stillCountFrozen = 0;
        e.stillPasses = 0;
    } else if (e.stillCountFrozen == 0) {
        ++e.stillPasses;
    }
    return point;
}

} // namespace

bool MWEngine::ProcessOrders(GameInput& record)
{
    if (lastPlanMode == 0 && record.planMode != 0) {
        swallowNextClick = 0;
        holdCommitted = 0;
    }
    const uint32_t now = orderClock ? orderClock() : DefaultOrderClock();
    FillPosseInput(record);
    if (cutSceneFlag != 0) {
        record.cursorId = cursorId;
        previewShown = 0;
        SetPlannedPreview(false, 0, nullptr);
        return false;
    }
    SettlePendingMode(*this, record);
    const DefaultModeKey key = TrackDefaultModeKey(*this, record);
    if (record.planMode != 0 && record.planMode != lastPlanMode && IsFirstSelected(kBitBrannock))
        GetMember(kBitBrannock)->EndShotChain();
    lastPlanMode = record.planMode;
    SwitchActionMode(*this, record, key);

    record.hoverValue = 0;
    if (record.reloadRequested != 0) {
        ReloadSelection();
        record.reloadRequested = 0;
    }
    UpdateFreeClick(*this, record);
    VCGeoPoint2D point = TrackPointer(*this, record);
    record.cursorId = cursorId;

    if (currentActionMode != 0 && record.planMode == 0 && IsSelectionBlocked())
        currentActionMode = record.actionMode = 0;
    DropModeNoLongerAvailable(*this, record, point);

    if (record.pointerOverPanel != 0) {
        cursorId = kPanelCursor;
    } else {
        currentActionMode = record.actionMode;
        RunOperation(OperationsOf(currentActionMode).hover, *this, record, point);
        markedBoxShown = 0;
        if (record.watchMode == 0 && record.examineMode == 0) RunMousePhase(record, point, now);
    }

    RunWatchAndExamineTools(record, point);
    UpdateSelectionPreview(record, point);
    ShowSelectionAndCursor(*this, record);
    // A preview that a cancel, an order or the default-mode key took away takes its overlay.
    if (previewShown == 0) SetPlannedPreview(false, 0, nullptr);
    throwPreviewPoint = point;
    lastWorldPoint = point;
    previousMouseEvents = record.mouseEvents;
    record.actionMode = defaultModeActive != 0 ? savedActionMode : currentActionMode;
    return true;
}
