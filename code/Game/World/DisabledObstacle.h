// A sight obstacle switched off for a number of drawn frames (a shot through a wall), kept in
// the grid's disabled-obstacle list until its countdown runs out.
#pragma once

#include <cstdint>

class MWSightObstacle;

class DisabledObstacle {
public:
    uint32_t countdown = 0;
    MWSightObstacle* obstacle = nullptr;
};
