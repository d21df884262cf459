// The world overlays on a world over a real draw manager: the storm's flash frames, grey
// lightning frame, flash pattern and rain tiles, the planned trajectory's dots and the switches.
#include "support/World/FramePassSupport.h"

#include "Platform/ShellRandom.h"
#include "ResourceBuilder/ResourceFileWriter.h"
#include "SampleData/SampleOverlayPictures.h"
#include "VCLIBNG/Resource/VCResourceManager.h"

#include "VCLIBNG/Draw/VCViewport.h"
#include <algorithm>

namespace {

using frametest::FrameFixture;
using OverlayTest = FrameFixture;

TEST_F(OverlayTest, FlashFramesAreTheFlashTickAndTheTwoTicksAhead)
{
    engine->tickCounter = 100;
    engine->firstFlashTick = 104;
    engine->secondFlashTick = 106;
    EXPECT_FALSE(engine->IsFlashFrame());
    engine->flashFlag = 1;
    EXPECT_TRUE(engine->IsFlashFrame());
    engine->flashFlag = 0;
    for (uint32_t tick : {104u, 106u}) {
        engine->tickCounter = tick;
        EXPECT_TRUE(engine->IsFlashFrame()) << tick;
    }
    engine->tickCounter = 105;
    EXPECT_FALSE(engine->IsFlashFrame());
}

TEST_F(OverlayTest, TheLightningFrameIsAGreyCopyOfTheWorldTwoPixelsAtATime)
{
    // An odd width: the last pixel of each row is a pair of its own.
    for (uint16_t width : {320, 321}) {
        MakeWorld(width, 240);
        MakeBackground(width * 2, 480);
        engine->backgroundValid = 1;
        ASSERT_TRUE(engine->DrawLightningFrame(input));
        EXPECT_EQ(engine->backgroundValid, 0) << "the next frame redraws the background";
        const std::vector<uint16_t> world = Read(engine->viewSurface);
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        const auto grey = [](uint16_t pixel) {
            const uint32_t v = std::min<uint32_t>((pixel & 0x1F) * 2 + 8, 31);
            return static_cast<uint16_t>(v << 11 | (2 * v) << 5 | v);
        };
        for (int y = 0; y < 240; y += 7)
            for (int x = 0; x < width; ++x) {
                const size_t at = static_cast<size_t>(y) * width + x;
                const size_t pair = at - (x % 2);
                ASSERT_EQ(screen[at], grey(world[pair])) << width << ": " << x << "," << y;
            }
    }
}

TEST_F(OverlayTest, TheFlashWhitensEveryOtherPixel)
{
    manager->Fill(kVCScreenSurfaceId, nullptr, 0x1234, 0);
    engine->flashFlag = 1;
    engine->DrawLightningFlash();
    EXPECT_EQ(engine->flashFlag, 0);
    const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(screen[static_cast<size_t>(y) * 320 + x], (x + y) % 2 == 0 ? 0xFFFF : 0x1234)
                << x << "," << y;
}

TEST_F(OverlayTest, RainTilesCoverTheViewAndChangeOnEveryEvenTick)
{
    MakeWorld(800, 600);
    ShellSeedRandom(11);
    engine->tickCounter = 1;
    engine->DrawRain();
    ASSERT_EQ(engine->rainTiles.size(), 130u) << "13 x 10 tiles of 64 pixels";
    EXPECT_EQ(engine->rainTilesRenewed, 1);
    std::vector<uint16_t> previous = engine->rainTiles;
    for (uint16_t tile : previous) EXPECT_LT(tile, 5);
    // Odd ticks keep the pictures; even ones change every tile.
    engine->tickCounter = 3;
    engine->DrawRain();
    EXPECT_EQ(engine->rainTiles, previous);
    for (uint32_t tick = 4; tick < 40; tick += 2) {
        engine->tickCounter = tick;
        engine->DrawRain();
        EXPECT_LT(engine->rainOffset, 16);
        for (size_t i = 0; i < previous.size(); ++i)
            ASSERT_NE(engine->rainTiles[i], previous[i]) << "tick " << tick << ", tile " << i;
        previous = engine->rainTiles;
    }
}

TEST_F(OverlayTest, ThePlannedTrajectoryIsDottedAndEqualPointsAreSkipped)
{
    manager->Fill(kVCScreenSurfaceId, nullptr, 0, 0);
    engine->cameraPosition = VCGeoPoint2D(0, 0);
    engine->jumpPreviewPath = {
        {MWVector3D(10, 100, 0), 0}, {MWVector3D(10, 100, 0), 1}, {MWVector3D(80, 100, 0), 1}};
    const VCGeoBoundingBox2D box(0, 0, 319, 201);
    engine->DrawPlannedAction(kVCScreenSurfaceId, box, 1.0f);
    // Nothing without the preview's kind: kind 0 is the planned move.
    const std::vector<uint16_t> none = Read(kVCScreenSurfaceId);
    EXPECT_EQ(std::count(none.begin(), none.end(), 1847), 0);
    // A throw: dots every 7 units from x 10 to 80, each 2 pixels wide.
    engine->SetPlannedPreview(true, 1, nullptr);
    engine->DrawPlannedAction(kVCScreenSurfaceId, box, 1.0f);
    const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    int dots = 0;
    for (int x = 0; x < 320; ++x)
        if (screen[99 * 320 + x] == 1847 && (x == 0 || screen[99 * 320 + x - 1] != 1847)) ++dots;
    EXPECT_EQ(dots, 10);
}

TEST_F(OverlayTest, DebugSwitchesAreSetOneByOne)
{
    using S = MWEngine::OverlaySwitch;
    for (S which : {S::ObstacleDisplay, S::NpcDebug, S::DebugTraces}) {
        EXPECT_FALSE(engine->IsOverlaySwitchOn(which));
        engine->SetOverlaySwitch(which, true);
        EXPECT_TRUE(engine->IsOverlaySwitchOn(which));
    }
    engine->SetOverlaySwitch(S::NpcDebug, false);
    EXPECT_FALSE(engine->IsOverlaySwitchOn(S::NpcDebug));
    EXPECT_TRUE(engine->IsOverlaySwitchOn(S::DebugTraces));
    // A fresh world (a new level) starts with the NPC debug display off.
    MakeWorld(320, 240);
    EXPECT_FALSE(engine->IsOverlaySwitchOn(S::NpcDebug));
}

// Pixels of the screen's box (x0, y0)-(x1, y1) that are not the fill.
int Changed(const std::vector<uint16_t>& screen, int width, int x0, int y0, int x1, int y1,
            uint16_t fill)
{
    int changed = 0;
    for (int y = std::max(y0, 0); y < y1; ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
            changed += screen[static_cast<size_t>(y) * width + x] != fill ? 1 : 0;
    return changed;
}

TEST_F(OverlayTest, MarksIconsAndTheBeaconAreDrawnFromTheSamplePicturesAtEachZoom)
{
    ResourceFileWriter writer;
    ASSERT_TRUE(SampleOverlayPictures::AddAll(writer));
    ASSERT_TRUE(writer.WriteFile("overlays.res"));
    VCResourceManager resources;
    ASSERT_TRUE(resources.LoadResourceFile("overlays.res"));
    ASSERT_TRUE(engine->LoadOverlayResources(&resources));
    constexpr uint16_t kFill = 0x2104;
    for (float zoom : {0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        const VCGeoBoundingBox2D box(0, 0, 320 / zoom, 240 / zoom);
        const auto at = [zoom](float level) { return static_cast<int>(level * zoom); };
        manager->Fill(kVCScreenSurfaceId, nullptr, kFill, 0);
        engine->groundMarks.AddMark(VCGeoPoint2D(40, 40), 0);
        engine->groundMarks.UpdateAndDraw(kVCScreenSurfaceId, zoom, box);
        engine->beacon.Place(MWVector3D(100, 60, 0), 0, nullptr);
        engine->beacon.UpdateAndDraw(kVCScreenSurfaceId, zoom, box, engine->elementList);
        engine->titBits.icons.clear();
        engine->titBits.Add(MWVector3D(60, 100, 0), 0, MWTitBit::kShotMark, nullptr, 0, nullptr,
                            false, 0);
        engine->titBits.PrepareDrawOrder();
        engine->titBits.DrawUpTo(kVCScreenSurfaceId, zoom, box, 1e6f, 1000);
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        EXPECT_GT(Changed(screen, 320, at(20), at(25), at(60), at(55), kFill), 0) << "ground mark";
        EXPECT_GT(Changed(screen, 320, at(85), at(30), at(115), at(85), kFill), 0) << "beacon";
        EXPECT_GT(Changed(screen, 320, at(50), at(84), at(70), at(102), kFill), 0) << "shot mark";
        // Far from all three the screen is untouched.
        EXPECT_EQ(Changed(screen, 320, at(200), at(150), 320, 240, kFill), 0);
        engine->groundMarks.marks.clear();
    }
}

} // namespace
