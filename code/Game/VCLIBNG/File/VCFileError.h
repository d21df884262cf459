// The file object's result codes and their texts, shared by VCFile, the archive mounter and
// every caller that prints "Serialize failed reason is %s".
#pragma once

#include <cstdint>

enum VCFileError : int32_t {
    VCFileNoError = 0,
    VCFileNotFound = -1,
    VCFileNotAnArchive = -2,
    VCFileIncoherentArchive = -3,
    VCFileNotOpened = -4,
    VCFileReadError = -5,
    VCFileWriteError = -6,
    VCFileSeekError = -7,
    VCFileNoMemory = -8,
};

// AddSearchPath's answer for a prefix that is already listed; never stored in a file object.
inline constexpr int32_t kVCFileDuplicateSearchPath = -10;

// The text of a code; "unknown error" for anything outside the table.
const char* VCFileErrorText(int32_t code);
