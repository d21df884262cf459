// A picture that can be clicked: activated by a click on an opaque pixel or by the release of
// its shortcut key.
#pragma once

#include "VCLIBNG/UI/VCWidgetRendered.h"

template <typename R>
class VCWidgetPicture : public VCWidgetRendered<R> {
public:
    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        return ProcessPictureInput(state, this->IsHit(state));
    }

    uint32_t GetVisualState() override { return this->enabled ? 0 : kPictureNone; }

protected:
    VCUIEvent* ProcessPictureInput(VCUIInputState* state, bool hit)
    {
        if (!this->enabled) return nullptr;
        if (!hit) {
            if (this->shortcutKey != 0) {
                const uint32_t key = state->keyboard->GetKeyState(this->shortcutKey);
                if (key == 1) return nullptr;
                if (key == 2) return this->Activation();
            }
            this->visualState = 0;
            return nullptr;
        }
        if (state->mouseFlags & VCUIMouse::kLeftHeld) return nullptr;
        if (state->mouseFlags & VCUIMouse::kLeftClick) return this->Activation();
        return this->Report(VCUIEvent::kHover);
    }
};
