// The camp's flag, one look wherever it flies: the mission's flag sprite, the camp's movie and
// the winners' slide of the camp paint it in these colours, a blue field with a white canton at
// the hoist.
#pragma once

#include "SampleData/SampleCanvas.h"

#include <cstdint>

struct SampleFlag {
    static constexpr uint16_t kField = Rgb565(40, 60, 150);
    static constexpr uint16_t kCanton = Rgb565(230, 230, 230);
};
