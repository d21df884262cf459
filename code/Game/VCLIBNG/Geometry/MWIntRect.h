// An integer rectangle with exclusive maximums, for screen and sprite bounds. A plain value.
#pragma once

#include <cstdint>

class MWIntRect {
public:
    static constexpr int32_t kEmptyMin = 32767;
    static constexpr int32_t kEmptyMax = -32767;

    int32_t xmin = kEmptyMin;
    int32_t xmax = kEmptyMax;
    int32_t ymin = kEmptyMin;
    int32_t ymax = kEmptyMax;

    MWIntRect() = default;
    MWIntRect(const MWIntRect&) = default;
    MWIntRect& operator=(const MWIntRect&) = default;

    void IncludePoint(int32_t x, int32_t y)
    {
        if (x < xmin) xmin = x;
        if (y < ymin) ymin = y;
        // The largest integer cannot have an exclusive bound past it: it stays the bound.
        if (x >= xmax) xmax = (x == INT32_MAX) ? x : x + 1;
        if (y >= ymax) ymax = (y == INT32_MAX) ? y : y + 1;
    }
};
