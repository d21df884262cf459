// A point kept together with a byte that tells its reader it changed: storing a point that
// differs from the one held raises the byte, storing the same point leaves it as it is. The
// reader lowers the byte once it has acted on the change.
#pragma once

#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>

class MWPointHolder {
public:
    void SetPoint(const VCGeoPoint2D& point)
    {
        if (point == m_point) return;
        m_point = point;
        changed = 1;
    }
    const VCGeoPoint2D& GetPoint() const { return m_point; }

    uint8_t changed = 0;

private:
    VCGeoPoint2D m_point;
};
