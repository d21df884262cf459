// Placeholder for the ground tracks of the level, owned by the world. The view subsystem replaces it.
#pragma once

#include <cstdint>

class VCFile;
class VCResourceManager;

class MWGroundMark {
public:
    // Builds the sprites from interface resources after the level load.
    bool LoadResources(VCResourceManager*)
    {
        ++resourceLoads;
        return true;
    }
    uint32_t resourceLoads = 0;

    // Its part of a save.
    bool Serialize(VCFile& file);
};
