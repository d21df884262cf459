// A toggle in a group: selecting one radio unchecks the others of its ring. The owner links the
// group through the next pointers, normally as a closed ring; an open chain is walked to its end.
#pragma once

#include "VCLIBNG/UI/VCWidgetToggleButton.h"

#include <concepts>

template <typename R>
class VCWidgetRadioButton : public VCWidgetToggleButton<R> {
    using Toggle = VCWidgetToggleButton<R>;

public:
    void SetNext(VCWidgetRadioButton* radio) { m_next = radio; }
    VCWidgetRadioButton* GetNext() const { return m_next; }

    // Renderers that cross-fade take new pictures through a fade.
    bool SetResource(uint32_t resourceId) override
    {
        if constexpr (requires { requires R::kCrossFades; })
            return this->renderer.ChangeResource(resourceId);
        else
            return this->renderer.SetResource(resourceId);
    }

    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        const bool hit = this->IsHit(state);
        if (!this->enabled) return hit ? this->Report(VCUIEvent::kDisabledHovered) : nullptr;
        const uint16_t flags = state->mouseFlags;
        const bool keyReleased =
            this->shortcutKey != 0 && state->keyboard->GetKeyState(this->shortcutKey) == 2;
        if (keyReleased || (hit && (flags & VCUIMouse::kLeftDoubleClick))) {
            this->m_checked = 1;
            VCUIEvent* result = nullptr;
            if (this->visualState == Toggle::kIdleChecked) {
                result = this->Report(VCUIEvent::kActivatedAgain);
            } else {
                this->visualState = Toggle::kIdleChecked;
                result = this->Report(VCUIEvent::kActivated);
            }
            UncheckOthers();
            return result;
        }
        if (!hit) {
            this->visualState = this->RestingState(this->visualState);
            return nullptr;
        }
        if (flags & VCUIMouse::kLeftClick) {
            VCUIEvent* result = nullptr;
            if (this->m_checked) {
                result = this->Report(VCUIEvent::kActivatedAgain);
            } else {
                this->m_checked = 1;
                this->visualState = Toggle::kIdleChecked;
                result = this->Report(VCUIEvent::kActivated);
            }
            UncheckOthers();
            return result;
        }
        if ((flags & VCUIMouse::kRightClick) && this->m_checked) {
            this->m_checked = 0;
            this->visualState = Toggle::kIdleUnchecked;
            return this->Report(VCUIEvent::kRightClicked);
        }
        if (!this->hoverLook) return this->Report(VCUIEvent::kDisabledHovered);
        this->visualState = this->m_checked ? Toggle::kHoverChecked : Toggle::kHoverUnchecked;
        return this->Report(VCUIEvent::kHover);
    }

    uint32_t GetVisualState() override
    {
        if (!this->enabled) return 0;
        uint32_t look = 1;
        switch (this->visualState) {
        case Toggle::kIdleChecked:
        case Toggle::kHeldUnchecked: look = 3; break;
        case Toggle::kHoverUnchecked:
        case Toggle::kHoverChecked: look = this->hoverLook ? 2 : (this->m_checked ? 3 : 1); break;
        default: look = 1; break;
        }
        return this->IdleLook(look);
    }

private:
    // Every other checked radio of the group becomes unchecked. The walk ends back at this radio
    // or at a missing link, so an open chain is safe too.
    void UncheckOthers()
    {
        for (VCWidgetRadioButton* radio = m_next; radio && radio != this; radio = radio->m_next) {
            if (!radio->m_checked) continue;
            radio->m_checked = 0;
            if (radio->visualState == Toggle::kIdleChecked)
                radio->visualState = Toggle::kIdleUnchecked;
            else if (radio->visualState == Toggle::kHoverChecked)
                radio->visualState = Toggle::kHoverUnchecked;
        }
    }

    VCWidgetRadioButton* m_next = nullptr;
};
