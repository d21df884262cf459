// Key set records written field by field, for the key-set, translator and launcher tests.
#pragma once

#include "support/RecordBytes.h"

#include <cstdint>
#include <vector>

namespace keysettest {

// count, the codes, then (when given) the marker and the set index.
inline Bytes KeySetRecord(const std::vector<uint16_t>& codes, bool withMarker = true,
                          uint16_t setIndex = 1, int32_t count = -1)
{
    Bytes b;
    b.U16(static_cast<uint16_t>(count < 0 ? codes.size() : count));
    for (uint16_t code : codes) b.U16(code);
    if (withMarker) b.U16(0x7777).U16(setIndex);
    return b;
}

} // namespace keysettest
