// A toggle of a radio group: clicking a checked one keeps it checked, and checking one unchecks
// the others of its group, linked through their next links as a ring or a chain ending in null.
#pragma once

#include "UI/MWWidgetToggleButton.h"

template <typename R>
class MWWidgetRadioButton : public MWWidgetToggleButton<R> {
public:
    using Toggle = MWWidgetToggleButton<R>;

    MWWidgetRadioButton() = default;

    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        VCUIEvent* result = Toggle::ProcessInput(state);
        if (this->visualState != Toggle::kIdleChecked || next == nullptr) return result;
        for (const VCUIEvent* event = result; event != nullptr; event = event->next) {
            if (event->kind == VCUIEvent::kActivated) {
                UncheckOthers(next, this);
                break;
            }
        }
        return result;
    }

    VCUIEvent* OnPressedChecked(VCUIInputState* state) override
    {
        VCUIEvent* result = Toggle::OnPressedChecked(state);
        if (this->visualState == Toggle::kIdleUnchecked)
            this->Settle(nullptr, Toggle::kIdleChecked);
        return result;
    }

    // Unchecks every member met from start along the next links, up to stop or a null link. A
    // walk that comes round to start again ends there, so a ring without stop cannot spin.
    static void UncheckOthers(MWWidgetRadioButton* start, MWWidgetRadioButton* stop)
    {
        for (MWWidgetRadioButton* at = start; at != nullptr && at != stop;) {
            at->Uncheck();
            at = at->next;
            if (at == start) break;
        }
    }

    void SetNext(MWWidgetRadioButton* button) { next = button; }
    MWWidgetRadioButton* GetNext() const { return next; }

    MWWidgetRadioButton* next = nullptr;

private:
    void Uncheck()
    {
        switch (this->visualState) {
        case Toggle::kHoverChecked: this->visualState = Toggle::kHoverUnchecked; break;
        case Toggle::kIdleChecked: this->visualState = Toggle::kIdleUnchecked; break;
        case Toggle::kPressedChecked: this->visualState = Toggle::kPressedUnchecked; break;
        default: break;
        }
        this->m_checked = 0;
    }
};
