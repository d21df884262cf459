// A button that keeps a checked state: a click or its shortcut key's release flips it, and the
// key held shows the look it will flip to.
#pragma once

#include "VCLIBNG/UI/VCWidgetButton.h"

template <typename R>
class VCWidgetToggleButton : public VCWidgetButton<R> {
public:
    // Held: a key held on a checked (7) or unchecked (10) toggle, showing the flipped look.
    static constexpr uint32_t kHoverUnchecked = 5;
    static constexpr uint32_t kIdleUnchecked = 6;
    static constexpr uint32_t kHeldChecked = 7;
    static constexpr uint32_t kHoverChecked = 8;
    static constexpr uint32_t kIdleChecked = 9;
    static constexpr uint32_t kHeldUnchecked = 10;

    VCWidgetToggleButton() { this->visualState = kIdleUnchecked; }

    bool IsChecked() const { return m_checked != 0; }
    // Sets the flag and the matching idle state, without an event.
    void SetChecked(bool on)
    {
        m_checked = on ? 1 : 0;
        this->visualState = on ? kIdleChecked : kIdleUnchecked;
    }

    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        if (!this->enabled) return nullptr;
        if (this->shortcutKey != 0) {
            const uint32_t key = state->keyboard->GetKeyState(this->shortcutKey);
            if (key == 1) {
                this->visualState = m_checked ? kHeldChecked : kHeldUnchecked;
                return nullptr;
            }
            if (key == 2) return Flip();
        }
        if (this->IsHit(state)) {
            const uint16_t flags = state->mouseFlags;
            if (flags & VCUIMouse::kLeftDoubleClick)
                return this->Report(VCUIEvent::kActivatedAgain, m_checked);
            if (flags & VCUIMouse::kLeftClick) return Flip();
            if (flags & VCUIMouse::kRightClick) return this->Report(VCUIEvent::kRightClicked);
            if (this->hoverLook) {
                this->visualState = m_checked ? kHoverChecked : kHoverUnchecked;
                return this->Report(VCUIEvent::kHover);
            }
        }
        this->visualState = RestingState(this->visualState);
        return nullptr;
    }

    uint32_t GetVisualState() override
    {
        if (!this->enabled) return 0;
        uint32_t look = 1;
        switch (this->visualState) {
        case kHoverUnchecked: look = this->hoverLook ? 2 : 1; break;
        case kHoverChecked: look = this->hoverLook ? 4 : 3; break;
        case kIdleChecked:
        case kHeldUnchecked: look = 3; break;
        default: look = 1; break;
        }
        return IdleLook(look);
    }

protected:
    // The state a toggle falls back to when the pointer and the key left it. A key let go
    // without a flip (a second release soon after the first is ignored) leaves the toggle idle
    // in the state it really is in, not in the flipped look it showed while held.
    uint32_t RestingState(uint32_t state) const
    {
        if (state == kHeldChecked || state == kHeldUnchecked)
            return m_checked ? kIdleChecked : kIdleUnchecked;
        if (state == kHoverUnchecked) return kIdleUnchecked;
        if (state == kHoverChecked) return kIdleChecked;
        return state;
    }
    // The idle looks (normal and pressed) vanish when the widget is not shown when idle.
    uint32_t IdleLook(uint32_t look) const
    {
        return (look == 1 || look == 3) && !this->shownWhenIdle ? kPictureNone : look;
    }

    uint8_t m_checked = 0;

private:
    VCUIEvent* Flip()
    {
        m_checked = m_checked ? 0 : 1;
        this->visualState = m_checked ? kIdleChecked : kIdleUnchecked;
        return this->Activation(m_checked);
    }
};
