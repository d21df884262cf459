// A ground material zone: an element crossing into it takes its material code. Owned by the
// geometry database.
#pragma once

#include <cstdint>

#include "World/MWSector.h"

class MWSectorMaterial : public MWSector {
public:
    static constexpr uint32_t kKind = kKindMaterial | kKindEdgeLines;

    // The material record's values, kept as read.
    float value1 = 0.0f;
    float value2 = 0.0f;
    uint32_t materialCode = 0;
    uint8_t value = 0;

    MWSectorMaterial() : MWSector(kKind) {}
};
