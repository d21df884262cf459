// Decoding coded pictures into memory viewports, the load transforms and the coding of a
// surface's picture, with pictures made by our sprite builder's encoder.
#include "Elements/MWFramePicture.h"
#include "SpriteBuilder/SpritePictureEncoder.h"
#include "support/Elements/MemoryViewportSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using frametest::BytesOfWords;
using frametest::kKey;
using frametest::MemoryViewport;
using frametest::Words;
using Mode = MWFramePicture::DecodeMode;
constexpr uint16_t P = MWFramePicture::kTintPlaceholder;
// As both words of a line header, this marks a line without pixels.
constexpr uint16_t F = 0xFFFF;

// One decoding case. A coded line is its first column, its last column and then the pixels from
// first to last inclusive: 0, 1, 1, 2 puts colours 1 and 2 into columns 0 and 1. Columns of the
// picture outside that run become the key.
struct DecodeCase {
    const char* name;
    uint16_t width, height; // the picture
    uint16_t viewWidth, viewHeight, stride;
    std::vector<uint16_t> data; // coded, as u16 words
    Mode mode;
    std::vector<uint16_t> want; // the visible viewport pixels; 0xDEAD where nothing was written
};

TEST(MWFramePictureTest, DecodeTable)
{
    constexpr uint16_t D = 0xDEAD;
    const std::vector<DecodeCase> cases = {
        {"full lines", 2, 2, 2, 2, 2, {0, 1, 1, 2, 0, 1, 3, 4}, Mode::Copy, {1, 2, 3, 4}},
        {"empty lines",
         3,
         2,
         3,
         2,
         3,
         {F, F, F, F},
         Mode::Copy,
         {kKey, kKey, kKey, kKey, kKey, kKey}},
        {"partial lines",
         4,
         2,
         4,
         2,
         4,
         {1, 2, 5, 6, 0, 0, 7},
         Mode::Copy,
         {kKey, 5, 6, kKey, 7, kKey, kKey, kKey}},
        {"last below first carries nothing",
         3,
         2,
         3,
         2,
         3,
         {2, 1, 0, 0, 9},
         Mode::Copy,
         {kKey, kKey, kKey, 9, kKey, kKey}},
        {"pitch wider than the picture",
         2,
         2,
         2,
         2,
         5,
         {0, 1, 1, 2, 1, 1, 3},
         Mode::Copy,
         {1, 2, kKey, 3}},
        {"picture narrower than the viewport",
         2,
         1,
         4,
         2,
         4,
         {0, 1, 1, 2},
         Mode::Copy,
         {1, 2, D, D, D, D, D, D}},
        {"picture wider and higher than the viewport",
         4,
         3,
         2,
         2,
         2,
         {0, 3, 1, 2, 3, 4, 1, 3, 5, 6, 7, 0, 0, 8},
         Mode::Copy,
         {1, 2, kKey, 5}},
        {"run past the picture width is cut",
         2,
         1,
         3,
         1,
         3,
         {1, 2, 1, 2},
         Mode::Copy,
         {kKey, 1, D}},
        {"data ends inside a line",
         3,
         2,
         3,
         2,
         3,
         {0, 2, 1, 2},
         Mode::Copy,
         {1, 2, kKey, kKey, kKey, kKey}},
        {"data ends inside a header",
         2,
         2,
         2,
         2,
         2,
         {0, 1, 1, 2, 0},
         Mode::Copy,
         {1, 2, kKey, kKey}},
        {"silhouette keeps key and placeholder",
         4,
         1,
         4,
         1,
         4,
         {0, 3, 5, kKey, P, 6},
         Mode::Silhouette,
         {0x1234, kKey, P, 0x1234}},
        {"dark placeholders",
         3,
         1,
         3,
         1,
         3,
         {0, 2, P, 5, kKey},
         Mode::DarkPlaceholders,
         {0, 5, kKey}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryViewport view(c.viewWidth, c.viewHeight, c.stride);
        const std::vector<uint8_t> data = BytesOfWords(c.data);
        // 0x1234 is the silhouette colour; the other modes ignore it.
        MWFramePicture::Decode(view.viewport, data, c.width, c.height, c.mode, 0x1234);
        EXPECT_EQ(view.Visible(), c.want);
        // Columns past the width in a wider pitch are never written.
        for (size_t y = 0; y < c.viewHeight; ++y)
            for (size_t x = c.viewWidth; x < c.stride; ++x) EXPECT_EQ(view.At(x, y), D);
    }
}

TEST(MWFramePictureTest, EncoderPicturesDecodeBackExactly)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        const uint16_t width = static_cast<uint16_t>(1 + random() % 40);
        const uint16_t height = static_cast<uint16_t>(1 + random() % 30);
        std::vector<uint16_t> pixels(size_t(width) * height);
        // About a third of the pixels are the key, so lines begin, end and break off at varied
        // columns.
        for (uint16_t& p : pixels) p = random() % 3 == 0 ? kKey : static_cast<uint16_t>(random());
        const std::vector<uint8_t> data = SpritePictureEncoder::Encode(width, height, pixels);
        // The stride is 3 pixels wider than the picture, so stepping by width instead of pitch
        // would shift the lines.
        MemoryViewport view(width, height, static_cast<uint16_t>(width + 3));
        MWFramePicture::Decode(view.viewport, data, width, height, Mode::Copy);
        ASSERT_EQ(view.Visible(), pixels);
    }
}

// There are no expectations here: the test passes if the calls stay inside their buffers. Sizes
// may be zero and data may have an odd length, so a line can end in the middle of a word.
TEST(MWFramePictureTest, HostileDataNeverReadsOrWritesOutside)
{
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        // Exact-size buffers, so that ASan sees any overrun.
        std::vector<uint8_t> data(random() % 64);
        // Bytes of 0xFF make empty-line markers and huge columns; values from 0 to 8 make headers
        // that fit small pictures.
        for (uint8_t& b : data) b = static_cast<uint8_t>(random() % 4 == 0 ? 0xFF : random() % 9);
        const uint16_t width = static_cast<uint16_t>(random() % 12);
        const uint16_t height = static_cast<uint16_t>(random() % 12);
        MemoryViewport view(static_cast<uint16_t>(random() % 8),
                            static_cast<uint16_t>(random() % 8));
        // Decoding comes first because Darken and ApplyTint change the data in place.
        for (Mode mode : {Mode::Copy, Mode::Silhouette, Mode::DarkPlaceholders})
            MWFramePicture::Decode(view.viewport, data, width, height, mode, 1);
        MWFramePicture::Darken(data, height, 50);
        MWFramePicture::ApplyTint(data, height, 3);
    }
}

struct TransformCase {
    const char* name;
    uint16_t tint;
    std::vector<uint16_t> before, after;
};

TEST(MWFramePictureTest, TintTable)
{
    // Only pixels may change, never the column words. In the first case the placeholder takes the
    // tint, while the pixel already equal to it moves to 0x8411. In the last, F, F and the
    // reversed 3, 2 carry no pixels, so the next header follows at once.
    const std::vector<TransformCase> cases = {
        {"placeholder becomes the tint",
         0x8410,
         {0, 2, P, kKey, 0x8410},
         {0, 2, 0x8410, kKey, 0x8411}},
        {"tint 0x001F leaves placeholders at 0x0020", P, {0, 1, P}, {0, 1, 0x0020}},
        {"empty and reversed lines are skipped",
         0x1111,
         {F, F, 3, 2, 0, 0, P},
         {F, F, 3, 2, 0, 0, 0x1111}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data = BytesOfWords(c.before);
        // The first two cases hold one line but are given a height of 3, so the walk must also
        // stop where the data ends.
        MWFramePicture::ApplyTint(data, 3, c.tint);
        EXPECT_EQ(Words(data), c.after);
    }
}

TEST(MWFramePictureTest, DarkeningTable)
{
    // Red 20, green 40 (upper five bits 20), blue 10; white; key and placeholder.
    const uint16_t colour = (20 << 11) | (40 << 5) | 10;
    const std::vector<uint16_t> line = {0, 3, colour, 0xFFFF, kKey, P};
    // Packs green as five bits above a zero low bit, since darkening drops the lowest green bit.
    // Even at 100 percent, white 0xFFFF therefore becomes 0xFFDF.
    const auto pixel = [](uint32_t r, uint32_t g5, uint32_t b) {
        return static_cast<uint16_t>(r << 11 | g5 << 6 | b);
    };
    // Channels scale by percentage / 100, rounded down: 31 at 50 percent gives 15. At 200 percent
    // red 20 would be 40 and stops at 31, while blue 10 reaches 20.
    const struct {
        uint32_t percentage;
        uint16_t colour, white;
    } cases[] = {
        {0, 0, 0},
        {50, pixel(10, 10, 5), pixel(15, 15, 15)},
        {100, pixel(20, 20, 10), pixel(31, 31, 31)},
        // Above 100 every channel saturates inside its own field.
        {200, pixel(31, 31, 20), pixel(31, 31, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percentage);
        std::vector<uint8_t> data = BytesOfWords(line);
        MWFramePicture::Darken(data, 1, c.percentage);
        EXPECT_EQ(Words(data), (std::vector<uint16_t>{0, 3, c.colour, c.white, kKey, P}));
    }
}

TEST(MWFramePictureTest, CropAndEncodeOfASurfacePicture)
{
    MemoryViewport view(6, 5, 8, kKey);
    view.At(2, 1) = 0x1111;
    view.At(4, 1) = 0x2222;
    view.At(3, 3) = P;
    uint16_t x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(MWFramePicture::FindCrop(view.viewport, x, y, width, height));
    // The coloured pixels span columns 2 to 4 and rows 1 to 3, which gives a 3 x 3 crop at (2, 1).
    // The placeholder counts as content.
    EXPECT_EQ((std::vector<uint16_t>{x, y, width, height}), (std::vector<uint16_t>{2, 1, 3, 3}));
    // Columns are relative to the crop, so the pixel at x 3 is coded as column 1. A key between
    // two colours is stored as a pixel, while the row of nothing but key becomes F, F.
    EXPECT_EQ(Words(MWFramePicture::Encode(view.viewport, x, y, width, height)),
              (std::vector<uint16_t>{0, 2, 0x1111, kKey, 0x2222, F, F, 1, 1, P}));

    MemoryViewport empty(3, 3, 3, kKey);
    // With nothing but the key there is no rectangle to report, so the result is false and callers
    // must check it before encoding.
    EXPECT_FALSE(MWFramePicture::FindCrop(empty.viewport, x, y, width, height));
}

} // namespace
