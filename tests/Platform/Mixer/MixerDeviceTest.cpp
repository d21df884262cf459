// The mixer on a real SDL audio device: none at all, and the disk driver capturing the output.
#include "Platform/Mixer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Sample calls must keep working with no device: creation still yields a sample, playing it yields
// null, and its release still takes effect at the flush.
TEST(MixerDeviceTest, WithoutADeviceOpenFailsAndTheGameRunsSilent)
{
    SDL_QuitSubSystem(SDL_INIT_AUDIO); // no audio subsystem: no device can open
    EXPECT_EQ(MixerOpen(nullptr, nullptr), -1);
    // A failed open leaves all 32 error bits set, not one of the single error bits that a refused
    // WAV file sets.
    EXPECT_EQ(MixerGetError(), 0xFFFFFFFFu);
    const std::vector<int16_t> data(8, 100);
    MixerSample* sample = MixerCreateSample(true, data.data(), 8, false, 44100);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(MixerPlaySample(sample), nullptr);
    MixerReleaseSample(sample);
    MixerFlushCommands();
    // The sample is read after its release on purpose: the flush clears its data pointer but
    // leaves the sample itself readable.
    EXPECT_EQ(sample->data, nullptr);
    MixerClose();
}

// 441 frames hold exactly ten periods of 1 kHz at 44,100 Hz, so the tone loops seamlessly.
std::vector<int16_t> OneKilohertzTone()
{
    std::vector<int16_t> tone(441);
    for (size_t n = 0; n < tone.size(); ++n) {
        // Rounding is what lets the tone reach full scale. No frame falls exactly on a crest: n =
        // 11 gives about 32766.8, which lround takes to 32767 where a plain cast would stop at
        // 32766. The trough likewise rounds to -32767, so -32768 does not occur.
        tone[n] = static_cast<int16_t>(
            std::lround(32767.0 * std::sin(2.0 * M_PI * 1000.0 * n / 44100.0)));
    }
    return tone;
}

TEST(MixerDeviceTest, DiskDriverCapturesAFullScaleToneAndHalfVolume)
{
    const std::string path =
        ::testing::TempDir() + "mixer_disk_output_" + std::to_string(getpid()) + ".raw";
    std::remove(path.c_str());
    // Both variables must be set before the calls below, since SDL picks its driver when the audio
    // subsystem starts and the disk driver looks up its file name when the device opens.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(MixerOpen(nullptr, nullptr), 0) << SDL_GetError();

    const std::vector<int16_t> tone = OneKilohertzTone();
    ASSERT_EQ(*std::max_element(tone.begin(), tone.end()), 32767);
    MixerSample* sample =
        MixerCreateSample(true, tone.data(), static_cast<uint32_t>(tone.size()), false, 44100);
    // Loop points use the same unit as the length, 1/256 of a frame, so this loop spans 0 to 441
    // << 8 = 112896, the whole tone.
    MixerSetLoopPoints(sample, 0, sample->length);
    MixerFlushCommands();
    MixerVoice* voice = MixerPlaySample(sample);
    // The tone lasts only 10 ms, so it must go on looping to be heard through both 300 ms waits.
    MixerSetVoiceLoopCount(voice, -1);
    MixerFlushCommands();
    SDL_Delay(300);
    MixerSetVoiceVolume(voice, 128, 128);
    MixerFlushCommands();
    SDL_Delay(300);
    // Closing ends the capture, so the file is complete before it is read back.
    MixerClose();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::vector<int16_t> out;
    int16_t value;
    while (std::fread(&value, sizeof value, 1, in) == 1) out.push_back(value);
    std::fclose(in);
    // A stereo frame is two values, so this asks for more than four buffers. It also keeps the
    // tail below inside the vector.
    ASSERT_GT(out.size(), 8u * kMixerBufferFrames) << "several device buffers were written";
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32767);
    // The last buffer was mixed at half volume: (128 * 32767) >> 8 and (128 * -32767) >> 8.
    const auto tail = out.end() - 2 * kMixerBufferFrames;
    // Both products halve to a fraction, 16383.5 and -16383.5, and the shift rounds down, hence
    // the uneven limits 16383 and -16384.
    EXPECT_EQ(*std::max_element(tail, out.end()), 16383);
    EXPECT_EQ(*std::min_element(tail, out.end()), -16384);
    std::remove(path.c_str());
    MixerReleaseSample(sample);
}

// Set on the audio thread and taken by the main loop, which swaps in 0 so that each report is
// handled once: 1 for the middle, 2 for the start, 0 for nothing new.
std::atomic<int> gRingState{0};
void RingAtStart(MixerVoice*, void*) { gRingState.exchange(2); }
void RingAtMiddle(MixerVoice*, void*) { gRingState.exchange(1); }

TEST(MixerDeviceTest, MainThreadChurnsWhileTheAudioThreadMixes)
{
    // The cinematic player's pattern: a looping ring whose two position callbacks run on the audio
    // thread and are re-armed from the main thread, beside voices that start and stop every frame.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(MixerOpen(nullptr, nullptr), 0) << SDL_GetError();
    const std::vector<int16_t> ring(2048 * 2, 100);
    MixerSample* ringSample = MixerCreateSample(true, ring.data(), 2048, true, 44100);
    MixerSetLoopPoints(ringSample, 0, ringSample->length);
    MixerFlushCommands();
    MixerVoice* ringVoice = MixerPlaySample(ringSample);
    MixerSetVoiceLoopCount(ringVoice, -1);
    // The ring is 2048 frames long, or 0x80000 in 1/256 frames, so 0x40000 is frame 1024, its
    // middle.
    MixerSetVoiceCallback(ringVoice, MixerCallbackAtPosition, RingAtMiddle, 0x40000, nullptr);
    MixerFlushCommands();

    const std::vector<int16_t> blip(300, 50);
    MixerSample* blipSample = MixerCreateSample(true, blip.data(), 300, false, 22050);
    int halves = 0;
    const Uint32 start = SDL_GetTicks();
    // One turn of the ring takes about 46 ms, so 600 ms hold some 13 turns, far more than the four
    // halves required below. The unsigned subtraction stays right even if the tick counter wraps.
    while (SDL_GetTicks() - start < 600) {
        const int state = gRingState.exchange(0);
        if (state == 1) {
            ++halves;
            // Each report arms the opposite position, so the two callbacks take turns.
            MixerSetVoiceCallback(ringVoice, MixerCallbackAtPosition, RingAtStart, 0, nullptr);
        } else if (state == 2) {
            ++halves;
            MixerSetVoiceCallback(ringVoice, MixerCallbackAtPosition, RingAtMiddle, 0x40000,
                                  nullptr);
        }
        MixerVoice* voice = MixerPlaySample(blipSample);
        MixerSetVoiceVolume(voice, 64, 200);
        MixerFlushCommands();
        // The blip would last about 14 ms, but it is stopped right after its start is flushed, so
        // the stop comes long before its natural end.
        MixerStopVoice(voice);
        MixerFlushCommands();
        SDL_Delay(2);
    }
    EXPECT_GE(halves, 4) << "the ring's halves were reported from the audio thread";
    EXPECT_TRUE(MixerIsVoicePlaying(ringVoice));
    MixerClose();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Both samples are released only after the device is gone, when no audio thread can still be
    // reading them.
    MixerReleaseSample(ringSample);
    MixerReleaseSample(blipSample);
    MixerFlushCommands();
}

} // namespace
