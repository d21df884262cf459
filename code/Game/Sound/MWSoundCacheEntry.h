// One known sample: its file name, and its mixer sample while loaded. A sample is loaded on
// first use and unloaded once nobody has used it for a while.
#pragma once

#include <cstdint>
#include <string>

struct MixerSample;

class MWSoundCacheEntry {
public:
    MWSoundCacheEntry() = default;
    MWSoundCacheEntry(const MWSoundCacheEntry&) = delete;
    MWSoundCacheEntry& operator=(const MWSoundCacheEntry&) = delete;
    MWSoundCacheEntry(MWSoundCacheEntry&& other) noexcept;
    MWSoundCacheEntry& operator=(MWSoundCacheEntry&& other) noexcept;
    ~MWSoundCacheEntry();

    // Loads sounds folder + "\" + name; the age becomes the given frames to live.
    bool Load(uint16_t age);
    // Releases the sample; use count and age become 0.
    void Unload();
    bool IsLoaded() const { return sample != nullptr; }

    std::string name;
    MixerSample* sample = nullptr;
    // Set for samples of looping sources.
    uint32_t loopFlag = 0;
    // Channels playing the entry as a placed source; entries in use never age.
    uint16_t useCount = 0;
    // Frames to live; 0 unloads.
    uint16_t age = 0;
};

// The whole file through VCFile (search paths and archives) as a mixer sample; null when it
// cannot be opened or is not a 16-bit RIFF WAV.
MixerSample* LoadWavSample(const std::string& path);
