// The global, ordered list of search-path prefixes under which VCFile looks for files to read.
// The launcher fills it once at start-up; it lives for the whole run.
#pragma once

#include <cstdint>
#include <string>

struct RwFile;

// Appends a prefix ("localisation\english\", or "" for the working folder); the candidate path is
// prefix + name with nothing between. 0, or VCFILE_DUPLICATE_SEARCH_PATH for a listed prefix.
int32_t AddSearchPath(const std::string& prefix);

// Empties the list (a fresh start for tests and for a launcher that rebuilds it).
void ClearSearchPaths();

// The first stream that opens under a prefix, in list order; null when none does.
RwFile* OpenOnSearchPath(const std::string& name, const char* mode);

// 0 with the name replaced by the prefix + name that opens for reading; -1, name unchanged.
int32_t ResolveFilePath(std::string& name);

// True when the name opens for reading under some prefix (archives are not consulted).
bool FileExists(const std::string& name);

// Removes the file of that name as given (no search paths).
bool RemoveFile(const std::string& name);
