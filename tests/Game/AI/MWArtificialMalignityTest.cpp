// The hostile behaviour's own part: a new object's fields and what its destruction frees, the
// admission of a new reaction and the glance a refused one leaves, whether the NPC is busy, the
// idle activity at the end of a waypoint's commands under a fixed seed, the look at a point, the
// tension, the level start and the list operations, on villains of the tactical test level.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AI/MWArtificialMalignity.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSpeechStimulus.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWSeekPoint.h"
#include "World/MWSiestaPoint.h"
#include "support/AI/TacticalLevelSupport.h"

using namespace tacticaltest;

namespace {

using Hostile = MWArtificialMalignity;

// The villain as the game builds it; it counts its returns to the routine.
class Soldier : public MWElementActorNPCVillain {
public:
    // Counting in place of the real return lets a test see that going back was chosen, while the
    // state and behaviour stay as the idle pick left them.
    void ResumeRoutine() override { ++resumes; }
    int resumes = 0;
};

// The tests share a level with a fixed clock and one global random generator. The expected result
// of a random choice is worked out from the seed first, and then the code under test runs from
// that same seed.
class ArtificialMalignityTest : public TacticalFixture {
protected:
    void SetUp() override
    {
        TacticalFixture::SetUp();
        // A clock that is not zero makes the deadlines telling: a glance of 20 ticks must end at
        // 520, not at 20.
        engine->tickCounter = 500;
        // The vote accumulator is global and may still hold votes from an earlier test, which
        // would shift the next roll.
        AI::gVote = AI::VoteAccumulator();
    }
    // Each call stands up a new villain, so a test that asks for one per row starts clean. The
    // post is set to the starting place, so the villain counts as strayed only once a test moves
    // its sprite. Behaviour 128 is what the idle tests expect to find when nothing was picked.
    Soldier* Guard(float x = 100, float y = 100)
    {
        auto* npc = Stand<Soldier>(x, y);
        npc->stepManager = &engine->sequenceManager;
        npc->behaviourCode = 128;
        npc->postLocation.x = x;
        npc->postLocation.y = y;
        npc->postLocation.area = yard;
        return npc;
    }
    size_t SequenceCount() { return Manager().sequences.size(); }
    // The newest sequence's first step: its command and action.
    std::pair<int32_t, int32_t> LastStep()
    {
        // Without a sequence, or with an empty newest one, the answer is a pair of zeros; back and
        // front must not be called on empty containers.
        if (Manager().sequences.empty() || Manager().sequences.back()->elements.empty())
            return {0, 0};
        const MWSequenceElement* step = Manager().sequences.back()->elements.front().get();
        return {step->command, step->actionCode};
    }
    // The first draw the generator gives after the seed, the generator put back to the seed.
    static int32_t FirstDraw(uint32_t seed)
    {
        // Seeding before the draw makes the result depend on the seed alone, and seeding again
        // afterwards gives the code under test the same draw. Nothing else may draw in between, so
        // villains are made before this is called.
        ShellSeedRandom(seed);
        const int32_t draw = ShellRand();
        ShellSeedRandom(seed);
        return draw;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction.

TEST_F(ArtificialMalignityTest, ANewBehaviourStartsInItsRoutineAlarmedWithAFullLoadAndEmptyLists)
{
    auto alone = std::make_unique<Hostile>();
    auto* villain = Guard();
    // The same checks run on a bare behaviour and on one inside a villain, so a villain
    // constructor that overwrote a default would show. The fields that Guard itself sets are not
    // among those compared.
    for (Hostile* h : {static_cast<Hostile*>(alone.get()), static_cast<Hostile*>(villain)}) {
        SCOPED_TRACE(h == alone.get() ? "made on its own" : "inside a villain");
        EXPECT_EQ(h->state, AI::kStateRoutine);
        EXPECT_EQ(h->attitude, 4);
        EXPECT_EQ(h->operatedObject, nullptr);
        EXPECT_EQ(h->rounds, 6);
        EXPECT_EQ(h->idleActionPermit, 1);
        // Compared as one vector so that a failure prints all five flags together; the first and
        // third start at 1, the others at 0.
        EXPECT_EQ(std::vector<uint8_t>({h->pendingDecisionReset, h->animalWatched,
                                        h->endOfSearchPhrase, h->exactPlace, h->animalAct}),
                  std::vector<uint8_t>({1, 0, 1, 0, 0}));
        EXPECT_EQ(h->currentPriority, 0);
        EXPECT_EQ(h->basePriority, 0);
        EXPECT_EQ(h->stimulusClass, 0);
        EXPECT_EQ(h->stimulusPlace.area, nullptr);
        EXPECT_EQ(h->searchCentre.area, nullptr);
        EXPECT_EQ(h->ownSeekPoint1, nullptr);
        EXPECT_EQ(h->ownSeekPoint2, nullptr);
        EXPECT_TRUE(h->routePoints.IsEmpty() && h->watchedAmbushPoints.IsEmpty() &&
                    h->checkedActors.IsEmpty() && h->actorsToCheck.IsEmpty() &&
                    h->waitingComrades.IsEmpty() && h->knownTargets.IsEmpty() &&
                    h->groupRoutePoints.IsEmpty() && h->seekPoints.IsEmpty() &&
                    h->lookDirections.IsEmpty());
        EXPECT_TRUE(h->perMemberBytes.empty() && h->ambushStates.empty());
    }
}

TEST_F(ArtificialMalignityTest, DestructionFreesTheOwnSeekPointsAndRoutePointsButNotWhatOthersOwn)
{
    // Run under the leak checker: whatever the behaviour owns must go with it.
    auto* shared = new MWSeekPoint(MWLocation{}, 0);
    auto* villain = Guard();
    {
        // Held by a pointer to the base, so the destructor has to be virtual for the derived lists
        // and seek points to be freed.
        std::unique_ptr<MWArtificialIntelligence> base(new Hostile);
        auto* h = dynamic_cast<Hostile*>(base.get());
        ASSERT_NE(h, nullptr);
        for (int i = 0; i < 3; ++i) h->routePoints.AddTail(new MWLocation);
        h->ownSeekPoint1 = new MWSeekPoint(MWLocation{}, 2);
        h->ownSeekPoint2 = new MWSeekPoint(MWLocation{}, 4);
        // The two own seek points also stand in the seekPoints list, next to a foreign one and a
        // null. The destructor therefore cannot simply delete what the list holds: that would free
        // the own points twice and the shared one as well.
        h->seekPoints.AddTail(h->ownSeekPoint1);
        h->seekPoints.AddTail(shared);
        h->seekPoints.AddTail(nullptr);
        h->seekPoints.AddTail(h->ownSeekPoint2);
        h->knownTargets.AddTail(villain);
        // This list holds locations by value, unlike routePoints, whose entries were allocated one
        // by one and have to be deleted.
        h->groupRoutePoints.AddTail(MWLocation{});
        h->lookDirections.AddTail(3);
        h->perMemberBytes.assign(6, 1);
        h->ambushStates.assign(4, 2);
        // Deleted through the shared base, as the NPC's owner deletes it.
    }
    // The level's seek point and the villain are still whole.
    EXPECT_EQ(shared->directions.size(), 1u);
    EXPECT_EQ(villain->state, AI::kStateRoutine);
    // Nobody else owns this point, so the test frees it; a second deletion would show here.
    delete shared;
}

// ---------------------------------------------------------------------------------------------
// Reaction admission.

TEST_F(ArtificialMalignityTest, AReactionIsAdmittedByItsClassOrByTheNPCsCircumstances)
{
    // stimulusClass is the rank of the new stimulus and current the priority it has to match.
    // inactive, inside and base are the circumstances that may let a weaker one through.
    struct Case {
        uint16_t stimulusClass, current;
        int32_t state;
        bool inactive, inside;
        uint16_t base;
        bool admitted;
    };
    const Case cases[] = {
        // At least the current priority: always, in every state.
        {7, 7, 3, false, false, 5, true},
        {9, 7, 4, false, false, 5, true},
        {8, 7, 2, false, false, 5, true},
        // Below it, while searching or looking: never, whatever else holds.
        {6, 7, 3, true, true, 0, false},
        {6, 7, 4, true, true, 0, false},
        // Below it, in any other state: only inactive, inside or without a base priority.
        {6, 7, 2, false, false, 5, false},
        {6, 7, 10, false, false, 5, false},
        {6, 7, 2, true, false, 5, true},
        {6, 7, 2, false, true, 5, true},
        {6, 7, 10, false, false, 0, true},
    };
    // The villain is not moved into a house. Its own sector is marked as a building for the length
    // of one row instead.
    const uint32_t buildingBits = yard->kindBits | MWSector::kKindBuilding;
    const uint32_t yardBits = yard->kindBits;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.stimulusClass << ", current "
                                        << c.current << ", state " << c.state << ", inactive "
                                        << c.inactive << ", inside " << c.inside << ", base "
                                        << c.base);
        auto* npc = Guard();
        npc->stimulusClass = c.stimulusClass;
        npc->currentPriority = c.current;
        npc->basePriority = c.base;
        npc->state = c.state;
        npc->active = c.inactive ? 0 : 1;
        yard->kindBits = c.inside ? buildingBits : yardBits;
        MWLocation source;
        source.x = 100;
        source.y = 40;
        source.area = yard;
        EXPECT_EQ(npc->PassReactionGate(source), c.admitted);
        // The yard is shared by all rows, so its kind has to be put back before the next villain
        // is stood in it.
        yard->kindBits = yardBits;
        // An admitted reaction always sets the priority to its own class, even downwards: an
        // inactive villain at 7 that admits class 6 ends at 6. A refusal leaves the 7.
        EXPECT_EQ(npc->currentPriority, c.admitted ? c.stimulusClass : c.current);
        // A refusal leaves only a glance of 20 ticks at the source.
        EXPECT_EQ(npc->glanceTimerOn, c.admitted ? 0 : 1);
        if (!c.admitted) {
            EXPECT_EQ(npc->glanceDeadline, engine->tickCounter + 20);
        }
        // The gate only decides; changing the state is left to its caller, whether the reaction
        // was admitted or not.
        EXPECT_EQ(npc->state, c.state);
    }
}

// AdmitReaction is the bare decision. PassReactionGate adds the glance on a refusal, so a caller
// that wants no visible response uses this one.
TEST_F(ArtificialMalignityTest, TheAdmissionAloneNeverGlances)
{
    auto* npc = Guard();
    // State 3 matters here. A new villain has a base priority of 0, which would admit even class 1
    // in any state other than 3 and 4.
    npc->state = 3;
    npc->stimulusClass = 1;
    npc->currentPriority = 9;
    EXPECT_FALSE(npc->AdmitReaction());
    EXPECT_EQ(npc->glanceTimerOn, 0);
    EXPECT_EQ(npc->currentPriority, 9);
}

// ---------------------------------------------------------------------------------------------
// Busy.

TEST_F(ArtificialMalignityTest, BusyByStateAndBehaviourSomeWhileTheFourthCountdownRuns)
{
    struct Case {
        int32_t state, code;
        bool idle, counting; // the answer with the fourth countdown at 0, and running
    };
    // In these rows states 1, 2 and 7 are busy and 0, 5, 8, 9, 10 and 11 are not, whatever the
    // countdown says. In 3 and 4 the behaviour decides, and the countdown matters only for certain
    // pairs: 78 depends on it in state 4 but not in 3, and 70 in state 3 but not in 4.
    const Case cases[] = {
        {1, 0, true, true},      {2, 128, true, true},    {7, 0, true, true},
        {3, 15, true, true},     {3, 16, false, false},   {3, 17, true, true},
        {3, 23, true, true},     {3, 24, false, false},   {3, 26, true, true},
        {3, 34, true, true},     {3, 56, true, true},     {3, 67, true, true},
        {3, 72, true, true},     {3, 70, false, true},    {3, 78, false, false},
        {4, 78, false, true},    {4, 91, false, true},    {4, 81, true, true},
        {4, 96, true, true},     {4, 108, true, true},    {4, 109, false, false},
        {4, 110, true, true},    {4, 118, true, true},    {4, 70, false, false},
        {0, 15, false, false},   {5, 194, false, false},  {8, 205, false, false},
        {9, 216, false, false},  {10, 167, false, false}, {11, 218, false, false},
    };
    // One villain serves for all rows, since every field the rows vary is written again on each
    // pass.
    auto* npc = Guard();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", behaviour " << c.code);
        npc->state = c.state;
        npc->behaviourCode = c.code;
        npc->alertWords[3] = 0;
        npc->alertWords[1] = 40; // only the fourth word counts
        EXPECT_EQ(npc->IsBusy(), c.idle);
        npc->alertWords[3] = 12;
        EXPECT_EQ(npc->IsBusy(), c.counting);
    }
}

// ---------------------------------------------------------------------------------------------
// The idle activity.

TEST_F(ArtificialMalignityTest, GoingBackOrOnAlongThePatrolPicksNothing)
{
    // Breaks left, heavy drinking and 200 units of distance from the post would each invite an
    // activity. For these three codes the call must return before it looks at any of them.
    for (int32_t code : {123, 125, 127}) {
        auto* npc = Guard();
        npc->behaviourCode = code;
        npc->breakCounter = 3;
        npc->bloodAlcohol = 100;
        npc->sprite->SetPosition(VCGeoPoint2D(300, 100));
        npc->sprite->Update();
        EXPECT_FALSE(npc->PickIdleActivity()) << code;
        EXPECT_EQ(npc->resumes, 0);
        EXPECT_EQ(npc->breakCounter, 3);
        EXPECT_EQ(npc->behaviourCode, code);
    }
}

TEST_F(ArtificialMalignityTest, ADrunkWithoutAPatrolPathWhoStrayedFromHisPostGoesBack)
{
    struct Case {
        uint8_t alcohol;
        uint8_t patrol;
        float x; // the post lies at 100
        bool back;
    };
    // The limit is 50 units in either direction: 151 and 49 are 51 away and send him back, 150 is
    // exactly 50 and does not. The last two rows are 200 away but stay, one because of the patrol
    // path and the other because he is sober.
    const Case cases[] = {
        {40, 0, 151, true},  {40, 0, 150, false}, {40, 0, 49, true},
        {40, 1, 300, false}, {0, 0, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alcohol " << int(c.alcohol) << ", patrol "
                                        << int(c.patrol) << ", x " << c.x);
        auto* npc = Guard();
        npc->bloodAlcohol = c.alcohol;
        npc->hasPatrolPath = c.patrol;
        // With breaks available the call returns true in every row, so the counter tells the
        // outcomes apart: it stays at 2 when he goes back and drops to 1 when he takes a break.
        npc->breakCounter = 2;
        npc->sprite->SetPosition(VCGeoPoint2D(c.x, 100));
        npc->sprite->Update();
        // Either it goes back or it takes its break; going back comes first.
        EXPECT_TRUE(npc->PickIdleActivity());
        EXPECT_EQ(npc->resumes, c.back ? 1 : 0);
        EXPECT_EQ(npc->breakCounter, c.back ? 2 : 1);
    }
}

TEST_F(ArtificialMalignityTest, ABreakUsesThePermitAndOneOfTheBreaksUnless255)
{
    auto* npc = Guard();
    npc->breakCounter = 3;
    npc->vision.lookState = 2;
    const size_t before = SequenceCount();
    EXPECT_TRUE(npc->PickIdleActivity());
    EXPECT_EQ(SequenceCount(), before + 1);
    EXPECT_EQ(LastStep(), std::make_pair(151, 185));
    EXPECT_EQ(npc->breakCounter, 2);
    EXPECT_EQ(npc->state, 2);
    EXPECT_EQ(npc->behaviourCode, 137);
    // The break uses up the permit, so the next one has to wait until something grants it again.
    EXPECT_EQ(npc->idleActionPermit, 0);
    EXPECT_EQ(npc->vision.lookState, 0);
    // Without the permit there is no second break, and a sober NPC then picks nothing.
    EXPECT_FALSE(npc->PickIdleActivity());
    EXPECT_EQ(npc->breakCounter, 2);
    // Granting the permit by hand shows that it alone was holding back the next break.
    npc->idleActionPermit = 1;
    EXPECT_TRUE(npc->PickIdleActivity());
    EXPECT_EQ(npc->breakCounter, 1);

    auto* endless = Guard();
    // 255 stands for breaks without end and is never counted down; an ordinary counter would be at
    // 250 after these five.
    endless->breakCounter = 255;
    for (int i = 0; i < 5; ++i) {
        // Even endless breaks need the permit, so it is granted again before each one.
        endless->idleActionPermit = 1;
        EXPECT_TRUE(endless->PickIdleActivity());
    }
    EXPECT_EQ(endless->breakCounter, 255);
}

TEST_F(ArtificialMalignityTest, AVeryDrunkNPCTakesTheNearestFreeSiestaPointByTheVote)
{
    // The villain stands at x 100, so the points lie 300, 60 and 30 away, in list order. With the
    // nearest one occupied, the choice has to fall on index 1, at 160.
    LoadTactical({Siesta(400, 100), Siesta(160, 100), Siesta(130, 100)});
    CursorList<MWSiestaPoint*>& points = MWSiestaPoint::GlobalList();
    ASSERT_EQ(points.GetCount(), 3u);
    At(points, 2)->occupied = 1; // the nearest is taken
    // Alcohol 100 gives the roll 70 in 100; alcohol 60 gives 8 in 100.
    struct Case {
        uint8_t alcohol;
        int32_t chance;
    };
    int siestas = 0;
    for (const Case& c : {Case{100, 70}, Case{60, 8}}) {
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << "alcohol " << int(c.alcohol) << ", seed " << seed);
            auto* npc = Guard();
            npc->bloodAlcohol = c.alcohol;
            npc->hasPatrolPath = 1;
            MWSpeechStimulus::gRecords.RemoveAll();
            // The roll is the draw modulo 100. A draw of 12345, for example, gives 45, which wins
            // against 70 but loses against 8.
            const bool expected = FirstDraw(seed) % 100 < c.chance;
            const bool picked = npc->PickIdleActivity();
            // The roll empties the accumulator whether it wins or loses, so this vote cannot weigh
            // on the next decision.
            EXPECT_EQ(AI::gVote.weight, 0) << "the roll took its vote";
            if (expected) {
                ++siestas;
                EXPECT_TRUE(picked);
                EXPECT_EQ(npc->siestaPoint, At(points, 1));
                EXPECT_EQ(At(points, 1)->occupied, 1);
                EXPECT_EQ(npc->state, 1);
                EXPECT_EQ(npc->behaviourCode, 7);
                EXPECT_EQ(npc->visionMode, 13);
                EXPECT_EQ(npc->currentPhrase, 42);
                // Freed again for the next seed; if it stayed occupied, the following winner would
                // have to take the point at 400.
                At(points, 1)->occupied = 0;
            } else {
                // A lost roll only rules out the siesta. The villain may still pick the random
                // idle action, so the returned value is not checked.
                EXPECT_NE(npc->behaviourCode, 7);
            }
        }
    }
    // There are 24 rolls in all. Both bounds together make sure that the seeds produced at least
    // one win and one loss, so neither branch went untested.
    EXPECT_GT(siestas, 0);
    EXPECT_LT(siestas, 24);
}

TEST_F(ArtificialMalignityTest, WithoutAFreeSiestaPointTheDrunkFallsThroughToTheRandomIdleAction)
{
    // A seed whose first draw wins the siesta roll: with no point the next draw decides.
    uint32_t seed = 1;
    while (FirstDraw(seed) % 100 >= 70) ++seed;
    auto* npc = Guard();
    npc->bloodAlcohol = 100;
    npc->hasPatrolPath = 1;
    ShellSeedRandom(seed);
    // This throws away the draw the siesta roll will use, so the next line sees the one that
    // decides the idle action.
    ShellRand();
    // The low byte of the draw is held against the alcohol itself: a byte of 80 is below 100 and
    // the villain acts, while 160 is not and he stays as he was.
    const bool act = (ShellRand() & 0xFF) < 100;
    ShellSeedRandom(seed);
    EXPECT_EQ(npc->PickIdleActivity(), act);
    EXPECT_EQ(npc->siestaPoint, nullptr);
    EXPECT_EQ(npc->behaviourCode, act ? 138 : 128);
}

TEST_F(ArtificialMalignityTest, TheRandomIdleActionFollowsTheAlcoholAndNeverTheMounted)
{
    // Any actor will do, since only the fact that the villain has a horse matters here.
    MWElement* horse = NewActor(); // it stands for the horse ridden
    int actions = 0;
    // Seeds apart: the first draws of neighbouring seeds lie close together.
    for (uint32_t seed = 1; seed < 4000; seed += 97) {
        for (bool mounted : {false, true}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", mounted " << mounted);
            auto* npc = Guard();
            npc->bloodAlcohol = 30;
            npc->hasPatrolPath = 1;
            npc->vision.lookState = 2;
            if (mounted) npc->horse = horse;
            // At alcohol 30 no siesta roll is made, so the very first draw already decides. Its
            // low byte has to be below 30, which is true for about one draw in nine.
            const bool expected = !mounted && (FirstDraw(seed) & 0xFF) < 30;
            const size_t before = SequenceCount();
            // The previous pass left its vote in the accumulator; without this the weight would
            // come out as 2.
            AI::gVote = {};
            EXPECT_EQ(npc->PickIdleActivity(), expected);
            // Below the siesta's alcohol the drink's vote is cast and stays for the next roll.
            EXPECT_EQ(AI::gVote.weight, 1);
            EXPECT_EQ(AI::gVote.sum, 30);
            if (expected) {
                ++actions;
                EXPECT_EQ(LastStep(), std::make_pair(160, 185));
                EXPECT_EQ(npc->state, 2);
                EXPECT_EQ(npc->behaviourCode, 138);
                EXPECT_EQ(npc->vision.lookState, 0);
                EXPECT_EQ(npc->reactionTimerOn, 1);
                // The reaction timer is set 50 ticks ahead, which is tick 550 on this fixture's
                // clock.
                EXPECT_EQ(npc->reactionDeadline, engine->tickCounter + 50);
            } else {
                EXPECT_EQ(SequenceCount(), before);
                EXPECT_EQ(npc->behaviourCode, 128);
            }
            npc->horse = nullptr;
        }
    }
    EXPECT_GT(actions, 0);
}

// With alcohol at 0 no draw can fall below the limit, so no seed has to be set here for the result
// to be certain.
TEST_F(ArtificialMalignityTest, ASoberNPCWithoutBreaksPicksNothing)
{
    auto* npc = Guard();
    const size_t before = SequenceCount();
    EXPECT_FALSE(npc->PickIdleActivity());
    EXPECT_EQ(SequenceCount(), before);
    EXPECT_EQ(npc->behaviourCode, 128);
}

// ---------------------------------------------------------------------------------------------
// Looks, tension, level start and lists.

TEST_F(ArtificialMalignityTest, LookingAtAPointIsAGlanceOf20TicksWithOrWithoutAWalkableArea)
{
    auto* npc = Guard();
    npc->vision.lookState = 2;
    npc->LookAt(VCGeoPoint2D(160, 100));
    EXPECT_EQ(npc->glanceTimerOn, 1);
    EXPECT_EQ(npc->glanceDeadline, engine->tickCounter + 20);
    // The look state in force is put aside in savedVision before 9 replaces it, so the earlier 2
    // is not lost.
    EXPECT_EQ(npc->vision.lookState, 9);
    EXPECT_EQ(npc->savedVision.lookState, 2);
    // The reminder level starts at 1; a look does not lower one already running.
    EXPECT_EQ(npc->daze, 1);
    // Off the level there is no area: the look still happens.
    auto* other = Guard(200, 100);
    other->daze = 40;
    // A point far outside the level makes the lookup of an area come up empty, which must not stop
    // the glance.
    other->LookAt(VCGeoPoint2D(-5000, -5000));
    EXPECT_EQ(other->glanceTimerOn, 1);
    EXPECT_EQ(other->daze, 40);
}

TEST_F(ArtificialMalignityTest, TensionRisesToAtMost100)
{
    auto* npc = Guard();
    npc->tension = 60;
    npc->RaiseTension(25);
    EXPECT_EQ(npc->tension, 85);
    // 85 and 25 make 110, which is cut to 100.
    npc->RaiseTension(25);
    EXPECT_EQ(npc->tension, 100);
    // The sum of 355 has to be formed in more than eight bits: in a byte it would wrap to 99, slip
    // under the limit and lower the tension.
    npc->RaiseTension(255);
    EXPECT_EQ(npc->tension, 100);
}

// Every field starts with a value the reset would not produce, so a field that was skipped shows
// up. Tension goes to the floor in attributes[5] and not to zero, and both health records take the
// current health.
TEST_F(ArtificialMalignityTest, TheLevelStartClearsTheCountersAndTakesTheProfilesFloorAndHealth)
{
    auto* npc = Guard();
    npc->attributes[5] = 35;
    npc->health = 80;
    npc->suspicion.fill(9);
    npc->stress = 70;
    npc->smoothedStress = 60;
    npc->tension = 90;
    npc->checkedActors.AddTail(npc);
    npc->StartLevelForNPC();
    EXPECT_EQ(npc->suspicion, (std::array<uint8_t, 8>{}));
    EXPECT_EQ(npc->stress, 0);
    EXPECT_EQ(npc->smoothedStress, 0);
    EXPECT_EQ(npc->tension, 35);
    EXPECT_EQ(npc->healthSeen, 80);
    EXPECT_EQ(npc->healthAtStart, 80);
    EXPECT_EQ(npc->combatDecisionWord, 50);
    EXPECT_TRUE(npc->checkedActors.IsEmpty());
}

TEST_F(ArtificialMalignityTest, ForgettingAnEnemyTakesEveryEntryOfItAndNoOther)
{
    auto* npc = Guard();
    auto* a = Guard(200, 100);
    auto* b = Guard(300, 100);
    // The order is chosen to catch faulty removal: one entry to remove stands at the head and two
    // stand side by side, where a loop that steps on after each removal would miss the second.
    for (MWElement* e : std::vector<MWElement*>{a, b, a, a, b}) npc->knownTargets.AddTail(e);
    npc->ForgetEnemy(a);
    ASSERT_EQ(npc->knownTargets.GetCount(), 2u);
    EXPECT_EQ(*npc->knownTargets.GetAt(0), b);
    EXPECT_EQ(*npc->knownTargets.GetAt(1), b);
    // Forgetting an enemy that is no longer listed changes nothing.
    npc->ForgetEnemy(a);
    EXPECT_EQ(npc->knownTargets.GetCount(), 2u);
}

// Three kinds of removal are covered: the first route point, whose location is owned and deleted,
// the last entry of a list of plain numbers, and a list of lists that is freed on all its levels.
TEST_F(ArtificialMalignityTest, TheListOperationsDeleteOnlyWhatTheListOwns)
{
    // Run under the leak checker.
    auto* npc = Guard();
    for (float x : {10.0f, 20.0f}) {
        auto* place = new MWLocation;
        place->x = x;
        npc->routePoints.AddTail(place);
    }
    npc->DeleteFirstRoutePoint();
    ASSERT_EQ(npc->routePoints.GetCount(), 1u);
    EXPECT_EQ((*npc->routePoints.GetAt(0))->x, 20.0f);
    npc->DeleteFirstRoutePoint();
    npc->DeleteFirstRoutePoint(); // empty: nothing
    EXPECT_TRUE(npc->routePoints.IsEmpty());

    npc->lookDirections.AddTail(3);
    npc->lookDirections.AddTail(7);
    Hostile::RemoveTail(npc->lookDirections);
    ASSERT_EQ(npc->lookDirections.GetCount(), 1u);
    EXPECT_EQ(*npc->lookDirections.GetAt(0), 3);
    Hostile::RemoveTail(npc->lookDirections);
    // The list is already empty at this point, and the call must accept that.
    Hostile::RemoveTail(npc->lookDirections);
    EXPECT_TRUE(npc->lookDirections.IsEmpty());

    CursorList<CursorList<MWLocation*>*> lists;
    // The inner lists hold one, two and three locations, so six locations and three lists have to
    // be freed.
    for (int i = 0; i < 3; ++i) {
        auto* list = new CursorList<MWLocation*>;
        for (int j = 0; j <= i; ++j) list->AddTail(new MWLocation);
        lists.AddTail(list);
    }
    // A null entry among the lists has to be passed over without being read.
    lists.AddTail(nullptr);
    // The outer list is a local, so only its contents are deleted; it must end up empty so that no
    // freed pointer stays in it.
    Hostile::DeleteListOfLists(lists);
    EXPECT_TRUE(lists.IsEmpty());
}

TEST_F(ArtificialMalignityTest, LeavingABuildingCountsTheNPCOutsideAndClearsItsRank)
{
    auto* npc = Guard();
    npc->buildingRank = 4;
    // With 1 neither field changes: the rank of 4 stays and the villain is not counted outside.
    // Only the 0 that follows marks him as outside and takes his rank away.
    npc->OnBuildingTransition(1);
    EXPECT_EQ(npc->outsideFlag, 0);
    EXPECT_EQ(npc->buildingRank, 4);
    npc->OnBuildingTransition(0);
    EXPECT_EQ(npc->outsideFlag, 1);
    EXPECT_EQ(npc->buildingRank, 0);
}

TEST_F(ArtificialMalignityTest, EventsPassTheBasesFrontWhichQueuesThemWhileLocked)
{
    auto* npc = Guard();
    npc->LockAI(true);
    // The answer is true although the event has only been put in the queue, so a caller cannot
    // tell from it whether the event was acted on yet.
    EXPECT_TRUE(npc->HandleEvent(MWAIEvent::Bare(8)));
    EXPECT_EQ(npc->eventQueue.GetCount(), 1u);
}
