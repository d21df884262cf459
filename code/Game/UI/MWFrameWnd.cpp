/*
 * Adds keyboard navigation for a menu page on top of the base window's own input handling. Each
 * pass takes the event chain the base class returns, lets pointer activity cancel the keyboard's
 * highlight and focus, then turns at most one navigation code into a step, a press or an
 * activation, and looks at Escape last. The state is two indices, one into the buttons and one
 * into the lists. Entering the lists drops the highlight, and the buttons do not step while a list
 * has the focus.
 */
#include "UI/MWFrameWnd.h"

#include "UI/MWWidgetFocusable.h"
#include "UI/MWWidgetGroupable.h"
#include "VCLIBNG/UI/VCUIInputState.h"
#include "VCLIBNG/UI/VCUIKeyboard.h"
#include "VCLIBNG/UI/VCUIMouse.h"
#include "VCLIBNG/UI/VCWidget.h"

namespace {

// Indices into the keyboard's 256 key states. Enter's lies below the arrows', so the upward scan
// reports a fresh Enter ahead of an arrow held at the same time.
constexpr uint16_t kKeyEscape = 1;
constexpr uint16_t kKeyEnter = 28;
constexpr uint16_t kKeyUp = 200;
constexpr uint16_t kKeyLeft = 203;
constexpr uint16_t kKeyRight = 205;
constexpr uint16_t kKeyDown = 208;

} // namespace

MWFrameWnd::MWFrameWnd(bool horizontal)
    : previousButtonCode(horizontal ? kNavLeft : kNavUp),
      nextButtonCode(horizontal ? kNavRight : kNavDown),
      previousListCode(horizontal ? kNavUp : kNavLeft),
      nextListCode(horizontal ? kNavDown : kNavRight)
{}

MWFrameWnd::~MWFrameWnd() = default;

void MWFrameWnd::AddGroupable(MWWidgetGroupable* button)
{
    if (!button) return;
    m_buttons.push_back(button);
    AddWidget(button->GetWidget());
}

void MWFrameWnd::AddFocusable(MWWidgetFocusable* list)
{
    if (!list) return;
    m_lists.push_back(list);
    list->ownerWindow = this;
    AddWidget(list->GetWidget());
}

void MWFrameWnd::RemoveAllButtons()
{
    m_buttons.clear();
    // The highlight is an index into the vector just emptied; if it were kept, the next
    // TakeHighlight would read past the end.
    m_highlighted = kNone;
    escapeButton = nullptr;
    RemoveWidget(nullptr);
}

uint32_t MWFrameWnd::GetNavigationCode(VCUIKeyboard& keyboard)
{
    for (uint32_t key = 0; key < 256; ++key) {
        const uint16_t index = static_cast<uint16_t>(key);
        const uint32_t event = keyboard.GetKeyState(index);
        if (event == 1) {
            const uint32_t repeat = keyboard.repeatState[key];
            // Arrows pass in repeat states 0 and 2. Enter counts only in state 0; in state 2 the
            // scan goes on past it and may still find an arrow.
            if (repeat != 0 && repeat != 2) continue;
            switch (index) {
            case kKeyEnter:
                if (repeat == 0) return kNavEnterPressed;
                break;
            case kKeyUp: return kNavUp;
            case kKeyLeft: return kNavLeft;
            case kKeyRight: return kNavRight;
            case kKeyDown: return kNavDown;
            default: break;
            }
        } else if (event == 0 && index == kKeyEnter && keyboard.HasKeyStateChanged(index)) {
            return kNavEnterReleased;
        }
    }
    return kNavNone;
}

VCUIEvent* MWFrameWnd::TakeHighlight(VCUIEvent* chain)
{
    if (m_highlighted == kNone) return chain;
    MWWidgetGroupable* button = m_buttons[m_highlighted];
    // Cleared here, so a second call in the same pass finds kNone and adds no events.
    m_highlighted = kNone;
    chain = AppendChain(chain, button->SetHighlighted(false));
    return AppendChain(chain, button->SetGroupFlag(false));
}

VCUIEvent* MWFrameWnd::TakeFocus(VCUIEvent* chain)
{
    if (m_focused == kNone) return chain;
    MWWidgetFocusable* list = m_lists[m_focused];
    m_focused = kNone;
    return AppendChain(chain, list->SetFocus(false));
}

VCUIEvent* MWFrameWnd::StepButtons(VCUIEvent* chain, bool forward)
{
    if (m_focused != kNone) return chain;
    const size_t count = m_buttons.size();
    // Read before TakeHighlight resets the index. With three buttons, forward from 2 gives (2 + 1)
    // % 3 = 0 and backward from 0 gives 2; with none highlighted, forward starts at 0 and backward
    // at 2.
    const size_t was = m_highlighted;
    chain = TakeHighlight(chain);
    size_t at = 0;
    if (forward)
        at = was == kNone ? 0 : (was + 1) % count;
    else
        at = (was == kNone || was == 0) ? count - 1 : was - 1;
    // One round at most: when no button is enabled nothing stays highlighted.
    for (size_t step = 0; step < count; ++step) {
        // A round that began from a highlighted button ends on that same button, so a sole enabled
        // one gets its highlight back.
        MWWidgetGroupable* button = m_buttons[at];
        VCWidget* widget = button->GetWidget();
        if (widget && widget->IsEnabled()) {
            m_highlighted = at;
            return AppendChain(chain, button->SetHighlighted(true));
        }
        at = forward ? (at + 1) % count : (at == 0 ? count - 1 : at - 1);
    }
    return chain;
}

VCUIEvent* MWFrameWnd::Navigate(VCUIEvent* chain, uint32_t code)
{
    if (code == kNavNone) return chain;
    if (code == nextButtonCode) return StepButtons(chain, true);
    if (code == previousButtonCode) return StepButtons(chain, false);
    // The lists do not wrap. With three lists, the previous-list code goes from no focus to 2, 1,
    // 0 and stays there; the next-list code goes 1, 2 and then to no focus, which frees the button
    // codes again.
    if (code == previousListCode) {
        if (m_focused == 0) return chain;
        if (m_focused != kNone) {
            // Worked out first, because TakeFocus resets m_focused to kNone.
            const size_t before = m_focused - 1;
            chain = TakeFocus(chain);
            m_focused = before;
            return AppendChain(chain, m_lists[before]->SetFocus(true));
        }
        chain = TakeHighlight(chain);
        if (m_lists.empty()) return chain;
        m_focused = m_lists.size() - 1;
        return AppendChain(chain, m_lists[m_focused]->SetFocus(true));
    }
    if (code == nextListCode) {
        if (m_focused == kNone) return chain;
        const size_t after = m_focused + 1;
        chain = TakeFocus(chain);
        if (after >= m_lists.size()) return chain;
        m_focused = after;
        return AppendChain(chain, m_lists[after]->SetFocus(true));
    }
    if (m_highlighted == kNone) return chain;
    MWWidgetGroupable* button = m_buttons[m_highlighted];
    if (code == kNavEnterReleased) {
        // The highlight and the group flag are taken off before the activation; `button` was
        // fetched earlier because this call forgets the index.
        chain = TakeHighlight(chain);
        return AppendChain(chain, button->Activate());
    }
    if (code == kNavEnterPressed) return AppendChain(chain, button->SetGroupFlag(true));
    return chain;
}

VCUIEvent* MWFrameWnd::ProcessInput(VCUIInputState* state)
{
    // A key-binding list that waits may take Escape as a key in this very pass and switch the
    // navigation back on: that Escape is bound, it does not also leave the page.
    const bool navigating = navigationEnabled != 0;
    VCUIEvent* chain = VCFrameWnd::ProcessInput(state);
    if (state == nullptr || state->keyboard == nullptr) return chain;
    chain = NavigateKeys(chain, *state);
    if (!navigating) return chain;
    return Escape(chain, *state->keyboard);
}

VCUIEvent* MWFrameWnd::NavigateKeys(VCUIEvent* chain, const VCUIInputState& state)
{
    // Events from the focused list itself must not cost it the focus, so its widget is known
    // before the chain is walked.
    VCWidget* focusedWidget = m_focused != kNone ? m_lists[m_focused]->GetWidget() : nullptr;
    for (const VCUIEvent* record = chain; record; record = record->next) {
        if (record->kind == VCUIEvent::kInWindow) continue;
        if (focusedWidget && record->source == focusedWidget) continue;
        // The pointer worked on some other widget: the keyboard's highlight and focus go.
        chain = TakeHighlight(chain);
        // Returning here also means that no key is read in a pass where the pointer did something.
        return TakeFocus(chain);
    }
    // A page without buttons gets no key navigation, even when it has lists.
    if (!navigationEnabled || m_buttons.empty()) return chain;
    const uint32_t code = GetNavigationCode(*state.keyboard);
    MWWidgetGroupable* pointed = nullptr;
    for (MWWidgetGroupable* button : m_buttons) {
        if (button->IsIdle()) continue;
        // With two buttons out of idle there is no single pointed one, so the key is dropped for
        // this pass.
        if (pointed != nullptr) return chain;
        pointed = button;
    }
    if (pointed == nullptr) return Navigate(chain, code);
    // The pointer rests on a button: the arrows wait, so that pointer and keyboard never fight
    // over a button, but Enter takes the one the pointer shows highlighted, unless the mouse
    // button holds it pressed.
    if ((state.mouseFlags & VCUIMouse::kLeftHeld) != 0) return chain;
    return EnterOnPointed(chain, code, pointed);
}

VCUIEvent* MWFrameWnd::EnterOnPointed(VCUIEvent* chain, uint32_t code, MWWidgetGroupable* pointed)
{
    // The press stores the button's index, by which the release is later matched and Navigate
    // finds what to activate. The `highlighted` field is set directly, so only the event from
    // SetGroupFlag joins the chain.
    if (code == kNavEnterPressed && m_highlighted == kNone) {
        VCWidget* widget = pointed->GetWidget();
        if (widget == nullptr || !widget->IsEnabled()) return chain;
        for (size_t i = 0; i < m_buttons.size(); ++i)
            if (m_buttons[i] == pointed) m_highlighted = i;
        pointed->highlighted = 1;
        return AppendChain(chain, pointed->SetGroupFlag(true));
    }
    // Only the release of an Enter pressed on this very button activates it.
    if (code == kNavEnterReleased && m_highlighted != kNone && m_buttons[m_highlighted] == pointed)
        return Navigate(chain, code);
    return chain;
}

VCUIEvent* MWFrameWnd::Escape(VCUIEvent* chain, VCUIKeyboard& keyboard)
{
    // ProcessInput tested the flag as it was before the base class ran; this tests it as it is
    // now. Both must be on, so a list that begins to wait in this pass also holds Escape back.
    if (escapeButton == nullptr || !navigationEnabled) return chain;
    if (keyboard.GetKeyState(kKeyEscape) != VCUIKeyboard::kKeyDown ||
        keyboard.repeatState[kKeyEscape] != VCUIKeyboard::kRepeatIdle)
        return chain;
    chain = TakeHighlight(chain);
    return AppendChain(chain, escapeButton->Activate());
}
