// Placeholder for the two item pools of the view-cone drawing, owned by the world: the profile's
// shadow option, the screen size and the byte that says the view-cone display holds the view.
// The view subsystem replaces it.
// Replaced by: the view cone drawing of the NPCs, whose polygons these pools hold.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include <cstdint>

class MWShadowPolygonPools {
public:
    void Initialize(uint8_t option, float width, float height)
    {
        shadowOption = option;
        screenWidth = width;
        screenHeight = height;
        ++initializeCount;
    }
    void SetShadowOption(uint8_t option) { shadowOption = option; }

    uint8_t shadowOption = 0;
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    uint8_t holdsView = 0;
    uint32_t initializeCount = 0;
};
