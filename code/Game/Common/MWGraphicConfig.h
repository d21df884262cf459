// One profile's graphic settings: four option bytes read by the drawing code, the screen
// resolution and the offset that centres the 640 x 480 menu layout on the screen. A plain value
// owned by its player profile (or by a page's working copy).
#pragma once

#include "VCLIBNG/Geometry/VCGeoVector2D.h"

#include <cstdint>

class VCFile;

class MWGraphicConfig {
public:
    // Every loaded profile runs at 1024 wide and one of these heights.
    static constexpr float kDefaultWidth = 1024.0f;
    static constexpr float kDefaultHeight = 768.0f;

    MWGraphicConfig();

    // Stores the resolution and centres the menus' design space on it.
    void SetResolution(const VCGeoVector2D& size);
    // The record in the file's direction; false when an option byte fails to transfer.
    bool Serialize(VCFile& file);

    // 0: effect elements leave their optional effects undrawn.
    uint8_t optionByte0 = 1;
    // Copied into every element's own option byte.
    uint8_t optionByte1 = 1;
    // 1: the view cones are drawn dithered.
    uint8_t optionByte2 = 0;
    // 0: tooltip icons of kinds 4 to 6 are not shown.
    uint8_t optionByte3 = 1;
    VCGeoVector2D resolution;
    VCGeoVector2D menuOffset;
};
