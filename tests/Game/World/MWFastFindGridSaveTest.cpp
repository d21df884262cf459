// The grid's part of a save: the disabled obstacles carried over into a level whose own are
// different, the parts each save version holds, and hostile sections refused through false.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "LevelWriter/LevelBytes.h"
#include "World/MWConnection.h"
#include "World/MWSectorDoor.h"
#include "World/MWSectorLift.h"
#include "support/World/GridTestSupport.h"

namespace {

// Writes the grid's section of a save at a chosen version, loads bytes back into the same grid and
// compares sizes, disabled obstacles and rewritten bytes. Write and Read set the version on the
// opened file before calling Serialize, because it decides which parts are transferred. The
// fixture's five obstacles, door sector, lift and single connection fix the section's length, and
// the byte offsets in the tests depend on exactly that content. The marker is the two-byte value
// that closes the section.
constexpr uint16_t kMarker = 0x7777;

class GridSave : public LevelGrid {
protected:
    void SetUp() override
    {
        LevelGrid::SetUp();
        ASSERT_TRUE(grid.MakeGroundObstacle());
        // Obstacles 1 to 5 of layer 0.
        for (int i = 0; i < 5; ++i) {
            MWSightObstacle* obstacle =
                ReadObstacle(BlockRecord(10.0f + 30 * i, 10, 25.0f + 30 * i, 25, 5));
            // DisableSightObstacle takes this number, so number 3 means obstacles[2].
            obstacle->number = static_cast<uint32_t>(i + 1);
            obstacles.push_back(obstacle);
            grid.GetSightObstacleTable().push_back(obstacle);
            ASSERT_TRUE(grid.RegisterSightObstacle(obstacle, 0, true));
        }
        // A door sector with its connection, and a lift: sector ids 0 and 1.
        door = MakeSector<MWSectorDoor>(MWSector::kKindDoor | 0x40, {{0, 0}, {10, 0}, {10, 10}});
        door->id = 0;
        ASSERT_TRUE(grid.RegisterSector(door, 0, true));
        lift = MakeSector<MWSectorLift>(MWSector::kKindLift, {{0, 0}, {20, 0}, {20, 20}});
        lift->id = 1;
        ASSERT_TRUE(grid.RegisterSector(lift, 0, true));
        grid.GetConnectionTable().push_back(new MWConnection());
        ASSERT_TRUE(grid.CompactTables());
        name = "grid_save_" + std::to_string(::getpid()) + ".bin";
    }
    void TearDown() override { std::remove(name.c_str()); }

    // Returns the section as bytes. The file is closed first so that everything written is on disk
    // when it is read again. The checks are EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    std::vector<uint8_t> Write(uint32_t version)
    {
        VCFile out;
        EXPECT_EQ(out.Open(name, VCFile::ModeWrite), VCFileNoError);
        out.version = version;
        EXPECT_TRUE(grid.Serialize(out));
        out.Close();
        return LevelBytes::ReadFile(name);
    }
    // Loads into the fixture's own grid, so whatever a read changes is still there for the next
    // call.
    bool Read(const std::vector<uint8_t>& bytes, uint32_t version)
    {
        EXPECT_TRUE(LevelBytes::WriteFile(name, bytes));
        VCFile in;
        EXPECT_EQ(in.Open(name, VCFile::ModeRead), VCFileNoError);
        in.version = version;
        return grid.Serialize(in);
    }
    // Copies the list into plain pairs of obstacle and countdown, in list order, so one comparison
    // covers count, order and content.
    std::vector<std::pair<MWSightObstacle*, uint32_t>> Disabled()
    {
        std::vector<std::pair<MWSightObstacle*, uint32_t>> out;
        auto& list = grid.GetDisabledObstacles();
        for (uint32_t i = 0; i < list.GetCount(); ++i)
            out.emplace_back(list.GetAt(i)->obstacle, list.GetAt(i)->countdown);
        return out;
    }

    std::vector<MWSightObstacle*> obstacles;
    MWSectorDoor* door = nullptr;
    MWSectorLift* lift = nullptr;
    std::string name;
};

TEST_F(GridSave, DisabledObstaclesOfTheSaveReplaceThoseOfTheLevel)
{
    grid.DisableSightObstacle(3, 4);
    const std::vector<uint8_t> saved = Write(295);
    // The level as loaded again: obstacle 5 is the disabled one.
    grid.GetDisabledObstacles().RemoveAll();
    // The flag is set by hand so that obstacle 3 is on before the load, whatever emptying the list
    // does to it.
    obstacles[2]->enabled = 1;
    grid.DisableSightObstacle(5, 9);
    // Cleared after the setup, so the 1 expected below can only come from the read.
    grid.obstaclesChanged = 0;

    ASSERT_TRUE(Read(saved, 295));
    EXPECT_EQ(obstacles[4]->enabled, 1);
    EXPECT_EQ(obstacles[2]->enabled, 0);
    EXPECT_EQ(grid.obstaclesChanged, 1);
    const std::vector<std::pair<MWSightObstacle*, uint32_t>> expected = {{obstacles[2], 4}};
    EXPECT_EQ(Disabled(), expected);
    // Read and written again, the section is the same bytes.
    EXPECT_EQ(Write(295), saved);
}

// Connection record 13 bytes, door sector 1, lift 10 (8 below version 284).
TEST_F(GridSave, EachVersionHoldsItsOwnParts)
{
    struct Case {
        uint32_t version;
        size_t size;
    };
    // The sizes add up to 37, 34, 31, 31 and 32 bytes. From 295 to 290 the three bytes of an empty
    // obstacle part go; at 264 and 260 the door's byte is missing and the lift is two bytes
    // shorter; at 255 the door's byte is there again.
    const Case cases[] = {
        {295, 2 + 2 + 13 + 2 + 2 + 1 + 10 + 1 + 2 + 2},
        {290, 2 + 2 + 13 + 2 + 2 + 1 + 10 + 2}, // no obstacle part
        {264, 2 + 2 + 13 + 2 + 2 + 8 + 2},      // no door sectors
        {260, 2 + 2 + 13 + 2 + 2 + 8 + 2},
        {255, 2 + 2 + 13 + 2 + 2 + 1 + 8 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Each round leaves obstacle 2 disabled, and an entry in the list would lengthen the
        // section at version 295.
        grid.GetDisabledObstacles().RemoveAll();
        const std::vector<uint8_t> bytes = Write(c.version);
        EXPECT_EQ(bytes.size(), c.size);
        // The last marker follows directly.
        EXPECT_EQ(bytes[bytes.size() - 2] | bytes[bytes.size() - 1] << 8, kMarker);
        // Reading an older section leaves the disabled list as the level made it.
        grid.DisableSightObstacle(2, 7);
        ASSERT_TRUE(Read(bytes, c.version));
        // At 295 the empty list of the save replaces the entry just made, leaving 0; the older
        // versions leave that entry, so 1 remains.
        EXPECT_EQ(Disabled().size(), c.version >= 291 ? 0u : 1u);
    }
}

TEST_F(GridSave, HostileSectionsAnswerFalse)
{
    grid.DisableSightObstacle(3, 4);
    const std::vector<uint8_t> good = Write(295);
    // With one entry the section is 43 bytes long: the entry starts at 43 - 2 - 6 = 35, and its
    // count is at 33.
    const size_t entry = good.size() - 2 - 6; // the one disabled entry
    const size_t count = entry - 2;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    auto patched = [&](const std::string& what, size_t at, std::vector<uint8_t> values) {
        std::vector<uint8_t> bytes = good;
        for (size_t i = 0; i < values.size(); ++i) bytes[at + i] = values[i];
        cases.emplace_back(what, bytes);
    };
    patched("entry 0xFFFF", entry, {0xFF, 0xFF});
    patched("entry past the list", entry, {0xFE, 0xFF});
    patched("count 0xFFFF", count, {0xFF, 0xFF});
    // A second entry would have to start at the closing marker, where only two bytes are left.
    patched("count one too many", count, {2, 0});
    // The bytes 0x77, 0x76 give 0x7677, so only the high byte of the marker is wrong.
    for (size_t at : {size_t(0), size_t(2), size_t(17), size_t(19), good.size() - 2})
        patched("marker at " + std::to_string(at), at, {0x77, 0x76});
    // Takes every proper prefix, from the empty file to one byte short.
    for (size_t cut = 0; cut < good.size(); ++cut)
        cases.emplace_back("cut at " + std::to_string(cut),
                           std::vector<uint8_t>(good.begin(), good.begin() + cut));
    // The cases run one after another on the same grid, so each must be refused whatever the reads
    // before it left behind.
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(Read(bytes, 295));
    }
}

} // namespace
