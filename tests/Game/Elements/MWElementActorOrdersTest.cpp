// The actor's orders: the tick and its edges, the go-to start, the commands an actor carries
// out on the spot, and the movement style switches.
#include <gtest/gtest.h>

#include "AI/MWPathFinder.h"
#include "AI/MWPathRequest.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementMobile.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOlmedo.h"
#include "World/MWConnection.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSectorPlane.h"
#include "World/MWSightObstacle.h"
#include "support/AI/PathRequestSupport.h"
#include "support/Elements/ActorGridSupport.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Elements/SpriteTestSupport.h"
#include "support/ReportCollector.h"

using namespace actortest;

namespace {

namespace Cmd = MWStepCommand;

// Rows of an animation in all 16 directions: frames of the durations, each moving by step.
void GiveAnimation(MWSprite& sprite, uint32_t animation, std::initializer_list<uint16_t> durations,
                   uint16_t step = 0, uint16_t loopFrame = 0)
{
    // The index of the first of the 16 rows appended below, taken before they go in. Giving the
    // same animation again points it at the newer rows and leaves the earlier ones in place, so
    // firstRows must be written before the loop grows the list.
    sprite.firstRows[animation] = static_cast<uint16_t>(sprite.rows.Size());
    for (int d = 0; d < 16; ++d) {
        auto row = spritetest::CodeRow(durations, loopFrame);
        // The step is written into each frame before ComputeStepLength is called on the row, so
        // that call works on the final steps and not on what CodeRow left there.
        for (MWSpriteFrame& frame : row->frames) frame.step = step;
        row->ComputeStepLength();
        // The row is moved into the sprite, so it must be complete by now; the local pointer is
        // not usable after this.
        sprite.rows.PushBack(std::move(row));
    }
}

// Fixture of the order tests. Each test builds its actors through the base fixture and either
// drives them by Update or calls StartAction and HandleSequenceCommand directly, which shows one
// decision without the ticks around it.
class ActorOrdersTest : public ActorFixture {
protected:
    // An actor standing at the point on the level of one block, (400, 300) to (500, 400).
    template <class T = ProbeActor>
    T* ActorOnLevel(const VCGeoPoint2D& at)
    {
        T* actor = NewActor<T>();
        // The actor gets plain pointers into the fixture's level, so the placement, walls and path
        // requests of a test are those of this one level.
        actor->grid = &level.world.grid;
        actor->pathFinder = &level.finder;
        actor->sprite->SetPosition(at);
        // The position is set before the sprite is updated, so whatever Update works out belongs
        // to the new point. Animation 0 follows, because an actor that is ticked needs rows to
        // show while it stands.
        actor->sprite->Update();
        GiveAnimation(*actor->sprite, 0, {1, 1});
        return actor;
    }
    // Accepts the step and runs ticks; the step's state after them.
    int32_t Run(MWElementActor& actor, S* step, int ticks)
    {
        // With 0 ticks the state returned is the one acceptance left, which is how a step that
        // finishes at once is tested. EXPECT is used here because the fatal ASSERT macros cannot
        // stand in a function that returns a value.
        EXPECT_TRUE(actor.AcceptSequence(step));
        for (int i = 0; i < ticks; ++i) actor.Update();
        return step->state;
    }

    // Grid and path finder shared by the actors of one test. Requests made by one actor stay
    // visible to the next unless they are cancelled.
    pathrequest::RequestWorld level;
};

// Short steps at their limits, one actor each: arrange builds the step, Run accepts it and ticks,
// then the state and the extra check are compared. Finished steps show two outcomes here, kDone
// for an order carried through and kEnded for one that could not be played.
TEST_F(ActorOrdersTest, EdgesOfTheTick)
{
    struct Case {
        const char* name;
        // Builds the step and may prepare the actor too. It runs before the step is accepted, so a
        // hook or direction set here is already in force when the orders are made.
        std::function<S*(ActorOrdersTest&, ProbeActor&)> arrange;
        int ticks;
        int32_t state;
        std::function<void(ProbeActor&, S&)> check;
    };
    const auto none = [](ProbeActor&, S&) {};
    const Case cases[] = {
        {"wait 0 ends after a tick",
         [](ActorOrdersTest& t, ProbeActor& a) {
             S* s = t.OwnedStep(Cmd::kWait, &a);
             // A wait takes one tick more than its count would suggest: 0 is done after 1 tick,
             // and the count of 3 further down is given 4.
             s->count = 0;
             return s;
         },
         1, S::kDone, none},
        {"wait -1 never ends",
         [](ActorOrdersTest& t, ProbeActor& a) {
             S* s = t.OwnedStep(Cmd::kWait, &a);
             // A negative count is no countdown: after 30 ticks the step is still running. The
             // go-to uses the same value to wait for its path.
             s->count = -1;
             return s;
         },
         30, S::kRunning, none},
        {"wait 3 ends after four ticks",
         [](ActorOrdersTest& t, ProbeActor& a) {
             S* s = t.OwnedStep(Cmd::kWait, &a);
             s->count = 3;
             return s;
         },
         4, S::kDone, none},
        {"turn already facing",
         [](ActorOrdersTest& t, ProbeActor& a) {
             // The sprite already has the direction the step asks for, so nothing is left to turn.
             // The row runs 0 ticks, which shows that the step is finished during acceptance and
             // not by a later Update.
             a.sprite->direction = 6;
             S* s = t.OwnedStep(Cmd::kTurn, &a);
             s->count = 6;
             return s;
         },
         0, S::kDone, none},
        {"turn towards a point",
         [](ActorOrdersTest& t, ProbeActor& a) {
             // This actor is given rows for animation 3 next to the standing ones, as in the turn
             // on the spot below.
             GiveAnimation(*a.sprite, 3, {1, 1});
             a.sprite->direction = 0;
             S* s = t.OwnedStep(Cmd::kTurn, &a);
             // The count is left alone and the point given instead. Directions run in 16 steps
             // with 4 for east and 8 for down the screen; from (100, 100) to (200, 100) is due
             // east, so the check finds 4 written into the count.
             s->point = VCGeoPoint2D(200, 100); // east: direction 4
             return s;
         },
         1, S::kRunning,
         [](ProbeActor& a, S& s) {
             EXPECT_EQ(s.count, 4);
             EXPECT_EQ(a.sprite->targetDirection, 4);
             EXPECT_EQ(a.orderStatus, 1);
         }},
        {"an unknown kind finishes the step",
         [](ActorOrdersTest& t, ProbeActor& a) {
             S* s = t.OwnedStep(Cmd::kAnimationOnce, &a);
             // The hook adds an order of a kind the tick has no handling for. The step must not
             // hang on it: one tick later it is ended.
             a.startHook = [](S* step, int32_t) { step->AddOrder(Order(999)); };
             return s;
         },
         1, S::kEnded, none},
        {"a step without animation finishes",
         [](ActorOrdersTest& t, ProbeActor& a) {
             S* s = t.OwnedStep(Cmd::kAnimationOnce, &a);
             // No rows were given for animation 30, so there is nothing to play and the step ends
             // after one tick instead of waiting for a last frame that never comes.
             s->count = 30;
             return s;
         },
         1, S::kEnded, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh actor per case, so that no order, direction or hook of the previous row carries
        // over.
        ProbeActor* actor = NewActor();
        GiveAnimation(*actor->sprite, 0, {1, 1});
        S* step = c.arrange(*this, *actor);
        // Run comes before the check, because the checks read what the ticks left in the step and
        // the sprite.
        EXPECT_EQ(Run(*actor, step, c.ticks), c.state);
        c.check(*actor, *step);
    }
}

// A turn is held back while the sprite's posture is not 0 and resumes by itself once it is,
// without the step being given again.
TEST_F(ActorOrdersTest, TurnOnTheSpotWaitsOutsidePostureZero)
{
    ProbeActor* actor = NewActor();
    GiveAnimation(*actor->sprite, 0, {1, 1});
    GiveAnimation(*actor->sprite, 3, {1, 1});
    actor->sprite->direction = 0;
    S* step = OwnedStep(Cmd::kTurn, actor);
    step->count = 8;
    ASSERT_TRUE(actor->AcceptSequence(step));
    // The posture is changed after acceptance, so the turn order already exists and it is the tick
    // that has to hold it. For three ticks the status stays at 5, the direction at 0 and the step
    // at running.
    actor->sprite->posture = 2;
    for (int i = 0; i < 3; ++i) actor->Update();
    EXPECT_EQ(actor->orderStatus, 5);
    EXPECT_EQ(actor->sprite->direction, 0);
    EXPECT_EQ(step->state, S::kRunning);
    // Standing, two direction steps a tick: new (1), then turning (2) until it faces (3).
    actor->sprite->posture = 0;
    std::vector<int32_t> statuses;
    // The cap of 10 turns a turn that never ends into a failure instead of an endless loop. From 0
    // to 8 at two directions a tick takes four ticks of turning, well below the cap.
    while (step->state == S::kRunning && statuses.size() < 10) {
        actor->Update();
        statuses.push_back(actor->orderStatus);
    }
    EXPECT_EQ(actor->sprite->direction, 8);
    EXPECT_EQ(step->state, S::kDone);
    // The first tick after the posture is back already reports turning, so the held order does not
    // begin again with status 1.
    EXPECT_EQ(statuses.front(), 2);
    EXPECT_EQ(statuses.back(), 3);
}

// Which order a wait step gets. The posture decides first, then for some postures the class of the
// actor: 13 gives 67 for MWOlmedo and 68 for a plain actor, and 2 gives 218 for a plain actor but
// none for an NPC.
TEST_F(ActorOrdersTest, WaitOrderByPosture)
{
    struct Case {
        int32_t posture;
        int kind;      // 0 plain, 1 NPC, 2 Olmedo
        int32_t order; // -1 none
    };
    const Case cases[] = {
        {0, 0, 217}, {7, 0, 217}, {12, 0, 217}, {1, 0, 16},  {2, 0, 218},  {2, 1, -1},
        {4, 0, 219}, {5, 0, 84},  {8, 0, -1},   {9, 0, 220}, {10, 0, 228}, {11, 0, 221},
        {13, 2, 67}, {13, 0, 68}, {3, 0, -1},   {6, 0, -1},  {14, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "posture " << c.posture << " kind " << c.kind);
        // The casts give the branches of the conditional one common pointer type; the three
        // classes have no implicit conversion to each other.
        MWElementActor* actor = c.kind == 0 ? static_cast<MWElementActor*>(NewActor())
                                : c.kind == 1
                                    ? static_cast<MWElementActor*>(NewActor<RecordingNPC<>>())
                                    : NewActor<MWOlmedo>();
        S* step = OwnedStep(Cmd::kWait, actor);
        // The posture is put into the step and not into the sprite, since the choice of the order
        // goes by the posture the step is accepted in.
        step->acceptPosture = c.posture;
        step->count = 12;
        // StartAction is called without accepting the step first, so no tick runs and the step's
        // state can be seen untouched: pending, even where no order was added.
        actor->StartAction(step, MWElementActor::kStepCommand);
        if (c.order < 0) {
            EXPECT_EQ(step->GetOrderCount(), 0u);
        } else {
            ASSERT_EQ(step->GetOrderCount(), 1u);
            EXPECT_EQ(step->GetFirstOrder()->kind, c.order);
            // The count of the step, 12, has become the actor's move state. This is checked for
            // the postures that get an order; the others have nothing to count down.
            EXPECT_EQ(actor->moveState, 12);
        }
        EXPECT_EQ(step->state, S::kPending); // only a go-to is finished for posture 8
    }
}

// The spot lies 2.5 units from the actor at right angles to the given vector. From (200, 200) with
// (3, 0) that is (200, 202.5) for side 0 and (200, 197.5) for side 0xFFFF; the length of 3 does
// not enter into it.
TEST_F(ActorOrdersTest, StepAside)
{
    struct Case {
        const char* name;
        bool human;
        VCGeoPoint2D at;
        VCGeoPoint2D away;
        uint16_t side;
        // False where no order may be added: a plain actor does not step aside, and a zero vector
        // has no direction to take a right angle from.
        bool placed;
        VCGeoPoint2D spot;
    };
    const Case cases[] = {
        {"room on the left", true, {200, 200}, {3, 0}, 0, true, {200, 202.5f}},
        {"room on the right", true, {200, 200}, {3, 0}, 0xFFFF, true, {200, 197.5f}},
        {"not a human", false, {200, 200}, {3, 0}, 0, false, {}},
        {"a zero vector", true, {200, 200}, {0, 0}, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The human rows use MWBrannock and the other a plain probe, at the same point and with
        // the same vector, so the class alone makes the difference.
        MWElementActor* actor = c.human
                                    ? static_cast<MWElementActor*>(ActorOnLevel<MWBrannock>(c.at))
                                    : ActorOnLevel(c.at);
        // The step aside is carried out by order 184, so the actor gets one frame of that
        // animation.
        GiveAnimation(*actor->sprite, 184, {1});
        S* step = OwnedStep(Cmd::kStepAside, actor);
        step->point = c.away;
        step->valueA = c.side;
        actor->StartAction(step, MWElementActor::kStepCommand);
        // The count must hold before the first order is read below, hence the fatal form of the
        // check.
        ASSERT_EQ(step->GetOrderCount(), c.placed ? 1u : 0u);
        if (!c.placed) continue;
        EXPECT_EQ(step->GetFirstOrder()->kind, 184);
        EXPECT_EQ(step->GetFirstOrder()->point, c.spot);
    }
    // Walls on both sides: the box at the first candidate is pushed free of them.
    auto* squeezed = ActorOnLevel<MWBrannock>({395, 350});
    S* step = OwnedStep(Cmd::kStepAside, squeezed);
    step->point = VCGeoPoint2D(0, 5);
    squeezed->StartAction(step, MWElementActor::kStepCommand);
    ASSERT_EQ(step->GetOrderCount(), 1u);
    const VCGeoPoint2D spot = step->GetFirstOrder()->point;
    EXPECT_LE(spot.x, 392.0f);
    // Carried out: placed on the spot, the animation played, the step released.
    GiveAnimation(*squeezed->sprite, 184, {1});
    // The first step was only planned and never ticked, so the actor still stands at (395, 350).
    // The same vector therefore leads to the same spot, and this second step can be compared with
    // it after it has really been run.
    S* run = OwnedStep(Cmd::kStepAside, squeezed);
    run->point = VCGeoPoint2D(0, 5);
    EXPECT_EQ(Run(*squeezed, run, 3), S::kDone);
    EXPECT_EQ(squeezed->sprite->groundPoint, spot);
}

// After its step is done the last animation stays on screen: the actor does not fall back to
// animation 0, although rows for it exist.
TEST_F(ActorOrdersTest, FrozenAnimationStaysAfterItsStep)
{
    ProbeActor* actor = NewActor();
    GiveAnimation(*actor->sprite, 0, {1, 1});
    GiveAnimation(*actor->sprite, 7, {1, 1, 1});
    S* step = OwnedStep(Cmd::kAnimationOnTarget, actor);
    // Three frames of duration 1 are over well within the 8 ticks, so the step is done and the
    // actor has been left in action 236 with animation 7 remembered.
    step->count = 7;
    EXPECT_EQ(Run(*actor, step, 8), S::kDone);
    EXPECT_EQ(actor->actionCode, 236);
    EXPECT_EQ(actor->rememberedAnimation, 7);
    // Taken after the step has finished. Five further ticks without a step must change neither the
    // frame nor the animation.
    const uint16_t frame = actor->sprite->currentFrame;
    for (int i = 0; i < 5; ++i) actor->Update();
    EXPECT_EQ(actor->sprite->currentAnimation, 7);
    EXPECT_EQ(actor->sprite->currentFrame, frame);
    EXPECT_EQ(actor->actionCode, 236);
}

// Three ways of leaving the level: action codes 3, 5 and 9 become orders 198, 199 and 200. The
// actor turns inactive on the way, but the step goes on running.
TEST_F(ActorOrdersTest, WalkingOffTheLevelMakesTheActorInactive)
{
    for (int32_t kind : {198, 199, 200}) {
        SCOPED_TRACE(kind);
        ProbeActor* actor = ActorOnLevel({1000, 600});
        const uint32_t animation = kind == 198 ? 3 : (kind == 199 ? 5 : 9);
        // Each frame moves by 6 and the row loops from frame 1, so the actor keeps moving however
        // many ticks the walk takes.
        GiveAnimation(*actor->sprite, animation, {0, 0}, 6, 1);
        // Direction and target direction are both set to east, the way to the goal, so no turning
        // comes before the walk and the ticks are spent moving.
        actor->sprite->direction = actor->sprite->targetDirection = 4;
        S* step = OwnedStep(Cmd::kEnterOrLeaveArea, actor);
        step->actionCode = kind == 198 ? 3 : (kind == 199 ? 5 : 9);
        step->point = VCGeoPoint2D(2000, 600);
        ASSERT_TRUE(actor->AcceptSequence(step));
        // The order is already current after acceptance; the first Update then sets posture and
        // actor state from its kind.
        EXPECT_EQ(actor->currentOrder->kind, kind);
        actor->Update();
        // Order 200, the one made from code 9, puts the actor into posture 2; the other two leave
        // it at 0. The actor state tells the plain walk, 1, from the other two, 2.
        EXPECT_EQ(actor->sprite->posture, kind == 200 ? 2 : 0);
        EXPECT_EQ(actor->actorState, kind == 198 ? 1 : 2);
        int ticks = 0;
        // Bounded to 40 ticks, so an actor that never leaves fails the check after the loop
        // instead of blocking the run.
        while (actor->active != 0 && ticks < 40) {
            actor->Update();
            ++ticks;
        }
        EXPECT_EQ(actor->active, 0);
        // Inactive, it is still updated and walks on.
        const float x = actor->sprite->groundPoint.x;
        actor->Update();
        EXPECT_GT(actor->sprite->groundPoint.x, x);
        // Becoming inactive does not finish the step: its goal at x = 2000 is still ahead.
        EXPECT_EQ(step->state, S::kRunning);
    }
}

TEST_F(ActorOrdersTest, LoopPointMarksTheOrderStarted)
{
    ProbeActor* actor = NewActor();
    GiveAnimation(*actor->sprite, 0, {1, 1});
    // Three frames that loop from frame 1. An animation with a loop point has no natural last
    // frame, so the order has to be marked when the loop is reached, or nothing could follow it.
    GiveAnimation(*actor->sprite, 20, {1, 1, 1}, 0, 1);
    S* step = OwnedStep(Cmd::kAnimationOnce, actor);
    step->count = 20;
    ASSERT_TRUE(actor->AcceptSequence(step));
    // The pointer is kept before the ticks, so the flag is read from this very order even when it
    // is no longer the one being worked on.
    MWOrder* order = step->GetFirstOrder();
    std::vector<int32_t> statuses;
    for (int i = 0; i < 8; ++i) {
        actor->Update();
        statuses.push_back(actor->orderStatus);
        // Stops at the first status 0. If none appears within 8 ticks, the last status recorded is
        // not 0 and the check below fails.
        if (actor->orderStatus == 0) break;
    }
    EXPECT_EQ(statuses.back(), 0);
    // The mark on the order: from now on it counts as one that may be finished when something else
    // is queued.
    EXPECT_EQ(order->finishIfQueued, 1);
}

// A go-to that makes no sense is refused with a report, in two ways: a goal of (0,0) counts as
// done, a dead actor's step is ended.
TEST_F(ActorOrdersTest, GoToReportsItsRefusals)
{
    // Set up before the first go-to, so that it sees each report made in this test.
    ReportCollector reports;
    ProbeActor* actor = ActorOnLevel({200, 200});
    S* nowhere = OwnedStep(Cmd::kGoTo, actor);
    // The point is left at its default, (0,0), which the go-to treats as no goal. The step is done
    // during acceptance, with no tick.
    nowhere->actionCode = 3;
    EXPECT_TRUE(actor->AcceptSequence(nowhere));
    EXPECT_EQ(nowhere->state, S::kDone);
    EXPECT_EQ(reports.Count("VERBOTEN: Actor trying to go to (0,0)!"), 1u);

    auto* dead = ActorOnLevel<MWBrannock>({200, 200});
    // No health is enough to refuse the walk, whatever the posture.
    dead->health = 0;
    S* walk = OwnedStep(Cmd::kGoTo, dead);
    walk->point = VCGeoPoint2D(250, 200);
    walk->actionCode = 3;
    dead->StartAction(walk, MWElementActor::kStepCommand);
    EXPECT_EQ(walk->state, S::kEnded);
    // The other sign of death on its own: the health is back at 10, so posture 14 must refuse the
    // walk by itself. With the case before, that makes the two reports counted below.
    dead->sprite->posture = 14;
    dead->health = 10;
    S* again = OwnedStep(Cmd::kGoTo, dead);
    again->point = VCGeoPoint2D(250, 200);
    dead->StartAction(again, MWElementActor::kStepCommand);
    EXPECT_EQ(again->state, S::kEnded);
    EXPECT_EQ(reports.Count("VERBOTEN: Dead man walking!"), 2u);
}

// The code a step asks for is not always the one its move gets. Posture and, on a climbing area,
// the lift type replace it: a walk (3) becomes 9 lying, 42 in posture 11 and 11 on a lift of type
// 2, while a lying run stays 5.
TEST_F(ActorOrdersTest, MoveCodeByPostureAndClimbKind)
{
    struct Case {
        const char* name;
        int32_t posture;
        int32_t code;
        int32_t liftType; // -1: plain ground
        // The first connection added has its point at y = 300 and the second at y = 100. An actor
        // at y = 200 stands between them; at y = 320 it is beyond the first. On lift type 2 in
        // posture 4 this changes the code from 14 to 11.
        bool below;       // on the climbing area, behind its first connection point
        int32_t expected;
    };
    const Case cases[] = {
        {"standing walk", 0, 3, -1, false, 3},
        {"standing run", 0, 5, -1, false, 5},
        {"lying walk", 2, 3, -1, false, 9},
        {"lying 64", 2, 64, -1, false, 9},
        {"lying route walk", 2, 195, -1, false, 197},
        {"lying run", 2, 5, -1, false, 5},
        {"carrying route run", 11, 196, -1, false, 195},
        {"carrying walk", 11, 3, -1, false, 42},
        {"posture 12 run", 12, 5, -1, false, 3},
        {"posture 12 route", 12, 196, -1, false, 195},
        {"posture 13 walk", 13, 3, -1, false, 89},
        {"posture 13 route", 13, 195, -1, false, 195},
        {"lift 0 walk", 0, 9, 0, false, 3},
        {"lift 0 run", 0, 5, 0, false, 5},
        {"lift 1 walk", 0, 3, 1, false, 4},
        {"lift 1 route run", 0, 196, 1, false, 196},
        {"lift 2", 0, 3, 2, false, 11},
        {"lift 4", 0, 3, 4, false, 45},
        {"lift 3", 0, 3, 3, false, 4},
        {"climbing 2 ahead (rule A)", 4, 3, 2, false, 14},
        {"climbing 2 behind (rule B)", 4, 3, 2, true, 11},
        {"climbing 4 ahead (rule A)", 9, 3, 4, false, 48},
        {"climbing 4 behind (rule B)", 9, 3, 4, true, 45},
        {"climbing 0 keeps a run", 4, 196, 0, false, 196},
    };
    // Declared outside the loop, because each lift keeps pointers to both connections and must not
    // outlive them.
    MWConnection bottom;
    bottom.pointB = VCGeoPoint2D(200, 300);
    MWConnection top;
    top.pointB = VCGeoPoint2D(200, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeActor* actor = ActorOnLevel({200, c.below ? 320.0f : 200.0f});
        MWSectorLift lift;
        // The order of the two calls matters: the bottom one is the first connection, against
        // whose point the actor's place is judged.
        lift.AddConnection(&bottom, 0);
        lift.AddConnection(&top, 0);
        if (c.liftType >= 0) {
            lift.liftType = static_cast<uint32_t>(c.liftType);
            actor->sprite->motionArea = &lift;
        }
        S* step = OwnedStep(Cmd::kGoTo, actor);
        step->point = VCGeoPoint2D(210, 210);
        step->actionCode = c.code;
        // Asks for the direct move, so the order carries the code under test and no path request
        // gets in between.
        step->flagA = 1; // straight
        step->acceptPosture = c.posture;
        actor->StartAction(step, MWElementActor::kStepCommand);
        ASSERT_GE(step->GetOrderCount(), 1u);
        // The last order is the move itself; another one, such as lying down, may come before it.
        EXPECT_EQ(step->GetLastOrder()->kind, c.expected);
        // The lift ends with this round of the loop while the actor stays with the fixture, so the
        // pointer to it is taken back.
        actor->sprite->motionArea = nullptr;
    }
}

// A sneaking go-to from a standing posture becomes two orders, 6 to lie down and 9 to move, and
// the step's accept posture changes to 2 to match the posture the move begins in.
TEST_F(ActorOrdersTest, SneakingLiesDownFirst)
{
    ProbeActor* actor = ActorOnLevel({200, 200});
    actor->sprite->direction = 4;
    // Moving frames, so that lying down covers ground and the point of its order differs from the
    // start.
    GiveAnimation(*actor->sprite, 6, {1, 1}, 5);
    S* step = OwnedStep(Cmd::kGoTo, actor);
    step->point = VCGeoPoint2D(260, 200);
    step->actionCode = 9;
    step->flagA = 1;
    actor->StartAction(step, MWElementActor::kStepCommand);
    ASSERT_EQ(step->GetOrderCount(), 2u);
    const MWOrder& lie = *step->GetFirstOrder();
    EXPECT_EQ(lie.kind, 6);
    EXPECT_EQ(lie.flagC, 0);
    // Lying down carries the actor forward by the whole length of animation 6. Facing 4, east,
    // this adds to x and leaves y at 200; the move starts from there.
    EXPECT_NEAR(lie.point.x, 200 + actor->sprite->GetAnimationDistance(6), 1e-3);
    EXPECT_NEAR(lie.point.y, 200, 1e-3);
    EXPECT_EQ(step->GetLastOrder()->kind, 9);
    EXPECT_EQ(step->acceptPosture, 2);

    // A lying box that finds no place (a body without one): the step is finished.
    ProbeActor* walled = ActorOnLevel({250, 350});
    // An empty box makes the search for a lying place fail. The step is then ended with no order
    // at all, so the actor does not get the lie-down order without the move.
    walled->sprite->lyingBox = VCGeoBoundingBox2D();
    S* stuck = OwnedStep(Cmd::kGoTo, walled);
    stuck->point = VCGeoPoint2D(460, 350);
    stuck->actionCode = 197;
    stuck->flagA = 1;
    walled->StartAction(stuck, MWElementActor::kStepCommand);
    EXPECT_EQ(stuck->state, S::kEnded);
    EXPECT_EQ(stuck->GetOrderCount(), 0u);
}

// The path between start and goal decides. From (200, 200) to (300, 220) nothing is in the way and
// a single move is made at once; from (300, 350) to (600, 350) the block from x = 400 to 500 lies
// across, and a path has to be requested.
TEST_F(ActorOrdersTest, StraightMoveOrPathRequest)
{
    // Straight: one order carrying the step's move fields.
    ProbeActor* actor = ActorOnLevel({200, 200});
    // Lives for the whole test, because steps, orders and requests keep its address.
    MWElementMobile target;
    S* straight = OwnedStep(Cmd::kGoTo, actor);
    straight->point = VCGeoPoint2D(300, 220);
    straight->actionCode = 5;
    straight->amount = 7.5f;
    straight->flagB = 2;
    straight->target = &target;
    actor->StartAction(straight, MWElementActor::kStepCommand);
    // The go-to rewrites its own command: it follows a path from now on, even when that path is
    // this one straight line.
    EXPECT_EQ(straight->command, Cmd::kFollowPath);
    ASSERT_EQ(straight->GetOrderCount(), 1u);
    const MWOrder& move = *straight->GetFirstOrder();
    EXPECT_EQ(move.kind, 5);
    EXPECT_EQ(move.point, VCGeoPoint2D(300, 220));
    EXPECT_EQ(move.value, 7.5f);
    EXPECT_EQ(move.flagB, 2);
    EXPECT_EQ(move.flagC, 1);
    EXPECT_EQ(move.target, &target);
    // The clear way must not bother the path finder.
    EXPECT_TRUE(level.finder.Requests().empty());

    // Across the block: a request with every field, and a wait until it is delivered.
    struct Case {
        const char* name;
        int kind; // 0 plain, 1 character, 2 horse of a character, 3 horse of nobody
        // 0 for a character and for a horse ridden by one, 1 for others. The horse takes the value
        // from its rider, so a horse without one is treated like any plain actor.
        uint8_t priority;
    };
    const Case cases[] = {
        {"actor", 0, 1}, {"character", 1, 0}, {"character's horse", 2, 0}, {"free horse", 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VCGeoPoint2D start(300, 350);
        MWElementActor* walker = c.kind == 0 ? static_cast<MWElementActor*>(ActorOnLevel(start))
                                 : c.kind == 1
                                     ? static_cast<MWElementActor*>(ActorOnLevel<MWBrannock>(start))
                                     : ActorOnLevel<MWElementActorHorse>(start);
        if (c.kind == 2) static_cast<MWElementActorHorse*>(walker)->rider = NewActor<MWBrannock>();
        S* step = OwnedStep(Cmd::kGoTo, walker);
        step->point = VCGeoPoint2D(600, 350);
        step->actionCode = 3;
        step->amount = 4.0f;
        step->target = &target;
        // A value that must not survive: the request replaces the count by -1, so the wait does
        // not run out before the path arrives. The order is 217, the plain wait of a standing
        // actor.
        step->count = 9;
        walker->StartAction(step, MWElementActor::kStepCommand);
        EXPECT_EQ(step->command, Cmd::kAwaitPath);
        EXPECT_EQ(step->count, -1);
        ASSERT_EQ(step->GetOrderCount(), 1u);
        EXPECT_EQ(step->GetFirstOrder()->kind, 217);
        EXPECT_EQ(walker->moveState, -1);
        ASSERT_FALSE(level.finder.Requests().empty());
        // The newest request is the one this step has just made; the check before it keeps back()
        // from being called on an empty list.
        const MWPathRequest& request = *level.finder.Requests().back();
        EXPECT_EQ(request.layer, walker->sprite->layer);
        EXPECT_EQ(request.sectorId, walker->GetMotionAreaId());
        EXPECT_EQ(request.start, start);
        EXPECT_EQ(request.goal, VCGeoPoint2D(600, 350));
        // The footprint is the index of the box for posture 0, the posture the walker moves in
        // here.
        EXPECT_EQ(request.footprint, walker->sprite->GetPathBoxIndex(0));
        EXPECT_EQ(request.flag, 0);
        EXPECT_EQ(request.parameter, 4.0f);
        EXPECT_EQ(request.target, &target);
        EXPECT_EQ(request.actionCode, 3);
        EXPECT_EQ(request.actor, walker);
        // The request keeps the step as well as the actor, so the answer can be matched to the
        // step that is waiting for it.
        EXPECT_EQ(request.step, step);
        EXPECT_EQ(request.priority, c.priority);
        // Withdraws the request, so nothing of this case is left in the finder when the next
        // walker asks.
        level.finder.CancelRequest(walker);
    }
}

// Commands that are settled in HandleSequenceCommand itself, without orders or ticks: the
// proximity check and the replacing and restoring of an animation.
TEST_F(ActorOrdersTest, ProximityCheckAndSubstitutions)
{
    ProbeActor* actor = NewActor();
    ProbeActor* target = NewActor();
    target->sprite->SetPosition(VCGeoPoint2D(130, 90));
    MWSector area(MWSector::kKindWalkable);
    struct Case {
        const char* name;
        // The target is 30 across and 10 up from the point. A distance of 31 passes and 30 does
        // not, although the straight line measures about 31.6, so the check does not use the plain
        // straight-line distance.
        uint16_t distance;
        // An area in the step takes the place of the distance: with the target inside, 0 is
        // enough, and with the target outside, 100 does not help.
        MWSector* stepArea;
        MWSector* targetArea;
        int32_t state;
    };
    const Case cases[] = {
        {"near", 31, nullptr, nullptr, S::kDone},
        {"at the distance", 30, nullptr, nullptr, S::kCancelled},
        {"in the area", 0, &area, &area, S::kDone},
        {"outside the area", 100, &area, nullptr, S::kCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->sprite->motionArea = c.targetArea;
        S* check = OwnedStep(Cmd::kCheck, actor);
        check->target = target;
        check->point = VCGeoPoint2D(100, 100);
        check->valueA = c.distance;
        check->sector = c.stepArea;
        // The state is set by hand, since the step goes straight to the handler and was never
        // accepted.
        check->state = S::kRunning;
        actor->HandleSequenceCommand(check);
        EXPECT_EQ(check->state, c.state);
    }
    // The area is a local of this test, while the target belongs to the fixture and lives longer.
    target->sprite->motionArea = nullptr;

    GiveAnimation(*actor->sprite, 3, {1});
    GiveAnimation(*actor->sprite, 12, {1, 1, 1, 1});
    // Animation 3 is to show as 12. The entry is kept under the replaced code, so the restoring
    // step below needs only the 3 to remove it.
    S* replace = OwnedStep(Cmd::kReplaceAnimation, actor);
    replace->actionCode = 3;
    replace->actionCode2 = 12;
    replace->state = S::kRunning;
    actor->HandleSequenceCommand(replace);
    EXPECT_EQ(replace->state, S::kDone);
    EXPECT_EQ(actor->sprite->substitutedAnimations.GetCount(), 1u);
    S* restore = OwnedStep(Cmd::kRestoreAnimation, actor);
    restore->actionCode = 3;
    restore->state = S::kRunning;
    actor->HandleSequenceCommand(restore);
    EXPECT_EQ(restore->state, S::kDone);
    EXPECT_EQ(actor->sprite->substitutedAnimations.GetCount(), 0u);
}

// Placing a character moves it at once, leaves a ghost where it stood and sets five markers at
// each place. The step is done even when the point is off the grid and the character stays put.
TEST_F(ActorOrdersTest, PlacingACharacterAtAPoint)
{
    struct Case {
        const char* name;
        VCGeoPoint2D to;
        bool placedBefore; // a placement from (60, 100) just before leaves its ghost running
        bool moved;
        // Ten are five at the old place and five at the new. Off the grid there is no new place,
        // so five remain, and while an earlier ghost is running none are set.
        size_t markers;
    };
    const Case cases[] = {
        {"placed, markers at both places", {150, 120}, false, true, 10},
        {"placed during a ghost, no markers", {150, 120}, true, true, 0},
        {"off the grid", {5000, 120}, false, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* brannock = ActorOnLevel<MWBrannock>({c.placedBefore ? 60.0f : 100.0f, 100});
        // This character starts at (60, 100) and is first placed at (100, 100), so it stands where
        // the others do, but with a ghost still counting.
        if (c.placedBefore) {
            S* first = OwnedStep(Cmd::kPlaceAtPoint, brannock);
            first->point = VCGeoPoint2D(100, 100);
            brannock->HandleSequenceCommand(first);
            ASSERT_EQ(brannock->sprite->groundPoint, VCGeoPoint2D(100, 100));
        }
        // Cleared after the preparatory placement, so that its own markers are not counted.
        engine->titBits.icons.clear();
        // A running step of class 8 that the placement has to cancel.
        S* running = RunningStep(*brannock, 8, 3);
        S* place = OwnedStep(Cmd::kPlaceAtPoint, brannock);
        place->point = c.to;
        brannock->HandleSequenceCommand(place);
        EXPECT_EQ(brannock->sprite->groundPoint, c.moved ? c.to : VCGeoPoint2D(100, 100));
        // The move ghost the drawing shows: where the character stood, for its full length.
        EXPECT_EQ(brannock->previewPoint, VCGeoPoint2D(100, 100));
        // The ghost starts at its full length in each case, so a placement during an older ghost
        // begins the countdown again.
        EXPECT_EQ(brannock->previewTicks, MWElementActorPC::kPreviewLength);
        EXPECT_EQ(brannock->previewTotal, MWElementActorPC::kPreviewLength);
        ASSERT_EQ(engine->titBits.icons.size(), c.markers);
        for (size_t i = 0; i < c.markers; ++i) {
            // Five markers per place, rising to 20 in the middle and falling again; i % 5 repeats
            // the pattern for the second place.
            static constexpr uint16_t kValues[] = {4, 12, 20, 12, 4};
            EXPECT_EQ(engine->titBits.icons[i].subtype, kValues[i % 5]);
            EXPECT_EQ(engine->titBits.icons[i].kind, 1u);
        }
        if (c.markers > 0) {
            // The first one at the foot point moved by -4, -4, the next a quarter further up.
            MWVector3D foot;
            MWVector3D body;
            // Read after the move. Only the height between foot and body is used below, so the
            // points need not be those of the old place.
            brannock->GetFootPoint(foot);
            brannock->GetBodyPoint(body);
            // The first marker belongs to the old place: 100 - 4 = 96, also for the character that
            // has moved on to (150, 120).
            EXPECT_FLOAT_EQ(engine->titBits.icons[0].point.x, 96.0f);
            EXPECT_FLOAT_EQ(engine->titBits.icons[0].point.y, 96.0f);
            EXPECT_FLOAT_EQ(engine->titBits.icons[1].point.z - engine->titBits.icons[0].point.z,
                            (body.z - foot.z) / 4.0f);
        }
        // The chain is cancelled from class 8, and the step itself is released.
        EXPECT_EQ(running->state, S::kCancelled);
        EXPECT_EQ(place->state, S::kDone);
    }
}

// The drawing counts the ghost down; once it has faded out the next placement is marked again.
TEST_F(ActorOrdersTest, APlacementAfterTheGhostFadedIsMarkedAgain)
{
    auto* brannock = ActorOnLevel<MWBrannock>({100, 100});
    // Places the character and returns how many markers this one placement set; clearing first
    // keeps the earlier ones out of the count.
    const auto place = [&](const VCGeoPoint2D& to) {
        engine->titBits.icons.clear();
        S* step = OwnedStep(Cmd::kPlaceAtPoint, brannock);
        step->point = to;
        brannock->HandleSequenceCommand(step);
        return engine->titBits.icons.size();
    };
    EXPECT_EQ(place({150, 120}), 10u);
    const VCGeoBoundingBox2D view(0, 0, 640, 480);
    // Starts at 1 and so draws one time less than the full length, which leaves the countdown at
    // 1: the last moment at which the ghost still holds back the markers.
    for (uint16_t tick = 1; tick < MWElementActorPC::kPreviewLength; ++tick)
        brannock->Draw(0, 1.0f, view, 0, 0);
    EXPECT_EQ(brannock->previewTicks, 1);
    EXPECT_EQ(place({100, 100}), 0u) << "the ghost still shows";
    // The placement just made started a new ghost although it set no markers, so the full length
    // is drawn again before the counter is at 0.
    for (uint16_t tick = 0; tick < MWElementActorPC::kPreviewLength; ++tick)
        brannock->Draw(0, 1.0f, view, 0, 0);
    EXPECT_EQ(brannock->previewTicks, 0);
    EXPECT_EQ(place({150, 120}), 10u);
    // The unmarked placement did move the character to (100, 100), and that is where the new ghost
    // stands.
    EXPECT_EQ(brannock->previewPoint, VCGeoPoint2D(100, 100));
}

// On a grid with two layers, a placement takes over the layer, the motion area and the view area
// of the point found. The view area has to come from the layer that was found, not from the ground
// below it.
TEST_F(ActorOrdersTest, PlacingFindsTheViewAreaOnTheFoundLayer)
{
    struct Case {
        const char* name;
        VCGeoPoint2D to;
        bool moved;
        uint16_t layer;
        int area;     // 0 ground, 1 upper
        int viewArea; // -1 none, 0 ground obstacle, 1 upper obstacle
    };
    const Case cases[] = {
        // The upper layer's own cell holds the obstacle that stands on it.
        {"upper floor, over the obstacle", {200, 200}, true, 1, 1, 1},
        {"upper floor, beside it", {120, 280}, true, 1, 1, -1},
        {"ground, no obstacle", {500, 400}, true, 0, 0, -1},
        {"off the grid", {5000, 400}, false, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A level of its own for each case, which hides the fixture's member of the same name
        // inside this loop.
        PlacementGrid level;
        ProbeActor* actor = NewActor();
        actor->grid = &level.grid;
        // A start away from the goals, so that an unmoved actor can be told from a placed one.
        actor->sprite->SetPosition(VCGeoPoint2D(600, 500));
        actor->sprite->Update();
        S* place = OwnedStep(Cmd::kPlaceAtPoint, actor);
        place->point = c.to;
        actor->HandleSequenceCommand(place);
        EXPECT_EQ(place->state, S::kDone);
        EXPECT_EQ(actor->sprite->groundPoint, c.moved ? c.to : VCGeoPoint2D(600, 500));
        // Nothing was found for the point, so there is no layer or area to compare.
        if (!c.moved) continue;
        EXPECT_EQ(actor->sprite->layer, c.layer);
        EXPECT_EQ(actor->sprite->motionArea,
                  c.area == 1 ? static_cast<MWSector*>(level.upper) : level.ground);
        const MWSightObstacle* expected = c.viewArea == 1   ? &level.upperObstacle
                                          : c.viewArea == 0 ? &level.groundObstacle
                                                            : nullptr;
        EXPECT_EQ(actor->sprite->viewArea, expected);
        // Both point into this round's level, which is gone at the end of the loop, while the
        // actor lives on in the fixture.
        actor->sprite->viewArea = nullptr;
        actor->sprite->motionArea = nullptr;
    }
}

// A switch of style does up to three things: it sets the action code of a mounted actor, re-codes
// the running move and queues a sequence that changes the posture. Which of them happen depends on
// the posture at the moment of the call.
TEST_F(ActorOrdersTest, StyleSwitchesByPosture)
{
    struct Case {
        const char* name;
        int32_t posture;
        int which; // 0 walk, 1 run, 2 sneak
        // Asks for command 58 after the change of posture. In these rows it follows 70 or 71;
        // where no posture change is queued, or where it is 64, the flag adds nothing.
        bool flag;
        int32_t actionCode; // -1 unchanged
        std::vector<int32_t> sequence;
    };
    const Case cases[] = {
        {"walk mounted", 1, 0, false, 18, {}},
        {"walk lying", 2, 0, false, -1, {70}},
        {"walk lying, with stance", 2, 0, true, -1, {70, 58}},
        {"walk in posture 5", 5, 0, true, -1, {64}},
        {"walk standing", 0, 0, true, -1, {}},
        {"run mounted", 1, 1, false, 19, {}},
        {"run lying", 2, 1, false, -1, {70}},
        {"run in posture 5", 5, 1, false, -1, {64}},
        {"run carrying", 11, 1, false, -1, {}},
        {"sneak standing", 0, 2, false, -1, {71}},
        {"sneak mounted, with stance", 1, 2, true, -1, {71, 58}},
        {"sneak in posture 13", 13, 2, false, -1, {71}},
        {"sneak lying", 2, 2, true, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the sequences collected below are those of this one
        // switch.
        Manager().sequences.clear();
        Manager().queue.clear();
        ProbeActor* actor = NewActor();
        actor->sprite->posture = c.posture;
        // A value that none of the switches sets, so an untouched action code can be recognised.
        actor->actionCode = 500;
        // The running step walks, or runs when the switch is to walking, so that a re-coded
        // order shows; a low switch re-codes go-to steps only, so this one keeps its order.
        S* running = RunningStep(*actor, 8, c.which == 0 ? 5 : 3);
        if (c.which == 0) actor->SwitchToWalking(c.flag);
        if (c.which == 1) actor->SwitchToRunning();
        if (c.which == 2) actor->SwitchToSneaking(c.flag);
        EXPECT_EQ(actor->actionCode, c.actionCode < 0 ? 500 : c.actionCode);
        // Posture 11 refuses to run: the order keeps its 3 and nothing is queued.
        const bool restyled = !(c.which == 1 && c.posture == 11);
        const int32_t before = c.which == 0 ? 5 : 3;
        EXPECT_EQ(running->GetFirstOrder()->kind,
                  restyled ? (c.which == 0 ? 3 : (c.which == 1 ? 5 : 3)) : before);
        std::vector<int32_t> commands;
        for (const auto& sequence : Manager().sequences)
            if (sequence.get() != running->sequence)
                for (const auto& step : sequence->elements) {
                    commands.push_back(step->command);
                    EXPECT_EQ(step->priority, 1);
                    EXPECT_EQ(step->actionCode, 185);
                    EXPECT_EQ(step->actor, actor);
                }
        EXPECT_EQ(commands, c.sequence);
    }
}

// With a horse and a path still being computed, a switch has two more places to reach: the waiting
// request, so that the path arrives for the new style, and the move of the horse.
TEST_F(ActorOrdersTest, StyleSwitchesRestyleTheRequestAndTheHorseFirst)
{
    struct Case {
        int which;
        int32_t code;
    };
    for (const Case& c : {Case{0, 3}, Case{1, 5}, Case{2, 9}}) {
        SCOPED_TRACE(c.which);
        auto* rider = ActorOnLevel<MWBrannock>({300, 350});
        auto* horse = ActorOnLevel<MWElementActorHorse>({300, 350});
        // The link is made in both directions, since the rider looks for its horse and the horse
        // for its rider.
        rider->horse = horse;
        horse->rider = rider;
        // The horse walks, or runs when the switch is to walking, so that a re-coded order shows.
        S* horseStep = RunningStep(*horse, 8, c.which == 0 ? 5 : 3);
        // The rider waits for a path across the block, asked at a run along a route.
        S* step = OwnedStep(Cmd::kGoTo, rider);
        step->point = VCGeoPoint2D(600, 350);
        step->actionCode = 5;
        // Set by hand, because the step is started directly and no acceptance has made it the
        // current one.
        rider->currentStep = step;
        rider->StartAction(step, MWElementActor::kStepCommand);
        // The rest of the case makes sense only while the path is outstanding, so it stops here if
        // the go-to went straight.
        ASSERT_EQ(step->command, Cmd::kAwaitPath);
        if (c.which == 0) rider->SwitchToWalking(false);
        if (c.which == 1) rider->SwitchToRunning();
        if (c.which == 2) rider->SwitchToSneaking(false);
        ASSERT_FALSE(level.finder.Requests().empty());
        // The request was made with 5. Walking turns it into 3 and sneaking into 9; for running it
        // is 5 already, so in that case the horse's order, going from 3 to 5, shows the change.
        EXPECT_EQ(level.finder.Requests().back()->actionCode, c.code);
        // Sneaking is the rider's own; walking and running go to the horse first.
        EXPECT_EQ(horseStep->GetFirstOrder()->kind, c.which == 0 ? 3 : (c.which == 1 ? 5 : 3));
        // Request and current step are taken back, so that neither refers to the other after this
        // case.
        level.finder.CancelRequest(rider);
        rider->currentStep = nullptr;
    }
}

// What Update does around the orders: it carries out a pending relocation, drops the record of a
// mobile and lets a human lie flat again.
TEST_F(ActorOrdersTest, TickBookkeeping)
{
    // A pending relocation is carried out first.
    ProbeActor* actor = ActorOnLevel({200, 200});
    actor->relocationPending = 1;
    actor->relocationPoint = VCGeoPoint2D(150, 130);
    actor->Update();
    EXPECT_EQ(actor->relocationPending, 0);
    EXPECT_EQ(actor->sprite->groundPoint, VCGeoPoint2D(150, 130));
    // The previous point moves along with the actual one, so the jump does not look like a stretch
    // of 70 units walked in one tick.
    EXPECT_EQ(actor->sprite->previousGroundPoint, VCGeoPoint2D(150, 130));

    // A mobile's record in the sprite is cleared after the tick.
    MWElementMobile train;
    train.moving = 1;
    // Valid for one tick: the sprite must not keep the address of an element from an earlier one.
    actor->sprite->blockingElement = &train;
    actor->Update();
    EXPECT_EQ(actor->sprite->blockingElement, nullptr);

    // A human lying upright for lack of room lies flat again once moved where its box fits.
    struct Case {
        const char* name;
        VCGeoPoint2D to;
        uint8_t upright;
    };
    // The block begins at x = 400 and a lying box reaches 12 sideways. At x = 392 it would end at
    // 404, inside the block, so the human stays upright; at (250, 250) there is room.
    const Case cases[] = {{"room", {250, 250}, 0}, {"against the block", {392, 350}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* human = ActorOnLevel<MWBrannock>({200, 200});
        GiveAnimation(*human->sprite, 184, {1, 1});
        human->sprite->posture = MWPositionInterface::kPostureLying;
        human->sprite->upright = 1;
        S* step = OwnedStep(Cmd::kAnimationOnce, human);
        // Order 184 places the actor at its point, the same means the step aside uses. Here it
        // brings the human to the place under test within one tick.
        auto* place = Order(184);
        place->point = c.to;
        step->AddOrder(place);
        // Running and current by hand, because the step already carries its order and is not
        // accepted.
        step->SetState(S::kRunning, 0);
        human->currentStep = step;
        human->Update();
        EXPECT_EQ(human->sprite->groundPoint, c.to);
        EXPECT_EQ(human->sprite->upright, c.upright);
    }
}

TEST_F(ActorOrdersTest, SmallAccessorsOfThePosition)
{
    ProbeActor* actor = NewActor();
    MWPositionInterface& position = *actor->sprite;
    EXPECT_TRUE(actor->IsActiveOutsideBuilding());
    // The building flag on the area makes the difference; the street has the walkable flag alone.
    MWSector building(MWSector::kKindWalkable | MWSector::kKindBuilding);
    MWSector street(MWSector::kKindWalkable);
    position.motionArea = &building;
    EXPECT_FALSE(actor->IsActiveOutsideBuilding());
    position.motionArea = &street;
    EXPECT_TRUE(actor->IsActiveOutsideBuilding());
    // An inactive actor does not count, even on the street.
    actor->active = 0;
    EXPECT_FALSE(actor->IsActiveOutsideBuilding());
    // Both areas are locals of this test, so the sprite must not go on pointing at them.
    position.motionArea = nullptr;

    position.direction = 4;
    EXPECT_NEAR(actor->GetFacingVector().x, 1.0f, 1e-5f);
    EXPECT_NEAR(actor->GetFacingVector().y, 0.0f, 1e-5f);
    position.direction = 8;
    EXPECT_NEAR(actor->GetFacingVector().y, 1.0f, 1e-5f);
    EXPECT_EQ(actor->GetPosturePosition().max, VCGeoPoint2D(8, 8));
    position.posture = 2;
    // Lying, the box is wider and flatter than the standing 8 by 8.
    EXPECT_EQ(actor->GetPosturePosition().max, VCGeoPoint2D(12, 4));
    EXPECT_FALSE(actor->IsUpright());
    // The flag overrides the posture: an actor in posture 2 counts as upright while it is set.
    position.upright = 1;
    EXPECT_TRUE(actor->IsUpright());

    position.worldPoint = MWVector3D(1, 2, 3);
    position.groundPoint = VCGeoPoint2D(1, -1);
    // Copies the ground point and the world point together; both are checked so that they cannot
    // drift apart.
    actor->SavePreviousPosition();
    EXPECT_EQ(position.previousGroundPoint, VCGeoPoint2D(1, -1));
    EXPECT_EQ(position.previousWorldPoint.z, 3.0f);
}

// OnSequenceEnded clears up for the current step alone. The end of some other step must leave the
// bond and the current step as they are.
TEST_F(ActorOrdersTest, EndOfAStepClearsTheBondAndTheMove)
{
    ProbeActor* actor = NewActor();
    MWElementMobile carriage;
    // The running order is 267, the one that a bond step gets.
    S* bond = RunningStep(*actor, 9, 267);
    actor->bondedElement = &carriage;
    S* other = OwnedStep(Cmd::kWait, actor);
    actor->OnSequenceEnded(other);
    // While the current step rides, the bond stays.
    EXPECT_EQ(actor->bondedElement, &carriage);
    EXPECT_EQ(actor->currentStep, bond);
    actor->sprite->targetPoint = VCGeoPoint2D(5, 5);
    actor->sprite->motionFlags = 3;
    // The step gives up its orders first, so the actor must not be left with a current order that
    // points to one of them.
    bond->ClearOrders();
    actor->OnSequenceEnded(bond);
    EXPECT_EQ(actor->bondedElement, nullptr);
    EXPECT_EQ(actor->currentStep, nullptr);
    EXPECT_EQ(actor->currentOrder, nullptr);
    // Target point and motion flags belong to the finished move; left in place, they would carry
    // over to the next step.
    EXPECT_EQ(actor->sprite->targetPoint, VCGeoPoint2D());
    EXPECT_EQ(actor->sprite->motionFlags, 0u);
}

TEST_F(ActorOrdersTest, MovementAnimationsAndTheBond)
{
    ProbeActor* actor = NewActor();
    GiveAnimation(*actor->sprite, 0, {1, 1});
    GiveAnimation(*actor->sprite, 3, {1, 1}, 2);
    MWOrder order;
    order.point = VCGeoPoint2D(300, 100);
    // The returned values differ by code for the same order: 5 for code 3, 1 for code 195. Code
    // 195 is shown with animation 3, so it needs no rows of its own.
    EXPECT_EQ(actor->AnimateMove(&order, nullptr, 3), 5);
    EXPECT_EQ(actor->AnimateMove(&order, nullptr, 195), 1);
    EXPECT_EQ(actor->sprite->currentAnimation, 3);
    // The same code 195 while standing falls back to animation 0.
    EXPECT_EQ(actor->AnimateStand(&order, nullptr, 195), 1);
    EXPECT_EQ(actor->sprite->currentAnimation, 0);
    // A bond step gets its order with the step's target.
    MWElementMobile carriage;
    // Command 40 becomes a single order 267 that carries the target on, so the order knows what to
    // ride.
    S* ride = OwnedStep(40, actor);
    ride->target = &carriage;
    actor->StartAction(ride, MWElementActor::kStepCommand);
    ASSERT_EQ(ride->GetOrderCount(), 1u);
    EXPECT_EQ(ride->GetFirstOrder()->kind, 267);
    EXPECT_EQ(ride->GetFirstOrder()->target, &carriage);
}

// The step finishes when the actor stands in the area on the other side of the gate, and it is
// then counted among the riders of the lift. Gates of kind 4 and 5 behave alike.
TEST_F(ActorOrdersTest, WaitingForALift)
{
    struct Case {
        const char* name;
        uint32_t gate;
        bool atTheGate;
        int32_t state;
        uint16_t riders;
    };
    const Case cases[] = {
        {"gate 4", 4, true, S::kDone, 1},
        {"gate 5", 5, true, S::kDone, 1},
        {"elsewhere", 4, false, S::kRunning, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MWSectorLift lift;
        MWSectorMotionArea landing;
        MWSectorMotionArea elsewhere;
        MWConnection gate;
        gate.kind = c.gate;
        // The gate joins the lift and the landing. An actor in any third area is not at the gate,
        // so it goes on waiting and is not counted.
        gate.sideA = &lift;
        gate.sideB = &landing;
        ProbeActor* actor = NewActor();
        GiveAnimation(*actor->sprite, 0, {1, 1});
        actor->sprite->motionArea = c.atTheGate ? &landing : &elsewhere;
        S* step = OwnedStep(Cmd::kUseLift, actor);
        step->connection = &gate;
        EXPECT_EQ(Run(*actor, step, 2), c.state);
        EXPECT_EQ(lift.riders, c.riders);
        actor->sprite->motionArea = nullptr;
        // A step still waiting keeps the address of the gate, which ends with this round, so it is
        // cancelled here.
        if (c.state == S::kRunning) step->SetState(S::kCancelled, 0);
    }
}

TEST_F(ActorOrdersTest, TurningTowardsAnActorOrAPoint)
{
    ProbeActor* actor = NewActor();
    ProbeActor* other = NewActor();
    other->sprite->SetPosition(VCGeoPoint2D(100, 180));
    // With an actor given, its position is used and the empty point does not matter: (100, 180) is
    // straight down from (100, 100), direction 8.
    actor->TurnTowards(other, VCGeoPoint2D());
    EXPECT_EQ(actor->sprite->targetDirection, 8);
    // The vertical axis is squeezed: (10, 15) reads as (10, 8.6), nearer east than south-east.
    actor->TurnTowards(nullptr, VCGeoPoint2D(110, 115));
    VCGeoVector2D squeezed(10.0f, 15.0f * 0.57357645f);
    // The expected direction is taken from a vector that has been squeezed by hand, so the factor
    // handed over here is 1.
    EXPECT_EQ(actor->sprite->targetDirection, squeezed.GetDirection16(1.0f));
}

} // namespace
