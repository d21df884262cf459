/*
 * Appends values to a byte vector and moves whole buffers to and from disk. The multi-byte writers
 * pass through one template, and each returns the buffer so that a record reads as a chain of
 * fields. No padding or alignment is added, so the size is the sum of the widths written.
 */
#include "LevelWriter/LevelBytes.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The type of the argument alone sets the width: a uint16_t 0x0210 is stored as the two bytes 10
// 02.
template <typename T>
void PutLittleEndian(std::vector<uint8_t>& bytes, T value)
{
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    // The host is little-endian like the files; a big-endian host would swap here.
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

} // namespace

LevelBytes& LevelBytes::U8(uint8_t value)
{
    bytes.push_back(value);
    return *this;
}

LevelBytes& LevelBytes::U16(uint16_t value)
{
    PutLittleEndian(bytes, value);
    return *this;
}

LevelBytes& LevelBytes::I16(int16_t value)
{
    PutLittleEndian(bytes, value);
    return *this;
}

LevelBytes& LevelBytes::U32(uint32_t value)
{
    PutLittleEndian(bytes, value);
    return *this;
}

LevelBytes& LevelBytes::I32(int32_t value)
{
    PutLittleEndian(bytes, value);
    return *this;
}

LevelBytes& LevelBytes::F32(float value)
{
    PutLittleEndian(bytes, value);
    return *this;
}

LevelBytes& LevelBytes::Append(const LevelBytes& other) { return Append(other.bytes); }

LevelBytes& LevelBytes::Append(const std::vector<uint8_t>& other)
{
    bytes.insert(bytes.end(), other.begin(), other.end());
    return *this;
}

std::vector<uint8_t> LevelBytes::Prefix(size_t count) const
{
    // A count beyond the end gives the whole buffer: 10 asked of 4 bytes returns 4.
    if (count > bytes.size()) count = bytes.size();
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)};
}

bool LevelBytes::WriteFile(const std::string& path) const { return WriteFile(path, bytes); }

bool LevelBytes::WriteFile(const std::string& path, const std::vector<uint8_t>& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // A path that cannot be opened leaves the stream failed and the write without effect, so this
    // test covers the opening too.
    return static_cast<bool>(out);
}

std::vector<uint8_t> LevelBytes::ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
