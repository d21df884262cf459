// One of the two lines in front of and behind a train that tell an element crossing them at
// which display level to draw itself. Owned by its train.
#pragma once

#include <cstdint>

#include "World/MWLine.h"

class MWElementMobile;

class MWLineDisplayOrder : public MWLine {
public:
    static constexpr uint32_t kKind = kKindDisplayOrder | kKindBond;

    int32_t level = 0;
    // 1 front, 0 back.
    uint8_t front = 0;
    MWElementMobile* owner = nullptr;

    MWLineDisplayOrder() : MWLine(kKind) {}

    // The level, or two above it for a point on the far side of the train.
    int32_t GetDisplayLevel(const VCGeoPoint2D& point, bool sideOnly) const;
};
