// Whether a walker's straight step goes through a block of the level: the fence tests judge
// every step of a walk and every leg of a route by it.
#pragma once

#include "LevelWriter/RectangleLevel.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <algorithm>
#include <utility>

namespace missionrun {

// Whether the straight step from a to b meets the closed box.
inline bool StepMeetsBox(const VCGeoPoint2D& a, const VCGeoPoint2D& b, const LevelRectangle& r)
{
    float t0 = 0.0f, t1 = 1.0f;
    const float from[2] = {a.x, a.y}, d[2] = {b.x - a.x, b.y - a.y};
    const float lo[2] = {float(r.x0), float(r.y0)}, hi[2] = {float(r.x1), float(r.y1)};
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0.0f) {
            if (from[axis] < lo[axis] || from[axis] > hi[axis]) return false;
            continue;
        }
        float ta = (lo[axis] - from[axis]) / d[axis], tb = (hi[axis] - from[axis]) / d[axis];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

} // namespace missionrun
