// The head-up display's action modes and quick actions.
#include "Flow/MWGame.h"

#include "Flow/MWGameHudTables.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWEngine.h"

using namespace hud;

namespace {

// Puts one member's action mode on the panel and runs the quick-action buttons. SetActionMode
// turns a posse bit and a slot into a kMemberTable row and sets action type, panel content and
// reload picture from it; ClearActionMode brings the type back to 0, and ActionSlotOfType finds
// the slot for a type the engine reports. Modes are stored in posse order but quick buttons in
// character order, so the code carries posse bits and converts them at the point of use. A null
// engine counts as nothing selected, pending or available.
int SelectedCount(MWEngine* engine)
{
    return engine != nullptr ? static_cast<int>(engine->selection.GetCount()) : 0;
}

} // namespace

void MWGame::SetActionMode(uint16_t member, uint16_t slot)
{
    // RefreshMember adopts the engine's mode only while this is 0, so a mode set here survives a
    // selection change in the same frame.
    hudDirty = 1;
    for (ActionButton& button : actionButtons) Uncheck(button);
    reloadWindow.SetShown(false);
    reloadWindow.HideWidget(&reloadCounterTenths);
    if (SelectedCount(engine) > 1) {
        panel.ShowContent(kGroupContent);
        panel.SetItemsShown(true, false);
        panelMember = kGroupContent;
        return;
    }
    const uint16_t index = MemberIndex(member);
    if (slot != 0 && index != 0) panelMember = index;
    // A group mask or an unknown slot stops here, with the buttons already unchecked and the
    // reload window hidden.
    if (index == 0 || slot > 6) return;
    const size_t m = index - 1;
    if (slot == 0) {
        actionType = 0;
        panel.ShowContent(index);
        panelMember = index;
        if (m == kParson) actionButtons[1].SetEnabled(false);
        return;
    }
    // Slot 6 has no button of its own: Olmedo's borrows the first and Parson's the second. For the
    // others its row has type 0, so nothing is checked and the mode ends below.
    if (slot == 6 && m == kOlmedo)
        CheckRadio(actionButtons[0]);
    else if (slot == 6 && m == kParson)
        CheckRadio(actionButtons[1]);
    else if (slot <= kSlots)
        CheckRadio(actionButtons[slot - 1]);
    const Mode& mode = kMemberTable[m].modes[slot - 1];
    if (mode.type == 0) return;
    actionType = mode.type;
    panel.ShowContent(mode.content);
    panelPicture = mode.content;
    reloadPicture = mode.reload;
    if (mode.reload != 0) {
        reloadAction.SetPictureIndex(mode.reload);
        reloadWindow.SetShown(true);
        reloadWindow.HideWidget(&reloadCounterTenths);
    }
    // Parson's second button depends on his mode: slot 1 gives it picture 24 and asks for action
    // 10, slot 3 gives it picture 28 and asks for action 18.
    if (m == kParson) {
        ActionButton& second = actionButtons[1];
        if (slot == 1 || slot == 3) {
            second.SetResource(slot == 1 ? 24 : 28);
            second.renderer.EndCrossFade();
            if (engine != nullptr && engine->IsActionAvailable(slot == 1 ? 10 : 18))
                second.SetEnabled(true);
        } else if (slot == 4 || slot == 5) {
            second.SetEnabled(false);
        } else if (slot == 6) {
            second.SetEnabled(true);
        }
    }
    // This row has reload picture 12, so the block above has just shown the window and hidden the
    // tenths; both are reversed here.
    if (m == kOlmedo && slot == 6) {
        // The end of the event pass shows the window.
        reloadWindow.ShowWidget(&reloadCounterTenths);
        reloadWindow.SetShown(false);
    }
}

void MWGame::ClearActionMode()
{
    if (reloadFade == 0) reloadWindow.SetShown(false);
    reloadWindow.HideWidget(&reloadActivator);
    // Several selected members give index 0, for example mask 3, and the picture stays as it was.
    if (const uint16_t index = MemberIndex(selectionMask); index != 0)
        reloadAction.SetPictureIndex(kMemberTable[index - 1].gaugePicture);
    // Releases what the ending mode had set, so this must run before actionType is zeroed. Type 1
    // is also the group's mode, hence the panel's pressed look.
    switch (actionType) {
    case 1:
    case 29:
        panel.SetPressed(false);
        Uncheck(actionButtons[0]);
        if (selectionMask == kPosseBits[kParson]) actionButtons[1].SetEnabled(false);
        break;
    case 3:
    case 6:
    case 12:
    case 20:
    case 25: Uncheck(actionButtons[1]); break;
    case 7:
    case 8:
    case 17:
    case 21:
    case 26: Uncheck(actionButtons[2]); break;
    case 10:
    case 15:
        actionButtons[1].SetEnabled(false);
        Uncheck(actionButtons[2]);
        break;
    case 18:
        Uncheck(actionButtons[1]);
        actionButtons[1].SetEnabled(false);
        break;
    case 9:
    case 13:
    case 16:
    case 19:
    case 23:
    case 27: Uncheck(actionButtons[3]); break;
    case 2:
    case 5:
    case 11:
    case 14:
    case 22:
    case 24:
    case 28: Uncheck(actionButtons[4]); break;
    default: break;
    }
    actionType = 0;
}

// Inverts the mode table: type 21 gives slot 3, Opal's row {21, 25, 0}. Types 1 to 30 are all
// listed; 0 passes through as the portrait slot, and a larger value stays above 6, which
// SetActionMode turns away.
uint16_t MWGame::ActionSlotOfType(uint16_t type)
{
    switch (type) {
    case 1:
    case 4: return 1;
    case 3:
    case 6:
    case 12:
    case 18:
    case 20:
    case 25: return 2;
    case 7:
    case 8:
    case 15:
    case 17:
    case 21:
    case 26: return 3;
    case 9:
    case 13:
    case 16:
    case 19:
    case 23:
    case 27: return 4;
    case 10:
    case 29:
    case 30: return 6;
    case 2:
    case 5:
    case 11:
    case 14:
    case 22:
    case 24:
    case 28: return 5;
    default: return type;
    }
}

uint16_t MWGame::CounterForReloadPicture(uint16_t picture)
{
    // The engine's counter shown beside each reload picture; kNoSlot for none.
    static constexpr std::array<uint16_t, 18> kCounters = {kNoSlot, 1, 1, 0, 3,  1, 2, 5, 4,
                                                           1,       6, 1, 3, 10, 9, 1, 7, 8};
    // The size test must come before the lookup. Counter 0 is a real counter, used by picture 3,
    // so a separate value marks "none".
    if (picture >= kCounters.size() || kCounters[picture] == kNoSlot || engine == nullptr) return 0;
    return engine->GetItemCount(kCounters[picture]);
}

void MWGame::StartQuickActionPreparation()
{
    cursorPreparing = 1;
    for (uint16_t bit : kPosseBits) {
        if ((selectionMask & bit) == 0) continue;
        // The two orders differ: Parson's bit 2 is quick button 2 here but member 1 in the call
        // below.
        QuickButton& button = quickButtons[CharacterIndex(bit)];
        button.SetResource(kQuickPreparingPicture);
        Disable(button);
        if (engine == nullptr || !engine->IsMemberBlocked(bit)) continue;
        if (MWElementActorPC* member = engine->GetMember(bit)) member->RestoreAbilities();
        ApplyAvailableActions(MemberIndex(bit) - 1);
    }
}

void MWGame::EndQuickActionPreparation(GameInput&)
{
    cursorPreparing = 0;
    clock.event.kind = kFreshEvent;
    clock.visualState = clock.visualState == 1 ? 1 : 0;
    ResetQuickActionButtons();
    // The reset leaves pending members' buttons as they are, and preparation had disabled them, so
    // they are switched on again here.
    for (uint16_t bit : kPosseBits) {
        if (engine != nullptr && engine->HasPendingAction(bit))
            quickButtons[CharacterIndex(bit)].SetEnabled(true);
    }
}

void MWGame::ResetQuickActionButtons()
{
    bool anyPending = false;
    for (uint16_t bit : kPosseBits) {
        const size_t c = CharacterIndex(bit);
        quickButtons[c].SetResource(kQuickPicture);
        if (engine != nullptr && engine->HasPendingAction(bit)) {
            anyPending = true;
            continue;
        }
        // Without a pending action the blink is dropped too, or UpdateQuickActionBlink would
        // enable the button again.
        Disable(quickButtons[c]);
        quickBlinkCount[c] = 0;
        quickBlinkFrames[c] = 0;
    }
    if (anyPending)
        quickStart.SetEnabled(true);
    else
        Disable(quickStart);
}

void MWGame::UpdateQuickActionBlink(GameInput& g)
{
    bool started = false;
    for (size_t c = 0; c < kMembers; ++c) {
        if (g.quickActionBlinkRequest[c] == 1) {
            // Six phases of five calls: on at count 6, off at 5, and so on to off at 1. The 30th
            // call brings the count to 0 and leaves the button on.
            quickBlinkCount[c] = 6;
            quickBlinkFrames[c] = 5;
            g.quickActionBlinkRequest[c] = 0;
            started = true;
        }
        if (quickBlinkFrames[c] == 5) {
            if ((quickBlinkCount[c] & 1) != 0)
                Disable(quickButtons[c]);
            else
                quickButtons[c].SetEnabled(true);
        }
        // An idle button must stop here, before its frame count of 0 is decremented.
        if (quickBlinkCount[c] == 0) continue;
        if (--quickBlinkFrames[c] != 0) continue;
        if (--quickBlinkCount[c] != 0)
            quickBlinkFrames[c] = 5;
        else
            quickButtons[c].SetEnabled(true);
    }
    if (started) quickStart.SetEnabled(true);
}
