// Placeholder for the selection marks under the selected characters, owned by the world. The view subsystem replaces it.
// Replaced by: the selection marks drawn under the selected player characters.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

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

    // The mark under a selected character at its sprite's point and layer; drawn by the view
    // subsystem, counted here. The last argument is a flag it does not use.
    bool Draw(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox,
              const VCGeoPoint2D& position, int32_t layer, uint8_t flag)
    {
        (void)target;
        (void)zoom;
        (void)visibleBox;
        (void)flag;
        lastPosition = position;
        lastLayer = layer;
        ++drawCalls;
        return false;
    }
    VCGeoPoint2D lastPosition;
    int32_t lastLayer = 0;
    uint32_t drawCalls = 0;
};
