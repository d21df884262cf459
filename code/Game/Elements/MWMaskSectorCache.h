#pragma once

#include "VCLIBNG/Geometry/MWVector3D.h"

#include <cstdint>

class MWElement;

// The mask sector over an element that keeps still: the sight obstacle in front of its point,
// remembered until the sprite moves or changes posture. The element's own maskSector holds the
// answer; the raise lifts the test point above the sprite (a saddle on its horse, a large body).
class MWMaskSectorCache {
public:
    // The remembered answer while the sprite stands as it did; else computed afresh.
    int32_t Get(MWElement& element, float raise);
    // Always computed afresh.
    int32_t Refresh(MWElement& element, float raise);

private:
    int32_t Compute(MWElement& element, float raise);
    MWVector3D m_point;
    int32_t m_posture = 0;
    uint8_t m_known = 0;
};
