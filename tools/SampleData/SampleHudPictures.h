// The head-up display's pictures as the player sees them, drawn by code: each member's face in
// his clothes' colours (the strip's portraits with their hurt and fallen looks, the panel's
// portraits, the speakers' faces with five mouth openings, the flash looks), the portrait panel
// with the member's five action modes at the action buttons' places (each mode's icon is its
// cursor's), the group's panel, the action buttons in every look, the reload window's pictures
// and counters with readable numbers, and the strip's buttons with their signs. The groups have
// the sizes and picture counts of HudPictureGroups and UiPictureGroups, which stay plain for the
// tests' fixtures.
#pragma once

#include "ResourceBuilder/ResourceFileWriter.h"
#include "SampleData/SampleLayout.h"

#include <array>
#include <cstdint>
#include <vector>

class SampleHudPictures {
public:
    // The panel's pictures, frame, flash looks and faces; then every head-up display resource.
    static bool AddAll(ResourceFileWriter& writer);
    // The pictures of one resource this adds; empty for another.
    static std::vector<ResourcePicture> Pictures(uint32_t resource);
    // The cursor whose icon stands for an action mode (its ready cursor over the ground); 0 for
    // a mode without one.
    static uint16_t ModeCursor(uint16_t actionType);
    // Where the group's panel shows the six faces, in posse order, in the panel's pixels.
    static std::array<SampleBox, 6> GroupFaces();
};
