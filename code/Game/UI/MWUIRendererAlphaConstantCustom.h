// The fading gauge: the two-picture gauge of MWUIRendererCustom drawn at the alpha renderer's
// fading opacity, and cross-faded as a whole from the previous resource's picture when the
// owner changes the first resource. The head-up display's action buttons use it.
#pragma once

#include "VCLIBNG/UI/VCUIRendererAlphaConstant.h"

#include <cstdint>

class MWUIRendererAlphaConstantCustom : public VCUIRendererAlphaConstant {
public:
    MWUIRendererAlphaConstantCustom() = default;

    bool Draw(uint32_t pictureState);

    float value = 100.0f;
    float maximum = 100.0f;
    uint32_t secondResourceId = 0;
};
