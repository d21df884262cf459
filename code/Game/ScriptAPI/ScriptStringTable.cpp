#include "ScriptAPI/ScriptStringTable.h"

std::vector<std::string>& ScriptStringTable::Strings()
{
    static std::vector<std::string> strings;
    return strings;
}

std::vector<std::string>& ScriptStringTable::LoadedFiles()
{
    static std::vector<std::string> files;
    return files;
}

void LoadScriptStrings(const std::string& fileName)
{
    ScriptStringTable::LoadedFiles().push_back(fileName);
}
