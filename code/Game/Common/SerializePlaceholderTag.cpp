/*
 * Passes a four-byte tag through the file in its current direction and, on reading, checks that
 * the expected bytes came back.
 */
#include "Common/SerializePlaceholderTag.h"

#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"

#include <cstring>

namespace {
constexpr const char* kSerializePlaceholderTagSource = "..\\code\\Game\\SerializePlaceholderTag";
}

bool SerializePlaceholderTag(VCFile& file, const char (&tag)[5])
{
    char bytes[4];
    // The terminator is not stored. When reading, the file's bytes replace this copy, leaving the
    // tag for the comparison.
    std::memcpy(bytes, tag, 4);
    if (file.Serialize(bytes, 4) != VCFileNoError) {
        ReportMessage(0, kSerializePlaceholderTagSource, __LINE__, "Serialize failed reason is %s",
                      file.GetErrorText().c_str());
        return false;
    }
    if (file.IsReading() && std::memcmp(bytes, tag, 4) != 0) {
        ReportMessage(0, kSerializePlaceholderTagSource, __LINE__, "Read error: File has shifted.");
        return false;
    }
    return true;
}
