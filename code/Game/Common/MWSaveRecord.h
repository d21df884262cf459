// Field-by-field transfer of one save record of a world object, in the file's direction: the
// first failed transfer is reported and stops the rest, and the record's closing marker is
// written or checked. Made on the stack by each Serialize.
#pragma once

#include <cstdint>
#include <type_traits>

#include "VCLIBNG/File/VCFile.h"

class MWSaveRecord {
public:
    // Closes most save records.
    static constexpr uint16_t kMarker = 0x7777;
    static constexpr const char* kShifted = "Read error: File has shifted.";

    MWSaveRecord(VCFile& file, const char* sourcePath) : m_file(file), m_sourcePath(sourcePath) {}

    // Integers and floats at their own width. A failed read leaves the field as it was.
    template <typename T>
    MWSaveRecord& Field(T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        if (m_failed) return *this;
        T staged = value;
        if (m_file.Serialize(&staged, sizeof(T)) != VCFileNoError) {
            Fail();
            return *this;
        }
        value = staged;
        return *this;
    }

    // Writes the marker, or reads it and reports a wrong one: a shifted record answers false,
    // so that a load never goes on reading from the wrong place.
    bool EndWithMarker();
    bool Ok() const { return !m_failed; }
    bool IsReading() const { return m_file.IsReading(); }

private:
    void Fail();

    VCFile& m_file;
    const char* m_sourcePath;
    bool m_failed = false;
};
