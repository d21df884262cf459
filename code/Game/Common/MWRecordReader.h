// Reads one level record of a world object field by field and counts the bytes consumed, so
// that a loader returns its length even when the file ends early: the hunk reader then sees
// the short count. Made on the stack by each loader.
#pragma once

#include <cstdint>
#include <type_traits>

#include "VCLIBNG/File/VCFile.h"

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
        if (!Fits(sizeof(T))) {
            failed = true;
            return false;
        }
        T staged{};
        if (file.Serialize(&staged, sizeof(T)) != VCFILE_NO_ERROR) {
            failed = true;
            return false;
        }
        value = staged;
        consumed += sizeof(T);
        return true;
    }
    // n raw bytes in one transfer (a run of fixed-size fields); same failure rules as Read.
    bool ReadBytes(void* out, uint32_t n)
    {
        if (failed) return false;
        if (!Fits(n) || (n != 0 && file.Serialize(out, n) != VCFILE_NO_ERROR)) {
            failed = true;
            return false;
        }
        consumed += n;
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

    // ---------------------------------------------------------------------------------------
    // The end of the payload being read.

    // While a Limit lives, no read of any record reader passes its end position: a hunk reader
    // bounds every record of its hunk by the payload this way. An inner limit never widens an
    // outer one.
    class Limit {
    public:
        explicit Limit(uint32_t end) : previous(s_end) { s_end = end < s_end ? end : s_end; }
        ~Limit() { s_end = previous; }
        Limit(const Limit&) = delete;
        Limit& operator=(const Limit&) = delete;

    private:
        uint32_t previous;
    };
    // Bytes between the file's position and the active limit (the file's end when none).
    static uint32_t BytesLeft(VCFile& file)
    {
        const uint32_t position = file.Tell();
        const uint32_t size = file.GetSize();
        const uint32_t end = size < s_end ? size : s_end;
        return position < end ? end - position : 0;
    }

private:
    VCFile& file;
    uint32_t consumed = 0;
    bool failed = false;

    bool Fits(uint32_t bytes) const { return bytes <= BytesLeft(file); }
    static inline uint32_t s_end = 0xFFFFFFFFu;
};
