/*
 * Keeps key/value text in memory and writes it out as one aligned text file. MarkLoaded binds the
 * store to a file name and lets SetInt take values; Save writes changed pairs and then unloads the
 * store, so MarkLoaded has to come again before the next SetInt. The destructor saves changes that
 * are still pending.
 */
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

VCSettings gSettingsStore;

VCSettings::~VCSettings()
{
    if (m_loaded && m_changed) Save();
}

void VCSettings::MarkLoaded(const std::string& name)
{
    m_fileName = name;
    m_loaded = 1;
}

bool VCSettings::SetInt(const std::string& key, int32_t value)
{
    if (!m_loaded) return false;
    char text[16];
    // %li expects a long, hence the cast. The longest text, -2147483648, takes 11 characters and a
    // terminator, so it fits the 16 bytes.
    std::snprintf(text, sizeof text, "%li", static_cast<long>(value));
    m_pairs[key] = text;
    m_changed = 1;
    return true;
}

bool VCSettings::Save()
{
    // An unchanged store leaves here still loaded and with its pairs; only the path below empties
    // it.
    if (m_changed != 1) return true;

    uint16_t width = 0;
    // The longest key sets the column: keys "ab" and "abcd" give width 4 and the lines "ab   = 1"
    // and "abcd = 2".
    for (const auto& pair : m_pairs) {
        const uint16_t length = static_cast<uint16_t>(KeyLength(pair.first));
        if (length > width) width = length;
    }

    // Written aside and renamed over the old file only when every byte went out, so a failed
    // write never destroys the previous settings.
    const std::string temporary = m_fileName + kTemporarySuffix;
    m_file.Open(temporary, VCFile::ModeWrite);
    const bool created = m_file.IsOpen();
    bool complete = created;
    std::string line;
    for (const auto& [key, value] : m_pairs) {
        const size_t length = KeyLength(key);
        line.assign(key.c_str(), length);
        if (length < width) line.append(width - length, ' ');
        line += kAssignment;
        line += value;
        line += kLineEnd;
        if (m_file.Serialize(line.data(), static_cast<uint32_t>(line.size())) != VCFileNoError)
            complete = false;
    }
    if (m_file.IsOpen() && m_file.Close() != 0) complete = false;

    if (complete) {
        // Each result is copied into a string before the next call, so nothing depends on the
        // first pointer staying valid.
        const char* normalised = RwNormalisePath(temporary.c_str());
        const std::string from = normalised ? normalised : "";
        normalised = RwNormalisePath(m_fileName.c_str());
        const std::string to = normalised ? normalised : "";
        if (from.empty() || to.empty() || std::rename(from.c_str(), to.c_str()) != 0)
            RwRemove(temporary.c_str());
    } else if (created) {
        RwRemove(temporary.c_str());
    }

    m_loaded = 0;
    m_changed = 0;
    m_pairs.clear();
    return true;
}
