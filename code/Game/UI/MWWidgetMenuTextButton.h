// The menu pages' text button: a text in one of four state fonts, its own pointer machine with
// the mouse captured while the button is held, a click sound, and keyboard highlight and
// activation through the navigable window. Shortcut keys have no effect on it.
#pragma once

#include "UI/MWWidgetGroupable.h"
#include "UI/MWWidgetNoisy.h"
#include "VCLIBNG/UI/VCWidgetRendered.h"

template <typename R>
class MWWidgetMenuTextButton : public VCWidgetRendered<R>,
                               public MWWidgetNoisy,
                               public MWWidgetGroupable {
public:
    // Pressed: the button is held (captured), with the pointer off or on it.
    static constexpr uint32_t kIdle = 0;
    static constexpr uint32_t kHover = 1;
    static constexpr uint32_t kPressedOutside = 2;
    static constexpr uint32_t kPressedInside = 3;

    MWWidgetMenuTextButton()
        : MWWidgetNoisy(2, {{VCUIEvent::kHover, 1}, {VCUIEvent::kActivated, 0}})
    {}
    ~MWWidgetMenuTextButton() override = default;

    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        if (!this->enabled) return nullptr;
        VCUIEvent* result = Step(state);
        PlaySoundFor(result);
        return result;
    }

    // The state font: 0 disabled, 3 pressed, 2 highlighted or pointed at, 1 otherwise.
    uint32_t GetVisualState() override
    {
        if (!this->enabled) return 0;
        if (pressedLook) return 3;
        if (highlighted) return 2;
        switch (this->visualState) {
        case kIdle: return 1;
        case kHover:
        case kPressedOutside: return 2;
        default: return 3;
        }
    }

    VCUIEvent* Activate() override
    {
        if (!this->enabled) return nullptr;
        VCUIEvent* result = this->Report(VCUIEvent::kActivated);
        PlaySoundFor(result);
        return result;
    }
    VCWidget* GetWidget() override { return this; }
    bool IsIdle() override { return this->visualState == kIdle; }
    VCUIEvent* SetHighlighted(bool on) override
    {
        highlighted = on ? 1 : 0;
        if (!on || !this->enabled) return nullptr;
        VCUIEvent* result = this->Report(VCUIEvent::kHover);
        PlaySoundFor(result);
        return result;
    }
    VCUIEvent* SetGroupFlag(bool on) override
    {
        pressedLook = on ? 1 : 0;
        return nullptr;
    }

private:
    VCUIEvent* Step(VCUIInputState* state)
    {
        const bool inside = this->box.ContainsHalfOpen(state->point);
        const uint16_t flags = state->mouseFlags;
        switch (this->visualState) {
        case kIdle:
            if (inside && !(flags & VCUIMouse::kLeftHeld)) {
                this->visualState = kHover;
                return this->Report(VCUIEvent::kHover);
            }
            return nullptr;
        case kHover:
            if (!inside) {
                this->visualState = kIdle;
            } else if (flags & VCUIMouse::kLeftHeld) {
                this->visualState = kPressedInside;
                this->TakeCapture(state);
            }
            return nullptr;
        case kPressedInside:
            if (!inside) {
                this->visualState = kPressedOutside;
            } else if (flags & (VCUIMouse::kLeftClick | VCUIMouse::kLeftDoubleClick)) {
                this->ReleaseCapture(state);
                this->visualState = kHover;
                return this->Report(VCUIEvent::kActivated);
            }
            return nullptr;
        case kPressedOutside:
            if (inside) {
                this->visualState = kPressedInside;
            } else if (flags & VCUIMouse::kLeftClick) {
                this->ReleaseCapture(state);
                this->visualState = kIdle;
            }
            return nullptr;
        default: return nullptr;
        }
    }
};
