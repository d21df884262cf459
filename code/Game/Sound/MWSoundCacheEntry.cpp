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
