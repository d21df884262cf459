// The horse's orders: the saddle element and the rider on the horse's place and frame, the
// frame-count warnings, the throw with its drift, and the turn into a parking place.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWParson.h"
#include "support/Elements/ActorGridSupport.h"
#include "support/Elements/OrderTestSupport.h"
#include "support/Posse/BlowRecorder.h"
#include "support/ReportCollector.h"

using namespace actortest;

namespace {

class HorseOrdersTest : public OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        horse = NewOrderedActor<MWElementActorHorse>();
        // The saddle is no actor, so its rows and its place in the engine's list are given by
        // hand.
        saddle = new MWElementObject;
        saddle->SetSubtype(11);
        spritetest::GiveActionRows(*saddle->sprite);
        engine->elementList.push_back(saddle);
        horse->saddleElement = saddle;
        rider = NewOrderedActor<possetest::BlowRecorder<MWParson>>();
        // The warnings about frame counts quote this name.
        rider->sprite->fileName = "parson";
        // Horse and rider point to each other, and posture 1 makes the rider a mounted one.
        horse->rider = rider;
        rider->horse = horse;
        rider->sprite->posture = 1;
    }
    // The rider's animation gets rows of this many frames.
    void GiveRiderFrames(uint32_t animation, std::initializer_list<uint16_t> durations)
    {
        MWSprite& s = *rider->sprite;
        // One row for each of the 16 directions, so the frame count is the same whichever way the
        // rider faces. The animation must already have its first row, since the rows are
        // overwritten from there.
        for (int d = 0; d < 16; ++d) s.rows[s.firstRows[animation] + d] = spritetest::CodeRow(durations);
    }
    MWElementActorHorse* horse = nullptr;
    MWElementObject* saddle = nullptr;
    possetest::BlowRecorder<MWParson>* rider = nullptr;
    ReportCollector reports;
};

// Kind 3 puts saddle and rider on 18, kinds 5 and 241 put them on 19. The rider takes the horse's
// frame and place, and the depths rise from horse to saddle to rider.
TEST_F(HorseOrdersTest, WalkAndGallopCarryTheSaddleAndTheRider)
{
    struct Case {
        int32_t kind;
        int32_t riderAnimation;
        const char* gait;
    };
    const Case cases[] = {{3, 18, "walk"}, {5, 19, "gallop"}, {241, 19, "gallop"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Set again for each case, so that the order has something to clear.
        horse->parked = 1;
        horse->sprite->SetPosition(VCGeoPoint2D(100, 100));
        horse->sprite->Update();
        MWOrder* order = StepOrder(*horse, c.kind);
        order->point = VCGeoPoint2D(100, 140);
        horse->newOrder = 1;
        horse->ExecuteOrder(order);
        // A second tick with the flag down checks that saddle and rider are carried on while the
        // order runs, not just when it starts.
        horse->newOrder = 0;
        horse->ExecuteOrder(order);
        EXPECT_EQ(horse->parked, 0);
        EXPECT_EQ(rider->actionCode, c.riderAnimation);
        EXPECT_EQ(saddle->sprite->currentAnimation, c.riderAnimation);
        EXPECT_EQ(rider->sprite->currentAnimation, c.riderAnimation);
        EXPECT_EQ(rider->sprite->currentFrame, horse->sprite->currentFrame);
        EXPECT_EQ(saddle->sprite->groundPoint, horse->sprite->groundPoint);
        EXPECT_EQ(rider->sprite->groundPoint, horse->sprite->groundPoint);
        EXPECT_GT(saddle->sprite->depth, horse->sprite->depth);
        EXPECT_GT(rider->sprite->depth, saddle->sprite->depth);
        // The rider keeps the fixture's rows here, whose frame counts match the horse's.
        EXPECT_EQ(reports.Count("Synchronisation of horse"), 0);
    }
}

TEST_F(HorseOrdersTest, AWalkingHorseTurnsOneStepEveryThirdTick)
{
    // Facing 4, sent the other way: a person would turn a step every tick.
    horse->sprite->direction = horse->sprite->targetDirection = 4;
    VCGeoVector2D back;
    // 12 is half a circle of 16 away from 4, so the horse has more turning to do than six ticks
    // allow.
    back.SetDirection16(12, 1.0f);
    MWOrder* order = StepOrder(*horse, 3);
    order->point = VCGeoPoint2D(100 + 200 * back.x, 100 + 200 * back.y);
    horse->newOrder = 1;
    std::vector<uint16_t> directions;
    for (int tick = 0; tick < 6; ++tick) {
        horse->ExecuteOrder(order);
        horse->newOrder = 0;
        directions.push_back(horse->sprite->direction);
    }
    int turns = 0;
    // Six ticks give five pairs. One step every third tick changes at most two of them, a step
    // every tick would change all five. A turn in the first tick falls outside the pairs, so the
    // check after the loop makes sure that the horse turned at all.
    for (size_t i = 1; i < directions.size(); ++i) turns += directions[i] != directions[i - 1];
    EXPECT_LE(turns, 2);
    EXPECT_NE(directions.back(), 4);
}

TEST_F(HorseOrdersTest, AGallopOnBareGroundLeavesTracks)
{
    struct Case {
        int32_t kind;
        int32_t ground;
        bool tracks;
    };
    const Case cases[] = {{5, 0, true}, {241, 0, true}, {5, 1, false}, {3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The icons stay in the engine from case to case, so tracks of an earlier gallop would
        // count for the next row.
        engine->titBits.icons.clear();
        horse->sprite->projectionValue = c.ground;
        MWOrder* order = StepOrder(*horse, c.kind);
        order->point = VCGeoPoint2D(horse->sprite->groundPoint.x, 400);
        Run(*horse, order, 4);
        size_t tracks = 0;
        // Tracks are the icons of kind 5. Their number is left open; the rows only say whether
        // there are some.
        for (const MWTitBit::Icon& added : engine->titBits.icons) tracks += added.kind == 5 ? 1 : 0;
        EXPECT_EQ(tracks > 0, c.tracks);
    }
}

// Rearing puts the saddle on the horse's own animation 131, while order 267 shows no gait of its
// own and takes it from the order behind it.
TEST_F(HorseOrdersTest, RearingAndRidingAMovingElementKeepTheSaddleOnTheHorse)
{
    const std::string statuses = Run(*horse, StepOrder(*horse, 131));
    EXPECT_EQ(statuses.back(), '3');
    EXPECT_EQ(firstPosture, 0);
    EXPECT_EQ(saddle->sprite->currentAnimation, 131);
    EXPECT_GT(saddle->sprite->depth, horse->sprite->depth);

    // On a moving element the following order decides the gait of saddle and rider.
    struct Case {
        int32_t next;
        int32_t gait;
    };
    const Case cases[] = {{5, 19}, {196, 19}, {3, 18}, {195, 18}, {0, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        MWOrder* order = StepOrder(*horse, 267);
        // Appended behind the 267 in the same step. 5 and 196 mean gallop (19); 3, 195 and 0 give
        // the walk (18).
        horse->currentStep->AddOrder(Order(c.next));
        horse->newOrder = 1;
        horse->ExecuteOrder(order);
        EXPECT_EQ(saddle->sprite->currentAnimation, c.gait);
        EXPECT_EQ(rider->actionCode, c.gait);
        EXPECT_EQ(rider->sprite->groundPoint, horse->sprite->groundPoint);
    }
    // A rider on its own animation (15) keeps it.
    rider->actionCode = 15;
    // No order follows this one, which would mean the walk, 18, for a rider without an animation
    // of its own.
    MWOrder* order = StepOrder(*horse, 267);
    horse->ExecuteOrder(order);
    EXPECT_EQ(rider->actionCode, 15);
}

TEST_F(HorseOrdersTest, TheMovementAnimationCarriesSaddleAndRiderAlong)
{
    // Two frames against the horse's three, for the gallop alone: the walk row expects no warning
    // and the gallop row one.
    GiveRiderFrames(19, {1, 1});
    struct Case {
        int32_t moveCode;
        int32_t gait;
        int warnings;
    };
    const Case cases[] = {{195, 18, 0}, {196, 19, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moveCode);
        // The reports add up over the cases, so they are cleared before each.
        reports.Clear();
        MWOrder* order = StepOrder(*horse, c.moveCode);
        order->point = VCGeoPoint2D(horse->sprite->groundPoint.x, 400);
        horse->newOrder = 1;
        // Called directly, as a follow order does, with the move code in place of an order kind:
        // 195 walks and 196 gallops.
        horse->AnimateMove(order, nullptr, c.moveCode);
        EXPECT_EQ(saddle->sprite->currentAnimation, c.gait);
        EXPECT_EQ(rider->actionCode, c.gait);
        EXPECT_EQ(rider->sprite->currentAnimation, c.gait);
        EXPECT_EQ(reports.Count("Synchronisation of horse gallop failed"), c.warnings);
    }
}

// One rider animation is longer than the horse's three frames and one is shorter, so the warning
// is checked both ways. It changes nothing in the play: the rider still takes the horse's frame.
TEST_F(HorseOrdersTest, MismatchedFrameCountsAreReportedAndTheRiderStillFollows)
{
    GiveRiderFrames(18, {1, 1, 1, 1});
    GiveRiderFrames(19, {1, 1});
    struct Case {
        int32_t kind;
        const char* text;
    };
    const Case cases[] = {
        {3, "Synchronisation of horse walk failed: Horse anim has 3 frames, anim of rider "
            "'parson' has 4 frames."},
        {5, "Synchronisation of horse gallop failed: Horse anim has 3 frames, anim of rider "
            "'parson' has 2 frames."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        reports.Clear();
        MWOrder* order = StepOrder(*horse, c.kind);
        order->point = VCGeoPoint2D(100, 160);
        horse->newOrder = 1;
        horse->ExecuteOrder(order);
        EXPECT_EQ(reports.Count(c.text), 1);
        EXPECT_EQ(rider->sprite->currentFrame, horse->sprite->currentFrame);
    }
}

// With a saddle the stand answers 1 and puts the rider on 16 with state 0. Without one it answers
// 0 and leaves the rider alone, which is why the action code is set back to 18 in between.
TEST_F(HorseOrdersTest, StandingWithAndWithoutASaddle)
{
    rider->actionCode = 18;
    rider->actorState = 2;
    horse->newOrder = 1;
    EXPECT_EQ(horse->ExecuteOrder(StepOrder(*horse, 0)), 1);
    EXPECT_EQ(rider->actionCode, 16);
    EXPECT_EQ(rider->actorState, 0);
    EXPECT_EQ(saddle->sprite->currentAnimation, 0);
    horse->saddleElement = nullptr;
    rider->actionCode = 18;
    EXPECT_EQ(horse->ExecuteOrder(StepOrder(*horse, 0)), 0);
    EXPECT_EQ(rider->actionCode, 18);
}

TEST_F(HorseOrdersTest, AThrownRiderDriftsBackAndIsLeftStunned)
{
    PlacementGrid level;
    // The drift asks for room behind the horse, and this grid supplies it.
    horse->grid = &level.grid;
    horse->parked = 1;
    // A fixed direction, so that the way back is known: 12, opposite to 4.
    horse->sprite->direction = 4;
    const VCGeoPoint2D start = horse->sprite->groundPoint;
    const std::string statuses = Run(*horse, StepOrder(*horse, 130));
    EXPECT_EQ(statuses.back(), '3');
    EXPECT_EQ(horse->parked, 0);
    EXPECT_EQ(horse->rider, nullptr);
    EXPECT_EQ(rider->actionCode, 21);
    ASSERT_EQ(rider->receivedBlows.size(), 1u);
    // A throw hits with strength 10; a rider who comes off with a loose saddle gets a blow of
    // strength 0.
    EXPECT_EQ(rider->receivedBlows[0].strength, 10);
    EXPECT_EQ(rider->receivedBlows[0].flag, 1);
    // Away from the way the horse faces.
    VCGeoVector2D facing;
    facing.SetDirection16(4, 1.0f);
    const VCGeoVector2D moved = rider->sprite->groundPoint.VectorFrom(start);
    // The product with the unit facing vector is the distance moved forwards, so below -1 means
    // more than one unit backwards.
    EXPECT_LT(moved.Dot(facing), -1.0f);
    EXPECT_GT(rider->sprite->depth, horse->sprite->depth);
}

TEST_F(HorseOrdersTest, AThrowWithoutFramesOrRoomLeavesTheRiderInPlace)
{
    PlacementGrid level;
    for (bool frames : {false, true}) {
        SCOPED_TRACE(frames ? "no room" : "no frames");
        // Without frames of the throw there is no share of the drift per frame; with them, a
        // horse with its back to the edge of the level has no room behind it.
        horse->sprite->firstRows[130] = frames ? horse->sprite->firstRows[3] : MWSprite::kNoRow;
        horse->grid = &level.grid;
        horse->sprite->SetPosition(VCGeoPoint2D(100, frames ? 590 : 300));
        horse->sprite->Update();
        horse->sprite->direction = 0;
        // Caught on the third frame of what it showed before, just begun.
        horse->sprite->currentFrame = 2;
        horse->sprite->tick = 0;
        // A throw takes the rider off, so both links are made again for the second pass.
        horse->rider = rider;
        rider->horse = horse;
        const VCGeoPoint2D start = horse->sprite->groundPoint;
        Run(*horse, StepOrder(*horse, 130));
        // NaN is unequal even to itself, so the comparison below would fail with a puzzling
        // message; this one names the cause.
        EXPECT_FALSE(std::isnan(rider->sprite->groundPoint.x));
        EXPECT_EQ(rider->sprite->groundPoint, start);
    }
}

TEST_F(HorseOrdersTest, ARiderTurnsIntoTheParkingDirectionAtTheEndOfTheWalk)
{
    struct Case {
        uint16_t parking;
        // The order's kind after the run: 215 is kept when the horse arrives in the parking
        // direction, 224 replaces it when a turn in place is left.
        int32_t lastKind;
    };
    // From direction 4: straight on, or turning towards 8 on the way (7) and the rest in place.
    const Case cases[] = {{4, 215}, {8, 224}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parking);
        horse->parked = 0;
        horse->sprite->SetPosition(VCGeoPoint2D(100, 100));
        horse->sprite->Update();
        horse->sprite->direction = horse->sprite->targetDirection = 4;
        MWOrder* order = StepOrder(*horse, 215);
        // The step carries the parking direction to the order.
        horse->currentStep->valueD = c.parking;
        VCGeoVector2D facing;
        facing.SetDirection16(4, 1.0f);
        // 40 units straight ahead, so the walk itself asks for no turn and a change of direction
        // comes from the parking.
        order->point = VCGeoPoint2D(100 + 40 * facing.x, 100 + 40 * facing.y);
        const std::string statuses = Run(*horse, order, 200);
        EXPECT_EQ(statuses.back(), '3');
        EXPECT_EQ(firstState, 1);
        EXPECT_EQ(horse->parked, 1);
        // The order is rewritten while it runs: with 8 the horse turns from 4 to 7 on the way, and
        // the last step from 7 to 8 is played as 224.
        EXPECT_EQ(order->kind, c.lastKind);
        EXPECT_EQ(horse->sprite->direction, c.parking);
        if (c.lastKind == 215) {
            EXPECT_EQ(saddle->sprite->direction, c.parking);
            EXPECT_EQ(rider->sprite->direction, c.parking);
        }
    }
}

} // namespace
