// The picture encoder's line format, byte for byte.
#include "SpriteBuilder/SpritePictureEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks the encoder's output as 16-bit words. Each line is coded as its first and last visible
// column followed by the pixels between them, and a line with nothing visible as two 0xFFFF words.
// A second test checks the ten-byte header placed before the same data.
constexpr uint16_t K = SpritePictureEncoder::kColourKey;

// Joins bytes in pairs, low byte first. An odd last byte would be dropped silently, so the table
// test checks for an even size separately.
std::vector<uint16_t> Words(const std::vector<uint8_t>& bytes)
{
    std::vector<uint16_t> words;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return words;
}

struct EncodeCase {
    const char* name;
    uint16_t width;
    uint16_t height;
    std::vector<uint16_t> pixels;
    std::vector<uint16_t> words;
};

// In the two-line case, {K, 7} gives columns 1 to 1 and the pixel 7, and {8, K} gives 0 to 0 and
// 8.
TEST(SpritePictureEncoderTest, CodesEachLineBetweenItsFirstAndLastVisibleColumn)
{
    const std::vector<EncodeCase> cases = {
        {"full line", 3, 1, {1, 2, 3}, {0, 2, 1, 2, 3}},
        {"empty line", 3, 1, {K, K, K}, {0xFFFF, 0xFFFF}},
        {"key inside the run stays", 4, 1, {K, 5, K, 6}, {1, 3, 5, K, 6}},
        {"placeholder is visible", 3, 1, {K, 0x001F, K}, {1, 1, 0x001F}},
        {"two lines", 2, 2, {K, 7, 8, K}, {1, 1, 7, 0, 0, 8}},
        {"missing pixels are transparent", 2, 2, {9}, {0, 0, 9, 0xFFFF, 0xFFFF}},
        {"zero height", 4, 0, {}, {}},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes =
            SpritePictureEncoder::Encode(c.width, c.height, c.pixels);
        EXPECT_EQ(bytes.size() % 2, 0u);
        EXPECT_EQ(Words(bytes), c.words);
    }
}

TEST(SpritePictureEncoderTest, HeaderCarriesLengthAndSize)
{
    const std::vector<uint16_t> pixels = {K, 0x1234, 0xABCD, K, K, K};
    const std::vector<uint8_t> bytes = SpritePictureEncoder::EncodeWithHeader(3, 2, pixels);
    const std::vector<uint8_t> data = SpritePictureEncoder::Encode(3, 2, pixels);
    // Stops here on a wrong size, since the iterators below reach ten bytes in.
    ASSERT_EQ(bytes.size(), 10 + data.size());
    const std::vector<uint16_t> header = Words({bytes.begin(), bytes.begin() + 10});
    // The length leaves out the header: four words for the first line and two for the empty one
    // make 12 bytes.
    EXPECT_EQ(header, (std::vector<uint16_t>{static_cast<uint16_t>(data.size()), 0, 3, 2, 0}));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), bytes.begin() + 10));
}

} // namespace
