// Placeholder for the selection marks under the selected characters, owned by the world. The view subsystem replaces it.
#pragma once

#include <cstdint>

class VCResourceManager;

class MWSelectionMark {
public:
    // Builds the sprites from interface resources after the level load.
    bool LoadResources(VCResourceManager*)
    {
        ++resourceLoads;
        return true;
    }
    uint32_t resourceLoads = 0;
};
