// What a sprite's frame render is asked to do: the target surface, the colour treatment and the
// level masks to cut with. Filled by the element's draw for MWSprite::RenderFrame.
#pragma once

#include <cstdint>

struct MWSpriteRenderRequest {
    // Flag bits.
    static constexpr int32_t kNextFrame = 0x1;
    static constexpr int32_t kDarkPlaceholders = 0x2;
    static constexpr int32_t kBuildOutline = 0x4;
    static constexpr int32_t kSilhouette = 0x8;
    // Mask sources.
    static constexpr int32_t kMasksAroundFoot = 0;
    static constexpr int32_t kMasksFromWorldPoint = 1;

    int32_t surface = 0;
    uint8_t eraseMasked = 0;
    int32_t flags = 0;
    int32_t maskSource = kMasksAroundFoot;
    uint8_t applyMasks = 0;
    uint16_t outlineColour = 0;
    uint16_t silhouetteColour = 0;
};
