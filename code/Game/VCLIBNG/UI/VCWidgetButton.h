// A push button: idle, hover, clicked and held, with an optional shortcut key that presses it
// while held and activates it on release.
#pragma once

#include "VCLIBNG/UI/VCWidgetRendered.h"

// Turns keyboard and mouse state into a visual state and at most one event per call, then maps
// that visual state to a picture number for the renderer. The shortcut key is examined before the
// pointer, so while it is held or released the mouse is ignored. A disabled button handles no
// input.
template <typename R>
class VCWidgetButton : public VCWidgetRendered<R> {
public:
    static constexpr uint32_t kIdle = 0;
    static constexpr uint32_t kHover = 1;
    static constexpr uint32_t kClicked = 2;
    static constexpr uint32_t kHeld = 3;

    virtual bool SetResource(uint32_t resourceId) { return this->renderer.SetResource(resourceId); }

    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        if (!this->enabled) return nullptr;
        if (this->shortcutKey != 0) {
            const uint32_t key = state->keyboard->GetKeyState(this->shortcutKey);
            if (key == 1) {
                this->visualState = kHeld;
                return nullptr;
            }
            if (key == 2) {
                this->visualState = kClicked;
                return this->Activation();
            }
        }
        if (!this->IsHit(state)) {
            this->visualState = kIdle;
            return nullptr;
        }
        const uint16_t flags = state->mouseFlags;
        // Tested before the click, so a button still held down does not activate.
        if (flags & VCUIMouse::kLeftHeld) {
            this->visualState = kHeld;
            return nullptr;
        }
        if (flags & VCUIMouse::kLeftClick) {
            this->visualState = kClicked;
            return this->Activation();
        }
        if (flags & VCUIMouse::kRightClick) {
            this->visualState = kIdle;
            return this->Report(VCUIEvent::kRightClicked);
        }
        // Without a hover look the visual state stays as it was, but the hover event is still
        // reported.
        if (this->hoverLook) this->visualState = kHover;
        return this->Report(VCUIEvent::kHover);
    }

    // Clicked and held share picture 3, and a disabled button gives 0 whatever state it was left
    // in.
    uint32_t GetVisualState() override
    {
        if (!this->enabled) return 0;
        switch (this->visualState) {
        case kIdle: return this->shownWhenIdle ? 1 : kPictureNone;
        case kHover: return 2;
        default: return 3;
        }
    }
};
