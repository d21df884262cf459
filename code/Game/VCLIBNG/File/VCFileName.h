// Checks on file names read from data files (levels, campaigns, resource files, profiles,
// saves): such a name is joined to the folder its reader owns, so it must not lead out of it.
#pragma once

#include <string_view>

// A plain name inside its folder: no separator of either kind, no drive, and not "." or "..".
// The empty name is plain (readers treat it as none).
bool IsPlainFileName(std::string_view name);

// A name that may hold folder parts below its folder (separators of either kind, a leading one
// included, as the reader joins it to the folder) but no drive and no "." or ".." part.
bool StaysInsideFolder(std::string_view name);
