// Lift cabins: whom each lift type carries, the step codes inside, and the gates' readiness as
// riders board and leave.
#include <gtest/gtest.h>

#include "World/MWSectorLift.h"
#include "support/World/WorldModelActors.h"

// Each answers string has one letter per actor of the legend, in its order, so a change to the
// legend shifts or lengthens every row. Type 4 is the strictest: only the first and the last actor
// may ride.
TEST(MWSectorLift, WhomEachLiftTypeCarries)
{
    const WorldModelActors actors;
    const struct {
        uint32_t liftType;
        const char* answers; // in the order of WorldModelActors::kLegend
    } cases[] = {
        {0, "YYYYYYYYYYY"}, {1, "YYYYYYYY-YY"}, {2, "YYYYYY-Y--Y"},
        {3, "YYYYYYYYYYY"}, {4, "Y---------Y"}, {9, "YYYYYYYYYYY"},
    };
    for (const auto& c : cases) {
        MWSectorLift lift;
        lift.liftType = c.liftType;
        EXPECT_EQ(actors.Answers([&](const MWElement* a) { return lift.CanCarry(a); }), c.answers)
            << "type " << c.liftType << " (" << WorldModelActors::kLegend << ")";
    }
}

// Type 0 hands the codes 3, 5 and 196 back unchanged and turns 199 into 3. Of the types listed,
// only 2 and 4 tell the directions apart: 14 against 11, and 48 against 45.
TEST(MWSectorLift, StepCodesByLiftType)
{
    const struct {
        uint32_t liftType;
        uint32_t code;
        uint32_t forward;
        uint32_t backward;
    } cases[] = {
        {0, 3, 3, 3}, {0, 5, 5, 5},       {0, 196, 196, 196}, {0, 199, 3, 3},
        {1, 3, 4, 4}, {1, 196, 196, 196}, {1, 9, 4, 4},       {2, 5, 14, 11},
        {3, 5, 4, 4}, {4, 196, 48, 45},   {7, 3, 4, 4},
    };
    for (const auto& c : cases) {
        MWSectorLift lift;
        lift.liftType = c.liftType;
        EXPECT_EQ(lift.GetStepCodeForward(c.code), c.forward) << c.liftType << " " << c.code;
        EXPECT_EQ(lift.GetStepCodeBackward(c.code), c.backward) << c.liftType << " " << c.code;
    }
}

TEST(MWSectorLift, BoardingThroughGate4HoldsGate5UntilTheRiderLeaves)
{
    const WorldModelActors actors;
    const MWElement* brannock = actors.Get(0);
    MWSectorLift lift;
    EXPECT_TRUE(lift.IsReadyForEntry4()) << "an empty lift without delay";

    lift.RegisterRiderEntry4(brannock, true);
    EXPECT_EQ(lift.riders, 1);
    EXPECT_EQ(lift.playerRiders, 1);
    EXPECT_EQ(lift.calledFrom4, 1);
    // After these checks the delay stands at 0, so the refusal that follows rests on the rider and
    // the missing call from gate 5, not on a wait.
    for (int check = 0; check < 100; ++check)
        ASSERT_FALSE(lift.IsReadyForEntry5()) << "check " << check;
    EXPECT_EQ(lift.departureDelay, 0u);
    EXPECT_FALSE(lift.IsReadyForEntry5()) << "ridden and not called from gate 5";
    EXPECT_TRUE(lift.IsReadyForEntry4()) << "called from gate 4";

    // The last rider's leaving also clears the call from gate 4, and with nobody aboard gate 5 is
    // ready again.
    lift.RegisterRiderEntry4(brannock, false);
    EXPECT_EQ(lift.riders, 0);
    EXPECT_EQ(lift.calledFrom4, 0);
    EXPECT_TRUE(lift.IsReadyForEntry5());
}

TEST(MWSectorLift, LeavingNeverTakesTheCountsBelowZero)
{
    const WorldModelActors actors;
    MWSectorLift lift;
    lift.RegisterRiderEntry5(actors.Get(6), true); // a civilian
    EXPECT_EQ(lift.departureDelay, 80u);
    EXPECT_EQ(lift.calledFrom5, 1);
    // The civilian raised riders to 1 but left playerRiders at 0. A player leaving takes one from
    // each, so riders reaches 0 while playerRiders must stop at 0 instead of going to -1.
    lift.RegisterRiderEntry5(actors.Get(1), false); // a player who never boarded
    EXPECT_EQ(lift.riders, 0);
    EXPECT_EQ(lift.playerRiders, 0);
    EXPECT_EQ(lift.calledFrom5, 0);
    lift.RegisterRiderEntry4(actors.Get(1), false);
    EXPECT_EQ(lift.riders, 0);
    EXPECT_EQ(lift.playerRiders, 0);

    // With riders left, the flags and the delay stay.
    lift.RegisterRiderEntry4(actors.Get(6), true);
    lift.RegisterRiderEntry5(actors.Get(7), true);
    // The rider from gate 4 leaves and the one from gate 5 stays: calledFrom4 is cleared only when
    // the lift empties, not when its own caller goes.
    lift.RegisterRiderEntry4(actors.Get(6), false);
    EXPECT_EQ(lift.riders, 1);
    EXPECT_EQ(lift.calledFrom4, 1);
    EXPECT_EQ(lift.calledFrom5, 1);
    EXPECT_EQ(lift.departureDelay, 80u);
}
