/*
 * Flattens a list of strings into one byte buffer, each ended by a line feed, and saves it; an
 * empty list gives no bytes.
 */
#include "LevelWriter/ScriptStringsWriter.h"

#include "LevelWriter/LevelBytes.h"

std::vector<uint8_t> ScriptStringsWriter::Bytes(const std::vector<std::string>& lines)
{
    std::vector<uint8_t> bytes;
    for (const std::string& line : lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back('\n');
    }
    return bytes;
}

bool ScriptStringsWriter::Write(const std::string& path, const std::vector<std::string>& lines)
{
    return LevelBytes::WriteFile(path, Bytes(lines));
}
