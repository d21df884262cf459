// The grid's cell index: size and layer set-up, registration into cells and layers, the order
// of the compact lists, refusals, obstacle switching, the open list, heights and destruction.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Elements/MWLocation.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "World/MWConnection.h"
#include "World/MWLine.h"
#include "World/MWMask.h"
#include "World/MWPatch.h"
#include "World/MWPoint.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSectorPlane.h"
#include "support/World/GridTestSupport.h"

namespace {

// Checks the order the set-up calls need: a size, then a layer count, and after that neither can
// be changed. Each side must be 1 to 512 cells.
TEST(MWFastFindGrid, SizeAndLayerSetUp)
{
    struct Case {
        uint16_t columns, rows;
        bool ok;
    };
    const Case cases[] = {{15, 10, true},  {0, 10, false},  {10, 0, false},  {512, 1, true},
                          {513, 1, false}, {1, 513, false}, {512, 512, true}};
    for (const Case& c : cases) {
        MWFastFindGrid grid;
        // Constructing a grid makes it the global instance, and destroying it clears the pointer
        // again, which the check after the loop relies on.
        EXPECT_EQ(MWFastFindGrid::gInstance, &grid);
        EXPECT_EQ(grid.SetSize(c.columns, c.rows), c.ok) << c.columns << "x" << c.rows;
        // A refused size leaves the grid unsized, so the column count stays 0 instead of keeping
        // the rejected value.
        EXPECT_EQ(grid.GetColumns(), c.ok ? c.columns : 0);
    }
    EXPECT_EQ(MWFastFindGrid::gInstance, nullptr);

    MWFastFindGrid grid;
    EXPECT_FALSE(grid.SetLayerCount(2)) << "before the size";
    // Integer division drops the part cells at the right and bottom: 1000 / 64 is 15 and 700 / 64
    // is 10.
    ASSERT_TRUE(grid.SetSize(1000 / 64, 700 / 64));
    EXPECT_EQ(grid.GetColumns(), 15);
    EXPECT_EQ(grid.GetRows(), 10);
    EXPECT_EQ(grid.GetLevelBox().min, VCGeoPoint2D(0, 0));
    // The box ends on the last coordinate inside the grid: 15 * 64 - 1 = 959 and 10 * 64 - 1 =
    // 639.
    EXPECT_EQ(grid.GetLevelBox().max, VCGeoPoint2D(959, 639));
    EXPECT_EQ(grid.GetCellIndex(VCGeoPoint2D(0, 0), 0), -1) << "no layers yet";
    ASSERT_TRUE(grid.SetLayerCount(2));
    EXPECT_FALSE(grid.SetLayerCount(3));
    EXPECT_FALSE(grid.SetSize(20, 20));

    // Both sides are within the limit here, so it is the product that is refused: 511 * 511 is
    // 261,121 cells for a single layer slot, before multiplying by the layers.
    MWFastFindGrid huge;
    ASSERT_TRUE(huge.SetSize(511, 511));
    EXPECT_FALSE(huge.SetLayerCount(65535)) << "cell build lists past 64 MB";
}

// The index is slot * 150 + row * 15 + column on this 15 by 10 grid of 64-unit cells. For (0, 64)
// on slot 1 that is 150 + 15 + 0 = 165, and the last cell of slot 1 is 150 + 135 + 14 = 299.
TEST_F(LevelGrid, CellIndex)
{
    struct Case {
        float x, y;
        uint16_t layer;
        int index;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Points outside the level answer -1 and are not clamped. -0.5 must be refused before the
    // conversion to an integer, which would truncate it to column 0, and NaN must not slip through
    // the range test. Slot 2 is past the last layer slot.
    const Case cases[] = {
        {0, 0, 0, 0},      {63.9f, 0, 0, 0},   {64, 0, 0, 1},   {959, 639, 0, 149},
        {0, 64, 1, 165},   {959, 639, 1, 299}, {960, 0, 0, -1}, {0, 640, 0, -1},
        {-0.5f, 0, 0, -1}, {0, 0, 2, -1},      {nan, 0, 0, -1}, {1e9f, 1e9f, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.GetCellIndex(VCGeoPoint2D(c.x, c.y), c.layer), c.index)
            << c.x << "," << c.y << " layer " << c.layer;
}

TEST_F(LevelGrid, SectorsLandInTheCellsTheyMeet)
{
    // The far edges count as touched: 128 / 64 is 2, so this square lands in columns and rows 1
    // and 2, four cells in all, although it is just one cell wide.
    MWSector* cell11 = MakeSector(0x42, {{64, 64}, {128, 64}, {128, 128}, {64, 128}});
    // Reaches past the level on three sides: clamped to the border cells of rows 0 and 1.
    MWSector* wide = MakeSector(0x42, {{-100, -100}, {2000, -100}, {2000, 100}, {-100, 100}});
    // A sector without points has no box to place, yet its registration succeeds: it enters the id
    // table and stays out of the cells and the layer list.
    MWSector* empty = new MWSector(0x42);
    empty->id = 40;
    ASSERT_TRUE(grid.RegisterSector(cell11, 1, true));
    ASSERT_TRUE(grid.RegisterSector(wide, 0, false));
    ASSERT_TRUE(grid.RegisterSector(empty, 0, true));
    // Mask coordinates are unsigned 16-bit: past 32,767 they still clamp to the last column.
    auto* far = new MWMask();
    // Columns run from 900 / 64 = 14 to the clamped 14, and 200 and 210 both fall in row 3. Read
    // as signed 16-bit, 40000 would be -25536, left of the box's own start.
    far->box = VCGeoBoundingBox2D(900, 200, 40000, 210);
    ASSERT_TRUE(grid.RegisterMask(far, 1, true));
    ASSERT_TRUE(grid.CompactTables());
    EXPECT_TRUE(InList(Cell(14, 3, 1).masks, far));
    EXPECT_EQ(Cell(13, 3, 1).masks.count, 0);

    for (int cy = 0; cy < 10; ++cy)
        for (int cx = 0; cx < 15; ++cx) {
            const bool expected = (cx == 1 || cx == 2) && (cy == 1 || cy == 2);
            EXPECT_EQ(InList(Cell(cx, cy, 1).sectors, static_cast<MWSector*>(cell11)), expected)
                << cx << "," << cy;
            EXPECT_EQ(Cell(cx, cy, 0).sectors.count, cy <= 1 ? 1 : 0) << cx << "," << cy;
        }
    EXPECT_EQ(grid.GetLayer(1)->sectors.count, 1);
    EXPECT_EQ(grid.GetLayer(0)->sectors.count, 0)
        << "wide asked for no layer list; empty has no point";
    // The table pads with nulls up to the highest id.
    auto& table = grid.GetSectorTable();
    // The highest id is 40, so the table needs 41 entries. Ids index it directly, and the loop
    // below checks that the gaps are null and nothing else is.
    ASSERT_EQ(table.size(), 41u);
    EXPECT_EQ(table[40], empty);
    EXPECT_EQ(table[cell11->id], cell11);
    for (size_t i = 0; i < 40; ++i) {
        const bool used = i == cell11->id || i == wide->id;
        EXPECT_EQ(table[i] == nullptr, !used) << i;
    }
}

// Obstacles ignore the layer they are given: slot 3 does not even exist on this grid, yet the call
// succeeds and the obstacle ends up on layer 0.
TEST_F(LevelGrid, ObstaclesLandOnLayerZeroAndListsKeepTheirOrder)
{
    MWSightObstacle* first = ReadObstacle(BlockRecord(10, 10, 50, 50, 20));
    MWSightObstacle* second = ReadObstacle(BlockRecord(20, 20, 40, 40, 5));
    ASSERT_TRUE(grid.RegisterSightObstacle(first, 3, true));
    ASSERT_TRUE(grid.RegisterSightObstacle(second, 1, true));
    EXPECT_EQ(grid.GetBuildObstacle(0), first);
    EXPECT_EQ(grid.GetBuildObstacle(1), second);
    EXPECT_EQ(grid.GetBuildObstacle(2), nullptr);

    // The kinds are registered interleaved, point, mask, line, point, so compaction has to gather
    // each kind into its own list while keeping registration order within it.
    auto* p1 = new MWPoint();
    p1->x = 10;
    p1->y = 10;
    auto* p2 = new MWPoint();
    p2->x = 20;
    p2->y = 30;
    // At x = 200 the line ends in column 200 / 64 = 3, and its y never passes 10, so row 1 stays
    // untouched.
    auto* line = new MWLine(0x8, VCGeoPoint2D(0, 0), VCGeoPoint2D(200, 10));
    auto* mask = new MWMask();
    mask->box = VCGeoBoundingBox2D(0, 0, 30, 30);
    ASSERT_TRUE(grid.RegisterPoint(p1, 0, true));
    ASSERT_TRUE(grid.RegisterMask(mask, 0, true));
    ASSERT_TRUE(grid.RegisterLine(line, 0, true));
    ASSERT_TRUE(grid.RegisterPoint(p2, 0, true));
    // A second registration on slot L, cells only, as elevated masks get.
    ASSERT_TRUE(grid.RegisterMask(mask, 1, false));
    ASSERT_TRUE(grid.CompactTables());
    // Compaction works once; a second call is refused, and the lists checked below must be those
    // of the first.
    EXPECT_FALSE(grid.CompactTables());

    const GridLayer& layer0 = *grid.GetLayer(0);
    ASSERT_EQ(layer0.obstacles.count, 2);
    EXPECT_EQ(layer0.obstacles.Get(0), first);
    EXPECT_EQ(layer0.obstacles.Get(1), second);
    EXPECT_EQ(grid.GetLayer(1)->obstacles.count, 0);
    ASSERT_EQ(Cell(0, 0).obstacles.count, 2);
    EXPECT_EQ(Cell(0, 0).obstacles.Get(0), first);
    ASSERT_EQ(Cell(0, 0).points.count, 2);
    EXPECT_EQ(Cell(0, 0).points.Get(0), p1);
    EXPECT_EQ(Cell(0, 0).points.Get(1), p2);
    EXPECT_EQ(layer0.points.Get(1), p2);
    // The line runs through cells 0 to 3 of row 0 only.
    for (int cx = 0; cx < 5; ++cx) EXPECT_EQ(Cell(cx, 0).lines.count, cx <= 3 ? 1 : 0) << cx;
    EXPECT_EQ(Cell(0, 1).lines.count, 0);
    EXPECT_TRUE(InList(Cell(0, 0, 1).masks, mask));
    EXPECT_EQ(grid.GetLayer(1)->masks.count, 0);
    // Compaction empties the build lists.
    EXPECT_EQ(grid.GetBuildObstacle(0), nullptr);
    // A refused registration leaves ownership with the caller. This point lives on the stack, so
    // the grid must not have kept it for its destructor to delete.
    MWPoint late;
    EXPECT_FALSE(grid.RegisterPoint(&late, 0, true)) << "after compaction";
}

// A refusal must leave no trace in the grid, since the caller still owns the object. Most objects
// here are on the stack, and the sector is deleted by the test itself.
TEST_F(LevelGrid, RefusedRegistrationsRegisterNothing)
{
    // This grid has a size but no layers yet, so there are no cells or lists to register into.
    MWFastFindGrid unset;
    ASSERT_TRUE(unset.SetSize(4, 4));
    MWPoint point;
    MWLine line(0, VCGeoPoint2D(0, 0), VCGeoPoint2D(10, 10));
    MWSector* sector = MakeSector(0x42, {{0, 0}, {10, 0}, {10, 10}});
    MWMask mask;
    MWSightObstacle obstacle;
    EXPECT_FALSE(unset.RegisterPoint(&point, 0, true));
    EXPECT_FALSE(unset.RegisterLine(&line, 0, true));
    EXPECT_FALSE(unset.RegisterSector(sector, 0, true));
    EXPECT_FALSE(unset.RegisterMask(&mask, 0, true));
    EXPECT_FALSE(unset.RegisterSightObstacle(&obstacle, 0, true));
    EXPECT_TRUE(unset.GetSectorTable().empty());

    // Layer count 1: slots 0 and 1; slot 2 is past L.
    EXPECT_FALSE(grid.RegisterPoint(&point, 2, true));
    EXPECT_FALSE(grid.RegisterLine(&line, 2, true));
    EXPECT_FALSE(grid.RegisterSector(sector, 2, true));
    EXPECT_FALSE(grid.RegisterMask(&mask, 2, true));
    EXPECT_FALSE(grid.AddSectorEdgeLines(sector, 2, true));
    EXPECT_FALSE(grid.AddSectorCornerPoints(sector, 2));
    // The id table must still be empty before the delete below, or it would hold a dangling
    // pointer.
    EXPECT_TRUE(grid.GetSectorTable().empty());
    delete sector;

    // 65,535 entries fill a list; the next is refused, in the layer list and in a cell.
    std::vector<MWMask*> masks;
    for (int i = 0; i < 65535; ++i) {
        masks.push_back(new MWMask());
        ASSERT_TRUE(grid.RegisterMask(masks.back(), 0, true));
    }
    MWMask extra;
    EXPECT_FALSE(grid.RegisterMask(&extra, 0, true));
    auto* inCell = new MWMask();
    inCell->box = VCGeoBoundingBox2D(0, 0, 10, 10);
    // The box lies wholly in cell (0, 0). This call adds one entry to the cell and one to the
    // layer list, and the 65,534 cells-only calls below fill that cell to 65,535 while the layer
    // list stays at one.
    ASSERT_TRUE(grid.RegisterMask(inCell, 1, true));
    for (int i = 1; i < 65535; ++i) ASSERT_TRUE(grid.RegisterMask(inCell, 1, false));
    EXPECT_FALSE(grid.RegisterMask(inCell, 1, false));
    ASSERT_TRUE(grid.CompactTables());
    // The refused extras changed nothing: both counts sit at the largest value 16 bits can hold
    // and did not wrap to 0.
    EXPECT_EQ(grid.GetLayer(0)->masks.count, 65535);
    EXPECT_EQ(Cell(0, 0, 1).masks.count, 65535);
    EXPECT_FALSE(grid.RegisterMask(&extra, 0, false)) << "after compaction";
}

// Obstacle numbers passed to DisableSightObstacle start at 1, so number 2 is obstacles[1].
// UpdateDisabledObstacles answers true when an obstacle was switched off since the last update or
// is switched on by this one.
TEST_F(LevelGrid, DisabledObstaclesCountDown)
{
    std::vector<MWSightObstacle*> obstacles;
    for (int i = 0; i < 3; ++i) {
        obstacles.push_back(ReadObstacle(BlockRecord(10.0f * i, 10, 10.0f * i + 5, 20, 10)));
        ASSERT_TRUE(grid.RegisterSightObstacle(obstacles.back(), 0, true));
    }
    ASSERT_TRUE(grid.CompactTables());

    // With three obstacles the valid numbers are 1 to 3. Others are ignored and add no entry, so
    // the update that follows has nothing to report.
    for (uint16_t outside : {0, 4, 0xFFFF}) grid.DisableSightObstacle(outside, 3);
    EXPECT_FALSE(grid.UpdateDisabledObstacles()) << "nothing was disabled";

    // A countdown of n keeps the obstacle off through n updates and switches it on at update n +
    // 1. With 2 the answers are true (just disabled), false (still waiting), true (enabled), and
    // the entry is then dropped.
    grid.DisableSightObstacle(2, 2);
    EXPECT_EQ(obstacles[1]->enabled, 0);
    EXPECT_TRUE(grid.UpdateDisabledObstacles()) << "disabled since the last update";
    EXPECT_FALSE(grid.UpdateDisabledObstacles());
    EXPECT_EQ(obstacles[1]->enabled, 0);
    EXPECT_TRUE(grid.UpdateDisabledObstacles()) << "enabled again at the third update";
    EXPECT_EQ(obstacles[1]->enabled, 1);
    EXPECT_TRUE(grid.GetDisabledObstacles().IsEmpty());

    grid.DisableSightObstacle(1, 5);
    grid.DisableSightObstacle(3, 0);
    // Disabling an obstacle again replaces the countdown of its existing entry, 5 becoming 1, and
    // does not add a second one. A duplicate with the old countdown would make the count 3 here.
    grid.DisableSightObstacle(1, 1);
    ASSERT_EQ(grid.GetDisabledObstacles().GetCount(), 2u);
    EXPECT_EQ(grid.GetDisabledObstacles().GetAt(0)->countdown, 1u);
    // Number 3 had a countdown of 0 and comes back at the first update; number 1 had 1 and comes
    // back at the second.
    EXPECT_TRUE(grid.UpdateDisabledObstacles());
    EXPECT_EQ(obstacles[2]->enabled, 1);
    EXPECT_EQ(obstacles[0]->enabled, 0);
    EXPECT_TRUE(grid.UpdateDisabledObstacles());
    EXPECT_EQ(obstacles[0]->enabled, 1);
}

// The open list rises by total, and a newcomer goes ahead of entries with an equal total. Totals
// 5, 3, 5, 9 give c[0]; c[1] c[0]; c[1] c[2] c[0]; then c[3] at the end.
TEST_F(LevelGrid, OpenListPutsEqualKeysFirst)
{
    std::vector<MWConnection*> c;
    for (float total : {5.0f, 3.0f, 5.0f, 9.0f}) {
        c.push_back(new MWConnection());
        c.back()->total = total;
        c.back()->reached = 1;
        grid.GetConnectionTable().push_back(c.back());
    }
    grid.InsertOpenConnection(c[0]);
    grid.InsertOpenConnection(c[1]);
    grid.InsertOpenConnection(c[2]);
    grid.InsertOpenConnection(c[3]);
    // Met again further on: not inserted twice.
    c[0]->total = 7;
    grid.InsertOpenConnection(c[0]);
    const std::vector<MWConnection*> expected = {c[1], c[2], c[0], c[3]};
    auto& open = grid.GetOpenList();
    ASSERT_EQ(open.GetCount(), expected.size());
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(*open.GetAt(i), expected[i]) << i;

    grid.ResetConnectionSearch();
    EXPECT_TRUE(open.IsEmpty());
    for (MWConnection* connection : c) {
        EXPECT_EQ(connection->reached, 0);
        EXPECT_EQ(connection->predecessor, nullptr);
    }
}

// Height is written as slope * t + intercept, where t is whichever ground axis the edge covers
// more of, and the result says whether that is x. The first case spans 10 in x and 2 in y: slope
// (30 - 10) / 10 = 2, and intercept 10 - 2 * 0 = 10.
TEST(MWFastFindGrid, HeightSlope)
{
    struct Case {
        MWVector3D p, q;
        float slope, intercept;
        bool overX;
    };
    const Case cases[] = {
        {{0, 0, 10}, {10, 2, 30}, 2, 10, true},
        {{2, 0, 10}, {4, 10, 30}, 2, 10, false},
        {{0, 0, 0}, {5, 5, 10}, 2, 0, false}, // a tie goes over y
        {{3, 4, 7}, {3, 4, 9}, 0, 7, false},  // vertical: no slope over the ground
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that both outputs are written in the vertical case too, where the
        // slope is 0 and the intercept is the first point's height.
        float slope = -1, intercept = -1;
        EXPECT_EQ(MWFastFindGrid::GetHeightSlope(c.p, c.q, slope, intercept), c.overX);
        EXPECT_FLOAT_EQ(slope, c.slope);
        EXPECT_FLOAT_EQ(intercept, c.intercept);
    }
}

// A motion area with obstacles whose tops (and top sectors) the grid owns.
class SurfaceGrid : public LevelGrid {
protected:
    MWSightObstacle* AddObstacle(const SightObstacleRecord& record)
    {
        MWSightObstacle* obstacle = ReadObstacle(record);
        obstacle->topSector = obstacle->MakeTopSector();
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns one.
        EXPECT_TRUE(grid.RegisterSector(obstacle->topSector, 0, true));
        EXPECT_TRUE(grid.RegisterSightObstacle(obstacle, 0, true));
        // The order of this list matters: FindObstacleAt answers the first match, so the tests add
        // obstacles in the order they want them tried.
        area->obstacles.AddTail(obstacle);
        return obstacle;
    }
    void SetUp() override
    {
        LevelGrid::SetUp();
        // The area starts at y = -200 because raised tops are drawn above their ground position
        // and can reach negative y.
        area = MakeSector<MWSectorMotionArea>(0x43, {{0, -200}, {900, -200}, {900, 600}, {0, 600}});
        ASSERT_TRUE(grid.RegisterSector(area, 0, true));
    }
    MWSectorMotionArea* area = nullptr;
};

TEST_F(SurfaceGrid, FindObstacleAndPlacePoint)
{
    // A ramp rising to 50 at x = 100: drawn top (0, 0), (100, -50), (100, 50), (0, 100).
    SightObstacleRecord ramp;
    ramp.SetVertices({{0, 0, 0, 0}, {100, 0, 0, 50}, {100, 100, 0, 50}, {0, 100, 0, 0}});
    ramp.boxMax[0] = 100;
    ramp.boxMax[1] = 50;
    ramp.boxMax[2] = 100;
    MWSightObstacle* rampObstacle = AddObstacle(ramp);

    // Lookups use the drawn top, where y is ground y minus height. At x = 60 the ramp is 30 high
    // and covers y -30 to 70, so 50 hits. At x = 90 it is 45 high and covers -45 to 55, so 90
    // misses.
    EXPECT_EQ(area->FindObstacleAt(VCGeoPoint2D(60, 50)), rampObstacle);
    EXPECT_EQ(area->FindObstacleAt(VCGeoPoint2D(90, 90)), nullptr) << "in the box, off the top";
    EXPECT_EQ(area->FindObstacleAt(VCGeoPoint2D(300, 50)), nullptr);

    MWLocation location;
    location.x = 60;
    location.y = 50;
    location.area = area;
    MWVector3D out;
    grid.PlacePointOnSurface(out, location);
    // The drawn point is turned back into a ground point: height 60 / 2 = 30, and ground y = 50 +
    // 30 = 80. Without an area nothing is looked up, and the point stays on the ground at y 50.
    EXPECT_FLOAT_EQ(out.z, 30.0f);
    EXPECT_FLOAT_EQ(out.y, 80.0f);
    EXPECT_FLOAT_EQ(out.x, 60.0f);
    location.area = nullptr;
    grid.PlacePointOnSurface(out, location);
    EXPECT_EQ(out.z, 0.0f);
    EXPECT_EQ(out.y, 50.0f);

    // Two overlapping blocks: the first whose top holds the point; the ramp comes first.
    MWSightObstacle* high = AddObstacle(BlockRecord(200, 100, 300, 200, 40));
    MWSightObstacle* low = AddObstacle(BlockRecord(250, 100, 350, 200, 10));
    EXPECT_EQ(area->FindObstacleAt(VCGeoPoint2D(260, 100)), high);
    EXPECT_EQ(area->FindObstacleAt(VCGeoPoint2D(320, 150)), low);
    EXPECT_EQ(area->FindObstacleAt(VCGeoPoint2D(320, 70)), nullptr);

    // A top whose height rises one to one with y is seen edge on (b = 1): its height is 0,
    // never a division by zero.
    MWSightObstacle* edgeOn = AddObstacle(BlockRecord(500, 0, 600, 100, 0));
    // The plane is replaced after the top sector was built, so the flat outline still answers the
    // lookup. With height = a * x + b * y + c and y = drawn y + height, solving for height divides
    // by 1 - b, which is 0 here.
    edgeOn->topTriangle.a = 0;
    edgeOn->topTriangle.b = 1;
    edgeOn->topTriangle.c = 5;
    location.area = area;
    location.x = 550;
    location.y = 50;
    // This check gives the zeros below their meaning: a lookup that found no obstacle would also
    // give height 0 and an unchanged y.
    ASSERT_EQ(area->FindObstacleAt(location.GetPoint()), edgeOn);
    grid.PlacePointOnSurface(out, location);
    EXPECT_EQ(out.z, 0.0f);
    EXPECT_EQ(out.y, 50.0f);
}

TEST_F(LevelGrid, FullGridDestroysEverything)
{
    // Every owned kind, before and after compaction; LSan checks what is left at exit.
    for (bool compact : {false, true}) {
        // The grid is destroyed at the end of each pass, once with its objects still in the build
        // lists and once with them in the compact lists.
        MWFastFindGrid full;
        ASSERT_TRUE(full.SetSize(8, 8));
        ASSERT_TRUE(full.SetLayerCount(2));
        ASSERT_TRUE(full.MakeGroundObstacle());
        MWSector* area = MakeSector<MWSectorMotionArea>(0x43, {{10, 10}, {200, 10}, {200, 200}});
        ASSERT_TRUE(full.RegisterSector(area, 0, true));
        ASSERT_TRUE(full.AddSectorEdgeLines(area, 0, true));
        ASSERT_TRUE(full.AddSectorCornerPoints(area, 0));
        MWSightObstacle* obstacle = ReadObstacle(BlockRecord(20, 20, 60, 60, 10));
        // The obstacle sits in the table and in a layer list, and the mask below is registered on
        // two slots. Each must still be deleted exactly once.
        full.GetSightObstacleTable().push_back(obstacle);
        ASSERT_TRUE(full.RegisterSightObstacle(obstacle, 0, true));
        auto* mask = new MWMask();
        mask->box = VCGeoBoundingBox2D(0, 0, 100, 100);
        ASSERT_TRUE(full.RegisterMask(mask, 1, true));
        ASSERT_TRUE(full.RegisterMask(mask, 2, false));
        full.GetConnectionTable().push_back(new MWConnection());
        // A null entry in the patch table must be tolerated by the destructor.
        full.GetPatchTable().push_back(nullptr);
        full.DisableSightObstacle(1, 3);
        if (compact) {
            ASSERT_TRUE(full.CompactTables());
            full.DisableSightObstacle(1, 3);
            full.InsertOpenConnection(full.GetConnectionTable()[0]);
        }
    }
}

} // namespace
