// VCSettings: a store of narrow key/value pairs bound to one text file of aligned "key = value"
// lines. The program's one store, gSettingsStore, lives from static initialisation to exit.
#pragma once

#include "VCLIBNG/File/VCFile.h"

#include <cstdint>
#include <map>
#include <string>

class VCSettings {
public:
    VCSettings() = default;
    virtual ~VCSettings();
    VCSettings(const VCSettings&) = delete;
    VCSettings& operator=(const VCSettings&) = delete;

    // Stores the value as decimal text; false (nothing changes) while the store is not loaded.
    bool SetInt(const std::string& key, int32_t value);
    // Writes the pairs when they changed, then unloads and empties the store; always true.
    bool Save();

    // The system never reads a settings file: this stands in for that loading step, binding the
    // store to its file and letting it take values.
    void MarkLoaded(const std::string& name);

    bool IsLoaded() const { return m_loaded != 0; }
    bool IsChanged() const { return m_changed != 0; }
    const std::map<std::string, std::string>& GetPairs() const { return m_pairs; }

private:
    std::map<std::string, std::string> m_pairs;
    uint8_t m_loaded = 0;
    uint8_t m_changed = 0;
    VCFile m_file;
    std::string m_fileName;
};

extern VCSettings gSettingsStore;
