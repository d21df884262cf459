// Codes RGB565 pictures in the line format of the sprite frame cache, as sprite files store
// them: per line the first and last visible column (u16 each) and the pixels between them, or
// 0xFFFF, 0xFFFF for a line with nothing visible. Used by the sprite builder and the tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class SpritePictureEncoder {
public:
    // Transparent pixels: the colour key. Every other value (the tint placeholder 0x001F too)
    // is visible.
    static constexpr uint16_t kColourKey = 0x07C0;
    static constexpr uint16_t kEmptyColumn = 0xFFFF;

    // Codes a width x height picture given row by row (pixels.size() must be width * height;
    // fewer pixels count as transparent). Key pixels between the first and last visible column
    // stay in the line as they are.
    static std::vector<uint8_t> Encode(uint16_t width, uint16_t height,
                                       std::span<const uint16_t> pixels);

    // The 10-byte picture header of a sprite file (u32 data length, u16 width, u16 height, two
    // unused bytes written as 0) followed by the coded picture.
    static std::vector<uint8_t> EncodeWithHeader(uint16_t width, uint16_t height,
                                                 std::span<const uint16_t> pixels);
};
