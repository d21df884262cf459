#include "Profile/ReadCampaignLine.h"

#include "VCLIBNG/File/VCFile.h"

bool ReadCampaignLine(VCFile& file, std::string& line)
{
    line.clear();
    char buffer[256];
    bool any = false;
    for (;;) {
        const uint32_t start = file.Tell();
        const uint32_t count = file.Transfer(buffer, sizeof(buffer), 0);
        if (count == 0) return any;
        any = true;
        for (uint32_t i = 0; i < count; ++i) {
            if (buffer[i] != '\n') continue;
            line.append(buffer, i);
            // The character before the LF (the CR of a CR LF end) goes with it.
            if (!line.empty()) line.pop_back();
            file.Seek(static_cast<int32_t>(start + i + 1), 0);
            return true;
        }
        line.append(buffer, count);
    }
}
