// The menu pages' slider: the library's row of elements with the menu sounds. Its elements are
// radio elements in one ring, so after a click exactly one is checked, and its index is the
// setting.
#pragma once

#include "UI/MWWidgetNoisy.h"
#include "VCLIBNG/UI/VCWidgetPseudoSlider.h"

template <typename W>
class MWWidgetPseudoSlider : public VCWidgetPseudoSlider<W>, public MWWidgetNoisy {
public:
    MWWidgetPseudoSlider()
        : MWWidgetNoisy(
              11,
              {{VCUIEvent::kHover, 1}, {VCUIEvent::kElementHovered, 1}, {VCUIEvent::kActivated, 0}})
    {}
    ~MWWidgetPseudoSlider() override = default;

    VCUIEvent* ProcessInput(VCUIInputState* state) override
    {
        VCUIEvent* result = VCWidgetPseudoSlider<W>::ProcessInput(state);
        PlaySoundFor(result);
        return result;
    }
};
