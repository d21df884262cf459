// Writes a level's script strings file (.stf): each string followed by one line feed, bytes as
// given (no carriage returns added).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ScriptStringsWriter {
public:
    static std::vector<uint8_t> Bytes(const std::vector<std::string>& lines);
    static bool Write(const std::string& path, const std::vector<std::string>& lines);
};
