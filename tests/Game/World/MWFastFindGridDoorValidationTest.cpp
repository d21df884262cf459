// Door validation at the end of the level load: the connections paired into the door graph,
// and each door's points checked against Brannock's standing and lying boxes, reported only.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Elements/MWSprite.h"
#include "Posse/MWBrannock.h"
#include "World/ConnectionLink.h"
#include "World/MWConnection.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorMotionArea.h"
#include "support/World/GridTestSupport.h"

namespace {

// Doors are put into a grid's connection table, ValidateDoors is run, and the resulting links or
// report texts are compared with exact expectations. Reports travel through an observer set on the
// grid class, not on one grid, so texts from the fixture's grid and from grids made inside a test
// both land in this shared list. The fixture empties the list and installs the observer before
// each test, and removes it afterwards. A test that validates several grids has to empty the list
// between them.
std::vector<std::string> gReports;
// Texts are kept in order of arrival, so comparing the whole list checks their number and sequence
// as well as their wording.
void Collect(const std::string& text) { gReports.push_back(text); }

class DoorChecks : public LevelGrid {
protected:
    void SetUp() override
    {
        LevelGrid::SetUp();
        gReports.clear();
        MWFastFindGrid::SetReportObserver(Collect);
        // Standing 6 wide, lying 30 wide, both 10 deep, around the position.
        brannock.sprite->standingBox = VCGeoBoundingBox2D(-3, -5, 3, 5);
        // The half widths of 3 and 15 separate the two postures: a wall 2 units from the position
        // cuts both boxes, one 10 units away cuts only the lying box.
        brannock.sprite->lyingBox = VCGeoBoundingBox2D(-15, -5, 15, 5);
    }
    // The observer belongs to the class and would otherwise keep collecting after this fixture is
    // gone.
    void TearDown() override { MWFastFindGrid::SetReportObserver(nullptr); }

    // Enters the door in the fixture grid's connection table, whose order decides which door of a
    // pair becomes the owner of a link. The areas are plain fixture members and are not registered
    // with the grid.
    MWConnection* Door(uint32_t kind, MWSectorMotionArea* sideA, VCGeoPoint2D a,
                       MWSectorMotionArea* sideB, VCGeoPoint2D b)
    {
        auto* door = new MWConnection();
        door->kind = kind;
        door->sideA = sideA;
        door->sideB = sideB;
        door->pointA = a;
        door->pointB = b;
        grid.GetConnectionTable().push_back(door);
        return door;
    }
    MWBrannock brannock;
    MWSectorMotionArea yard, street;
    MWSectorBuilding house;
};

TEST_F(DoorChecks, PairsEveryConnectionWithEveryLaterOne)
{
    MWConnection* doors[3];
    for (int i = 0; i < 3; ++i)
        doors[i] = Door(MWConnection::kKindDefault, &yard, {100.0f + 50 * i, 100}, &street,
                        {100.0f + 50 * i, 140});
    grid.ValidateDoors(false, nullptr);
    // Each pair shares both areas: one link per shared side, side B first.
    const std::pair<int, int> pairs[] = {{0, 1}, {0, 2}, {1, 2}};
    // This list is shared by the whole program, so the count of six holds only when it contains no
    // links but this grid's.
    CursorList<ConnectionLink*>& links = ConnectionLink::GlobalList();
    ASSERT_EQ(links.GetCount(), 6u);
    // k / 2 selects the pair and k % 2 the side: k = 3 is the second link of pair {0, 2}, so door
    // 0 owns it, door 2 is the neighbour and the yard is shared.
    for (int k = 0; k < 6; ++k) {
        const ConnectionLink& link = **links.GetAt(k);
        EXPECT_EQ(link.owner, doors[pairs[k / 2].first]) << k;
        EXPECT_EQ(link.neighbour, doors[pairs[k / 2].second]) << k;
        EXPECT_EQ(link.sharedArea, k % 2 == 0 ? &street : &yard) << k;
    }
    // A second finalisation pairs nothing again.
    grid.ValidateDoors(false, nullptr);
    EXPECT_EQ(links.GetCount(), 6u);
    EXPECT_TRUE(gReports.empty());
}

TEST_F(DoorChecks, ReportsDoorsWhereBrannockDoesNotFit)
{
    struct Case {
        const char* label;
        uint32_t kind;
        bool intoHouse;
        VCGeoPoint2D a, b;
        // Each wall is its x position and whether it pushes towards larger x.
        std::vector<std::pair<float, bool>> walls;
        std::vector<std::string> reports;
    };
    // OUT stands for point A and IN for point B. With A at x = 100 and a wall at 102, the standing
    // box 97..103 and the lying box 85..115 are both cut; the suggested 86 gives 71..101, one unit
    // clear. With B at 300 and a wall at 290, only the lying box 285..315 is cut, and 306 gives
    // 291..321. Walls at 295 and 305 leave 10 units, too few for the lying width of 30. The grid
    // is 15 * 64 = 960 wide, so x = 2000 lies outside.
    const Case cases[] = {
        {"point B outside the level",
         MWConnection::kKindBuilding,
         false,
         {100, 100},
         {2000, 100},
         {},
         {"Door invalid (IN, UPRIGHT) (2000.000000,100.000000) !"}},
        {"DEFAULT door into a building; side A on a wall",
         MWConnection::kKindDefault,
         true,
         {100, 100},
         {300, 100},
         {{102, false}},
         {"Door invalid (GATE/DEFAULT member of building) (300.000000,100.000000) !",
          "Door invalid (OUT, UPRIGHT) (100.000000,100.000000) !",
          "Door invalid (OUT, LYING) (100.000000,100.000000) Try : (86.000000,100.000000) !"}},
        {"lying only: the push finds a place",
         MWConnection::kKindGate,
         false,
         {100, 100},
         {300, 100},
         {{290, true}},
         {"Door invalid (IN, LYING) (300.000000,100.000000) Try : (306.000000,100.000000) !"}},
        {"lying only between two walls: no place, no report",
         MWConnection::kKindDefault,
         false,
         {100, 100},
         {300, 100},
         {{295, true}, {305, false}},
         {}},
        {"lift gate into a building: only side A",
         MWConnection::kKindLiftGate4,
         true,
         {2000, 100},
         {300, 100},
         {{300, true}},
         {"Door invalid (OUT, UPRIGHT) (2000.000000,100.000000) !"}},
        {"kinds above 5 are not checked", 6, false, {-100, 100}, {2000, 100}, {}, {}},
    };
    for (const Case& c : cases) {
        gReports.clear();
        // A new grid for each case keeps walls and doors of earlier cases out of the checks.
        auto fresh = std::make_unique<MWFastFindGrid>();
        ASSERT_TRUE(fresh->SetSize(15, 10));
        ASSERT_TRUE(fresh->SetLayerCount(1));
        for (const auto& [x, plusX] : c.walls) {
            auto* wall = new MWRepulsiveLine();
            // The direction in which the wall runs decides the side its normal faces, and so the
            // way a box is pushed: y from 80 to 120 pushes towards larger x, the reverse towards
            // smaller x.
            wall->p0 = VCGeoPoint2D(x, plusX ? 80.0f : 120.0f);
            wall->p1 = VCGeoPoint2D(x, plusX ? 120.0f : 80.0f);
            // Must follow the end points, from which the normals are derived.
            wall->ComputeNormals();
            // Walls go in before ValidateDoors, which compacts the tables and so ends
            // registration.
            ASSERT_TRUE(fresh->RegisterLine(wall, 0, true));
        }
        auto* door = new MWConnection();
        door->kind = c.kind;
        door->sideA = &yard;
        door->sideB = c.intoHouse ? static_cast<MWSectorMotionArea*>(&house) : &street;
        door->pointA = c.a;
        door->pointB = c.b;
        fresh->GetConnectionTable().push_back(door);
        fresh->ValidateDoors(false, &brannock);
        EXPECT_EQ(gReports, c.reports) << c.label;
        // The checks change nothing.
        EXPECT_EQ(door->pointA, c.a) << c.label;
        EXPECT_EQ(door->pointB, c.b) << c.label;
        EXPECT_EQ(fresh->GetLayer(0)->lines.count, c.walls.size()) << c.label;
    }
}

// Both points lie off the level and would be reported if checked. The tables must still end up
// compacted, so that step does not depend on Brannock.
TEST_F(DoorChecks, WithoutBrannockNothingIsChecked)
{
    Door(MWConnection::kKindBuilding, &yard, {-50, 100}, &street, {2000, 100});
    grid.ValidateDoors(false, nullptr);
    EXPECT_TRUE(gReports.empty());
    EXPECT_TRUE(grid.IsCompacted());
}

} // namespace
