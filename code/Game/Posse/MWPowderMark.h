// Placeholder for the gunpowder trails of the level, owned by the world: the tick advances the
// burning ones and the overlays load their sprites. The player-character subsystem replaces it.
#pragma once

#include <cstdint>

class VCFile;
class VCResourceManager;

class MWPowderMark {
public:
    void UpdateBurning() { ++burnUpdates; }
    bool LoadResources(VCResourceManager* resources);

    uint32_t burnUpdates = 0;
    uint32_t resourceLoads = 0;

    // Its part of a save.
    bool Serialize(VCFile& file);
};
