// The CPU view of a locked surface: its sizes, key and (for reading or writing locks) its
// pixel store. Filled by VCDrawManager::LockViewport; owned by the caller that locks.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"

#include <cstdint>

class VCGeoPoint2D;

class VCViewport {
public:
    // Address of the pixel at the point, coordinates truncated towards zero. No bounds test:
    // callers keep inside width x height.
    std::uint16_t* PixelAt(const VCGeoPoint2D& point) const;
    // The value at (x, y), likewise unchecked.
    std::uint16_t GetPixel(std::uint16_t x, std::uint16_t y) const;

    VCSurfaceId surfaceId = 0; // after 0 was taken as 1
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t pitch = 0;        // bytes a row: width x 2
    std::uint16_t bitsPerPixel = 0; // the manager's depth, 16
    std::uint16_t colorKey = 0;
    std::uint16_t* pixels = nullptr; // null unless the lock reads or writes
    std::uint8_t locked = 0;
};
