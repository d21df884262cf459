// The pictures of the world view's overlays, drawn by code into the interface resources: the
// selection mark with its alpha mask, the ground mark, the beacon's eleven counts, the tooltip
// icons (shot marks, stun stars by band, action icons with their mask, puffs, the follow ring)
// and the five rain tiles. The colour key marks what is not drawn.
#pragma once

#include "ResourceBuilder/ResourceFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

class SampleOverlayPictures {
public:
    static constexpr uint16_t kKey = 0x07C0;
    static constexpr uint32_t kSelectionMark = 81;
    static constexpr uint32_t kBeaconMany = 83;
    static constexpr uint32_t kBeaconFirstCount = 84;
    static constexpr uint32_t kGroundMark = 94;
    static constexpr uint32_t kShotMark = 97;
    static constexpr uint32_t kStunLowestBand = 106;
    static constexpr uint32_t kActionIcons = 109;
    static constexpr uint32_t kCartPuff = 219;
    static constexpr uint32_t kHorsePuff = 220;
    static constexpr uint32_t kSpritePuff = 222;
    static constexpr uint32_t kFocusRing = 260;
    static constexpr uint32_t kRain = 200;
    // Action icons 0 to 39; icon 30 is the mask of icons 26 to 29.
    static constexpr uint32_t kActionIconCount = 40;

    // The beacon's count, written on a card beside its post in the pixel font: its text, where
    // the first glyph's top left lies in the picture and how large a font pixel is drawn.
    struct BeaconCard {
        std::string text;
        int x;
        int y;
        int scaleX;
        int scaleY;
    };
    static constexpr uint16_t kCardColour = 0xFFE0;
    static constexpr uint16_t kCountColour = 0x0000;
    static BeaconCard CountCard(int count);

    // The pictures of one resource; empty for a resource these are not.
    static std::vector<ResourcePicture> Pictures(uint32_t resource);
    // Every resource above, ascending.
    static const std::vector<uint32_t>& Resources();
    // Adds them all; false when the writer refuses one.
    static bool AddAll(ResourceFileWriter& writer);
};
