// Memory viewports for the frame cache and sprite drawing tests: a VCViewport pointed at a
// pixel vector of our own, with a pitch that may be wider than the picture.
#pragma once

#include "VCLIBNG/Draw/VCViewport.h"

#include <cstdint>
#include <vector>

namespace frametest {

constexpr uint16_t kKey = 0x07C0;

struct MemoryViewport {
    MemoryViewport(uint16_t width, uint16_t height, uint16_t stride, uint16_t fill = 0xDEAD)
        : pixels(size_t(stride) * height, fill)
    {
        viewport.width = width;
        viewport.height = height;
        viewport.pitch = uint32_t(stride) * 2;
        viewport.bitsPerPixel = 16;
        viewport.colorKey = kKey;
        viewport.pixels = pixels.data();
        viewport.locked = 1;
    }
    MemoryViewport(uint16_t width, uint16_t height) : MemoryViewport(width, height, width) {}
    MemoryViewport(const MemoryViewport&) = delete;
    MemoryViewport& operator=(const MemoryViewport&) = delete;

    uint16_t At(size_t x, size_t y) const { return pixels[y * (viewport.pitch / 2) + x]; }
    uint16_t& At(size_t x, size_t y) { return pixels[y * (viewport.pitch / 2) + x]; }
    // The visible width x height pixels, row by row, without the pitch's extra columns.
    std::vector<uint16_t> Visible() const
    {
        std::vector<uint16_t> out;
        for (size_t y = 0; y < viewport.height; ++y)
            for (size_t x = 0; x < viewport.width; ++x) out.push_back(At(x, y));
        return out;
    }

    std::vector<uint16_t> pixels;
    VCViewport viewport;
};

// The bytes of a coded picture read as little-endian u16 values and back.
inline std::vector<uint16_t> Words(const std::vector<uint8_t>& bytes)
{
    std::vector<uint16_t> words;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return words;
}

inline std::vector<uint8_t> BytesOfWords(const std::vector<uint16_t>& words)
{
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    return bytes;
}

} // namespace frametest
