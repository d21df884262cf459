/*
 * Reads a text file in 4096-byte blocks and splits it into strings held in one vector shared by
 * the whole process.
 */
#include "ScriptAPI/ScriptStringTable.h"

#include <cstring>

#include "Platform/Shell.h"
#include "ScriptAPI/ScriptReport.h"
#include "VCLIBNG/File/VCFile.h"

std::vector<std::string>& ScriptStringTable::Strings()
{
    static std::vector<std::string> strings;
    return strings;
}

bool LoadScriptStrings(const std::string& path)
{
    VCFile file;
    if (file.Open(path, VCFile::ModeRead) != 0) {
        ReportMessage(0, kScriptSource, __LINE__,
                      "Unable to read string for the script, unable to open the file");
        return false;
    }
    auto& strings = ScriptStringTable::Strings();
    // The buffer and its length outlive each block, so a line that straddles two reads is joined.
    char line[ScriptStringTable::kMaxLineBytes + 1];
    size_t length = 0;
    char chunk[4096];
    while (file.Tell() < file.GetSize()) {
        const uint32_t read = file.Transfer(chunk, sizeof chunk, 0);
        if (read == 0) break;
        for (uint32_t i = 0; i < read; ++i) {
            if (chunk[i] == '\n') {
                // The buffer has no terminator, so the length bounds the search for a zero byte.
                // An empty line still adds an empty string, which keeps later indexes equal to
                // line numbers.
                strings.emplace_back(line, strnlen(line, length));
                length = 0;
            } else if (length < ScriptStringTable::kMaxLineBytes) {
                // A longer line is cut here: its rest is dropped up to the line feed.
                line[length++] = chunk[i];
            }
        }
    }
    file.Close();
    return true;
}
