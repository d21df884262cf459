// Fuzz target: a level's script strings file through LoadScriptStrings. Every input opens and
// loads; no string is longer than the longest kept line, none holds a line feed or a zero byte,
// and there are never more strings than line feeds.
#include "FuzzScratch.h"

#include <algorithm>
#include <cstring>

#include "ScriptAPI/ScriptStringTable.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("level.stf", data, size)) return 0;
    ScriptStringTable::Clear();
    if (!LoadScriptStrings("level.stf")) __builtin_trap();
    const auto& strings = ScriptStringTable::Strings();
    const size_t feeds = static_cast<size_t>(std::count(data, data + size, '\n'));
    if (strings.size() != feeds) __builtin_trap();
    for (const std::string& line : strings) {
        if (line.size() > ScriptStringTable::kMaxLineBytes) __builtin_trap();
        if (line.find('\n') != std::string::npos) __builtin_trap();
        if (std::memchr(line.data(), 0, line.size()) != nullptr) __builtin_trap();
    }
    ScriptStringTable::Clear();
    return 0;
}
