// An axis-aligned 3D box (the volume of a sight obstacle), empty until its bounds are set.
// A plain value held inline by its owner.
#pragma once

#include "VCLIBNG/Geometry/MWVector3D.h"

class MWBox3D {
public:
    static constexpr float kEmptyMin = 1e30f;
    static constexpr float kEmptyMax = -1e30f;

    float xmin = kEmptyMin;
    float xmax = kEmptyMax;
    float ymin = kEmptyMin;
    float ymax = kEmptyMax;
    float zmin = kEmptyMin;
    float zmax = kEmptyMax;

    MWBox3D() = default;

    void SetMin(float x, float y, float z)
    {
        xmin = x;
        ymin = y;
        zmin = z;
    }
    void SetMax(float x, float y, float z)
    {
        xmax = x;
        ymax = y;
        zmax = z;
    }
    // Bounds inclusive: a point on a face is inside.
    bool Contains(const MWVector3D& p) const
    {
        return xmin <= p.x && p.x <= xmax && ymin <= p.y && p.y <= ymax && zmin <= p.z &&
               p.z <= zmax;
    }
};
