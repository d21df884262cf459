// The mixing core without a device: the tests drive MixerAudioCallback themselves.
#include "Platform/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Each test runs in a session of its own, opened without a device. Playing, stopping, volume,
// pitch and position changes are queued and take effect at MixerFlushCommands, while Mix plays the
// part of the audio callback on the test's own thread. Results are therefore exact and repeatable.
// Positions, lengths and steps are 24.8 fixed point: 256 is one frame.
class MixerCoreTest : public ::testing::Test {
protected:
    // A failed open is fatal here, so googletest skips the test body instead of running it without
    // a mixer.
    void SetUp() override { ASSERT_EQ(MixerOpenWithoutDevice(nullptr, nullptr), 0); }
    void TearDown() override
    {
        // Reopening frees the owned copies a test left behind.
        MixerClose();
        // Closing alone keeps the sample copies; the next open is what frees them. The second
        // close then gives back what this reopening allocated.
        MixerOpenWithoutDevice(nullptr, nullptr);
        MixerClose();
    }

    // Mixes `frames` stereo frames and returns the interleaved output.
    static std::vector<int16_t> Mix(uint32_t frames)
    {
        // The non-zero fill shows up any value the callback leaves unwritten, so a test that
        // expects 0 proves that silence was really stored.
        std::vector<int16_t> out(frames * 2, 0x5555);
        // The callback takes its length in bytes: two channels of two bytes make 4 bytes a frame.
        MixerAudioCallback(nullptr, reinterpret_cast<uint8_t*>(out.data()),
                           static_cast<int>(out.size() * 2));
        return out;
    }

    static std::vector<int16_t> Ramp(size_t count, int16_t first, int16_t delta)
    {
        std::vector<int16_t> values(count);
        for (size_t n = 0; n < count; ++n)
            values[n] = static_cast<int16_t>(first + static_cast<int>(n) * delta);
        return values;
    }

    // Queues the pitch as a raw command. Targets count from 1, so voice 0 is target 1 and target 0
    // names no voice. A pitch of 256 is normal speed. The cast keeps the bit pattern of a negative
    // pitch, and the new step can be read only after a flush.
    static void SetPitch(MixerVoice* voice, int32_t pitch)
    {
        MixerQueueCommand({static_cast<uint32_t>(MixerVoiceIndex(voice)) + 1, MixerOpSetPitch,
                           static_cast<uint32_t>(pitch), 0});
    }
};

// At 22,050 Hz the step is 128, half a frame, so the position runs 0, 128, 256 and so on. The
// caller's buffer plays the frame it stands in: 100, 100, 200. An owned copy blends in the next
// frame: at 128 that gives (100 * 128 + 200 * 128) >> 8 = 150.
TEST_F(MixerCoreTest, HalfRateMonoPlaysEachValueTwice)
{
    const std::vector<int16_t> data = {100, 200, 300, 400};
    struct Case {
        bool copy;
        std::vector<int16_t> left; // expected left output for the first 6 frames
    };
    const Case cases[] = {
        {false, {100, 100, 200, 200, 300, 300}},
        {true, {100, 150, 200, 250, 300, 350}}, // an owned copy interpolates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy ? "owned copy" : "caller's buffer");
        MixerSample* sample = MixerCreateSample(c.copy, data.data(), 4, false, 22050);
        ASSERT_NE(sample, nullptr);
        MixerVoice* voice = MixerPlaySample(sample);
        ASSERT_NE(voice, nullptr);
        MixerFlushCommands();
        EXPECT_EQ(voice->step, 128u);
        const std::vector<int16_t> out = Mix(6);
        for (size_t f = 0; f < c.left.size(); ++f) {
            EXPECT_EQ(out[2 * f], c.left[f]) << "frame " << f;
            EXPECT_EQ(out[2 * f + 1], c.left[f]) << "frame " << f;
        }
        MixerStopVoice(voice);
        MixerReleaseSample(sample);
        MixerFlushCommands();
    }
}

// The step is rate * pitch / 44100, cut to a whole number: 48000 * 256 / 44100 = 278.6 gives 278.
// The product needs 64 bits, and results outside the unsigned 32-bit range go to 0 or 0xFFFFFFFF.
TEST_F(MixerCoreTest, StepFollowsRateAndPitch)
{
    struct Case {
        uint32_t rate;
        int32_t pitch;
        uint32_t step;
    };
    const Case cases[] = {
        {44100, 256, 256},
        {44100, 512, 512},
        {22050, 256, 128},
        {11025, 100, 25},
        {48000, 256, 278}, // rounded down
        {44100, -1, 0},    // negative pitch stands still
        {44100, std::numeric_limits<int32_t>::min(), 0},
        {0xFFFFFFFFu, std::numeric_limits<int32_t>::max(),
         0xFFFFFFFFu}, // 64-bit product, saturated
    };
    const std::vector<int16_t> data(16, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, pitch " << c.pitch);
        MixerSample* sample = MixerCreateSample(false, data.data(), 16, false, c.rate);
        ASSERT_NE(sample, nullptr);
        MixerVoice* voice = MixerPlaySample(sample);
        SetPitch(voice, c.pitch);
        MixerFlushCommands();
        EXPECT_EQ(voice->step, c.step);
        // No flush is needed after these two calls: releasing a caller's buffer flushes the queue
        // itself, which also applies the stop.
        MixerStopVoice(voice);
        MixerReleaseSample(sample);
    }
}

// A step of 512 skips every other frame, so output frame f reads source frame 2f, whose ramp value
// is 20f. The 16 source frames last for 8 output frames, and the ninth must be silent.
TEST_F(MixerCoreTest, PitchTwoPlaysEverySecondFrame)
{
    const std::vector<int16_t> data = Ramp(16, 0, 10);
    MixerSample* sample = MixerCreateSample(true, data.data(), 16, false, 44100);
    MixerVoice* voice = MixerPlaySample(sample);
    SetPitch(voice, 512);
    MixerFlushCommands();
    const std::vector<int16_t> out = Mix(10);
    for (int f = 0; f < 8; ++f) EXPECT_EQ(out[2 * f], 20 * f) << "frame " << f;
    EXPECT_EQ(out[16], 0); // the sample has ended
    MixerFlushCommands();
    EXPECT_FALSE(MixerIsVoicePlaying(voice));
}

// The loop count is the number of jumps back, not of passes. With count 2 the first 1,000 frames
// play three times, and then the voice runs on through the 1,000 frames behind the loop: 3,000 +
// 1,000 = 4,000. Without loop points the voice stores 0 whatever was asked for.
TEST_F(MixerCoreTest, LoopCountsDecideWhenTheVoiceEnds)
{
    // 2,000 frames with a loop over the first 1,000; played at the sample's own speed.
    const std::vector<int16_t> data(2000, 1);
    struct Case {
        const char* name;
        bool setLoop;
        int32_t count;
        int32_t storedCount;
        uint32_t framesToEnd; // 0: never ends
    };
    const Case cases[] = {
        {"count 2 plays the loop three times", true, 2, 2, 4000},
        {"count -1 never ends", true, -1, -1, 0},
        {"count without loop points stores 0", false, 5, 0, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MixerSample* sample = MixerCreateSample(true, data.data(), 2000, false, 44100);
        if (c.setLoop) MixerSetLoopPoints(sample, 0, 1000 * 256);
        MixerFlushCommands();
        MixerVoice* voice = MixerPlaySample(sample);
        MixerSetVoiceLoopCount(voice, c.count);
        MixerFlushCommands();
        EXPECT_EQ(voice->loopCount, c.storedCount);
        if (c.framesToEnd != 0) {
            // Stopping one frame short pins the end exactly: the next Mix(2) must give the
            // sample's last frame and then silence.
            Mix(c.framesToEnd - 1);
            MixerFlushCommands();
            EXPECT_TRUE(MixerIsVoicePlaying(voice)) << "one frame before the end";
            const std::vector<int16_t> out = Mix(2);
            EXPECT_EQ(out[0], 1);
            EXPECT_EQ(out[2], 0);
            MixerFlushCommands();
            EXPECT_FALSE(MixerIsVoicePlaying(voice));
            // A voice that has run out stays allocated until it is stopped, so it still reports a
            // position, held at the sample's length.
            EXPECT_EQ(MixerGetVoicePosition(voice), 2000u * 256);
        } else {
            // 20 * 1,024 = 20,480 frames, more than twenty passes of the loop.
            for (int n = 0; n < 20; ++n) Mix(1024);
            MixerFlushCommands();
            EXPECT_TRUE(MixerIsVoicePlaying(voice));
        }
        MixerStopVoice(voice);
        MixerReleaseSample(sample);
        MixerFlushCommands();
    }
}

// An owned copy has one frame more than the caller passed, so that blending can read past the last
// one. With a loop, the frame at the loop's end takes the value of the loop's first frame: the end
// 4 * 256 is frame 4, and its 50 becomes 20, the value of frame 1. The last loop frame then blends
// into the start without a click.
TEST_F(MixerCoreTest, OwnedLoopEndReadsTheLoopsFirstFrame)
{
    const std::vector<int16_t> data = {10, 20, 30, 40, 50, 60};
    MixerSample* sample = MixerCreateSample(true, data.data(), 6, false, 44100);
    EXPECT_EQ(sample->data[6], 60) << "guard frame repeats the last frame";
    MixerSetLoopPoints(sample, 1 * 256, 4 * 256);
    MixerFlushCommands();
    EXPECT_EQ(sample->data[4], 20);
    EXPECT_EQ(sample->loopStart, 256u);
    EXPECT_EQ(sample->loopEnd, 1024u);
    // Loop points past the end are clamped to the length; start >= end means no loop.
    MixerSetLoopPoints(sample, 9000, 100);
    MixerFlushCommands();
    // The start of 9000 is cut to 6 * 256 = 1536 while the end stays at 100. That is no loop, so
    // the guard frame must again repeat the last frame.
    EXPECT_EQ(sample->loopStart, 6u * 256);
    EXPECT_EQ(sample->loopEnd, 100u);
    EXPECT_EQ(sample->data[6], sample->data[5]);
    MixerReleaseSample(sample);
}

// The reference count follows the voices that play the sample. Were the second stop queued too,
// the count would drop twice and the voice would go on the free stack twice; two later plays would
// then be handed the same voice.
TEST_F(MixerCoreTest, DoubleStopQueuesOneStopAndFreesTheVoiceOnce)
{
    const std::vector<int16_t> data(8, 0);
    MixerSample* sample = MixerCreateSample(false, data.data(), 8, false, 44100);
    MixerVoice* voice = MixerPlaySample(sample);
    MixerFlushCommands();
    EXPECT_EQ(sample->refCount, 1);
    MixerStopVoice(voice);
    MixerStopVoice(voice);
    EXPECT_EQ(MixerQueuedCommandCount(), 1u);
    EXPECT_EQ(MixerGetVoicePosition(voice), 0u) << "a stopped voice answers 0";
    MixerFlushCommands();
    EXPECT_EQ(sample->refCount, 0);
    // The freed voice is back on top of the free stack, and only once.
    EXPECT_EQ(MixerPlaySample(sample), voice);
    EXPECT_NE(MixerPlaySample(sample), voice);
}

// Releasing an owned copy only marks it while voices still use it: the memory goes with the last
// voice. Both voices play 7, so their sum is 14, and the copy must outlive the first stop.
TEST_F(MixerCoreTest, ReleasedSampleStaysWhileVoicesPlayIt)
{
    const std::vector<int16_t> data(64, 7);
    MixerSample* sample = MixerCreateSample(true, data.data(), 64, false, 44100);
    MixerVoice* first = MixerPlaySample(sample);
    MixerVoice* second = MixerPlaySample(sample);
    MixerReleaseSample(sample);
    MixerFlushCommands();
    EXPECT_NE(sample->data, nullptr);
    EXPECT_EQ(Mix(1)[0], 14);
    MixerStopVoice(first);
    MixerFlushCommands();
    EXPECT_NE(sample->data, nullptr);
    MixerStopVoice(second);
    MixerFlushCommands();
    EXPECT_EQ(sample->data, nullptr) << "the slot is free again";
    EXPECT_EQ(Mix(1)[0], 0);
}

// The mixer reads the caller's memory directly, so a release can't wait for a later flush: when it
// returns, no voice may read the buffer any more. That is why the checks below follow without a
// flush.
TEST_F(MixerCoreTest, ReleasingTheCallersBufferStopsItsVoicesAtOnce)
{
    std::vector<int16_t> data(64, 7);
    MixerSample* sample = MixerCreateSample(false, data.data(), 64, false, 44100);
    MixerVoice* voice = MixerPlaySample(sample);
    MixerFlushCommands();
    MixerReleaseSample(sample);
    EXPECT_EQ(sample->data, nullptr);
    EXPECT_EQ(MixerQueuedCommandCount(), 0u);
    EXPECT_EQ(MixerGetVoiceSample(voice), nullptr);
    data.assign(64, -1); // the caller may now reuse its buffer
    // A voice still reading the buffer would give -1 here.
    EXPECT_EQ(Mix(4)[0], 0);
}

// Two voices play the same value, and clipping comes after they are added: 20000 + 20000 = 40000
// becomes 32767, while 10000 + 10000 passes unchanged. The sample is stereo, so the 8 values make
// 4 frames.
TEST_F(MixerCoreTest, OutputClipsAtFullScale)
{
    struct Case {
        int16_t value;
        int16_t expected;
    };
    const Case cases[] = {
        {32767, 32767}, {-32768, -32768}, {20000, 32767}, {-20000, -32768}, {10000, 20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::vector<int16_t> data(8, c.value);
        MixerSample* sample = MixerCreateSample(true, data.data(), 4, true, 44100);
        MixerVoice* a = MixerPlaySample(sample);
        MixerVoice* b = MixerPlaySample(sample);
        MixerFlushCommands();
        const std::vector<int16_t> out = Mix(2);
        EXPECT_EQ(out[0], c.expected);
        EXPECT_EQ(out[1], c.expected);
        MixerStopVoice(a);
        MixerStopVoice(b);
        MixerReleaseSample(sample);
        MixerFlushCommands();
    }
}

// A volume of 256 is unity, so 128 halves the left channel to 500 and 512 doubles the right one to
// -2000. A paused voice gives silence and keeps its place: the position stays at 256, the one
// frame mixed before the pause. Frame 3 is the last, so one more frame sounds after the seek.
TEST_F(MixerCoreTest, VolumeAndPauseShapeTheOutput)
{
    const std::vector<int16_t> data = {1000, -1000, 1000, -1000, 1000, -1000, 1000, -1000};
    MixerSample* sample = MixerCreateSample(true, data.data(), 4, true, 44100);
    MixerVoice* voice = MixerPlaySample(sample);
    MixerSetVoiceVolume(voice, 128, 512);
    MixerFlushCommands();
    std::vector<int16_t> out = Mix(1);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], -2000);
    MixerPauseVoice(voice, true);
    MixerFlushCommands();
    out = Mix(2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(MixerGetVoicePosition(voice), 256u);
    MixerPauseVoice(voice, false);
    MixerSetVoicePosition(voice, 3 * 256);
    MixerFlushCommands();
    out = Mix(2);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[2], 0);
}

// Serves both as the counter and, by its address, as the user pointer that CountEnd expects back.
// It outlives a test, so the test sets it to 0 first.
int gEndCalls = 0;
void CountEnd(MixerVoice* voice, void* user)
{
    ++gEndCalls;
    EXPECT_EQ(user, &gEndCalls);
    MixerStopVoice(voice); // as the sound system's end callbacks do
}

// The voice has 100 frames: after Mix(99) it still has one to play, and Mix(5) runs over the end.
// The callback waits for the flush, and the stop it queues is left for the flush after that, which
// drops the sample's reference.
TEST_F(MixerCoreTest, EndCallbackFiresOnceAtTheFirstFlushAfterTheEnd)
{
    gEndCalls = 0;
    const std::vector<int16_t> data(100, 3);
    MixerSample* sample = MixerCreateSample(true, data.data(), 100, false, 44100);
    MixerVoice* voice = MixerPlaySample(sample);
    MixerSetVoiceCallback(voice, MixerCallbackAtEnd, CountEnd, 0, &gEndCalls);
    MixerFlushCommands();
    Mix(99);
    MixerFlushCommands();
    EXPECT_EQ(gEndCalls, 0);
    Mix(5);
    EXPECT_EQ(gEndCalls, 0) << "end callbacks run on the main thread, at a flush";
    MixerFlushCommands();
    EXPECT_EQ(gEndCalls, 1);
    EXPECT_EQ(MixerQueuedCommandCount(), 1u) << "the callback's stop waits for the next flush";
    MixerFlushCommands();
    MixerFlushCommands();
    EXPECT_EQ(gEndCalls, 1);
    EXPECT_EQ(sample->refCount, 0);
}

int gReleasingCalls = 0;
void ReleaseOnEnd(MixerVoice* voice, void*)
{
    ++gReleasingCalls;
    // A caller's buffer is released at once: this flushes again from inside a flush.
    MixerReleaseSample(MixerGetVoiceSample(voice));
}

// Both voices end in the same Mix, so both callbacks are due at one flush. The first to run
// releases the sample, and the flush inside that release stops both voices. The outer flush must
// then notice that the other voice is gone and skip its callback.
TEST_F(MixerCoreTest, EndCallbackMayReleaseACallersBufferInsideTheFlush)
{
    gReleasingCalls = 0;
    const std::vector<int16_t> data(10, 9);
    MixerSample* sample = MixerCreateSample(false, data.data(), 10, false, 44100);
    MixerVoice* first = MixerPlaySample(sample);
    MixerVoice* second = MixerPlaySample(sample);
    MixerSetVoiceCallback(first, MixerCallbackAtEnd, ReleaseOnEnd, 0, nullptr);
    MixerSetVoiceCallback(second, MixerCallbackAtEnd, ReleaseOnEnd, 0, nullptr);
    MixerFlushCommands();
    Mix(20);
    MixerFlushCommands();
    EXPECT_EQ(gReleasingCalls, 1) << "the nested flush stopped the other voice before its callback";
    EXPECT_EQ(sample->data, nullptr);
    EXPECT_EQ(MixerGetVoiceSample(first), nullptr);
    EXPECT_EQ(MixerGetVoiceSample(second), nullptr);
    EXPECT_EQ(Mix(2)[0], 0);
}

struct RingState {
    std::vector<uint32_t> fired; // position at which each callback saw the voice
};
// Unlike an end callback, this one runs inside the mixing call: the test looks at the list right
// after Mix, with no flush between.
void RecordPosition(MixerVoice* voice, void* user)
{
    static_cast<RingState*>(user)->fired.push_back(voice->position);
}

// 0x40000 is 1024 * 256, the middle of the ring. 1,000 frames stop short of it and the next 100
// cross it. Firing disarms the callback, so the kind reads MixerCallbackNone afterwards.
TEST_F(MixerCoreTest, PositionCallbacksFireAcrossARingWrap)
{
    // A 2,048-frame ring looped forever, as the cinematic player uses it.
    const std::vector<int16_t> data(2048, 0);
    MixerSample* sample = MixerCreateSample(true, data.data(), 2048, false, 44100);
    MixerSetLoopPoints(sample, 0, 2048 * 256);
    MixerFlushCommands();
    MixerVoice* voice = MixerPlaySample(sample);
    MixerSetVoiceLoopCount(voice, -1);
    RingState state;
    MixerSetVoiceCallback(voice, MixerCallbackAtPosition, RecordPosition, 0x40000, &state);
    MixerFlushCommands();
    Mix(1000);
    EXPECT_TRUE(state.fired.empty());
    Mix(100);
    ASSERT_EQ(state.fired.size(), 1u);
    EXPECT_EQ(state.fired[0], 0x40000u);
    EXPECT_EQ(voice->callbackKind.load(), MixerCallbackNone);

    // Re-arm at the ring's start, now with a step that does not land on 0 at the wrap.
    SetPitch(voice, 300);
    // The voice stands at 1100 * 256 = 281600. 809 steps of 300 bring it to 524300, 12 past the
    // ring's end of 524288, so it goes on at 12 and never stands on 0. The callback must fire all
    // the same.
    MixerSetVoiceCallback(voice, MixerCallbackAtPosition, RecordPosition, 0, &state);
    MixerFlushCommands();
    Mix(1024);
    ASSERT_EQ(state.fired.size(), 2u);
    EXPECT_LT(state.fired[1], 300u) << "fired right after the wrap";

    // A re-armed callback fires once, not on every pass of the ring.
    MixerSetVoiceCallback(voice, MixerCallbackAtPosition, RecordPosition, 0x40000, &state);
    // 4,096 frames at step 300 pass 0x40000 twice, yet only one more call may be recorded. No
    // flush comes first, because arming a callback does not go through the queue.
    Mix(4096);
    EXPECT_EQ(state.fired.size(), 3u);
}

size_t gAllocated = 0;
size_t gFreed = 0;
void* CountingAllocate(size_t size)
{
    ++gAllocated;
    return std::malloc(size);
}
void CountingFree(void* block)
{
    ++gFreed;
    std::free(block);
}

// Of the three samples only the two copies allocate, which with the accumulator makes three
// blocks. The last session has default functions, so the third counted free proves that the mixer
// remembers which function belongs to a leftover copy. Sample slots must also outlive the session,
// as `kept` is read after the close.
TEST_F(MixerCoreTest, OwnAllocatorServesTheAccumulatorAndCopiesAndReopeningFreesLeftovers)
{
    MixerClose();
    gAllocated = gFreed = 0;
    ASSERT_EQ(MixerOpenWithoutDevice(CountingAllocate, CountingFree), 0);
    EXPECT_EQ(gAllocated, 1u) << "the accumulator";
    const std::vector<int16_t> data(16, 5);
    MixerSample* kept = MixerCreateSample(true, data.data(), 16, false, 44100);
    MixerSample* released = MixerCreateSample(true, data.data(), 16, false, 44100);
    EXPECT_EQ(MixerCreateSample(false, data.data(), 16, false, 44100)->flags & MixerSampleOwnedCopy,
              0u);
    EXPECT_EQ(gAllocated, 3u);
    MixerReleaseSample(released);
    MixerFlushCommands();
    EXPECT_EQ(gFreed, 1u);
    MixerClose();
    EXPECT_EQ(gFreed, 2u) << "close frees the accumulator, not the samples";
    EXPECT_NE(kept->data, nullptr);
    ASSERT_EQ(MixerOpenWithoutDevice(nullptr, nullptr), 0);
    EXPECT_EQ(gFreed, 3u) << "the leftover copy goes with its own session's free function";
    EXPECT_EQ(kept->data, nullptr);
}

// 0xFFFFFFFF * 1000 / 44100 is 97391548.6, cut to 97391548; a 32-bit product would have wrapped.
// The other way, 100000000 ms would be 4,410,000,000 frames, which is more than 32 bits hold. A
// null sample gives 0.
TEST_F(MixerCoreTest, FramesAndMillisecondsConvertIn64Bits)
{
    const std::vector<int16_t> data(4, 0);
    MixerSample* sample = MixerCreateSample(false, data.data(), 4, false, 44100);
    EXPECT_EQ(MixerFramesToMs(sample, 44100), 1000u);
    EXPECT_EQ(MixerFramesToMs(sample, 0xFFFFFFFFu), 97391548u);
    EXPECT_EQ(MixerMsToFrames(sample, 1000), 44100u);
    EXPECT_EQ(MixerMsToFrames(sample, 100000000), 0xFFFFFFFFu) << "saturated, not wrapped";
    EXPECT_EQ(MixerFramesToMs(nullptr, 44100), 0u);
    EXPECT_EQ(MixerMsToFrames(nullptr, 1000), 0u);
}

// The length is stored as frames * 256 in 32 bits, so 2^24 frames would be 2^32 and read as 0. The
// buffer really holds 4 values: the larger counts must be refused before anything is read.
TEST_F(MixerCoreTest, BadSamplesAreRefused)
{
    const std::vector<int16_t> data(4, 0);
    struct Case {
        const char* name;
        const int16_t* data;
        uint32_t frames;
        uint32_t rate;
    };
    const Case cases[] = {
        {"no data", nullptr, 4, 44100},
        {"no frames", data.data(), 0, 44100},
        {"no rate", data.data(), 4, 0},
        {"2^24 frames: the 24.8 length would read 0", data.data(), kMixerMaxFrames, 44100},
        {"more than 2^24 frames", data.data(), kMixerMaxFrames + 1, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MixerClose();
        ASSERT_EQ(MixerOpenWithoutDevice(nullptr, nullptr), 0);
        EXPECT_EQ(MixerCreateSample(false, c.data, c.frames, false, c.rate), nullptr);
        EXPECT_EQ(MixerGetError(), MixerErrorBadArgument);
    }
    EXPECT_EQ(MixerPlaySample(nullptr), nullptr);
}

// The length 0xFFFFFF00 leaves almost no room above it in 32 bits. From the last frame at
// 0xFFFFFE00, a step of 0x10000 would wrap to 0xFE00, back inside the sample. As each frame holds
// 1, a wrapped position would be heard in place of silence.
TEST_F(MixerCoreTest, LongestSampleEndsWithoutWrappingAtAnyPitch)
{
    const uint32_t frames = kMixerMaxFrames - 1;
    const std::vector<int16_t> data(frames, 1);
    MixerSample* sample = MixerCreateSample(false, data.data(), frames, false, 44100);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->length, 0xFFFFFF00u);
    for (int32_t pitch : {256, 0x10000, std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(pitch);
        MixerVoice* voice = MixerPlaySample(sample);
        SetPitch(voice, pitch);
        MixerSetVoicePosition(voice, sample->length - 256);
        MixerFlushCommands();
        std::vector<int16_t> out = Mix(4);
        EXPECT_EQ(out[0], 1);
        EXPECT_EQ(out[2], 0) << "nothing after the last frame";
        MixerFlushCommands();
        EXPECT_FALSE(MixerIsVoicePlaying(voice));
        out = Mix(4);
        EXPECT_EQ(out[0], 0) << "the position did not wrap to the start";
        MixerStopVoice(voice);
        MixerFlushCommands();
    }
}

// Voices are handed out from 63 down to 0, and the next request fails with MixerErrorNoSlot. The
// index list tries both edges of the range and the extreme integers.
TEST_F(MixerCoreTest, VoicesAreCountedAndIndexed)
{
    const std::vector<int16_t> data(4, 0);
    MixerSample* sample = MixerCreateSample(false, data.data(), 4, false, 44100);
    std::vector<MixerVoice*> voices;
    for (int n = 0; n < kMixerVoiceCount; ++n) voices.push_back(MixerPlaySample(sample));
    EXPECT_EQ(MixerVoiceIndex(voices.front()), 63) << "voice 63 is taken first";
    EXPECT_EQ(MixerVoiceIndex(voices.back()), 0);
    EXPECT_EQ(MixerPlaySample(sample), nullptr);
    EXPECT_EQ(MixerGetError(), MixerErrorNoSlot);
    EXPECT_EQ(MixerGetVoice(0), voices.back());
    for (int index :
         {-1, -64, 64, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        EXPECT_EQ(MixerGetVoice(index), nullptr) << index;
    }
    EXPECT_EQ(MixerVoiceIndex(nullptr), -1);
    EXPECT_EQ(MixerGetVoiceSample(nullptr), nullptr);
    EXPECT_FALSE(MixerIsVoicePlaying(nullptr));
    EXPECT_EQ(MixerGetVoiceSample(voices[5]), sample);
}

TEST_F(MixerCoreTest, ThousandsOfCommandsBetweenTwoFlushesAreAllApplied)
{
    const std::vector<int16_t> data(4, 0);
    MixerSample* sample = MixerCreateSample(false, data.data(), 4, false, 44100);
    std::vector<MixerVoice*> voices;
    for (int n = 0; n < kMixerVoiceCount; ++n) voices.push_back(MixerPlaySample(sample));
    for (int k = 0; k < 2000; ++k) MixerSetVoiceVolume(voices[k % kMixerVoiceCount], k, -k);
    // Each play queues three commands, on top of the 2,000 volume changes.
    EXPECT_EQ(MixerQueuedCommandCount(), 2000u + 3 * kMixerVoiceCount);
    MixerFlushCommands();
    EXPECT_EQ(MixerQueuedCommandCount(), 0u);
    for (int v = 0; v < kMixerVoiceCount; ++v) {
        // The last k that reached voice v. The final 64 values start at 1936, which belongs to
        // voice 16 because 2000 % 64 = 16. Voice 16 therefore ends with 1936, voice 15 with 1999
        // and voice 0 with 1984. Commands applied out of order would leave an older value.
        const int last = 2000 - kMixerVoiceCount +
                         ((v - 2000 % kMixerVoiceCount + kMixerVoiceCount) % kMixerVoiceCount);
        EXPECT_EQ(voices[v]->volumeLeft, last) << v;
        EXPECT_EQ(voices[v]->volumeRight, -last) << v;
    }
}

// Each frame's value is its own number, so a frame lost or repeated where two pieces join would
// shift all later values. The ramp's 5,000 frames must outlast the frames mixed here, or the tail
// would be silent.
TEST_F(MixerCoreTest, CallbackLongerThanTheAccumulatorIsMixedInPieces)
{
    const std::vector<int16_t> data = Ramp(5000, 0, 1);
    MixerSample* sample = MixerCreateSample(true, data.data(), 5000, false, 44100);
    MixerPlaySample(sample);
    MixerFlushCommands();
    const std::vector<int16_t> out = Mix(3 * kMixerBufferFrames + 7);
    for (uint32_t f = 0; f < 3u * kMixerBufferFrames + 7; f += 97)
        EXPECT_EQ(out[2 * f], static_cast<int16_t>(f));
    // An odd byte count leaves the partial frame silent.
    std::vector<uint8_t> raw(7, 0xAA);
    // 7 bytes hold one whole frame of 4 and 3 bytes of the next. Those must still be overwritten,
    // so the 0xAA may not survive.
    MixerAudioCallback(nullptr, raw.data(), 7);
    EXPECT_EQ(raw[6], 0);
}

// The public calls check the voice before they queue anything, hence the count of 0. The callback
// setter bypasses the queue, so its field is checked directly.
TEST_F(MixerCoreTest, OperationsOnVoicesThatAreNotAllocatedDoNothing)
{
    MixerVoice* idle = MixerGetVoice(10);
    MixerStopVoice(idle);
    MixerPauseVoice(idle, true);
    MixerSetVoiceVolume(idle, 1, 1);
    MixerSetVoicePosition(idle, 5);
    MixerSetVoiceLoopCount(idle, 3);
    MixerSetVoiceCallback(idle, MixerCallbackAtEnd, CountEnd, 0, nullptr);
    MixerStopVoice(nullptr);
    EXPECT_EQ(MixerQueuedCommandCount(), 0u);
    EXPECT_EQ(idle->callbackKind.load(), MixerCallbackNone);
    // Raw commands with unknown operations or targets are skipped.
    MixerQueueCommand({0, MixerOpStopVoice, 0, 0});
    // Targets 1 to 64 are the voices, so 65 is just past the last one.
    MixerQueueCommand({65, MixerOpStartVoice, 0, 0});
    MixerQueueCommand({1, 42, 0, 0});
    MixerQueueCommand({40000, MixerOpReleaseSample, 0, 0});
    MixerFlushCommands();
    const std::vector<int16_t> data(4, 0);
    // Voice 63 is still the first one handed out, so the skipped commands left the free stack
    // alone.
    EXPECT_EQ(MixerPlaySample(MixerCreateSample(false, data.data(), 4, false, 8000)),
              MixerGetVoice(63));
}

// A frame-by-frame model of one voice, written straight from the mixing rules, against which
// the mixer's faster loop is compared over many random set-ups.
struct VoiceModel {
    std::vector<int16_t> data; // with the guard frame
    bool stereo = false;
    // 64 bits, so that position + step can't wrap even with the largest 32-bit step.
    uint64_t length = 0, loopStart = 0, loopEnd = 0, position = 0, step = 0, callbackAt = 0;
    int32_t loopCount = 0, volumeLeft = 256, volumeRight = 256;
    bool armed = false;
    std::vector<uint32_t> firedAt; // output frames at which the position callback fired

    // Adds the voice to `out`, which the caller must have zeroed; frames after the end are left as
    // they are. `frameBase` is the number of frames mixed in earlier calls, so firedAt counts from
    // the start of the round.
    void Mix(uint32_t frames, uint32_t frameBase, std::vector<int32_t>& out)
    {
        const bool loop = loopStart < loopEnd;
        for (uint32_t frame = 0; frame < frames && position < length; ++frame) {
            const uint64_t i = position >> 8;
            const int32_t f = static_cast<int32_t>(position & 255);
            const int ch = stereo ? 2 : 1;
            int32_t l = data[i * ch], r = data[i * ch + ch - 1];
            // Reading frame i + 1 stays inside the data because position < length, and the guard
            // frame follows the last one. With 100, 200 and f = 128 the result is 150. The shift
            // rounds down for negative values too, and the mixer has to round the same way to
            // match.
            l = (l * (256 - f) + data[(i + 1) * ch] * f) >> 8;
            r = (r * (256 - f) + data[(i + 1) * ch + ch - 1] * f) >> 8;
            out[2 * frame] += (volumeLeft * l) >> 8;
            out[2 * frame + 1] += (volumeRight * r) >> 8;
            // Fires when the point lies in the stretch this step covers, start included and end
            // excluded. With a step of 0 that stretch is empty.
            if (armed && position <= callbackAt && callbackAt < position + step) {
                armed = false;
                firedAt.push_back(frameBase + frame);
            }
            const uint64_t unwrapped = position + step;
            position = unwrapped;
            if (loop && loopCount != 0 && position >= loopEnd) {
                if (loopCount != -1) --loopCount;
                // The remainder copes with steps longer than the loop. With a loop from 256 to
                // 1024, an unwrapped 2900 gives 2644 % 768 + 256 = 596. However many loop lengths
                // are skipped, the count drops by one.
                position = (position - loopStart) % (loopEnd - loopStart) + loopStart;
                // After a jump, a point between the new position and the unwrapped one can wait.
                // Any other point fires now. In the ring case above, landing on 12 from 524300
                // with the point at 0 fires at once.
                if (armed && !(position <= callbackAt && callbackAt < unwrapped)) {
                    armed = false;
                    firedAt.push_back(frameBase + frame);
                }
            }
        }
        position = std::min(position, length);
    }
};

void CountFire(MixerVoice*, void* user) { ++*static_cast<size_t*>(user); }

// Each round draws a random sample, loop, pitch, volume, position and callback, gives the same
// settings to the mixer and the model, and compares output and final state. The seed is fixed, so
// a failing round number can be reproduced, as long as the order of the draws stays the same.
TEST_F(MixerCoreTest, MixingMatchesAFrameByFrameModel)
{
    uint32_t seed = 2024;
    // Returns 0 to range - 1, and range must not be 0. The low 8 bits are dropped because in a
    // generator of this kind they repeat after short periods.
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        VoiceModel model;
        model.stereo = next(2) == 1;
        const uint32_t frames = 1 + next(300);
        const int ch = model.stereo ? 2 : 1;
        std::vector<int16_t> values(frames * ch);
        for (int16_t& v : values) v = static_cast<int16_t>(static_cast<int32_t>(next(2000)) - 1000);
        MixerSample* sample =
            MixerCreateSample(true, values.data(), frames, model.stereo, 8000 + next(60000));
        ASSERT_NE(sample, nullptr);
        const uint32_t start = next(frames * 256);
        // The end may lie up to 511 past the length or before the start, so clamped and void loops
        // turn up as well.
        const uint32_t end = next(frames * 256 + 512);
        const bool withLoop = next(4) != 0;
        if (withLoop) MixerSetLoopPoints(sample, start, end);
        MixerFlushCommands();
        // Copied only after the flush, since setting loop points changes the sample's data. The
        // clamped loop points are taken from the sample for the same reason.
        model.data.assign(sample->data, sample->data + (frames + 1) * ch);
        model.length = sample->length;
        model.loopStart = sample->loopStart;
        model.loopEnd = sample->loopEnd;

        MixerVoice* voice = MixerPlaySample(sample);
        const int32_t pitch = next(8) == 0 ? 0 : static_cast<int32_t>(next(2000));
        SetPitch(voice, pitch);
        const int32_t count = static_cast<int32_t>(next(5)) - 1;
        MixerSetVoiceLoopCount(voice, count);
        // May lie up to 255 past the length, where nothing sounds and both sides must settle on
        // the length.
        const uint32_t position = next(frames * 256 + 256);
        MixerSetVoicePosition(voice, position);
        // Mostly near unity; one round in four anywhere in the whole range, negative too.
        const bool wide = next(4) == 0;
        const auto volume = [&next, wide] {
            return wide ? static_cast<int32_t>(next(2 * 65535 + 1)) - 65535
                        : static_cast<int32_t>(next(300));
        };
        model.volumeLeft = volume();
        model.volumeRight = volume();
        MixerSetVoiceVolume(voice, model.volumeLeft, model.volumeRight);
        size_t fired = 0;
        model.callbackAt = next(frames * 256 + 256);
        model.armed = next(2) == 1;
        if (model.armed)
            MixerSetVoiceCallback(voice, MixerCallbackAtPosition, CountFire,
                                  static_cast<uint32_t>(model.callbackAt), &fired);
        MixerFlushCommands();
        // The step and the stored loop count come from the mixer, as other tests check how they
        // are worked out. Only the mixing itself is compared here.
        model.step = voice->step;
        model.position = position;
        model.loopCount = voice->loopCount;

        // Mix in uneven chunks, so the quiet runs break at chunk edges too.
        const uint32_t total = 600;
        std::vector<int32_t> expected(2 * total, 0);
        std::vector<int16_t> got;
        uint32_t done = 0;
        while (done < total) {
            const uint32_t chunk = std::min<uint32_t>(total - done, 1 + next(250));
            std::vector<int32_t> part(2 * chunk, 0);
            model.Mix(chunk, done, part);
            std::copy(part.begin(), part.end(), expected.begin() + 2 * done);
            const std::vector<int16_t> out = Mix(chunk);
            got.insert(got.end(), out.begin(), out.end());
            done += chunk;
        }
        // The model keeps unclipped sums. A wide volume can multiply a value by nearly 256, so
        // clipping is applied here.
        for (uint32_t n = 0; n < 2 * total; ++n)
            ASSERT_EQ(got[n], std::clamp(expected[n], -32768, 32767)) << "output value " << n;
        EXPECT_EQ(voice->position, model.position);
        EXPECT_EQ(voice->loopCount, model.loopCount);
        EXPECT_EQ(fired, model.firedAt.size());
        // The voice may still hold the address of `fired`, so it has to be stopped before the
        // round's locals go away.
        MixerStopVoice(voice);
        MixerReleaseSample(sample);
        MixerFlushCommands();
    }
}

} // namespace
