// The variants of one effect id or one expression.
#pragma once

#include <cstdint>
#include <vector>

class MWSoundFxGroup {
public:
    // The caller names the variant.
    static constexpr uint32_t kFixed = 0;
    // Drawn at random, silence included.
    static constexpr uint32_t kRandom = 1;
    static constexpr uint32_t kSingle = 2;

    uint32_t kind = kRandom;
    // Indexes into the owning entry array, in file order.
    std::vector<int32_t> variants;
    // Extra silent outcomes of a random draw.
    uint16_t silenceWeight = 0;
};
