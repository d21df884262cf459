// The orders of the posse members' common commands on a sprite with every animation: reloads,
// taking and leaving the aim, shots, lying down where there is room, the fade with carried
// bodies, towing a horse, and putting a carried object down.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementObject.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWParson.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRepulsiveLine.h"
#include "support/Elements/OrderTestSupport.h"

using namespace actortest;

namespace {

namespace Cmd = MWStepCommand;

// A member whose shots and lines are recorded.
template <class Base>
class Shooter : public Base {
public:
    // Only the target is recorded, and no round is taken from the magazine here. A drop in
    // roundsLoaded in these tests therefore comes from the order itself. The answer is always
    // true, so a shot never fails on this side.
    bool ShootAt(MWElement* target, MWFirearm*, bool) override
    {
        shotAt.push_back(target);
        return true;
    }
    // The type alone is kept; the other two arguments are dropped. The tests compare the whole
    // list, so a line spoken twice would show.
    void SayVoiceLine(uint16_t type, uint32_t, uint8_t) override { lines.push_back(type); }
    std::vector<MWElement*> shotAt;
    std::vector<uint16_t> lines;
};

class PCOrdersTest : public OrderFixture {
protected:
    // The default member is Hollis, so his own overrides take part wherever no class is named. A
    // test that needs the common behaviour, or another member's, must name its class.
    template <class T = Shooter<MWHollis>>
    T* NewMember()
    {
        return NewOrderedActor<T>();
    }
    // The member's order of the kind, held by a running step of the class.
    MWOrder* Give(MWElementActor& member, int32_t kind, int32_t priority = 5, int32_t command = 99)
    {
        // The step is already running when its command is replaced, so the command set here
        // matters only to code that reads it while the order executes. The returned order belongs
        // to the step.
        MWSequenceElement* step = RunningStep(member, priority, kind);
        step->command = command;
        return step->GetFirstOrder();
    }
};

// ---------------------------------------------------------------------------------------------
// Reloading

TEST_F(PCOrdersTest, ReloadsFillTheMagazineRoundByRound)
{
    // For kind 136 the stance and the aim variant together choose where the reload ends: stance 0
    // goes back to posture 0 with action 28, and stance 1 to posture 10 with action 143, or 144
    // for variant 1.
    const struct {
        const char* name;
        int32_t kind;
        uint32_t stance;
        uint8_t aimVariant;
        int32_t posture, state, action;
    } cases[] = {
        {"standing", 136, 0, 0, 0, 4, 28},
        {"standing while aiming", 136, 1, 0, 10, 4, 143},
        {"standing while aiming, second variant", 136, 1, 1, 10, 4, 144},
        {"lying", 137, 0, 0, 2, 0, 0},
        {"riding", 138, 0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* member = NewMember();
        member->magazineSize = 3;
        member->roundsLoaded = 1;
        member->stanceKind = c.stance;
        member->aimVariant = c.aimVariant;
        MWOrder* order = Give(*member, c.kind);
        // The digits are the answers of successive ticks: 1 starts a play, 2 goes on, 0 is the
        // action frame and 3 ends the order. With 1 round of 3 loaded, "122022" brings the count
        // to 2 and the next "122022" to 3; only then does the 3 follow.
        const std::string statuses = Run(*member, order, 40);
        // Two rounds: the end of the first play starts the next, the second ends the order.
        EXPECT_EQ(statuses, "1220221220223");
        EXPECT_EQ(member->roundsLoaded, 3);
        EXPECT_EQ(member->sprite->posture, c.posture);
        EXPECT_EQ(member->actorState, c.state);
        // The lying and riding rows carry a 0 in the action column only to fill it; their action
        // code is not checked.
        if (c.kind == 136) {
            EXPECT_EQ(member->actionCode, c.action);
        }
    }
    // A magazine of nothing (no firearm) ends after one round; no count runs below nothing.
    auto* member = NewMember();
    // The count ends at 1 and not at -3, so a negative count is treated as 0 before the round is
    // added. The limit of 40 ticks also catches a reload that would go on for ever because the
    // magazine can never be full.
    member->magazineSize = 0;
    member->roundsLoaded = -4;
    EXPECT_EQ(Run(*member, Give(*member, 137), 40).back(), '3');
    EXPECT_EQ(member->roundsLoaded, 1);
}

// ---------------------------------------------------------------------------------------------
// Aiming

TEST_F(PCOrdersTest, TakingAndLeavingTheAimTurnAQuarterAndEnd)
{
    // Directions run in sixteenths of a circle, so a quarter turn is 4 steps. With the point at
    // direction 4, kinds 141 and 146 add a quarter (4 + 4 = 8, south), while 142 and 145 take one
    // off (4 - 4 = 0, north).
    const struct {
        int32_t kind;
        uint16_t direction;
        int32_t posture, state, action;
    } cases[] = {
        // The point lies east of the member (direction 4).
        {141, 8, 10, 4, 143},
        {142, 0, 10, 4, 144},
        {145, 0, 0, 4, 28},
        {146, 8, 0, 4, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto* member = NewMember();
        MWOrder* order = Give(*member, c.kind);
        order->point = VCGeoPoint2D(100, 100);
        order->flagC = 0;
        member->sprite->SetPosition(VCGeoPoint2D(60, 100));
        member->sprite->Update();
        // The ticks are driven by hand instead of through Run, because the sprite has to be looked
        // at between the first tick and the rest. The flag is set for the first tick alone and
        // cleared before the others.
        member->newOrder = 1;
        ASSERT_EQ(member->ExecuteOrder(order), 1);
        EXPECT_EQ(member->sprite->direction, c.direction);
        EXPECT_EQ(member->sprite->targetDirection, c.direction);
        // Posture 10 and state 1 hold during the movement for all four kinds, those that leave the
        // aim included. The final posture and state from the table come only with the end of the
        // order.
        EXPECT_EQ(member->sprite->posture, 10);
        EXPECT_EQ(member->actorState, 1);
        member->newOrder = 0;
        std::string statuses;
        // The starting 1 was already consumed by the assertion above, so this string begins with
        // the second tick. The bound of 40 keeps an order that never ends from hanging the test.
        for (int tick = 0; tick < 40 && (statuses.empty() || statuses.back() != '3'); ++tick)
            statuses += static_cast<char>('0' + member->ExecuteOrder(order));
        EXPECT_EQ(statuses, "20223");
        EXPECT_EQ(member->sprite->posture, c.posture);
        EXPECT_EQ(member->actorState, c.state);
        EXPECT_EQ(member->actionCode, c.action);
    }
}

TEST_F(PCOrdersTest, TheAimedStanceHolds)
{
    auto* member = NewMember();
    MWOrder* order = Give(*member, 143);
    // Holding the aim has no action frame and no end of its own: one start, then seven running
    // ticks, with neither a 0 nor a 3 among them. Something else has to replace the order.
    EXPECT_EQ(Run(*member, order, 8), "12222222");
    EXPECT_EQ(member->sprite->posture, 10);
    EXPECT_EQ(member->actorState, 4);
}

// ---------------------------------------------------------------------------------------------
// Shots

TEST_F(PCOrdersTest, ShotsAtTheActionFrame)
{
    const struct {
        const char* name;
        int32_t kind;
        // Without a target the order fires at its position. The round is spent and the noise
        // broadcast just the same, but ShootAt is not called, so the recorded list stays empty.
        bool withTarget;
        int32_t posture, state, action;
    } cases[] = {
        {"lying at a person", 8, true, 2, 0, 0},
        {"aimed at a person", 190, true, 10, 4, 143},
        {"aimed at a point, second variant", 191, false, 10, 4, 144},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied for each row so that the single broadcast expected below is this
        // row's own and not one left by the row before.
        engine->eventLog.RemoveAll();
        engine->eventLogSwitch = 1;
        auto* member = NewMember();
        member->roundsLoaded = 2;
        auto* target = NewActor<MWElementActorHuman>();
        // The member stands at (100, 100), so a target at (100, 200) lies straight south of it,
        // which is direction 8.
        target->sprite->SetPosition(VCGeoPoint2D(100, 200));
        target->sprite->Update();
        MWOrder* order = Give(*member, c.kind);
        if (c.withTarget) order->target = target;
        order->position = MWVector3D(100, 200, 0);
        EXPECT_EQ(Run(*member, order, 40), "1220223");
        EXPECT_EQ(firstPosture, c.posture);
        // State 4 is expected at the start for the lying shot as well, although that row ends in
        // state 0; the aimed rows start and end in state 4.
        EXPECT_EQ(firstState, 4);
        EXPECT_EQ(member->roundsLoaded, 1);
        EXPECT_EQ(member->shotAt.size(), c.withTarget ? 1u : 0u);
        EXPECT_EQ(Broadcasts(0), 1u);
        EXPECT_EQ(member->sprite->targetDirection, 8) << "facing the target, south";
        EXPECT_EQ(member->sprite->posture, c.posture);
        EXPECT_EQ(member->actorState, c.state);
        if (c.kind != 8) {
            EXPECT_EQ(member->actionCode, c.action);
        }
    }
}

TEST_F(PCOrdersTest, NoRoundsNoShot)
{
    for (int32_t kind : {8, 190, 191}) {
        SCOPED_TRACE(kind);
        auto* member = NewMember();
        member->roundsLoaded = 0;
        MWOrder* order = Give(*member, kind);
        // An empty weapon ends the order on its very first tick: no animation starts, the line is
        // spoken once and no shot is passed on.
        EXPECT_EQ(Run(*member, order), "3");
        EXPECT_EQ(member->lines, std::vector<uint16_t>{10}) << "Hollis's empty-weapon line";
        EXPECT_TRUE(member->shotAt.empty());
    }
}

TEST_F(PCOrdersTest, FenwusShotsAreNotHeard)
{
    engine->eventLog.RemoveAll();
    // The log is switched on here too, so that a count of zero means Fenwu made no noise and not
    // that nothing was being logged. The statuses and the spent round are the same as for any
    // other aimed shot.
    engine->eventLogSwitch = 1;
    auto* member = NewMember<Shooter<MWFenwu>>();
    member->roundsLoaded = 1;
    MWOrder* order = Give(*member, 190);
    order->position = MWVector3D(200, 100, 0);
    EXPECT_EQ(Run(*member, order, 40), "1220223");
    EXPECT_EQ(Broadcasts(0), 0u);
    EXPECT_EQ(member->roundsLoaded, 0);
}

// ---------------------------------------------------------------------------------------------
// Lying down where there is room

class PCLyingTest : public PCOrdersTest {
protected:
    // Walls across the member's way east: one at x0 whose free side faces east, one at x1
    // whose free side faces west.
    void Walls(float x0, float x1)
    {
        // Each call builds a new grid and destroys the one before, so the walls of earlier rows
        // are gone and a pointer to the old grid must not be used again. The size is in whole
        // cells of 64: 1000 / 64 gives 15 and 700 / 64 gives 10.
        grid = std::make_unique<MWFastFindGrid>();
        ASSERT_TRUE(grid->SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(grid->SetLayerCount(1));
        Wall({x0, 50}, {x0, 150});
        // The end points run the opposite way to those of the first wall. Their order decides the
        // side the normal points to, so swapping them would turn the free side away from the
        // member.
        Wall({x1, 150}, {x1, 50});
        // The tables are compacted after both walls are registered, so a further wall belongs
        // above this line.
        ASSERT_TRUE(grid->CompactTables());
    }
    void Wall(VCGeoPoint2D p0, VCGeoPoint2D p1)
    {
        auto* wall = new MWRepulsiveLine();
        wall->p0 = p0;
        wall->p1 = p1;
        // The normals are derived from p0 and p1, so both points must be set first, and the grid
        // is to receive the line with its normals ready.
        wall->ComputeNormals();
        EXPECT_TRUE(grid->RegisterLine(wall, 0, true));
    }
    std::unique_ptr<MWFastFindGrid> grid;
};

TEST_F(PCLyingTest, TheLyingBoxThenTheStandingBoxThenNothing)
{
    // Facing east, the body lies 12 further on: boxes 100..124 lying, 104..120 standing.
    const struct {
        const char* name;
        // Walls at 90 and 140 leave the lying box 100..124 free. At 99 and 122 that box sticks out
        // by 2 (124 > 122), but the standing box 104..120 fits. At 99 and 114 even the standing
        // box fails, since 120 > 114.
        float x0, x1;
        bool order;
        // Set to 1 only when the standing box alone fits. It stays 0 when there is no room at all,
        // so this value by itself does not tell success from refusal; the order count does.
        uint8_t upright;
    } cases[] = {
        {"room to lie", 90, 140, true, 0},
        {"room to stand only", 99, 122, true, 1},
        {"no room", 99, 114, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Walls(c.x0, c.x1);
        auto* member = NewMember();
        member->grid = grid.get();
        MWSequenceElement* step = OwnedStep(Cmd::kLieDown, member);
        step->SetState(MWSequenceElement::kRunning, 0);
        // Only the translation of the command into an order is tested here; the order is never
        // executed, so the posture is not yet that of a lying member.
        member->StartAction(step, MWElementActor::kStepCommand);
        ASSERT_EQ(step->GetOrderCount(), c.order ? 1u : 0u);
        EXPECT_EQ(member->sprite->upright, c.upright);
        if (!c.order) {
            // Without room the step ends at once with no order in it, so a sequence is not left
            // waiting for a movement that cannot happen.
            EXPECT_EQ(step->state, MWSequenceElement::kEnded);
            continue;
        }
        const MWOrder& order = *step->GetFirstOrder();
        EXPECT_EQ(order.kind, 6);
        EXPECT_EQ(order.flagC, 0);
        // The point is the middle of the lying box: 100 + 12 = 112, halfway between 100 and 124.
        // It is the same when only the standing box fits.
        EXPECT_NEAR(order.point.x, 112.0f, 1.0f);
        EXPECT_NEAR(order.point.y, 100.0f, 1.0f);
    }
}

TEST_F(PCOrdersTest, LyingDownEndsLyingWithHollisLayingNoMorePowder)
{
    auto* member = NewMember<Shooter<MWHollis>>();
    // Both fields are set beforehand to show that the order treats them differently: it clears the
    // powder laying but leaves the upright mark, which was decided when the order was made.
    member->layingPowder = 1;
    member->sprite->upright = 1;
    MWOrder* order = Give(*member, 6);
    order->point = VCGeoPoint2D(112, 100);
    EXPECT_EQ(Run(*member, order, 40).back(), '3');
    EXPECT_EQ(member->layingPowder, 0);
    EXPECT_EQ(member->sprite->posture, 2);
    EXPECT_EQ(member->sprite->upright, 1) << "no room to lie at length stays so";
    EXPECT_EQ(member->actionCode, 7);
}

TEST_F(PCOrdersTest, StandingUpFromLyingOrAtOnce)
{
    auto* member = NewMember();
    member->sprite->posture = 2;
    EXPECT_EQ(Run(*member, Give(*member, 10)), "1220223");
    EXPECT_EQ(member->sprite->posture, 0);
    // Only posture 2 has a getting-up animation to play. From posture 10, the aim, the order just
    // sets posture 0 and ends on its first tick.
    member->sprite->posture = 10;
    EXPECT_EQ(Run(*member, Give(*member, 10)), "3");
    EXPECT_EQ(member->sprite->posture, 0);
}

// ---------------------------------------------------------------------------------------------
// The fade, towing, putting down

TEST_F(PCOrdersTest, TheFadeTakesTheCarriedBodiesAlong)
{
    auto* brannock = NewMember<Shooter<MWBrannock>>();
    auto* olmedo = NewMember<Shooter<MWOlmedo>>();
    auto* hollis = NewMember();
    MWElementActorHuman* bodies[4];
    for (auto*& body : bodies) body = NewActor<MWElementActorHuman>();
    // Each member keeps its bodies in different fields: Brannock one, Olmedo two. The body in
    // Hollis's carriedElement is the counterexample, for that field is not followed by the fade.
    brannock->heldActor = bodies[0];
    olmedo->firstBody = bodies[1];
    olmedo->secondBody = bodies[2];
    hollis->carriedElement = bodies[3];
    // The three members have different template types, so the casts give the list the common base
    // type that the loop needs.
    for (MWElementActorPC* member :
         {static_cast<MWElementActorPC*>(brannock), static_cast<MWElementActorPC*>(olmedo),
          static_cast<MWElementActorPC*>(hollis)}) {
        member->fading = 1;
        MWOrder* order = Give(*member, 216);
        order->value = 1.55f;
        order->flagC = 0;
        // The order ends on its first tick and does not wait for the fade. The bodies still have
        // all their ticks left afterwards, so the order only sets the fade up.
        EXPECT_EQ(Run(*member, order), "3");
        EXPECT_EQ(member->fading, 0);
        EXPECT_EQ(member->fadeFalling, 0);
        EXPECT_FLOAT_EQ(member->fadeSeconds, 1.55f);
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(bodies[i]->fadeSeconds, 1.55f);
        EXPECT_EQ(bodies[i]->fadeFalling, 0);
        // 1.55 seconds at 20 ticks a second make 31 ticks.
        EXPECT_EQ(bodies[i]->fadeTicks, 31);
        EXPECT_EQ(bodies[i]->fadeTicksLeft, 31);
    }
    EXPECT_EQ(bodies[3]->fadeTicks, 0) << "Hollis carries no bodies";
}

TEST_F(PCOrdersTest, TowingAHorse)
{
    auto* member = NewMember();
    auto* ridden = NewActor<MWElementActorHorse>();
    auto* towed = NewActor<MWElementActorHorse>();
    auto* formerlyTowed = NewActor<MWElementActorHorse>();
    member->horse = ridden;
    // The horse ridden already tows another one, and the horse to be towed points back at the
    // ridden one. Without clearing that second link the new tow would close a circle between the
    // two.
    ridden->reservedUser = formerlyTowed;
    MWSequenceElement* towedStep = RunningStep(*formerlyTowed, 8, 3);
    towed->reservedUser = ridden;

    MWOrder* order = Give(*member, 232);
    order->target = towed;
    towed->active = 0;
    // The refused tow also answers 3, so the status does not tell whether anything was done; only
    // the links do.
    EXPECT_EQ(Run(*member, order), "3");
    EXPECT_EQ(ridden->reservedUser, formerlyTowed) << "an inactive target is left alone";
    towed->active = 1;
    EXPECT_EQ(Run(*member, order), "3");
    EXPECT_EQ(ridden->reservedUser, towed);
    EXPECT_EQ(towed->reservedUser, nullptr) << "no two horses towing each other";
    // Letting the former horse go also cancels the step it was running.
    EXPECT_EQ(towedStep->state, MWSequenceElement::kCancelled);
}

TEST_F(PCOrdersTest, PuttingTheCarriedObjectDownByPriority)
{
    const struct {
        const char* name;
        int32_t priority;
        // The command can matter as well as the priority: a passage step plays the animation.
        int32_t command;
        bool carrying;
        const char* statuses;
    } cases[] = {
        {"nothing carried", 7, 99, false, "3"},
        {"an urgent step: at once", 3, 99, true, "3"},
        {"class 1: at once", 1, 99, true, "3"},
        {"class 6: played", 6, 99, true, "1220223"},
        {"class 0: played", 0, 99, true, "1220223"},
        {"in a passage", 7, Cmd::kPassage, true, "1220223"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Hollis's own kind 90 leaves a mounted gun: a member who keeps the common one.
        auto* member = NewMember<Shooter<MWParson>>();
        // The object lives only for this row, while the member lives on in the fixture. The order
        // must therefore clear carriedElement, as is checked below, or the member would keep a
        // pointer to a dead object.
        MWElementObject object;
        object.active = 0;
        if (c.carrying) member->carriedElement = &object;
        member->stanceKind = 4;
        member->sprite->posture = 11;
        MWOrder* order = Give(*member, 90, c.priority, c.command);
        EXPECT_EQ(Run(*member, order), c.statuses);
        if (!c.carrying) continue;
        // The end state is the same whether the animation was played or skipped: the object is
        // active again and shows the first frame of its animation 7, and the member is back to
        // stance, posture, state and action 0.
        EXPECT_EQ(member->carriedElement, nullptr);
        EXPECT_EQ(object.active, 1);
        EXPECT_EQ(object.animationId, 7u);
        EXPECT_EQ(object.sprite->currentFrame, 0);
        EXPECT_EQ(member->stanceKind, 0u);
        EXPECT_EQ(member->sprite->posture, 0);
        EXPECT_EQ(member->actorState, 0);
        EXPECT_EQ(member->actionCode, 0);
    }
}

} // namespace
