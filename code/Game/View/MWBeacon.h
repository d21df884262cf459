// Placeholder for the beacon that points at humans, owned by the world: its active byte and
// the point the camera centres on. The view subsystem replaces it.
#pragma once

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>

class VCFile;
class VCResourceManager;

class MWBeacon {
public:
    bool LoadResources(VCResourceManager*)
    {
        ++resourceLoads;
        return true;
    }
    void SetActive(bool on) { active = on ? 1 : 0; }

    uint8_t active = 0;
    VCGeoPoint2D position;
    uint32_t resourceLoads = 0;

    // Its part of a save.
    bool Serialize(VCFile& file);
};
