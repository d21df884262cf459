// Event chains as lists of kinds, so tests compare whole chains in one expectation.
#pragma once

#include "VCLIBNG/UI/VCUIEvent.h"

#include <cstdint>
#include <vector>

// The kinds along the chain, in order; empty for null. Stops after 64 records, so a chain
// that loops shows as a long list instead of hanging the test.
inline std::vector<uint32_t> ChainKinds(const VCUIEvent* chain)
{
    std::vector<uint32_t> kinds;
    for (; chain && kinds.size() < 64; chain = chain->next) kinds.push_back(chain->kind);
    return kinds;
}

using K = std::vector<uint32_t>;
