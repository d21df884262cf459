// The option bars of the graphics page (resource 216): one look per widget state, a bar wide
// enough for the option's label (drawn centred over it) with a check box at its left end: looks
// 0 disabled, 1 normal and 2 hover with an empty box, 3 checked and 4 hover on a checked toggle
// with a marked one.
#pragma once

#include "ResourceBuilder/ResourceFileWriter.h"

#include <cstdint>

class SampleOptionPictures {
public:
    static constexpr uint32_t kOptionBox = 216;
    static constexpr uint16_t kBoxWidth = 300;
    static constexpr uint16_t kBoxHeight = 28;
    // The check box at the bar's left end.
    static constexpr uint16_t kCheckLeft = 4;
    static constexpr uint16_t kCheckSize = 20;
    // Looks from this index on show the mark.
    static constexpr int kFirstChecked = 3;
    static constexpr int kLooks = 5;

    static bool AddPictures(ResourceFileWriter& writer);
};
