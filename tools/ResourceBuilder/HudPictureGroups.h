// The head-up display's pictures, made by code: the member portraits with their gauge halves,
// the action buttons, the bottom strip's buttons and frames, the beacon and zoom buttons, the
// quick-action buttons and the reload window's gauges, counters and marks. Every group has the
// five widget looks of UiPictureGroups (or one picture a value for the reload window's pictures)
// in a colour of its own, with a small sign drawn on it where one tells the button's use.
#pragma once

#include "ResourceBuilder/ResourceFileWriter.h"

#include <cstdint>
#include <vector>

class HudPictureGroups {
public:
    // The portrait panel's contents: the members' portraits 1 to 6, the action modes' pictures
    // up to 38, then the four button looks (the group's content is 39).
    static constexpr uint32_t kPanelContents = 38;
    // Pictures of the reload window's resources.
    static constexpr uint32_t kCounterPictures = 100;
    static constexpr uint32_t kReloadPictures = 18;
    // The fill of every portrait's disabled look: an empty slot, dark grey.
    static constexpr uint16_t kEmptySlot = 0x3186;

    // Every resource the head-up display draws besides the panel's, ascending.
    static const std::vector<uint32_t>& Resources();
    // The pictures of one of them; empty for another resource.
    static std::vector<ResourcePicture> Pictures(uint32_t resource);
    // Adds every group; false when the writer refuses one.
    static bool AddAll(ResourceFileWriter& writer);
};
