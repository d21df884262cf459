// Placeholder for the gunpowder trails of the level, owned by the world: the tick advances the
// burning ones, the overlays load their sprites and NPCs look at the trail's points. The player-character subsystem replaces it.
// Replaced by: the gunpowder trails that a player character lays, lights and that burn along to
//   their end.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Elements/MWLocation.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/MWVector3D.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MWElement;
class VCFile;
class VCResourceManager;
class VCGeoBoundingBox2D;

class MWPowderMark {
public:
    // One point of the laid trail: where it lies and the point at which observers look.
    struct TrailPoint {
        MWLocation location;
        MWVector3D lookPosition;
    };
    // The trail's points in the order laid; none when no trail lies.
    std::vector<TrailPoint> trailPoints;
    size_t GetTrailPointCount() const { return trailPoints.size(); }
    // How many trails burn, the point burning now (null when none) and whether an NPC has
    // reported it, and the element attached to the trail's end.
    uint16_t burningCount = 0;
    const TrailPoint* burningPoint = nullptr;
    uint8_t burningReported = 0;
    MWElement* trailEndElement = nullptr;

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
