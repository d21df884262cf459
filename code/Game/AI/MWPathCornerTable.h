// Which corners of a link's origin node lead to which corners of its target node for one
// footprint class. Held in the path finder's one corner-table array; links point into it.
#pragma once

#include <cstdint>
#include <vector>

struct MWPathCornerTable {
    // The usable byte of a table that stands for a closed link.
    static constexpr uint8_t kClosed = 0xFF;

    uint8_t usable = 0;
    // Corner mask of the target node at which the link arrives.
    uint8_t arrivalCorners = 0;
    // Pair k: from corner originCorners[k] of the origin to targetCorners[k] of the target.
    // The reader keeps both the same length.
    std::vector<uint8_t> originCorners;
    std::vector<uint8_t> targetCorners;
};
