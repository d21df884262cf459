// The default mode's operations: the cursor over the ground, selecting a member with a click,
// sending the selection over the ground with a click (walking) or a double click (running).
// Cancel and the selection rectangles do nothing until the whole default mode is built.
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"

#include <cstdint>

namespace {

// Cursors over the ground: walkable, not walkable; the modifier's look-below forms.
constexpr uint16_t kCursorWalk = 110;
constexpr uint16_t kCursorNoWalk = 112;
constexpr uint16_t kCursorWalkBelow = 181;
constexpr uint16_t kCursorNoWalkBelow = 182;

// The action type a selectable character answers.
constexpr int kSelectType = 8;
constexpr uint16_t kLineSelected = 0;
constexpr uint8_t kNoVariant = 255;

constexpr uint32_t kMoveWalk = 3;
constexpr uint32_t kMoveRun = 5;

// The topmost posse member that answers to selection at the point; null for none.
MWElementActorPC* SelectableAt(MWEngine& engine, const VCGeoPoint2D& point)
{
    for (size_t i = engine.elementList.size(); i-- > 0;) {
        auto* member = dynamic_cast<MWElementActorPC*>(engine.elementList[i]);
        if (member != nullptr && member->CanPerformAction(point, nullptr, kSelectType))
            return member;
    }
    return nullptr;
}

// The clicked member joins the selection at its head; without the modifier it becomes the only
// one. One member brings back its own last mode; a group keeps the shooting stance in step.
void SelectClicked(MWEngine& engine, const GameInput& record, MWElementActorPC* member)
{
    if (record.modifierHeld == 0) {
        engine.ApplyActionModeToSelection();
        engine.selection.RemoveAll();
    }
    if (engine.selection.IndexOf(member, true) < 0) engine.selection.AddHead(member);
    member->SayVoiceLine(kLineSelected, 0, kNoVariant);
    if (engine.selection.GetCount() == 1) {
        engine.boxSelectedGroup = 0;
        engine.currentActionMode = member->rememberedActionMode;
    } else {
        engine.boxSelectedGroup = 1;
        engine.SyncShootingMode();
    }
}

// The default hover serves mode 0, and modes 8, 21 and 28 while their own toggle gives the
// pointer back to it: Olmedo in action 84, Opal in action 74, Fenwu in actor state 9.
bool IsDefaultHoverInForce(const MWEngine& engine)
{
    switch (engine.currentActionMode) {
    case 0: return true;
    case 8: return engine.olmedo != nullptr && engine.olmedo->actionCode == 84;
    case 21: return engine.opal != nullptr && engine.opal->actionCode == 74;
    case 28: return engine.fenwu != nullptr && engine.fenwu->actorState == 9;
    default: return false;
    }
}

bool HasKinds(const MWSector* sector, uint32_t bits)
{
    return sector != nullptr && (sector->kindBits & bits) == bits;
}

} // namespace

void MWEngine::HoverDefaultMode(GameInput& record, const VCGeoPoint2D& point)
{
    // The dispatcher calls it in every mode, after the mode's own hover.
    if (!IsDefaultHoverInForce(*this)) return;
    if (!grid.IsInsideGrid(point)) {
        // Nothing to walk to out there, also for a click that comes before the next hover.
        cursorId = kCursorNoWalk;
        pickedSector = -1;
        walkTargetValid = 0;
        return;
    }
    pickedLayer = 0;
    pickedSector = -1;
    cursorId = kCursorWalk;

    previewShown = 0;
    previewThrower = nullptr;
    previewTarget = nullptr;

    const bool below = record.modifierHeld != 0;
    MWSector* sector = nullptr;
    int16_t layer = -1;
    const int32_t answer = below ? grid.FindSectorAtBelow(point, sector, layer)
                                 : grid.FindSectorAt(point, sector, layer);
    if (answer < 0) sector = nullptr;
    pickedSector = sector != nullptr ? answer : -1;
    pickedLayer = layer;

    const uint16_t walkCursor = below ? kCursorWalkBelow : kCursorWalk;
    const uint16_t noWalkCursor = below ? kCursorNoWalkBelow : kCursorNoWalk;
    // Later rules override earlier ones; ground no rule knows keeps the last verdict.
    MWElementActorPC* first = selection.GetCount() > 0 ? *selection.GetAt(0) : nullptr;
    if (first != nullptr && sector == first->sprite->motionArea) {
        walkTargetValid = 1;
        cursorId = walkCursor;
    }
    if (sector == nullptr) {
        walkTargetValid = 0;
        cursorId = noWalkCursor;
    }
    if (HasKinds(sector, MWSector::kKindWalkable | MWSector::kKindRepulsiveEdges)) {
        walkTargetValid = 1;
        cursorId = walkCursor;
    }
}

void MWEngine::ClickDefaultMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (freeClickAllowed == 0) return;
    if (MWElementActorPC* member = SelectableAt(*this, point)) {
        record.planMode = 0;
        SelectClicked(*this, record, member);
        return;
    }
    if (selection.GetCount() > 0 && walkTargetValid != 0 && pickedSector >= 0)
        MoveSelectionTo(record, point, kMoveWalk);
}

void MWEngine::DoubleClickDefaultMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (walkTargetValid == 0 || pickedSector < 0) return;
    if (record.planMode != 0) {
        MoveSelectionTo(record, point, kMoveRun);
        return;
    }
    for (uint32_t i = 0; i < selection.GetCount(); ++i)
        (*selection.GetAt(int32_t(i)))->SwitchToRunning();
}

void MWEngine::CancelDefaultMode(GameInput&, const VCGeoPoint2D&) {}

void MWEngine::ClickToSelect(GameInput& record, const VCGeoPoint2D& point)
{
    // Joins and answers; the member's own mode comes back only with the default click.
    MWElementActorPC* member = SelectableAt(*this, point);
    if (member == nullptr) return;
    if (record.modifierHeld == 0) {
        ApplyActionModeToSelection();
        selection.RemoveAll();
    }
    if (selection.IndexOf(member, true) < 0) selection.AddHead(member);
    member->SayVoiceLine(kLineSelected, 0, kNoVariant);
}

bool MWEngine::TrackLeftDrag(GameInput&, const VCGeoPoint2D&) { return false; }

bool MWEngine::TrackRightDrag(GameInput&, const VCGeoPoint2D&) { return false; }
