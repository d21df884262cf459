// The world object itself: construction and teardown, its global pointers and counters, the
// "StartUp" bind, the statistics file, the scroll tables and camera centring.
#include "support/TestElement.h"
#include "support/World/EngineTestSupport.h"

#include "AI/MWPathRequest.h"
#include "Elements/MWElementProjectile.h"
#include "Posse/MWBrannock.h"
#include "World/MWSector.h"
#include "World/MWSightObstacle.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace enginetest;

namespace {

class EngineTest : public EngineFixture {};

TEST_F(EngineTest, EachWorldNumbersFromZeroAndOwnsWhatItHolds)
{
    for (int mission = 0; mission < 2; ++mission) {
        MWEngine& world = MakeEngine();
        EXPECT_EQ(MWEngine::Instance(), &world);
        EXPECT_EQ(gEngineTickCounter, &world.tickCounter);
        // The spare projectile is the world's first element.
        EXPECT_EQ(world.previewProjectile->id, 0u);
        world.elementList.push_back(new RecordObject);
        world.carriedItems.push_back(new RecordObject);
        EXPECT_EQ(world.elementList[0]->id, 1u);
        EXPECT_EQ(world.carriedItems[0]->id, 2u);
        MWSector sector;
        EXPECT_EQ(sector.id, 0);
        MWSightObstacle obstacle;
        EXPECT_EQ(obstacle.number, 0u);
        // Records the world owns die with it (the leak checker watches).
        world.failedPathRequests.AddTail(new MWPathRequest);
        world.BuildRectangleOutline({0, 0}, {10, 10});
        world.pointerList.AddTail(new MWEngine::PointerRecord);
        engine.reset();
        EXPECT_EQ(MWEngine::Instance(), nullptr);
        EXPECT_EQ(gEngineTickCounter, nullptr);
    }
}

TEST_F(EngineTest, MissingStartUpIsReportedAndTheWorldIsBuilt)
{
    const char* kMissing = "Structural error in MWD, a Level is missing its startup script.";
    for (bool withStartUp : {false, true}) {
        Reports().clear();
        LoadLevelScript(withStartUp);
        MWEngine& world = MakeEngine();
        EXPECT_EQ(Reported(kMissing), !withStartUp);
        EXPECT_EQ(world.IsBound(), withStartUp);
        EXPECT_EQ(world.script, &world);
        EXPECT_EQ(MWEngine::Instance(), &world);
        engine.reset();
        VCSimpleVirtualMachine::Shutdown();
    }
}

TEST_F(EngineTest, StatisticsFileOnlyWithItsSwitch)
{
    const std::string header = "# Paged frames;Paged Memory;# Non Paged frames;Non Paged Memory\n";
    ASSERT_EQ(header.size(), 64u);
    for (uint8_t on : {0, 1}) {
        std::filesystem::remove("cache.csv");
        GameSettings::Current().frameStatistics = on;
        MWEngine& world = MakeEngine();
        world.Tick(); // tick 0 appends a line while the file is open
        engine.reset();
        ASSERT_EQ(std::filesystem::exists("cache.csv"), on == 1);
        if (on == 0) continue;
        std::ifstream in("cache.csv", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text, header + "0;0;0;0\n");
    }
}

TEST_F(EngineTest, ScrollTablesAndInitialView)
{
    MWEngine& world = MakeEngine();
    const std::array<int32_t, MWEngine::kScrollSteps> expected = {
        6,  6,  6,  6,  8,  8,  10, 10, 12, 12, 14, 16, 16, 18, 20, 22,
        24, 26, 28, 30, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
    for (const auto& table : world.viewState.scrollSpeeds) EXPECT_EQ(table, expected);
    EXPECT_EQ(world.cameraPosition, VCGeoPoint2D(800, 500));
    EXPECT_EQ(world.cameraTarget, VCGeoPoint2D(-1, -1));
    EXPECT_EQ(world.cursorId, 110);
    EXPECT_EQ(world.mode5WalkStyle, 3u);
    EXPECT_EQ(world.viewState.zoomLevels, (std::array<float, 3>{0.5f, 1.0f, 2.0f}));
}

TEST_F(EngineTest, CameraCentringClampsToTheLevelAndKeepsHalfZoomEven)
{
    MWEngine& world = MakeEngine();
    world.viewSize = VCGeoVector2D(640, 480);
    world.levelSize = VCGeoVector2D(2000, 1500);
    struct Case {
        float zoom;
        VCGeoPoint2D target;
        VCGeoPoint2D expected;
    };
    // Centring subtracts half the view (at the zoom), floors, then keeps the view inside the
    // level, the head-up display's 40 rows not counting.
    const Case cases[] = {
        {1.0f, {1000, 700}, {680, 460}},    {1.0f, {100.5f, 50}, {0, 0}},
        {1.0f, {1990, 1490}, {1360, 1060}}, {2.0f, {1000.7f, 700}, {840, 580}},
        {0.5f, {1000, 1000}, {360, 520}},
    };
    for (const Case& c : cases) {
        world.zoom = c.zoom;
        world.backgroundValid = 1;
        world.CenterCameraOnPoint(c.target);
        EXPECT_EQ(world.cameraPosition, c.expected) << c.target.x << "," << c.target.y;
        EXPECT_EQ(world.backgroundValid, 0);
    }
    // At zoom 0.5 placing keeps both coordinates even.
    world.zoom = 0.5f;
    world.PlaceCamera({361.0f, 621.5f});
    EXPECT_EQ(world.cameraPosition, VCGeoPoint2D(360.0f, 620.5f));
    world.zoom = 1.0f;
    world.PlaceCamera({361.0f, 621.0f});
    EXPECT_EQ(world.cameraPosition, VCGeoPoint2D(361.0f, 621.0f));
}

TEST_F(EngineTest, CentringOnMembers)
{
    MWEngine& world = MakeEngine();
    world.viewSize = VCGeoVector2D(640, 480);
    world.levelSize = VCGeoVector2D(4000, 4000);
    world.zoom = 0.5f;
    auto* brannock = new MWBrannock;
    world.elementList.push_back(brannock);
    world.brannock = brannock;
    PlaceAtWorldPoint(*brannock, 1001, 1200, 100);
    EXPECT_TRUE(world.CenterOnMember(MWEngine::kBitBrannock));
    // (1001, 1100) minus half the view at zoom 0.5, then even.
    EXPECT_EQ(world.cameraPosition, VCGeoPoint2D(360, 620));
    EXPECT_EQ(brannock->highlightRestarts, 1u);
    // Absent members, an inactive beacon and no view-cone element answer false and leave the
    // camera alone.
    for (uint16_t bit :
         {MWEngine::kBitParson, MWEngine::kBitFenwu, MWEngine::kBitBeacon, MWEngine::kBitViewCone})
        EXPECT_FALSE(world.CenterOnMember(bit)) << bit;
    EXPECT_EQ(world.cameraPosition, VCGeoPoint2D(360, 620));
    // Any other value keeps the camera and marks the background valid.
    world.backgroundValid = 0;
    EXPECT_TRUE(world.CenterOnMember(32));
    EXPECT_EQ(world.backgroundValid, 1);
}

} // namespace
