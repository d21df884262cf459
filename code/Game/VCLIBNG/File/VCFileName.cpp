/*
 * Scans names character by character, as text only, and accepts both slash kinds on every
 * platform.
 */
#include "VCLIBNG/File/VCFileName.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A part that names the folder itself or its parent.
bool IsDotPart(std::string_view part) { return part == "." || part == ".."; }

} // namespace

bool IsPlainFileName(std::string_view name)
{
    // A zero byte is refused because it would end the name early once it is passed on as a C
    // string.
    for (const char c : name)
        if (IsSeparator(c) || c == ':' || c == '\0') return false;
    return !IsDotPart(name);
}

bool StaysInsideFolder(std::string_view name)
{
    size_t start = 0;
    // Runs one step past the end so that the last part is checked too: "a\.." ends at 4, and its
    // part from 2 is "..".
    for (size_t at = 0; at <= name.size(); ++at) {
        if (at < name.size() && !IsSeparator(name[at])) {
            if (name[at] == ':' || name[at] == '\0') return false;
            continue;
        }
        if (IsDotPart(name.substr(start, at - start))) return false;
        start = at + 1;
    }
    return true;
}
