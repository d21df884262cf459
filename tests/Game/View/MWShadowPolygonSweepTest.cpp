// The view cone's pixels: the RGB565 blend, the span routines over the mask raster, the column
// sweep's spans and events on hand-made edges, the split of steep shadow edges, and whole cones
// drawn onto a surface at every zoom with and without the dither.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "Elements/MWVisionSettings.h"
#include "LevelWriter/MaskRecord.h"
#include "Platform/ShellRandom.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "View/MWShadowPolygon.h"
#include "World/MWMask.h"
#include "World/MWSectorPlane.h"
#include "support/GLTestFixture.h"
#include "support/ReportCollector.h"
#include "support/World/GridTestSupport.h"

namespace {

constexpr uint16_t kGrey = 0x8410;

TEST(ConeBlend, ChannelsMoveTowardsTheColour)
{
    // Three quarters of white over black; green keeps five bits.
    EXPECT_EQ(MWShadowPolygon::Blend(0, 192 << 16, 255, 255, 255), 0xB800 | 0x05C0 | 0x17);
    // Nothing at alpha 0, the colour itself at full alpha.
    EXPECT_EQ(MWShadowPolygon::Blend(0x1234 & 0xFFDF, 0, 255, 0, 0), 0x1234 & 0xFFDF);
    EXPECT_EQ(MWShadowPolygon::Blend(0xFFFF, 256 << 16, 0, 0, 0), 0);
    // Alphas above full are taken as full.
    EXPECT_EQ(MWShadowPolygon::Blend(0xFFFF, 0x7FFFFFFF, 0, 0, 0), 0);
    // Half red: 127 at three quarters.
    EXPECT_EQ(MWShadowPolygon::Blend(0, 192 << 16, 127, 0, 0), (192 * 127 * 256 / 256) & 0xF800);
}

TEST(ConeSetUp, RasterRowsAreWholeWordsAndDitherSwapsTwoRoutines)
{
    MWShadowPolygon cone;
    cone.grid = nullptr;
    // 1366 wide: the cleared rows end at 1368, inside the row.
    cone.CreateRaster(1366, 768);
    EXPECT_EQ(cone.rasterPitch, 1368);
    cone.ClearRasterRect(VCGeoBoundingBox2D(1361, 0, 1366, 768));
    EXPECT_EQ(cone.raster[767 * 1368 + 1367], 0xFF);
    cone.SetDitherMode(true);
    EXPECT_EQ(cone.spanZoom1, &MWShadowPolygon::SpanFullDithered);
    EXPECT_EQ(cone.spanZoom2, &MWShadowPolygon::SpanDoubleDithered);
    EXPECT_EQ(cone.spanZoomHalf, &MWShadowPolygon::SpanHalf);
    cone.SetDitherMode(false);
    EXPECT_EQ(cone.spanZoom1, &MWShadowPolygon::SpanFull);
    EXPECT_EQ(cone.spanZoom2, &MWShadowPolygon::SpanDouble);
    EXPECT_EQ(cone.spanZoomHalf, &MWShadowPolygon::SpanHalf);
    // The surface state forgets the alpha edges that the pool takes back.
    MWShadowPolygon::MWdrawIterator edge{};
    cone.topAlphaEdge = cone.bottomAlphaEdge = &edge;
    cone.ResetSurfaceState();
    EXPECT_EQ(cone.topAlphaEdge, nullptr);
    EXPECT_EQ(cone.bottomAlphaEdge, nullptr);
}

// A surface of its own and a cone whose target it is, its raster as large as the surface.
class ConeSweep : public GLTestFixture {
protected:
    void SetUp() override
    {
        manager = std::make_unique<VCDrawManager>();
        manager->Initialize(160, 120, 0);
        surface = manager->CreateSurface(160, 120, 0);
        cone.grid = nullptr;
        cone.drawManager = manager.get();
        cone.targetSurface = surface;
        cone.CreateRaster(160, 120);
        Paint(kGrey);
    }
    void TearDown() override { manager.reset(); }

    void Paint(uint16_t colour)
    {
        VCViewport port;
        ASSERT_TRUE(manager->LockViewport(surface, port, kVCLockWrite));
        std::fill(port.pixels, port.pixels + 160 * 120, colour);
        manager->ReleaseViewport(port);
    }
    std::vector<uint16_t> Pixels()
    {
        VCViewport port;
        EXPECT_TRUE(manager->LockViewport(surface, port, kVCLockRead));
        std::vector<uint16_t> out(port.pixels, port.pixels + 160 * 120);
        manager->ReleaseViewport(port);
        return out;
    }
    // The rows of the column whose pixel is no longer the paint.
    std::vector<int> TintedRows(const std::vector<uint16_t>& pixels, int column,
                                uint16_t paint = kGrey)
    {
        std::vector<int> rows;
        for (int y = 0; y < 120; ++y)
            if (pixels[static_cast<size_t>(y) * 160 + column] != paint) rows.push_back(y);
        return rows;
    }
    // A square cone interior from row 2 to row 18, columns 0 to `right`, at constant alpha 192.
    void SquareSurface(int32_t last, float right)
    {
        rect.viewBox = VCGeoBoundingBox2D(0, 0, static_cast<float>(last), 20);
        cone.viewBox = VCGeoBoundingBox2D(0, 0, 159, 119);
        cone.currentSurface = &rect;
        cone.ResetSurfaceState();
        cone.firstColumn = 0;
        cone.lastColumn = last;
        cone.topRow = 0;
        cone.bottomRow = 20;
        cone.counters[0] = cone.counters[1] = 1;
        cone.AddBoundaryEdge({0, 2}, {right, 2});
        cone.AddBoundaryEdge({right, 18}, {0, 18});
        cone.AddGradientEdge({-1, 2}, 192, {right + 1, 2}, 192);
        cone.AddGradientEdge({right + 1, 18}, 192, {-1, 18}, 192);
    }

    std::unique_ptr<VCDrawManager> manager;
    VCSurfaceId surface = 0;
    MWShadowPolygon cone;
    MWdrawSurface rect;
};

TEST_F(ConeSweep, FullAndHalfSpansAroundAShadow)
{
    Paint(0);
    cone.red = 255;
    cone.green = cone.blue = 0;
    SquareSurface(20, 21);
    // A mode-0 shadow over rows 10 to 14 of columns 5 to 15: only a standing person is seen.
    cone.AddShadowEdge({5, 10}, {15, 10}, 0);
    cone.AddShadowEdge({15, 14}, {5, 14}, 0);
    cone.SortActiveEdges();
    cone.SweepZoom1();
    const std::vector<uint16_t> pixels = Pixels();
    const uint16_t full = MWShadowPolygon::Blend(0, 192 << 16, 255, 0, 0);
    const uint16_t half = MWShadowPolygon::Blend(0, 192 << 16, 127, 0, 0);
    // Rows 2 to 18 either way, each once: the span after an edge starts below its row.
    std::vector<int> rows(17);
    for (int i = 0; i < 17; ++i) rows[i] = 2 + i;
    EXPECT_EQ(TintedRows(pixels, 2, 0), rows);
    EXPECT_EQ(TintedRows(pixels, 10, 0), rows);
    EXPECT_EQ(pixels[5 * 160 + 10], full);
    EXPECT_EQ(pixels[10 * 160 + 10], full);
    for (int row = 11; row <= 14; ++row) EXPECT_EQ(pixels[row * 160 + 10], half) << row;
    EXPECT_EQ(pixels[15 * 160 + 10], full);
    EXPECT_EQ(pixels[12 * 160 + 2], full);
    // A span whose last row equals its first draws nothing.
    cone.SpanFull(0, 30, 40, 40, 192 << 16, 0);
    EXPECT_EQ(Pixels()[40 * 160 + 30], 0);
}

TEST_F(ConeSweep, EventsOnTheLastColumn)
{
    // A counter edge above the rectangle ending on the last column, and a shadow edge ending
    // there: the counter goes back for that column, the shadow stays active through it.
    SquareSurface(20, 21);
    cone.AddShadowEdge({10, -5}, {20, -5}, 0);
    cone.AddShadowEdge({12, 10}, {20, 10}, 0);
    cone.AddShadowEdge({20, 14}, {12, 14}, 0);
    cone.SortActiveEdges();
    cone.SweepZoom1();
    std::vector<uint16_t> pixels = Pixels();
    const uint16_t half = MWShadowPolygon::Blend(kGrey, 192 << 16, 127, 127, 127);
    const uint16_t full = MWShadowPolygon::Blend(kGrey, 192 << 16, 255, 255, 255);
    // Column 15: the counter edge makes everything half, the shadow too.
    EXPECT_EQ(pixels[5 * 160 + 15], half);
    EXPECT_EQ(pixels[12 * 160 + 15], half);
    // Column 20: full again, and still half under the shadow.
    EXPECT_EQ(pixels[5 * 160 + 20], full);
    EXPECT_EQ(pixels[12 * 160 + 20], half);
    // A boundary ending on the last column is removed before it.
    Paint(kGrey);
    SquareSurface(20, 20);
    cone.SortActiveEdges();
    cone.SweepZoom1();
    pixels = Pixels();
    EXPECT_FALSE(TintedRows(pixels, 19).empty());
    EXPECT_TRUE(TintedRows(pixels, 20).empty());
}

// At zoom 0.5 the sweep moves each edge two columns a step: a slope above 2^30 (a steep edge
// the split lets through) times two is out of 32 bits. The row saturates instead (UBSan): a top
// edge that falls faster than any view leaves the square from its next step on, one that rises
// as fast leaves the whole height below it tinted.
TEST_F(ConeSweep, SteepSlopesAtHalfZoomStayInRange)
{
    const struct {
        const char* name;
        int32_t slope;
        bool tintedLater;
    } cases[] = {
        {"just above 2^30, falling", (1 << 30) + 1, false},
        {"the largest, falling", std::numeric_limits<int32_t>::max(), false},
        {"the largest, rising", std::numeric_limits<int32_t>::min(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Paint(kGrey);
        SquareSurface(20, 21);
        ASSERT_FALSE(cone.edges.empty());
        cone.edges[0]->slope = c.slope;
        cone.SortActiveEdges();
        cone.SweepZoomHalf();
        const std::vector<uint16_t> pixels = Pixels();
        int later = 0;
        for (int column = 8; column < 40; ++column)
            later += static_cast<int>(TintedRows(pixels, column).size());
        EXPECT_EQ(later > 0, c.tintedLater);
    }
}

TEST_F(ConeSweep, DitherByColumnParity)
{
    for (const int column : {4, 5}) {
        Paint(kGrey);
        cone.targetPixels = nullptr;
        ASSERT_TRUE(manager->LockViewport(surface, cone.targetLock, kVCLockRead | kVCLockWrite));
        cone.targetPixels = cone.targetLock.pixels;
        cone.targetPitch = 160;
        cone.SpanFullDithered(0, column, 10, 20, 192 << 16, 0);
        manager->ReleaseViewport(cone.targetLock);
        const std::vector<int> rows = TintedRows(Pixels(), column);
        ASSERT_EQ(rows.size(), column == 4 ? 6u : 5u);
        for (int row : rows) EXPECT_EQ((row + column) % 2, 0) << column;
    }
}

TEST_F(ConeSweep, MasksHideByLayer)
{
    // Cells: no mask, a mask of layer 0, of layer 1, of layer 2.
    const uint8_t cells[] = {0xFF, 0, 1, 2};
    for (int row = 0; row < 4; ++row) cone.raster[static_cast<size_t>(row) * 160 + 7] = cells[row];
    struct Case {
        int32_t layer;
        std::vector<int> tinted;
    };
    const Case cases[] = {{0, {0}}, {2, {0, 1, 2}}};
    for (const Case& c : cases) {
        Paint(kGrey);
        ASSERT_TRUE(manager->LockViewport(surface, cone.targetLock, kVCLockRead | kVCLockWrite));
        cone.targetPixels = cone.targetLock.pixels;
        cone.targetPitch = 160;
        cone.SpanFull(c.layer, 7, 0, 3, 192 << 16, 0);
        manager->ReleaseViewport(cone.targetLock);
        EXPECT_EQ(TintedRows(Pixels(), 7), c.tinted) << c.layer;
    }
}

TEST_F(ConeSweep, SteepShadowEdgesAreSplitAtTheViewsRows)
{
    // 1080 lines at zoom 1: 1040 rows under the head-up display.
    rect.viewBox = VCGeoBoundingBox2D(0, 0, 1919, 1039);
    cone.viewBox = VCGeoBoundingBox2D(0, 0, 1919, 1039);
    cone.currentSurface = &rect;
    cone.ResetSurfaceState();
    cone.firstColumn = 0;
    cone.lastColumn = 1919;
    cone.topRow = 0;
    cone.bottomRow = 1039;
    cone.AddShadowEdge({0, -40000}, {10, 300}, 0);
    ASSERT_EQ(cone.edges.size(), 1u);
    EXPECT_EQ(cone.edges[0]->y0, 0);
    EXPECT_EQ(cone.edges[0]->y1, 300);
    EXPECT_EQ(cone.edges[0]->x1, 10);
    // The piece along row 0 only counts: two counter events.
    EXPECT_EQ(cone.events.size(), 3u);
    // Past row 1000 the edge keeps going down to the view's last row.
    cone.ResetSurfaceState();
    cone.AddShadowEdge({100, 300}, {1100, 40000}, 0);
    ASSERT_EQ(cone.edges.size(), 1u);
    EXPECT_EQ(cone.edges[0]->y1, 1039);
    EXPECT_EQ(cone.edges[0]->x1, 118);
    // A point far beyond the 16.16 range is split too, never overflowing a row.
    cone.ResetSurfaceState();
    cone.AddShadowEdge({200, 50}, {300, 1.0e9f}, 1);
    for (const auto* edge : cone.edges) EXPECT_LE(edge->y1, 1039);
}

// ---------------------------------------------------------------------------------------------
// Whole cones on a small level: a box in front of the eye and a mask over part of the ground.

class ConeImage : public ConeSweep {
protected:
    void SetUp() override
    {
        ConeSweep::SetUp();
        ASSERT_TRUE(grid.SetSize(4, 4));
        ASSERT_TRUE(grid.SetLayerCount(1));
        MWSightObstacle* box = ReadObstacle(BlockRecord(90, 50, 100, 70, 100));
        ASSERT_TRUE(grid.RegisterSightObstacle(box, 0, true));
        MaskRecord r;
        r.flags = MWMask::kFlagBox;
        r.x = 56;
        r.y = 64;
        r.width = 16;
        r.height = 8;
        r.data = MaskRecord::EncodeRows(std::vector<std::vector<uint8_t>>(8, {0xFF, 0xF0}));
        LevelBytes bytes;
        r.Write(bytes);
        LevelBytesFile in(bytes.Data());
        auto* mask = new MWMask();
        ASSERT_GT(mask->LoadFromLevel(in.file, grid), 0);
        ASSERT_TRUE(grid.RegisterMask(mask, 0, true));
        ASSERT_TRUE(grid.CompactTables());
        cone.grid = &grid;
        cone.Initialize(false, 160, 120);
        vision.gaze = VCGeoVector2D(1, 0.3f);
        vision.finalHalfAngle = 0.6f;
        vision.finalRange = 200;
    }
    uint64_t DrawHash(float zoom, bool dither)
    {
        Paint(kGrey);
        cone.SetDitherMode(dither);
        const float w = 160.0f / zoom;
        const float h = 120.0f / zoom;
        cone.Draw(VCGeoBoundingBox2D(0, 0, w, h), zoom, nullptr, MWVector3D(30, 60, 60), vision,
                  surface);
        uint64_t hash = 1469598103934665603ull;
        for (uint16_t p : Pixels()) hash = (hash ^ p) * 1099511628211ull;
        return hash;
    }

    MWFastFindGrid grid;
    MWVisionSettings vision;
};

TEST_F(ConeImage, TintsTheGroundLeavesShadowAndMask)
{
    DrawHash(1.0f, false);
    const std::vector<uint16_t> pixels = Pixels();
    if (const char* dump = std::getenv("MW_CONE_DUMP")) {
        if (FILE* f = std::fopen(dump, "wb")) {
            std::fprintf(f, "P6 160 120 255\n");
            for (uint16_t p : pixels) {
                const unsigned char rgb[3] = {static_cast<unsigned char>((p >> 11) << 3),
                                              static_cast<unsigned char>(((p >> 5) & 63) << 2),
                                              static_cast<unsigned char>((p & 31) << 3)};
                std::fwrite(rgb, 1, 3, f);
            }
            std::fclose(f);
        }
    }
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 160 + x]; };
    EXPECT_NE(at(50, 62), kGrey) << "the ground ahead of the eye is tinted";
    EXPECT_EQ(at(10, 60), kGrey) << "behind the eye nothing is";
    EXPECT_EQ(at(130, 60), kGrey) << "the box shadows the ground behind it";
    EXPECT_NE(at(130, 78), kGrey) << "beside its shadow the ground is tinted";
    EXPECT_EQ(at(60, 66), kGrey) << "the mask hides the ground under it";
    EXPECT_NE(at(60, 62), kGrey) << "but not above it";
}

TEST_F(ConeImage, NegativeViewOriginWarnsAndStillDraws)
{
    ReportCollector reports;
    Paint(kGrey);
    cone.Draw(VCGeoBoundingBox2D(-20, 0, 140, 120), 1.0f, nullptr, MWVector3D(30, 60, 60), vision,
              surface);
    EXPECT_EQ(reports.Count(MWShadowPolygon::kZoomWarning), 1);
    const std::vector<uint16_t> pixels = Pixels();
    EXPECT_NE(pixels[62 * 160 + 70], kGrey) << "the eye's ground, 20 further right";
}

TEST_F(ConeImage, HashesByZoomAndDither)
{
    // Pinned from reviewed pictures (MW_CONE_DUMP writes one); the dither leaves zoom 0.5 alone.
    struct Case {
        float zoom;
        bool dither;
        uint64_t hash;
    };
    const Case cases[] = {
        {0.5f, false, 0x250ea649e8700586ull}, {0.5f, true, 0x250ea649e8700586ull},
        {1.0f, false, 0xaebcdca2a120ec6bull}, {1.0f, true, 0x580156346b540d14ull},
        {2.0f, false, 0x5e4af7065603f6f7ull}, {2.0f, true, 0x7a70fd55b02acd67ull}};
    for (const Case& c : cases) {
        const uint64_t hash = DrawHash(c.zoom, c.dither);
        EXPECT_EQ(hash, c.hash) << c.zoom << " " << c.dither << std::hex << " " << hash;
    }
}

// ---------------------------------------------------------------------------------------------
// Seeded eyes over a level of every kind of obstacle, at both screen sizes and every zoom: the
// sanitizers watch every conversion and every pixel and raster access.

class ConeSeededSweep : public GLTestFixture {
protected:
    void SetUp() override
    {
        manager = std::make_unique<VCDrawManager>();
        manager->Initialize(1920, 1080, 0);
        ASSERT_TRUE(grid.SetSize(40, 30));
        ASSERT_TRUE(grid.SetLayerCount(3));
        for (int i = 0; i < 12; ++i) {
            const float x = 150.0f + 190.0f * static_cast<float>(i % 6);
            const float y = 200.0f + 500.0f * static_cast<float>(i / 6);
            Add(BlockRecord(x, y, x + 40, y + 25, 30.0f + 20.0f * static_cast<float>(i % 4)), 0);
        }
        // A floating slab, a sloped wall and two roofs that carry floors on layers 1 and 2.
        SightObstacleRecord slab = BlockRecord(900, 900, 1100, 960, 90);
        for (auto& v : slab.vertices) v.bottom = 60;
        slab.boxMin[1] = 60;
        Add(slab, 0);
        SightObstacleRecord sloped;
        sloped.SetVertices(
            {{400, 1300, 0, 20}, {700, 1300, 0, 140}, {700, 1320, 0, 140}, {400, 1320, 0, 20}});
        sloped.boxMin[0] = 400;
        sloped.boxMin[2] = 1300;
        sloped.boxMax[0] = 700;
        sloped.boxMax[1] = 140;
        sloped.boxMax[2] = 1320;
        Add(sloped, 0);
        for (uint16_t layer : {1, 2}) {
            SightObstacleRecord roof =
                BlockRecord(1300.0f + 300 * layer, 500, 1500.0f + 300 * layer, 700, 50.0f * layer);
            roof.hasArea = 1;
            roof.layer = layer;
            MWSightObstacle* obstacle = Add(roof, 0);
            obstacle->topSector = obstacle->MakeTopSector();
            ASSERT_TRUE(grid.RegisterSector(obstacle->topSector, 0, true));
        }
        for (uint16_t layer : {0, 1, 2}) {
            MaskRecord r;
            r.flags = MWMask::kFlagBox;
            r.x = static_cast<uint16_t>(300 + 500 * layer);
            r.y = 600;
            r.width = 64;
            r.height = 40;
            r.data = MaskRecord::EncodeRows(std::vector<std::vector<uint8_t>>(
                40, {0xFF, 0x0F, 0xF0, 0xFF, 0xAA, 0x55, 0xFF, 0xFF}));
            LevelBytes bytes;
            r.Write(bytes);
            LevelBytesFile in(bytes.Data());
            auto* mask = new MWMask();
            ASSERT_GT(mask->LoadFromLevel(in.file, grid), 0);
            ASSERT_TRUE(grid.RegisterMask(mask, layer, true));
        }
        ASSERT_TRUE(grid.CompactTables());
        cone.grid = &grid;
        cone.drawManager = manager.get();
    }
    void TearDown() override { manager.reset(); }
    MWSightObstacle* Add(const SightObstacleRecord& record, uint16_t layer)
    {
        MWSightObstacle* obstacle = ReadObstacle(record);
        EXPECT_TRUE(grid.RegisterSightObstacle(obstacle, layer, true));
        return obstacle;
    }
    static float Random(float low, float high)
    {
        return low + (high - low) * static_cast<float>(ShellRand()) / kShellRandMax;
    }

    std::unique_ptr<VCDrawManager> manager;
    MWFastFindGrid grid;
    MWShadowPolygon cone;
};

TEST_F(ConeSeededSweep, EyesFacingsAndRangesAtEveryZoom)
{
    ShellSeedRandom(82);
    MWShadowPolygon::gNanConversions = 0;
    const std::pair<uint16_t, uint16_t> screens[] = {{1366, 768}, {1920, 1080}};
    int drawn = 0;
    for (const auto& [width, height] : screens) {
        const VCSurfaceId target = manager->CreateSurface(width, height, 0);
        cone.Initialize(drawn % 2 == 0, width, height);
        for (const float zoom : {0.5f, 1.0f, 2.0f}) {
            for (int i = 0; i < 40; ++i) {
                MWVisionSettings vision;
                vision.gaze = VCGeoVector2D(Random(-1, 1), Random(-1, 1));
                vision.finalHalfAngle = Random(0.05f, 1.2f);
                vision.finalRange = static_cast<uint16_t>(Random(0, 900));
                const MWVector3D eye(Random(-100, 2700), Random(-100, 2000), Random(-20, 260));
                const float w = width / zoom;
                const float h = (height - 40) / zoom;
                const VCGeoPoint2D origin(Random(-50, 2560 - w), Random(-50, 1920 - h));
                cone.SetDitherMode(i % 2 == 0);
                cone.Draw(VCGeoBoundingBox2D(origin.x, origin.y, origin.x + w, origin.y + h), zoom,
                          nullptr, eye, vision, target);
                drawn += cone.surfaces.empty() ? 0 : 1;
            }
        }
        manager->DeleteSurface(target);
    }
    EXPECT_GT(drawn, 40) << "most eyes see some ground";
    EXPECT_EQ(MWShadowPolygon::gNanConversions, 0u) << "no NaN reaches an integer";
}

// ---------------------------------------------------------------------------------------------
// What the picture shows as seen is what the sight tests: at sampled ground pixels away from any
// border, a pixel is tinted exactly when the ground point or the point 40 above it lies in the
// cone (range in space with the map's y flattening undone, between the sides, in front) and the
// line from the eye to it is clear.

class ConeAgreement : public GLTestFixture {
protected:
    void SetUp() override
    {
        manager = std::make_unique<VCDrawManager>();
        manager->Initialize(320, 240, 0);
        surface = manager->CreateSurface(320, 240, 0);
        ASSERT_TRUE(grid.SetSize(6, 5));
        ASSERT_TRUE(grid.SetLayerCount(1));
        // Posts taller and shorter than a standing person, and a long low wall.
        const float posts[][5] = {{130, 100, 145, 112, 80},
                                  {170, 150, 190, 160, 25},
                                  {210, 80, 222, 95, 60},
                                  {150, 60, 160, 70, 30},
                                  {240, 130, 300, 136, 15}};
        const char* only = std::getenv("MW_CONE_POSTS");
        int index = 0;
        for (const auto& p : posts) {
            if (only != nullptr && std::strchr(only, '0' + index++) == nullptr) continue;
            MWSightObstacle* obstacle = ReadObstacle(BlockRecord(p[0], p[1], p[2], p[3], p[4]));
            ASSERT_TRUE(grid.RegisterSightObstacle(obstacle, 0, true));
        }
        // Two floating slabs: one the eye looks under, one it looks between the faces of.
        const float slabs[][6] = {{100, 140, 120, 150, 36, 45}, {180, 110, 190, 122, 20, 45}};
        for (const auto& p : slabs) {
            if (only != nullptr && std::strchr(only, '0' + index++) == nullptr) continue;
            SightObstacleRecord r = BlockRecord(p[0], p[1], p[2], p[3], p[5]);
            for (auto& vertex : r.vertices) vertex.bottom = p[4];
            r.boxMin[1] = p[4];
            ASSERT_TRUE(grid.RegisterSightObstacle(ReadObstacle(r), 0, true));
        }
        ASSERT_TRUE(grid.CompactTables());
        cone.grid = &grid;
        cone.drawManager = manager.get();
        cone.Initialize(false, 320, 240);
    }
    void TearDown() override { manager.reset(); }

    // 0 unseen, 1 seen, at the ground pixel (x, y), as the NPC's sight decides it.
    int Reference(float x, float y) const
    {
        const VCGeoVector2D flat(x - eye.x, y - eye.y);
        const float sx = flat.x;
        const float sy = flat.y * 1.7434468f;
        const float sz = -eye.z;
        if (sx * sx + sy * sy + sz * sz > range * range) return 0;
        if (vision.gaze.x * sx + vision.gaze.y * sy < 0.0f) return 0;
        if (vision.firstSide.Cross(flat) < 0.0f || vision.secondSide.Cross(flat) > 0.0f) return 0;
        const bool ground = grid.IsLineClear3D(eye, MWVector3D(x, y, 0), 1);
        const bool raised = grid.IsLineClear3D(eye, MWVector3D(x, y, 40), 1);
        return ground || raised ? 1 : 0;
    }

    void CheckAgreement();

    std::unique_ptr<VCDrawManager> manager;
    VCSurfaceId surface = 0;
    MWFastFindGrid grid;
    MWShadowPolygon cone;
    MWVisionSettings vision;
    MWVector3D eye{60, 110, 34};
    float range = 260;
};

void ConeAgreement::CheckAgreement()
{
    vision.gaze = VCGeoVector2D(1, 0.1f);
    vision.gaze.Normalize();
    vision.finalHalfAngle = 0.55f;
    vision.finalRange = static_cast<uint16_t>(range);
    vision.firstSide = vision.gaze.Rotated(-vision.finalHalfAngle);
    vision.firstSide.y *= MWShadowPolygon::kSquash;
    vision.secondSide = vision.gaze.Rotated(vision.finalHalfAngle);
    vision.secondSide.y *= MWShadowPolygon::kSquash;
    {
        VCViewport port;
        ASSERT_TRUE(manager->LockViewport(surface, port, kVCLockWrite));
        std::fill(port.pixels, port.pixels + 320 * 240, 0);
        manager->ReleaseViewport(port);
    }
    cone.Draw(VCGeoBoundingBox2D(0, 0, 320, 240), 1.0f, nullptr, eye, vision, surface);
    VCViewport port;
    ASSERT_TRUE(manager->LockViewport(surface, port, kVCLockRead));
    const std::vector<uint16_t> pixels(port.pixels, port.pixels + 320 * 240);
    manager->ReleaseViewport(port);
    if (const char* dump = std::getenv("MW_CONE_AGREEMENT_DUMP")) {
        // Red where tinted, green where the sight sees.
        if (FILE* f = std::fopen(dump, "wb")) {
            std::fprintf(f, "P6 320 240 255\n");
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x) {
                    const unsigned char rgb[3] = {
                        static_cast<unsigned char>(pixels[size_t(y) * 320 + x] != 0 ? 255 : 0),
                        static_cast<unsigned char>(
                            Reference(static_cast<float>(x), static_cast<float>(y)) * 255),
                        0};
                    std::fwrite(rgb, 1, 3, f);
                }
            std::fclose(f);
        }
    }
    const float ground = std::sqrt(range * range - eye.z * eye.z);
    const float fade = eye.x + ground * std::min(cone.leftSide.x, cone.rightSide.x);
    if (std::getenv("MW_CONE_POSTS") != nullptr)
        std::printf("in shadow %04x beside %04x\n", pixels[105 * 320 + 200],
                    pixels[130 * 320 + 200]);
    int seen = 0;
    int checked = 0;
    for (int y = 4; y < 236; y += 3)
        for (int x = 4; x < 316; x += 3) {
            // The tint fades to 4/256 at the side points' distance ahead: too faint to show.
            if (static_cast<float>(x) - eye.x > 0.8f * (fade - eye.x)) continue;
            const int expected = Reference(static_cast<float>(x), static_cast<float>(y));
            // Away from every border: the same answer three pixels round.
            bool steady = true;
            for (const auto& [dx, dy] :
                 {std::pair{3, 0}, {-3, 0}, {0, 3}, {0, -3}, {3, 3}, {-3, -3}, {3, -3}, {-3, 3}})
                steady = steady && Reference(static_cast<float>(x + dx),
                                             static_cast<float>(y + dy)) == expected;
            if (!steady) continue;
            ++checked;
            const bool tinted = pixels[static_cast<size_t>(y) * 320 + x] != 0;
            EXPECT_EQ(tinted, expected == 1) << x << "," << y;
            seen += expected;
        }
    EXPECT_GT(seen, 300);
    EXPECT_GT(checked - seen, 300);
}

TEST_F(ConeAgreement, TintedWhereTheSightSees)
{
    // A standing NPC's eye, below a standing person's head; and one above it.
    for (const float z : {34.0f, 60.0f}) {
        SCOPED_TRACE(z);
        eye.z = z;
        CheckAgreement();
    }
}

} // namespace
