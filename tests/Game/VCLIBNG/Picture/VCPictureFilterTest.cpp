// Median filter, crop and scale: the documented examples plus references computed naively.
#include "support/PictureTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Sort key: the three channels, partly shortened, are added and divided by 3. In 565 green gives
// only its top four bits, so 0xFFFF has (31 + 15 + 31) / 3 = 25. In 555 red gives its top four and
// green loses its low bit, so 0xFFFF has (15 + 30 + 31) / 3 = 25.
uint32_t Key(uint32_t format, uint32_t p)
{
    return format == VCPicture::kFormatRGB565
               ? ((p >> 11) + ((p >> 7) & 0x0F) + (p & 0x1F)) / 3
               : (((p >> 11) & 0x0F) + ((p >> 5) & 0x1E) + (p & 0x1F)) / 3;
}

// The filter by its definition: gather the window row by row, zeros outside, sort stably.
std::vector<uint16_t> NaiveMedian(uint32_t format, const std::vector<uint16_t>& in, int w, int h,
                                  int ww, int wh)
{
    // Half sizes round down, so an even window shrinks to the next smaller odd one: 4 gives a = 1
    // and three columns, 2 gives a = 0 and one. A size of zero also leaves just the pixel itself.
    const int a = ww ? (ww - 1) / 2 : 0, b = wh ? (wh - 1) / 2 : 0;
    std::vector<uint16_t> out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::vector<uint16_t> window;
            for (int dy = -b; dy <= b; ++dy)
                for (int dx = -a; dx <= a; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    // Positions outside still add an entry, so each window has (2a + 1)(2b + 1)
                    // values, an odd number with one exact middle.
                    window.push_back(sx < 0 || sy < 0 || sx >= w || sy >= h ? 0 : in[sy * w + sx]);
                }
            // Different pixels can share a key, as 0x0001 and 0x0020 both have 0 in 565; the
            // gathering order then decides which of them lands in the middle.
            std::stable_sort(window.begin(), window.end(), [&](uint16_t l, uint16_t r) {
                return Key(format, l) < Key(format, r);
            });
            out[y * w + x] = window[window.size() / 2];
        }
    return out;
}

} // namespace

TEST(VCPictureMedian, LonePixelGoesAndFlatAreasKeepAllButCorners)
{
    std::vector<uint16_t> lone(7 * 5, 0x0000);
    // Row 2, column 3 is the centre. A 3 × 3 window holds the white pixel at most once, so at
    // least eight zeros sort before it and index 4 is zero.
    lone[2 * 7 + 3] = 0xFFFF;
    BuiltPicture picture;
    ASSERT_TRUE(picture.Set16(VCPicture::kFormatRGB565, 7, 5, lone));
    ASSERT_TRUE(picture.MedianFilter(3, 3));
    EXPECT_EQ(Pixels16(picture), std::vector<uint16_t>(7 * 5, 0x0000));

    // On one colour only the corners change: there five of the nine window pixels lie outside.
    BuiltPicture flat;
    ASSERT_TRUE(flat.Set16(VCPicture::kFormatRGB565, 5, 4, std::vector<uint16_t>(20, 0xFFFF)));
    ASSERT_TRUE(flat.MedianFilter(3, 3));
    std::vector<uint16_t> expected(20, 0xFFFF);
    // On an edge away from the corners only three of the nine lie outside, so index 4 still falls
    // on the colour.
    expected[0] = expected[4] = expected[15] = expected[19] = 0;
    EXPECT_EQ(Pixels16(flat), expected);
}

TEST(VCPictureMedian, MatchesStableSortDefinitionForEveryWindow)
{
    struct Case {
        uint32_t format;
        uint16_t width, height, windowWidth, windowHeight;
    };
    // Even and zero sizes included: the median is taken inside the window actually gathered.
    const Case cases[] = {
        {VCPicture::kFormatRGB565, 9, 7, 3, 3}, {VCPicture::kFormatRGB555, 9, 7, 3, 3},
        {VCPicture::kFormatRGB565, 8, 6, 5, 3}, {VCPicture::kFormatRGB565, 6, 8, 1, 5},
        {VCPicture::kFormatRGB565, 5, 5, 1, 1}, {VCPicture::kFormatRGB565, 6, 5, 2, 2},
        {VCPicture::kFormatRGB555, 6, 5, 4, 4}, {VCPicture::kFormatRGB565, 3, 2, 0, 0},
        {VCPicture::kFormatRGB565, 2, 2, 9, 9}, {VCPicture::kFormatRGB565, 1, 1, 3, 3},
    };
    Noise noise(7);
    for (const Case& c : cases) {
        // Few distinct values make equal keys common, so the stable order matters.
        std::vector<uint16_t> in = noise.Pixels(size_t(c.width) * c.height);
        // In both formats the first three values have key 0, while 0xFFFF and 0x7BEF have higher
        // ones (25 and 12 in 565). A filter that breaks ties differently can therefore return
        // another of the three.
        for (auto& p : in)
            p = std::array<uint16_t, 5>{0x0000, 0x0001, 0x0020, 0xFFFF, 0x7BEF}[p % 5];
        BuiltPicture picture;
        ASSERT_TRUE(picture.Set16(c.format, c.width, c.height, in));
        ASSERT_TRUE(picture.MedianFilter(c.windowWidth, c.windowHeight));
        EXPECT_EQ(Pixels16(picture),
                  NaiveMedian(c.format, in, c.width, c.height, c.windowWidth, c.windowHeight))
            << c.width << "x" << c.height << " window " << c.windowWidth << "x" << c.windowHeight;
    }
}

TEST(VCPictureMedian, OnlySixteenBitFormats)
{
    BuiltPicture picture;
    ASSERT_TRUE(picture.SetBytes(VCPicture::kFormatRGB24, 2, 1, {1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(picture.MedianFilter(3, 3));
    EXPECT_EQ(PixelBytes(picture), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    VCPicture empty;
    EXPECT_FALSE(empty.MedianFilter(3, 3));
}

TEST(VCPictureCrop, CopiesTheRectangleInEveryDepth)
{
    // 6 × 4 pictures whose bytes count up, so every byte tells where it came from.
    struct Case {
        uint32_t format;
        float x, y, w, h;
    };
    const Case cases[] = {
        {VCPicture::kFormatRGB565, 1, 1, 3, 2},         {VCPicture::kFormatRGB565, 0, 0, 6, 4},
        {VCPicture::kFormatRGB24, 2, 1, 4, 3},          {VCPicture::kFormatPalette8, 5, 3, 1, 1},
        {VCPicture::kFormat32, 1.9f, 0.5f, 2.7f, 3.2f},
    };
    for (const Case& c : cases) {
        const uint32_t bpp = VCPicture::BitsPerPixel(c.format) / 8;
        std::vector<uint8_t> bytes(6 * 4 * bpp);
        // Even at four bytes a pixel there are only 96 bytes, so the count never wraps and no two
        // are equal.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
        BuiltPicture picture;
        ASSERT_TRUE(picture.SetBytes(c.format, 6, 4, bytes));
        std::unique_ptr<VCPicture> cut = picture.Crop({c.x, c.y}, {c.w, c.h});
        ASSERT_TRUE(cut) << c.format;
        // Origin and size are each cut to whole pixels on their own: 1.9, 0.5, 2.7 and 3.2 become
        // column 1, row 0, width 2 and height 3. Cutting the right edge, 4.6, to 4 instead would
        // give a width of 3.
        const uint32_t x = uint32_t(c.x), y = uint32_t(c.y), w = uint32_t(c.w), h = uint32_t(c.h);
        EXPECT_EQ(cut->GetFormat(), c.format);
        EXPECT_EQ(cut->GetWidth(), w);
        EXPECT_EQ(cut->GetHeight(), h);
        EXPECT_EQ(cut->GetPitch(), w * bpp);
        EXPECT_EQ(cut->GetDataSize(), w * h * bpp);
        // The cut records the full size of the picture it came from, while the source's own value
        // stays at its default.
        EXPECT_EQ(cut->GetSourceSize(), VCGeoPoint2D(6.0f, 4.0f));
        EXPECT_EQ(picture.GetSourceSize(), VCGeoPoint2D());
        std::vector<uint8_t> expected;
        // In the 24-bit case row 1 starts at byte 18 and column 2 adds 6, so the first row
        // expected is bytes 24 to 35.
        for (uint32_t row = y; row < y + h; ++row)
            for (uint32_t i = x * bpp; i < (x + w) * bpp; ++i)
                expected.push_back(bytes[row * 6 * bpp + i]);
        EXPECT_EQ(PixelBytes(*cut), expected) << c.format;
    }
}

TEST(VCPictureCrop, RefusesRectanglesOutsideThePicture)
{
    BuiltPicture picture;
    ASSERT_TRUE(picture.Set16(VCPicture::kFormatRGB565, 6, 4, Gradient(6, 4)));
    // The limits hold for the floats as given, before they are cut to whole pixels: row 3.5 with
    // height 1 would fit as row 3, and -0.5 would become 0, yet both are refused. A width of 0.5
    // holds no whole pixel. Converting NaN or infinity to an integer is undefined in C++, so those
    // must be stopped first.
    const float bad[][4] = {
        {0, 0, 7, 4},   {0, 0, 6, 5},        {5, 0, 2, 1},    {0, 3.5f, 1, 1},
        {-1, 0, 2, 2},  {0, -0.5f, 2, 2},    {0, 0, 0, 2},    {0, 0, 2, 0},
        {NAN, 0, 1, 1}, {0, 0, INFINITY, 1}, {1e9f, 0, 1, 1}, {0, 0, 0.5f, 1},
    };
    for (const auto& r : bad)
        EXPECT_FALSE(picture.Crop({r[0], r[1]}, {r[2], r[3]}))
            << r[0] << "," << r[1] << " " << r[2] << "x" << r[3];
    VCPicture empty;
    EXPECT_FALSE(empty.Crop({0, 0}, {1, 1}));
}

namespace {

// Reference for averaging: each channel is summed over the block and divided by the pixel count,
// rounding down. The block must lie inside the picture and hold at least one pixel, or the
// division is by zero.
uint16_t BlockMean565(const std::vector<uint16_t>& in, uint32_t width, uint32_t x0, uint32_t y0,
                      uint32_t bw, uint32_t bh)
{
    uint32_t r = 0, g = 0, b = 0;
    for (uint32_t y = y0; y < y0 + bh; ++y)
        for (uint32_t x = x0; x < x0 + bw; ++x) {
            const uint32_t p = in[y * width + x];
            r += p >> 11;
            g += (p >> 5) & 0x3E;
            b += p & 0x1F;
        }
    const uint32_t n = bw * bh;
    // Each pixel adds an even green from 0 to 62, but the mean can be odd, so the low green bit
    // may come back: two of four pixels with green 2 give 4 / 4 = 1, which is 0x0020.
    return static_cast<uint16_t>(((r / n) << 11) | (((g / n) << 5) & 0x7FF) | ((b / n) & 0x1F));
}

} // namespace

TEST(VCPictureScale, ThumbnailAveragesFourByFourBlocks)
{
    Noise noise(11);
    const std::vector<uint16_t> in = noise.Pixels(640 * 480);
    BuiltPicture picture;
    ASSERT_TRUE(picture.Set16(VCPicture::kFormatRGB565, 640, 480, in));
    ASSERT_TRUE(picture.Scale({160, 120}, 1));
    EXPECT_EQ(picture.GetWidth(), 160);
    EXPECT_EQ(picture.GetHeight(), 120);
    EXPECT_EQ(picture.GetPitch(), 320u);
    ASSERT_EQ(picture.GetDataSize(), 160u * 120 * 2);
    const auto out = Pixels16(picture);
    for (uint32_t i = 0; i < 120; ++i)
        for (uint32_t j = 0; j < 160; ++j)
            ASSERT_EQ(out[i * 160 + j], BlockMean565(in, 640, j * 4, i * 4, 4, 4)) << j << "," << i;
}

TEST(VCPictureScale, ChannelMeansPerFormat)
{
    struct Case {
        uint32_t format;
        std::vector<uint16_t> block; // a 2 × 2 picture scaled to 1 × 1
        uint16_t expected;
    };
    // One red pixel in four gives 31 / 4 = 7, and 7 << 11 is 0x3800. In 555 three pure colours
    // give 7 each, packed as 0x1C00 + 0xE0 + 7 = 0x1CE7. The last case sets only the top bit,
    // which belongs to no 555 channel and must not reach the result.
    const Case cases[] = {
        // 565: green is summed without its low bit.
        {VCPicture::kFormatRGB565, {0xF800, 0x0000, 0x0000, 0x0000}, 0x3800},
        {VCPicture::kFormatRGB565, {0x0020, 0x0020, 0x0020, 0x0020}, 0x0000},
        {VCPicture::kFormatRGB565, {0x0040, 0x0040, 0x0000, 0x0000}, 0x0020},
        {VCPicture::kFormatRGB565, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 0xFFDF},
        {VCPicture::kFormatRGB555, {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF}, 0x7FFF},
        {VCPicture::kFormatRGB555, {0x7C00, 0x03E0, 0x001F, 0x0000}, 0x1CE7},
        {VCPicture::kFormatRGB555, {0x8000, 0x8000, 0x8000, 0x8000}, 0x0000},
    };
    for (const Case& c : cases) {
        BuiltPicture picture;
        ASSERT_TRUE(picture.Set16(c.format, 2, 2, c.block));
        ASSERT_TRUE(picture.Scale({1, 1}, 1));
        EXPECT_EQ(Pixels16(picture), std::vector<uint16_t>{c.expected}) << std::hex << c.block[0];
    }

    // A block of more pixels than 16-bit channel sums can hold still averages: 4096 × 31 would
    // wrap to give half the red.
    BuiltPicture wide;
    // The red sum is 126976; cut to 16 bits it would be 61440 and the mean 15 instead of 31.
    ASSERT_TRUE(wide.Set16(VCPicture::kFormatRGB565, 4096, 1, std::vector<uint16_t>(4096, 0xFFFF)));
    ASSERT_TRUE(wide.Scale({1, 1}, 1));
    EXPECT_EQ(Pixels16(wide), std::vector<uint16_t>{0xFFDF});
}

TEST(VCPictureScale, UnevenFactorsStayInsideAndUpscaleRepeats)
{
    // 5 × 3 to 2 × 2: fx 2.5, fy 1.5; blocks 2 × 1 at columns 0 and 2, rows 0 and 1.
    std::vector<uint16_t> in(15);
    for (uint32_t i = 0; i < 15; ++i) in[i] = static_cast<uint16_t>(i << 11);
    BuiltPicture picture;
    ASSERT_TRUE(picture.Set16(VCPicture::kFormatRGB565, 5, 3, in));
    // The width 2.9 is cut to 2. Block origins and sizes round down, so column 4 and row 2 enter
    // no block. Red holds the pixel's index, which makes the expected reds 0, 2, 5 and 7.
    ASSERT_TRUE(picture.Scale({2.9f, 2.0f}, 1));
    EXPECT_EQ(
        Pixels16(picture),
        (std::vector<uint16_t>{BlockMean565(in, 5, 0, 0, 2, 1), BlockMean565(in, 5, 2, 0, 2, 1),
                               BlockMean565(in, 5, 0, 1, 2, 1), BlockMean565(in, 5, 2, 1, 2, 1)}));

    BuiltPicture small;
    ASSERT_TRUE(small.Set16(VCPicture::kFormatRGB565, 2, 2, {1, 2, 3, 4}));
    // The factor is 0.5, less than a pixel, so each output pixel takes one source pixel and each
    // source pixel fills a 2 × 2 square.
    ASSERT_TRUE(small.Scale({4, 4}, 1));
    EXPECT_EQ(Pixels16(small),
              (std::vector<uint16_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));

    BuiltPicture nearest;
    ASSERT_TRUE(nearest.Set16(VCPicture::kFormatRGB565, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}));
    // Mode 0 takes the first pixel of each 2 × 2 block; averaging would give 3 and 5 instead of 1
    // and 3.
    ASSERT_TRUE(nearest.Scale({2, 1}, 0));
    EXPECT_EQ(Pixels16(nearest), (std::vector<uint16_t>{1, 3}));

    // Odd ratios whose float steps creep upwards never read past the last row or column.
    Noise noise(3);
    for (uint16_t size : {3, 7, 13, 29, 97}) {
        BuiltPicture odd;
        ASSERT_TRUE(odd.Set16(VCPicture::kFormatRGB565, 1000, 999, noise.Pixels(1000 * 999)));
        EXPECT_TRUE(odd.Scale({float(size), float(size + 1)}, 1)) << size;
    }
}

TEST(VCPictureScale, ACroppedPictureScalesWithinItsOwnPixels)
{
    BuiltPicture picture;
    ASSERT_TRUE(picture.Set16(VCPicture::kFormatRGB565, 64, 48, Gradient(64, 48)));
    std::unique_ptr<VCPicture> cut = picture.Crop({8, 8}, {40, 30});
    ASSERT_TRUE(cut);
    // Scale replaces the cut's pixels, so the reference needs a copy taken first. Blocks are 40 /
    // 10 = 4 wide and 30 / 15 = 2 high.
    const std::vector<uint16_t> before = Pixels16(*cut);
    ASSERT_TRUE(cut->Scale({10, 15}, 1));
    const auto out = Pixels16(*cut);
    ASSERT_EQ(out.size(), 150u);
    for (uint32_t i = 0; i < 15; ++i)
        for (uint32_t j = 0; j < 10; ++j)
            ASSERT_EQ(out[i * 10 + j], BlockMean565(before, 40, j * 4, i * 2, 4, 2));
}

TEST(VCPictureScale, RefusesOtherFormatsSizesAndModes)
{
    BuiltPicture rgb;
    ASSERT_TRUE(rgb.SetBytes(VCPicture::kFormatRGB24, 2, 1, {1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(rgb.Scale({1, 1}, 1));
    BuiltPicture picture;
    ASSERT_TRUE(picture.Set16(VCPicture::kFormatRGB565, 4, 4, Gradient(4, 4)));
    const auto before = Pixels16(picture);
    EXPECT_FALSE(picture.Scale({0, 4}, 1));
    EXPECT_FALSE(picture.Scale({4, 0.5f}, 1));
    EXPECT_FALSE(picture.Scale({NAN, 2}, 1));
    EXPECT_FALSE(picture.Scale({70000, 2}, 1));
    EXPECT_FALSE(picture.Scale({2, 2}, 2));
    // A refused call must leave size and pixels as they were, so one check after the last refusal
    // covers all five.
    EXPECT_EQ(picture.GetWidth(), 4);
    EXPECT_EQ(Pixels16(picture), before);
    VCPicture empty;
    EXPECT_FALSE(empty.Scale({1, 1}, 1));
}
