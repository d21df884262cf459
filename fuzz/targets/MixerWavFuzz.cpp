// Fuzz target: the mixer's WAV loader from memory, then the sample's conversions and loop points.
// The mixer runs without a device; flushing its queue after each release frees the sample, as
// the game's once-per-frame flush does.
#include "Platform/Mixer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (MixerOpenWithoutDevice(nullptr, nullptr) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MixerSample* sample = MixerLoadWavMemory(data, size);
    if (!sample) return 0;
    const uint32_t frames = MixerMsToFrames(sample, 1000);
    MixerFramesToMs(sample, frames);
    MixerSetLoopPoints(sample, 1, frames + 5);
    MixerReleaseSample(sample);
    MixerFlushCommands();
    return 0;
}
