// Movement tests against the walls of a layer: free boxes and segments, the swept box of a
// straight move in each direction, reachable places and the pushes that take a box off walls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Elements/MWElementMobile.h"
#include "Elements/MWSprite.h"
#include "World/MWRepulsiveLine.h"
#include "support/World/GridTestSupport.h"

namespace {

// A 15 x 10 cell level whose walls are repulsive lines on layer 0, compacted by the test.
class WallGrid : public LevelGrid {
protected:
    // A wall from p0 to p1; its free side is on the right of p0 -> p1 on screen (y down).
    MWRepulsiveLine* Wall(VCGeoPoint2D p0, VCGeoPoint2D p1, uint16_t layer = 0)
    {
        auto* wall = new MWRepulsiveLine();
        wall->p0 = p0;
        wall->p1 = p1;
        wall->ComputeNormals();
        EXPECT_TRUE(grid.RegisterLine(wall, layer, true));
        return wall;
    }
    void Finish() { ASSERT_TRUE(grid.CompactTables()); }
};

struct MoveCase {
    const char* label;
    VCGeoPoint2D start, goal;
    VCGeoPoint2D wall0, wall1;
    bool free;
};

// Half extents (5, 5): the swept body is 4 units each side of the path. A horizontal move
// is shifted one unit towards -x.
const MoveCase kMoves[] = {
    {"+x across", {100, 100}, {200, 100}, {150, 90}, {150, 110}, false},
    {"-x across", {200, 100}, {100, 100}, {150, 90}, {150, 110}, false},
    {"+y across", {100, 100}, {100, 200}, {90, 150}, {110, 150}, false},
    {"-y across", {100, 200}, {100, 100}, {90, 150}, {110, 150}, false},
    {"+x+y across", {100, 100}, {200, 200}, {140, 160}, {160, 140}, false},
    {"+x-y across", {100, 200}, {200, 100}, {140, 140}, {160, 160}, false},
    {"-x-y across", {200, 200}, {100, 100}, {140, 160}, {160, 140}, false},
    {"-x+y across", {200, 100}, {100, 200}, {140, 140}, {160, 160}, false},
    {"+x right end reaches goal x + 3", {100, 100}, {200, 100}, {203, 90}, {203, 110}, false},
    {"+x one unit further is free", {100, 100}, {200, 100}, {204, 90}, {204, 110}, true},
    {"+x left end reaches start x - 5", {100, 100}, {200, 100}, {95, 90}, {95, 110}, false},
    {"+x one unit further left is free", {100, 100}, {200, 100}, {94, 90}, {94, 110}, true},
    {"-x left end reaches goal x - 5", {200, 100}, {100, 100}, {95, 90}, {95, 110}, false},
    {"-x right end stops at start x + 3", {200, 100}, {100, 100}, {204, 90}, {204, 110}, true},
    {"+y far end reaches goal y + 4", {100, 100}, {100, 200}, {90, 204}, {110, 204}, false},
    {"+y beyond it is free", {100, 100}, {100, 200}, {90, 205}, {110, 205}, true},
    {"+y near end reaches start y - 4", {100, 100}, {100, 200}, {90, 96}, {110, 96}, false},
    {"+y behind it is free", {100, 100}, {100, 200}, {90, 95}, {110, 95}, true},
    {"wall alongside the path", {100, 100}, {200, 100}, {90, 106}, {210, 106}, true},
    {"short wall wholly inside the swept shape",
     {100, 100},
     {200, 200},
     {150, 150},
     {151, 151},
     false},
    {"short wall in the goal box's far corner",
     {100, 100},
     {200, 200},
     {202, 202},
     {203, 203},
     true},
    {"start equals goal inside a wall", {150, 100}, {150, 100}, {150, 90}, {150, 110}, true},
};

TEST(WallMoves, StraightMovesSweepTheBodyOneUnitSmaller)
{
    for (const MoveCase& c : kMoves) {
        MWFastFindGrid grid;
        ASSERT_TRUE(grid.SetSize(15, 10));
        ASSERT_TRUE(grid.SetLayerCount(1));
        auto* wall = new MWRepulsiveLine();
        wall->p0 = c.wall0;
        wall->p1 = c.wall1;
        ASSERT_TRUE(grid.RegisterLine(wall, 0, true));
        ASSERT_TRUE(grid.CompactTables());
        EXPECT_EQ(grid.CanMoveStraight(c.start, c.goal, 0, {5, 5}), c.free) << c.label;
        // Another layer's walls play no part.
        EXPECT_TRUE(grid.CanMoveStraight(c.start, c.goal, 1, {5, 5})) << c.label;
    }
}

TEST_F(WallGrid, SmallestBodyMovesAlongItsPath)
{
    // Only a wall's first end is tested for lying inside the swept shape: it starts on the path.
    Wall({150, 100.5f}, {250, 100.5f});
    Wall({300, 90}, {300, 110});
    Finish();
    struct Case {
        const char* label;
        VCGeoPoint2D goal;
        VCGeoPoint2D half;
        bool free;
    };
    const Case cases[] = {
        {"half (1, 1) passes half a unit from a wall", {200, 100}, {1, 1}, true},
        {"half (2, 2) touches it", {200, 100}, {2, 2}, false},
        {"half (1, 1) still meets a wall across its path", {0, 0}, {1, 1}, false},
    };
    for (const Case& c : cases) {
        const VCGeoPoint2D goal = c.goal.IsZero() ? VCGeoPoint2D(400, 100) : c.goal;
        EXPECT_EQ(grid.CanMoveStraight({100, 100}, goal, 0, c.half), c.free) << c.label;
    }
    EXPECT_TRUE(grid.IsSegmentFree({100, 100}, {200, 100}, 0));
    EXPECT_FALSE(grid.IsSegmentFree({160, 100}, {160, 101}, 0));
    EXPECT_FALSE(grid.IsSegmentFree({400, 100}, {300, 100}, 0)); // touching counts
}

TEST_F(WallGrid, BoxesAndPlacesInAndOutOfTheLevel)
{
    Wall({300, 90}, {300, 110});
    Finish();
    struct Case {
        const char* label;
        VCGeoBoundingBox2D box;
        bool free;
    };
    const Case cases[] = {
        {"wholly outside", {-50, -50, -10, -10}, false},
        {"half outside, no wall", {-10, -10, 10, 10}, true},
        {"beyond the level's last column", {960, 10, 980, 20}, false},
        {"meeting a wall", {295, 95, 305, 105}, false},
        {"empty box", VCGeoBoundingBox2D(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(grid.IsBoxFree(c.box, 0), c.free) << c.label;

    const VCGeoBoundingBox2D body(-5, -5, 5, 5);
    EXPECT_TRUE(grid.IsPlaceReachable({250, 100}, {280, 100}, 0, body));
    EXPECT_FALSE(grid.IsPlaceReachable({250, 100}, {298, 100}, 0, body)); // goal box on the wall
    EXPECT_FALSE(grid.IsPlaceReachable({250, 100}, {350, 100}, 0, body)); // wall on the way
}

TEST_F(WallGrid, PushesPutCornersOneUnitInFrontOfWalls)
{
    // Free side +x at x = 300, free side -x at x = 310: a 10-unit gap.
    Wall({300, 100}, {300, 200});
    Wall({310, 200}, {310, 100});
    // Free side -x at x = 600, facing the reference point of the facing pushes.
    Wall({600, 200}, {600, 100});
    Finish();

    VCGeoBoundingBox2D outside(-30, 400, -10, 420);
    EXPECT_TRUE(grid.PushBoxOutOfLines(outside, 0));
    EXPECT_EQ(outside.min.x, 0.0f);
    EXPECT_EQ(outside.max.x, 20.0f);

    VCGeoBoundingBox2D crossing(295, 140, 306, 160); // centre x 300.5: in front of x = 300 only
    EXPECT_FALSE(grid.IsBoxFree(crossing, 0));
    VCGeoBoundingBox2D wide = crossing;
    // Pushed off the first wall onto the second and back: caught between them.
    EXPECT_FALSE(grid.PushBoxOutOfLines(wide, 0));
    EXPECT_TRUE(std::isfinite(wide.min.x) && std::isfinite(wide.max.x));

    // Between the two walls without touching either: not gathered, not moved.
    VCGeoBoundingBox2D between(302, 140, 308, 160);
    EXPECT_TRUE(grid.PushBoxOutOfLines(between, 0));
    EXPECT_EQ(between.min.x, 302.0f);

    VCGeoBoundingBox2D single(595, 140, 608, 160); // centre 601.5, behind the x = 600 wall
    VCGeoBoundingBox2D unchanged = single;
    EXPECT_FALSE(grid.PushBoxOutOfLines(single, 0)); // the centre is not on the free side
    EXPECT_EQ(single.min.x, unchanged.min.x);

    // Facing R on the free side: pushed towards R even though the box does not touch the wall.
    VCGeoBoundingBox2D apart(610, 140, 630, 160);
    EXPECT_TRUE(grid.PushBoxOutOfLinesFacing(apart, {500, 150}, 0));
    EXPECT_EQ(apart.max.x, 599.0f);
    EXPECT_EQ(apart.min.x, 579.0f);
    // R behind the wall's back: the wall is ignored, even over the box.
    VCGeoBoundingBox2D overlapping(595, 140, 608, 160);
    EXPECT_FALSE(grid.PushBoxOutOfLinesFacing(overlapping, {700, 150}, 0));
    EXPECT_EQ(overlapping.min.x, 595.0f);
}

TEST_F(WallGrid, MobileLinesCountOnlyAmongMobiles)
{
    Finish();
    MWElementMobile train;
    train.sprite->layer = 0;
    train.footprint->box = VCGeoBoundingBox2D(140, 80, 160, 120);
    auto* side = new MWRepulsiveLine();
    side->p0 = VCGeoPoint2D(150, 90);
    side->p1 = VCGeoPoint2D(150, 110);
    // A mobile's lines block whatever their kind.
    side->kindBits = MWLine::kKindBond;
    train.lines.AddTail(side);
    std::vector<MWElementMobile*> mobiles{&train};
    grid.SetWorldLists(&mobiles, nullptr);

    EXPECT_TRUE(grid.CanMoveStraight({100, 100}, {200, 100}, 0, {5, 5}));
    EXPECT_FALSE(grid.CanMoveStraightAmongMobiles({100, 100}, {200, 100}, 0, {5, 5}));
    EXPECT_TRUE(grid.CanMoveStraightAmongMobiles({100, 200}, {200, 200}, 0, {5, 5}));
    train.sprite->layer = 1;
    EXPECT_TRUE(grid.CanMoveStraightAmongMobiles({100, 100}, {200, 100}, 0, {5, 5}));
    grid.SetWorldLists(nullptr, nullptr);
}

// Degenerate geometry under the sanitizers: a wall of no length, boxes on cell borders, a
// reference point at the box's centre. Answers stay plain and no box moves by NaN.
TEST_F(WallGrid, DegenerateWallsAndBoxesStayFinite)
{
    Wall({150, 100}, {150, 100});
    Wall({128, 64}, {128, 128});
    Finish();
    EXPECT_FALSE(grid.CanMoveStraight({100, 100}, {200, 100}, 0, {5, 5})); // its end is inside
    EXPECT_TRUE(grid.IsSegmentFree({140, 90}, {200, 90}, 0));
    EXPECT_FALSE(grid.IsSegmentFree({150, 90}, {150, 110}, 0)); // through the point
    VCGeoBoundingBox2D onPoint(145, 95, 155, 105);
    EXPECT_FALSE(grid.PushBoxOutOfLines(onPoint, 0)); // no side to push towards
    EXPECT_EQ(onPoint.min.x, 145.0f);
    const VCGeoBoundingBox2D borders[] = {{64, 64, 128, 128}, {0, 0, 64, 64}, {127, 63, 129, 65}};
    for (VCGeoBoundingBox2D box : borders) {
        grid.PushBoxOutOfLinesFacing(box, box.GetCenter(), 0);
        grid.PushBoxOutOfLines(box, 0);
        EXPECT_TRUE(std::isfinite(box.min.x) && std::isfinite(box.min.y) &&
                    std::isfinite(box.max.x) && std::isfinite(box.max.y));
    }
    VCGeoBoundingBox2D infinite(-INFINITY, 0, 10, 10);
    EXPECT_FALSE(grid.PushBoxOutOfLines(infinite, 0));
}

} // namespace
