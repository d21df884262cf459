// One glyph of a VCFont: its strip in the glyph sheets and the bearings around it.
// Owned by the font's glyph table.
#pragma once

#include <cstdint>

struct VCFontGlyph {
    uint32_t x = 0;           // left column of the glyph's strip in both sheets
    uint32_t width = 0;       // strip width in pixels
    int32_t leftBearing = 0;  // pixels between the pen and the strip; negative overhangs left
    int32_t rightBearing = 0; // pixels between the strip and the next pen position

    bool operator==(const VCFontGlyph&) const = default;
};
