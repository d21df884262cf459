// The mouse cursor's pixel effects on locked RGB565 pixels: modulate, 5-tap blurs, 2x zoom
// and the pulse shade. Used by the cursor drawing on its 50 x 50 work surfaces; every
// operation keeps inside the pixel areas it is given.
#pragma once

#include <cstdint>

// A rectangle of a locked pixel store: pixels of width x height, pitch in pixels, and the
// rectangle (x1, y1)-(x2, y2), maximums exclusive.
struct VCPixelArea {
    uint16_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    uint16_t& At(int32_t x, int32_t y) const { return pixels[y * pitch + x]; }
};

class VCCursorEffects {
public:
    static constexpr uint16_t kColorKey = 0x07C0;
    static constexpr uint16_t kPureBlue = 31;

    // Multiplies each destination pixel by the source pixel at the same offset; source pixels
    // with a channel of 5 or less punch a colour-key hole.
    static void ModulateBySource(const VCPixelArea& source, const VCPixelArea& destination);
    // One 5-tap pass along rows (the rectangle shrunk by 2 left and right) or columns (shrunk
    // by 2 at the top and bottom), from source into destination.
    static void BlurRows(const VCPixelArea& source, const VCPixelArea& destination,
                         const uint16_t weights[5]);
    static void BlurColumns(const VCPixelArea& source, const VCPixelArea& destination,
                            const uint16_t weights[5]);
    // Rows from source into destination, then columns over the destination in place, on the
    // rectangle shrunk by 2 on every side.
    static void Blur5(const VCPixelArea& source, const VCPixelArea& destination,
                      const uint16_t weights[5]);
    // Each source pixel becomes a 2 x 2 block of the destination.
    static void Zoom2x(const VCPixelArea& source, const VCPixelArea& destination);
    // Pure-blue pixels take the pulse shade of p percent (above 100 counts as 100).
    static void ShadeKeyPixels(const VCPixelArea& area, uint16_t percent);

    // One 5-tap sum of five RGB565 pixels; weights that sum to 0 keep the centre pixel.
    static uint16_t Tap5(const uint16_t p[5], const uint16_t weights[5]);

    // The area clipped to its pixel store; false when nothing of it is left.
    static bool Clip(VCPixelArea& area);
};
