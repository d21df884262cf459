// Following: the start of an approach step (distance, move codes, attach rule), the routes that
// replace the step, the failed route, and the follow orders' nearness, re-planning and hand-over
// of the recorded sequence.
#include <gtest/gtest.h>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementKind.h"
#include "support/AI/GoToLevelSupport.h"
#include "support/Elements/ActorTestSupport.h"

#include <memory>

using namespace actortest;

namespace {

namespace Cmd = MWStepCommand;

// A hostile human (one that the doors let through) whose moving and standing plays answer what
// the test sets, counted.
class FollowActor : public MWElementActorHuman {
public:
    FollowActor() { kind = MWElementKind::kVillain; }
    // The code picked by the follow order is kept for the tests, and moveStatus comes back as the
    // animation's answer: running by default, or done to act out the end of a route without the
    // sprite taking a step.
    int32_t AnimateMove(MWOrder*, MWOrder*, int32_t code) override
    {
        lastMoveCode = code;
        ++moves;
        return moveStatus;
    }
    // Standing leaves lastMoveCode and moves alone, so a tick that stood can be told from one that
    // moved.
    int32_t AnimateStand(MWOrder*, MWOrder*, int32_t) override
    {
        ++stands;
        return kStatusRunning;
    }
    int32_t moveStatus = kStatusRunning;
    int32_t lastMoveCode = 0;
    int moves = 0;
    int stands = 0;
};

class FollowTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        // The areas come before the door, which takes two of them, and Finish comes last. The yard
        // and the street meet at the door from (100, 100) to (120, 100).
        level = std::make_unique<GoToLevel>();
        yard = level->Area("yard");
        street = level->Area("street");
        island = level->Area("island");
        level->Door("d0", yard, {100, 100}, street, {120, 100});
        level->Finish();
    }
    void TearDown() override
    {
        // The level goes before the fixture, the reverse of SetUp.
        level.reset();
        ActorFixture::TearDown();
    }
    // Area and position are both written by hand and nothing here derives one from the other, so
    // the caller has to pass a matching pair. The grid stays the level's; the actor borrows a
    // plain pointer.
    template <class T = FollowActor>
    T* Actor(MWSector* area, const VCGeoPoint2D& at)
    {
        T* actor = NewActor<T>();
        actor->grid = level->grid.get();
        actor->sprite->motionArea = area;
        actor->sprite->SetPosition(at);
        actor->sprite->Update();
        return actor;
    }
    // A follow step of the actor, accepted as its current step and started.
    S* Follow(MWElementActor& actor, MWElement* target, int32_t code, float distance = 5.0f)
    {
        S* step = OwnedStep(Cmd::kApproach, &actor);
        step->target = target;
        step->actionCode = code;
        step->amount = distance;
        // The goal of a follow without a target. With the actor's own area as the sector, such a
        // follow needs no door.
        step->point = VCGeoPoint2D(60, 60);
        step->sector = actor.sprite->motionArea;
        // StartAction is called directly, without the manager choosing the step, so the step is
        // made current by hand.
        actor.currentStep = step;
        actor.StartAction(step, MWElementActor::kStepCommand);
        return step;
    }
    // The go-to step of the route the manager took last.
    S* RouteGoTo()
    {
        // back() needs at least one sequence, so a step must have been started before. The result
        // is null when the newest sequence holds neither command, which the callers assert
        // against, and the step stays owned by its sequence.
        const auto& sequence = Manager().sequences.back();
        for (const auto& step : sequence->elements)
            if (step->command == Cmd::kGoTo || step->command == Cmd::kFollowPath) return step.get();
        return nullptr;
    }
    // A recorded sequence whose first step has the command.
    static MWSequence* Recorded(int32_t command)
    {
        // The new sequence has no owner yet: callers pass it straight to SetRecordedSequence.
        auto* sequence = new MWSequence;
        Step(command, nullptr)->AppendTo(*sequence);
        return sequence;
    }

    // Holds the grid that the actors point to and the areas below, whose pointers are good until
    // TearDown.
    std::unique_ptr<GoToLevel> level;
    MWSectorMotionArea* yard = nullptr;
    MWSectorMotionArea* street = nullptr;
    // No door leads there.
    MWSectorMotionArea* island = nullptr;
};

// The rows fall into three paces: 3, 64 and 195 walk as 195, 5 and 196 as 196, 9 and 197 as 197.
// Code 0 takes the pace from the actor: an action code of 196 or 197 is kept, otherwise the
// animation is asked. So code 0 with action 198 and animation 5 gives 196, and with action 0 and
// animation 185 it ends at 195.
TEST_F(FollowTest, APointFollowWalksTheRouteWithTheNormalisedCode)
{
    struct Case {
        int32_t code;
        int32_t current; // the actor's action code
        int32_t animation;
        int32_t expected;
    };
    const Case cases[] = {
        {3, 0, 185, 195},   {64, 0, 185, 195},  {195, 0, 185, 195}, {5, 0, 185, 196},
        {196, 0, 185, 196}, {9, 0, 185, 197},   {197, 0, 185, 197}, {0, 0, 185, 195},
        {0, 196, 185, 196}, {0, 197, 185, 197}, {0, 198, 5, 196},   {0, 0, 9, 197},
        {0, 0, 3, 195},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.current << " " << c.animation);
        FollowActor* actor = Actor(yard, {50, 50});
        // Action code and animation have to be in place before Follow, because the pace is settled
        // while the step starts.
        actor->actionCode = c.current;
        actor->sprite->currentAnimation = c.animation;
        // Accepting would set the action code; the step is started as accepted.
        S* step = Follow(*actor, nullptr, c.code, 0.5f);
        // The 0.5 asked for is raised to 2, and the route's step below gets the raised value too.
        EXPECT_FLOAT_EQ(actor->followDistance, 2.0f);
        EXPECT_EQ(actor->pointFollow, 1);
        // The step is done as soon as the route is queued; the walking belongs to the route's own
        // sequence.
        EXPECT_EQ(step->state, S::kDone);
        S* goTo = RouteGoTo();
        ASSERT_NE(goTo, nullptr);
        EXPECT_EQ(goTo->actionCode, c.expected);
        EXPECT_FLOAT_EQ(goTo->amount, 2.0f);
        EXPECT_EQ(goTo->point, VCGeoPoint2D(60, 60));
        // The follow step hands its ends on to the route.
        EXPECT_EQ(step->linked, Manager().sequences.back()->GetElementAt(0));
    }
}

TEST_F(FollowTest, AFailedRouteFinishesTheStep)
{
    FollowActor* actor = Actor(yard, {50, 50});
    S* step = OwnedStep(Cmd::kApproach, actor);
    // Counted after OwnedStep, which brings a sequence of its own, so that an unchanged count
    // means no route was queued.
    const size_t before = Manager().sequences.size();
    step->actionCode = 3;
    step->point = VCGeoPoint2D(300, 300);
    // Follow would put the actor's own area here, where a route exists, so this test fills its
    // step by hand.
    step->sector = island;
    actor->currentStep = step;
    actor->StartAction(step, MWElementActor::kStepCommand);
    EXPECT_EQ(step->state, S::kEnded);
    EXPECT_EQ(Manager().sequences.size(), before);
}

// The leader stands beyond the door. The route's step carries the leader as its target, and the
// place where the leader stood is kept, since later ticks measure from it how far the leader has
// moved.
TEST_F(FollowTest, AnElementFollowPlansToTheElementAndRemembersWhereItWas)
{
    FollowActor* actor = Actor(yard, {50, 50});
    FollowActor* leader = Actor(street, {200, 100});
    S* step = Follow(*actor, leader, 5);
    EXPECT_EQ(step->state, S::kDone);
    EXPECT_EQ(actor->pointFollow, 0);
    // The countdown to the next re-planning, in ticks.
    EXPECT_EQ(actor->moveState, 25);
    EXPECT_EQ(actor->moveTarget, leader);
    EXPECT_EQ(actor->followedPosition, VCGeoPoint2D(200, 100));
    S* goTo = RouteGoTo();
    ASSERT_NE(goTo, nullptr);
    EXPECT_EQ(goTo->actionCode, 196);
    EXPECT_EQ(goTo->target, leader);
}

// The three conditions hold together: the target is a horse, a sequence is recorded, and its first
// step is not kTowHorse. The other rows each break one of them and expect 0.
TEST_F(FollowTest, TheAttachPointIsFollowedOnlyToAHorseWithARecordedSequenceNotTowing)
{
    struct Case {
        bool horse;
        int32_t recordedCommand; // 0 none
        uint8_t expected;
    };
    const Case cases[] = {
        {true, Cmd::kMount, 1}, {true, Cmd::kGoTo, 1},   {true, Cmd::kTowHorse, 0},
        {true, 0, 0},           {false, Cmd::kMount, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horse << " " << c.recordedCommand);
        FollowActor* actor = Actor(yard, {50, 50});
        // The two branches give different pointer types, so one is cast to the common base.
        MWElementActor* target =
            c.horse ? static_cast<MWElementActor*>(Actor<MWElementActorHorse>(yard, {80, 50}))
                    : Actor(yard, {80, 50});
        // Set before the follow starts, because the attach rule is settled at the start.
        if (c.recordedCommand != 0) actor->SetRecordedSequence(Recorded(c.recordedCommand));
        Follow(*actor, target, 3);
        EXPECT_EQ(actor->followAttachPoint, c.expected);
    }
}

TEST_F(FollowTest, AMountWithoutAJumpThatCannotBePlannedChangesNothing)
{
    FollowActor* actor = Actor(yard, {50, 50});
    auto* horse = Actor<MWElementActorHorse>(island, {300, 300});
    actor->SetRecordedSequence(Recorded(Cmd::kMount));
    const size_t before = Manager().sequences.size();
    S* step = Follow(*actor, horse, 3);
    // The step stays pending here, unlike the failed point follow above, which sets its step to
    // ended.
    EXPECT_EQ(step->state, S::kPending);
    // Only the follow step's own sequence came.
    EXPECT_EQ(Manager().sequences.size(), before + 1);
}

// Calls ExecuteOrder directly, so one Tick is one decision of the follow order: stand near the
// leader, plan a new route or go on moving.
class FollowOrderTest : public FollowTest {
protected:
    // The actor follows the leader as after a started follow; one order of kind 195.
    void SetUp() override
    {
        FollowTest::SetUp();
        actor = Actor(yard, {50, 50});
        leader = Actor(yard, {100, 50});
        actor->moveTarget = leader;
        // The leader starts 50 away, outside this distance, and followedPosition equals its place,
        // so at first it counts as unmoved.
        actor->followDistance = 20.0f;
        actor->moveState = 25;
        actor->followedPosition = leader->sprite->groundPoint;
        order.kind = MWActionCode::kWalk3;
    }
    int32_t Tick() { return actor->ExecuteOrder(&order); }
    // Area and position change together, because nearness depends on both. followedPosition is
    // left as it was, which is what makes the leader count as moved.
    void MoveLeader(MWSector* area, const VCGeoPoint2D& to)
    {
        leader->sprite->motionArea = area;
        leader->sprite->SetPosition(to);
        leader->sprite->Update();
    }

    FollowActor* actor = nullptr;
    FollowActor* leader = nullptr;
    MWOrder order;
};

TEST_F(FollowOrderTest, NearTheActorStandsOrHandsItsRecordedSequenceOn)
{
    // 10 away, inside the follow distance of 20.
    MoveLeader(yard, {60, 50});
    EXPECT_EQ(Tick(), MWElementActor::kStatusRunning);
    EXPECT_EQ(actor->stands, 1);
    EXPECT_EQ(actor->moves, 0);

    actor->SetRecordedSequence(Recorded(Cmd::kGoTo));
    const size_t before = Manager().sequences.size();
    // Near and with a recorded sequence, the order ends: the sequence goes to the manager, which
    // then holds one more, and the followed element is forgotten.
    EXPECT_EQ(Tick(), MWElementActor::kStatusDone);
    EXPECT_EQ(actor->recordedSequence, nullptr);
    EXPECT_EQ(actor->moveTarget, nullptr);
    EXPECT_EQ(Manager().sequences.size(), before + 1);
    // Without a followed element the order is done.
    EXPECT_EQ(Tick(), MWElementActor::kStatusDone);
}

TEST_F(FollowOrderTest, AnElementInAnotherAreaIsNeverNearAndIsRePlannedAfterTheCountdown)
{
    // Within reach, but in the street: never near.
    MoveLeader(street, {130, 100});
    const size_t before = Manager().sequences.size();
    // The leader is about 58 from the remembered (100, 50), far more than 10, yet no route is
    // planned while the countdown of 25 runs.
    for (int tick = 0; tick < 25; ++tick) EXPECT_EQ(Tick(), MWElementActor::kStatusRunning);
    EXPECT_EQ(actor->stands, 0);
    EXPECT_EQ(actor->moves, 25);
    EXPECT_EQ(Manager().sequences.size(), before);
    // The countdown is out and the leader moved more than 10: a new route.
    Tick();
    EXPECT_EQ(Manager().sequences.size(), before + 1);
    EXPECT_EQ(actor->followedPosition, VCGeoPoint2D(130, 100));
    // Moved by 10 only: no re-plan; by 11: one at once.
    MoveLeader(street, {140, 100});
    Tick();
    EXPECT_EQ(Manager().sequences.size(), before + 1);
    // The distance is measured from the remembered (130, 100) and not from the last tick, so small
    // moves add up: 140 is 10 away and 141 is 11.
    MoveLeader(street, {141, 100});
    Tick();
    EXPECT_EQ(Manager().sequences.size(), before + 2);
}

TEST_F(FollowOrderTest, TheMoveCodeFollowsTheLeadersPace)
{
    // 150 away, so the actor moves. The six ticks of this test stay below the countdown of 25, so
    // no re-planning gets in between.
    MoveLeader(yard, {200, 50});
    for (int32_t action : {5, 196, 199, 3, 0}) {
        leader->actionCode = action;
        Tick();
        EXPECT_EQ(actor->lastMoveCode, action == 3 || action == 0 ? 195 : 196) << action;
    }
    // With a recorded sequence the order's own kind is walked.
    actor->SetRecordedSequence(Recorded(Cmd::kGoTo));
    // The same leader's action 5 gave 196 above; now the order's kind gives 197.
    order.kind = MWActionCode::kLow3;
    leader->actionCode = 5;
    Tick();
    EXPECT_EQ(actor->lastMoveCode, 197);
}

TEST_F(FollowOrderTest, AtTheRoutesEndAnUnmovedLeaderCountsAsNear)
{
    MoveLeader(yard, {200, 50});
    // The remembered place is set to the leader's own, so the leader is unmoved although it is 150
    // away and the follow distance is 20.
    actor->followedPosition = VCGeoPoint2D(200, 50);
    actor->moveStatus = MWElementActor::kStatusDone;
    const size_t before = Manager().sequences.size();
    EXPECT_EQ(Tick(), MWElementActor::kStatusRunning);
    EXPECT_EQ(actor->moveState, 0);
    EXPECT_EQ(Manager().sequences.size(), before);
    // Moved on (by less than the re-plan distance): not near, a new route.
    MoveLeader(yard, {205, 50});
    // The countdown is not out yet, so the new route comes from the finished move and the leader's
    // 5 units, not from the countdown.
    actor->moveState = 5;
    Tick();
    EXPECT_EQ(Manager().sequences.size(), before + 1);
}

TEST_F(FollowOrderTest, APointFollowHandsItsRecordedSequenceOnAtTheGoal)
{
    actor->pointFollow = 1;
    actor->followGoalArea = yard;
    actor->moveStatus = MWElementActor::kStatusDone;
    EXPECT_EQ(Tick(), MWElementActor::kStatusDone);
    actor->SetRecordedSequence(Recorded(Cmd::kGoTo));
    // The actor stands in the yard. With the goal in the street the order is done as well, but the
    // recorded sequence stays until the goal area is the actor's own.
    actor->followGoalArea = street;
    EXPECT_EQ(Tick(), MWElementActor::kStatusDone);
    EXPECT_NE(actor->recordedSequence, nullptr);
    actor->followGoalArea = yard;
    const size_t before = Manager().sequences.size();
    EXPECT_EQ(Tick(), MWElementActor::kStatusDone);
    EXPECT_EQ(actor->recordedSequence, nullptr);
    EXPECT_EQ(Manager().sequences.size(), before + 1);
}

} // namespace
