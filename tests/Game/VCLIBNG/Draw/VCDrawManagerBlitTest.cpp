// Blits, fills, strips, outlines and thick lines through the GPU programs, read back:
// copies and colour keys exactly, blends within one step of each channel.
#include "support/DrawTestSupport.h"

#include <array>
#include <cmath>

namespace {

// RGB565 values: five bits of red, six of green, five of blue. kKey is green 62, one step below
// kGreen at 63, so a key test that is loose by a single step would show. The tests rely on it as
// the key of surfaces for which they have not called SetColorKey.
constexpr std::uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF,
                        kKey = 0x07C0;
// Red 16, green 32 and blue 16 sit near the middle of each channel, so blends towards black and
// towards white both move visibly away from it.
constexpr std::uint16_t kGrey = 0x8410;

using BlitTest = DrawManagerTest;

// The cast keeps the low 16 bits. Neighbours differ by 1237 along x and 31337 along y, so a copy
// that is off by one row or column fails the comparison.
std::uint16_t Pattern(int x, int y) { return static_cast<std::uint16_t>(x * 1237 + y * 31337 + 1); }

TEST_F(BlitTest, OpaqueBlitsCopyRectanglesExactly)
{
    const VCSurfaceId source = manager->CreateSurface(40, 30, 0);
    const VCSurfaceId destination = MakeFilled(50, 40, kGrey);
    Write(source, Pattern);
    const VCGeoBoundingBox2D from(3.9f, 2.2f, 13.5f, 9.0f); // truncated to (3, 2)-(13, 9)
    const VCGeoBoundingBox2D to(20, 10, 30, 17);
    ASSERT_TRUE(manager->Blit(source, &from, destination, &to, 0));
    const std::vector<std::uint16_t> out = Read(destination);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const bool inside = x >= 20 && x < 30 && y >= 10 && y < 17;
            // The offset is the distance between the truncated corners, 20 - 3 = 17 and 10 - 2 =
            // 8: destination (20, 10) must hold source (3, 2). Pixels around the rectangle are
            // compared too, so a blit that spills over also fails.
            ASSERT_EQ(out[y * 50 + x], inside ? Pattern(x - 17, y - 8) : kGrey) << x << "," << y;
        }
}

TEST_F(BlitTest, NullRectanglesStretchTheWholeSourceOverTheWholeDestination)
{
    const VCSurfaceId source = manager->CreateSurface(2, 2, 0);
    Write(source, [](int x, int y) {
        return std::array<std::uint16_t, 4>{kRed, kGreen, kBlue, kWhite}[y * 2 + x];
    });
    const VCSurfaceId destination = manager->CreateSurface(8, 6, 0);
    ASSERT_TRUE(manager->Blit(source, nullptr, destination, nullptr, 0));
    const std::vector<std::uint16_t> out = Read(destination);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // Each source pixel covers a block of 4 x 3. Destination (5, 4) gives (4 / 3) * 2 + 5
            // / 4 = 3, which is white. The exact comparison rules out filtering between
            // neighbouring colours.
            const std::uint16_t want =
                std::array<std::uint16_t, 4>{kRed, kGreen, kBlue, kWhite}[(y / 3) * 2 + x / 4];
            ASSERT_EQ(out[y * 8 + x], want) << x << "," << y;
        }
}

TEST_F(BlitTest, BlitRefusesEmptyRectanglesAndUnknownSurfaces)
{
    const VCSurfaceId source = MakeFilled(60, 60, kRed);
    const VCSurfaceId destination = MakeFilled(60, 60, kGrey);
    struct Case {
        const char* name;
        VCSurfaceId s, d;
        bool useSource, useDestination;
        VCGeoBoundingBox2D sr, dr;
    };
    // Emptiness is judged after truncation: 5.5 and 5.9 both become 5, so the second row has no
    // height.
    const Case cases[] = {
        {"zero-width source", source, destination, true, false, {10, 10, 10, 50}, {}},
        {"zero-height destination", source, destination, false, true, {}, {0, 5.5f, 20, 5.9f}},
        {"unknown source", 99, destination, false, false, {}, {}},
        {"unknown destination", source, 99, false, false, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(manager->Blit(c.s, c.useSource ? &c.sr : nullptr, c.d,
                                   c.useDestination ? &c.dr : nullptr, 0))
            << c.name;
    for (std::uint16_t p : Read(destination)) ASSERT_EQ(p, kGrey);
}

TEST_F(BlitTest, DestinationZeroIsTheBackBuffer)
{
    const VCSurfaceId source = MakeFilled(64, 48, kBlue);
    ASSERT_TRUE(manager->Blit(source, nullptr, 0, nullptr, 0));
    for (std::uint16_t p : Read(1)) ASSERT_EQ(p, kBlue);
}

TEST_F(BlitTest, ColourKeyedSourceLeavesKeyPixelsUntouched)
{
    const VCSurfaceId destination = manager->CreateSurface(16, 16, 0);
    Write(destination, Pattern);
    const VCSurfaceId allKey = MakeFilled(16, 16, kKey);
    ASSERT_TRUE(manager->Blit(allKey, nullptr, destination, nullptr, kVCBlitColorKey));
    std::vector<std::uint16_t> out = Read(destination);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(out[i], Pattern(i % 16, i / 16));

    // A checkerboard of key and near-key colours: only the exact key is skipped.
    const VCSurfaceId checker = manager->CreateSurface(16, 16, 0);
    // Cells with odd x + y hold the key. The others miss it by one step, in green (kKey + 0x20)
    // where x is a multiple of 3 and in blue (kKey + 1) elsewhere, so a tolerance in either
    // channel would drop them.
    auto cell = [](int x, int y) {
        return static_cast<std::uint16_t>((x + y) % 2 ? kKey
                                                      : (x % 3 == 0 ? kKey + 0x20 : kKey + 1));
    };
    Write(checker, cell);
    ASSERT_TRUE(manager->Blit(checker, nullptr, destination, nullptr, kVCBlitColorKey));
    out = Read(destination);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(out[y * 16 + x], (x + y) % 2 ? Pattern(x, y) : cell(x, y)) << x << "," << y;

    // Another key set on the source is the one that counts.
    ASSERT_TRUE(manager->SetColorKey(checker, kKey + 1));
    ASSERT_TRUE(manager->Blit(checker, nullptr, destination, nullptr, kVCBlitColorKey));
    out = Read(destination);
    EXPECT_EQ(out[0], kKey + 0x20);       // (0, 0): not the new key, drawn
    EXPECT_EQ(out[1 * 16 + 1], kKey + 1); // (1, 1): the new key, left as it was
    EXPECT_EQ(out[1], kKey);              // (1, 0): the old key is an ordinary colour now
}

TEST_F(BlitTest, CopySurfaceAtFullOpacityEqualsAnOpaqueBlit)
{
    const VCSurfaceId source = manager->CreateSurface(20, 10, 0);
    Write(source, Pattern);
    const VCSurfaceId viaCopy = MakeFilled(20, 10, kGrey);
    const VCSurfaceId viaBlit = MakeFilled(20, 10, kGrey);
    ASSERT_TRUE(manager->CopySurface(source, nullptr, viaCopy, nullptr, 100, 0));
    ASSERT_TRUE(manager->Blit(source, nullptr, viaBlit, nullptr, 0));
    EXPECT_EQ(Read(viaCopy), Read(viaBlit));
}

TEST_F(BlitTest, CopySurfaceBlendsByItsOpacity)
{
    const VCSurfaceId source = manager->CreateSurface(20, 10, 0);
    Write(source, Pattern);
    struct Case {
        std::uint16_t percent;
        float share;
    };
    // The shares follow the copy's integer arithmetic: 30 percent is (30 * 256) / 100 = 76 of 256
    // parts, and 75 percent is 192 of 256, exactly 0.75. At 0 percent the grey must survive.
    const Case cases[] = {{50, 0.5f}, {30, 76.0f / 256.0f}, {75, 0.75f}, {0, 0.0f}};
    for (const Case& c : cases) {
        const VCSurfaceId destination = MakeFilled(20, 10, kGrey);
        // An opaque blit just before, with the same program, must not leave blending off.
        ASSERT_TRUE(manager->Blit(source, nullptr, MakeFilled(20, 10, 0), nullptr, 0));
        ASSERT_TRUE(manager->CopySurface(source, nullptr, destination, nullptr, c.percent, 0));
        const std::vector<std::uint16_t> out = Read(destination);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_TRUE(Near565(out[y * 20 + x], Mix565(Pattern(x, y), kGrey, c.share)))
                    << c.percent << "% at " << x << "," << y;
    }
}

TEST_F(BlitTest, CopySurfaceRefusesMismatchedWholeSurfacesAndSkipsOnFlag0x800)
{
    const VCSurfaceId source = MakeFilled(20, 10, kRed);
    const VCSurfaceId other = MakeFilled(21, 10, kGrey);
    // Without rectangles the two surfaces must agree in size: 20 against 21 columns is refused,
    // whereas Blit would stretch the source.
    EXPECT_FALSE(manager->CopySurface(source, nullptr, other, nullptr, 100, 0));
    EXPECT_FALSE(manager->CopySurface(99, nullptr, other, nullptr, 100, 0));
    EXPECT_FALSE(manager->CopySurface(source, nullptr, 99, nullptr, 100, 0));

    const VCSurfaceId same = MakeFilled(20, 10, kGrey);
    // With this flag an unscaled copy reports success although nothing is drawn, so the return
    // value alone does not show whether pixels changed.
    EXPECT_TRUE(manager->CopySurface(source, nullptr, same, nullptr, 100, kVCBlitSkipUnscaled));
    EXPECT_EQ(Read(same)[0], kGrey);
    // A scaled copy is drawn even then.
    const VCGeoBoundingBox2D half(0, 0, 10, 5);
    const VCGeoBoundingBox2D whole(0, 0, 20, 10);
    EXPECT_TRUE(manager->CopySurface(source, &half, same, &whole, 100, kVCBlitSkipUnscaled));
    EXPECT_EQ(Read(same)[0], kRed);
    for (std::uint16_t p : Read(other)) ASSERT_EQ(p, kGrey);
}

TEST_F(BlitTest, BlitBlendedDrawsTintColouredPixelsAtItsPercentage)
{
    // Pixels of the tint colour are drawn at the blend's opacity, every other pixel opaquely;
    // the colour key still drops key pixels.
    const VCSurfaceId source = manager->CreateSurface(12, 4, 0);
    auto cell = [](int x, int) { return std::array<std::uint16_t, 3>{kBlue, kRed, kKey}[x % 3]; };
    Write(source, cell);
    struct Case {
        std::uint16_t percent;
        float share;
    };
    // The blend rounds differently from CopySurface: at 30 percent it uses 256 - (70 * 256) / 100
    // = 77 parts, where CopySurface uses 76.
    const Case cases[] = {{50, 0.5f}, {30, 77.0f / 256.0f}, {100, 1.0f}, {0, 0.0f}};
    for (const Case& c : cases) {
        const VCSurfaceId destination = MakeFilled(12, 4, kGreen);
        ASSERT_TRUE(manager->BlitBlended(source, nullptr, destination, nullptr, kBlue, c.percent,
                                         kVCBlitColorKey));
        const std::vector<std::uint16_t> out = Read(destination);
        for (int x = 0; x < 12; ++x) {
            // The columns repeat tint, red, key. Tint pixels are mixed and may be off by one step;
            // red must arrive exactly and key pixels must leave the green, whatever the
            // percentage. One row is checked, as the picture does not vary with y.
            if (x % 3 == 0)
                EXPECT_TRUE(Near565(out[x], Mix565(kBlue, kGreen, c.share)))
                    << c.percent << "% at " << x;
            else
                EXPECT_EQ(out[x], x % 3 == 1 ? kRed : kGreen) << c.percent << "% at " << x;
        }
    }
    const VCGeoBoundingBox2D empty(3, 0, 3, 4);
    EXPECT_FALSE(manager->BlitBlended(source, nullptr, source, &empty, kBlue, 50, 1));
    EXPECT_FALSE(manager->BlitBlended(99, nullptr, source, nullptr, kBlue, 50, 1));
}

TEST_F(BlitTest, AlphaSurfaceChannelsDriveTheOpacity)
{
    const VCSurfaceId source = MakeFilled(4, 1, kWhite);
    const VCSurfaceId alpha = manager->CreateSurface(4, 1, 0);
    // Blue levels 0, 31, 16, 31 and red levels 31, 0, 8, 31.
    Write(alpha, [](int x, int) {
        // The four pixels separate the channels: full red with no blue, the reverse, two different
        // partial levels (red 8, blue 16) and both full. Reading the wrong channel changes the
        // expected share of the first three.
        return std::array<std::uint16_t, 4>{0xF800, 0x001F, 0x4010, 0xF81F}[x];
    });
    struct Case {
        const char* name;
        std::uint32_t flags;
        float share[4];
        std::uint16_t color;
    };
    // A channel's level divided by 31 is the share of the source colour; inverting takes it from
    // one, so blue 16 gives 1 - 16/31 = 15/31. With kVCBlitBlackColor the white source is replaced
    // by black while the alpha still sets the share.
    const Case cases[] = {
        {"blue by default", 0, {0.0f, 1.0f, 16.0f / 31.0f, 1.0f}, kWhite},
        {"red", kVCBlitAlphaRed, {1.0f, 0.0f, 8.0f / 31.0f, 1.0f}, kWhite},
        {"red wins over blue",
         kVCBlitAlphaRed | kVCBlitAlphaBlue,
         {1.0f, 0.0f, 8.0f / 31.0f, 1.0f},
         kWhite},
        {"inverted blue",
         kVCBlitAlphaBlue | kVCBlitInvertAlpha,
         {1.0f, 0.0f, 15.0f / 31.0f, 0.0f},
         kWhite},
        {"black through blue",
         kVCBlitAlphaBlue | kVCBlitBlackColor,
         {0.0f, 1.0f, 16.0f / 31.0f, 1.0f},
         0},
    };
    for (const Case& c : cases) {
        const VCSurfaceId destination = MakeFilled(4, 1, kGrey);
        ASSERT_TRUE(
            manager->BlitWithAlphaSurface(source, nullptr, destination, nullptr, alpha, c.flags))
            << c.name;
        const std::vector<std::uint16_t> out = Read(destination);
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(Near565(out[x], Mix565(c.color, kGrey, c.share[x])))
                << c.name << " at " << x;
    }
    EXPECT_FALSE(manager->BlitWithAlphaSurface(source, nullptr, source, nullptr, 99, 0));
}

TEST_F(BlitTest, ShrinkingAlphaBlitReadsTwiceTheDestination)
{
    // 200 x 100 onto 50 x 25 reads only the source's top-left 100 x 50.
    const VCSurfaceId source = manager->CreateSurface(200, 100, 0);
    // The source is four times as wide and high as the destination rectangle, yet the blit steps
    // by two pixels, so anything read beyond column 99 or row 49 would show up as blue.
    Write(source, [](int x, int y) {
        return static_cast<std::uint16_t>(x < 100 && y < 50 ? kRed : kBlue);
    });
    // Blue is the default alpha channel, and at 31 it gives full opacity, so the colours can be
    // compared exactly.
    const VCSurfaceId alpha = MakeFilled(200, 100, kBlue);
    const VCSurfaceId destination = MakeFilled(60, 30, kGrey);
    const VCGeoBoundingBox2D to(0, 0, 50, 25);
    ASSERT_TRUE(manager->BlitWithAlphaSurface(source, nullptr, destination, &to, alpha, 0));
    const std::vector<std::uint16_t> out = Read(destination);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(out[y * 60 + x], x < 50 && y < 25 ? kRed : kGrey) << x << "," << y;
}

TEST_F(BlitTest, ClipRectsUsesTheScreenSizeAndMarksEmptyResults)
{
    VCGeoBoundingBox2D screen(-5, 0, 20, 10), companion(0, 0, 25, 10);
    EXPECT_TRUE(manager->ClipRects(screen, companion));
    EXPECT_EQ(screen.min.x, 0.0f);
    EXPECT_EQ(screen.max.x, 20.0f);
    EXPECT_EQ(companion.min.x, 5.0f);
    EXPECT_EQ(companion.max.x, 25.0f);
    EXPECT_TRUE(screen.IsValid());

    // Wholly off the 64 x 48 screen: empty, and a blit with it draws nothing.
    VCGeoBoundingBox2D off(70, 5, 90, 15), from(0, 0, 20, 10);
    // The manager returns true even when nothing is left, unlike VCBlitGeometry::ClipRects, which
    // returns false; callers have to look at IsValid. Here x2 is cut from 90 to 64, which lies
    // before x1 at 70, so both rectangles are emptied.
    EXPECT_TRUE(manager->ClipRects(off, from));
    EXPECT_FALSE(off.IsValid());
    EXPECT_FALSE(from.IsValid());
    const VCSurfaceId source = MakeFilled(20, 10, kRed);
    manager->Fill(1, nullptr, kGrey, 0);
    EXPECT_FALSE(manager->Blit(source, &from, 0, &off, 0));
    for (std::uint16_t p : Read(1)) ASSERT_EQ(p, kGrey);
}

TEST_F(BlitTest, FillCoversItsRectangleOrTheWholeSurface)
{
    const VCSurfaceId id = MakeFilled(20, 12, kGrey);
    const VCGeoBoundingBox2D area(2.7f, 3, 10, 8.9f);
    ASSERT_TRUE(manager->Fill(id, &area, kRed, 0));
    std::vector<std::uint16_t> out = Read(id);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(out[y * 20 + x], x >= 2 && x < 10 && y >= 3 && y < 8 ? kRed : kGrey)
                << x << "," << y;

    const VCGeoBoundingBox2D empty(5, 5, 5.5f, 9);
    EXPECT_FALSE(manager->Fill(id, &empty, kBlue, 0));
    EXPECT_FALSE(manager->Fill(99, nullptr, kBlue, 0));
    ASSERT_TRUE(manager->Fill(id, nullptr, 0x1234, 0));
    for (std::uint16_t p : Read(id)) ASSERT_EQ(p, 0x1234);
}

TEST_F(BlitTest, FillStripDrawsLongStripsInParts)
{
    const VCSurfaceId id = MakeFilled(64, 16, 0);
    // 300 points zig-zagging along a band from x 0 to 59.8: beyond one buffer of 128 points.
    CursorList<VCGeoPoint2D> points;
    for (int k = 0; k < 150; ++k) {
        // Alternating between y 2 and y 12 makes each point after the second close another
        // triangle of the band. The points do not fit one buffer, so the strip is drawn in parts,
        // and a gap at a joint would leave black pixels inside the band.
        points.AddTail(VCGeoPoint2D(k * 0.4f, 2.0f));
        points.AddTail(VCGeoPoint2D(k * 0.4f, 12.0f));
    }
    // Factor 2 keeps the coordinates as given, since factor 4 doubles them. The colour is 24-bit
    // RGB here, so 0xFF0000 comes back as kRed in RGB565.
    ASSERT_TRUE(manager->FillStrip(0, id, points, 2, 0, 0, 0xFF0000, 255));
    const std::vector<std::uint16_t> out = Read(id);
    for (int y = 3; y < 11; ++y)
        for (int x = 1; x < 59; ++x) ASSERT_EQ(out[y * 64 + x], kRed) << x << "," << y;
    for (int x = 0; x < 64; ++x) {
        EXPECT_EQ(out[0 * 64 + x], 0) << x;
        EXPECT_EQ(out[14 * 64 + x], 0) << x;
    }
    // The last pair sits at 149 * 0.4 = 59.6, so column 62 lies beyond the end of the strip.
    for (int y = 0; y < 16; ++y) EXPECT_EQ(out[y * 64 + 62], 0) << y;
}

TEST_F(BlitTest, FillStripScalesAboutItsOriginAndBlends)
{
    const VCSurfaceId id = MakeFilled(32, 32, kGrey);
    CursorList<VCGeoPoint2D> quad;
    // The corners go top left, top right, bottom left, bottom right: a strip's two triangles share
    // the middle pair, and perimeter order would leave part of the square open.
    for (const VCGeoPoint2D& p :
         {VCGeoPoint2D(12, 12), VCGeoPoint2D(22, 12), VCGeoPoint2D(12, 22), VCGeoPoint2D(22, 22)})
        quad.AddTail(p);
    // Factor 4 doubles the coordinates after moving the origin (10, 10) to (0, 0).
    ASSERT_TRUE(manager->FillStrip(0, id, quad, 4, 10, 10, 0x0000FF, 128));
    const std::vector<std::uint16_t> out = Read(id);
    // The square runs from (12 - 10) * 2 = 4 to (22 - 10) * 2 = 24. Pixel 10 would be missed
    // without the move and 23 without the doubling, while 2 and 25 must stay outside.
    EXPECT_TRUE(Near565(out[10 * 32 + 10], Mix565(kBlue, kGrey, 128.0f / 255.0f)));
    EXPECT_TRUE(Near565(out[23 * 32 + 23], Mix565(kBlue, kGrey, 128.0f / 255.0f)));
    EXPECT_EQ(out[2 * 32 + 2], kGrey);
    EXPECT_EQ(out[25 * 32 + 25], kGrey);
    EXPECT_FALSE(manager->FillStrip(0, 99, quad, 4, 10, 10, 0x0000FF, 128));
}

TEST_F(BlitTest, LinesAndRectanglesOutlineWithoutFilling)
{
    const VCSurfaceId id = MakeFilled(32, 32, 0);
    // Half coordinates put the line through the centres of pixel row 20, which keeps the result
    // clear of a choice between two rows.
    ASSERT_TRUE(manager->DrawLine(id, VCGeoPoint2D(2, 20.5f), VCGeoPoint2D(30, 20.5f), kWhite));
    ASSERT_TRUE(manager->DrawRect(id, VCGeoBoundingBox2D(5.5f, 5.5f, 20.5f, 15.5f), kRed, 0));
    const std::vector<std::uint16_t> out = Read(id);
    for (int x = 4; x < 28; ++x) EXPECT_EQ(out[20 * 32 + x], kWhite) << x;
    for (int x = 7; x < 19; ++x) {
        EXPECT_EQ(out[5 * 32 + x], kRed) << x;
        EXPECT_EQ(out[15 * 32 + x], kRed) << x;
    }
    for (int y = 7; y < 14; ++y) {
        EXPECT_EQ(out[y * 32 + 5], kRed) << y;
        EXPECT_EQ(out[y * 32 + 20], kRed) << y;
        EXPECT_EQ(out[y * 32 + 12], 0) << y; // the inside stays empty
    }
    EXPECT_FALSE(manager->DrawLine(99, VCGeoPoint2D(0, 0), VCGeoPoint2D(5, 5), kWhite));
    EXPECT_FALSE(manager->DrawRect(99, VCGeoBoundingBox2D(0, 0, 5, 5), kWhite, 0));
}

TEST_F(BlitTest, ThickLineKeepsGpuDrawingAndClipsToTheSurface)
{
    const VCSurfaceId id = MakeFilled(16, 8, kGrey);
    // The GPU fill must be read back before the CPU draws over it.
    ASSERT_TRUE(
        manager->DrawThickLine(id, VCGeoPoint2D(-20, 3.5f), VCGeoPoint2D(40, 3.5f), 3, kRed));
    std::vector<std::uint16_t> out = Read(id);
    // Thickness 3 about y 3.5 covers rows 2 to 4. The end points at x -20 and 40 lie outside the
    // 16 columns, so the line has to be cut to the surface and still fill its rows from edge to
    // edge.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(out[y * 16 + x], y >= 2 && y <= 4 ? kRed : kGrey) << x << "," << y;

    // Seen by the GPU too, after the lazy upload.
    const VCSurfaceId copy = manager->CreateSurface(16, 8, 0);
    ASSERT_TRUE(manager->Blit(id, nullptr, copy, nullptr, 0));
    EXPECT_EQ(Read(copy), out);
}

TEST_F(BlitTest, ThickLineRefusesEqualPointsWithoutLocking)
{
    const VCSurfaceId id = manager->CreateSurface(16, 8, 0);
    EXPECT_FALSE(manager->DrawThickLine(id, VCGeoPoint2D(3, 3), VCGeoPoint2D(3, 3), 2, kRed));
    // An empty store and no dirty mark show that the refusal came before any pixels were fetched
    // for drawing on the CPU. Nothing may Read the surface before this, since a read would give it
    // a store.
    EXPECT_TRUE(manager->FindSurface(id)->pixels.empty());
    EXPECT_EQ(manager->FindSurface(id)->pixelsDirty, 0);
    // These two points differ and would make a line, so the refusal comes from the unknown id.
    EXPECT_FALSE(manager->DrawThickLine(99, VCGeoPoint2D(3, 3), VCGeoPoint2D(5, 3), 2, kRed));
}

} // namespace
