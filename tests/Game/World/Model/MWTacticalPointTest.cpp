// Tactical points: seek-point weights, postponement, direction patterns and merging; hot-corner
// facings and turns; the ambush box.
#include <gtest/gtest.h>

#include "Platform/ShellRandom.h"
#include "World/MWAmbushPoint.h"
#include "World/MWEngine.h"
#include "World/MWHidePoint.h"
#include "World/MWHotCorner.h"
#include "World/MWSeekPoint.h"

namespace {

MWLocation At(float x, float y)
{
    MWLocation location;
    location.x = x;
    location.y = y;
    return location;
}

// Publishes a tick counter for the time of a test, as a running mission does.
class MissionTicks : public ::testing::Test {
protected:
    void SetUp() override { gEngineTickCounter = &tick; }
    // The counter is published as a bare pointer into the fixture, so it has to be withdrawn
    // before the fixture goes.
    void TearDown() override { gEngineTickCounter = nullptr; }

    uint32_t tick = 50000;
};

} // namespace

// A stamp that is due or past gives the full 100. One still ahead costs a point for each whole
// hundred ticks left: 150 ahead gives 99, 9999 ahead gives 1, and from 10000 on the weight stays
// at 0.
TEST_F(MissionTicks, SeekWeightClimbsFromZeroToAHundredOverTenThousandTicks)
{
    const struct {
        int32_t ticksToStamp; // tick - stamp
        uint8_t weight;
    } cases[] = {
        {0, 100}, {25, 100}, {-1, 100}, {-150, 99}, {-9999, 1}, {-10000, 0}, {-10001, 0},
    };
    for (const auto& c : cases) {
        MWSeekPoint point(At(0, 0), 3);
        point.timeStamp = static_cast<uint32_t>(static_cast<int32_t>(tick) - c.ticksToStamp);
        EXPECT_EQ(point.UpdateWeight(), c.weight) << c.ticksToStamp;
        EXPECT_EQ(point.weight, c.weight) << c.ticksToStamp;
    }
}

// A step is 100 ticks. The first stamp is already past, so three steps count from the current tick
// and give tick + 300.
TEST_F(MissionTicks, PostponingAddsStepsFromNowAndStopsTenThousandTicksAhead)
{
    MWSeekPoint point(At(0, 0), 3);
    point.timeStamp = tick - 50;
    point.Postpone(3);
    EXPECT_EQ(point.timeStamp, tick + 300);
    point.Postpone(2);
    EXPECT_EQ(point.timeStamp, tick + 500) << "a stamp ahead is put off from itself";
    // Forty times 300 would add 12000 ticks, more than the limit allows.
    for (int i = 0; i < 40; ++i) point.Postpone(3);
    EXPECT_EQ(point.timeStamp, tick + 10000);
    // A hundred times this count does not fit in 32 bits, and the stamp must still end at the
    // limit instead of wrapping round.
    point.Postpone(0xFFFFFFFFu);
    EXPECT_EQ(point.timeStamp, tick + 10000);
}

TEST(MWSeekPoint, WithoutADirectionThePatternComesFromTheRandomGenerator)
{
    const std::vector<uint16_t> patterns[4] = {
        {0, 3, 7, 11}, {2, 5, 10, 14}, {2, 7, 13}, {4, 10, 15}};
    ShellSeedRandom(2024);
    std::vector<int> picks;
    for (int i = 0; i < 16; ++i) picks.push_back(ShellRand() & 3);
    // Reseeding replays the same numbers, so each point has to draw exactly one of them for its
    // pattern to match the pick noted before.
    ShellSeedRandom(2024);
    bool seen[4] = {};
    for (int pick : picks) {
        const MWSeekPoint point(At(10, 20));
        EXPECT_EQ(point.directions, patterns[pick]);
        EXPECT_EQ(point.timeStamp, 0u);
        EXPECT_EQ(point.flag, 0);
        seen[pick] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]) << "pick another seed";
}

// The range is taken per axis: (110, 90) is about 14 units away in a straight line yet merges,
// being 10 off in x and in y. A direction already held is not added again, though the merge still
// succeeds.
TEST(MWSeekPoint, MergeIfNearAddsEachDirectionOnceWithinTenUnits)
{
    MWSeekPoint point(At(100, 100), 4);
    EXPECT_TRUE(point.MergeIfNear(At(110, 90), 9));
    EXPECT_TRUE(point.MergeIfNear(At(95, 105), 4));
    EXPECT_FALSE(point.MergeIfNear(At(110.5f, 100), 12));
    EXPECT_EQ(point.directions, (std::vector<uint16_t>{4, 9}));
}

TEST(MWHotCorner, FacesAlongItsArmAndTurnsTowardsThePoint)
{
    // The arm runs from (0, 100) up the screen to the corner at (0, 0): facing 0.
    MWHotCorner corner;
    corner.Init(At(0, 100), At(0, 0));
    EXPECT_EQ(corner.facing, 0);
    EXPECT_EQ(corner.GetLocation().y, 100.0f);
    EXPECT_TRUE(corner.IsHotCorner());
    EXPECT_FALSE(MWHidePoint().IsHotCorner());
    const struct {
        VCGeoPoint2D point;
        uint16_t quarter;
        uint16_t threeSteps;
    } cases[] = {
        {{50, -10}, 4, 13}, // cross((0, -100), (50, -10)) = 5000 >= 0
        {{-50, -10}, 12, 3},
        {{0, -10}, 4, 13}, // straight on: c = 0 counts as not negative
    };
    // Directions count round in sixteenths, and from facing 0 the two turns go opposite ways: a
    // quarter is 4 one way or 12 the other, while three steps are 13 (0 - 3) or 3.
    for (const auto& c : cases) {
        EXPECT_EQ(corner.TurnQuarter(c.point), c.quarter) << c.point.x;
        EXPECT_EQ(corner.TurnThreeSteps(c.point), c.threeSteps) << c.point.x;
    }

    // x is squeezed before the direction is taken: the diagonal (100, -100) reads as about 30
    // degrees off straight up, direction 1 rather than 2.
    MWHotCorner east;
    east.Init(At(0, 0), At(100, 0));
    EXPECT_EQ(east.facing, 4);
    MWHotCorner squeezed;
    squeezed.Init(At(0, 100), At(100, 0));
    EXPECT_EQ(squeezed.facing, 1);
}

// The box reaches 250 units to either side but only 143.39412 up and down, about 0.5736 times as
// far.
TEST(MWAmbushPoint, WatchesABoxSqueezedLikeTheView)
{
    const MWAmbushPoint point(At(400, 300));
    EXPECT_EQ(point.box.min, VCGeoPoint2D(150, 300 - 143.39412f));
    EXPECT_EQ(point.box.max, VCGeoPoint2D(650, 300 + 143.39412f));
    EXPECT_TRUE(point.box.IsValid());
}
