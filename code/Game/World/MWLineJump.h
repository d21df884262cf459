// A jump path of a jump sector, with the values at its two ends. Owned by its jump sector and
// never registered in the grid.
#pragma once

#include "VCLIBNG/Geometry/MWVector3D.h"
#include "World/MWLine.h"

class MWSectorJump;

class MWLineJump : public MWLine {
public:
    static constexpr uint32_t kKind = kKindJump;

    MWSectorJump* jumpSector = nullptr;
    MWSector* area = nullptr;
    // The heights at the first end, then at the second: where a jumper lands (b), of the end
    // itself (h) and of the jump's apex (a).
    float b0 = 0.0f;
    float h0 = 0.0f;
    float a0 = 0.0f;
    float b1 = 0.0f;
    float h1 = 0.0f;
    float a1 = 0.0f;

    MWLineJump() : MWLine(kKind) {}

    // Where jumpers land along the line: from the first end raised by its landing height to
    // the second raised by its own.
    void GetLandingSegment(MWVector3D& from, MWVector3D& to) const
    {
        from = MWVector3D(p0.x, p0.y, h0 + b0);
        to = MWVector3D(p1.x, p1.y, h1 + b1);
    }
};
