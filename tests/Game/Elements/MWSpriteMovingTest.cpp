// The moving play and timed jumps: starting a move, frame steps, turning, arrival, footprints on
// marked ground, and the landing point a jump picks among walls of a fixture grid.
#include <gtest/gtest.h>

#include <string>

#include "AI/MWOrder.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWLocation.h"
#include "Sound/MWSound.h"
#include "World/MWEngine.h"
#include "World/MWLineDisplayOrder.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSector.h"
#include "World/MWSectorRailroad.h"
#include "support/Elements/SpriteTestSupport.h"
#include "support/ReportCollector.h"
#include "support/RepulsivePost.h"
#include "support/TestElement.h"
#include "support/World/GridTestSupport.h"

using namespace spritetest;

namespace {

constexpr uint32_t kWalk = 3;

// A sprite standing at (100, 100) whose walk (animation 3) has a row per direction: two frames
// of duration 0 and the given step, so that each call shows a new frame at tick 0.
void SetUpWalker(MWSprite& sprite, uint16_t step, uint16_t facing)
{
    sprite.firstRows[kWalk] = 0;
    for (int d = 0; d < 16; ++d) {
        auto row = CodeRow({0, 0}, 1);
        for (MWSpriteFrame& frame : row->frames) frame.step = step;
        sprite.rows.PushBack(std::move(row));
    }
    sprite.avoidanceEnabled = 0;
    sprite.direction = sprite.targetDirection = facing;
    sprite.SetPosition(VCGeoPoint2D(100, 100));
    sprite.Update();
}

// Orders take a serial of their own when made or copied: set point and serial in place.
void Aim(MWOrder& order, float x, float y, int32_t serial)
{
    order.point = VCGeoPoint2D(x, y);
    order.serial = serial;
}

TEST(SpriteMovingTest, StartStepsAndExactArrival)
{
    MWSprite sprite;
    SetUpWalker(sprite, 4, 4);
    MWOrder order;
    Aim(order, 120, 100, 1);
    std::string results;
    std::string xs;
    for (int i = 0; i < 5; ++i) {
        results += std::to_string(sprite.PlayAnimationMoving(&order, nullptr, kWalk, 1, 0, false));
        xs += std::to_string(static_cast<int>(sprite.groundPoint.x)) + " ";
    }
    // Started, running (the loop point of two frames with loop frame 1 is never reached), and
    // the last step arrives exactly.
    EXPECT_EQ(results, "12223");
    EXPECT_EQ(xs, "104 108 112 116 120 ");
    EXPECT_EQ(sprite.lastOrderId, 1);
    EXPECT_EQ(sprite.targetDirection, 4);
    EXPECT_EQ(sprite.depth, sprite.worldPoint.y);
    EXPECT_FLOAT_EQ(sprite.velocity.x, 4.0f); // the step over one tick of a duration-0 frame
}

TEST(SpriteMovingTest, StepLengthsWhileTurning)
{
    struct Case {
        int32_t movementMode;
        uint16_t step;
        uint16_t facing;
        float moved;
    } cases[] = {
        {1, 4, 4, 4.0f}, // facing the target: the frame's step
        {1, 4, 0, 2.4f}, // turning: 0.6 of it
        {6, 4, 0, 8.0f}, // turning in mode 6: doubled
        {1, 1, 0, 0.7f}, // never below 0.7 while turning
        {3, 0, 4, 5.0f}, // mode 3: 5 every tick
        {3, 0, 0, 3.0f}, // ... turning
        {1, 0, 4, 0.0f}, // a frame without a step does not move
    };
    for (const Case& c : cases) {
        MWSprite sprite;
        SetUpWalker(sprite, c.step, c.facing);
        sprite.targetDirection = 4;
        MWOrder order;
        Aim(order, 200, 100, 7);
        order.flagC = 0; // keep the directions as set
        sprite.PlayAnimationMoving(&order, nullptr, kWalk, c.movementMode, 0, false);
        EXPECT_NEAR(sprite.groundPoint.x - 100.0f, c.moved, 1e-4f)
            << "mode " << c.movementMode << " step " << c.step << " facing " << c.facing;
        EXPECT_EQ(sprite.groundPoint.y, 100.0f);
    }
}

TEST(SpriteMovingTest, ArrivalDistanceTargetOnTheSpotAndNextOrders)
{
    MWSprite sprite;
    SetUpWalker(sprite, 4, 4);
    // Arriving within the distance stops where the step ended.
    MWOrder near;
    Aim(near, 120, 100, 2);
    near.value = 10.0f;
    EXPECT_EQ(sprite.PlayAnimationMoving(&near, nullptr, kWalk, 1, 0, false), 1);
    EXPECT_EQ(sprite.PlayAnimationMoving(&near, nullptr, kWalk, 1, 0, false), 2);
    EXPECT_EQ(sprite.PlayAnimationMoving(&near, nullptr, kWalk, 1, 0, false), 3);
    EXPECT_EQ(sprite.groundPoint.x, 112.0f);

    // A target on the ground point ends at once and starts no move.
    MWOrder here;
    Aim(here, 112, 100, 3);
    EXPECT_EQ(sprite.PlayAnimationMoving(&here, nullptr, kWalk, 1, 0, false), 3);
    EXPECT_EQ(sprite.lastOrderId, 2);

    // A next order asks for the straight-line check towards its point, unless it is a 215.
    MWOrder next;
    Aim(next, 300, 300, 5);
    MWOrder far;
    Aim(far, 200, 100, 4);
    sprite.PlayAnimationMoving(&far, &next, kWalk, 1, 0, false);
    EXPECT_EQ(sprite.straightLineCheck, 1);
    EXPECT_EQ(sprite.waypointPoint.x, 300.0f);
    next.kind = 215;
    MWOrder again;
    Aim(again, 250, 100, 6);
    sprite.PlayAnimationMoving(&again, &next, kWalk, 1, 0, false);
    EXPECT_EQ(sprite.straightLineCheck, 0);

    // Missing animations answer 4.
    EXPECT_EQ(sprite.PlayAnimationMoving(&again, nullptr, 44, 1, 0, false), 4);
}

TEST(SpriteMovingTest, ModeFiveEndsWithTheAnimation)
{
    MWSprite sprite;
    SetUpWalker(sprite, 1, 4);
    MWOrder order;
    Aim(order, 500, 100, 1);
    std::string results;
    for (int i = 0; i < 3; ++i)
        results += std::to_string(sprite.PlayAnimationMoving(&order, nullptr, kWalk, 5, 0, false));
    // The second call shows the last frame (duration 0): the animation ended; then it runs on.
    EXPECT_EQ(results, "132");
}

TEST(SpriteMovingTest, FootprintsEveryThirdStepOnMarkedGround)
{
    MWSound sound;
    MWEngine world(nullptr, &sound);
    MWSprite sprite;
    SetUpWalker(sprite, 3, 4);
    sprite.projectionValue = 5;
    sprite.layer = 2;
    MWOrder order;
    Aim(order, 1000, 100, 1);
    for (int i = 0; i < 7; ++i) sprite.PlayAnimationMoving(&order, nullptr, kWalk, 1, 0, false);
    ASSERT_EQ(world.titBits.icons.size(), 2u);
    EXPECT_EQ(world.titBits.icons[0].kind, 6u);
    EXPECT_EQ(world.titBits.icons[0].layer, 2);
    EXPECT_EQ(world.titBits.icons[0].point.x, 109.0f);
    EXPECT_EQ(world.titBits.icons[1].point.x, 118.0f);
    // Steps of 2 or less leave none.
    MWSprite light;
    SetUpWalker(light, 2, 4);
    light.projectionValue = 5;
    for (int i = 0; i < 7; ++i) light.PlayAnimationMoving(&order, nullptr, kWalk, 1, 0, false);
    EXPECT_EQ(world.titBits.icons.size(), 2u);
}

// An object whose repulsive point turns the step into a detour, so that the blocked test runs.
using Post = RepulsivePost;

TEST(SpriteMovingTest, RailBoundBlockerShiftsTheBodyAndAStuckOneAnswers4)
{
    // The track runs along x (either way); its side vector points to +y. The train's reference
    // point is the origin, so the walker at (100, 100) lies on the track direction's left for
    // +x and on its right for -x.
    struct Case {
        float trackX;
        float shift;
    } cases[] = {{1.0f, 2.0f}, {-1.0f, -2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trackX);
        ReportCollector reports;
        MWEngine world(nullptr, nullptr);
        ASSERT_TRUE(world.grid.SetSize(16, 11));
        ASSERT_TRUE(world.grid.SetLayerCount(1));
        auto* post = new Post;
        post->sprite->SetPosition(VCGeoPoint2D(106.0f, 100.5f));
        post->sprite->Update();
        world.elementList.push_back(post);
        MWSectorRailroad rail;
        rail.trackDirection = VCGeoVector2D(c.trackX, 0.0f);
        rail.sideVector = VCGeoVector2D(0.0f, 1.0f);
        auto* train = new MWElementMobile;
        train->kind = 0x002;
        train->railroad = &rail;
        auto* buffer = new MWRepulsivePoint;
        buffer->x = 120.0f;
        buffer->y = 100.0f;
        train->points.AddTail(buffer);
        // Standing across the whole way ahead.
        train->boundingBox = VCGeoBoundingBox2D(102.0f, 60.0f, 140.0f, 140.0f);
        for (const VCGeoPoint2D& corner :
             {VCGeoPoint2D(102.0f, 60.0f), VCGeoPoint2D(140.0f, 60.0f),
              VCGeoPoint2D(140.0f, 140.0f), VCGeoPoint2D(102.0f, 140.0f)})
            train->outline.AddPoint(corner);
        world.elementList.push_back(train);
        world.mobileList.push_back(train);
        world.grid.SetWorldLists(&world.mobileList, &world.actorList);

        MWSprite sprite;
        SetUpWalker(sprite, 4, 4);
        sprite.standingBox = VCGeoBoundingBox2D(-2, -2, 2, 2);
        sprite.avoidanceEnabled = 1;
        MWOrder order;
        Aim(order, 200, 100, 1);
        // The start's step is blocked: the body only steps off the track, and the walk goes on.
        EXPECT_EQ(sprite.PlayAnimationMoving(&order, nullptr, kWalk, 1, 0, false), 1);
        EXPECT_EQ(sprite.blockingElement, train);
        EXPECT_EQ(sprite.groundPoint, VCGeoPoint2D(100.0f, 100.0f + c.shift));
        EXPECT_EQ(sprite.currentAnimation, static_cast<int32_t>(kWalk));
        EXPECT_EQ(reports.Count("Anticollision"), 0);
        // Blocked again once the position counts as stuck: the shift comes first, then 4.
        sprite.stuckCount = 51;
        EXPECT_EQ(sprite.PlayAnimationMoving(&order, nullptr, kWalk, 1, 0, false), 4);
        EXPECT_EQ(sprite.groundPoint, VCGeoPoint2D(100.0f, 100.0f + 2.0f * c.shift));
        EXPECT_EQ(sprite.currentAnimation, static_cast<int32_t>(kWalk));
        EXPECT_EQ(reports.Count("Caramba ! Anticollision error : Blocked ("), 1) << reports.Texts();

        world.mobileList.clear();
        for (MWElement* element : world.elementList) delete element;
        world.elementList.clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Jumps.

class SpriteJumpTest : public LevelGrid {};

TEST(SpriteJumpLandingTest, LandingPointByReachableShare)
{
    // A wall across the jump at x: the full jump, three quarters, half, a quarter, none.
    struct Case {
        float wall;
        float landing;
    } cases[] = {{300, 180}, {172, 160}, {158, 140}, {133, 120}, {112, 100}};
    for (const Case& c : cases) {
        MWFastFindGrid grid;
        ASSERT_TRUE(grid.SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(grid.SetLayerCount(1));
        auto* wall = new MWRepulsiveLine();
        wall->p0 = VCGeoPoint2D(c.wall, 50);
        wall->p1 = VCGeoPoint2D(c.wall, 150);
        wall->ComputeNormals();
        ASSERT_TRUE(grid.RegisterLine(wall, 0, true));
        ASSERT_TRUE(grid.CompactTables());
        MWSprite sprite;
        SetUpWalker(sprite, 0, 4);
        MWLocation target;
        target.x = 100;
        target.y = 100;
        sprite.PrepareJump(kWalk, target, VCGeoVector2D(80, 0), VCGeoBoundingBox2D(-5, -5, 5, 5));
        EXPECT_EQ(sprite.destinationWorldPoint.x, c.landing) << "wall at " << c.wall;
    }
}

TEST_F(SpriteJumpTest, TicksFromTheDropAndAHigherLandingEndsAtOnce)
{
    MWSprite sprite;
    SetUpWalker(sprite, 0, 4);
    MWLocation target;
    target.x = 100;
    target.y = 100;
    // From 40 high down to the ground: 10 ticks of a tenth of the way each.
    sprite.worldPoint = MWVector3D(60, 140, 40);
    sprite.validFlags = MWPositionInterface::kWorldValid;
    sprite.PrepareJump(kWalk, target, VCGeoVector2D(0, 0), VCGeoBoundingBox2D(-5, -5, 5, 5));
    EXPECT_EQ(sprite.jumpTicks, 10);
    EXPECT_FLOAT_EQ(sprite.worldMotionVector.x, 4.0f);
    EXPECT_FLOAT_EQ(sprite.worldMotionVector.z, -4.0f);
    std::string results;
    for (int i = 0; i < 10; ++i)
        results += std::to_string(sprite.PlayJump(nullptr, kWalk, 1, true, false));
    EXPECT_EQ(results.back(), '3');
    EXPECT_EQ(results.find('3'), 9u);
    EXPECT_EQ(sprite.worldPoint.x, 100.0f);
    EXPECT_EQ(sprite.worldPoint.z, 0.0f);
    EXPECT_EQ(sprite.avoidanceEnabled, 1);

    // Landing higher than the start: a negative count, over on the first counted tick.
    MWSprite low;
    SetUpWalker(low, 0, 4);
    low.worldPoint = MWVector3D(60, 80, -20);
    low.validFlags = MWPositionInterface::kWorldValid;
    low.PrepareJump(kWalk, target, VCGeoVector2D(0, 0), VCGeoBoundingBox2D(-5, -5, 5, 5));
    EXPECT_EQ(static_cast<int16_t>(low.jumpTicks), -5);
    EXPECT_EQ(low.PlayJump(nullptr, kWalk, 1, true, false), 3);
    EXPECT_EQ(low.groundPoint.x, 100.0f);
    EXPECT_EQ(low.groundPoint.y, 100.0f);
}

} // namespace

namespace {

TEST(SpriteDisplayLayerTest, LargestLevelOfTheLinesAboveTheGroundPoint)
{
    MWFastFindGrid grid;
    ASSERT_TRUE(grid.SetSize(1000 / 64, 700 / 64));
    ASSERT_TRUE(grid.SetLayerCount(1));
    struct Line {
        float x0, y0, x1, y1;
        int32_t level;
    } lines[] = {{50, 100, 150, 100, 3}, {50, 150, 150, 150, 5}, {300, 100, 400, 100, 9}};
    for (const Line& l : lines) {
        auto* line = new MWLineDisplayOrder();
        line->p0 = VCGeoPoint2D(l.x0, l.y0);
        line->p1 = VCGeoPoint2D(l.x1, l.y1);
        line->level = l.level;
        ASSERT_TRUE(grid.RegisterLine(line, 0, true));
    }
    ASSERT_TRUE(grid.CompactTables());
    MWSprite::gMovingMobileCount = 2;
    struct Case {
        float x, y;
        uint16_t layer;
        int32_t expected;
    } cases[] = {
        {100, 200, 0, 5}, // below both lines: the larger level
        {100, 120, 0, 3}, // below the first only
        {100, 50, 0, -2}, // above them: minus the rail-bound mobiles
        {100, 200, 1, 5}, // the lines of layer 0 count on every layer
        {350, 200, 0, 9},
    };
    for (const Case& c : cases) {
        MWSprite sprite;
        sprite.layer = c.layer;
        sprite.SetPosition(VCGeoPoint2D(c.x, c.y));
        sprite.Update();
        sprite.ComputeDisplayLayer(0);
        EXPECT_EQ(sprite.displayLayer, c.expected) << c.x << ", " << c.y << " layer " << c.layer;
    }
    MWSprite::gMovingMobileCount = 0;
}

} // namespace
