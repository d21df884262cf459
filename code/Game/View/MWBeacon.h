// Placeholder for the beacon that points at humans, owned by the world: its active byte and
// the point the camera centres on. The view subsystem replaces it.
// Replaced by: the beacons drawn over the level that point at humans.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class VCFile;
class MWElement;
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

    uint8_t active = 0;
    VCGeoPoint2D position;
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
