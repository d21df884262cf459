// A little-endian byte buffer in which level records, hunks and save records are built field
// by field at their declared widths. Owned by the test or tool that builds the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LevelBytes {
public:
    LevelBytes& U8(uint8_t value);
    LevelBytes& U16(uint16_t value);
    LevelBytes& I16(int16_t value);
    LevelBytes& U32(uint32_t value);
    LevelBytes& I32(int32_t value);
    LevelBytes& F32(float value);
    LevelBytes& Append(const LevelBytes& other);
    LevelBytes& Append(const std::vector<uint8_t>& other);

    const std::vector<uint8_t>& Data() const { return bytes; }
    size_t Size() const { return bytes.size(); }
    // The first count bytes, to build truncated copies.
    std::vector<uint8_t> Prefix(size_t count) const;

    // Writes the bytes to a file; false when it cannot be written whole.
    bool WriteFile(const std::string& path) const;
    static bool WriteFile(const std::string& path, const std::vector<uint8_t>& data);
    static std::vector<uint8_t> ReadFile(const std::string& path);

    std::vector<uint8_t> bytes;
};
