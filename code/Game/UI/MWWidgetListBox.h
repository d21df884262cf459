// The menu pages' list: the library's list with the menu sounds and keyboard focus from the
// navigable window, after which Down and Up step the selection and Enter activates.
#pragma once

#include "UI/MWWidgetFocusable.h"
#include "UI/MWWidgetNoisy.h"
#include "VCLIBNG/UI/VCUIKeyboard.h"
#include "VCLIBNG/UI/VCWidgetListBox.h"

template <typename R, typename T>
class MWWidgetListBox : public VCWidgetListBox<R, T>,
                        public MWWidgetNoisy,
                        public MWWidgetFocusable {
public:
    using List = VCWidgetListBox<R, T>;

    static constexpr uint16_t kKeyUp = 200;
    static constexpr uint16_t kKeyDown = 208;
    static constexpr uint16_t kKeyEnter = 28;

    MWWidgetListBox()
        : MWWidgetNoisy(20, {{VCUIEvent::kItemHovered, 1},
                             {VCUIEvent::kSelectionChanged, 1},
                             {VCUIEvent::kActivated, 0}})
    {
        focusEvent.source = static_cast<VCWidget*>(this);
    }
    ~MWWidgetListBox() override = default;

    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        VCUIEvent* own = nullptr;
        if (hasFocus && keyboardEnabled && state->keyboard != nullptr) {
            if (Pressed(*state->keyboard, kKeyDown)) {
                this->SelectNext();
                own = FocusEvent(VCUIEvent::kSelectionChanged, this->GetSelected());
            } else if (Pressed(*state->keyboard, kKeyUp)) {
                this->SelectPrevious();
                own = FocusEvent(VCUIEvent::kSelectionChanged, this->GetSelected());
            } else if (Pressed(*state->keyboard, kKeyEnter)) {
                own = FocusEvent(VCUIEvent::kActivated, 0);
            }
        }
        VCUIEvent* library = List::ProcessInput(state);
        VCUIEvent* result = library;
        if (own != nullptr) {
            own->next = library;
            result = own;
        }
        PlaySoundFor(result);
        return result;
    }

    VCWidget* GetWidget() override { return this; }

    // Gaining focus without a selection selects the hovered row, or else the first visible one.
    VCUIEvent* SetFocus(bool on) override
    {
        VCUIEvent* result = nullptr;
        if (on && this->GetSelected() == kNoItem && this->GetCount() != 0) {
            this->SelectNext();
            result = FocusEvent(VCUIEvent::kSelectionChanged, this->GetSelected());
        }
        hasFocus = on ? 1 : 0;
        PlaySoundFor(result);
        return result;
    }

private:
    // Down in the frame it went down, or an auto-repeat step.
    static bool Pressed(const VCUIKeyboard& keyboard, uint16_t key)
    {
        const uint32_t repeat = keyboard.repeatState[key];
        return keyboard.keyEvent[key] == VCUIKeyboard::kKeyDown &&
               (repeat == VCUIKeyboard::kRepeatIdle || repeat == VCUIKeyboard::kRepeatStep);
    }

    VCUIEvent* FocusEvent(uint32_t kind, uint32_t value)
    {
        focusEvent.kind = kind;
        focusEvent.source = static_cast<VCWidget*>(this);
        focusEvent.value = value;
        focusEvent.next = nullptr;
        return &focusEvent;
    }
};
