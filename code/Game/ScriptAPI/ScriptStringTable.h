// Placeholder for the level's script strings (.stf), read at the end of the level load. The
// script API replaces it with the reader.
// Replaced by: the reader of the level's script strings, through which scripts name their texts.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include <string>
#include <vector>

void LoadScriptStrings(const std::string& fileName);

class ScriptStringTable {
public:
    static std::vector<std::string>& Strings();
    // The file names given to LoadScriptStrings, in order.
    static std::vector<std::string>& LoadedFiles();
    static void Clear() { Strings().clear(); }
};
