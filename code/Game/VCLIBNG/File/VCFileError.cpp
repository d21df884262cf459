/*
 * Turns a result code into a fixed English text by negating it into a table index.
 */
#include "VCLIBNG/File/VCFileError.h"

const char* VCFileErrorText(int32_t code)
{
    static constexpr const char* kTexts[] = {
        "No error reported",
        "file not found",
        "the file is not an archive file",
        "incoherent archive structure",
        "no file actually opened",
        "read error",
        "write error",
        "seek error",
        "not enough memory to perform the operation",
    };
    static constexpr const char* kUnknown = "unknown error";
    // The range is checked before negating: -8 reads the last text, while -10 and positive codes
    // get the unknown one.
    if (code > 0 || code < VCFileNoMemory) return kUnknown;
    return kTexts[-code];
}
