// Placeholder for the waypoints and patrol ways of a level, owned by the world: the "WAYS" hunk
// reader reads nothing yet. The behaviour subsystem replaces it.
// Replaced by: the owner of the level's waypoints and patrol ways, read from the level's way hunk
//   and bound to their script classes.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include <cstdint>

class VCFile;

class MWHikingGuide {
public:
    // Answers the bytes consumed.
    uint32_t ReadWaysHunk(VCFile& file);
    // The script state of every waypoint in a save.
    bool SerializeWaypointScripts(VCFile& file);
};
