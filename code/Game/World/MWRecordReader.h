// Reads one level record of a world object field by field and counts the bytes consumed, so
// that a loader returns its length even when the file ends early: the hunk reader then sees
// the short count. Made on the stack by each loader.
#pragma once

#include <cstdint>
#include <type_traits>

#include "File/VCFile.h"

class MWRecordReader {
public:
    explicit MWRecordReader(VCFile& file) : file(file) {}

    // Reads value at its own width; after the first failure nothing more is read and value is
    // left as it was.
    template <typename T>
    bool Read(T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        if (failed) return false;
        T staged{};
        if (file.Serialize(&staged, sizeof(T)) != VCFILE_NO_ERROR) {
            failed = true;
            return false;
        }
        value = staged;
        consumed += sizeof(T);
        return true;
    }
    // A signed 16-bit coordinate as a float.
    bool ReadCoordinate(float& value)
    {
        int16_t raw = 0;
        if (!Read(raw)) return false;
        value = static_cast<float>(raw);
        return true;
    }

    uint32_t Consumed() const { return consumed; }
    bool Ok() const { return !failed; }

private:
    VCFile& file;
    uint32_t consumed = 0;
    bool failed = false;
};
