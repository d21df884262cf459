// The anti-aliased thick line on a plain pixel array: exact bands, partial edges, diagonals,
// steep lines, widths below one pixel, lines crossing the edge and hostile input.
#include "VCLIBNG/Draw/VCThickLineRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr std::uint16_t kWhite = 0xFFFF;
constexpr std::uint16_t kHalfGrey = 0x7BEF; // white mixed over black with coverage 128

// A small black surface held in memory, seen through a viewport as a lock would give it.
struct Canvas {
    static constexpr std::uint16_t kWidth = 64, kHeight = 32;
    std::vector<std::uint16_t> store = std::vector<std::uint16_t>(kWidth * kHeight, 0);
    VCViewport view;
    Canvas()
    {
        view.width = kWidth;
        view.height = kHeight;
        view.pitch = kWidth * 2;
        view.bitsPerPixel = 16;
        view.pixels = store.data();
    }
    std::uint16_t At(int x, int y) const { return store[y * kWidth + x]; }
    // Coverage read back from the 6-bit green channel of white drawn over black (about +-4).
    int Coverage(int x, int y) const { return ((At(x, y) >> 5) & 0x3F) * 256 / 63; }
};

struct Rect {
    int x1, y1, x2, y2;
}; // inclusive pixel columns and rows

TEST(VCThickLineRasterizerTest, AxisAlignedBandsCoverWholePixelsExactly)
{
    struct Case {
        const char* name;
        float x1, y1, x2, y2, width;
        bool any;
        Rect filled;
    };
    const Case cases[] = {
        {"horizontal", 10, 5.5f, 20, 5.5f, 3, true, {10, 4, 20, 6}},
        {"horizontal drawn backwards", 20, 5.5f, 10, 5.5f, 3, true, {10, 4, 20, 6}},
        {"vertical", 5.5f, 2, 5.5f, 12, 1, true, {5, 2, 5, 12}},
        {"vertical wide", 5.5f, 12, 5.5f, 2, 3, true, {4, 2, 6, 12}},
        {"crossing the left edge", -10, 5.5f, 10, 5.5f, 3, true, {0, 4, 10, 6}},
        {"crossing the bottom edge", 5.5f, 25, 5.5f, 40, 1, true, {5, 25, 5, 31}},
        {"crossing the right edge", 50, 30.5f, 90, 30.5f, 5, true, {50, 28, 63, 31}},
        {"wholly outside", 100, 100, 200, 100, 3, false, {}},
        {"far away", -1e30f, 5.5f, -1e29f, 5.5f, 3, false, {}},
        {"wider than the surface", 10, 16, 20, 16, 1000, true, {10, 0, 20, 31}},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        EXPECT_TRUE(
            VCThickLineRasterizer::Draw(canvas.view, c.x1, c.y1, c.x2, c.y2, c.width, kWhite))
            << c.name;
        for (int y = 0; y < Canvas::kHeight; ++y)
            for (int x = 0; x < Canvas::kWidth; ++x) {
                const bool inside = c.any && x >= c.filled.x1 && x <= c.filled.x2 &&
                                    y >= c.filled.y1 && y <= c.filled.y2;
                ASSERT_EQ(canvas.At(x, y), inside ? kWhite : 0)
                    << c.name << " at " << x << "," << y;
            }
    }
}

TEST(VCThickLineRasterizerTest, EdgePixelsTakeTheirShareOfTheBand)
{
    struct Case {
        const char* name;
        float y, width;
        std::uint16_t row4, row5, row6;
    };
    const std::uint16_t quarter = VCThickLineRasterizer::Mix(0, kWhite, 64);
    const std::uint16_t threeQuarters = VCThickLineRasterizer::Mix(0, kWhite, 192);
    const Case cases[] = {
        {"width below one pixel", 5.5f, 0.5f, 0, kHalfGrey, 0},
        {"half-pixel edges", 5.5f, 2.0f, kHalfGrey, kWhite, kHalfGrey},
        {"edges a quarter into rows", 5.25f, 1.0f, quarter, threeQuarters, 0},
        {"narrow band inside one row", 5.5f, 0.25f, 0, VCThickLineRasterizer::Mix(0, kWhite, 64),
         0},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        ASSERT_TRUE(VCThickLineRasterizer::Draw(canvas.view, 10, c.y, 20, c.y, c.width, kWhite));
        for (int x = 10; x <= 20; ++x) {
            EXPECT_EQ(canvas.At(x, 4), c.row4) << c.name << " column " << x;
            EXPECT_EQ(canvas.At(x, 5), c.row5) << c.name << " column " << x;
            EXPECT_EQ(canvas.At(x, 6), c.row6) << c.name << " column " << x;
        }
        EXPECT_EQ(canvas.At(9, 5), 0) << c.name;
        EXPECT_EQ(canvas.At(21, 5), 0) << c.name;
    }
}

TEST(VCThickLineRasterizerTest, DiagonalIsSymmetricAboutItsCentre)
{
    // 45 degrees, 1.5 x sqrt(2) wide: the band spans 3 pixels across each row, so the pixel on
    // the line is full and its neighbours hold 7/8 and 1/8 of their area.
    Canvas canvas;
    ASSERT_TRUE(
        VCThickLineRasterizer::Draw(canvas.view, 10, 10, 20, 20, 1.5f * std::sqrt(2.0f), kWhite));
    for (int y = 0; y < Canvas::kHeight; ++y)
        for (int x = 0; x < Canvas::kWidth; ++x) {
            const int offset = x - y;
            if (y < 10 || y > 20 || offset < -2 || offset > 2) {
                ASSERT_EQ(canvas.At(x, y), 0) << x << "," << y;
                continue;
            }
            const int expected[] = {32, 224, 256, 224, 32};
            if (offset == 0)
                EXPECT_EQ(canvas.At(x, y), kWhite) << x << "," << y;
            else
                EXPECT_NEAR(canvas.Coverage(x, y), expected[offset + 2], 5) << x << "," << y;
        }
}

TEST(VCThickLineRasterizerTest, SteepLineCoversAboutOneWidthPerRow)
{
    // Walked row by row: each row holds a short run around the centre whose coverages add up
    // to the band's extent across the row (width over the cosine, here about 1.011 pixels).
    Canvas canvas;
    ASSERT_TRUE(VCThickLineRasterizer::Draw(canvas.view, 10.5f, 2, 13.5f, 22, 1.0f, kWhite));
    for (int y = 0; y < Canvas::kHeight; ++y) {
        int total = 0, first = -1, last = -1;
        for (int x = 0; x < Canvas::kWidth; ++x)
            if (canvas.At(x, y) != 0) {
                total += canvas.Coverage(x, y);
                if (first < 0) first = x;
                last = x;
            }
        if (y < 2 || y > 22) {
            EXPECT_EQ(first, -1) << "row " << y;
            continue;
        }
        const float centre = 10.5f + (y + 0.5f - 2.0f) * 0.15f;
        EXPECT_LE(first, static_cast<int>(centre)) << "row " << y;
        EXPECT_GE(last, static_cast<int>(centre)) << "row " << y;
        EXPECT_LE(last - first, 2) << "row " << y;
        EXPECT_NEAR(total, 259, 14) << "row " << y;
    }
}

TEST(VCThickLineRasterizerTest, RefusesEqualPointsAndNonFiniteInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x1, y1, x2, y2, width;
    };
    const Case cases[] = {
        {5, 5, 5, 5, 3},    {nan, 5, 10, 5, 3}, {5, 5, 10, inf, 3},
        {5, 5, 10, 5, nan}, {5, 5, 10, 5, inf},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        EXPECT_FALSE(
            VCThickLineRasterizer::Draw(canvas.view, c.x1, c.y1, c.x2, c.y2, c.width, kWhite));
        for (std::uint16_t p : canvas.store) ASSERT_EQ(p, 0);
    }
}

TEST(VCThickLineRasterizerTest, AreaAndMixArithmetic)
{
    struct Area {
        double f0, f1, row, area;
    };
    const Area areas[] = {
        {5.5, 5.5, 5, 0.5},   {5.25, 5.25, 5, 0.25}, {5.0, 6.0, 5, 0.5},  // triangle across the row
        {4.5, 5.5, 5, 0.125}, {5.5, 6.5, 5, 0.875},                       // split at a row boundary
        {7.0, 8.0, 5, 1.0},   {2.0, 3.0, 5, 0.0},    {6.0, 4.0, 5, 0.25}, // leaves the row halfway
    };
    for (const Area& a : areas)
        EXPECT_NEAR(VCThickLineRasterizer::AreaBefore(a.f0, a.f1, a.row), a.area, 1e-12)
            << a.f0 << " " << a.f1 << " " << a.row;

    struct MixCase {
        std::uint16_t old, color;
        std::int32_t a;
        std::uint16_t out;
    };
    const MixCase mixes[] = {
        {0x0000, 0xFFFF, 128, kHalfGrey}, {0x1234, 0xFFFF, 256, 0xFFFF},
        {0x1234, 0xFFFF, 0, 0x1234},      {0xF800, 0x001F, 128, 0x780F},
        {0x07E0, 0x0000, 64, 0x05E0},
    };
    for (const MixCase& m : mixes)
        EXPECT_EQ(VCThickLineRasterizer::Mix(m.old, m.color, m.a), m.out)
            << std::hex << m.old << " " << m.color;
}

} // namespace
