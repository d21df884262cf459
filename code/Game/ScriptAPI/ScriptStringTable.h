// The level's script strings: one per line of its .stf file, indexed by 0-based line number.
// Read at the end of the level load, emptied at the end of the mission.
#pragma once

#include <string>
#include <vector>

class ScriptStringTable {
public:
    // The longest line kept: longer lines are cut to this many bytes.
    static constexpr size_t kMaxLineBytes = 4095;

    static std::vector<std::string>& Strings();
    static void Clear() { Strings().clear(); }
};

// Appends the lines of the file at `path` (searched like every read file) to the table. A line
// ends at a line feed, which is not kept (a carriage return before it is); each string stops at
// its line's first zero byte; bytes after the last line feed are not a line. False, with a
// report and the table unchanged, when the file cannot be opened.
bool LoadScriptStrings(const std::string& path);
