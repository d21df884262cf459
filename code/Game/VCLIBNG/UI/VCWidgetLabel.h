// A fixed text or picture that takes no input.
#pragma once

#include "VCLIBNG/UI/VCWidgetRendered.h"

template <typename R>
class VCWidgetLabel : public VCWidgetRendered<R> {
public:
    VCUIEvent* ProcessInput(VCUIInputState*) override { return nullptr; }
    uint32_t GetVisualState() override { return this->enabled ? 1 : kPictureNone; }
};
