// The mouse record that popping the input queue fills; each consumer keeps its own, and the
// input object keeps one for itself while pushing.
#pragma once

#include <cstdint>

struct VCMouseInput {
    int16_t dx = 0; // relative motion of the last motion record
    int16_t dy = 0;
    int16_t wheel = 0; // y of the last wheel record
    uint8_t left = 0;  // 1 while the button is held
    uint8_t right = 0;
    uint8_t middle = 0;
};
