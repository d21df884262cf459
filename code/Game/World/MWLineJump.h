// A jump path of a jump sector, with the values at its two ends. Owned by its jump sector and
// never registered in the grid.
#pragma once

#include "World/MWLine.h"

class MWSectorJump;

class MWLineJump : public MWLine {
public:
    static constexpr uint32_t kKind = kKindJump;

    MWSectorJump* jumpSector = nullptr;
    MWSector* area = nullptr;
    // The values b, h and a of the first end, then of the second.
    float b0 = 0.0f;
    float h0 = 0.0f;
    float a0 = 0.0f;
    float b1 = 0.0f;
    float h1 = 0.0f;
    float a1 = 0.0f;

    MWLineJump() : MWLine(kKind) {}
};
