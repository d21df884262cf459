// References of saved objects to grid objects: each kind written and read back through a file,
// none and foreign pointers as 0xFFFF, and indexes past a table or to an empty entry refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

#include "VCLIBNG/File/VCSearchPath.h"
#include "World/MWConnection.h"
#include "World/MWPatch.h"
#include "support/World/GridTestSupport.h"

namespace {

// Passes references to sectors, doors, patches and sight obstacles through a real file and checks
// both the raw 16-bit values and the pointers read back. The fixture fills the grid's tables with
// a few known entries, and WriteThenRead runs one callback on the file opened for writing, then
// another on the same file opened for reading. The values carry no tag saying which kind they are,
// so both callbacks must go through the references in the same order. A refused read answers false
// and leaves the caller's pointer as it was.
class ReferenceGrid : public LevelGrid {
protected:
    // The order of the pushes fixes the indexes the tests expect. The ground obstacle comes first
    // and takes entry 0 of the sight obstacle table, so the two obstacles made here are entries 1
    // and 2 and the table has 3 entries.
    void SetUp() override
    {
        LevelGrid::SetUp();
        ASSERT_TRUE(grid.MakeGroundObstacle());
        for (int i = 0; i < 2; ++i) {
            // The blocks lie side by side without overlapping: x 10 to 25 for i = 0 and x 30 to 45
            // for i = 1.
            MWSightObstacle* obstacle =
                ReadObstacle(BlockRecord(10.0f + 20 * i, 10, 25.0f + 20 * i, 25, 5));
            // Numbers start at 1, but a reference by number is written from 0: number 2 is stored
            // as 1, although the same obstacle is entry 2 of the table.
            obstacle->number = static_cast<uint32_t>(i + 1);
            obstacles.push_back(obstacle);
            grid.GetSightObstacleTable().push_back(obstacle);
            ASSERT_TRUE(grid.RegisterSightObstacle(obstacle, 0, true));
        }
        // Sector ids 0, 1 and 3: entry 2 stays empty.
        for (uint16_t id : {0, 1, 3}) {
            MWSector* sector = MakeSector(0x42, {{0, 0}, {10, 0}, {10, 10}});
            // A sector reference carries this id and not the position in sectors: sectors[2] has
            // id 3 and is written as 3.
            sector->id = id;
            sectors.push_back(sector);
            ASSERT_TRUE(grid.RegisterSector(sector, 0, true));
        }
        for (int i = 0; i < 2; ++i) {
            grid.GetConnectionTable().push_back(new MWConnection());
            // The fixture keeps ownership of the patches; the grid's table gets only the raw
            // pointer.
            patches.push_back(std::make_unique<MWPatch>());
            grid.GetPatchTable().push_back(patches.back().get());
        }
        ASSERT_TRUE(grid.CompactTables());
        // The process id keeps test processes running at the same time from overwriting each
        // other's file.
        name = "refs_" + std::to_string(::getpid()) + ".bin";
        AddSearchPath("");
    }
    void TearDown() override { std::remove(name.c_str()); }

    // Runs the transfers once writing, then once reading the same file back.
    void WriteThenRead(const std::function<void(VCFile&)>& write,
                       const std::function<void(VCFile&)>& read)
    {
        {
            VCFile out;
            // A failed ASSERT returns from this helper only, so the calling test carries on with
            // whatever its variables hold.
            ASSERT_EQ(out.Open(name, VCFile::ModeWrite), VCFileNoError);
            write(out);
            out.Close();
        }
        VCFile in;
        ASSERT_EQ(in.Open(name, VCFile::ModeRead), VCFileNoError);
        read(in);
    }

    std::vector<MWSightObstacle*> obstacles;
    std::vector<MWSector*> sectors;
    std::vector<std::unique_ptr<MWPatch>> patches;
    std::string name;
};

// Works in two passes. The first writes five known references and five that must become 0xFFFF,
// then reads the raw numbers. The second writes those numbers by hand and reads them as
// references, so writing and reading are checked apart from each other.
TEST_F(ReferenceGrid, EachKindRoundTrips)
{
    MWConnection foreignConnection;
    MWPatch foreignPatch;
    MWSightObstacle foreignObstacle;
    // The sector case covers a null pointer; the other four kinds use an object that is in none of
    // the grid's tables.
    MWSector* foreignSector = nullptr;
    MWConnection* door = grid.GetConnectionTable()[1];
    std::vector<uint16_t> written;
    WriteThenRead(
        [&](VCFile& out) {
            // The transfers work on these locals because reading assigns through the same
            // parameter that writing takes its pointer from.
            MWSector* sector = sectors[2];
            MWConnection* connection = door;
            MWPatch* patch = patches[0].get();
            MWSightObstacle* ground = grid.GetSightObstacleTable()[0];
            MWSightObstacle* numbered = obstacles[1];
            MWConnection* otherConnection = &foreignConnection;
            MWPatch* otherPatch = &foreignPatch;
            MWSightObstacle* otherObstacle = &foreignObstacle;
            MWSightObstacle* carried = &foreignObstacle;
            EXPECT_TRUE(grid.SerializeSectorRef(out, sector));
            EXPECT_TRUE(grid.SerializeDoorRef(out, connection));
            EXPECT_TRUE(grid.SerializePatchRef(out, patch));
            EXPECT_TRUE(grid.SerializeSightObstacleRef(out, ground));
            EXPECT_TRUE(grid.SerializeObstacleNumberRef(out, numbered));
            EXPECT_TRUE(grid.SerializeSectorRef(out, foreignSector));
            EXPECT_TRUE(grid.SerializeDoorRef(out, otherConnection));
            EXPECT_TRUE(grid.SerializePatchRef(out, otherPatch));
            EXPECT_TRUE(grid.SerializeSightObstacleRef(out, otherObstacle));
            EXPECT_TRUE(grid.SerializeObstacleNumberRef(out, carried));
        },
        [&](VCFile& in) {
            for (int i = 0; i < 10; ++i) {
                uint16_t value = 0;
                ASSERT_EQ(in.Serialize(&value, 2), VCFileNoError);
                written.push_back(value);
            }
        });
    // In writing order: sector id 3, connection 1, patch 0, the ground at 0, obstacle number 2 as
    // 1, then five times none.
    const std::vector<uint16_t> expected = {3, 1, 0, 0, 1, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(written, expected);

    // Each variable starts with something other than its expected result, so a transfer that
    // returns true without assigning is caught. The five that must end as null therefore start on
    // real objects.
    MWSector* sector = foreignSector;
    MWConnection* connection = &foreignConnection;
    MWPatch* patch = nullptr;
    MWSightObstacle* ground = nullptr;
    MWSightObstacle* numbered = nullptr;
    MWSector* noSector = sectors[0];
    MWConnection* noConnection = door;
    MWPatch* noPatch = patches[1].get();
    MWSightObstacle* noObstacle = obstacles[0];
    MWSightObstacle* noNumber = obstacles[0];
    WriteThenRead(
        [&](VCFile& out) {
            for (uint16_t v : written) out.Serialize(&v, 2);
        },
        [&](VCFile& in) {
            EXPECT_TRUE(grid.SerializeSectorRef(in, sector));
            EXPECT_TRUE(grid.SerializeDoorRef(in, connection));
            EXPECT_TRUE(grid.SerializePatchRef(in, patch));
            EXPECT_TRUE(grid.SerializeSightObstacleRef(in, ground));
            EXPECT_TRUE(grid.SerializeObstacleNumberRef(in, numbered));
            EXPECT_TRUE(grid.SerializeSectorRef(in, noSector));
            EXPECT_TRUE(grid.SerializeDoorRef(in, noConnection));
            EXPECT_TRUE(grid.SerializePatchRef(in, noPatch));
            EXPECT_TRUE(grid.SerializeSightObstacleRef(in, noObstacle));
            EXPECT_TRUE(grid.SerializeObstacleNumberRef(in, noNumber));
        });
    EXPECT_EQ(sector, sectors[2]);
    EXPECT_EQ(connection, door);
    EXPECT_EQ(patch, patches[0].get());
    EXPECT_EQ(ground, grid.GetSightObstacleTable()[0]);
    EXPECT_EQ(numbered, obstacles[1]);
    EXPECT_EQ(noSector, nullptr);
    EXPECT_EQ(noConnection, nullptr);
    EXPECT_EQ(noPatch, nullptr);
    EXPECT_EQ(noObstacle, nullptr);
    EXPECT_EQ(noNumber, nullptr);
}

TEST_F(ReferenceGrid, IndexesPastATableOrToAnEmptyEntryAreRefused)
{
    using Read = std::function<bool(VCFile&)>;
    // The cases share these pointers by reference. They start as null and are compared after each
    // case, so a refused read that still assigns one shows up at once.
    MWSector* sector = nullptr;
    MWConnection* connection = nullptr;
    MWPatch* patch = nullptr;
    MWSightObstacle* obstacle = nullptr;
    struct Case {
        const char* label;
        uint16_t value;
        Read read;
    };
    // Apart from the empty id 2, each value is the first index past its end: 4 for sector ids 0 to
    // 3, 2 for two doors or two patches, 3 for the ground plus two obstacles, and 2 for the two
    // obstacles of layer 0.
    const Case cases[] = {
        {"empty sector id", 2, [&](VCFile& f) { return grid.SerializeSectorRef(f, sector); }},
        {"sector past the table", 4, [&](VCFile& f) { return grid.SerializeSectorRef(f, sector); }},
        {"door past the table", 2, [&](VCFile& f) { return grid.SerializeDoorRef(f, connection); }},
        {"patch past the table", 2, [&](VCFile& f) { return grid.SerializePatchRef(f, patch); }},
        {"obstacle past the table", 3,
         [&](VCFile& f) { return grid.SerializeSightObstacleRef(f, obstacle); }},
        {"number past layer 0", 2,
         [&](VCFile& f) { return grid.SerializeObstacleNumberRef(f, obstacle); }},
    };
    for (const Case& c : cases) {
        WriteThenRead([&](VCFile& out) { out.Serialize(const_cast<uint16_t*>(&c.value), 2); },
                      [&](VCFile& in) { EXPECT_FALSE(c.read(in)) << c.label; });
        EXPECT_EQ(sector, nullptr);
        EXPECT_EQ(connection, nullptr);
        EXPECT_EQ(patch, nullptr);
        EXPECT_EQ(obstacle, nullptr);
    }
    // A file that ends before the reference fails through the transfer.
    WriteThenRead([](VCFile&) {},
                  [&](VCFile& in) { EXPECT_FALSE(grid.SerializeSectorRef(in, sector)); });
}

} // namespace
