// Blits the picture of the state whole at the box; state kPictureNone leaves the slot empty.
#pragma once

#include "VCLIBNG/UI/VCUIRenderer.h"

class VCUIRendererBitmap : public VCUIRenderer {
public:
    bool Draw(uint32_t pictureState);
};
