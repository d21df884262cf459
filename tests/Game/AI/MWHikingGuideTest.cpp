// The ways of a level: the way hunk read from our level writer's payloads, sound and hostile,
// the waypoints' scripts, the level-start move through passages and the script save.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "AI/MWHikingGuide.h"
#include "AI/MWWaypoint.h"
#include "Common/MWRecordReader.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/WaysHunkWriter.h"
#include "World/MWConnection.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorMotionArea.h"
#include "support/AI/PathTestSupport.h"
#include "support/AI/WaysTestSupport.h"
#include "support/ReportCollector.h"
#include "support/World/EngineTestSupport.h"

using namespace waystest;

namespace {

// Three ways: commands, a scripted waypoint and an empty one, and a single waypoint.
std::vector<WayRecord> ThreeWays()
{
    // The second waypoint carries three data bytes and the first keeps what StraightWay gives it,
    // so this way covers records with and without data side by side.
    WayRecord first = StraightWay(2);
    first.waypoints[1].data = {4, 8, 15};
    WayRecord second;
    // The scripted waypoint has to stay first in the second way: the script tests below reach it
    // as ways[1]->at(0).
    second.waypoints.push_back(WaypointRecord::Scripted(-5, 7, kPostClass));
    second.waypoints.push_back(WaypointRecord::Commands(30, 40, {}));
    return {first, second, StraightWay(1, 300)};
}

// Each test gets a fresh guide and collector. Members are destroyed in reverse order, so the guide
// goes before the collector.
class WaysTest : public ::testing::Test {
protected:
    // TearDown runs before the members are destroyed, so the script is unloaded while the guide
    // still holds its waypoints. It also runs after tests that never loaded a script.
    void TearDown() override { UnloadWaypointScript(); }

    ReportCollector reports;
    MWHikingGuide guide;
};

TEST_F(WaysTest, RecordsConsumeTheirDeclaredBytes)
{
    // A hunk without ways: the version and the count.
    const HunkRead empty = ReadHunk(guide, WaysHunkWriter::Ways({}).Data());
    // Four bytes of version and two of count make 6. The returned size and the file position are
    // checked separately, as a reader could get one right and the other wrong.
    EXPECT_EQ(empty.consumed, 6u);
    EXPECT_EQ(empty.position, 6u);
    EXPECT_TRUE(guide.ways.empty());

    // A way of one waypoint without data: its count and the fixed record.
    LevelBytes way;
    // Writes a lone way, without the version and way count that a whole hunk starts with, to match
    // what ReadWay expects.
    WaysHunkWriter::Way(way, StraightWay(1));
    {
        LevelBytesFile in(way.Data());
        // Two bytes of waypoint count plus one fixed record of 11 bytes. The record includes the
        // data length, which is 0 here, so nothing follows it.
        EXPECT_EQ(guide.ReadWay(in.file), 2u + 11u);
    }
    ASSERT_EQ(guide.ways.size(), 1u);
    const MWWaypoint& plain = *guide.ways[0]->at(0);
    EXPECT_EQ(plain.dataLength, 0u);
    EXPECT_EQ(plain.commands, nullptr);
    EXPECT_EQ(plain.scriptName, nullptr);

    // A scripted waypoint of 8 characters, scripts off: the name and its terminator.
    LevelBytes scripted;
    WaypointRecord::Scripted(3, -4, kPostClass).Write(scripted);
    MWWaypoint waypoint;
    {
        LevelBytesFile in(scripted.Data());
        // 19 is the fixed 11 bytes plus the 8 characters of the name. The file holds no
        // terminator; the reader adds it in memory.
        EXPECT_EQ(waypoint.ReadFromLevel(in.file), 19u);
    }
    EXPECT_EQ(waypoint.x, 3);
    EXPECT_EQ(waypoint.y, -4);
    EXPECT_EQ(waypoint.hasScript, 1);
    ASSERT_NE(waypoint.scriptName, nullptr);
    // Comparing nine bytes for an eight-letter name includes the added terminator in the check.
    EXPECT_EQ(std::memcmp(waypoint.scriptName.get(), "Sentinel", 9), 0);
    EXPECT_EQ(waypoint.commands, nullptr);
}

TEST_F(WaysTest, HunkReadsEveryWayInOrderAndASecondReplacesIt)
{
    const std::vector<uint8_t> payload = WaysHunkWriter::Ways(ThreeWays()).Data();
    const HunkRead read = ReadHunk(guide, payload);
    EXPECT_EQ(read.consumed, payload.size());
    EXPECT_EQ(read.position, payload.size());
    ASSERT_EQ(guide.ways.size(), 3u);
    EXPECT_EQ(guide.ways[0]->size(), 2u);
    EXPECT_EQ(guide.ways[1]->size(), 2u);
    EXPECT_EQ(guide.ways[2]->size(), 1u);
    const MWWaypoint& commands = *guide.ways[0]->at(1);
    EXPECT_EQ(commands.x, 200);
    ASSERT_EQ(commands.dataLength, 3u);
    // The commands are a plain buffer without an end mark, so dataLength, just checked to be 3, is
    // what bounds the range copied here.
    EXPECT_EQ(std::vector<uint8_t>(commands.commands.get(), commands.commands.get() + 3),
              (std::vector<uint8_t>{4, 8, 15}));
    EXPECT_EQ(guide.ways[2]->at(0)->y, 300);
    EXPECT_EQ(guide.GetWay(2), guide.ways[2].get());
    // With three ways the valid indices are 0 to 2; the first index past them gives null instead
    // of reading beyond the list.
    EXPECT_EQ(guide.GetWay(3), nullptr);
    EXPECT_EQ(reports.Count("Version Check Failed"), 0);

    // Version 2 is reported and read all the same; its one way replaces the three.
    const std::vector<uint8_t> second = WaysHunkWriter::Ways({StraightWay(4)}, 2).Data();
    // The last argument of Ways is the version written into the hunk. A differing version only
    // leads to a report, so the read still has to consume the whole payload.
    EXPECT_EQ(ReadHunk(guide, second).consumed, second.size());
    EXPECT_EQ(
        reports.Count("Version Check Failed on Hunk Ways (file version 2, expected version 1)."),
        1);
    ASSERT_EQ(guide.ways.size(), 1u);
    EXPECT_EQ(guide.ways[0]->size(), 4u);
}

TEST_F(WaysTest, ScriptedWaypointBindsAndRunsInitialize)
{
    // The script must be loaded before the hunk is read, because binding and the run of
    // "Initialize" happen during the read. Loaded later, the waypoints would keep just their
    // names, as in the first test.
    LoadWaypointScript();
    std::vector<WayRecord> ways = ThreeWays();
    ways[1].waypoints.push_back(WaypointRecord::Scripted(1, 1, "Nowhere"));
    // Seven is the length of "Nowhere" without a terminator, so the record itself is sound and
    // only the class lookup can fail.
    ways[1].waypoints.back().declaredLength = 7;
    ReadHunk(guide, WaysHunkWriter::Ways(ways).Data());
    ASSERT_EQ(guide.ways.size(), 3u);
    // The known class ran its "Initialize" once, the missing one nothing.
    EXPECT_EQ(InitializeRuns(), 1);
    MWWaypoint& bound = *guide.ways[1]->at(0);
    // The waypoint is its own script object. The missing class below gets the same self pointer,
    // so this pointer does not tell whether binding worked; GetState does.
    EXPECT_EQ(bound.script, &bound);
    EXPECT_EQ(*PostVariable(bound), kPostValue);
    MWWaypoint& missing = *guide.ways[1]->at(2);
    EXPECT_EQ(reports.Count("Structural error in MWD, a Waypoint has got a script reference that "
                            "does not exist !"),
              1);
    EXPECT_STREQ(missing.scriptName.get(), "Nowhere");
    EXPECT_EQ(missing.script, &missing);
    EXPECT_EQ(missing.GetState(), VMCore::Unbound);
}

TEST_F(WaysTest, ScriptStatesRoundTripAndOnlyWhileScriptsRun)
{
    // Reading the hunk with the script loaded gives the bound waypoint a state worth saving: its
    // variable holds kPostValue after "Initialize".
    LoadWaypointScript();
    ReadHunk(guide, WaysHunkWriter::Ways(ThreeWays()).Data());
    MWWaypoint& bound = *guide.ways[1]->at(0);
    const std::string name = "ways_scripts.bin";
    {
        VCFile out;
        ASSERT_EQ(out.Open(name, VCFile::ModeWrite), 0);
        // One method both saves and loads, and the mode the file was opened in decides which. The
        // same call therefore appears again below with a file opened for reading.
        EXPECT_TRUE(guide.SerializeWaypointScripts(out));
        out.Close();
    }
    *PostVariable(bound) = 0;
    {
        VCFile in;
        ASSERT_EQ(in.Open(name, VCFile::ModeRead), 0);
        EXPECT_TRUE(guide.SerializeWaypointScripts(in));
        // Ending exactly at the file's size shows that loading takes as many bytes as saving
        // wrote.
        EXPECT_EQ(in.Tell(), in.GetSize());
    }
    // The variable was set to 0 between save and load, so finding kPostValue again proves that the
    // value came from the file.
    EXPECT_EQ(*PostVariable(bound), kPostValue);

    // A cut save fails, and the guide says so after trying every waypoint.
    {
        VCFile in;
        ASSERT_EQ(in.Open(name, VCFile::ModeRead), 0);
        // Starting at the end of the file leaves no bytes for the first state, which acts like a
        // save cut off before it.
        in.Seek(static_cast<int32_t>(in.GetSize()), 0);
        EXPECT_FALSE(guide.SerializeWaypointScripts(in));
    }

    // Without level scripts nothing is written.
    GameSettings::Current().scriptOptions = 0;
    {
        VCFile out;
        ASSERT_EQ(out.Open(name, VCFile::ModeWrite), 0);
        // Having nothing to save is a success, not an error: the call returns true and the file
        // position stays at 0.
        EXPECT_TRUE(guide.SerializeWaypointScripts(out));
        EXPECT_EQ(out.Tell(), 0u);
    }
    std::remove(name.c_str());
}

TEST_F(WaysTest, SectorIdsGoThroughTheGrid)
{
    // The world must exist before the hunk is read. ReadHunk is given no grid, yet the sector ids
    // in the records are turned into pointers to this world's sectors.
    PathWorld world;
    ASSERT_TRUE(world.Load(RectangleLevel::FromRectangles(512, 512, {}, {{8.0f, 8.0f}})));
    std::vector<WayRecord> ways = {StraightWay(2)};
    ways[0].waypoints[0].sector = 0;
    const std::vector<uint8_t> sound = WaysHunkWriter::Ways(ways).Data();
    EXPECT_EQ(ReadHunk(guide, sound).consumed, sound.size());
    ASSERT_EQ(guide.ways.size(), 1u);
    EXPECT_EQ(guide.ways[0]->at(0)->sector, world.grid.GetSector(0));
    // The comparison above would also hold if both sides were null; this line rules that out.
    EXPECT_NE(guide.ways[0]->at(0)->sector, nullptr);
    // The second waypoint was given no sector id, and that reads as null without failing the hunk.
    EXPECT_EQ(guide.ways[0]->at(1)->sector, nullptr);

    // An id past the sector table fails the hunk, keeping no half-read way.
    ways[0].waypoints[1].sector = 40;
    // The first waypoint is still valid and only the second has the bad id. The way is dropped as
    // a whole, and the ways from the earlier successful read are gone as well.
    EXPECT_EQ(ReadHunk(guide, WaysHunkWriter::Ways(ways).Data()).consumed,
              MWHikingGuide::kHunkFailed);
    EXPECT_TRUE(guide.ways.empty());
}

TEST_F(WaysTest, HostileHunksFailWithoutReadingPastThePayload)
{
    // With the script loaded, the cuts below also pass through a scripted waypoint that would
    // bind.
    LoadWaypointScript();
    const LevelBytes whole = WaysHunkWriter::Ways(ThreeWays());
    // Cut at every byte: the payload ends there, the file goes on.
    for (size_t cut = 0; cut < whole.Size(); ++cut) {
        // The file always holds the full payload and only the limit is shortened. A reader that
        // ignored the limit would find more bytes and end up with Tell() above cut. The full
        // length is left out of the loop since it would succeed.
        LevelBytesFile in(whole.Data());
        const MWRecordReader::Limit payload(static_cast<uint32_t>(cut));
        EXPECT_EQ(guide.ReadWaysHunk(in.file), MWHikingGuide::kHunkFailed) << cut;
        EXPECT_LE(in.file.Tell(), cut) << cut;
    }

    struct Case {
        const char* name;
        LevelBytes payload;
    };
    LevelBytes huge;
    // Version, way count and first waypoint count take 8 bytes, leaving 92 for records of at least
    // 11 bytes. At most 8 of the 65535 declared waypoints could fit, so the counts cannot be met.
    huge.U32(1).U16(0xFFFF).U16(0xFFFF);
    LevelBytes hugeWay;
    hugeWay.U32(1).U16(1).U16(0xFFFF);
    while (huge.Size() < 100) huge.U8(0x41);
    while (hugeWay.Size() < 100) hugeWay.U8(0x41);
    std::vector<WayRecord> longData = {StraightWay(1)};
    // The record declares 65535 bytes of data, but none are written after it.
    longData[0].waypoints[0].declaredLength = 0xFFFF;
    std::vector<WayRecord> longName = {WayRecord{{WaypointRecord::Scripted(0, 0, "Abc")}}};
    // "Abc" has three characters and the record declares four, so the name runs past the end by a
    // single byte.
    longName[0].waypoints[0].declaredLength = 4;
    const Case cases[] = {
        {"65535 ways and waypoints in 100 bytes", huge},
        {"65535 waypoints in 100 bytes", hugeWay},
        {"data past the end", WaysHunkWriter::Ways(longData)},
        {"name past the end", WaysHunkWriter::Ways(longName)},
        {"more ways than written", WaysHunkWriter::Ways(ThreeWays(), 1, 4)},
    };
    // The same guide reads each case in turn, so a failed read must leave it fit for the next one.
    for (const Case& c : cases) {
        const HunkRead read = ReadHunk(guide, c.payload.Data());
        EXPECT_EQ(read.consumed, MWHikingGuide::kHunkFailed) << c.name;
        EXPECT_LE(read.position, c.payload.Size()) << c.name;
    }
}

TEST_F(WaysTest, WaypointsAtABuildingDoorStartOnItsFarSide)
{
    MWFastFindGrid grid;
    auto* farSide = new MWSectorMotionArea;
    grid.GetSectorTable().push_back(farSide);
    // The near side is point A and the far side lies 50.75 to the right of it and 20.5 above. The
    // fractions make the later checks sensitive to how coordinates become integers.
    const auto door = [&](uint32_t kind, float ax, float ay) {
        auto* connection = new MWConnection;
        connection->kind = kind;
        connection->pointA = VCGeoPoint2D(ax, ay);
        connection->pointB = VCGeoPoint2D(ax + 50.75f, ay - 20.5f);
        connection->sideB = farSide;
        connection->layerB = 2;
        grid.GetConnectionTable().push_back(connection);
    };
    // This default door shares its point A with the third door. It stands first in the table, so a
    // search that ignored the kind would meet it first.
    door(MWConnection::kKindDefault, 100.0f, 100.0f);
    door(MWConnection::kKindBuilding, 1000.0f, 1000.0f);
    door(MWConnection::kKindBuilding, 100.0f, 100.0f);
    // The half unit puts the second waypoint 5.5 away. Cutting that distance to an integer would
    // give 5 and wrongly move the waypoint.
    door(MWConnection::kKindBuilding, 500.5f, 100.0f);
    WayRecord way;
    way.waypoints = {
        WaypointRecord::Commands(95, 103, {}),   // 5 from the third door (max-norm): moved
        WaypointRecord::Commands(495, 100, {}),  // 5.5 from the fourth: stays
        WaypointRecord::Commands(1003, 996, {}), // 4 from the second: moved
    };
    ReadHunk(guide, WaysHunkWriter::Ways({way}).Data());
    // Reading leaves the waypoints where the file puts them; the move is a separate step that
    // needs both the ways and the connections in place.
    guide.MoveWaypointsThroughPassages();
    const MWHikingGuide::Way& moved = *guide.ways[0];
    // The far side is at 100 + 50.75 = 150.75 and 100 - 20.5 = 79.5, and both are truncated to 150
    // and 79. The waypoint lands on point B itself; its 5 and 3 units of offset from A are not
    // kept.
    EXPECT_EQ(moved[0]->x, 150);
    EXPECT_EQ(moved[0]->y, 79);
    EXPECT_EQ(moved[0]->sector, farSide);
    EXPECT_EQ(moved[0]->layer, 2);
    EXPECT_EQ(moved[1]->x, 495);
    EXPECT_EQ(moved[1]->sector, nullptr);
    EXPECT_EQ(moved[1]->layer, 0);
    EXPECT_EQ(moved[2]->x, 1050);
    EXPECT_EQ(moved[2]->y, 979);

    // Only building doors: a waypoint at the first door alone stays.
    std::vector<MWConnection*>& table = grid.GetConnectionTable();
    // Deletion starts at 1 to keep the default door, and the resize then removes the freed
    // pointers before the table is searched again.
    for (size_t i = 1; i < table.size(); ++i) delete table[i];
    table.resize(1);
    auto* kept = new MWWaypoint;
    // Placed exactly on the remaining door's point A, at distance 0, so only the door's kind can
    // keep the waypoint from moving.
    kept->x = 100;
    kept->y = 100;
    guide.ways[0]->push_back(kept);
    guide.MoveWaypointsThroughPassages();
    EXPECT_EQ(kept->x, 100);
    EXPECT_EQ(kept->sector, nullptr);
}

// These tests go through the engine's whole level load and save instead of calling the guide
// directly.
class WaysLoadTest : public enginetest::EngineFixture {};

TEST_F(WaysLoadTest, LevelLoadReadsTheWaysAndRefusesAHostileHunk)
{
    WriteLevel("ways_sound", HunkFile().Hunk("WAYS", WaysHunkWriter::Ways(ThreeWays())));
    EXPECT_TRUE(MakeEngine().LoadLevel("ways_sound"));
    EXPECT_EQ(engine->hikingGuide.ways.size(), 3u);

    LevelBytes huge;
    huge.U32(1).U16(0xFFFF).U16(0xFFFF);
    while (huge.Size() < 100) huge.U8(0);
    std::vector<WayRecord> badSector = {StraightWay(2)};
    // The level is written with a WAYS hunk alone, so the file brings no sector for id 3 to refer
    // to.
    badSector[0].waypoints[1].sector = 3;
    const LevelBytes whole = WaysHunkWriter::Ways(ThreeWays());
    LevelBytes cut;
    // Only the last byte is missing. A complete WAYS hunk follows in the same level, and it must
    // not make up for the short one.
    cut.Append(whole.Prefix(whole.Size() - 1));
    const HunkFile levels[] = {
        HunkFile().Hunk("WAYS", huge),
        HunkFile().Hunk("WAYS", WaysHunkWriter::Ways(badSector)),
        HunkFile().Hunk("WAYS", cut).Hunk("WAYS", whole),
    };
    for (const HunkFile& level : levels) {
        // Clearing first keeps a mismatch reported for an earlier level from counting for this
        // one.
        enginetest::Reports().clear();
        WriteLevel("ways_hostile", level);
        EXPECT_FALSE(MakeEngine().LoadLevel("ways_hostile"));
        bool mismatch = false;
        for (const std::string& report : enginetest::Reports())
            mismatch = mismatch || report.starts_with("Processed and expected length are not "
                                                      "matching in hunk WAYS.");
        EXPECT_TRUE(mismatch);
    }
}

TEST_F(WaysLoadTest, SavedGameBringsBackTheWaypointScripts)
{
    ReportCollector reports;
    LoadWaypointScript();
    WriteLevel("ways_saved", HunkFile().Hunk("WAYS", WaysHunkWriter::Ways(ThreeWays())));
    ASSERT_TRUE(MakeEngine().LoadLevel("ways_saved"));
    *PostVariable(*engine->hikingGuide.ways[1]->at(0)) = 777;
    // The process id keeps test runs in the same directory from sharing a save file.
    const std::string name = "ways_saved_game_" + std::to_string(::getpid());
    // The last argument selects the direction: true saves here, false loads below.
    ASSERT_TRUE(engine->SaveOrLoadGame(name, nullptr, true));

    // The level read again runs the waypoint's "Initialize"; the save then restores its state.
    ASSERT_TRUE(MakeEngine().LoadLevel("ways_saved"));
    // Fetched anew, because the level now belongs to the engine made just above and the earlier
    // waypoint is not part of it.
    MWWaypoint& post = *engine->hikingGuide.ways[1]->at(0);
    // The fresh level shows the value from "Initialize", so the 777 found after loading can only
    // come from the save.
    EXPECT_EQ(*PostVariable(post), kPostValue);
    EXPECT_TRUE(engine->SaveOrLoadGame(name, nullptr, false));
    EXPECT_EQ(*PostVariable(post), 777);
    EXPECT_EQ(reports.Count("Serialization of pathes failed!"), 0);
    std::filesystem::remove(name);
    // Removing a file that does not exist just returns false, so this line is harmless when no
    // temporary file was left behind.
    std::filesystem::remove(name + ".tmp");
}

} // namespace
