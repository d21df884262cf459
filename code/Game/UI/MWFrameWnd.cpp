#include "UI/MWFrameWnd.h"

#include "UI/MWWidgetFocusable.h"
#include "UI/MWWidgetGroupable.h"
#include "VCLIBNG/UI/VCUIInputState.h"
#include "VCLIBNG/UI/VCUIKeyboard.h"
#include "VCLIBNG/UI/VCWidget.h"

namespace {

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
    m_highlighted = kNone;
    RemoveWidget(nullptr);
}

uint32_t MWFrameWnd::GetNavigationCode(VCUIKeyboard& keyboard)
{
    for (uint32_t key = 0; key < 256; ++key) {
        const uint16_t index = static_cast<uint16_t>(key);
        const uint32_t event = keyboard.GetKeyState(index);
        if (event == 1) {
            const uint32_t repeat = keyboard.repeatState[key];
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
    const size_t was = m_highlighted;
    chain = TakeHighlight(chain);
    size_t at = 0;
    if (forward)
        at = was == kNone ? 0 : (was + 1) % count;
    else
        at = (was == kNone || was == 0) ? count - 1 : was - 1;
    // One round at most: when no button is enabled nothing stays highlighted.
    for (size_t step = 0; step < count; ++step) {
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
    if (code == previousListCode) {
        if (m_focused == 0) return chain;
        if (m_focused != kNone) {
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
        chain = TakeHighlight(chain);
        return AppendChain(chain, button->Activate());
    }
    if (code == kNavEnterPressed) return AppendChain(chain, button->SetGroupFlag(true));
    return chain;
}

VCUIEvent* MWFrameWnd::ProcessInput(VCUIInputState* state)
{
    VCUIEvent* chain = VCFrameWnd::ProcessInput(state);
    VCWidget* focusedWidget = m_focused != kNone ? m_lists[m_focused]->GetWidget() : nullptr;
    for (const VCUIEvent* record = chain; record; record = record->next) {
        if (record->kind == VCUIEvent::kInWindow) continue;
        if (focusedWidget && record->source == focusedWidget) continue;
        // The pointer worked on some other widget: the keyboard's highlight and focus go.
        chain = TakeHighlight(chain);
        return TakeFocus(chain);
    }
    if (!navigationEnabled || m_buttons.empty()) return chain;
    for (MWWidgetGroupable* button : m_buttons)
        if (!button->IsIdle()) return chain;
    return Navigate(chain, GetNavigationCode(*state->keyboard));
}
