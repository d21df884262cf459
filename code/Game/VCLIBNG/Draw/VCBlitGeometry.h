// The arithmetic of the draw manager's blits without any GL: truncating rectangles, clipping
// a screen rectangle together with its companion, the extents and scales of the locking
// blits and their opacities. Used by VCDrawManager; kept apart so it can be checked alone.
#pragma once

#include <cstdint>

// A rectangle as the blits read it: (x1, y1) inclusive, (x2, y2) exclusive, in pixels.
struct VCRectF {
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
};

// The same after truncation towards zero.
struct VCBlitRect {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::int32_t Width() const { return x2 - x1; }
    std::int32_t Height() const { return y2 - y1; }
    bool IsEmpty() const { return x1 == x2 || y1 == y2; }
    bool operator==(const VCBlitRect&) const = default;
};

// How a locking blit treats a shrinking source (see PlanLockedBlit).
enum class VCBlitScaling {
    Copy,       // CopySurface: scale by the destination rectangle's own width when given
    HalveShrink // BlitWithAlphaSurface, BlitBlended: any shrink reads twice the destination
};

// Source and destination rectangles of a locking blit, as handed to the GPU.
struct VCBlitPlan {
    VCBlitRect source;
    VCBlitRect destination;
    bool empty = false;  // the destination extent has no width or no height
    bool scaled = false; // source and destination extents differ
};

class VCBlitGeometry {
public:
    // Float to integer towards zero. Coordinates are clamped to +-2^28 first and NaN gives 0,
    // so a hostile value never makes the conversion or later differences undefined.
    static std::int32_t Truncate(float value);
    static VCBlitRect TruncateRect(const VCRectF& rect);

    // Shrinks the screen rectangle to (0, 0)-(screenWidth, screenHeight) and moves the
    // companion's corners by the same amounts. Answers whether anything is left; when nothing
    // is (the screen rectangle ends at or before its start), both collapse to their minimum
    // corner so that no later blit can draw them mirrored.
    static bool ClipRects(VCRectF& screen, VCRectF& companion, std::uint16_t screenWidth,
                          std::uint16_t screenHeight);

    // The extents of a locking blit: a null rectangle stands for the whole surface.
    static VCBlitPlan PlanLockedBlit(const VCRectF* source, std::uint16_t sourceWidth,
                                     std::uint16_t sourceHeight, const VCRectF* destination,
                                     std::uint16_t destinationWidth,
                                     std::uint16_t destinationHeight, VCBlitScaling scaling);

    // CopySurface's opacity: (percent * 256 / 100) / 256, the division truncated.
    static float CopyOpacity(std::uint16_t percent);
    // BlitBlended's opacity: a = (100 - percent) * 256 / 100 truncated, then (256 - a) / 256.
    static float BlendOpacity(std::uint16_t percent);
};
