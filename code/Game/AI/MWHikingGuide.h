// The level's patrol ways: each an ordered list of waypoints, read from the level's way hunk,
// adjusted once at level start and saved with their waypoints' scripts. A member of the world;
// walkers and the behaviour's script natives reach it through Instance() and name a way by its
// index.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class MWWaypoint;
class VCFile;

class MWHikingGuide {
public:
    // A way: its waypoints in file order, owned by the guide.
    using Way = std::vector<MWWaypoint*>;

    static constexpr uint32_t kVersion = 1;
    // Answered by the readers for a hunk that cannot be read: never a real length, so the
    // loader's length check fails the load.
    static constexpr uint32_t kHunkFailed = 0xFFFFFFFFu;
    // The smallest way (its count), to check the way count against the bytes left before
    // anything is made for the ways.
    static constexpr uint32_t kWayBytes = 2;

    // Publishes this guide through Instance.
    MWHikingGuide();
    virtual ~MWHikingGuide();
    MWHikingGuide(const MWHikingGuide&) = delete;
    MWHikingGuide& operator=(const MWHikingGuide&) = delete;

    // The guide alive last; null when none lives.
    static MWHikingGuide* Instance();

    // Each way has a fixed address while it lives (the engine's path outlines name it), so the
    // list holds them by pointer.
    std::vector<std::unique_ptr<Way>> ways;

    // Null past the list.
    const Way* GetWay(uint16_t index) const;

    // The whole hunk, replacing every way; answers the bytes consumed, or kHunkFailed when a
    // count, a record or a sector id cannot be read from the payload. A wrong version is
    // reported and read on.
    uint32_t ReadWaysHunk(VCFile& file);
    // One way, appended to the list; same answers. A failed way is not appended.
    uint32_t ReadWay(VCFile& file);
    void ClearWays();

    // Level start: a waypoint at the entry of a building door (within 5 units, larger of |dx|
    // and |dy|, of the door's first side) starts on its far side instead.
    void MoveWaypointsThroughPassages();

    // The script state of every scripted waypoint, ways and waypoints in order; goes on after a
    // failure and answers false at the end.
    bool SerializeWaypointScripts(VCFile& file);
};
