// The check-look element of a menu slider: a radio element that checks itself on a click and
// unchecks the rest of its ring, with seven looks (disabled, then idle, hover and pressed, each
// unchecked and checked). It takes no capture and plays no sound.
#pragma once

#include "VCLIBNG/UI/VCWidgetRendered.h"

template <typename R>
class MWWidgetRadioButtonEx : public VCWidgetRendered<R> {
public:
    static constexpr uint32_t kIdle = 0;
    static constexpr uint32_t kHover = 1;
    static constexpr uint32_t kPressedOutside = 2;
    static constexpr uint32_t kPressedInside = 3;

    MWWidgetRadioButtonEx() = default;
    ~MWWidgetRadioButtonEx() override = default;

    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        if (!this->enabled) return nullptr;
        const bool inside = this->box.ContainsHalfOpen(state->point);
        const uint16_t flags = state->mouseFlags;
        switch (this->visualState) {
        case kIdle:
            if (!inside) return nullptr;
            this->visualState = (flags & VCUIMouse::kLeftHeld) ? kPressedInside : kHover;
            return this->Report(VCUIEvent::kHover);
        case kHover:
            if (!inside)
                this->visualState = kIdle;
            else if (flags & VCUIMouse::kLeftHeld)
                this->visualState = kPressedInside;
            return nullptr;
        case kPressedOutside:
            if (inside)
                this->visualState = kPressedInside;
            else if (flags & VCUIMouse::kLeftClick)
                this->visualState = kIdle;
            return nullptr;
        case kPressedInside:
            if (!inside) {
                this->visualState = kIdle;
                return nullptr;
            }
            if (!(flags & VCUIMouse::kLeftClick)) return nullptr;
            this->visualState = kHover;
            checked = 1;
            if (next != nullptr) UncheckOthers(next, this);
            return this->Report(VCUIEvent::kActivated);
        default: return nullptr;
        }
    }

    // 0 disabled; idle 1, hover 2, pressed 3, each 3 more when checked; the unchecked idle look
    // draws nothing when the element is not shown when idle.
    uint32_t GetVisualState() override
    {
        if (!this->enabled) return 0;
        uint32_t look = 1;
        switch (this->visualState) {
        case kIdle: look = 1; break;
        case kHover:
        case kPressedOutside: look = 2; break;
        default: look = 3; break;
        }
        if (checked) return look + 3;
        return look == 1 && !this->shownWhenIdle ? kPictureNone : look;
    }

    // Clears the checked byte of every element met from start along the next links, up to stop
    // or a null link, or round to start again.
    static void UncheckOthers(MWWidgetRadioButtonEx* start, MWWidgetRadioButtonEx* stop)
    {
        for (MWWidgetRadioButtonEx* at = start; at != nullptr && at != stop;) {
            at->checked = 0;
            at = at->next;
            if (at == start) break;
        }
    }

    void SetNext(MWWidgetRadioButtonEx* element) { next = element; }
    MWWidgetRadioButtonEx* GetNext() const { return next; }
    bool IsChecked() const { return checked != 0; }
    void SetChecked(bool on) { checked = on ? 1 : 0; }

    MWWidgetRadioButtonEx* next = nullptr;
    uint8_t checked = 0;
};
