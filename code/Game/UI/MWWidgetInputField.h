// The menu pages' text field: the library's input field with the menu sounds.
#pragma once

#include "UI/MWWidgetNoisy.h"
#include "VCLIBNG/UI/VCWidgetInputField.h"

template <typename R>
class MWWidgetInputField : public VCWidgetInputField<R>, public MWWidgetNoisy {
public:
    MWWidgetInputField() : MWWidgetNoisy(42, {{VCUIEvent::kHover, 1}, {VCUIEvent::kActivated, 0}})
    {}
    ~MWWidgetInputField() override = default;

    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        VCUIEvent* result = VCWidgetInputField<R>::ProcessInput(state);
        PlaySoundFor(result);
        return result;
    }
};
