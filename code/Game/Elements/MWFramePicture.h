// The line-coded RGB565 picture format of the sprite frame cache: decoding into a locked
// viewport, the colour transforms applied at load, and coding a surface's picture. Stateless;
// used by the frame holder and by the sprite's hit test.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class VCViewport;

class MWFramePicture {
public:
    static constexpr uint16_t kColourKey = 0x07C0;
    static constexpr uint16_t kTintPlaceholder = 0x001F;
    static constexpr uint16_t kNoColumn = 0xFFFF;

    enum class DecodeMode {
        Copy,             // pixels as they are
        Silhouette,       // every pixel but the key and the placeholder in one colour
        DarkPlaceholders, // placeholders black, the rest as they are
    };

    // Decodes a width x height picture into the viewport's pixels from its top-left corner:
    // the columns outside each line's visible run become the colour key. Lines and columns
    // past the viewport are cut off; data that ends early leaves the remaining lines keyed.
    static void Decode(const VCViewport& viewport, std::span<const uint8_t> data, uint16_t width,
                       uint16_t height, DecodeMode mode, uint16_t colour = 0);

    // Darkens every visible pixel but the key and the placeholder to `percentage` of each
    // channel (green by its upper five bits); a channel never leaves its field.
    static void Darken(std::span<uint8_t> data, uint16_t height, uint32_t percentage);
    // Moves pixels equal to the tint off it by one, then puts the tint in place of the
    // placeholder.
    static void ApplyTint(std::span<uint8_t> data, uint16_t height, uint16_t tint);

    // The smallest rectangle of the viewport holding pixels other than the key; false when
    // there is none.
    static bool FindCrop(const VCViewport& viewport, uint16_t& x, uint16_t& y, uint16_t& width,
                         uint16_t& height);
    // Codes the rectangle (inside the viewport) line by line.
    static std::vector<uint8_t> Encode(const VCViewport& viewport, uint16_t x, uint16_t y,
                                       uint16_t width, uint16_t height);
};
