// Sight and ray tests over one small level: a ground wall, a floating bridge and two obstacles
// in a row; lines of sight and fire, ray hits with their surfaces, floor and ceiling searches,
// and the callers built on them (combat-point exposure, screen picking, shadow centres).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "World/MWHidePoint.h"
#include "World/MWHotCorner.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWSectorPlane.h"
#include "World/MWSectorShadow.h"
#include "support/World/GridTestSupport.h"

namespace {

// Asks the grid about lines, rays, heights and screen points in one small level and compares the
// answers with values worked out by hand. SightLevel places four obstacles and the wall's top
// sector, and the tests run tables of cases over them, first on the grid's own queries and then on
// hide points, hot corners and shadows that take the grid as an argument. Ray, floor and ceiling
// searches return true when nothing is met, so their loops check the hit values only after a false
// answer. Finite serves the last test, where only NaN and infinity matter.
bool Finite(const MWVector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Wall: x 200-220, y 100-300, 100 high on the ground. Bridge: x 400-500, y 100-300, from 50 up
// to 60. Near and far posts along y = 500: x 600-620 and 700-720, 100 high.
class SightLevel : public LevelGrid {
protected:
    // Everything is registered before the tables are compacted, which comes last.
    void SetUp() override
    {
        SetUpGrid(1);
        wall = Add(BlockRecord(200, 100, 220, 300, 100));
        SightObstacleRecord bridgeRecord = BlockRecord(400, 100, 500, 300, 60);
        // The bottom of every vertex and the low height of the box are raised together, so that
        // outline and box agree on 50.
        for (auto& vertex : bridgeRecord.vertices) vertex.bottom = 50;
        bridgeRecord.boxMin[1] = 50;
        bridge = Add(bridgeRecord);
        nearPost = Add(BlockRecord(600, 480, 620, 520, 100));
        farPost = Add(BlockRecord(700, 480, 720, 520, 100));
        // The wall's top as a plane sector, for the shadow centres.
        wallTop = wall->MakeTopSector();
        ASSERT_TRUE(grid.RegisterSector(wallTop, 0, true));
        ASSERT_TRUE(grid.CompactTables());
    }

    // Reads the record into an obstacle, registers it on layer 0 and returns it, so a test can
    // compare a hit with it by pointer.
    MWSightObstacle* Add(const SightObstacleRecord& record)
    {
        MWSightObstacle* obstacle = ReadObstacle(record);
        EXPECT_TRUE(grid.RegisterSightObstacle(obstacle, 0, true));
        return obstacle;
    }

    MWSightObstacle* wall = nullptr;
    MWSightObstacle* bridge = nullptr;
    MWSightObstacle* nearPost = nullptr;
    MWSightObstacle* farPost = nullptr;
    MWSectorPlane* wallTop = nullptr;
};

// Checks what the other tests build on: a block with its bottom at 0 counts as standing on the
// ground, one raised to 50 does not.
TEST_F(SightLevel, FixtureStandsAndFloats)
{
    EXPECT_EQ(wall->onGround, 1);
    EXPECT_EQ(bridge->onGround, 0);
}

TEST_F(SightLevel, LinesOfSight)
{
    struct Case {
        const char* label;
        MWVector3D a, b;
        bool clear;
    };
    // Slanted lines are judged by their height where they cross the outline. From 120 to 80 over x
    // 100 to 300, the line is at exactly 100 over x = 200, and touching the top blocks it. From
    // 140 to 80 it is at 110 over x = 200 and 104 over x = 220, so it passes. From 20 to 100 over
    // x 350 to 550, it is at 40 where the bridge begins and 80 where it ends, so it must go
    // through the slab between 50 and 60.
    const Case cases[] = {
        {"10 down to -1 goes through the ground", {100, 650, 10}, {150, 650, -1}, false},
        {"0 down to -1: height 0 is not below", {100, 650, 0}, {150, 650, -1}, true},
        {"over the wall at 120 and 120", {100, 200, 120}, {300, 200, 120}, true},
        {"120 to 80: at most the top over the near edge", {100, 200, 120}, {300, 200, 80}, false},
        {"140 to 80: above the top over both edges", {100, 200, 140}, {300, 200, 80}, true},
        {"down onto the wall's top inside its outline", {150, 200, 200}, {210, 200, 90}, false},
        {"under the bridge", {350, 200, 20}, {550, 200, 20}, true},
        {"over the bridge", {350, 200, 70}, {550, 200, 70}, true},
        {"into the bridge through its underside", {420, 200, 20}, {480, 200, 55}, false},
        {"through the bridge's side", {350, 200, 55}, {450, 200, 55}, false},
        {"from under to over the bridge", {350, 200, 20}, {550, 200, 100}, false},
        {"vertical line onto the wall's top", {210, 200, 150}, {210, 200, 50}, false},
        {"vertical line on the wall's edge", {200, 200, 150}, {200, 200, 50}, false},
        {"vertical line beside the wall", {100, 200, 150}, {100, 200, 50}, true},
        {"both ends underground", {100, 650, -5}, {300, 650, -5}, true},
    };
    for (const Case& c : cases) {
        // Each line is asked both ways, with the last argument as 1 and as 0; the answer must be
        // the same.
        EXPECT_EQ(grid.IsLineClear3D(c.a, c.b, 1), c.clear) << c.label;
        EXPECT_EQ(grid.IsLineClear3D(c.b, c.a, 0), c.clear) << c.label << " (reversed, fire)";
    }
    // A switched-off obstacle is not gathered.
    wall->enabled = 0;
    // At height 50 this line would run straight through the wall, so a clear answer shows that the
    // flag is respected.
    EXPECT_TRUE(grid.IsLineClear3D({100, 200, 50}, {300, 200, 50}, 1));
}

TEST_F(SightLevel, RayHits)
{
    struct Case {
        const char* label;
        MWVector3D start, end;
        bool clear;
        MWVector3D hit;
        const MWSightObstacle* const* obstacle; // null: the ground
        // In these cases 1 is the ground or a hit by a vertical ray, even on an obstacle; a
        // slanted ray gives 2 for a side, 3 for a top and 4 for an underside.
        int32_t surface;
        // An underside also reports the upward normal here; TraceBounce turns it down.
        MWVector3D normal;
    };
    const MWVector3D up(0, 0, 1);
    // Hit points follow from the slope. To the bridge's underside, the ray climbs 80 over 10 units
    // of x and reaches 50 after 30/80 of the way, at x = 453.75. Towards the posts, a drop of 60
    // over 300 units leaves height 34 at x = 720, so the far post is hit first. With a drop of 300
    // the ray reaches the ground at x = 750, before it gets to the post.
    const Case cases[] = {
        {"into the wall's west side",
         {100, 200, 50},
         {300, 200, 50},
         false,
         {200, 200, 50},
         &wall,
         2,
         {-1, 0, 0}},
        {"an edge running in +x faces -y",
         {210, 50, 50},
         {210, 250, 50},
         false,
         {210, 100, 50},
         &wall,
         2,
         {0, -1, 0}},
        {"leaving the wall: the exit edge gives no hit",
         {210, 200, 50},
         {300, 200, 50},
         true,
         {},
         nullptr,
         0,
         {}},
        {"up out of the wall: no top hit",
         {210, 200, 50},
         {300, 200, 150},
         true,
         {},
         nullptr,
         0,
         {}},
        {"down through the wall's top",
         {205, 200, 150},
         {215, 200, 50},
         false,
         {210, 200, 100},
         &wall,
         3,
         up},
        {"up through the bridge's underside",
         {450, 200, 20},
         {460, 200, 100},
         false,
         {453.75f, 200, 50},
         &bridge,
         4,
         up},
        {"-x: the post with the larger x first",
         {800, 500, 50},
         {500, 500, 50},
         false,
         {720, 500, 50},
         &farPost,
         2,
         {1, 0, 0}},
        {"+x: the other post first",
         {500, 500, 50},
         {800, 500, 50},
         false,
         {600, 500, 50},
         &nearPost,
         2,
         {-1, 0, 0}},
        {"the post before the ground",
         {800, 500, 50},
         {500, 500, -10},
         false,
         {720, 500, 34},
         &farPost,
         2,
         {1, 0, 0}},
        {"the ground before the posts",
         {800, 500, 50},
         {500, 500, -250},
         false,
         {750, 500, 0},
         nullptr,
         1,
         up},
        {"into the ground, no obstacle",
         {100, 650, 10},
         {300, 650, -10},
         false,
         {200, 650, 0},
         nullptr,
         1,
         up},
        {"level underground: the start's ground point",
         {100, 650, -5},
         {300, 650, -5},
         false,
         {100, 650, 0},
         nullptr,
         1,
         up},
        {"vertical onto the wall's top",
         {210, 200, 150},
         {210, 200, -10},
         false,
         {210, 200, 100},
         &wall,
         1,
         up},
        {"vertical to the ground",
         {100, 600, 50},
         {100, 600, -10},
         false,
         {100, 600, 0},
         nullptr,
         1,
         up},
        {"vertical up to the bridge's underside",
         {450, 200, 20},
         {450, 200, 80},
         false,
         {450, 200, 50},
         &bridge,
         1,
         up},
    };
    for (const Case& c : cases) {
        MWVector3D hit(-1, -1, -1), normal(-1, -1, -1);
        // A pointer that is neither null nor a real obstacle, used for comparison only: a ground
        // hit must overwrite it with null.
        MWSightObstacle* obstacle = reinterpret_cast<MWSightObstacle*>(&hit);
        int32_t surface = 0;
        const bool clear = grid.TraceRayWithNormal(c.start, c.end, hit, normal, surface, obstacle);
        ASSERT_EQ(clear, c.clear) << c.label;
        MWSightObstacle* plainObstacle = nullptr;
        MWVector3D plainHit;
        // The variant without normal and surface must agree on the answer and, further down, on
        // the obstacle.
        EXPECT_EQ(grid.TraceRay(c.start, c.end, plainHit, plainObstacle, 1), c.clear) << c.label;
        // The cases give no hit values for a clear ray, so there is nothing more to compare.
        if (c.clear) continue;
        EXPECT_NEAR(hit.x, c.hit.x, 1e-3) << c.label;
        EXPECT_NEAR(hit.y, c.hit.y, 1e-3) << c.label;
        EXPECT_NEAR(hit.z, c.hit.z, 1e-3) << c.label;
        EXPECT_EQ(obstacle, c.obstacle != nullptr ? *c.obstacle : nullptr) << c.label;
        EXPECT_EQ(plainObstacle, obstacle) << c.label;
        EXPECT_EQ(surface, c.surface) << c.label;
        EXPECT_NEAR(normal.x, c.normal.x, 1e-6) << c.label;
        EXPECT_NEAR(normal.y, c.normal.y, 1e-6) << c.label;
        EXPECT_NEAR(normal.z, c.normal.z, 1e-6) << c.label;
    }
}

TEST_F(SightLevel, BounceSurfaces)
{
    struct Case {
        const char* label;
        MWVector3D start, end;
        int32_t kind;
        MWVector3D normal;
    };
    // The rays are of the same sort as in RayHits, but the surfaces are grouped by how something
    // bounces: ground and flat top are both 1, a side is 2, an underside is 3 with its normal
    // pointing down.
    const Case cases[] = {
        {"the ground is a floor", {100, 650, 10}, {150, 650, -10}, 1, {0, 0, 1}},
        {"a flat top is a floor", {205, 200, 150}, {215, 200, 50}, 1, {0, 0, 1}},
        {"a side is a wall", {100, 200, 50}, {300, 200, 50}, 2, {-1, 0, 0}},
        {"an underside faces down", {450, 200, 20}, {460, 200, 100}, 3, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        MWVector3D hit, normal;
        int32_t kind = 0;
        MWSightObstacle* obstacle = nullptr;
        ASSERT_FALSE(grid.TraceBounce(c.start, c.end, hit, normal, kind, obstacle)) << c.label;
        EXPECT_EQ(kind, c.kind) << c.label;
        EXPECT_NEAR(normal.x, c.normal.x, 1e-6) << c.label;
        EXPECT_NEAR(normal.y, c.normal.y, 1e-6) << c.label;
        EXPECT_NEAR(normal.z, c.normal.z, 1e-6) << c.label;
    }
    MWVector3D hit, normal;
    int32_t kind = 0;
    MWSightObstacle* obstacle = nullptr;
    // A ray rising over open ground meets nothing, so the answer is true.
    EXPECT_TRUE(grid.TraceBounce({100, 650, 10}, {150, 650, 20}, hit, normal, kind, obstacle));
}

TEST_F(SightLevel, InsideTheGridByIntegerParts)
{
    // 15 x 10 cells: x below 960, y below 640.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
        bool inside;
    };
    // The fraction is cut towards zero: -0.5 becomes 0 and is inside, while -1 is outside; 959.9
    // becomes 959, the last unit inside. NaN and 1e30 have no int value, and converting them is
    // undefined in C++, so these cases pin the answer to false.
    const Case cases[] = {
        {0, 0, true},         {-0.5f, 10, true},  {-1, 10, false},  {959.9f, 639.9f, true},
        {960, 10, false},     {10, 640, false},   {nan, 10, false}, {10, 1e30f, false},
        {-1e30f, 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.IsInsideGrid(VCGeoPoint2D(c.x, c.y)), c.inside) << c.x << ", " << c.y;
}

TEST_F(SightLevel, FloorsAndCeilings)
{
    struct Case {
        const char* label;
        bool floor; // FindFloorBelow, else FindCeilingAbove
        MWVector3D p;
        // An absolute height at which the search ends, not a distance from the point.
        float limit;
        bool clear;
        float height;
        const MWSightObstacle* const* obstacle;
    };
    // A limit already on the wrong side of the point is itself the answer: from height 10 down to
    // 20 gives 20, with no obstacle. Outside the level the answer is height 0, again not clear and
    // without an obstacle, even for a ceiling search with limit 50.
    const Case cases[] = {
        {"floor: the wall's top", true, {210, 200, 150}, 0, false, 100, &wall},
        {"floor: the bridge's top", true, {450, 200, 100}, -20, false, 60, &bridge},
        {"floor: nothing down to the limit", true, {210, 200, 150}, 120, true, 0, nullptr},
        {"floor: a top above the point does not count",
         true,
         {210, 200, 50},
         -5,
         false,
         0,
         nullptr},
        {"floor: limit at the point", true, {100, 650, 10}, 20, false, 20, nullptr},
        {"floor: outside the level", true, {-5, 200, 50}, 0, false, 0, nullptr},
        {"floor: past the last column", true, {960, 200, 50}, 0, false, 0, nullptr},
        {"ceiling: the bridge's underside", false, {450, 200, 20}, 200, false, 50, &bridge},
        {"ceiling: nothing up to the limit", false, {450, 200, 20}, 40, true, 0, nullptr},
        {"ceiling: an empty cell", false, {100, 600, 10}, 200, true, 0, nullptr},
        {"ceiling: limit at the point", false, {450, 200, 70}, 60, false, 60, nullptr},
        {"ceiling: outside the level", false, {2000, 200, 10}, 50, false, 0, nullptr},
        {"ceiling: under the ground, limit 0", false, {450, 200, -20}, 0, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        MWVector3D out(-1, -1, -1);
        // Starts on a real obstacle, so the cases that expect none fail unless the search sets it
        // to null.
        MWSightObstacle* obstacle = wall;
        const bool clear = c.floor ? grid.FindFloorBelow(c.p, c.limit, out, obstacle)
                                   : grid.FindCeilingAbove(c.p, c.limit, out, obstacle);
        ASSERT_EQ(clear, c.clear) << c.label;
        if (c.clear) continue;
        // The search is vertical, so x and y must come back exactly as given.
        EXPECT_EQ(out.x, c.p.x) << c.label;
        EXPECT_EQ(out.y, c.p.y) << c.label;
        EXPECT_EQ(out.z, c.height) << c.label;
        EXPECT_EQ(obstacle, c.obstacle != nullptr ? *c.obstacle : nullptr) << c.label;
    }
}

TEST_F(SightLevel, ScreenPointsLandOnTopsOrTheGround)
{
    MWVector3D out;
    // The wall's top at map (210, 200) is drawn 100 higher.
    EXPECT_FALSE(grid.PickScreenPoint(out, {210, 100}, 1));
    // Height is drawn upwards on screen: screen y 100 plus the top's height of 100 gives map y
    // 200. The pick answers false because it ends on an obstacle, and true when it reaches the
    // ground.
    EXPECT_NEAR(out.x, 210, 1e-3);
    EXPECT_NEAR(out.y, 200, 1e-3);
    EXPECT_NEAR(out.z, 100, 1e-3);
    EXPECT_TRUE(grid.PickScreenPoint(out, {100, 600}, 1));
    // At height 0 screen and map positions coincide, so the values are compared exactly.
    EXPECT_EQ(out.x, 100);
    EXPECT_EQ(out.y, 600);
    EXPECT_EQ(out.z, 0);
    // A mask the wall does not match sees through it.
    EXPECT_TRUE(grid.PickScreenPoint(out, {210, 100}, 0x8));
    EXPECT_EQ(out.z, 0);
}

TEST_F(SightLevel, CombatPointExposure)
{
    struct Case {
        const char* label;
        MWVector3D eye1, eye2, point;
        int exposure;
    };
    // The second eye decides first: in the first case both eyes have a free line and the answer is
    // 1. In the second case the line from x = 150 to x = 300 runs through the wall, which leaves
    // only the first eye and gives 0.
    const Case cases[] = {
        {"second eye sees it", {150, 200, 50}, {100, 150, 50}, {100, 250, 50}, 1},
        {"only the first eye sees it", {300, 150, 50}, {150, 200, 50}, {300, 200, 50}, 0},
        {"neither eye sees it", {150, 250, 50}, {150, 200, 50}, {300, 200, 50}, 2},
    };
    for (const Case& c : cases) {
        MWHidePoint hide;
        hide.eye1 = c.eye1;
        hide.eye2 = c.eye2;
        EXPECT_EQ(hide.TestExposure(c.point, grid), c.exposure) << c.label;
    }

    // A hot corner facing east (direction 4) only tests points 2 to 6 steps off its facing.
    MWHotCorner corner;
    corner.facing = 4;
    // Both eyes share one spot on open ground with nothing in the way, so only the direction
    // decides. Straight ahead gives 2 although the line is free. Four steps make a quarter turn,
    // so one step is 22.5 degrees.
    corner.eye1 = MWVector3D(100, 600, 50);
    corner.eye2 = MWVector3D(100, 600, 50);
    EXPECT_EQ(corner.TestExposure({300, 600, 50}, grid), 2); // straight ahead, k = 0: no test
    EXPECT_EQ(corner.TestExposure({100, 650, 50}, grid), 1); // due south, k = 4: seen
    EXPECT_EQ(corner.TestExposure({0, 600, 50}, grid), 2);   // behind, k = 8
}

TEST_F(SightLevel, ShadowCentresStandOnPlanesBelow)
{
    struct Case {
        const char* label;
        std::vector<VCGeoPoint2D> corners;
        uint16_t layer;
        MWVector3D ground;
        // The mean distance of the corners from the drawn centre: for the 10 by 20 shape each
        // corner is 5 and 10 away, so sqrt(125); for the 20 by 20 ones 10 and 10, so sqrt(200).
        float meanDistance;
    };
    // Standing on the top moves the centre from drawn y 60 to map y 160, which lies in the wall's
    // outline of 100 to 300. Where no plane is found, the centre keeps its drawn position at
    // height 0. With no corners everything stays 0, so the mean must not divide by their count.
    const Case cases[] = {
        // The wall's top is drawn from y 0 to 200: a centre at drawn y 60 stands on it.
        {"over the wall's top",
         {{205, 50}, {215, 50}, {215, 70}, {205, 70}},
         0,
         {210, 160, 100},
         std::sqrt(125.0f)},
        {"open ground",
         {{90, 590}, {110, 590}, {110, 610}, {90, 610}},
         0,
         {100, 600, 0},
         std::sqrt(200.0f)},
        {"another layer has no plane",
         {{205, 50}, {215, 50}, {215, 70}, {205, 70}},
         1,
         {210, 60, 0},
         std::sqrt(125.0f)},
        {"layer past the grid's",
         {{205, 50}, {215, 50}, {215, 70}, {205, 70}},
         7,
         {210, 60, 0},
         std::sqrt(125.0f)},
        {"outside the level",
         {{1990, 50}, {2010, 50}, {2010, 70}, {1990, 70}},
         0,
         {2000, 60, 0},
         std::sqrt(200.0f)},
        {"no corners", {}, 0, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        MWSectorShadow shadow;
        for (const VCGeoPoint2D& corner : c.corners) shadow.AddPoint(corner);
        // The layer and all corners have to be set before ComputeCentre, which works from both.
        shadow.layer = c.layer;
        shadow.ComputeCentre(grid);
        EXPECT_FLOAT_EQ(shadow.groundPoint.x, c.ground.x) << c.label;
        EXPECT_FLOAT_EQ(shadow.groundPoint.y, c.ground.y) << c.label;
        EXPECT_FLOAT_EQ(shadow.groundPoint.z, c.ground.z) << c.label;
        EXPECT_FLOAT_EQ(shadow.meanDistance, c.meanDistance) << c.label;
    }
}

// Degenerate geometry must give plain answers: no NaN or infinity in any result.
TEST_F(SightLevel, DegenerateInputGivesFiniteResults)
{
    // Chosen for awkward spots: the corner of a cell, corners of the wall and the bridge, the
    // level's corner and its last unit, a point outside the level and one below the wall.
    const MWVector3D points[] = {
        {64, 64, 0}, {64, 64, -1},  {128, 200, 50}, {200, 100, 100}, {220, 300, 0},
        {0, 0, 0},   {959, 639, 5}, {-3, 700, -2},  {210, 200, -50}, {400, 300, 55},
    };
    // All 100 ordered pairs are tried, including each point with itself, which gives a ray of no
    // length.
    for (const MWVector3D& a : points)
        for (const MWVector3D& b : points) {
            MWVector3D hit, normal;
            int32_t surface = 0;
            MWSightObstacle* obstacle = nullptr;
            // The answer is not checked; the call only has to get through the same input.
            grid.IsLineClear3D(a, b, 1);
            // Hit and normal are looked at only when something was met.
            if (!grid.TraceRayWithNormal(a, b, hit, normal, surface, obstacle)) {
                EXPECT_TRUE(Finite(hit)) << a.x << "," << a.y << "," << a.z << " -> " << b.x;
                EXPECT_TRUE(Finite(normal));
            }
        }
}

} // namespace
