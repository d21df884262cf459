// The head-up display's events: clicks, right clicks and pointer rests turned into selection
// changes, action modes, quick actions, camera and beacon commands and flags of the record.
#include "Flow/MWGame.h"

#include "Flow/MWGameHudTables.h"
#include "Posse/MWGameInputTranslator.h"
#include "World/MWEngine.h"

using namespace hud;

namespace {

// Frames the preview stays after the pointer left, and frames of the reload window's fade.
constexpr int32_t kPreviewFrames = 13;
constexpr int32_t kReloadFadeFrames = 50;
// Below this count the reload window starts to dim. It belongs with the factor 4 in EndHudEvents:
// 4 * 25 = 100, the alpha used for a fully visible gauge.
constexpr int32_t kFullAlphaFrames = 25;
// Passed to CenterOnMember where a member's bit would go. It lies outside the seven low bits that
// RebuildHudAfterLoad counts as members.
constexpr uint16_t kInspectedElement = 0x100;

// Finds a widget by address, not by name. The result N means that the source is not in the array,
// so callers must compare with the size before using it as an index.
template <typename T, size_t N>
size_t IndexOf(const std::array<T, N>& widgets, const void* source)
{
    for (size_t i = 0; i < N; ++i)
        if (&widgets[i] == source) return i;
    return N;
}

} // namespace

// The preparation is recorded in three places, the translator, the input record and
// preparingQuickAction, and the clock's branch in HandleActivation sets all three. They are
// cleared together so that they do not disagree.
void MWGame::EndPreparationFromInput(GameInput& g)
{
    if (translator != nullptr) translator->SetCommandState(MWGameInputTranslator::kClearPlanMode);
    g.planMode = 0;
    preparingQuickAction = 0;
    EndQuickActionPreparation(g);
}

// While a quick action is being prepared, the first call only ends the preparation and carries
// nothing out; the next call executes what was prepared for all members.
void MWGame::RunQuickStart(GameInput& g)
{
    if (preparingQuickAction != 0) {
        EndPreparationFromInput(g);
        return;
    }
    if (engine != nullptr) engine->ExecutePreparedActions(kAllMembers, g);
    EndQuickActionPreparation(g);
}

// An empty event list is still worth a call, because EndHudEvents counts the preview and fade
// frames down and looks at runPlans.
bool MWGame::HandleHUDEvents(VCUIEvent* events, GameInput& g, MWGameInputTranslator*)
{
    bool pointerRests = false;
    bool modeDropped = false;
    // Any event at all counts as the pointer being over the display, even a kind the switch
    // ignores.
    g.pointerOverPanel = events != nullptr ? 1 : 0;
    for (VCUIEvent* e = events; e != nullptr; e = e->next) {
        switch (e->kind) {
        case VCUIEvent::kActivatedAgain: HandleActivatedAgain(*e, g); break;
        case VCUIEvent::kActivated: HandleActivation(*e, g); break;
        case VCUIEvent::kHover:
            if (panelMember != 0 && HandleHover(*e)) pointerRests = true;
            break;
        case VCUIEvent::kRightClicked: HandleRightClick(*e, g, modeDropped); break;
        default: break;
        }
        // The flag holds for the rest of the list once one event has set it. Restarting both
        // counters here means that the countdown in EndHudEvents begins only after the pointer has
        // left.
        if (pointerRests) {
            previewFrames = kPreviewFrames;
            reloadFade = kReloadFadeFrames;
            reloadAction.renderer.alphaTarget = 100;
            reloadCounter.renderer.alphaTarget = 100;
            reloadCounterTenths.renderer.alphaTarget = 100;
        }
        if (modeDropped) {
            // The mode is tested before ClearActionMode runs, so that the test sees the mode being
            // dropped.
            if (actionType != 0) panel.ShowContent(panelMember);
            ClearActionMode();
        }
    }
    EndHudEvents(g, pointerRests);
    return true;
}

// Handles the repeated activation of something already activated: a reload request, a narrowed
// selection, or the view returning to what it remembered.
void MWGame::HandleActivatedAgain(const VCUIEvent& e, GameInput& g)
{
    if (e.source == &panel || e.source == &actionButtons[0]) {
        g.reloadRequested = 1;
        return;
    }
    if (const size_t i = IndexOf(selectionButtons, e.source); i < kMembers) {
        const uint16_t bit = kPosseBits[i];
        // The modifier takes the member out of the selection. Otherwise a selection of several
        // shrinks to this member, and with one or none selected the member is selected again with
        // the acknowledge flag.
        if (g.modifierHeld != 0) {
            engine->DeselectByMask(bit);
        } else if (engine->selection.GetCount() > 1) {
            engine->SelectByMask(MWEngine::kSelectNone);
            engine->SelectByMask(bit);
        } else {
            engine->SelectByMask(bit | MWEngine::kAcknowledgeFlag);
        }
        return;
    }
    if (e.source == &locker) {
        engine->ExecuteViewCommand(MWEngine::kViewFocusRemembered);
        g.examineMode = 0;
        translator->SetCommandState(MWGameInputTranslator::kClearExamineMode);
    }
}

void MWGame::HandleActivation(const VCUIEvent& e, GameInput& g)
{
    // Cleared before the branches because every activation ends these two states; the view and
    // locker branches set their own again, so this must stay first.
    g.watchLatched = 0;
    g.examineMode = 0;
    const void* s = e.source;
    if (const size_t i = IndexOf(selectionButtons, s); i < kMembers) {
        HandleSelectionClick(kPosseBits[i], g);
    } else if (const size_t q = IndexOf(quickButtons, s); q < kMembers) {
        // During a preparation a quick button does nothing, so that an action still being put
        // together is not set off.
        if (preparingQuickAction != 0) return;
        engine->ExecutePreparedActions(kCharacterBits[q], g);
        // The button stays enabled as long as the member still has something pending, and goes off
        // only when nothing is left.
        if (!engine->HasPendingAction(kCharacterBits[q])) Disable(quickButtons[q]);
    } else if (const size_t a = IndexOf(actionButtons, s); a < kSlots) {
        HandleActionButton(a, g);
    } else if (s == &quickStart) {
        RunQuickStart(g);
    } else if (s == &clock) {
        // A preparation needs at least one selected member; with an empty mask the click is
        // dropped before any state changes.
        if (selectionMask == 0) return;
        translator->SetCommandState(MWGameInputTranslator::kSetPlanMode);
        StartQuickActionPreparation();
        g.planMode = 1;
        preparingQuickAction = 1;
    } else if (s == &reloadAction || s == &reloadCounter) {
        // The gauges ask for a reload only under action type 1, the same condition under which
        // HandleHover lights the first action button for them.
        if (actionType != 1) return;
        g.reloadRequested = 1;
        CheckRadio(actionButtons[0]);
    } else if (s == &locker) {
        translator->SetCommandState(e.value == 1 ? MWGameInputTranslator::kSetExamineMode
                                                 : MWGameInputTranslator::kClearExamineMode);
        g.examineMode = 1;
        SetActionMode(selectionMask, 0);
        if (e.value == 0) engine->ExecuteViewCommand(MWEngine::kViewStopFollowing);
    } else if (s == &triangle) {
        engine->ExecuteViewCommand(MWEngine::kViewNothing);
        engine->CenterOnMember(kInspectedElement);
    } else if (s == &upArrow) {
        engine->SetSelectionPosture(g, false);
    } else if (s == &downArrow) {
        engine->SetSelectionPosture(g, true);
        // The record's mode is an action type: its slot keeps that mode.
        SetActionMode(selectionMask, ActionSlotOfType(g.actionMode));
    } else if (s == &zoomInButton) {
        g.zoomIn = 1;
    } else if (s == &zoomOutButton) {
        g.zoomOut = 1;
    } else if (s == &panel) {
        actionType = 1;
    } else if (s == &view) {
        translator->SetCommandState(MWGameInputTranslator::kSetWatchLatched);
        g.watchMode = g.watchLatched = 1;
        SetActionMode(selectionMask, 0);
    } else if (s == &beaconLeft || s == &beaconRight) {
        // Both beacon buttons do the same; the modifier alone decides the direction.
        engine->ExecuteViewCommand(g.modifierHeld != 0 ? MWEngine::kViewPreviousBeaconElement
                                                       : MWEngine::kViewNextBeaconElement);
    }
}

void MWGame::HandleSelectionClick(uint16_t bit, GameInput& g)
{
    if (!engine->IsMemberReady(bit)) return;
    // Without the modifier the selection is emptied first, so the clicked member replaces it; with
    // the modifier the member joins it. The type returned here is overwritten by the next call.
    if (g.modifierHeld == 0) actionType = engine->SelectByMask(MWEngine::kSelectNone);
    actionType = engine->SelectByMask(bit | MWEngine::kAcknowledgeFlag);
    translator->SetCommandState(MWGameInputTranslator::kClearPlanMode);
    preparingQuickAction = 0;
    EndQuickActionPreparation(g);
    ShowMemberActions(bit);
    // Must follow the selection above, since actionType now holds the type that the selection
    // returned and is converted into a slot.
    SetActionMode(bit, ActionSlotOfType(actionType));
}

// Slots count from zero here but from one in SetActionMode, where the other callers pass 0 for no
// mode.
void MWGame::HandleActionButton(size_t slot, GameInput&)
{
    // A key of 0 on the first button also serves as the mark that an activation has already been
    // handled this frame, so a second one is ignored.
    if (panelMember == 0 || actionButtons[0].GetShortcutKey() == 0) return;
    // One action-button activation a frame: the keys come back with the next frame.
    for (ActionButton& button : actionButtons) button.SetShortcutKey(0);
    uint16_t member = 0;
    for (uint16_t bit : kPosseBits)
        if (engine->IsFirstSelected(bit)) {
            member = bit;
            break;
        }
    if (member == 0) return;
    if (slot == 0) {
        if (actionType == 30) return;
        reloadWindow.SetShown(true);
        reloadWindow.HideWidget(&reloadCounterTenths);
        if (engine->CanReloadSelected()) reloadWindow.ShowWidget(&reloadActivator);
        const bool alternate =
            member == kPosseBits[kOlmedo] && engine->MemberHasAlternateAction(kPosseBits[kOlmedo]);
        // Olmedo's first button leads to mode slot 6 while his alternate action is there; everyone
        // else's leads to slot 1.
        SetActionMode(member, alternate ? 6 : 1);
        return;
    }
    reloadWindow.HideWidget(&reloadActivator);
    // For example, slot 1 becomes mode slot 2, but for Parson under action type 1 or 10 it becomes
    // 6, so his second button switches between two modes.
    uint16_t modeSlot = static_cast<uint16_t>(slot + 1);
    if (member == kPosseBits[kParson] && slot == 1 && (actionType == 1 || actionType == 10))
        modeSlot = 6;
    SetActionMode(member, modeSlot);
}

// True means that the pointer rests on an action button, which restarts the preview counters in
// HandleHUDEvents. The gauges return false: they only light the first action button.
bool MWGame::HandleHover(const VCUIEvent& e)
{
    if (e.source == &reloadAction || e.source == &reloadCounter) {
        if (actionType == 1) actionButtons[0].visualState = actionButtons[0].IsChecked() ? 8 : 5;
        return false;
    }
    const size_t slot = IndexOf(actionButtons, e.source);
    if (slot >= kSlots) return false;
    size_t m = kMembers;
    for (size_t i = 0; i < kMembers; ++i)
        if (engine->IsFirstSelected(kPosseBits[i])) {
            m = i;
            break;
        }
    // While the mouse is still moving no new preview is chosen, yet true is returned so that one
    // already on show does not run out.
    if (m == kMembers || mouseMoved != 0) return true;
    const Mode& mode = kMemberTable[m].modes[slot];
    uint16_t content = mode.content;
    uint16_t reload = mode.reload;
    bool tenths = false;
    // These cases replace the table's entry, since the picture depends on the member's present
    // state. Parson, for example, gets content 14 and reload picture 7 under type 15 or 18,
    // otherwise 13 and 6.
    if (slot == 0 && (m == kHollis || m == kOlmedo) &&
        engine->MemberHasAlternateAction(kPosseBits[m])) {
        content = kHollisStanceContent;
        reload = 12;
        tenths = true;
    } else if (slot == 1 && m == kParson) {
        const bool loaded = actionType == 18 || actionType == 15;
        content = loaded ? 14 : 13;
        reload = loaded ? 7 : 6;
    }
    // The same preview is already up, so nothing is set again while the pointer stays.
    if (hoverPanelPicture == content) return true;
    panel.ShowContent(content);
    hoverPanelPicture = content;
    reloadAction.SetPictureIndex(reload);
    hoverReloadPicture = reload;
    // A reload picture of 0 means that the action has none, and the window is hidden instead.
    reloadWindow.SetShown(reload != 0);
    if (tenths)
        reloadWindow.ShowWidget(&reloadCounterTenths);
    else
        reloadWindow.HideWidget(&reloadCounterTenths);
    return true;
}

void MWGame::HandleRightClick(const VCUIEvent& e, GameInput& g, bool& modeDropped)
{
    const void* s = e.source;
    if (IndexOf(actionButtons, s) < kSlots) {
        reloadWindow.SetShown(false);
        // Only reported here; HandleHUDEvents then restores the panel's content and clears the
        // mode.
        modeDropped = true;
    } else if (s == &view) {
        g.watchMode = g.watchLatched = 0;
    } else if (s == &locker) {
        engine->ExecuteViewCommand(MWEngine::kViewStopFollowing);
    } else if (s == &beaconLeft || s == &beaconRight) {
        engine->ExecuteViewCommand(MWEngine::kViewBeaconOff);
    } else if (s == &triangle) {
        engine->ExecuteViewCommand(MWEngine::kViewForgetInspected);
    } else if (s == &quickStart || s == &clock) {
        engine->CancelPendingActions(kAllMembers);
        EndQuickActionPreparation(g);
    } else if (const size_t q = IndexOf(quickButtons, s); q < kMembers) {
        engine->CancelPendingActions(kCharacterBits[q]);
        EndQuickActionPreparation(g);
    } else if (const size_t i = IndexOf(selectionButtons, s); i < kMembers) {
        engine->DeselectByMask(kPosseBits[i]);
    }
}

// Takes previews back once the pointer no longer rests on an action button. The reload window and
// the panel are handled separately because each has its own counter and its own picture to return
// to.
void MWGame::EndHudEvents(GameInput& g, bool pointerRests)
{
    if (!pointerRests && panelMember != 0) {
        if (hoverReloadPicture != 0 && (actionType == 0 || reloadPicture == 0)) {
            if (reloadFade == 0) {
                reloadWindow.SetShown(false);
                hoverReloadPicture = 0;
            } else {
                --reloadFade;
                // From 50 the count drops to 49 and the alpha stays 4 * 25 = 100 down to a count
                // of 25; at 24 it is 96 and at 0 it is 0. The frame after that hides the window.
                const auto alpha =
                    static_cast<uint16_t>(4 * std::min(reloadFade, kFullAlphaFrames));
                reloadAction.renderer.alphaTarget = alpha;
                reloadCounter.renderer.alphaTarget = alpha;
                reloadCounterTenths.renderer.alphaTarget = alpha;
            }
        } else if (actionType != 0 && reloadPicture != 0) {
            // An action with its own reload picture takes the window back at once, at full alpha
            // and without a fade.
            reloadWindow.SetShown(true);
            reloadFade = 0;
            if (actionType == 29 || actionType == 30) reloadWindow.ShowWidget(&reloadCounterTenths);
            reloadAction.SetPictureIndex(reloadPicture);
            reloadAction.renderer.alphaTarget = 100;
            reloadCounter.renderer.alphaTarget = 100;
            reloadCounterTenths.renderer.alphaTarget = 100;
            hoverReloadPicture = 0;
        } else {
            hoverReloadPicture = 0;
        }
    }
    if (!pointerRests && panelMember != 0 && hoverPanelPicture != 0) {
        if (actionType == 0) {
            // Counting from 13, thirteen frames pass with the preview still up, and the fourteenth
            // puts the member's own content back.
            if (previewFrames == 0) {
                panel.ShowContent(panelMember);
                hoverPanelPicture = 0;
            } else {
                --previewFrames;
            }
        } else if (panelPicture != hoverPanelPicture) {
            // With an action active there is no waiting: the action's panel picture returns in the
            // first frame without a rest.
            panel.ShowContent(panelPicture);
            hoverPanelPicture = 0;
        }
    }
    // Stands outside the conditions above, so a request in the input record works without any
    // event and with no member on the panel.
    if (g.runPlans != 0) RunQuickStart(g);
}
