// Our movie builder writes the same bytes every time, so the sample cinematic never changes
// between builds; every variant of its command encodes; a plan's own sound replaces the tone.
#include "MovieBuilder/MovieBuilder.h"

#include <gtest/gtest.h>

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
