/*
 * Keeps one owner for each mixer sample: a move takes the pointer and nulls the source, and
 * reloading, assigning or destroying an entry releases what it held. Loading reads the whole file
 * into memory before handing it to the mixer.
 */
#include "Sound/MWSoundCacheEntry.h"

#include "Platform/Mixer.h"

#include <utility>

MWSoundCacheEntry::MWSoundCacheEntry(MWSoundCacheEntry&& other) noexcept
    : name(std::move(other.name)), sample(std::exchange(other.sample, nullptr)),
      loopFlag(other.loopFlag), useCount(other.useCount), age(other.age)
{
}

MWSoundCacheEntry& MWSoundCacheEntry::operator=(MWSoundCacheEntry&& other) noexcept
{
    if (this != &other) {
        // Must come before the pointer is overwritten, or the old sample would never be released.
        Unload();
        name = std::move(other.name);
        sample = std::exchange(other.sample, nullptr);
        loopFlag = other.loopFlag;
        useCount = other.useCount;
        age = other.age;
    }
    return *this;
}

MWSoundCacheEntry::~MWSoundCacheEntry() { Unload(); }

void MWSoundCacheEntry::Unload()
{
    if (sample != nullptr) MixerReleaseSample(sample);
    sample = nullptr;
    useCount = 0;
    age = 0;
}

#include "Common/GameSettings.h"
#include "Sound/MWSoundShared.h"
#include "VCLIBNG/File/VCFile.h"

#include <vector>

MixerSample* LoadWavSample(const std::string& path)
{
    VCFile file;
    if (file.Open(path, VCFile::ModeRead) != 0) return nullptr;
    const uint32_t size = file.GetSize();
    if (size == 0) return nullptr;
    std::vector<uint8_t> bytes(size);
    if (file.Serialize(bytes.data(), size) != 0) return nullptr;
    return MixerLoadWavMemory(bytes.data(), bytes.size());
}

// The old sample is released first, so a failed load leaves the entry unloaded with its former
// age; useCount is untouched either way.
bool MWSoundCacheEntry::Load(uint16_t newAge)
{
    if (sample != nullptr) MixerReleaseSample(sample);
    sample = LoadWavSample(MWSoundShared::JoinPath(GameSettings::Current().soundsFolder, name));
    if (sample == nullptr) return false;
    age = newAge;
    return true;
}
