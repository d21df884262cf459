// The cursor with which a patrolling NPC or a mobile element walks one of the level's ways back
// and forth: the waypoint it is at, the one it came from and the direction it goes. Embedded in
// its owner, which moves it, saves it and checks its way once at level start.
#pragma once

#include <cstdint>

#include "AI/MWHikingGuide.h"

class VCGeoPoint2D;

class MWElement;
class MWWaypoint;
class VCFile;

class MWPath {
public:
    static constexpr uint16_t kNoWay = 0xFFFF;
    // Direction restrictions of waypoint commands.
    static constexpr uint8_t kOnlyForward = 1;
    static constexpr uint8_t kOnlyBackward = 2;
    // Old saves carry the way's waypoint scripts with each walker.
    static constexpr uint32_t kFirstVersionWithScripts = 275;
    static constexpr uint32_t kLastVersionWithScripts = 276;

    uint8_t current = 0;
    // What current was before its last change.
    uint8_t previous = 0;
    // 1: towards higher indices.
    uint8_t forward = 1;
    // The way's index in the guide's list; kNoWay for none.
    uint16_t wayIndex = kNoWay;

    // The way walked, looked up in the guide at each use: a way hunk read later never leaves
    // the walker on a freed way. Null for kNoWay or an index past the list.
    const MWHikingGuide::Way* GetWay() const;

    // kNoWay leaves the rest; any other index starts at the first waypoint, forward.
    void SetWay(uint16_t index);
    // The way index of an owner's level record; answers the bytes consumed (2).
    uint32_t ReadFromLevel(VCFile& file);
    void SetWaypointIndex(uint8_t index);

    // One step along the way, turning round at either end.
    void Advance();
    // One step against the walking direction, which is kept.
    void StepOpposite();
    // The waypoint the walker is at (the last one for a current past the end); null without a
    // way or on an empty one.
    MWWaypoint* GetCurrentWaypoint() const;
    // The waypoint Advance would move to; null without a way or on an empty one.
    MWWaypoint* GetNextWaypoint() const;
    // Joins the way again from a point: the waypoint nearest to it (chessboard distance, among
    // the first 256) becomes current, and the walker steps on when the point is closer than
    // near to it or has passed it (heading away from the next one). Answers the waypoint to walk
    // to; null without a way or on an empty one.
    const MWWaypoint* RejoinFrom(const VCGeoPoint2D& here, float near);
    // Whether a waypoint command with this restriction applies in the walking direction.
    bool AllowsDirection(uint8_t restriction) const;

    // A loaded way index past the guide's list, or a current past the last waypoint of its
    // way, fails the load.
    bool Serialize(VCFile& file);

    // Level start: reports every segment between waypoints of one sector and layer that crosses
    // a wall, or along which the element's body does not pass; false when any does.
    bool CheckWay(const MWElement& walker) const;
};
