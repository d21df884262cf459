// The Ogg movie decoder over clips our movie builder encodes at test time: which kinds each
// variant gives and in what order, the sound's conversion to 16 bits, the planes against the
// encoder's input, and damaged or cut headers.
#include "VCLIBNG/OggDecoder/Decoder.h"

#include "MovieBuilder/MovieBuilder.h"
#include "support/Sound/MemoryMovie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using oggdecoder::Decoder;
using oggdecoder::Packet;

// Mean and largest difference of one decoded plane against the encoder's input.
struct PlaneError {
    // While ComparePlane runs, mean holds the running sum of differences; the division at its end
    // turns it into a mean. Both fields start at zero, so a plane that fails the bounds check
    // hands back a zero error, and only the failure already recorded there tells it apart from a
    // perfect match.
    double mean = 0.0;
    int largest = 0;
};

// Reads the plane's place from the frame's properties, whose names are built from the plane
// number, such as "plane1offset". The size checks don't stop the function, so one wrong plane can
// report several mismatches at once.
PlaneError ComparePlane(const Packet& frame, int plane, const std::vector<uint8_t>& want,
                        uint32_t width, uint32_t height)
{
    const std::string name = "plane" + std::to_string(plane);
    EXPECT_EQ(frame.Property(name + "width"), static_cast<int32_t>(width));
    EXPECT_EQ(frame.Property(name + "height"), static_cast<int32_t>(height));
    // A stride equal to the width means rows follow each other without padding, which is what lets
    // the loop below walk the plane with a single index.
    EXPECT_EQ(frame.Property(name + "stride"), static_cast<int32_t>(width));
    PlaneError error;
    const size_t offset = static_cast<size_t>(frame.Property(name + "offset"));
    // Checked before any pixel is read, because an index past the end of the data is undefined.
    // The zero test also keeps the division at the end from dividing by zero.
    if (offset + size_t{width} * height > frame.data.size() || width * height == 0) {
        ADD_FAILURE() << "plane " << plane << " outside the data";
        return error;
    }
    for (size_t i = 0; i < size_t{width} * height; ++i) {
        const int d = std::abs(int(frame.data[offset + i]) - int(want[i]));
        error.mean += d;
        error.largest = std::max(error.largest, d);
    }
    error.mean /= double(width) * height;
    return error;
}

// Looks at the first, middle and last frame, for 10 frames the indexes 0, 5 and 9. The plan must
// have at least one frame, since frames - 1 is unsigned and would wrap. The count is asserted
// first so that these indexes stay inside decoded.frames; a failed assert leaves this helper, not
// the calling test.
void ExpectPlanesMatch(const MoviePlan& plan, const DecodedMovie& decoded)
{
    ASSERT_EQ(decoded.frames.size(), plan.frames);
    for (uint32_t index : {0u, plan.frames / 2, plan.frames - 1}) {
        const MoviePicture picture = MovieBuilder::Picture(plan, index);
        const Packet& frame = decoded.frames[index];
        EXPECT_EQ(frame.Property("numplanes"), 3);
        // Luma and chroma are compared with separate sizes, as the chroma planes carry their own
        // width and height.
        const PlaneError y = ComparePlane(frame, 0, picture.y, picture.width, picture.height);
        const PlaneError cb =
            ComparePlane(frame, 1, picture.cb, picture.chromaWidth, picture.chromaHeight);
        const PlaneError cr =
            ComparePlane(frame, 2, picture.cr, picture.chromaWidth, picture.chromaHeight);
        // Within the codec's error: small on average, no stray region.
        for (const PlaneError& error : {y, cb, cr}) {
            EXPECT_LT(error.mean, 4.0) << "frame " << index;
            EXPECT_LT(error.largest, 64) << "frame " << index;
        }
    }
}

struct VariantCase {
    const char* name;
    MoviePlan plan;
};

} // namespace

TEST(OggDecoderTest, EachVariantGivesItsKindsInOrderAndEndsForGood)
{
    const VariantCase cases[] = {
        {"standard", MovieBuilder::Standard(50)},
        {"audio only", MovieBuilder::AudioOnly()},
        {"video only", MovieBuilder::VideoOnly()},
        {"short sound", MovieBuilder::ShortSound()},
        {"mono", MovieBuilder::Mono()},
        {"22050 Hz", MovieBuilder::LowRate()},
    };
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedMovie decoded = DecodeWhole(MovieBuilder::Encode(c.plan).bytes);
        EXPECT_EQ(decoded.result, Decoder::kEndOfData);
        // The expected mask has bit 1 for pictures and bit 2 for sound, so a plan with both gives
        // 3 and a sound-only plan gives 2.
        const int32_t kinds = (c.plan.frames > 0 ? 1 : 0) | (c.plan.soundFrames > 0 ? 2 : 0);
        EXPECT_EQ(decoded.kindsSeen, kinds);
        EXPECT_EQ(decoded.frames.size(), c.plan.frames);
        for (size_t i = 0; i < decoded.frames.size(); ++i) {
            // Frame i's granule time is the end of its display, (i + 1) / fps.
            EXPECT_EQ(decoded.frames[i].time, int64_t(i + 1) * 1000000 / c.plan.fps) << i;
            // Times are whole microseconds, cut by the integer division: at 25 fps frame 0 is at
            // 40000 and frame 1 at 80000. The first frame has no predecessor to compare with.
            if (i > 0) {
                EXPECT_GT(decoded.frames[i].time, decoded.frames[i - 1].time);
            }
        }
        if (c.plan.soundFrames > 0) {
            EXPECT_EQ(decoded.channels, static_cast<int32_t>(c.plan.channels));
            EXPECT_EQ(decoded.rate, static_cast<int32_t>(c.plan.rate));
            // Samples are counted per channel value, not per moment of sound, so a stereo plan
            // gives two for each sound frame.
            EXPECT_EQ(decoded.samples.size(), size_t{c.plan.soundFrames} * c.plan.channels);
        }
        // The sound decoded before a frame reaches the frame's time but for a page's worth: it
        // is drained as it comes, never held back behind the pictures.
        if (c.plan.frames > 0 && c.plan.soundFrames >= c.plan.rate * c.plan.frames / c.plan.fps) {
            // Only plans whose sound lasts at least as long as the pictures get here, because
            // shorter sound runs out and can't keep up with the later frames.
            for (size_t i = 0; i < decoded.frames.size(); ++i) {
                // Sound before a frame is turned into seconds by the rate alone, without the
                // channel count. At 25 fps frame 24 is at 1.0 s, so more than 0.25 s of sound must
                // have come first. For the earliest frames the bound is negative and no sound is
                // needed yet.
                const double sound = double(decoded.soundBeforeFrame[i]) / c.plan.rate;
                EXPECT_GT(sound, decoded.frames[i].time / 1e6 - 0.75) << "frame " << i;
            }
        }
    }
}

TEST(OggDecoderTest, EndOfDataIsAnsweredAgainAndAgain)
{
    MemoryMovie movie(MovieBuilder::Encode(MovieBuilder::Standard(5)).bytes);
    Decoder decoder(movie.Reader(), movie.Seeker());
    Packet packet;
    // The loop ends on any result other than kProduced, so the calls after it are what prove that
    // it was the end of the data.
    int produced = 0;
    while (decoder.DecodeNext(packet) == Decoder::kProduced) ++produced;
    // The plan has five pictures, so more than five packets means that sound was produced as well.
    EXPECT_GT(produced, 5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(decoder.DecodeNext(packet), Decoder::kEndOfData);
}

TEST(OggDecoderTest, SamplesBecomeSixteenBitsTruncatedAndClamped)
{
    // The scale is 32767 and the fraction is cut toward zero: 0.5 gives 16383.5 and so 16383, and
    // -0.5 gives -16383 where rounding down would give -16384. Full scale at -1.0 is -32767, so
    // -32768 is reached only by clamping. NaN and infinity have their own rows because C++ leaves
    // converting them straight to an integer undefined.
    const struct {
        float value;
        int16_t pcm;
    } cases[] = {
        {1.0f, 32767},
        {-1.0f, -32767},
        {0.5f, 16383},
        {-0.5f, -16383},
        {1.5f, 32767},
        {-1.5f, -32768},
        {0.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 32767},
        {-std::numeric_limits<float>::infinity(), -32768},
    };
    for (const auto& c : cases) EXPECT_EQ(oggdecoder::SampleToPcm(c.value), c.pcm) << c.value;

    // A tone louder than full scale decodes to samples pinned at both ends.
    MoviePlan loud = MovieBuilder::AudioOnly();
    // At 1.8 the peaks scale to about 58980 either way, well outside the 16-bit range.
    loud.amplitude = 1.8f;
    const DecodedMovie decoded = DecodeWhole(MovieBuilder::Encode(loud).bytes);
    // Guards the two dereferences below, since max_element on an empty range returns the end
    // iterator.
    ASSERT_FALSE(decoded.samples.empty());
    EXPECT_EQ(*std::max_element(decoded.samples.begin(), decoded.samples.end()), 32767);
    EXPECT_EQ(*std::min_element(decoded.samples.begin(), decoded.samples.end()), -32768);
}

TEST(OggDecoderTest, PlanesMatchTheEncodersPictures)
{
    const MoviePlan standard = MovieBuilder::Standard(10);
    ExpectPlanesMatch(standard, DecodeWhole(MovieBuilder::Encode(standard).bytes));
    // An odd picture at an offset inside a larger frame: only the picture comes out.
    const MoviePlan offset = MovieBuilder::Offset();
    // The picture is 37x29 inside a 64x48 frame, so a decoder giving out the whole frame would
    // already fail the size checks in ComparePlane.
    ExpectPlanesMatch(offset, DecodeWhole(MovieBuilder::Encode(offset).bytes));
}

TEST(OggDecoderTest, OpeningTellsTheStreams)
{
    MemoryMovie movie(MovieBuilder::Encode(MovieBuilder::Offset()).bytes);
    Decoder decoder(movie.Reader(), movie.Seeker());
    // The capture has to start before Open, which prints the lines. Video is announced on stdout
    // and sound on stderr, so each half of the test captures a different stream.
    testing::internal::CaptureStdout();
    decoder.Open();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Ogg logical stream 6d770001 is Theora 37x29 25.00 fps 4:2:0 video\n"
              "  Frame content is 64x48 with offset (5,3).\n");
    EXPECT_TRUE(decoder.HasVideo());
    EXPECT_FALSE(decoder.HasAudio());

    MemoryMovie sound(MovieBuilder::Encode(MovieBuilder::AudioOnly()).bytes);
    Decoder listener(sound.Reader(), sound.Seeker());
    testing::internal::CaptureStderr();
    listener.Open();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Ogg logical stream 6d770002 is Vorbis 2 channel 44100 Hz audio.\n");
}

TEST(OggDecoderTest, DamagedOrCutHeadersAnswerNoStreamWithTheirMessage)
{
    MoviePlan theora = MovieBuilder::Standard(5);
    theora.damage = MoviePlan::Damage::TheoraSetup;
    MoviePlan vorbis = MovieBuilder::Standard(5);
    vorbis.damage = MoviePlan::Damage::VorbisSetup;
    // An Ogg page starts with the letters "OggS", so one byte repeated 5000 times contains no page
    // at all.
    const std::vector<uint8_t> noise(5000, 0x5A);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"theora setup", MovieBuilder::Encode(theora).bytes,
         "Error parsing Theora stream headers; corrupt stream?\n"},
        {"vorbis setup", MovieBuilder::Encode(vorbis).bytes,
         "Error parsing Vorbis stream headers; corrupt stream?\n"},
        {"cut", MovieBuilder::CutHeaders(MovieBuilder::Encode(MovieBuilder::Standard(5))),
         "End of file while searching for codec headers.\n"},
        {"empty", {}, ""},
        {"noise", noise, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryMovie movie(c.bytes);
        Decoder decoder(movie.Reader(), movie.Seeker());
        Packet packet;
        testing::internal::CaptureStderr();
        // Stdout is captured too, only to keep stream announcements out of the test log; its text
        // is dropped.
        testing::internal::CaptureStdout();
        EXPECT_EQ(decoder.DecodeNext(packet), Decoder::kNoStream);
        testing::internal::GetCapturedStdout();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        // The failure must last: a second call may not start over and find a stream. Both kinds
        // are then denied even when only one codec's setup was damaged, so a bad sound header
        // costs the pictures too.
        EXPECT_EQ(decoder.DecodeNext(packet), Decoder::kNoStream);
        EXPECT_FALSE(decoder.HasVideo());
        EXPECT_FALSE(decoder.HasAudio());
    }
}

TEST(OggDecoderTest, RewindStartsTheSamePicturesAgain)
{
    MemoryMovie movie(MovieBuilder::Encode(MovieBuilder::Standard(10)).bytes);
    Decoder decoder(movie.Reader(), movie.Seeker());
    Packet packet;
    std::vector<int64_t> first;
    // The size is tested before decoding, so the loop stops right after the fourth picture, in the
    // middle of the movie, and Rewind is tried from there. Sound packets are decoded and passed
    // over.
    while (first.size() < 4 && decoder.DecodeNext(packet) == Decoder::kProduced)
        if (packet.kind == Packet::kVideo) first.push_back(packet.time);
    decoder.Rewind();
    std::vector<int64_t> again;
    while (again.size() < 4 && decoder.DecodeNext(packet) == Decoder::kProduced)
        if (packet.kind == Packet::kVideo) again.push_back(packet.time);
    EXPECT_EQ(again, first);
}

TEST(OggDecoderTest, WithoutCallbacksNothingIsFound)
{
    Decoder decoder(nullptr, nullptr);
    Packet packet;
    EXPECT_EQ(decoder.DecodeNext(packet), Decoder::kNoStream);
    // Nothing was opened, and Close is called twice, so it has to cope both with having nothing to
    // release and with being repeated.
    decoder.Close();
    decoder.Close();
}
