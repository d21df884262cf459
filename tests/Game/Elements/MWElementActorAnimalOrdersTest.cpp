// Fenwu's animal: its walk, idling in place with the shared idle turn, eating a bait, attacking
// an NPC (event 30) and what it does next, the walk to the nearest bait and back to Fenwu, and
// the starts, classes and requirements of its own steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AI/MWStepCommands.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWFenwu.h"
#include "support/Elements/AnimalTestSupport.h"
#include "support/Elements/RecordingNPC.h"

using namespace actortest;

namespace {

// kIdle is compared with the animal's action code, the other two with the kind of a step's first
// order.
constexpr int32_t kIdle = 74;
constexpr int32_t kEat = 93;
constexpr int32_t kAttack = 132;

// Holds Fenwu's animal, subtype 7, and the helpers that start its steps and list what it queues.
// The tests compare step counts before and after an action, because the animal decides what to do
// next by queueing new steps.
class AnimalOrdersTest : public AnimalFixture {
protected:
    void SetUp() override
    {
        AnimalFixture::SetUp();
        companion = Animal(7);
        companion->sprite->motionArea = placement.ground;
        // Both directions are set alike, so the animal starts with no turn outstanding.
        companion->sprite->direction = companion->sprite->targetDirection = 4;
    }
    // An actor of the world on the ground area at the point.
    template <class T = ProbeActor>
    T* Standing(float x, float y)
    {
        T* actor = NewActor<T>();
        actor->grid = &placement.grid;
        Put(*actor, x, y);
        // Shares the companion's ground area, so that both stand on the same piece of ground.
        actor->sprite->motionArea = placement.ground;
        return actor;
    }
    // A step of the companion's own command, started by the animal.
    MWOrder* Started(int32_t command, MWElement* target)
    {
        MWSequenceElement* step = OwnedStep(command, companion);
        // The target must be set before StartAction, which builds the orders from the step: the
        // eating order, for example, carries the bait as its own target.
        step->target = target;
        step->SetState(MWSequenceElement::kRunning, 0);
        companion->currentStep = step;
        companion->StartAction(step, MWElementActor::kStepCommand);
        // The first order exists only once the action has started, so it is fetched last. Callers
        // that read its fields check it for null first.
        companion->currentOrder = step->GetFirstOrder();
        return companion->currentOrder;
    }
    // The companion's steps queued since it had `before` of them.
    std::vector<MWSequenceElement*> StepsSince(size_t before)
    {
        std::vector<MWSequenceElement*> steps = StepsOf(companion);
        // Relies on new steps being appended and none being removed since the count was taken; a
        // larger count than the present one would erase past the end.
        steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(before));
        return steps;
    }
    MWElementActorAnimal* companion = nullptr;
};

TEST_F(AnimalOrdersTest, TheWalkClearsItsFlagStartsAndIdlesOnArrival)
{
    MWOrder* walk = StepOrder(*companion, 3, MWStepCommand::kFollowPath);
    walk->point = VCGeoPoint2D(412, 300);
    // Set beforehand, so that the zero checked after the walk can only come from the walk itself.
    walk->flagB = 1;
    const std::string statuses = Run(*companion, walk);
    EXPECT_EQ(walk->flagB, 0);
    EXPECT_EQ(statuses.front(), '1');
    EXPECT_EQ(statuses.back(), '3');
    EXPECT_EQ(firstState, 1);
    EXPECT_EQ(companion->actorState, 0);
    EXPECT_EQ(companion->sprite->posture, 0);
    // The step has no successor: the animal idles next.
    EXPECT_EQ(companion->actionCode, kIdle);
    // Other subtypes walk as any actor.
    MWElementActorAnimal* other = Animal(1);
    MWOrder* plain = StepOrder(*other, 3, MWStepCommand::kFollowPath);
    plain->point = VCGeoPoint2D(412, 300);
    Run(*other, plain);
    EXPECT_NE(other->actionCode, kIdle);
}

TEST_F(AnimalOrdersTest, IdlingTurnsByTheDrawnValueAtEachLoop)
{
    // 6 and 7 turn by one at every tick, the drawing tick included.
    const int kTurns[8] = {1, 2, 2, -2, -2, -1, 1, -1};
    // Marks which of the eight values have come up; the check at the end demands that the 60 seeds
    // cover all of them.
    std::vector<bool> drawn(8, false);
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        ShellSeedRandom(seed);
        const int32_t r = ShellRand() & 7;
        // Seeding twice lets the test look at the next draw and then hand the same draw to the
        // animal. It holds only while the animal draws nothing else first.
        ShellSeedRandom(seed);
        // The turn is shared by all animals and outlives a loop of this test. A 6 or 7 left from
        // the seed before would turn the animal before the new value is drawn.
        MWElementActorAnimal::gIdleTurn = 0;
        companion->actionCode = kIdle;
        companion->currentStep = nullptr;
        companion->newOrder = 0;
        // The play runs until its loop point, where the value is drawn.
        uint16_t before = companion->sprite->direction;
        int ticks = 0;
        // The call that returns 0 is the one that draws, and it skips the loop body, so the saved
        // direction is the one just before the turn. The limit of ten ticks stops a play that
        // never reaches its loop point.
        while (companion->ExecuteOrder(nullptr) != 0 && ++ticks < 10)
            before = companion->sprite->direction;
        ASSERT_LT(ticks, 10);
        EXPECT_EQ(MWElementActorAnimal::gIdleTurn, r);
        // Directions wrap at 16: with r = 3 the turn is -2, so direction 1 becomes 15.
        EXPECT_EQ(companion->sprite->direction, (before + kTurns[r]) & 15) << "r " << r;
        EXPECT_EQ(companion->sprite->targetDirection, companion->sprite->direction);
        // Between loops only 6 and 7 keep turning.
        const uint16_t between = companion->sprite->direction;
        ASSERT_NE(companion->ExecuteOrder(nullptr), 0);
        const int keep = r == 6 ? 1 : (r == 7 ? -1 : 0);
        EXPECT_EQ(companion->sprite->direction, (between + keep) & 15);
        drawn[r] = true;
        // The count is no animation's index, so the next seed does not carry on with the play of
        // this one.
        companion->sprite->currentAnimation = MWSprite::kAnimationCount;
    }
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), true), 8);
}

TEST_F(AnimalOrdersTest, EatingTakesTheBaitOutOfPlay)
{
    auto* far = Standing(600, 300);
    auto* bait = Standing(420, 300);
    // The other bait is first in the list, so taking the head instead of the eaten one would show.
    companion->baitList.AddTail(far);
    companion->baitList.AddTail(bait);
    MWOrder* eat = Started(MWStepCommand::kCompanionActionOnObject, bait);
    ASSERT_NE(eat, nullptr);
    EXPECT_EQ(eat->kind, kEat);
    EXPECT_EQ(eat->target, bait);
    EXPECT_EQ(eat->flagC, 1);
    EXPECT_EQ(Run(*companion, eat).back(), '3');
    EXPECT_EQ(bait->active, 0);
    EXPECT_EQ(far->active, 1);
    ASSERT_EQ(companion->baitList.GetCount(), 1u);
    EXPECT_EQ(*companion->baitList.GetAt(0), far);
    EXPECT_EQ(companion->actionCode, kIdle);
}

TEST_F(AnimalOrdersTest, AnAttackAlertsTheNPCThenGoesForTheNearestBait)
{
    auto* npc = Standing<RecordingNPC<>>(440, 300);
    // From the animal at x = 400 the baits lie 300, 100 and 100 away. The last two are equally
    // near, and the one listed earlier must win.
    auto* farther = Standing(700, 300);
    auto* nearer = Standing(300, 300);
    auto* tie = Standing(500, 300);
    for (MWElement* bait : {static_cast<MWElement*>(farther), static_cast<MWElement*>(nearer),
                            static_cast<MWElement*>(tie)})
        companion->baitList.AddTail(bait);
    companion->sprite->direction = 0;
    MWOrder* attack = Started(MWStepCommand::kCompanionActionOnPerson, npc);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->kind, kAttack);
    EXPECT_EQ(attack->flagC, 0);
    // Turned towards the NPC, who stands due +x.
    EXPECT_EQ(companion->sprite->direction, VCGeoVector2D(1, 0).GetDirection16(1.0f));
    const size_t before = StepsOf(companion).size();
    EXPECT_EQ(Run(*companion, attack).back(), '3');
    // The NPC may be handed other events as well; just the one with code 30 is counted, and it
    // must come exactly once.
    const auto events = npc->handed;
    ASSERT_EQ(std::count_if(events.begin(), events.end(),
                            [](const MWAIEvent& e) { return e.code == 30; }),
              1);
    const std::vector<MWSequenceElement*> steps = StepsSince(before);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back()->command, MWStepCommand::kCompanionActionOnObject);
    EXPECT_EQ(steps.back()->target, nearer);
}

TEST_F(AnimalOrdersTest, AnAttackOnALyingStunnedOrGoneTargetEndsAtOnce)
{
    // Each round spoils a new NPC in one way only, so every condition has to end the attack by
    // itself.
    for (int which = 0; which < 3; ++which) {
        auto* npc = Standing<RecordingNPC<>>(440, 300);
        if (which == 0) npc->sprite->posture = MWPositionInterface::kPostureDead;
        if (which == 1) npc->stunned = 1;
        if (which == 2) npc->active = 0;
        MWOrder* attack = Started(MWStepCommand::kCompanionActionOnPerson, npc);
        // The whole run is a single closing status: no tick of the attack is played and the NPC
        // hears nothing.
        EXPECT_EQ(Run(*companion, attack), "3");
        EXPECT_TRUE(npc->handed.empty());
    }
}

TEST_F(AnimalOrdersTest, WithoutBaitsTheAnimalReturnsToFenwuAndFleesToHerOnce)
{
    auto* fenwu = Standing<MWFenwu>(200, 300);
    // The animal looks Fenwu up through the engine, so standing in the world would not be enough.
    engine->fenwu = fenwu;
    auto* npc = Standing<RecordingNPC<>>(440, 300);
    MWOrder* attack = Started(MWStepCommand::kCompanionActionOnPerson, npc);
    size_t before = StepsOf(companion).size();
    Run(*companion, attack);
    std::vector<MWSequenceElement*> steps = StepsSince(before);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back()->command, MWStepCommand::kFenwuReceiveCompanion);
    EXPECT_EQ(steps.back()->target, fenwu);
    EXPECT_EQ(steps.back()->actionCode, MWActionCode::kFromCommand);

    before = StepsOf(companion).size();
    companion->Flee(false);
    EXPECT_EQ(companion->fleeing, 1);
    steps = StepsSince(before);
    // Fleeing queues a walk as well as the receiving step, which must stay last so that Fenwu
    // takes the animal once it has arrived.
    const auto walk = std::find_if(steps.begin(), steps.end(), [](const MWSequenceElement* step) {
        return step->command == MWStepCommand::kGoTo;
    });
    ASSERT_NE(walk, steps.end());
    EXPECT_EQ((*walk)->actionCode, MWActionCode::kWalk);
    EXPECT_EQ(steps.back()->command, MWStepCommand::kFenwuReceiveCompanion);
    // This count is taken before both the second flight and the behaviour pass, so the comparison
    // at the end covers the two together.
    before = StepsOf(companion).size();
    companion->Flee(false);
    // It never wanders by itself.
    companion->wanderDelay = 0;
    companion->PeriodicBehaviour();
    EXPECT_EQ(StepsOf(companion).size(), before);
}

TEST_F(AnimalOrdersTest, NoBaitNoWalk)
{
    // An empty bait list is answered with false and queues nothing, which leaves the caller free
    // to choose another step.
    EXPECT_FALSE(companion->GoToNearestBait());
    EXPECT_TRUE(StepsOf(companion).empty());
}

TEST_F(AnimalOrdersTest, ItsOwnStepsHaveClassEightAndNoRequirements)
{
    for (int32_t command : {MWStepCommand::kCompanionActionOnObject,
                            MWStepCommand::kCompanionActionOnPerson}) {
        MWSequenceElement* step = OwnedStep(command, companion);
        EXPECT_EQ(companion->OrderPriority(step), 8);
        // Three different values that the call must leave as they are: these steps ask for no
        // state, posture or stance.
        uint32_t state = 77, posture = 88, stance = 99;
        companion->GetOrderRequirements(step, state, posture, stance);
        EXPECT_EQ(state, 77u);
        EXPECT_EQ(posture, 88u);
        EXPECT_EQ(stance, 99u);
    }
    MWSequenceElement* walk = OwnedStep(MWStepCommand::kGoTo, companion);
    // The qualified call skips the override and gives the base class's answer, which the animal
    // must pass on for commands that are not its own.
    EXPECT_EQ(companion->OrderPriority(walk), companion->MWElementActor::OrderPriority(walk));
}

} // namespace
