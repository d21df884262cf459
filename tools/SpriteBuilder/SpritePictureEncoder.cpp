/*
 * Codes pictures line by line, trimming the transparent pixels at both ends of each line. The
 * header variant runs the plain encoder first, because the data length has to be written ahead of
 * the data.
 */
#include "SpriteBuilder/SpritePictureEncoder.h"

namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

} // namespace

std::vector<uint8_t> SpritePictureEncoder::Encode(uint16_t width, uint16_t height,
                                                  std::span<const uint16_t> pixels)
{
    std::vector<uint8_t> out;
    const auto pixelAt = [&](size_t y, size_t x) {
        const size_t at = y * width + x;
        return at < pixels.size() ? pixels[at] : kColourKey;
    };
    for (size_t y = 0; y < height; ++y) {
        // The width serves as "nothing found yet", since no real column can equal it.
        size_t first = width;
        size_t last = 0;
        for (size_t x = 0; x < width; ++x) {
            if (pixelAt(y, x) == kColourKey) continue;
            if (first == width) first = x;
            last = x;
        }
        // The marker cannot be mistaken for a real line: with a 16-bit width the highest column is
        // 65534.
        if (first == width) {
            PutU16(out, kEmptyColumn);
            PutU16(out, kEmptyColumn);
            continue;
        }
        PutU16(out, static_cast<uint16_t>(first));
        PutU16(out, static_cast<uint16_t>(last));
        // For key, A, key, B, key the line is 1, 3, then A, key, B: 10 bytes.
        for (size_t x = first; x <= last; ++x) PutU16(out, pixelAt(y, x));
    }
    return out;
}

std::vector<uint8_t> SpritePictureEncoder::EncodeWithHeader(uint16_t width, uint16_t height,
                                                            std::span<const uint16_t> pixels)
{
    const std::vector<uint8_t> data = Encode(width, height, pixels);
    std::vector<uint8_t> out;
    out.reserve(10 + data.size());
    const auto length = static_cast<uint32_t>(data.size());
    PutU16(out, static_cast<uint16_t>(length & 0xFFFF));
    PutU16(out, static_cast<uint16_t>(length >> 16));
    PutU16(out, width);
    PutU16(out, height);
    PutU16(out, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
