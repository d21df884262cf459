// Lays a trail dot exactly where a test wants it: the trails add a random offset of up to 2 to
// every dot laid, which the tests of other subsystems take back out.
#pragma once

#include "Posse/MWPowderMark.h"

inline MWPowderDot* LayExactDot(MWPowderMark& marks, float x, float y, MWSector* area = nullptr,
                                uint16_t layer = 0, float z = 0.0f, bool visible = true)
{
    marks.AddDot(MWVector3D(x, y, z), area, layer, visible);
    MWPowderDot* dot = marks.GetDotAt(marks.GetDotCount() - 1);
    dot->worldPosition = MWVector3D(x, y, z);
    dot->screenPoint = VCGeoPoint2D(x, y - z);
    return dot;
}
