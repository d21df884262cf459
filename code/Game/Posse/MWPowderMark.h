// Placeholder for the gunpowder trails of the level, owned by the world: the tick advances the
// burning ones and the overlays load their sprites. The player-character subsystem replaces it.
// Replaced by: the gunpowder trails that a player character lays, lights and that burn along to
//   their end.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"

#include <cstdint>

class VCFile;
class VCResourceManager;
class VCGeoBoundingBox2D;

class MWPowderMark {
public:
    void UpdateBurning() { ++burnUpdates; }
    bool LoadResources(VCResourceManager* resources);

    uint32_t burnUpdates = 0;
    uint32_t resourceLoads = 0;

    // Its part of a save.
    bool Serialize(VCFile& file);

    // Draws the trails; none are drawn yet, the calls are counted.
    bool Draw(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox)
    {
        (void)target;
        (void)zoom;
        (void)visibleBox;
        ++drawCalls;
        return true;
    }
    uint32_t drawCalls = 0;
};
