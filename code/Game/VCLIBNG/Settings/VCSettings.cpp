#include "VCLIBNG/Settings/VCSettings.h"

#include "Platform/RwFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char* const kAssignment = " = ";
const char* const kLineEnd = "\n";
const char* const kTemporarySuffix = ".tmp";

// A key's length up to its first zero byte, as the key column measures it.
size_t KeyLength(const std::string& key) { return std::strlen(key.c_str()); }

} // namespace

VCSettings SettingsStore;

VCSettings::~VCSettings()
{
    if (loaded && changed) Save();
}

void VCSettings::MarkLoaded(const std::string& name)
{
    fileName = name;
    loaded = 1;
}

bool VCSettings::SetInt(const std::string& key, int32_t value)
{
    if (!loaded) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%li", static_cast<long>(value));
    pairs[key] = text;
    changed = 1;
    return true;
}

bool VCSettings::Save()
{
    if (changed != 1) return true;

    uint16_t width = 0;
    for (const auto& pair : pairs) {
        const uint16_t length = static_cast<uint16_t>(KeyLength(pair.first));
        if (length > width) width = length;
    }

    // Written aside and renamed over the old file only when every byte went out, so a failed
    // write never destroys the previous settings.
    const std::string temporary = fileName + kTemporarySuffix;
    file.Open(temporary, VCFile::MODE_WRITE);
    const bool created = file.IsOpen();
    bool complete = created;
    std::string line;
    for (const auto& [key, value] : pairs) {
        const size_t length = KeyLength(key);
        line.assign(key.c_str(), length);
        if (length < width) line.append(width - length, ' ');
        line += kAssignment;
        line += value;
        line += kLineEnd;
        if (file.Serialize(line.data(), static_cast<uint32_t>(line.size())) != VCFILE_NO_ERROR)
            complete = false;
    }
    if (file.IsOpen() && file.Close() != 0) complete = false;

    if (complete) {
        const char* normalised = RwNormalisePath(temporary.c_str());
        const std::string from = normalised ? normalised : "";
        normalised = RwNormalisePath(fileName.c_str());
        const std::string to = normalised ? normalised : "";
        if (from.empty() || to.empty() || std::rename(from.c_str(), to.c_str()) != 0)
            RwRemove(temporary.c_str());
    } else if (created) {
        RwRemove(temporary.c_str());
    }

    loaded = 0;
    changed = 0;
    pairs.clear();
    return true;
}
