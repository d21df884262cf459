// One position of a surround path. Held by value in its surround sector.
#pragma once

#include <cstdint>

class MWSector;

struct MWSectorSurroundEntry {
    float x = 0.0f;
    float y = 0.0f;
    // The sector of the position; null for none.
    MWSector* sector = nullptr;
    uint16_t value = 0;
};
