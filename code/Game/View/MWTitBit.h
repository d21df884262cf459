// Placeholder for the tooltip icons over elements, owned by the world: the tick ages them. The view subsystem replaces it.
#pragma once

#include <cstdint>

class VCFile;
class VCResourceManager;

class MWTitBit {
public:
    // Builds the sprites from interface resources after the level load.
    bool LoadResources(VCResourceManager*)
    {
        ++resourceLoads;
        return true;
    }
    void UpdateAll() { ++ageCount; }
    uint32_t ageCount = 0;
    uint32_t resourceLoads = 0;

    // Its part of a save.
    bool Serialize(VCFile& file);
};
