// Placeholder for the ground tracks of the level, owned by the world. The view subsystem replaces it.
// Replaced by: the ground tracks that the elements leave on the level, drawn and faded by the view.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>
#include <vector>

class VCFile;
class VCResourceManager;
class VCGeoBoundingBox2D;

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

    // Ages and draws the marks of the player's orders; none exist yet, the calls are counted.
    bool UpdateAndDraw(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox)
    {
        (void)target;
        (void)zoom;
        (void)visibleBox;
        ++drawCalls;
        return true;
    }
    uint32_t drawCalls = 0;

    // A mark where a member was sent; recorded as given until the marks are drawn.
    struct Mark {
        VCGeoPoint2D point;
        uint16_t layer = 0;
    };
    void AddMark(const VCGeoPoint2D& point, uint16_t layer) { marks.push_back({point, layer}); }
    std::vector<Mark> marks;
};
