// Placeholder for the multi-part mobile element (train, wagon), holding only the train fields
// that its railroad sector and display-order lines read, and what the world object reads of it
// (parts, stopped and moving bytes, positions, box and outline) and calls on it. The engine owns
// it and its parts; the element subsystem replaces it with the full class.
// Replaced by: the multi-part mobile element (trains, wagons) that moves along its track, carries
//   its parts and buildings and runs over the humans in its way.
// Stands since 2026-12-14, when the world model classes landed.
#pragma once

#include <memory>
#include <vector>

#include "Elements/MWElement.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DArray.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"

class MWLine;
class MWLineDisplayOrder;
class MWSector;
class MWSectorRailroad;
class MWRepulsiveLine;
class MWRepulsivePoint;
class MWSightObstacle;

class MWElementMobile : public MWElement {
public:
    // Until the class is built: draws nothing; the mobile hunk reads its record.
    MWElementEvent* GetCursorEvent(MWElementActor*) override { return nullptr; }
    void PerformAction(uint16_t, const VCGeoPoint2D&, uint32_t, MWElementActor*) override {}
    bool CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int) override { return false; }
    MWElementEvent* Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t, uint32_t) override
    {
        return nullptr;
    }
    bool Update() override { return true; }
    uint32_t LoadFromLevel(VCFile&) override { return 0; }

    // Reference points on the track: R1 rear, R2 and R3 further along it.
    VCGeoPoint2D r1;
    VCGeoPoint2D r2;
    VCGeoPoint2D r3;
    // Exactly 0 while standing.
    float speed = 0.0f;
    // The track the train runs on; its first and last point give the track vector.
    std::vector<VCGeoPoint2D> path;
    MWSectorRailroad* railroad = nullptr;
    MWLineDisplayOrder* frontLine = nullptr;
    MWLineDisplayOrder* backLine = nullptr;
    // Unit vector of the train's facing.
    VCGeoVector2D facing{1.0f, 0.0f};

    // Last point of the path minus the first; zero for a path of fewer than two points.
    void GetTrackVector(VCGeoVector2D& out) const
    {
        out = path.size() < 2 ? VCGeoVector2D() : path.back().VectorFrom(path.front());
    }
    VCGeoVector2D GetFacingVector() const { return facing; }

    // The parts (elements of the world's element list, owned by the world, not the mobile).
    std::vector<MWElement*> parts;
    uint8_t stopped = 0;
    uint8_t moving = 0;
    // Set while actors that it records in their sprites board the train.
    uint8_t boarding = 0;
    VCGeoPoint2D previousPosition;
    // Around all parts, and the outline of the floor they cover.
    VCGeoBoundingBox2D boundingBox;
    VCGeoPolygon2DArray outline;

    // The sprite position minus the current frame's hot point.
    VCGeoPoint2D GetDrawOrigin() const { return drawOrigin; }
    VCGeoPoint2D drawOrigin;
    // Given the number of moving mobiles, the railroad sector and two display-order lines along
    // the path; false when there is none (no track data is read yet).
    bool BuildRailroadSectors(uint32_t movingCount, MWSector*& sector, MWLine*& first,
                              MWLine*& second)
    {
        (void)movingCount;
        sector = nullptr;
        first = second = nullptr;
        return false;
    }
    // Creates and registers the mobile's positional sound sources.
    void CreateSoundSources() { ++soundSourceCreations; }
    uint32_t soundSourceCreations = 0;

    // ---------------------------------------------------------------------------------------
    // The parts that the grid's gathers add to their answers; all owned by the mobile, none
    // indexed by the grid. The footprint is the floor the mobile covers (kind 0x42); held by
    // pointer so that this header needs only the sector's name.
    MWElementMobile();
    ~MWElementMobile() override;
    std::unique_ptr<MWSector> footprint;
    CursorList<MWRepulsiveLine*> lines;
    CursorList<MWRepulsivePoint*> points;
    std::vector<MWSightObstacle*> sightObstacles;

    // ---------------------------------------------------------------------------------------
    // The frame pass refreshes the buildings the mobile carries; none are attached yet.
    void RefreshWaggonBuildings() { ++waggonRefreshes; }
    uint32_t waggonRefreshes = 0;

    // ---------------------------------------------------------------------------------------
    // The back point: where the track line through the ground point leaves the outline behind
    // the mobile (against the track direction); the ground point when the outline has none.
    VCGeoPoint2D GetBackPoint(const VCGeoVector2D& trackDirection) const;
};
