// Placeholder for the waypoints and patrol ways of a level, owned by the world: the "WAYS" hunk
// reader reads nothing yet. The behaviour subsystem replaces it.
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
