// The menu pages' toggle: its own pointer machine with the mouse captured while it is held, one
// handler per state, and click sounds. A click on an unchecked toggle checks it (kind 1); a click
// on a checked one unchecks it (kind 4), a double click keeps it checked (kind 4, then kind 2).
#pragma once

#include "UI/MWWidgetNoisy.h"
#include "VCLIBNG/UI/VCWidgetToggleButton.h"

template <typename R>
class MWWidgetToggleButton : public VCWidgetToggleButton<R>, public MWWidgetNoisy {
public:
    // Order matters: 5 to 7 are unchecked and 8 to 10 checked, and Settle derives the checked byte
    // from that split.
    static constexpr uint32_t kHoverUnchecked = 5;
    static constexpr uint32_t kIdleUnchecked = 6;
    static constexpr uint32_t kPressedUnchecked = 7;
    static constexpr uint32_t kHoverChecked = 8;
    static constexpr uint32_t kIdleChecked = 9;
    static constexpr uint32_t kPressedChecked = 10;

    // Only hover and activation are mapped, so a click that unchecks is silent.
    MWWidgetToggleButton() : MWWidgetNoisy(2, {{VCUIEvent::kHover, 1}, {VCUIEvent::kActivated, 0}})
    {
        // ProcessInput acts only on states 5 to 10, so the toggle has to start in one of them.
        this->visualState = kIdleUnchecked;
        this->m_checked = 0;
        m_secondEvent.source = this;
    }
    ~MWWidgetToggleButton() override = default;

    // Runs only the handler of the state held on entry, so a click takes several passes: 6 idle, 5
    // on entering, 7 on pressing, 9 on release. It ends in idle, not hover, so a pointer still
    // resting there reports hover again on the next pass.
    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        if (!this->enabled) return nullptr;
        VCUIEvent* result = nullptr;
        switch (this->visualState) {
        case kIdleUnchecked: result = OnIdleUnchecked(state); break;
        case kHoverUnchecked: result = OnHoverUnchecked(state); break;
        case kPressedUnchecked: result = OnPressedUnchecked(state); break;
        case kIdleChecked: result = OnIdleChecked(state); break;
        case kHoverChecked: result = OnHoverChecked(state); break;
        case kPressedChecked: result = OnPressedChecked(state); break;
        default: break;
        }
        PlaySoundFor(result);
        return result;
    }

    virtual VCUIEvent* OnIdleUnchecked(VCUIInputState* state)
    {
        return Enter(state, kHoverUnchecked);
    }
    virtual VCUIEvent* OnHoverUnchecked(VCUIInputState* state)
    {
        return Hover(state, kIdleUnchecked, kPressedUnchecked);
    }
    virtual VCUIEvent* OnPressedUnchecked(VCUIInputState* state)
    {
        const uint16_t flags = state->mouseFlags;
        const bool released = (flags & (VCUIMouse::kLeftClick | VCUIMouse::kLeftDoubleClick)) != 0;
        if (this->IsHit(state)) {
            if (!released) return nullptr;
            Settle(state, kIdleChecked);
            return this->Report(VCUIEvent::kActivated, 0);
        }
        if (flags & VCUIMouse::kLeftHeld) {
            // Dragged off while held: the null state keeps the capture, so the release still
            // reaches Hover, which gives it back. Returning with the button down presses the
            // toggle again.
            Settle(nullptr, kHoverUnchecked);
        } else if (released) {
            // Released off the toggle in the same frame as it left it: nothing changes, and the
            // capture must not outlive the press.
            Settle(state, kIdleUnchecked);
        }
        return nullptr;
    }
    virtual VCUIEvent* OnIdleChecked(VCUIInputState* state) { return Enter(state, kHoverChecked); }
    virtual VCUIEvent* OnHoverChecked(VCUIInputState* state)
    {
        return Hover(state, kIdleChecked, kPressedChecked);
    }
    // MWWidgetRadioButton calls this and then looks for kIdleUnchecked to restore the check, so a
    // plain click must leave exactly that state.
    virtual VCUIEvent* OnPressedChecked(VCUIInputState* state)
    {
        const uint16_t flags = state->mouseFlags;
        if (this->IsHit(state)) {
            if (flags & VCUIMouse::kLeftClick) {
                Settle(state, kIdleUnchecked);
                return this->Report(VCUIEvent::kActivatedAgain, 0);
            }
            // A double click on an unchecked toggle ends here: its first release checks it (7 to
            // 9), and its second, arriving in state 10, leaves it checked.
            if (flags & VCUIMouse::kLeftDoubleClick) {
                Settle(state, kIdleChecked);
                VCUIEvent* first = this->Report(VCUIEvent::kActivatedAgain, 0);
                m_secondEvent.kind = VCUIEvent::kDoubleClicked;
                m_secondEvent.value = 0;
                m_secondEvent.next = nullptr;
                // The second event is a member, so the chain is good only while the widget lives
                // and until the next double click rewrites it.
                first->next = &m_secondEvent;
                return first;
            }
            return nullptr;
        }
        if (flags & VCUIMouse::kLeftHeld) {
            Settle(nullptr, kHoverChecked);
        } else if (flags & (VCUIMouse::kLeftClick | VCUIMouse::kLeftDoubleClick)) {
            Settle(state, kIdleChecked);
        }
        return nullptr;
    }

protected:
    // Moves to the state, with the checked byte of its half; with an input state the capture is
    // given back.
    void Settle(VCUIInputState* state, uint32_t next)
    {
        this->visualState = next;
        // State 9 gives 1, state 6 gives 0.
        this->m_checked = next >= kHoverChecked ? 1 : 0;
        if (state != nullptr) this->ReleaseCapture(state);
    }

private:
    VCUIEvent* Enter(VCUIInputState* state, uint32_t hover)
    {
        // A pointer arriving with the button already down is ignored until release, so a press
        // begun elsewhere cannot activate the toggle.
        if (!this->IsHit(state) || (state->mouseFlags & VCUIMouse::kLeftHeld)) return nullptr;
        this->visualState = hover;
        return this->Report(VCUIEvent::kHover);
    }

    VCUIEvent* Hover(VCUIInputState* state, uint32_t idle, uint32_t pressed)
    {
        const uint16_t flags = state->mouseFlags;
        if (!this->IsHit(state)) {
            // While the button is held the state stays at hover, so a drag that left the toggle
            // can come back and press it again.
            if (!(flags & VCUIMouse::kLeftHeld)) Settle(nullptr, idle);
            if (flags & (VCUIMouse::kLeftClick | VCUIMouse::kLeftDoubleClick))
                this->ReleaseCapture(state);
            return nullptr;
        }
        if (flags & VCUIMouse::kLeftHeld) {
            this->visualState = pressed;
            // The capture is taken on the press so that the release is seen even off the toggle;
            // each path that ends the press has to give it back.
            this->TakeCapture(state);
        }
        return nullptr;
    }

    VCUIEvent m_secondEvent{};
};
