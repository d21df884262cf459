// Our movie builder writes the same bytes every time, so the sample cinematic never changes
// between builds; every variant of its command encodes; a plan's own sound replaces the tone and
// its own picture the bars.
#include "MovieBuilder/MovieBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(MovieBuilderTest, EncodesTheSameBytesEveryTime)
{
    const Movie first = MovieBuilder::Encode(MovieBuilder::Standard(10));
    const Movie second = MovieBuilder::Encode(MovieBuilder::Standard(10));
    ASSERT_GT(first.bytes.size(), first.headerBytes);
    EXPECT_EQ(first.bytes, second.bytes);
    EXPECT_EQ(first.headerBytes, second.headerBytes);
}

TEST(MovieBuilderTest, EveryVariantOfTheCommandEncodes)
{
    for (const char* name : {"standard", "audio-only", "video-only", "short-sound", "mono",
                             "low-rate", "offset", "cut", "corrupt"}) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(MovieBuilder::Variant(name, bytes)) << name;
        // Each begins with a page.
        ASSERT_GE(bytes.size(), 4u) << name;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OggS") << name;
    }
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(MovieBuilder::Variant("unknown", bytes));
}

// A plan's own sound replaces the tone on every channel and falls silent past its end; without
// one the channels keep their two tones. Either way the bytes differ from one another.
TEST(MovieBuilderTest, APlansOwnSoundTakesThePlaceOfTheTone)
{
    MoviePlan plan = MovieBuilder::AudioOnly();
    const float firstTone[2] = {MovieBuilder::SoundAt(plan, 7, 0),
                                MovieBuilder::SoundAt(plan, 7, 1)};
    EXPECT_EQ(firstTone[0], MovieBuilder::Tone(plan, 7, 0));
    EXPECT_NE(firstTone[0], firstTone[1]);
    const Movie toned = MovieBuilder::Encode(plan);

    plan.sound = {0.25f, -0.5f, 0.75f};
    for (uint32_t c = 0; c < plan.channels; ++c) {
        EXPECT_EQ(MovieBuilder::SoundAt(plan, 1, c), -0.5f) << c;
        EXPECT_EQ(MovieBuilder::SoundAt(plan, 3, c), 0.0f) << c;
        EXPECT_EQ(MovieBuilder::SoundAt(plan, plan.soundFrames - 1, c), 0.0f) << c;
    }
    const Movie own = MovieBuilder::Encode(plan);
    ASSERT_GT(own.bytes.size(), own.headerBytes);
    EXPECT_NE(own.bytes, toned.bytes);
}

// A plan's own picture takes the place of the bars, in studio-range Y'CbCr: black, white and the
// primaries land on their standard values, and each chroma sample is its 2 x 2 block's mean.
TEST(MovieBuilderTest, APlansOwnPictureTakesThePlaceOfTheBars)
{
    MoviePlan plan = MovieBuilder::VideoOnly();
    plan.pictureWidth = 4;
    plan.pictureHeight = 2;
    // Columns: black, white, red, blue; frame 1 is all white.
    static constexpr uint32_t kColumns[4] = {0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF};
    plan.colour = [](uint32_t index, uint32_t x, uint32_t) {
        return index == 1 ? 0xFFFFFFu : kColumns[x];
    };
    const MoviePicture first = MovieBuilder::Picture(plan, 0);
    ASSERT_EQ(first.y.size(), 8u);
    EXPECT_EQ(first.y[0], 16);
    EXPECT_EQ(first.y[1], 235);
    EXPECT_EQ(first.y[2], 81);
    EXPECT_EQ(first.y[7], 41);
    ASSERT_EQ(first.cb.size(), 2u);
    // Black and white mean grey; red and blue mean a purple.
    EXPECT_EQ(first.cb[0], 128);
    EXPECT_EQ(first.cr[0], 128);
    EXPECT_GT(first.cb[1], 128);
    EXPECT_GT(first.cr[1], 128);
    const MoviePicture second = MovieBuilder::Picture(plan, 1);
    EXPECT_EQ(second.y, std::vector<uint8_t>(8, 235));
    EXPECT_EQ(second.cb, std::vector<uint8_t>(2, 128));
    const Movie movie = MovieBuilder::Encode(plan);
    EXPECT_GT(movie.bytes.size(), movie.headerBytes);
}
