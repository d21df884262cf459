// A gauge of two pictures: the first resource's picture of the state fills the widget from the
// bottom in proportion to value / maximum, the second resource's covers the rest. The head-up
// display's character and action buttons use it. A disabled gauge (state 0) shows the first
// picture whole.
#pragma once

#include "VCLIBNG/UI/VCUIRendererBitmap.h"

#include <cstdint>

class MWUIRendererCustom : public VCUIRendererBitmap {
public:
    MWUIRendererCustom() = default;
    ~MWUIRendererCustom() override;

    // Leaves the last-drawn slots alone, so the widget draws the gauge every frame.
    bool Draw(uint32_t pictureState);

    float value = 100.0f;
    float maximum = 100.0f;
    uint32_t secondResourceId = 0;
};
