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
    buttons.push_back(button);
    AddWidget(button->GetWidget());
}

void MWFrameWnd::AddFocusable(MWWidgetFocusable* list)
{
    if (!list) return;
    lists.push_back(list);
    list->ownerWindow = this;
    AddWidget(list->GetWidget());
}

void MWFrameWnd::RemoveAllButtons()
{
    buttons.clear();
    highlighted = kNone;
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
    if (highlighted == kNone) return chain;
    MWWidgetGroupable* button = buttons[highlighted];
    highlighted = kNone;
    chain = AppendChain(chain, button->SetHighlighted(false));
    return AppendChain(chain, button->SetGroupFlag(false));
}

VCUIEvent* MWFrameWnd::TakeFocus(VCUIEvent* chain)
{
    if (focused == kNone) return chain;
    MWWidgetFocusable* list = lists[focused];
    focused = kNone;
    return AppendChain(chain, list->SetFocus(false));
}

VCUIEvent* MWFrameWnd::StepButtons(VCUIEvent* chain, bool forward)
{
    if (focused != kNone) return chain;
    const size_t count = buttons.size();
    const size_t was = highlighted;
    chain = TakeHighlight(chain);
    size_t at = 0;
    if (forward)
        at = was == kNone ? 0 : (was + 1) % count;
    else
        at = (was == kNone || was == 0) ? count - 1 : was - 1;
    // One round at most: when no button is enabled nothing stays highlighted.
    for (size_t step = 0; step < count; ++step) {
        MWWidgetGroupable* button = buttons[at];
        VCWidget* widget = button->GetWidget();
        if (widget && widget->IsEnabled()) {
            highlighted = at;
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
        if (focused == 0) return chain;
        if (focused != kNone) {
            const size_t before = focused - 1;
            chain = TakeFocus(chain);
            focused = before;
            return AppendChain(chain, lists[before]->SetFocus(true));
        }
        chain = TakeHighlight(chain);
        if (lists.empty()) return chain;
        focused = lists.size() - 1;
        return AppendChain(chain, lists[focused]->SetFocus(true));
    }
    if (code == nextListCode) {
        if (focused == kNone) return chain;
        const size_t after = focused + 1;
        chain = TakeFocus(chain);
        if (after >= lists.size()) return chain;
        focused = after;
        return AppendChain(chain, lists[after]->SetFocus(true));
    }
    if (highlighted == kNone) return chain;
    MWWidgetGroupable* button = buttons[highlighted];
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
    VCWidget* focusedWidget = focused != kNone ? lists[focused]->GetWidget() : nullptr;
    for (const VCUIEvent* record = chain; record; record = record->next) {
        if (record->kind == VCUIEvent::kInWindow) continue;
        if (focusedWidget && record->source == focusedWidget) continue;
        // The pointer worked on some other widget: the keyboard's highlight and focus go.
        chain = TakeHighlight(chain);
        return TakeFocus(chain);
    }
    if (!navigationEnabled || buttons.empty()) return chain;
    for (MWWidgetGroupable* button : buttons)
        if (!button->IsIdle()) return chain;
    return Navigate(chain, GetNavigationCode(*state->keyboard));
}
