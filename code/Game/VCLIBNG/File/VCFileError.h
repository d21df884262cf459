// The file object's result codes and their texts, shared by VCFile, the archive mounter and
// every caller that prints "Serialize failed reason is %s".
#pragma once

#include <cstdint>

enum VCFileError : int32_t {
    VCFILE_NO_ERROR = 0,
    VCFILE_NOT_FOUND = -1,
    VCFILE_NOT_AN_ARCHIVE = -2,
    VCFILE_INCOHERENT_ARCHIVE = -3,
    VCFILE_NOT_OPENED = -4,
    VCFILE_READ_ERROR = -5,
    VCFILE_WRITE_ERROR = -6,
    VCFILE_SEEK_ERROR = -7,
    VCFILE_NO_MEMORY = -8,
};

// AddSearchPath's answer for a prefix that is already listed; never stored in a file object.
inline constexpr int32_t VCFILE_DUPLICATE_SEARCH_PATH = -10;

// The text of a code; "unknown error" for anything outside the table.
const char* VCFileErrorText(int32_t code);
