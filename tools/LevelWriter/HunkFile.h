// Builds level files (.mwd): a flat run of hunks, each a 4-character tag, a 32-bit payload
// length and the payload. Any tag and any declared length may be written, so that tests can
// build hostile files as easily as sound ones.
#pragma once

#include "LevelWriter/LevelBytes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class HunkFile {
public:
    // A hunk whose declared length is the payload's size.
    HunkFile& Hunk(std::string_view tag, const LevelBytes& payload);
    // A hunk that declares `declaredLength` whatever the payload holds.
    HunkFile& HunkDeclaring(std::string_view tag, uint32_t declaredLength,
                            const LevelBytes& payload);
    // Bytes appended as they are (a truncated tag, trailing garbage).
    HunkFile& Raw(const std::vector<uint8_t>& bytes);

    const std::vector<uint8_t>& Data() const { return bytes.Data(); }
    // Writes the file; false when it cannot be written completely.
    bool Save(const std::string& path) const { return bytes.WriteFile(path); }

private:
    LevelBytes bytes;
};
