// Outlines of sectors and lines drawn on a real surface: every edge, the closing one included,
// relative to the view box and scaled; what lies outside the view leaves the surface untouched.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/DrawTestSupport.h"
#include "World/MWElevationLine.h"
#include "World/MWSector.h"

namespace {

constexpr uint16_t kColour = 0xFFFF;

class SectorOutline : public DrawManagerTest {
protected:
    void SetUp() override
    {
        DrawManagerTest::SetUp();
        surface = MakeFilled(64, 48, 0);
    }

    // Whether a pixel within one of (x, y) carries the colour: rasterisation may put a line on
    // either row or column next to its exact position.
    bool Lit(const std::vector<uint16_t>& pixels, int x, int y) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = std::clamp(x + dx, 0, 63);
                const int py = std::clamp(y + dy, 0, 47);
                if (pixels[static_cast<size_t>(py * 64 + px)] == kColour) return true;
            }
        return false;
    }

    VCSurfaceId surface = 0;
};

MWSector Rectangle(float x0, float y0, float x1, float y1)
{
    MWSector sector;
    for (VCGeoPoint2D corner :
         {VCGeoPoint2D(x0, y0), VCGeoPoint2D(x1, y0), VCGeoPoint2D(x1, y1), VCGeoPoint2D(x0, y1)})
        sector.AddPoint(corner);
    return sector;
}

} // namespace

TEST_F(SectorOutline, EveryEdgeIsDrawnRelativeToTheViewAndScaled)
{
    const VCGeoBoundingBox2D view(100, 100, 164, 148);
    const struct {
        const char* name;
        float scale;
        int left, top, right, bottom; // expected on the surface
    } cases[] = {
        {"unscaled", 1.0f, 10, 10, 50, 30},
        {"halved", 0.5f, 5, 5, 25, 15},
    };
    for (const auto& c : cases) {
        manager->Fill(surface, nullptr, 0, 0);
        Rectangle(110, 110, 150, 130).DrawOutline(*manager, surface, view, c.scale, kColour);
        const std::vector<uint16_t> pixels = Read(surface);
        const int midX = (c.left + c.right) / 2;
        const int midY = (c.top + c.bottom) / 2;
        EXPECT_TRUE(Lit(pixels, midX, c.top)) << c.name;
        EXPECT_TRUE(Lit(pixels, c.right, midY)) << c.name;
        EXPECT_TRUE(Lit(pixels, midX, c.bottom)) << c.name;
        EXPECT_TRUE(Lit(pixels, c.left, midY)) << c.name << ": the closing edge";
        EXPECT_FALSE(Lit(pixels, midX, midY)) << c.name << ": the inside stays clear";
    }
}

TEST_F(SectorOutline, NothingOutsideTheViewIsDrawn)
{
    const VCGeoBoundingBox2D view(100, 100, 164, 148);
    Rectangle(300, 300, 340, 320).DrawOutline(*manager, surface, view, 1.0f, kColour);
    MWElevationLine line;
    line.p0 = {0, 0};
    line.p1 = {90, 40};
    line.DrawDebug(*manager, surface, view, 1.0f, kColour);
    const std::vector<uint16_t> pixels = Read(surface);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kColour), 0);
}

TEST_F(SectorOutline, AnElevationLineIsDrawnThreeTimes)
{
    const VCGeoBoundingBox2D view(0, 0, 64, 48);
    MWElevationLine line;
    line.p0 = {10, 20.5f};
    line.p1 = {50, 20.5f};
    line.DrawDebug(*manager, surface, view, 1.0f, kColour);
    const std::vector<uint16_t> pixels = Read(surface);
    int rows = 0;
    for (int y = 15; y < 26; ++y) rows += pixels[static_cast<size_t>(y * 64 + 30)] == kColour;
    EXPECT_EQ(rows, 3) << "the line and its copies one below and one above";
}
