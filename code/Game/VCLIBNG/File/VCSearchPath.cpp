/*
 * Tries prefixes in the order they were added and takes the first path that opens, so an earlier
 * prefix hides the same name under later ones. The list is shared by the whole process and takes
 * no lock.
 */
#include "VCLIBNG/File/VCSearchPath.h"

#include "Platform/RwFile.h"
#include "VCLIBNG/File/VCFileError.h"

#include <vector>

namespace {

std::vector<std::string>& Prefixes()
{
    // Built on first use, so it also works for callers that run during static initialisation.
    static std::vector<std::string> prefixes;
    return prefixes;
}

} // namespace

int32_t AddSearchPath(const std::string& prefix)
{
    auto& prefixes = Prefixes();
    // Compares exact text: another case or slash makes a different prefix.
    for (const std::string& listed : prefixes)
        if (listed == prefix) return kVCFileDuplicateSearchPath;
    prefixes.push_back(prefix);
    return 0;
}

void ClearSearchPaths() { Prefixes().clear(); }

RwFile* OpenOnSearchPath(const std::string& name, const char* mode)
{
    for (const std::string& prefix : Prefixes())
        if (RwFile* stream = RwOpen((prefix + name).c_str(), mode)) return stream;
    return nullptr;
}

int32_t ResolveFilePath(std::string& name)
{
    for (const std::string& prefix : Prefixes()) {
        std::string candidate = prefix + name;
        if (RwFile* stream = RwOpen(candidate.c_str(), "rb")) {
            // The stream was just a probe; the caller must open the returned path itself.
            RwClose(stream);
            name = std::move(candidate);
            return 0;
        }
    }
    return -1;
}

bool FileExists(const std::string& name)
{
    RwFile* stream = OpenOnSearchPath(name, "rb");
    if (!stream) return false;
    RwClose(stream);
    return true;
}

bool RemoveFile(const std::string& name) { return RwRemove(name.c_str()) == 1; }
