// Placeholder for a waypoint of a patrol way: only its 16-bit position, which the debug path
// outlines draw. The behaviour subsystem replaces it with the scripted waypoint.
// Replaced by: the scripted waypoint of a patrol way, bound to the script class that the level file
//   names.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include <cstdint>

class MWWaypoint {
public:
    int16_t x = 0;
    int16_t y = 0;
};
