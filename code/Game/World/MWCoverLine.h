// A line that hostile behaviour code takes cover behind. Owned by the geometry database.
#pragma once

#include <cstdint>

#include "World/MWLine.h"

class MWCoverLine : public MWLine {
public:
    static constexpr uint32_t kKind = KindCover;

    uint16_t layer = 0;
    MWSector* area = nullptr;

    MWCoverLine() : MWLine(kKind) {}
};
