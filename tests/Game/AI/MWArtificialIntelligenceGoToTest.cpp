// The behaviour's movement primitives against the world's sequence manager: what a go-to hands
// over (or why it does not), its flags and walking styles, riders, the relative moves, the horse
// search, putting a go-to aside and taking it up again, and the turns.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "support/AI/GoToLevelSupport.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"

using namespace actortest;

namespace {

using AI = MWArtificialIntelligence;
using NPC = RecordingNPC<>;
using Villain = RecordingNPC<MWElementActorNPCVillain>;

// Fixture for go-to tests. SetUp builds a level of three named areas, Walker() finishes it and
// places an actor, and the test then calls a movement method. The result is read from the actor's
// own fields and from the newest entry of Manager().sequences, through LastSteps() and
// LastCommands(). The tests inspect the steps that were handed over rather than playing the walk
// out, so the expected values describe the request and not an arrival.
class GoToTest : public ActorFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the level size below is written through engine.
        ActorFixture::SetUp();
        level = std::make_unique<GoToLevel>();
        // The size sets the bounds that go-to targets are checked against: the failure cases treat
        // x = 0 and y = 640 as outside already.
        engine->levelSize = VCGeoVector2D(960, 640);
        yard = level->Area("yard");
        street = level->Area("street");
        cellar = level->Area("cellar");
        // The single door joins yard and street. No door leads to the cellar, and the "no route to
        // the cellar" case depends on that; a new door there would break it.
        level->Door("d0", yard, {400, 100}, street, {420, 100});
    }
    void TearDown() override
    {
        // The level is released after the base has torn down, because sprites placed by the tests
        // point at its areas through motionArea.
        ActorFixture::TearDown();
        level.reset();
    }

    // An NPC of the kind at (100, 100) in the yard, looking about.
    template <class T = NPC>
    T* Walker()
    {
        // Finishing happens here and not in SetUp, so that a test can still add walls. Any
        // level->Wall() call therefore has to come before the first Walker().
        level->Finish();
        T* npc = NewActor<T>();
        npc->sprite->motionArea = yard;
        // 2000 exceeds the diagonal of the 960 by 640 level (about 1154), so range of sight rules
        // out no horse unless a test lowers it.
        npc->vision.finalRange = 2000;
        return npc;
    }
    // The area may be null, and the layer is unsigned: a negative layer has to be passed as its
    // 16-bit pattern, 0xFFFF for -1.
    MWLocation In(MWSector* area, float x, float y, uint16_t layer = 0) const
    {
        MWLocation location;
        location.x = x;
        location.y = y;
        location.area = area;
        location.layer = layer;
        return location;
    }
    // Sequences pile up across the cases of a loop, so tests take this count before an action and
    // compare the difference instead of an absolute number.
    size_t SequenceCount() { return Manager().sequences.size(); }
    // The steps of the newest sequence.
    std::vector<const MWSequenceElement*> LastSteps()
    {
        // The pointers are borrowed from the newest sequence, and the list is empty when there is
        // none. Fetch it again after another movement call, since the result still describes the
        // earlier sequence.
        std::vector<const MWSequenceElement*> steps;
        if (Manager().sequences.empty()) return steps;
        for (const auto& step : Manager().sequences.back()->elements) steps.push_back(step.get());
        return steps;
    }
    std::vector<int32_t> LastCommands()
    {
        std::vector<int32_t> commands;
        for (const MWSequenceElement* step : LastSteps()) commands.push_back(step->command);
        return commands;
    }
    // Reduces recorded events to their codes, in order of arrival, so that one comparison checks
    // both which events came and their sequence.
    static std::vector<int32_t> Codes(const std::vector<MWAIEvent>& events)
    {
        std::vector<int32_t> codes;
        for (const MWAIEvent& event : events) codes.push_back(event.code);
        return codes;
    }
    // Places a horse that the search accepts: in the yard, saddled, with no rider or claimant set.
    // The horse becomes the last entry of engine->elementList, which the horse tests rely on when
    // they remove it with pop_back.
    MWElementActorHorse* Horse(float x, float y)
    {
        auto* horse = NewActor<MWElementActorHorse>();
        horse->kind = MWElementKind::kHorse;
        horse->sprite->SetPosition(VCGeoPoint2D(x, y));
        horse->sprite->Update();
        horse->sprite->motionArea = yard;
        // A horse is usable with a saddle on.
        horse->saddleElement = &saddle;
        return horse;
    }

    // Shared by the horses of a test: each stores its address, and clearing that pointer is what
    // makes a horse unusable in the search.
    MWElementObject saddle;
    std::unique_ptr<GoToLevel> level;
    MWSectorMotionArea* yard = nullptr;
    MWSectorMotionArea* street = nullptr;
    MWSectorMotionArea* cellar = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Nothing to do, and failures.

TEST_F(GoToTest, ANearPlaceIsReachedAtOnceOrAfterTheHandler)
{
    // The limit is strict: 4.9 units counts as there, 5.0 still walks. Being near is not enough,
    // though. The post flag must be clear and the action must be 0 or 117; with action 3 the same
    // 4.9 units yield a walk.
    struct Case {
        const char* name;
        float dx;
        uint8_t postFlag;
        int32_t action;
        bool done;
    } cases[] = {
        {"4.9 units, no action", 4.9f, 0, 0, true},
        {"standing idle", 4.9f, 0, 117, true},
        {"5 units", 5.0f, 0, 0, false},
        {"post flag", 4.9f, 1, 0, false},
        {"walking", 4.9f, 0, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Walker();
        npc->postFlag = c.postFlag;
        npc->actionCode = c.action;
        const size_t before = SequenceCount();
        EXPECT_TRUE(npc->GoTo(In(yard, 100 + c.dx, 100), 0));
        // Outside a handler, event 4 has already been received when GoTo returns. In the other
        // cases no event has come yet, because the walk has only been handed over.
        EXPECT_EQ(Codes(npc->receivedEvents),
                  c.done ? std::vector<int32_t>{4} : std::vector<int32_t>{});
        EXPECT_EQ(SequenceCount(), before + (c.done ? 0u : 1u));
    }

    // Inside a handling the event waits until the handler has ended.
    auto* npc = Walker();
    // 99 cannot be a real count here, so the check below also fails if the reaction did not run at
    // all.
    size_t seenInHandler = 99;
    npc->reaction = [&](const MWAIEvent& event) {
        // The arrival event passes through this same reaction. Without the early return it would
        // issue the go-to again from within its own arrival.
        if (event.code != MWAIEvent::kStimulus) return;
        EXPECT_TRUE(npc->GoTo(In(yard, 104.9f, 100), 0));
        seenInHandler = npc->receivedEvents.size();
    };
    npc->PostEvent(MWAIEvent::kStimulus);
    // Still 1 after GoTo returned: just the stimulus had been received, so event 4 was held back.
    // It follows once the stimulus has been dealt with, which gives the order 3, 4 below.
    EXPECT_EQ(seenInHandler, 1u);
    EXPECT_EQ(Codes(npc->receivedEvents), (std::vector<int32_t>{3, 4}));
}

TEST_F(GoToTest, ATurnOnlyGoToIsDoneWhenAlreadyFacing)
{
    auto* npc = Walker();
    // The actor stands at (100, 100), so (100, 0) is the vector to the target at (200, 100).
    // Facing along it, a go-to with 0x100 is finished although the place is 100 units away.
    npc->sprite->direction = static_cast<uint16_t>(VCGeoVector2D(100, 0).GetDirection16(1.0f));
    const size_t before = SequenceCount();
    EXPECT_TRUE(npc->GoTo(In(yard, 200, 100), 0x100));
    EXPECT_EQ(npc->movementDone, 1);
    EXPECT_EQ(SequenceCount(), before);

    // Facing elsewhere it walks, to within 2 units, even when already close.
    npc->movementDone = 0;
    // The target is 2 units off, which a go-to without 0x100 would take as reached under the
    // 5-unit rule. With the flag, facing decides: the actor still faces east while the target lies
    // along +y, so a step is issued.
    EXPECT_TRUE(npc->GoTo(In(yard, 100, 102), 0x100));
    ASSERT_EQ(LastCommands(), std::vector<int32_t>{MWStepCommand::kGoTo});
    EXPECT_EQ(LastSteps()[0]->amount, 2.0f);
    EXPECT_EQ(npc->movementDone, 0);
}

// Each target is tried twice, directly and from inside a handler, because a failure is reported
// differently: the flag in the first case, event 5 in the second.
TEST_F(GoToTest, UnusableTargetsFailWithMovementFailedAndEventFiveAfterTheHandler)
{
    level->Wall({150, 50}, {150, 150});
    // The wall at x = 150 crosses the line from (100, 100) to (200, 100), but it matters just for
    // the case with 0x10, which demands a straight line. The other rows fail on their own: outside
    // the bounds, null area, bad layer, or an area without a door.
    struct Case {
        const char* name;
        MWLocation target;
        uint16_t flags;
    } cases[] = {
        {"left of the level", In(yard, 0, 100), 0},
        {"below the level", In(yard, 100, 640), 0},
        {"no area", In(nullptr, 200, 100), 0},
        {"negative layer", In(yard, 200, 100, 0xFFFF), 0},
        {"behind a wall, straight line asked", In(yard, 200, 100), 0x10},
        {"no route to the cellar", In(cellar, 200, 300), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Walker();
        const size_t before = SequenceCount();
        EXPECT_FALSE(npc->GoTo(c.target, c.flags));
        EXPECT_EQ(npc->movementFailed, 1);
        EXPECT_EQ(SequenceCount(), before);

        // Cleared so that the second attempt starts afresh. The event list is not cleared, and the
        // check below expects exactly 3, 5: the direct failure above must have posted no event.
        npc->movementFailed = 0;
        npc->reaction = [&](const MWAIEvent& event) {
            if (event.code == MWAIEvent::kStimulus) {
                EXPECT_FALSE(npc->GoTo(c.target, c.flags));
            }
        };
        npc->PostEvent(MWAIEvent::kStimulus);
        EXPECT_EQ(Codes(npc->receivedEvents), (std::vector<int32_t>{3, 5}));
    }
}

// ---------------------------------------------------------------------------------------------
// The steps of a go-to.

TEST_F(GoToTest, AGoToWithinTheAreaIsOneStraightStepWithEveryField)
{
    // Style depends on flag precedence. 0x8 gives 133 and wins over 0x1 (0x9 is still 133); 0x1
    // gives 5 and wins over 0x2000 (0x2001 is 5, 0x2000 alone 240); with none of them the style is
    // 3. Separately, 0x4 sets flagA and clears routeFlag, while 0x2 sets flagB and leaves
    // routeFlag at 1.
    struct Case {
        uint16_t flags;
        int32_t style;
        uint8_t flagA, flagB, routeFlag;
    } cases[] = {
        {0x0000, 3, 0, 0, 1},   {0x0001, 5, 0, 0, 1}, {0x0008, 133, 0, 0, 1},
        {0x2000, 240, 0, 0, 1}, {0x2001, 5, 0, 0, 1}, {0x0009, 133, 0, 0, 1},
        {0x0004, 3, 1, 0, 0},   {0x0006, 3, 1, 1, 0}, {0x0002, 3, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto* npc = Walker();
        // The go-to copies the upper three words over the lower three, so 7, 8, 9 must turn up in
        // entries 0 to 2 below.
        npc->sixWords[3] = 7;
        npc->sixWords[4] = 8;
        npc->sixWords[5] = 9;
        EXPECT_TRUE(npc->GoTo(In(yard, 300, 200), c.flags));
        const auto steps = LastSteps();
        ASSERT_EQ(steps.size(), 1u);
        const MWSequenceElement& step = *steps[0];
        EXPECT_EQ(step.command, MWStepCommand::kGoTo);
        // Step numbers begin at 1, not 0.
        EXPECT_EQ(step.stepIndex, 1);
        EXPECT_EQ(step.actor, npc);
        EXPECT_EQ(step.target, nullptr);
        EXPECT_EQ(step.point, VCGeoPoint2D(300, 200));
        EXPECT_EQ(step.actionCode, c.style);
        // A plain GoTo passes no arrival distance. GoToLocation is the call that fills this in.
        EXPECT_EQ(step.amount, 0.0f);
        EXPECT_EQ(step.flagA, c.flagA);
        EXPECT_EQ(step.flagB, c.flagB);
        EXPECT_EQ(npc->moving, 1);
        EXPECT_EQ(npc->routeFlag, c.routeFlag);
        EXPECT_EQ(npc->goToFlags, c.flags);
        EXPECT_EQ(npc->goToTarget.GetPoint(), VCGeoPoint2D(300, 200));
        EXPECT_EQ(npc->goToStart.GetPoint(), VCGeoPoint2D(100, 100));
        EXPECT_EQ(npc->goToStart.area, yard);
        EXPECT_EQ((std::vector<int32_t>(npc->sixWords, npc->sixWords + 3)),
                  (std::vector<int32_t>{7, 8, 9}));
    }
}

TEST_F(GoToTest, GoToLocationRecordsTheDistanceAndBloodAlcoholMakesAWalkToThePlace)
{
    // The distance is recorded either way, but with blood alcohol set it does not reach the step.
    // Sober, 0x1 becomes 0x401 (0x400 is added), with style 5 and amount 30. Drunk, the flags are
    // dropped to 0, giving style 3 and amount 0, so the walk goes right up to the place.
    for (uint8_t drunk : {0, 1}) {
        SCOPED_TRACE(drunk);
        auto* npc = Walker();
        npc->bloodAlcohol = drunk;
        npc->GoToLocation(In(yard, 300, 100), 30, 0x1);
        EXPECT_EQ(npc->arrivalDistance, 30);
        EXPECT_EQ(npc->goToDistance, 30);
        EXPECT_EQ(npc->goToByte3, 1);
        EXPECT_EQ(npc->goToByte4, 1);
        EXPECT_EQ(npc->goToFlags, drunk ? 0 : 0x401);
        ASSERT_EQ(LastSteps().size(), 1u);
        EXPECT_EQ(LastSteps()[0]->actionCode, drunk ? 3 : 5);
        EXPECT_EQ(LastSteps()[0]->amount, drunk ? 0.0f : 30.0f);
    }
    auto* npc = Walker();
    // 0x80 is the flag that turns goToByte4 off; the calls above, made without it, set it to 1.
    npc->GoToLocation(In(yard, 300, 100), 30, 0x80);
    EXPECT_EQ(npc->goToByte4, 0);
}

TEST_F(GoToTest, AGoToIntoAnotherAreaFollowsTheRouteAndTheLastStepKeepsTheDistance)
{
    auto* npc = Walker();
    npc->GoToLocation(In(street, 600, 100), 12, 0x4);
    const auto steps = LastSteps();
    // At least a walk to the door, the passage and a walk on from it. The exact number is left
    // open because the route may add steps in between.
    ASSERT_GE(steps.size(), 3u);
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const MWSequenceElement* step) {
        return step->command == MWStepCommand::kPassage;
    }));
    EXPECT_EQ(steps.back()->command, MWStepCommand::kGoTo);
    EXPECT_EQ(steps.back()->point, VCGeoPoint2D(600, 100));
    // The 12 units belong to the final target, so the distance is checked on the closing step.
    EXPECT_EQ(steps.back()->amount, 12.0f);
    // Along a route the walls decide, not the straight-move flag; the flags are kept as asked.
    EXPECT_EQ(steps.back()->flagA, 0);
    // 0x4 as passed plus the 0x400 that GoToLocation adds. The request keeps 0x4 even though the
    // route did not honour it.
    EXPECT_EQ(npc->goToFlags, 0x404);
    EXPECT_EQ(npc->routeFlag, 1);
}

TEST_F(GoToTest, FlagTwentyTurnsToThePostFacingAfterArriving)
{
    // With 0x20 the facing of the post is appended to the same sequence as steps 29 and 154,
    // numbered on from the walk. Step 29 carries the 16-way direction in count.
    auto* npc = Walker();
    npc->postFacing = VCGeoVector2D(0, 1);
    EXPECT_TRUE(npc->GoTo(In(yard, 300, 100), 0x20));
    EXPECT_EQ(LastCommands(), (std::vector<int32_t>{MWStepCommand::kGoTo, 29, 154}));
    const auto steps = LastSteps();
    EXPECT_EQ(steps[1]->count, VCGeoVector2D(0, 1).GetDirection16(0.5735764f));
    EXPECT_EQ((std::vector<int>{steps[0]->stepIndex, steps[1]->stepIndex, steps[2]->stepIndex}),
              (std::vector<int>{1, 2, 3}));
}

TEST_F(GoToTest, ARiderDismountsUnlessToldToStayAndCallsOutOnceWhenRiding)
{
    // A dismount needs usedHorse to be set and both 0x40 and 0x200 to be absent. Sitting on a
    // horse is not enough: in the last row the rider has a horse, but none is recorded, and it
    // stays mounted.
    struct Case {
        const char* name;
        bool horseRecorded;
        uint16_t flags;
        bool dismounts;
    } cases[] = {
        {"recorded horse", true, 0x0, true},
        {"stay mounted", true, 0x40, false},
        {"horses on the way", true, 0x200, false},
        {"no horse recorded", false, 0x0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Walker<Villain>();
        // Set apart from the rider at (100, 100), so that dismountPlace can be seen to come from
        // the horse and not from the actor.
        MWElementActorHorse* horse = Horse(130, 110);
        horse->rider = npc;
        npc->horse = horse;
        npc->usedHorse = c.horseRecorded ? horse : nullptr;
        // 0x4 is added to every row. On foot it gives flagA 1 and routeFlag 0; the checks at the
        // end of the loop show that a rider gets 0 and 1 instead, even when it dismounts first.
        EXPECT_TRUE(npc->GoTo(In(yard, 300, 100), static_cast<uint16_t>(c.flags | 0x4)));
        const auto steps = LastSteps();
        ASSERT_EQ(steps.size(), c.dismounts ? 2u : 1u);
        if (c.dismounts) {
            EXPECT_EQ(steps[0]->command, MWStepCommand::kDismount);
            EXPECT_EQ(steps[0]->flagA, 1);
            EXPECT_EQ(steps[0]->stepIndex, 1);
            EXPECT_EQ(steps[1]->stepIndex, 2);
            // The horse is free as soon as the go-to is handed over, without waiting for the
            // dismount step to be carried out.
            EXPECT_EQ(horse->rider, nullptr);
            EXPECT_EQ(npc->dismountPlace.GetPoint(), VCGeoPoint2D(130, 110));
        } else {
            EXPECT_EQ(horse->rider, npc);
        }
        // A rider never moves straight on its own account.
        EXPECT_EQ(steps.back()->flagA, 0);
        EXPECT_EQ(npc->routeFlag, 1);
    }
}

TEST_F(GoToTest, OnlyARunningVillainRiderCallsOutAndOnlyOnce)
{
    // Every row carries 0x40, since the recorded horse would otherwise make the actor dismount.
    // 0x1 makes it a run. speakOnRide drops to 0 when the call is made and stays 1 when kind or
    // pace rules it out.
    struct Case {
        const char* name;
        bool villain;
        uint16_t flags;
        uint8_t speakOnRideAfter;
    } cases[] = {
        {"villain running", true, 0x41, 0},
        {"villain walking", true, 0x40, 1},
        {"civilian running", false, 0x41, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two actors are different template instances, so they are handled through two common
        // bases: one for the go-to and the ride flags, one for the link to the horse.
        AI* behaviour = nullptr;
        MWElementActorHuman* human = nullptr;
        if (c.villain) {
            auto* npc = Walker<Villain>();
            behaviour = npc;
            human = npc;
        } else {
            auto* npc = Walker();
            behaviour = npc;
            human = npc;
        }
        MWElementActorHorse* horse = Horse(130, 110);
        horse->rider = human;
        human->horse = horse;
        behaviour->usedHorse = horse;
        EXPECT_TRUE(behaviour->GoTo(In(yard, 300, 100), c.flags));
        EXPECT_EQ(behaviour->speakOnRide, c.speakOnRideAfter);
        const bool called = c.speakOnRideAfter == 0;
        EXPECT_EQ(behaviour->currentPhrase, called ? 37 : AI::kNoPhrase);
        // The call comes once per ride.
        behaviour->currentPhrase = AI::kNoPhrase;
        // Phrase 37 was cleared just above, so a second call would show. For the running villain,
        // speakOnRide is already 0 by now.
        EXPECT_TRUE(behaviour->GoTo(In(yard, 300, 100), c.flags));
        EXPECT_EQ(behaviour->currentPhrase, AI::kNoPhrase);
    }
}

TEST_F(GoToTest, AGoToStartedWhileAPathIsAwaitedInterruptsAgain)
{
    // A straight move on the NPC's layer needs no route...
    auto* plain = Walker();
    EXPECT_TRUE(plain->GoTo(In(yard, 300, 100), 0x4));
    EXPECT_EQ(plain->routeFlag, 0);

    // ...unless the NPC still waits for a path: then the route flag goes up.
    auto* npc = Walker();
    // The awaited step must be in place before the go-to, because the go-to decides on routeFlag
    // while that step is the current command.
    S* waiting = RunningStep(*npc, 0, 3);
    waiting->command = MWStepCommand::kAwaitPath;
    EXPECT_TRUE(npc->GoTo(In(yard, 300, 100), 0x4));
    // Checks the premise of the next line: the go-to has not replaced the awaited step, so the
    // actor really is still waiting.
    ASSERT_EQ(npc->GetCurrentCommand(), MWStepCommand::kAwaitPath);
    EXPECT_EQ(npc->routeFlag, 1);
}

TEST_F(GoToTest, LookingForHorsesPutsTheGoToAsideFirst)
{
    auto* npc = Walker();
    // Close to the line from (100, 100) to (600, 100), so it passes the detour rule: about 200 +
    // 0.5 * 300 = 350, less than 500.
    Horse(300, 110);
    const size_t before = SequenceCount();
    // True here means accepted, not under way. No sequence is created; the actor enters state 3
    // with code 67 and a 5-tick timer, and the target and flags wait in interruptedContext.
    EXPECT_TRUE(npc->GoTo(In(yard, 600, 100), 0x200));
    EXPECT_EQ(SequenceCount(), before);
    ASSERT_EQ(npc->states.size(), 1u);
    EXPECT_EQ(npc->states[0].state, 3);
    EXPECT_EQ(npc->states[0].behaviourCode, 67);
    EXPECT_EQ(npc->reactionTimerOn, 1);
    EXPECT_EQ(npc->reactionDeadline, engine->tickCounter + 5);
    EXPECT_EQ(npc->interruptedContext.flags, 0x200);
    EXPECT_EQ(npc->interruptedContext.target.GetPoint(), VCGeoPoint2D(600, 100));
    EXPECT_EQ(npc->horsesOnTheWay.GetCount(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Patrols and relative moves.

TEST_F(GoToTest, RestartPatrolNeedsAWayWithWaypoints)
{
    // The guide owns the waypoints.
    MWHikingGuide guide;
    // The order of the pushes fixes the indices used below: way 0 is empty, way 1 has one
    // waypoint, way 2 has two. The actors refer to a way by index, so the guide has to outlive the
    // loop.
    guide.ways.push_back(std::make_unique<MWHikingGuide::Way>());
    auto one = std::make_unique<MWHikingGuide::Way>();
    one->push_back(new MWWaypoint);
    guide.ways.push_back(std::move(one));
    auto two = std::make_unique<MWHikingGuide::Way>();
    auto* second = new MWWaypoint;
    second->x = 300;
    second->y = 120;
    second->sector = yard;
    two->push_back(new MWWaypoint);
    two->push_back(second);
    guide.ways.push_back(std::move(two));

    // A missing, out-of-range or empty way counts as a failure. A way with a single waypoint
    // counts as done, since there is no next one to walk to. Two waypoints are the least that
    // produce a walk.
    struct Case {
        const char* name;
        uint16_t way;
        uint8_t failed, done;
        size_t sequences;
    } cases[] = {
        {"no way", MWPath::kNoWay, 1, 0, 0}, {"way past the list", 9, 1, 0, 0},
        {"empty way", 0, 1, 0, 0},           {"one waypoint", 1, 0, 1, 0},
        {"two waypoints", 2, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Walker();
        npc->patrolWalker.wayIndex = c.way;
        npc->walkFlags = 0x1;
        const size_t before = SequenceCount();
        npc->RestartPatrol();
        EXPECT_EQ(npc->movementFailed, c.failed);
        EXPECT_EQ(npc->movementDone, c.done);
        EXPECT_EQ(SequenceCount(), before + c.sequences);
        if (c.sequences == 0) continue;
        EXPECT_EQ(npc->patrolWalker.current, 1);
        // 0x45 is the patrol's own walkFlags 0x1 together with 0x4 and 0x40, which RestartPatrol
        // adds.
        EXPECT_EQ(npc->goToFlags, 0x45);
        EXPECT_EQ(LastSteps().back()->point, VCGeoPoint2D(300, 120));
    }
}

TEST_F(GoToTest, AWalkRecordsTheWaypointTheWalkerIsAt)
{
    MWHikingGuide guide;
    guide.ways.push_back(std::make_unique<MWHikingGuide::Way>());
    auto way = std::make_unique<MWHikingGuide::Way>();
    MWWaypoint* points[2] = {new MWWaypoint, new MWWaypoint};
    for (int i = 0; i < 2; ++i) {
        // Gives (200, 120) and (300, 120), both in the yard.
        points[i]->x = static_cast<int16_t>(200 + 100 * i);
        points[i]->y = 120;
        points[i]->sector = yard;
        way->push_back(points[i]);
    }
    guide.ways.push_back(std::move(way));

    // A sequence carries the waypoint at patrolWalker.current, or null when the way is absent or
    // empty. The null rows guard against indexing into a way that has no entries.
    struct Case {
        const char* name;
        uint16_t way;
        uint8_t current;
        const MWWaypoint* waypoint;
    } cases[] = {
        {"no way", MWPath::kNoWay, 0, nullptr},
        {"empty way", 0, 0, nullptr},
        {"at the first", 1, 0, points[0]},
        {"at the second", 1, 1, points[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Walker();
        npc->patrolWalker.wayIndex = c.way;
        npc->patrolWalker.current = c.current;
        // Any walk of the behaviour, not only one to a waypoint, and a route as well.
        for (const MWLocation& target : {In(yard, 500, 300), In(street, 600, 100)}) {
            ASSERT_TRUE(npc->GoTo(target, 0));
            ASSERT_FALSE(LastSteps().empty());
            EXPECT_EQ(Manager().sequences.back()->waypoint, c.waypoint);
        }
    }

    // The patrol walks on to the next waypoint, and its walk names it.
    auto* patrol = Walker();
    patrol->patrolWalker.wayIndex = 1;
    // RestartPatrol advances the walker before it issues the go-to, so the sequence names the
    // second waypoint, the one being walked to, and not the one the patrol stood at.
    patrol->RestartPatrol();
    ASSERT_FALSE(LastSteps().empty());
    EXPECT_EQ(LastSteps().back()->point, VCGeoPoint2D(300, 120));
    EXPECT_EQ(Manager().sequences.back()->waypoint, points[1]);
}

TEST_F(GoToTest, MoveRelativeStepsTheDistanceInTheLargerAxis)
{
    // The distance is measured along the larger axis and the other is scaled with it. From (100,
    // 100) to (300, 150) the offsets are 200 and 50; 40 units give (40, 10), hence (140, 110), and
    // -40 gives (60, 90). Flags are decimal here: 20 is 0x14, running adds 0x1 (21), and moving
    // away adds 0x2 (22), where the run request has no effect.
    struct Case {
        const char* name;
        VCGeoPoint2D point;
        int16_t distance;
        bool run;
        bool moves;
        VCGeoPoint2D to;
        uint16_t flags;
    } cases[] = {
        {"19 units in both axes", {119, 119}, 30, true, false, {}, 0},
        // A point no level holds (a script's slip) stays where it is instead of overflowing.
        {"beyond any level", {1e30f, 100}, 30, true, false, {}, 0},
        {"towards, running", {300, 150}, 40, true, true, {140, 110}, 21},
        {"towards, walking", {300, 150}, 40, false, true, {140, 110}, 20},
        {"away", {300, 150}, -40, true, true, {60, 90}, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Walker();
        const size_t before = SequenceCount();
        npc->MoveRelative(c.point, c.distance, c.run);
        // A refused move still ends as done, not as failed, so a caller waiting for the end of the
        // movement is released.
        EXPECT_EQ(npc->movementDone, c.moves ? 0 : 1);
        ASSERT_EQ(SequenceCount(), before + (c.moves ? 1u : 0u));
        if (!c.moves) continue;
        EXPECT_EQ(LastSteps()[0]->point, c.to);
        EXPECT_EQ(npc->goToFlags, c.flags);
        EXPECT_EQ(npc->goToTarget.area, yard);
    }
}

TEST_F(GoToTest, KeepDistanceMovesIntoTheBandOrTurns)
{
    // The band is 50 to 100 units from the place. At 200 units the actor closes in to 100, ending
    // at (100, 200); at 30 it backs off to 50, ending at (100, 80). Exactly on the place there is
    // no direction to back away in, and the expected move is 50 units along +y. At 80 it stays and
    // turns to face the place.
    struct Case {
        const char* name;
        VCGeoPoint2D place;
        bool moves;
        VCGeoPoint2D to;
        uint16_t flags;
    } cases[] = {
        {"on the place", {100, 100}, true, {100, 150}, 22},
        {"beyond", {100, 300}, true, {100, 200}, 20},
        {"inside", {100, 130}, true, {100, 80}, 22},
        {"between", {100, 180}, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Walker();
        npc->KeepDistance(In(yard, c.place.x, c.place.y), 50, 100);
        const auto steps = LastSteps();
        ASSERT_EQ(steps.size(), 1u);
        if (c.moves) {
            EXPECT_EQ(steps[0]->command, MWStepCommand::kGoTo);
            EXPECT_EQ(steps[0]->point, c.to);
            EXPECT_EQ(npc->goToFlags, c.flags);
        } else {
            EXPECT_EQ(steps[0]->command, MWStepCommand::kTurn);
            EXPECT_EQ(steps[0]->count, VCGeoVector2D(0, 80).GetDirection16(1.0f));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Horses on the way.

TEST_F(GoToTest, HorsesOnTheWayLieInsideTheDetourEllipseUnlessEveryHorseIsWanted)
{
    // Two rules apply. The way must be long enough: 299 units fails and 400 passes, unless 0x800
    // or 0x1000 is given. Then the distance to the horse plus half the distance from horse to
    // target must be below the direct distance, which 0x1000 also lifts. The first horse would
    // pass the second rule (100 + 0.5 * 199 is under 299), so the short way alone rejects it.
    struct Case {
        const char* name;
        VCGeoPoint2D target;
        uint16_t flags;
        VCGeoPoint2D horse;
        bool found;
    } cases[] = {
        {"299 units, no flags", {399, 100}, 0, {200, 100}, false},
        {"299 units, any distance", {399, 100}, 0x800, {200, 100}, true},
        {"299 units, every horse", {399, 100}, 0x1000, {200, 100}, true},
        {"on the way", {500, 100}, 0, {200, 120}, true},
        // 150 + 0.5 * 427 < 400 holds; 200 + 0.5 * 447 does not.
        {"just inside the ellipse", {500, 100}, 0, {100, 250}, true},
        {"just outside the ellipse", {500, 100}, 0, {100, 300}, false},
        {"far aside", {500, 100}, 0, {300, 400}, false},
        {"far aside, every horse", {500, 100}, 0x1000, {300, 400}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Walker();
        MWElementActorHorse* horse = Horse(c.horse.x, c.horse.y);
        EXPECT_EQ(npc->FindHorsesOnTheWay(In(yard, c.target.x, c.target.y), c.flags), c.found);
        EXPECT_EQ(npc->horsesOnTheWay.GetCount(), c.found ? 1u : 0u);
        // The horse was created last, so it is the back of the list. It has to leave before the
        // next case, or the search there would find it as well.
        engine->elementList.pop_back();
        delete horse;
    }
}

TEST_F(GoToTest, TakenOrUnseenHorsesAreNotOnTheWay)
{
    auto* npc = Walker();
    // Created before the horses, so that pop_back in the loop removes the horse and not this
    // actor.
    auto* other = NewActor<NPC>();
    // Each entry spoils one property of an otherwise acceptable horse. They are held as
    // std::function because some of the lambdas capture other and some do not.
    const std::function<void(MWElementActorHorse&)> spoil[] = {
        [](MWElementActorHorse& h) { h.saddleElement = nullptr; },
        [](MWElementActorHorse& h) { h.active = 0; },
        [&](MWElementActorHorse& h) { h.npcClaimant = other; },
        [&](MWElementActorHorse& h) { h.rider = other; },
        [&](MWElementActorHorse& h) { h.reservedUser = other; },
        [&](MWElementActorHorse& h) { h.reservedRider = other; },
        [](MWElementActorHorse& h) { h.sprite->layer = 1; },
    };
    int index = 0;
    for (const auto& apply : spoil) {
        SCOPED_TRACE(index++);
        MWElementActorHorse* horse = Horse(200, 100);
        apply(*horse);
        // 0x1000 lifts the distance rules, which leaves the spoiled property as the reason for the
        // rejection.
        EXPECT_FALSE(npc->FindHorsesOnTheWay(In(yard, 500, 100), 0x1000));
        engine->elementList.pop_back();
        delete horse;
    }
    // A horse out of sight is not found either.
    Horse(200, 100);
    npc->vision.finalRange = 50;
    EXPECT_FALSE(npc->FindHorsesOnTheWay(In(yard, 500, 100), 0x1000));
    npc->vision.finalRange = 2000;
    // The counter-check: the same horse and flags succeed once the range is back at 2000. Without
    // it, the rejections above could come from a broken setup.
    EXPECT_TRUE(npc->FindHorsesOnTheWay(In(yard, 500, 100), 0x1000));
}

// ---------------------------------------------------------------------------------------------
// Putting a go-to aside.

TEST_F(GoToTest, ResumeContextRestoresTheListedVisionAndTheTimer)
{
    // The context keeps the time remaining, not the deadline. Saved at tick 1000 with 40 ticks
    // left and resumed at 1010, the timer ends at 1050, not 1040. With nothing left it gets 1
    // tick, so it still fires. For the flags, 0x201 loses 0x200 unless the resume passes it again,
    // and gains 0x40 if asked: 0x201 resumed with 0x40 becomes 0x41.
    struct Case {
        const char* name;
        uint32_t ticksLeft;
        uint16_t savedFlags;
        uint16_t resumeFlags;
        uint32_t expectedDelay;
        uint16_t goFlags;
    } cases[] = {
        {"time left", 40, 0x201, 0x200, 40, 0x201},
        {"deadline reached", 0, 0x201, 0x40, 1, 0x41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Walker();
        engine->tickCounter = 1000;
        npc->state = 4;
        npc->behaviourCode = 77;
        npc->arrivalDistance = 25;
        npc->StartAITimer(c.ticksLeft, false);
        // A reference, so the settings below go straight into the actor, and the later assignment
        // of a fresh MWVisionSettings wipes the actor's own vision.
        MWVisionSettings& vision = npc->vision;
        // Not a turning state, which the go-to would settle.
        vision.lookState = 3;
        vision.sweepAmplitude = 0.3f;
        vision.sweepSpeed = 0.02f;
        vision.targetHalfAngle = 0.7f;
        vision.halfAngleStep = 0.05f;
        vision.lookPoint = VCGeoPoint2D(10, 20);
        vision.trackedActor = npc;
        vision.baseRange = 333;
        vision.coneStrength = 11;
        npc->SaveContext(In(yard, 300, 100), c.savedFlags);

        // Everything the context should bring back is overwritten between save and resume, so a
        // value that matches afterwards must have been restored. The cone strength is set to 99,
        // unlike the 11 at the time of saving, to show that it is left alone.
        vision = MWVisionSettings();
        vision.finalRange = 2000;
        vision.coneStrength = 99;
        npc->reactionTimerOn = 0;
        npc->arrivalDistance = 0;
        npc->state = 0;
        engine->tickCounter = 1010;
        npc->ResumeContext(c.resumeFlags);

        ASSERT_FALSE(npc->states.empty());
        EXPECT_EQ(npc->states.front().state, 4);
        EXPECT_EQ(npc->states.front().behaviourCode, 77);
        EXPECT_EQ(vision.lookState, 3);
        EXPECT_EQ(vision.sweepAmplitude, 0.3f);
        EXPECT_EQ(vision.sweepSpeed, 0.02f);
        EXPECT_EQ(vision.targetHalfAngle, 0.7f);
        EXPECT_EQ(vision.halfAngleStep, 0.05f);
        EXPECT_EQ(vision.lookPoint, VCGeoPoint2D(10, 20));
        EXPECT_EQ(vision.trackedActor, npc);
        EXPECT_EQ(vision.baseRange, 333);
        // Members outside the list stay as they are.
        EXPECT_EQ(vision.coneStrength, 99);
        EXPECT_EQ(npc->reactionTimerOn, 1);
        EXPECT_EQ(npc->reactionDeadline, 1010 + c.expectedDelay);
        EXPECT_EQ(npc->arrivalDistance, 25);
        // The stored flags remain as they were saved; the adjustment for the resume shows in
        // goToFlags alone.
        EXPECT_EQ(npc->interruptedContext.flags, c.savedFlags);
        EXPECT_EQ(npc->goToTarget.GetPoint(), VCGeoPoint2D(300, 100));
        // The resume may add staying mounted and drops the horse search unless asked again.
        EXPECT_EQ(npc->goToFlags, c.goFlags);
    }
}

// ---------------------------------------------------------------------------------------------
// Turning.

TEST_F(GoToTest, TurnToChecksTheWayAheadAndBuildsItsSteps)
{
    // East is blocked 40 units ahead.
    level->Wall({140, 150}, {140, 50});
    auto* npc = Walker();
    const uint16_t east = static_cast<uint16_t>(VCGeoVector2D(1, 0).GetDirection16(0.5735764f));
    const uint16_t west = static_cast<uint16_t>(VCGeoVector2D(-1, 0).GetDirection16(0.5735764f));
    const size_t before = SequenceCount();
    // The second argument asks for the way ahead to be checked. With it, the turn towards the wall
    // is refused and nothing is handed over; without it, the same direction is accepted.
    EXPECT_FALSE(npc->TurnTo(east, true));
    EXPECT_EQ(SequenceCount(), before);
    EXPECT_TRUE(npc->TurnTo(east, false));
    EXPECT_TRUE(npc->TurnTo(west, true));
    ASSERT_EQ(LastSteps().size(), 1u);
    EXPECT_EQ(LastSteps()[0]->command, MWStepCommand::kTurn);
    EXPECT_EQ(LastSteps()[0]->count, west);
    EXPECT_EQ(LastSteps()[0]->actor, npc);
    EXPECT_EQ(LastSteps()[0]->stepIndex, 1);

    // In animation state 10 a step 150 comes first.
    npc->sprite->posture = 10;
    EXPECT_TRUE(npc->TurnTo(west, false));
    // The extra step takes number 1 and moves the turn to number 2.
    EXPECT_EQ(LastCommands(), (std::vector<int32_t>{150, MWStepCommand::kTurn}));
    EXPECT_EQ(LastSteps()[1]->stepIndex, 2);
}

TEST_F(GoToTest, AGunnerTurnsWithinTheArcAndARiderTurnsItsHorse)
{
    auto* npc = Walker();
    MWElementObject gun;
    gun.kind = MWElementKind::kObject;
    // With the gun in use, a requested direction is clamped into 2 to 6: 8 becomes 6, while 4 lies
    // inside and is kept. Both operatedObject and gun have to point at it for the arc to apply.
    gun.directionMinimum = 2;
    gun.directionMaximum = 6;
    npc->operatedObject = &gun;
    npc->gun = &gun;
    EXPECT_TRUE(npc->TurnTo(8, false));
    EXPECT_EQ(LastSteps()[0]->count, 6);
    EXPECT_TRUE(npc->TurnTo(4, false));
    EXPECT_EQ(LastSteps()[0]->count, 4);
    // Without the gun in hand the arc does not hold.
    npc->gun = nullptr;
    EXPECT_TRUE(npc->TurnTo(8, false));
    EXPECT_EQ(LastSteps()[0]->count, 8);
    // gun is a local object, so both pointers to it are cleared before the test body ends.
    npc->operatedObject = nullptr;

    MWElementActorHorse* horse = Horse(100, 100);
    npc->horse = horse;
    horse->rider = npc;
    EXPECT_TRUE(npc->TurnTowards(In(yard, 100, 300), false));
    // When mounted, the step is addressed to the horse, although the call was made on the rider.
    EXPECT_EQ(LastSteps()[0]->actor, horse);
    EXPECT_EQ(LastSteps()[0]->count, VCGeoVector2D(0, 200).GetDirection16(1.0f));
}

TEST_F(GoToTest, TurnAndUseAndDismountHandOverTheirSteps)
{
    auto* npc = Walker();
    npc->TurnAndUse(In(yard, 100, 200));
    const int32_t south = VCGeoVector2D(0, 100).GetDirection16(0.5735764f);
    // Both steps carry the same direction in count, and the place itself is stored as the look
    // point.
    EXPECT_EQ(LastCommands(), (std::vector<int32_t>{MWStepCommand::kTurn, 156}));
    EXPECT_EQ(LastSteps()[0]->count, south);
    EXPECT_EQ(LastSteps()[1]->count, south);
    EXPECT_EQ(LastSteps()[1]->stepIndex, 2);
    EXPECT_EQ(npc->vision.lookPoint, VCGeoPoint2D(100, 200));

    npc->Dismount();
    ASSERT_EQ(LastSteps().size(), 1u);
    // Here the command is 1 and kDismount sits in actionCode, unlike the dismount that a go-to
    // puts before its walk, where kDismount is the command itself.
    EXPECT_EQ(LastSteps()[0]->command, 1);
    EXPECT_EQ(LastSteps()[0]->actionCode, MWStepCommand::kDismount);
    EXPECT_EQ(LastSteps()[0]->flagA, 1);
    // There is no horse in this test, so the recorded place is the actor's own position.
    EXPECT_EQ(npc->dismountPlace.GetPoint(), VCGeoPoint2D(100, 100));
}

} // namespace
