// WAV loading: files built here in memory, valid ones, other formats and hostile ones.
#include "Platform/Mixer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Writes a canonical RIFF/WAVE file: "fmt " chunk, then "data" chunk, little-endian fields.
class WavWriter {
public:
    // Nothing is checked here, so the tests can also build formats that the loader refuses. The
    // header always takes 44 bytes, and the truncation and patch tests rely on its fixed offsets.
    static std::vector<uint8_t> Build(uint16_t format, uint16_t channels, uint32_t rate,
                                      uint16_t bits, const std::vector<uint8_t>& data)
    {
        WavWriter w;
        w.Tag("RIFF");
        // The size leaves out the first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for the
        // data header make 36, plus the data.
        w.U32(static_cast<uint32_t>(36 + data.size()));
        w.Tag("WAVE");
        w.Tag("fmt ");
        w.U32(16);
        w.U16(format);
        w.U16(channels);
        w.U32(rate);
        // Bytes per second: 44100 Hz, 2 channels and 16 bits give 176400. The next field is the
        // size of one frame, here 4 bytes.
        w.U32(rate * channels * bits / 8);
        w.U16(static_cast<uint16_t>(channels * bits / 8));
        w.U16(bits);
        w.Tag("data");
        w.U32(static_cast<uint32_t>(data.size()));
        w.bytes.insert(w.bytes.end(), data.begin(), data.end());
        return w.bytes;
    }

    static std::vector<uint8_t> Pcm16(uint16_t channels, uint32_t rate,
                                      const std::vector<int16_t>& values)
    {
        std::vector<uint8_t> data;
        // The low byte goes first whatever the host's byte order: -2 is 0xFFFE and is stored as FE
        // FF.
        for (int16_t v : values) {
            data.push_back(static_cast<uint8_t>(v & 0xFF));
            data.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
        }
        return Build(1, channels, rate, 16, data);
    }

private:
    // Copies exactly four characters, so the tag must have at least that many; the terminator is
    // not written.
    void Tag(const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }
    void U16(uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    std::vector<uint8_t> bytes;
};

// Watches SDL's allocator, so that a hostile size field can be shown not to reserve gigabytes.
class LargestSdlAllocation {
public:
    // Saves SDL's current allocator and puts the recording functions in its place. Only one
    // instance may live at a time: a second would save the recording functions as the originals,
    // and they would then call themselves without end.
    LargestSdlAllocation()
    {
        SDL_GetMemoryFunctions(&gMalloc, &gCalloc, &gRealloc, &gFree);
        gLargest = 0;
        // The free function stays the original, so blocks obtained before, during or after the
        // watch are all released the same way.
        SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, gFree);
    }
    ~LargestSdlAllocation() { SDL_SetMemoryFunctions(gMalloc, gCalloc, gRealloc, gFree); }
    static size_t Largest() { return gLargest; }

private:
    static void* Malloc(size_t size)
    {
        // The size is noted before the attempt, so a huge request counts even if it fails.
        gLargest = std::max(gLargest, size);
        return gMalloc(size);
    }
    static void* Calloc(size_t count, size_t size)
    {
        gLargest = std::max(gLargest, count * size);
        return gCalloc(count, size);
    }
    static void* Realloc(void* block, size_t size)
    {
        gLargest = std::max(gLargest, size);
        return gRealloc(block, size);
    }
    // SDL's allocator callbacks receive no user pointer, so the saved functions and the maximum
    // have to be static.
    static inline SDL_malloc_func gMalloc = nullptr;
    static inline SDL_calloc_func gCalloc = nullptr;
    static inline SDL_realloc_func gRealloc = nullptr;
    static inline SDL_free_func gFree = nullptr;
    static inline size_t gLargest = 0;
};

class MixerWavTest : public ::testing::Test {
protected:
    // Opening without a device keeps these tests independent of any audio driver.
    void SetUp() override { ASSERT_EQ(MixerOpenWithoutDevice(nullptr, nullptr), 0); }
    void TearDown() override
    {
        MixerClose();
        MixerOpenWithoutDevice(nullptr, nullptr); // frees what a test left in the table
        MixerClose();
    }
};

TEST_F(MixerWavTest, SignedSixteenBitFilesBecomeOwnedCopies)
{
    struct Case {
        uint16_t channels;
        uint32_t rate;
        std::vector<int16_t> values;
        // Frames count one value per channel: six stereo values make 3 frames, and a length of 3
        // << 8 = 768.
        uint32_t frames;
    };
    const Case cases[] = {
        {1, 22050, {1, -2, 3, -32768, 32767}, 5},
        {2, 44100, {10, -10, 20, -20, 30, -30}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        const std::vector<uint8_t> file = WavWriter::Pcm16(c.channels, c.rate, c.values);
        MixerSample* sample = MixerLoadWavMemory(file.data(), file.size());
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->rate, c.rate);
        EXPECT_EQ(sample->length, c.frames << 8);
        EXPECT_EQ(sample->flags, MixerSampleOwnedCopy | (c.channels == 2 ? MixerSampleStereo : 0u));
        // Values keep their file order, so stereo data stays interleaved.
        for (size_t n = 0; n < c.values.size(); ++n) EXPECT_EQ(sample->data[n], c.values[n]) << n;
        EXPECT_EQ(MixerGetError(), 0u);
        MixerReleaseSample(sample);
        MixerFlushCommands();
    }
}

TEST_F(MixerWavTest, RefusedInputSetsItsErrorBit)
{
    const std::vector<uint8_t> eight = WavWriter::Build(1, 1, 8000, 8, {0x80, 0x90, 0xA0, 0xB0});
    const std::vector<uint8_t> floats =
        WavWriter::Build(3, 1, 8000, 32, std::vector<uint8_t>(16, 0));
    const std::vector<uint8_t> wide = WavWriter::Build(1, 1, 8000, 32, std::vector<uint8_t>(16, 0));
    // Differs from the real magic only in its fourth byte, so a check of the first three would let
    // it through.
    const std::string notRiff = "RIFXthis is not a wave file";
    struct Case {
        const char* name;
        const void* bytes;
        size_t size;
        uint32_t error;
    };
    const Case cases[] = {
        {"no bytes", nullptr, 10, MixerErrorBadArgument},
        {"empty", notRiff.data(), 0, MixerErrorBadArgument},
        {"shorter than the magic", "RIF", 3, MixerErrorNotRiff},
        {"not RIFF", notRiff.data(), notRiff.size(), MixerErrorNotRiff},
        {"unsigned 8-bit: refused without an error bit", eight.data(), eight.size(), 0},
        {"float: refused without an error bit", floats.data(), floats.size(), 0},
        {"signed 32-bit: refused without an error bit", wide.data(), wide.size(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopening gives each case a fresh error state, so a bit set by one case cannot satisfy
        // or spoil the next.
        MixerClose();
        ASSERT_EQ(MixerOpenWithoutDevice(nullptr, nullptr), 0);
        EXPECT_EQ(MixerLoadWavMemory(c.bytes, c.size), nullptr);
        EXPECT_EQ(MixerGetError(), c.error);
    }
}

TEST_F(MixerWavTest, TruncatedAndHostileFilesFailCleanly)
{
    // 64 values in two channels are 32 frames, or 128 bytes of data after the 44-byte header.
    const std::vector<int16_t> values(64, 1234);
    const std::vector<uint8_t> file = WavWriter::Pcm16(2, 44100, values);
    // Cut at every structural boundary: magic, sizes, "WAVE", fmt header and body, data header, data.
    for (size_t cut : {4u, 6u, 8u, 12u, 16u, 20u, 24u, 30u, 36u, 40u, 42u, 44u, 45u, 47u, 100u}) {
        SCOPED_TRACE(cut);
        // Copying the prefix gives the loader a buffer that really ends at the cut. Cuts 45 and 47
        // leave 1 and 3 data bytes, less than one 4-byte frame.
        const std::vector<uint8_t> part(file.begin(),
                                        file.begin() + static_cast<std::ptrdiff_t>(cut));
        MixerSample* sample = MixerLoadWavMemory(part.data(), part.size());
        // Refusing the file and loading a shorter sample are both accepted. A cut at 100 leaves 56
        // data bytes, so at most 14 frames may load.
        if (sample != nullptr) {
            // A truncated data chunk may load what is there, never more.
            EXPECT_LE(static_cast<size_t>(sample->length >> 8) * 4, cut - 44);
            MixerReleaseSample(sample);
            MixerFlushCommands();
        }
    }
    // The offsets point into the header: 4 is the RIFF size, 16 the fmt size, 22 the channels, 24
    // the rate and 40 the data size.
    struct Patch {
        const char* name;
        size_t offset;
        uint32_t value;
    };
    const Patch patches[] = {
        {"data size far past the end", 40, 0xFFFFFFF0u},
        {"fmt size far past the end", 16, 0x7FFFFFFFu},
        {"RIFF size zero", 4, 0},
        {"zero channels", 22, 0},
        {"zero rate", 24, 0},
    };
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.name);
        std::vector<uint8_t> bad = file;
        // The channel count is the only two-byte field patched; writing four bytes at 22 would
        // also overwrite the low half of the rate at 24.
        const size_t width = p.offset == 22 ? 2 : 4;
        for (size_t b = 0; b < width; ++b)
            bad[p.offset + b] = static_cast<uint8_t>(p.value >> (8 * b));
        // Made anew for each patch, which resets the maximum. It outlives the load and the release
        // below, then restores SDL's allocator.
        LargestSdlAllocation watch;
        MixerSample* sample = MixerLoadWavMemory(bad.data(), bad.size());
        // The limit of 1 MiB is generous beside the 128 bytes of real data, but far below either
        // of the oversized fields.
        EXPECT_LT(LargestSdlAllocation::Largest(), 1u << 20) << "no allocation from a hostile size";
        if (sample != nullptr) {
            EXPECT_LE(static_cast<size_t>(sample->length >> 8) * 4, values.size() * 2);
            // A rate of zero may be refused or replaced, but must not reach a loaded sample.
            EXPECT_NE(sample->rate, 0u);
            MixerReleaseSample(sample);
            MixerFlushCommands();
        }
    }
}

TEST_F(MixerWavTest, FilesAreReadThroughTheGivenPath)
{
    // Under a per-process name: other builds may run this test at the same time.
    const std::string path =
        ::testing::TempDir() + "mixer_wav_test_" + std::to_string(getpid()) + ".wav";
    const std::vector<uint8_t> file = WavWriter::Pcm16(1, 11025, {5, 6, 7});
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), out), file.size());
    // Closing writes out the buffered bytes; the loader opens the path separately and could
    // otherwise find the file incomplete.
    std::fclose(out);
    MixerSample* sample = MixerLoadWavFile(path.c_str());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->length, 3u << 8);
    EXPECT_EQ(sample->data[2], 7);
    std::remove(path.c_str());

    // The path just removed now serves as the missing file.
    EXPECT_EQ(MixerLoadWavFile(path.c_str()), nullptr);
    EXPECT_EQ(MixerGetError(), MixerErrorFileNotOpened);
    MixerReleaseSample(sample);
}

} // namespace
