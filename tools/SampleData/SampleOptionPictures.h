// The option boxes of the graphics page (resource 216): one look per widget state, an empty box
// up to the pressed state of an unchecked toggle and a marked box for the checked states.
#pragma once

#include "ResourceBuilder/ResourceFileWriter.h"

#include <cstdint>

class SampleOptionPictures {
public:
    static constexpr uint32_t kOptionBox = 216;
    static constexpr uint16_t kBoxWidth = 24;
    static constexpr uint16_t kBoxHeight = 24;
    // Looks from this index on show the mark.
    static constexpr int kFirstChecked = 8;
    static constexpr int kLooks = 11;

    static bool AddPictures(ResourceFileWriter& writer);
};
