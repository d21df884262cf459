// Our movie builder writes the same bytes every time, so the sample cinematic never changes
// between builds; every variant of its command encodes.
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
