// Placeholder for a waypoint of a patrol way: only its 16-bit position, which the debug path
// outlines draw. The behaviour subsystem replaces it with the scripted waypoint.
#pragma once

#include <cstdint>

class MWWaypoint {
public:
    int16_t x = 0;
    int16_t y = 0;
};
