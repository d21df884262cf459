// The path walker: its walk back and forth along a way, the next waypoint, direction
// restrictions, its save in old and new streams, hostile saved records, ways replaced under it,
// and the level-start check of its way on a level of our writer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AI/MWHikingGuide.h"
#include "AI/MWPath.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementKind.h"
#include "LevelWriter/RectangleLevel.h"
#include "LevelWriter/WaysHunkWriter.h"
#include "Posse/MWBrannock.h"
#include "support/AI/PathTestSupport.h"
#include "support/AI/WaysTestSupport.h"
#include "support/ReportCollector.h"
#include "support/TestElement.h"
#include "support/World/EngineTestSupport.h"

using namespace waystest;

namespace {

// Way 0 of three waypoints, way 1 of one, way 2 empty, way 3 with a scripted waypoint.
std::vector<WayRecord> WalkerWays()
{
    WayRecord scripted = StraightWay(2);
    scripted.waypoints.insert(scripted.waypoints.begin() + 1,
                              WaypointRecord::Scripted(150, 90, kPostClass));
    return {StraightWay(3), StraightWay(1), WayRecord{}, scripted};
}

class WalkerTest : public ::testing::Test {
protected:
    void SetUp() override { ReadHunk(guide, WaysHunkWriter::Ways(WalkerWays()).Data()); }
    void TearDown() override
    {
        UnloadWaypointScript();
        std::remove(kSaveName);
    }

    MWWaypoint* At(uint16_t way, size_t index) { return guide.ways[way]->at(index); }

    // Saves the walker at the version and reads it into `into`; the bytes written.
    uint32_t RoundTrip(MWPath& walker, MWPath& into, uint32_t version)
    {
        {
            VCFile out;
            EXPECT_EQ(out.Open(kSaveName, VCFile::ModeWrite), 0);
            out.version = version;
            EXPECT_TRUE(walker.Serialize(out));
        }
        VCFile in;
        EXPECT_EQ(in.Open(kSaveName, VCFile::ModeRead), 0);
        in.version = version;
        EXPECT_TRUE(into.Serialize(in));
        EXPECT_EQ(in.Tell(), in.GetSize());
        return in.GetSize();
    }
    // Reads a walker record written by hand.
    bool Load(MWPath& walker, const LevelBytes& record, uint32_t version = 295)
    {
        LevelBytesFile in(record.Data());
        in.file.version = version;
        return walker.Serialize(in.file);
    }

    static constexpr const char* kSaveName = "walker_save.bin";
    ReportCollector reports;
    MWHikingGuide guide;
};

TEST_F(WalkerTest, WalksBackAndForthAndTurnsAtEitherEnd)
{
    MWPath walker;
    EXPECT_EQ(walker.wayIndex, MWPath::kNoWay);
    EXPECT_EQ(walker.GetWay(), nullptr);
    walker.SetWay(0);
    ASSERT_EQ(walker.GetWay(), guide.ways[0].get());
    const uint8_t expected[] = {1, 2, 1, 0, 1, 2};
    for (int call = 0; call < 6; ++call) {
        const uint8_t before = walker.current;
        walker.Advance();
        EXPECT_EQ(walker.current, expected[call]) << call;
        EXPECT_EQ(walker.previous, before) << call;
        if (call == 2) {
            EXPECT_EQ(walker.forward, 0);
        }
    }
    // At the last index walking forward, the next waypoint is the one before it.
    EXPECT_EQ(walker.current, 2);
    EXPECT_EQ(walker.forward, 1);
    EXPECT_EQ(walker.GetNextWaypoint(), At(0, 1));

    // One step against the direction at the start: to 1, and the direction flipped back.
    walker.SetWay(0);
    walker.StepOpposite();
    EXPECT_EQ(walker.current, 1);
    EXPECT_EQ(walker.forward, 0);
    EXPECT_EQ(walker.GetNextWaypoint(), At(0, 0));

    walker.SetWaypointIndex(2);
    EXPECT_EQ(walker.previous, 1);
    EXPECT_EQ(walker.current, 2);
}

TEST_F(WalkerTest, ShortWaysAndNoWay)
{
    MWPath walker;
    walker.SetWay(1);
    walker.current = 0;
    walker.previous = 9;
    walker.Advance();
    EXPECT_EQ(walker.current, 0);
    EXPECT_EQ(walker.previous, 0);
    EXPECT_EQ(walker.forward, 1);
    EXPECT_EQ(walker.GetNextWaypoint(), At(1, 0));

    // An empty way, an index past the list and no way at all give no next waypoint.
    for (uint16_t index : {uint16_t(2), uint16_t(4), MWPath::kNoWay}) {
        MWPath other;
        other.current = 3;
        other.SetWay(index);
        EXPECT_EQ(other.GetNextWaypoint(), nullptr) << index;
        other.Advance();
        EXPECT_EQ(other.previous, index == MWPath::kNoWay ? 3 : 0) << index;
    }
    // No way keeps the position.
    walker.current = 1;
    walker.forward = 0;
    walker.SetWay(MWPath::kNoWay);
    EXPECT_EQ(walker.current, 1);
    EXPECT_EQ(walker.forward, 0);
}

TEST_F(WalkerTest, DirectionRestrictions)
{
    struct Case {
        uint8_t forward;
        uint8_t restriction;
        bool allowed;
    };
    const Case cases[] = {{1, 0, true}, {1, 1, true},  {1, 2, false}, {1, 3, true},
                          {0, 0, true}, {0, 1, false}, {0, 2, true},  {0, 3, true}};
    for (const Case& c : cases) {
        MWPath walker;
        walker.forward = c.forward;
        EXPECT_EQ(walker.AllowsDirection(c.restriction), c.allowed)
            << int(c.forward) << " " << int(c.restriction);
    }
}

TEST_F(WalkerTest, LevelRecordGivesTheWayAndKeepsThePosition)
{
    MWPath walker;
    walker.current = 2;
    walker.forward = 0;
    LevelBytesFile in(LevelBytes().U16(0).Data());
    EXPECT_EQ(walker.ReadFromLevel(in.file), 2u);
    EXPECT_EQ(walker.GetWay(), guide.ways[0].get());
    EXPECT_EQ(walker.current, 2);
    EXPECT_EQ(walker.forward, 0);
}

TEST_F(WalkerTest, WaysReadAgainLeaveNoWalkerOnAFreedWay)
{
    MWPath walker;
    walker.SetWay(3);
    walker.Advance();
    // A second way hunk of one way: the walker's way is gone, not dangling.
    ReadHunk(guide, WaysHunkWriter::Ways({StraightWay(2)}).Data());
    EXPECT_EQ(walker.GetWay(), nullptr);
    EXPECT_EQ(walker.GetNextWaypoint(), nullptr);
    walker.Advance();
    walker.SetWay(0);
    EXPECT_EQ(walker.GetNextWaypoint(), At(0, 1));
}

TEST_F(WalkerTest, SaveRoundTrips)
{
    MWPath walker;
    walker.SetWay(0);
    walker.Advance();
    walker.Advance();
    walker.Advance();
    MWPath loaded;
    EXPECT_EQ(RoundTrip(walker, loaded, 295), 5u);
    EXPECT_EQ(loaded.current, 1);
    EXPECT_EQ(loaded.previous, 2);
    EXPECT_EQ(loaded.forward, 0);
    EXPECT_EQ(loaded.GetWay(), guide.ways[0].get());

    // Without a way: 0xFFFF, and no way after loading.
    MWPath none;
    none.wayIndex = 7;
    EXPECT_EQ(RoundTrip(none, loaded, 295), 5u);
    EXPECT_EQ(loaded.wayIndex, MWPath::kNoWay);
    EXPECT_EQ(loaded.GetWay(), nullptr);
}

TEST_F(WalkerTest, OldStreamsCarryTheWaypointScripts)
{
    LoadWaypointScript();
    ReadHunk(guide, WaysHunkWriter::Ways(WalkerWays()).Data());
    MWPath walker;
    walker.SetWay(3);
    MWWaypoint& post = *At(3, 1);
    ASSERT_EQ(post.GetState(), VMCore::Bound);
    uint32_t withoutScripts = 0;
    {
        MWPath loaded;
        loaded.SetWay(3);
        withoutScripts = RoundTrip(walker, loaded, 280);
        EXPECT_EQ(withoutScripts, 5u);
    }
    for (uint32_t version : {275u, 276u}) {
        MWPath loaded;
        loaded.SetWay(3);
        // The script state is written at the version's save and read back into the waypoint.
        {
            VCFile out;
            ASSERT_EQ(out.Open(kSaveName, VCFile::ModeWrite), 0);
            out.version = version;
            ASSERT_TRUE(walker.Serialize(out));
        }
        *PostVariable(post) = 0;
        VCFile in;
        ASSERT_EQ(in.Open(kSaveName, VCFile::ModeRead), 0);
        in.version = version;
        EXPECT_TRUE(loaded.Serialize(in));
        EXPECT_GT(in.GetSize(), withoutScripts);
        EXPECT_EQ(in.Tell(), in.GetSize());
        EXPECT_EQ(*PostVariable(post), kPostValue) << version;
    }
    // A script state cut short ends the walker's load with a warning naming the waypoint.
    MWPath loaded;
    loaded.SetWay(3);
    EXPECT_FALSE(Load(loaded, LevelBytes().U8(1), 275));
    EXPECT_EQ(reports.Count("(150, 90)"), 1);
}

TEST_F(WalkerTest, HostileRecordsFailTheLoad)
{
    struct Case {
        const char* name;
        LevelBytes record;
    };
    const Case cases[] = {
        {"way index past the list", LevelBytes().U8(0).U8(0).U8(1).U16(4)},
        {"current past the way", LevelBytes().U8(3).U8(0).U8(1).U16(0)},
        {"cut short", LevelBytes().U8(0).U8(0).U8(1).U8(0)},
    };
    for (const Case& c : cases) {
        reports.Clear();
        MWPath walker;
        walker.SetWay(1);
        EXPECT_FALSE(Load(walker, c.record)) << c.name;
        EXPECT_EQ(reports.Count("Serialize failed reason is"), 1) << c.name;
        // Nothing of the record was taken.
        EXPECT_EQ(walker.wayIndex, 1) << c.name;
        EXPECT_EQ(walker.current, 0) << c.name;
    }
    // The last waypoint, and any index on an empty way, are accepted.
    MWPath walker;
    EXPECT_TRUE(Load(walker, LevelBytes().U8(2).U8(1).U8(0).U16(0)));
    EXPECT_EQ(walker.current, 2);
    EXPECT_TRUE(Load(walker, LevelBytes().U8(5).U8(1).U8(0).U16(2)));
    EXPECT_EQ(walker.wayIndex, 2);
}

// The way check on walls of our level writer: 512 x 512 with a block at (200, 150)-(260, 350).
class WayCheckTest : public enginetest::EngineFixture {
protected:
    // The world's grid is the walls' grid, made after the world so that it is the one in use.
    void LoadWays(const std::vector<WayRecord>& ways)
    {
        MakeEngine();
        walls = std::make_unique<PathWorld>();
        ASSERT_TRUE(walls->Load(
            RectangleLevel::FromRectangles(512, 512, {{200, 150, 260, 350}}, {{8.0f, 8.0f}})));
        const HunkRead read = ReadHunk(engine->hikingGuide, WaysHunkWriter::Ways(ways).Data());
        ASSERT_EQ(read.consumed, read.position);
    }
    void TearDown() override
    {
        walls.reset();
        EngineFixture::TearDown();
    }
    // A walker element of the kind with a square body of the half size.
    static std::unique_ptr<TestElement> Walker(uint32_t kind, float half)
    {
        auto element = std::make_unique<TestElement>();
        element->kind = kind;
        element->sprite->standingBox = VCGeoBoundingBox2D(-half, -half, half, half);
        return element;
    }
    void AddBrannock(float half)
    {
        auto* brannock = new MWBrannock;
        brannock->sprite->standingBox = VCGeoBoundingBox2D(-half, -half, half, half);
        engine->elementList.push_back(brannock);
        engine->brannock = brannock;
    }
    static WayRecord Way(std::vector<std::pair<int16_t, int16_t>> points)
    {
        WayRecord way;
        for (const auto& [x, y] : points)
            way.waypoints.push_back(WaypointRecord::Commands(x, y, {}));
        return way;
    }

    ReportCollector reports;
    std::unique_ptr<PathWorld> walls;
};

TEST_F(WayCheckTest, ReportsWallsAndNarrowPassagesOnce)
{
    // Way 0 passes 40 above the block, then crosses it. Way 1 crosses it between two layers.
    std::vector<WayRecord> ways = {Way({{100, 110}, {400, 110}, {400, 250}, {100, 250}}),
                                   Way({{100, 250}, {400, 250}})};
    ways[1].waypoints[1].layer = 1;
    LoadWays(ways);
    AddBrannock(4.0f);
    struct Case {
        const char* name;
        uint32_t kind;
        float half;
        bool brannock;
        bool clear;
        const char* narrow;
    };
    const char* kRider = "Path too near to obstacle (for a rider) between waypoints (100, 110) and "
                         "(400, 110).";
    const char* kPlain = "Path too near to obstacle between waypoints (100, 110) and (400, 110).";
    const Case cases[] = {
        {"thin walker", MWElementKind::kHorse, 4.0f, true, false, nullptr},
        {"wide horse", MWElementKind::kHorse, 60.0f, true, false, kRider},
        {"wide human", 0x107, 60.0f, true, false, kPlain},
        {"wide horse, no rider", MWElementKind::kHorse, 60.0f, false, false, kPlain},
    };
    for (const Case& c : cases) {
        reports.Clear();
        engine->DeleteDebugPathList();
        if (!c.brannock) engine->brannock = nullptr;
        MWPath walker;
        walker.SetWay(0);
        const auto element = Walker(c.kind, c.half);
        EXPECT_EQ(walker.CheckWay(*element), c.clear) << c.name;
        EXPECT_EQ(reports.Count("Path intersects obstacle between waypoints (400, 250) and (100, "
                                "250)."),
                  1)
            << c.name;
        EXPECT_EQ(reports.Count("Path too near"), c.narrow != nullptr ? 1 : 0) << c.name;
        if (c.narrow != nullptr) {
            EXPECT_EQ(reports.Count(c.narrow), 1) << c.name << "\n" << reports.Texts();
        }
        // One outline of the way, however many of its segments failed.
        ASSERT_EQ(engine->outlines.GetCount(), 1u) << c.name;
        EXPECT_EQ((*engine->outlines.GetAt(0))->range, engine->hikingGuide.ways[0].get());
    }

    // Segments between layers are not checked; a short way needs no check.
    reports.Clear();
    engine->DeleteDebugPathList();
    const auto wide = Walker(0x107, 60.0f);
    MWPath across;
    across.SetWay(1);
    EXPECT_TRUE(across.CheckWay(*wide));
    MWPath none;
    EXPECT_TRUE(none.CheckWay(*wide));
    EXPECT_EQ(reports.Count("Path"), 0);
    EXPECT_EQ(engine->outlines.GetCount(), 0u);
}

} // namespace
