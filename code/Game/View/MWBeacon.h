// Placeholder for the beacon that points at humans, owned by the world: its active byte, the
// point the camera centres on, where the watch tool placed it and whether the pointer hovers
// over it. The view subsystem replaces it.
// Replaced by: the beacons drawn over the level that point at humans.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class VCFile;
class MWElement;
class MWSightObstacle;
class VCResourceManager;
class VCGeoBoundingBox2D;

class MWBeacon {
public:
    bool LoadResources(VCResourceManager*)
    {
        ++resourceLoads;
        return true;
    }
    void SetActive(bool on) { active = on ? 1 : 0; }
    // Sets the beacon down at a point (y holds the height, z is the height) on a layer, over
    // the sight obstacle whose top it stands on (null on the ground); it lists nobody yet.
    bool Place(const MWVector3D& point, uint16_t onLayer, MWSightObstacle* obstacle)
    {
        active = 1;
        humans.clear();
        cursor = 0;
        cycleNumber = 0;
        placedPoint = point;
        position = VCGeoPoint2D(point.x, point.y);
        layer = onLayer;
        ground = obstacle;
        ++placements;
        return true;
    }
    // Closer than 40 units to the point on the map.
    bool IsNear(const VCGeoPoint2D& point) const
    {
        const float dx = point.x - position.x;
        const float dy = point.y - position.y;
        return dx * dx + dy * dy < kNearSquared;
    }
    static constexpr float kNearSquared = 1600.0f;

    uint8_t active = 0;
    // Set while the pointer is near the placed beacon.
    uint8_t hovered = 0;
    VCGeoPoint2D position;
    MWVector3D placedPoint;
    uint16_t layer = 0;
    MWSightObstacle* ground = nullptr;
    uint32_t placements = 0;
    uint32_t resourceLoads = 0;

    // Its part of a save.
    bool Serialize(VCFile& file);
    // The humans it lists, stepped through by the view commands, and its cycle number.
    MWElement* NextElement()
    {
        if (humans.empty()) return nullptr;
        cursor = (cursor + 1) % humans.size();
        return humans[cursor];
    }
    MWElement* PreviousElement()
    {
        if (humans.empty()) return nullptr;
        cursor = (cursor + humans.size() - 1) % humans.size();
        return humans[cursor];
    }
    uint32_t GetCycleNumber() const { return cycleNumber; }
    std::vector<MWElement*> humans;
    size_t cursor = 0;
    uint32_t cycleNumber = 0;

    // ---------------------------------------------------------------------------------------
    // The frame pass: the beacon's place among the elements and its drawing, which collects
    // nobody yet (the element that joined the list in the call, so always null).
    float depth = 0.0f;
    float GetDepth() const { return depth; }
    MWElement* UpdateAndDraw(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox,
                             const std::vector<MWElement*>& elements)
    {
        (void)target;
        (void)zoom;
        (void)visibleBox;
        (void)elements;
        ++drawCalls;
        return nullptr;
    }
    uint32_t drawCalls = 0;
};
