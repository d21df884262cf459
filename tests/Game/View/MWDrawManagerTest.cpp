// Ground shapes: rings written pixel by pixel into a viewport (checked on a buffer of our own)
// and filled polygons through the GPU strip fill, read back.
#include "support/DrawTestSupport.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "VCLIBNG/Draw/VCViewport.h"
#include "View/MWDrawManager.h"

namespace {

constexpr std::uint16_t kRing = 0xFFFF;
constexpr std::uint16_t kGrey = 0x8410;

// A viewport over a buffer of our own, every pixel 0.
struct Canvas {
    Canvas(std::uint16_t w, std::uint16_t h) : pixels(static_cast<size_t>(w) * h, 0)
    {
        viewport.width = w;
        viewport.height = h;
        viewport.pitch = w * 2u;
        viewport.bitsPerPixel = 16;
        viewport.pixels = pixels.data();
    }
    std::set<std::pair<int, int>> Lit() const
    {
        std::set<std::pair<int, int>> lit;
        for (int y = 0; y < viewport.height; ++y)
            for (int x = 0; x < viewport.width; ++x)
                if (pixels[static_cast<size_t>(y) * viewport.width + x] != 0) lit.insert({x, y});
        return lit;
    }
    std::vector<std::uint16_t> pixels;
    VCViewport viewport;
};

// Rings of a radius at a zoom round the level point (100, 100) with the view at (100 - cx / zoom,
// ...), so that the centre lands on the screen pixel (cx, cy).
std::set<std::pair<int, int>> Ring(std::uint16_t radius, float zoom, float cx, float cy,
                                   std::uint16_t w = 200, std::uint16_t h = 160)
{
    MWDrawManager shapes;
    shapes.SetUp(0, zoom, VCGeoBoundingBox2D(100.0f - cx / zoom, 100.0f - cy / zoom, 400, 400));
    Canvas canvas(w, h);
    shapes.DrawEllipse(canvas.viewport, VCGeoPoint2D(100, 100), radius, kRing);
    return canvas.Lit();
}

TEST(MWDrawManagerRing, RadiiFollowTheZoomAndTheGroundsForeshortening)
{
    const struct {
        std::uint16_t radius;
        float zoom;
        int a;
        int b;
    } cases[] = {{0, 1.0f, 0, 0},  {1, 1.0f, 0, 0},    {5, 1.0f, 5, 2}, {20, 1.0f, 20, 11},
                 {5, 2.0f, 10, 5}, {20, 2.0f, 40, 22}, {5, 0.5f, 2, 1}, {20, 0.5f, 10, 5}};
    for (const auto& c : cases) {
        const auto lit = Ring(c.radius, c.zoom, 100, 80);
        ASSERT_FALSE(lit.empty()) << c.radius << " at " << c.zoom;
        int maxX = 0, maxY = 0;
        for (const auto& [x, y] : lit) {
            maxX = std::max(maxX, std::abs(x - 100));
            maxY = std::max(maxY, std::abs(y - 80));
            // Mirrored on both axes.
            EXPECT_EQ(lit.count(std::make_pair(200 - x, y)), 1u) << x << "," << y;
            EXPECT_EQ(lit.count(std::make_pair(x, 160 - y)), 1u) << x << "," << y;
            if (c.a >= 10) {
                const double u = double(x - 100) / c.a, v = double(y - 80) / (c.a * 0.57357645);
                EXPECT_NEAR(u * u + v * v, 1.0, 0.35) << x << "," << y;
            }
        }
        EXPECT_NEAR(maxX, c.a, 1) << c.radius << " at " << c.zoom;
        EXPECT_EQ(maxY, c.b) << c.radius << " at " << c.zoom;
    }
    // A circle is as high as wide.
    MWDrawManager shapes;
    shapes.SetUp(0, 1.0f, VCGeoBoundingBox2D(0, 0, 400, 400));
    Canvas canvas(64, 64);
    shapes.DrawCircle(canvas.viewport, VCGeoPoint2D(32, 32), 10, kRing);
    int maxY = 0;
    for (const auto& point : canvas.Lit()) maxY = std::max(maxY, std::abs(point.second - 32));
    EXPECT_EQ(maxY, 10);
}

TEST(MWDrawManagerRing, PixelsOutsideTheViewportAreSkippedOneByOne)
{
    // The same ring with its centre near the corner of a small viewport: exactly the part of
    // the whole ring that falls inside is drawn, nothing outside is written.
    const auto whole = Ring(20, 2.0f, 100, 80);
    const auto clipped = Ring(20, 2.0f, 10, 5, 60, 30);
    std::set<std::pair<int, int>> expected;
    for (const auto& [x, y] : whole) {
        const int cx = x - 90, cy = y - 75;
        if (cx >= 0 && cy >= 0 && cx < 60 && cy < 30) expected.insert({cx, cy});
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(clipped, expected);
    // Entirely off the viewport: nothing, and no write past the buffer (ASan).
    EXPECT_TRUE(Ring(20, 1.0f, -100, -100, 16, 16).empty());
    EXPECT_TRUE(Ring(20, 1.0f, 300, 300, 16, 16).empty());
}

// The ring's offsets are plotted as signed 16-bit values: a ring wider than that (at its zoom)
// does not fit and draws nothing, instead of pixels off the ring; a centre far off the screen
// draws nothing either, and no coordinate is converted out of its range (UBSan).
TEST(MWDrawManagerRing, RingsThatDoNotFitDrawNothing)
{
    const struct {
        const char* name;
        std::uint16_t radius;
        float zoom;
        float cx;
        bool drawn;
    } cases[] = {
        {"32767 at zoom 2", 32767, 2.0f, 100, false},
        {"65535 at zoom 1", 65535, 1.0f, 100, false},
        {"40000 at zoom 2", 40000, 2.0f, 100, false},
        {"32767 at zoom 1, all of it off the canvas", 32767, 1.0f, 100, false},
        {"20 at zoom 1 far to the right", 20, 1.0f, 3e9f, false},
        {"20 at zoom 1 far to the left", 20, 1.0f, -3e9f, false},
        {"20 at zoom 2", 20, 2.0f, 100, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!Ring(c.radius, c.zoom, c.cx, 80).empty(), c.drawn) << c.name;
}

using GroundFillTest = DrawManagerTest;

VCGeoPolygon2DList RegularPolygon(int corners, float cx, float cy, float radius)
{
    VCGeoPolygon2DList polygon;
    for (int k = 0; k < corners; ++k) {
        const double angle = 2.0 * M_PI * k / corners;
        polygon.AddPoint(VCGeoPoint2D(cx + radius * static_cast<float>(std::cos(angle)),
                                      cy + radius * static_cast<float>(std::sin(angle))));
    }
    return polygon;
}

TEST_F(GroundFillTest, PolygonsOfFiveAndMorePointsAreFilledWhole)
{
    const VCSurfaceId id = MakeFilled(64, 64, kGrey);
    MWDrawManager shapes(manager.get());
    shapes.SetUp(id, 1.0f, VCGeoBoundingBox2D(0, 0, 63, 63));
    for (int corners : {5, 6, 8}) {
        manager->Fill(id, nullptr, kGrey, 0);
        shapes.FillPolygon(RegularPolygon(corners, 32, 32, 20), 0xFF0000, 255, 0);
        const std::vector<std::uint16_t> out = Read(id);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32);
                // Inside the inscribed circle filled; outside the outline untouched.
                if (d < 20 * std::cos(M_PI / corners) - 1.5) {
                    ASSERT_EQ(out[y * 64 + x], 0xF800) << corners << ": " << x << "," << y;
                }
                if (d > 21.5) {
                    ASSERT_EQ(out[y * 64 + x], kGrey) << corners << ": " << x << "," << y;
                }
            }
    }
    // The boundary points as one strip, last point first, leave a hexagon's middle empty: the
    // fault the zigzag order mends.
    manager->Fill(id, nullptr, kGrey, 0);
    const VCGeoPolygon2DList hexagon = RegularPolygon(6, 32, 32, 20);
    CursorList<VCGeoPoint2D> boundary;
    boundary.AddTail(*hexagon.GetPoint(5));
    for (int i = 0; i < 6; ++i) boundary.AddTail(*hexagon.GetPoint(i));
    manager->FillStrip(0, id, boundary, 2, 0, 0, 0xFF0000, 255);
    EXPECT_EQ(Read(id)[32 * 64 + 32], kGrey);
}

TEST_F(GroundFillTest, SmallAndClippedPolygonsAndTheStripOrder)
{
    const VCSurfaceId id = MakeFilled(32, 32, kGrey);
    MWDrawManager shapes(manager.get());
    shapes.SetUp(id, 1.0f, VCGeoBoundingBox2D(100, 100, 131, 131));
    // Entirely outside, and one that the clip box cuts down to a line: nothing drawn.
    VCGeoPolygon2DList outside;
    for (const VCGeoPoint2D& p : {VCGeoPoint2D(0, 0), VCGeoPoint2D(50, 0), VCGeoPoint2D(0, 50)})
        outside.AddPoint(p);
    shapes.FillPolygon(outside, 0xFF0000, 255, 0);
    VCGeoPolygon2DList edge;
    for (const VCGeoPoint2D& p :
         {VCGeoPoint2D(90, 100), VCGeoPoint2D(100, 100), VCGeoPoint2D(95, 90)})
        edge.AddPoint(p);
    shapes.FillPolygon(edge, 0xFF0000, 255, 0);
    for (std::uint16_t p : Read(id)) ASSERT_EQ(p, kGrey);
    // A quad at the view's origin, in the order of the level: (110, 110)-(120, 120).
    VCGeoPolygon2DList quad;
    for (const VCGeoPoint2D& p : {VCGeoPoint2D(110, 110), VCGeoPoint2D(120, 110),
                                  VCGeoPoint2D(120, 120), VCGeoPoint2D(110, 120)})
        quad.AddPoint(p);
    shapes.FillPolygon(quad, 0x0000FF, 255, 0);
    const std::vector<std::uint16_t> out = Read(id);
    EXPECT_EQ(out[15 * 32 + 15], 0x001F);
    EXPECT_EQ(out[5 * 32 + 5], kGrey);
    EXPECT_EQ(out[25 * 32 + 25], kGrey);

    CursorList<VCGeoPoint2D> strip;
    MWDrawManager::BuildFillStrip(quad, strip);
    ASSERT_EQ(strip.GetCount(), 5u);
    EXPECT_EQ(*strip.GetAt(0), VCGeoPoint2D(110, 120));
    EXPECT_EQ(*strip.GetAt(4), VCGeoPoint2D(110, 120));
    CursorList<VCGeoPoint2D> zigzag;
    MWDrawManager::BuildFillStrip(RegularPolygon(6, 0, 0, 10), zigzag);
    ASSERT_EQ(zigzag.GetCount(), 6u);
    const VCGeoPolygon2DList six = RegularPolygon(6, 0, 0, 10);
    const int order[6] = {0, 1, 5, 2, 4, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(*zigzag.GetAt(i), *six.GetPoint(order[i])) << i;
}

} // namespace
