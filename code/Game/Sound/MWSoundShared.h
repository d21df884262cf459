// What the sound files share and nothing else includes: little-endian fields, path joins and
// the diagnostics sink.
#pragma once

#include "VCLIBNG/File/VCFile.h"

#include <cstdint>
#include <string>

namespace MWSoundShared {

inline bool ReadU16(VCFile& file, uint16_t& out)
{
    uint8_t bytes[2];
    if (file.Serialize(bytes, 2) != 0) return false;
    out = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

inline bool ReadU32(VCFile& file, uint32_t& out)
{
    uint8_t bytes[4];
    if (file.Serialize(bytes, 4) != 0) return false;
    out = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
          (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

// L bytes of name after a u16 length; false when the file ends first.
inline bool ReadName(VCFile& file, uint16_t length, std::string& name)
{
    name.assign(length, '\0');
    return length == 0 || file.Serialize(name.data(), length) == 0;
}

// folder + "\" + name, never with a doubled separator.
inline std::string JoinPath(const std::string& folder, const std::string& name)
{
    auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    if (folder.empty()) return name;
    const bool folderEnds = isSeparator(folder.back());
    const bool nameStarts = !name.empty() && isSeparator(name.front());
    if (folderEnds && nameStarts) return folder + name.substr(1);
    if (folderEnds || nameStarts) return folder + name;
    return folder + "\\" + name;
}

} // namespace MWSoundShared
