#include "Elements/MWFrameHolder.h"

#include "VCLIBNG/File/VCFile.h"

#include <cstdio>

void MWFrameHolder::PrepareLevel(const std::string&, VCFile&) { ++prepareCount; }

void MWFrameHolder::WriteStatistics(VCFile& file)
{
    if (!file.IsOpen() || file.IsReading()) return;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%d;%d;%d;%d\n", 0, 0, 0, 0);
    if (length > 0) file.Serialize(line, static_cast<uint32_t>(length));
}
