// Reads one level record of a world object field by field and counts the bytes consumed, so
// that a loader returns its length even when the file ends early: the hunk reader then sees
// the short count. Made on the stack by each loader.
#pragma once

#include <cstdint>
#include <type_traits>

#include "VCLIBNG/File/VCFile.h"

class MWRecordReader {
public:
    explicit MWRecordReader(VCFile& file) : m_file(file) {}

    // Reads value at its own width; after the first failure nothing more is read and value is
    // left as it was.
    template <typename T>
    bool Read(T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        if (m_failed) return false;
        if (!Fits(sizeof(T))) {
            m_failed = true;
            return false;
        }
        T staged{};
        if (m_file.Serialize(&staged, sizeof(T)) != VCFileNoError) {
            m_failed = true;
            return false;
        }
        value = staged;
        m_consumed += sizeof(T);
        return true;
    }
    // n raw bytes in one transfer (a run of fixed-size fields); same failure rules as Read.
    bool ReadBytes(void* out, uint32_t n)
    {
        if (m_failed) return false;
        if (!Fits(n) || (n != 0 && m_file.Serialize(out, n) != VCFileNoError)) {
            m_failed = true;
            return false;
        }
        m_consumed += n;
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

    uint32_t Consumed() const { return m_consumed; }
    bool Ok() const { return !m_failed; }

    // ---------------------------------------------------------------------------------------
    // The end of the payload being read.

    // While a Limit lives, no read of any record reader passes its end position: a hunk reader
    // bounds every record of its hunk by the payload this way. An inner limit never widens an
    // outer one.
    class Limit {
    public:
        explicit Limit(uint32_t end) : m_previous(gEnd) { gEnd = end < gEnd ? end : gEnd; }
        ~Limit() { gEnd = m_previous; }
        Limit(const Limit&) = delete;
        Limit& operator=(const Limit&) = delete;

    private:
        uint32_t m_previous;
    };
    // Bytes between the file's position and the active limit (the file's end when none).
    static uint32_t BytesLeft(VCFile& file)
    {
        const uint32_t position = file.Tell();
        const uint32_t size = file.GetSize();
        const uint32_t end = size < gEnd ? size : gEnd;
        return position < end ? end - position : 0;
    }

private:
    VCFile& m_file;
    uint32_t m_consumed = 0;
    bool m_failed = false;

    bool Fits(uint32_t bytes) const { return bytes <= BytesLeft(m_file); }
    static inline uint32_t gEnd = 0xFFFFFFFFu;
};
