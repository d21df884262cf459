// The audio callback mixing 64 stereo interpolated voices for 1,024 frames (target: under
// 0.25 ms), and applying 1,024 queued commands (target: under 50 us). Baselines of the same run:
// copying the bytes the voices read, and copying a 16 KB command buffer.
#include "Platform/Mixer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kSampleFrames = 48000;
// Two channels of two bytes each: 1,024 frames make 4,096 bytes.
constexpr int kCallbackBytes = kMixerBufferFrames * 2 * sizeof(int16_t);

// The fixed seed gives every run the same samples. The upper half of the seed is taken because the
// low bits of such a generator repeat after short periods.
std::vector<int16_t> Noise(size_t count)
{
    std::vector<int16_t> values(count);
    uint32_t seed = 12345;
    for (int16_t& v : values) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<int16_t>(seed >> 16);
    }
    return values;
}

// 64 looping stereo voices at 32,000 Hz: the step (185) keeps every frame interpolated.
void StartVoices(const std::vector<int16_t>& data)
{
    // One sample feeds all the voices. Both callers keep its data alive until after MixerClose.
    MixerSample* sample = MixerCreateSample(true, data.data(), kSampleFrames, true, 32000);
    MixerSetLoopPoints(sample, 0, sample->length);
    MixerFlushCommands();
    for (int v = 0; v < kMixerVoiceCount; ++v) {
        MixerVoice* voice = MixerPlaySample(sample);
        // Without endless looping, 48,000 frames at about 740 per callback would run out after
        // some 65 callbacks, and the rest would time silence.
        MixerSetVoiceLoopCount(voice, -1);
        MixerSetVoiceVolume(voice, 64, 48);
        // Positions count 256ths of a frame. Starts lie 700 frames apart, so voice 63 begins at
        // frame 44,100, still inside the 48,000.
        MixerSetVoicePosition(voice, static_cast<uint32_t>(v) * 700 * 256);
    }
    MixerFlushCommands();
}

void BM_MixerCallback64Voices(benchmark::State& state)
{
    // No device is opened, so the benchmark itself makes every callback.
    MixerOpenWithoutDevice(nullptr, nullptr);
    const std::vector<int16_t> data = Noise(kSampleFrames * 2);
    StartVoices(data);
    std::vector<uint8_t> out(kCallbackBytes);
    for (auto _ : state) {
        MixerAudioCallback(nullptr, out.data(), kCallbackBytes);
        benchmark::DoNotOptimize(out.data());
    }
    // Seconds of audio mixed, which kIsRate divides by the measured time: 10 means ten seconds of
    // sound per second.
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                          kMixerBufferFrames / kMixerRate,
                                                      benchmark::Counter::kIsRate);
    MixerClose();
}
BENCHMARK(BM_MixerCallback64Voices)->Unit(benchmark::kMicrosecond);

void BM_BaselineCopyVoiceBytes(benchmark::State& state)
{
    // What 64 voices read for 1,024 output frames at this step, copied once.
    const size_t bytes = static_cast<size_t>(kMixerVoiceCount) * 744 * 2 * sizeof(int16_t);
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler treat the copied bytes as observed, so it cannot drop the copy.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BaselineCopyVoiceBytes)->Unit(benchmark::kMicrosecond);

void BM_MixerApply1024Commands(benchmark::State& state)
{
    MixerOpenWithoutDevice(nullptr, nullptr);
    const std::vector<int16_t> data = Noise(kSampleFrames * 2);
    StartVoices(data);
    for (auto _ : state) {
        // Only the flush is timed, not the queueing. The queue is empty here, as StartVoices and
        // each pass end with a flush, so a full capacity of calls fits.
        state.PauseTiming();
        for (int c = 0; c < kMixerQueueCapacity; ++c) {
            // Call 300 sets voice 44 to 44 and 211. A voice's next call comes 64 later, so it
            // always brings new volumes.
            MixerSetVoiceVolume(MixerGetVoice(c % kMixerVoiceCount), c & 255, 255 - (c & 255));
        }
        state.ResumeTiming();
        MixerFlushCommands();
    }
    MixerClose();
}
BENCHMARK(BM_MixerApply1024Commands)->Unit(benchmark::kMicrosecond);

void BM_BaselineCopyCommandBuffer(benchmark::State& state)
{
    std::vector<MixerCommand> from(kMixerQueueCapacity, MixerCommand{1, 6, 2, 3}),
        to(kMixerQueueCapacity);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), sizeof(MixerCommand) * kMixerQueueCapacity);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BaselineCopyCommandBuffer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
