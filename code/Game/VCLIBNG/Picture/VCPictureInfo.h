// Header information of a picture file (size and depth), as the pictures' ReadHeader reports it
// without loading the pixels. A plain value owned by the picture that filled it.
#pragma once

#include <cstdint>

struct VCPictureInfo {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t imageSize = 0; // bytes of pixels the header announces
};
