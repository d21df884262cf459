// Placeholder for the level's script strings (.stf), read at the end of the level load. The
// script API replaces it with the reader.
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
