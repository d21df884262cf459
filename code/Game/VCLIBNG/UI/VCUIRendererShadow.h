// Blits the picture of the state mixed with a constant colour (RGB565) at a percentage.
#pragma once

#include "VCLIBNG/UI/VCUIRenderer.h"

class VCUIRendererShadow : public VCUIRenderer {
public:
    // False for state kPictureNone or without a resource (nothing drawn, the slot emptied).
    bool Draw(uint32_t pictureState);

    uint16_t color = 31;
    uint16_t percentage = 50;
};
