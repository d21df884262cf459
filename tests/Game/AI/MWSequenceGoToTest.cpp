// The go-to builder: golden step lists for walks within a sector, through doors and passages,
// out of buildings, into lifts and door sectors, for Parson at a locked door and for riders who
// dismount once; and the failures that leave the steps built so far.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AI/MWSequence.h"
#include "AI/MWStepCommands.h"
#include "support/AI/GoToLevelSupport.h"
#include "support/TestElement.h"

namespace {

using Steps = std::vector<std::string>;

// Builds walks on small levels of named sectors and doors and compares the resulting steps, as
// text, with the expected lists. A test lays out sectors, doors and walls, calls Finish on the
// level, and then has Build run BuildGoTo for the walker; the level turns each step into a line
// using the names it knows. Crossing a door on foot from open ground takes four steps: go to the
// near point, check it, pass, check the far point. The Rider fixture reuses all this with a horse
// under the walker, which adds dismounting.
class GoTo : public ::testing::Test {
protected:
    void SetUp() override
    {
        walker = MakeWalker();
        // Steps are described through this table of names, so the actor must be entered for the
        // check steps to read t:walker.
        level.names[walker.get()] = "walker";
    }

    // Filled from the front in declaration order, so a test may stop after the fields it cares
    // about. The default amount shows as n7 on the final go-to step.
    struct Walk {
        VCGeoPoint2D from;
        MWSector* fromSector = nullptr;
        VCGeoPoint2D to;
        MWSector* toSector = nullptr;
        int32_t style = MWActionCode::kWalk;
        MWElement* target = nullptr;
        float amount = 7.0f;
        uint8_t approachFlag = 1;
        // With 1, the start check is dropped if the destination lies in the start sector.
        uint8_t checkStartOnlyElsewhere = 0;
        uint16_t firstIndex = 0;
    };

    // Builds the walk into a fresh sequence; the answer, the steps and the counter after.
    Steps Build(const Walk& w, bool* answer = nullptr, uint16_t* counterAfter = nullptr)
    {
        // Kept in a member so a test can look at the steps themselves after the call; the next
        // Build destroys them.
        sequence = std::make_unique<MWSequence>();
        // The builder takes the index of its first step from this counter and leaves it one past
        // the last, so further steps can be numbered from there.
        uint16_t counter = w.firstIndex;
        const bool built = sequence->BuildGoTo(&counter, walker.get(), w.style, w.from,
                                               w.fromSector, 0, w.to, w.toSector, 0, w.target,
                                               w.amount, w.approachFlag, w.checkStartOnlyElsewhere);
        if (answer != nullptr) *answer = built;
        if (counterAfter != nullptr) *counterAfter = counter;
        Steps out;
        for (const auto& step : sequence->elements) out.push_back(level.Describe(*step));
        return out;
    }

    GoToLevel level;
    std::unique_ptr<MWElementActorHuman> walker;
    std::unique_ptr<MWSequence> sequence;
};

// The start check of a walk out of `sector` (index i).
std::string StartCheck(int i, const std::string& sector)
{
    // A start check names the sector the actor should be in and the actor himself; it has no
    // point, which separates it from the checks at doors.
    return "2 #" + std::to_string(i) + " a0/0 n0 f0/0 (0,0) v0 c-1 s:" + sector + " r:- t:walker";
}

TEST_F(GoTo, WithinTheStartSectorTheCheckIsLeftOutOnlyWhenAsked)
{
    MWSectorMotionArea* yard = level.Area("yard");
    level.Finish();
    // Counting starts at 5. Without the check there is one step, number 5, and the counter ends at
    // 6; with it the go-to moves to number 6 and the counter ends at 7.
    for (uint8_t leaveOut : {1, 0}) {
        bool answer = false;
        uint16_t after = 0;
        const Steps steps = Build(
            {{10, 10}, yard, {50, 60}, yard, 3, nullptr, 7.0f, 1, leaveOut, 5}, &answer, &after);
        Steps expected{"23 #6 a3/0 n7 f0/1 (50,60) v0 c-1 s:- r:- t:-"};
        if (leaveOut == 0) {
            expected.insert(expected.begin(), StartCheck(5, "yard"));
        } else {
            expected[0] = "23 #5 a3/0 n7 f0/1 (50,60) v0 c-1 s:- r:- t:-";
        }
        EXPECT_TRUE(answer);
        EXPECT_EQ(steps, expected) << int(leaveOut);
        EXPECT_EQ(after, 5 + expected.size());
    }
}

TEST_F(GoTo, OneDoorBetweenOpenSectorsIsApproachedPassedAndCheckedFromEitherSide)
{
    MWSectorMotionArea* yard = level.Area("yard");
    MWSectorMotionArea* street = level.Area("street");
    // A door is given as side A with its point, then side B with its point. The near point is the
    // one on the side the walk comes from, so it is (100,100) from the yard and (120,100) from the
    // street.
    level.Door("d0", yard, {100, 100}, street, {120, 100});
    level.Finish();
    TestElement hitch;
    level.names[&hitch] = "hitch";

    // The target goes along on both go-to steps, while the checks name the walker. The amount and
    // the second flag appear on the last go-to alone; the one leading to the door has n0 and f1/0.
    EXPECT_EQ(Build({{50, 100}, yard, {300, 100}, street, 3, &hitch}),
              (Steps{StartCheck(0, "yard"), "23 #1 a3/0 n0 f1/0 (100,100) v0 c-1 s:- r:- t:hitch",
                     "2 #2 a0/0 n0 f0/0 (100,100) v10 c-1 s:- r:- t:walker",
                     "22 #3 a3/185 n0 f0/0 (0,0) v0 c-1 s:- r:d0 t:-",
                     "2 #4 a0/0 n0 f0/0 (120,100) v10 c-1 s:- r:- t:walker",
                     "23 #5 a3/0 n7 f0/1 (300,100) v0 c-1 s:- r:- t:hitch"}));
    // Back the other way the door is entered by its second side.
    EXPECT_EQ(Build({{300, 100}, street, {50, 100}, yard, 5}),
              (Steps{StartCheck(0, "street"), "23 #1 a5/0 n0 f1/0 (120,100) v0 c-1 s:- r:- t:-",
                     "2 #2 a0/0 n0 f0/0 (120,100) v10 c-1 s:- r:- t:walker",
                     "22 #3 a5/185 n0 f0/0 (0,0) v0 c-1 s:- r:d0 t:-",
                     "2 #4 a0/0 n0 f0/0 (100,100) v10 c-1 s:- r:- t:walker",
                     "23 #5 a5/0 n7 f0/1 (50,100) v0 c-1 s:- r:- t:-"}));
}

TEST_F(GoTo, PassageStepsTakePlainWalkOrRunForThePassageStyles)
{
    MWSectorMotionArea* yard = level.Area("yard");
    MWSectorMotionArea* street = level.Area("street");
    level.Door("d0", yard, {100, 100}, street, {120, 100});
    level.Finish();
    struct Case {
        int32_t style, passage;
    };
    // The go-to steps 1 and 5 keep the requested style, but the passage in step 3 turns 240 into 3
    // and 241 into 5. Styles 9 and 197 show that others pass through unchanged.
    for (Case c : {Case{240, 3}, Case{241, 5}, Case{9, 9}, Case{197, 197}}) {
        Build({{50, 100}, yard, {300, 100}, street, c.style});
        ASSERT_EQ(sequence->GetElementCount(), 6u);
        for (int i : {1, 5}) EXPECT_EQ(sequence->elements[i]->actionCode, c.style) << c.style;
        EXPECT_EQ(sequence->elements[3]->actionCode, c.passage) << c.style;
    }
}

TEST_F(GoTo, OutOfBuildingsTheActorTurnsToEachDoorAndIdlesBeforeTheSecond)
{
    MWSectorMotionArea* house = level.Area("house", MWSectorBuilding::kKind);
    MWSectorMotionArea* shed = level.Area("shed", MWSectorBuilding::kKind);
    MWSectorMotionArea* yard = level.Area("yard");
    // Building doors have the building on side B.
    level.Door("d0", shed, {120, 100}, house, {100, 100}, MWConnection::kKindBuilding);
    level.Door("d1", yard, {220, 200}, shed, {220, 180}, MWConnection::kKindBuilding);
    level.Finish();

    // Indoors a turn (28) takes the place of the go-to and check before a door. It carries 4 for
    // the door crossed towards larger x and 8 for the one crossed towards larger y. The idle step
    // with count 50 stands before the second turn but not before the first.
    EXPECT_EQ(Build({{50, 100}, house, {300, 300}, yard}),
              (Steps{StartCheck(0, "house"), "28 #1 a0/0 n0 f0/0 (100,100) v4 c-1 s:house r:- t:-",
                     "22 #2 a3/185 n0 f0/0 (0,0) v0 c-1 s:- r:d0 t:-",
                     "2 #3 a0/0 n0 f0/0 (120,100) v10 c-1 s:- r:- t:walker",
                     "27 #4 a185/0 n0 f0/0 (0,0) v0 c50 s:- r:- t:-",
                     "28 #5 a0/0 n0 f0/0 (220,180) v8 c-1 s:shed r:- t:-",
                     "22 #6 a3/185 n0 f0/0 (0,0) v0 c-1 s:- r:d1 t:-",
                     "2 #7 a0/0 n0 f0/0 (220,200) v10 c-1 s:- r:- t:walker",
                     "23 #8 a3/0 n7 f0/1 (300,300) v0 c-1 s:- r:- t:-"}));
    // Into a building the walk ends at the door's check: inside, nobody walks.
    EXPECT_EQ(Build({{300, 300}, yard, {50, 100}, house}).back(),
              "2 #8 a0/0 n0 f0/0 (100,100) v10 c-1 s:- r:- t:walker");
}

TEST_F(GoTo, ThreeDoorsAreCrossedInRouteOrder)
{
    MWSectorMotionArea* a = level.Area("a");
    MWSectorMotionArea* b = level.Area("b");
    MWSectorMotionArea* c = level.Area("c");
    MWSectorMotionArea* d = level.Area("d");
    level.Door("d0", a, {100, 100}, b, {120, 100});
    level.Door("d1", b, {200, 100}, c, {220, 100});
    // Side A is the destination d, so the walk enters from side B: its near point is (300,100) and
    // its far point (320,100).
    level.Door("d2", d, {320, 100}, c, {300, 100});
    level.Finish();
    bool answer = false;
    uint16_t after = 0;
    const Steps steps = Build({{50, 100}, a, {400, 100}, d}, &answer, &after);
    EXPECT_TRUE(answer);
    // The start check, four steps a door, the final go-to.
    ASSERT_EQ(steps.size(), 1u + 3u * 4u + 1u);
    // The counter started at 0, so it must equal the number of steps, 14.
    EXPECT_EQ(after, steps.size());
    const char* passages[] = {"22 #3 a3/185 n0 f0/0 (0,0) v0 c-1 s:- r:d0 t:-",
                              "22 #7 a3/185 n0 f0/0 (0,0) v0 c-1 s:- r:d1 t:-",
                              "22 #11 a3/185 n0 f0/0 (0,0) v0 c-1 s:- r:d2 t:-"};
    // Step 0 is the start check and each door takes four steps with the passage third, which puts
    // the passages at 3, 7 and 11.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(steps[3 + 4 * i], passages[i]);
    // d2 is entered by its second side.
    EXPECT_EQ(steps[9], "23 #9 a3/0 n0 f1/0 (300,100) v0 c-1 s:- r:- t:-");
    EXPECT_EQ(steps[12], "2 #12 a0/0 n0 f0/0 (320,100) v10 c-1 s:- r:- t:walker");
    EXPECT_EQ(steps[13], "23 #13 a3/0 n7 f0/1 (400,100) v0 c-1 s:- r:- t:-");
}

TEST_F(GoTo, ParsonPicksALockedDoorInOneStepAndPlansNothingBehindIt)
{
    MWSectorMotionArea* yard = level.Area("yard");
    MWSectorMotionArea* hall = level.Area("hall");
    MWSectorMotionArea* street = level.Area("street");
    level.Door("d0", yard, {100, 100}, hall, {120, 100});
    MWConnection* locked = level.Door("d1", hall, {200, 100}, street, {220, 100});
    // Both flags are needed for this case: the door is shut to players, and it can be picked.
    locked->lockedForPlayers = 1;
    locked->lockPickable = 1;
    level.Finish();
    // The walker is turned into Parson by changing his kind; the rest of the setup is the same as
    // for the other walks.
    walker->kind = MWElementKind::kParson;
    bool answer = false;
    const Steps steps = Build({{50, 100}, yard, {300, 100}, street}, &answer, nullptr);
    // The builder reports success although the steps stop at the locked door and never reach the
    // street.
    EXPECT_TRUE(answer);
    // One start check, four steps for d0, then go-to, check and pick at d1. The pick replaces the
    // passage, and neither a far check nor a final go-to follows.
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[3], "22 #3 a3/185 n0 f0/0 (0,0) v0 c-1 s:- r:d0 t:-");
    EXPECT_EQ(steps[5], "23 #5 a3/0 n0 f1/0 (200,100) v0 c-1 s:- r:- t:-");
    EXPECT_EQ(steps.back(), "10 #7 a57/185 n0 f0/0 (0,0) v0 c-1 s:- r:d1 t:-");
    // Unlocked, the same walk goes on to the destination.
    locked->lockedForPlayers = 0;
    // Without the lock the count is 1 + 4 + 4 + 1 = 10.
    EXPECT_EQ(Build({{50, 100}, yard, {300, 100}, street}).size(), 10u);
}

TEST_F(GoTo, ALiftAwaitingACallIsCalledBeforeThePassage)
{
    MWSectorMotionArea* yard = level.Area("yard");
    // The cast relies on the level creating a lift for this kind.
    auto* cabin = static_cast<MWSectorLift*>(level.Area("cabin", MWSectorLift::kKind));
    level.Door("g", yard, {100, 100}, cabin, {120, 100});
    level.Finish();
    // The type is changed after Finish and again between the two builds, so the builder has to
    // read it at the time of each call. Type 2 adds the call step, type 1 does not.
    cabin->liftType = 2;
    Steps steps = Build({{50, 100}, yard, {130, 110}, cabin});
    ASSERT_EQ(steps.size(), 7u);
    // The call names both the cabin and the door it is called to, and it comes after the check at
    // the near point.
    EXPECT_EQ(steps[3], "36 #3 a185/185 n0 f0/0 (0,0) v0 c-1 s:cabin r:g t:-");
    EXPECT_EQ(steps[4], "22 #4 a3/185 n0 f0/0 (0,0) v0 c-1 s:- r:g t:-");
    cabin->liftType = 1;
    steps = Build({{50, 100}, yard, {130, 110}, cabin});
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[3], "22 #3 a3/185 n0 f0/0 (0,0) v0 c-1 s:- r:g t:-");
}

TEST_F(GoTo, ADoorSectorDestinationIsRoutedByItsConnectionWithoutAFinalStep)
{
    MWSectorMotionArea* yard = level.Area("yard");
    MWSectorMotionArea* hall = level.Area("hall");
    MWSectorMotionArea* street = level.Area("street");
    level.Door("d0", yard, {100, 100}, hall, {120, 100});
    MWConnection* front = level.Door("d1", hall, {200, 100}, street, {220, 100});
    // A door sector stands for the connection itself, so the door has to exist first.
    MWSectorDoor* frontSector = level.DoorSector("front", front);
    level.Finish();
    bool answer = false;
    // The destination (210,100) lies between the two sides of d1. The route crosses that door
    // completely and ends with the check on the street side.
    const Steps steps = Build({{50, 100}, yard, {210, 100}, frontSector}, &answer, nullptr);
    EXPECT_TRUE(answer);
    // One start check and four steps for each of two doors; a final go-to would make it ten.
    ASSERT_EQ(steps.size(), 9u);
    EXPECT_EQ(steps[7], "22 #7 a3/185 n0 f0/0 (0,0) v0 c-1 s:- r:d1 t:-");
    EXPECT_EQ(steps.back(), "2 #8 a0/0 n0 f0/0 (220,100) v10 c-1 s:- r:- t:walker");
}

TEST_F(GoTo, NoRouteAnswersFalseAndKeepsTheStartCheck)
{
    MWSectorMotionArea* yard = level.Area("yard");
    // No door leads to this sector, so no route to it exists.
    MWSectorMotionArea* island = level.Area("island");
    level.Finish();
    // Starts as true so that the check below shows the builder's own answer and not the initial
    // value.
    bool answer = true;
    EXPECT_EQ(Build({{50, 100}, yard, {300, 100}, island}, &answer, nullptr),
              (Steps{StartCheck(0, "yard")}));
    EXPECT_FALSE(answer);
}

TEST_F(GoTo, AnActorInADoorStartsFromTheSideItStandsOn)
{
    MWSectorMotionArea* yard = level.Area("yard");
    MWSectorMotionArea* street = level.Area("street");
    MWConnection* d0 = level.Door("d0", yard, {100, 100}, street, {120, 100});
    level.Finish();
    walker->sprite->transitConnection = d0;
    // Side 1 is side B of the door, the street. It overrides the yard passed as the start sector,
    // so the start check names the street and no door is crossed.
    walker->sprite->transitSide = 1;
    // Standing on the street side, a walk to the street needs no door.
    EXPECT_EQ(Build({{0, 0}, yard, {300, 100}, street}),
              (Steps{StartCheck(0, "street"), "23 #1 a3/0 n7 f0/1 (300,100) v0 c-1 s:- r:- t:-"}));
    walker->sprite->transitSide = 0;
    // Now the actor counts as standing in the yard although the street is passed in. Six steps
    // mean one door was crossed: 1 + 4 + 1.
    EXPECT_EQ(Build({{0, 0}, street, {300, 100}, street}).size(), 6u);
}

// ---- Riders

class Rider : public GoTo {
protected:
    void SetUp() override
    {
        // The base setup must run first, because the horse is made for the walker it creates.
        GoTo::SetUp();
        horse = MakeHorseFor(*walker);
    }
    // Declared in the derived fixture, so the horse is destroyed before its rider.
    std::unique_ptr<MWElementActorHorse> horse;
};

TEST_F(Rider, RidesThroughPassagesAndGatesAndDismountsBeforeADoor)
{
    struct Case {
        uint32_t kind;
        bool dismounts;
    };
    for (Case c : {Case{MWConnection::kKindDefault, false}, Case{MWConnection::kKindBuilding, true},
                   Case{MWConnection::kKindGate, false}}) {
        // The door kind differs per case, so each case lays out its own level. Build always
        // describes steps with the fixture's level, which is why BuildGoTo is called directly
        // here.
        GoToLevel fresh;
        fresh.names[walker.get()] = "walker";
        MWSectorMotionArea* yard = fresh.Area("yard");
        MWSectorMotionArea* street = fresh.Area("street");
        fresh.Door("d0", yard, {100, 100}, street, {120, 100}, c.kind);
        fresh.Finish();
        sequence = std::make_unique<MWSequence>();
        uint16_t counter = 0;
        // The approach flag is passed as 1 but all go-to steps of the rider show f0/0, including
        // those after he has dismounted.
        ASSERT_TRUE(sequence->BuildGoTo(&counter, walker.get(), 5, {50, 100}, yard, 0, {300, 100},
                                        street, 0, nullptr, 7.0f, 1, 0));
        Steps steps;
        for (const auto& step : sequence->elements) steps.push_back(fresh.Describe(*step));
        // Dismounting adds two steps to the usual six: a ride to a free place near the door with
        // amount 30, then the dismount. The go-to to the door's near point follows on foot with
        // amount 0.
        if (c.dismounts) {
            // The horse's body (40 x 20) stands clear at the door's near point.
            EXPECT_EQ(steps, (Steps{StartCheck(0, "yard"),
                                    "23 #1 a5/0 n30 f0/0 (100,100) v0 c-1 s:- r:- t:-",
                                    "52 #2 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-",
                                    "23 #3 a5/0 n0 f0/0 (100,100) v0 c-1 s:- r:- t:-",
                                    "2 #4 a0/0 n0 f0/0 (100,100) v10 c-1 s:- r:- t:walker",
                                    "22 #5 a5/185 n0 f0/0 (0,0) v0 c-1 s:- r:d0 t:-",
                                    "2 #6 a0/0 n0 f0/0 (120,100) v10 c-1 s:- r:- t:walker",
                                    "23 #7 a5/0 n7 f0/0 (300,100) v0 c-1 s:- r:- t:-"}))
                << c.kind;
        } else {
            // Riding through: the rider's go-to steps carry no approach flag.
            EXPECT_EQ(steps, (Steps{StartCheck(0, "yard"),
                                    "23 #1 a5/0 n0 f0/0 (100,100) v0 c-1 s:- r:- t:-",
                                    "2 #2 a0/0 n0 f0/0 (100,100) v10 c-1 s:- r:- t:walker",
                                    "22 #3 a5/185 n0 f0/0 (0,0) v0 c-1 s:- r:d0 t:-",
                                    "2 #4 a0/0 n0 f0/0 (120,100) v10 c-1 s:- r:- t:walker",
                                    "23 #5 a5/0 n7 f0/0 (300,100) v0 c-1 s:- r:- t:-"}))
                << c.kind;
        }
    }
}

TEST_F(Rider, DismountsOnceAtAFreePlaceNearTheTarget)
{
    MWSectorMotionArea* yard = level.Area("yard");
    // A wall just left of the target: the horse's body is pushed off it to the right.
    level.Wall({200, 50}, {200, 150});
    level.Finish();
    MWElementActorHuman stranger;
    level.names[&stranger] = "stranger";
    stranger.sprite->SetPosition({205, 100});
    bool answer = false;
    // The start check is left out because the destination is in the start sector and the last
    // argument is 1, so the ride to the free place is step 0.
    const Steps steps =
        Build({{50, 100}, yard, {205, 100}, yard, 3, &stranger, 12.0f, 1, 1}, &answer, nullptr);
    EXPECT_TRUE(answer);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1], "52 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-");
    EXPECT_EQ(steps[2], "23 #2 a3/0 n12 f0/0 (205,100) v0 c-1 s:- r:- t:stranger");
    ASSERT_EQ(sequence->elements[0]->command, MWStepCommand::kGoTo);
    // The ride to the dismount place uses its own amount of 30. The requested 12 goes to the walk
    // to the stranger after the dismount.
    EXPECT_EQ(sequence->elements[0]->amount, 30.0f);
    // The horse is 40 long, so its centre must be at least 20 to the right of the wall: 200 + 20 =
    // 220. The y of the target is kept.
    EXPECT_GE(sequence->elements[0]->point.x, 220.0f); // the body's left edge clear of x = 200
    EXPECT_EQ(sequence->elements[0]->point.y, 100.0f);
    // Without a target the rider rides to the destination.
    EXPECT_EQ(Build({{50, 100}, yard, {205, 100}, yard, 3, nullptr, 12.0f, 1, 1}),
              (Steps{"23 #0 a3/0 n12 f0/0 (205,100) v0 c-1 s:- r:- t:-"}));
}

TEST_F(Rider, DismountsOnlyOnceAndNearTheTargetOnlyWhileStillMounted)
{
    MWSectorMotionArea* yard = level.Area("yard");
    MWSectorMotionArea* hall = level.Area("hall");
    MWSectorMotionArea* street = level.Area("street");
    // Kept in a variable because its kind is changed between the walks below, and because the door
    // sector refers to it.
    MWConnection* d1 = level.Door("d1", hall, {200, 100}, street, {220, 100});
    level.Door("d0", yard, {100, 100}, hall, {120, 100}, MWConnection::kKindBuilding);
    MWSectorDoor* front = level.DoorSector("front", d1);
    level.Finish();
    MWElementActorHuman stranger;
    level.names[&stranger] = "stranger";
    stranger.sprite->SetPosition({400, 100});

    // Two doors a horse cannot pass: one dismount, before the first; then on foot to the
    // stranger, with no second dismount near him.
    d1->kind = MWConnection::kKindBuilding;
    Steps steps = Build({{50, 100}, yard, {400, 100}, street, 3, &stranger, 12.0f});
    // Twelve steps: the start check, six for d0 with the dismount, four for d1 on foot and the
    // final go-to. The requested amount of 12 appears on the last one alone.
    EXPECT_EQ(steps, (Steps{StartCheck(0, "yard"),
                            "23 #1 a3/0 n30 f0/0 (100,100) v0 c-1 s:- r:- t:stranger",
                            "52 #2 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-",
                            "23 #3 a3/0 n0 f0/0 (100,100) v0 c-1 s:- r:- t:stranger",
                            "2 #4 a0/0 n0 f0/0 (100,100) v10 c-1 s:- r:- t:walker",
                            "22 #5 a3/185 n0 f0/0 (0,0) v0 c-1 s:- r:d0 t:-",
                            "2 #6 a0/0 n0 f0/0 (120,100) v10 c-1 s:- r:- t:walker",
                            "23 #7 a3/0 n0 f0/0 (200,100) v0 c-1 s:- r:- t:stranger",
                            "2 #8 a0/0 n0 f0/0 (200,100) v10 c-1 s:- r:- t:walker",
                            "22 #9 a3/185 n0 f0/0 (0,0) v0 c-1 s:- r:d1 t:-",
                            "2 #10 a0/0 n0 f0/0 (220,100) v10 c-1 s:- r:- t:walker",
                            "23 #11 a3/0 n12 f0/0 (400,100) v0 c-1 s:- r:- t:stranger"}));

    // Riding through the hall's passage, the rider dismounts near the stranger instead.
    d1->kind = MWConnection::kKindDefault;
    steps = Build({{150, 100}, hall, {400, 100}, street, 3, &stranger, 12.0f});
    // One start check, four steps for d1, then ride, dismount and walk. No wall is near the
    // stranger, so the place to dismount is his own position (400,100).
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[5], "23 #5 a3/0 n30 f0/0 (400,100) v0 c-1 s:- r:- t:stranger");
    EXPECT_EQ(steps[6], "52 #6 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-");
    EXPECT_EQ(steps[7], "23 #7 a3/0 n12 f0/0 (400,100) v0 c-1 s:- r:- t:stranger");

    // To a door by its sector: the route ends at the door's far check, still mounted.
    steps = Build({{150, 100}, hall, {210, 100}, front, 3, &stranger});
    EXPECT_EQ(steps.back(), "2 #4 a0/0 n0 f0/0 (220,100) v10 c-1 s:- r:- t:walker");
}

TEST_F(Rider, AFailedDismountAnswersFalseAndKeepsTheStepsBuilt)
{
    MWSectorMotionArea* yard = level.Area("yard");
    MWSectorMotionArea* hall = level.Area("hall");
    MWSectorMotionArea* house = level.Area("house");
    // This passage can be ridden through, so its four steps are already in the sequence when the
    // dismount before d1 fails.
    level.Door("d0", yard, {100, 100}, hall, {120, 100});
    level.Door("d1", hall, {200, 100}, house, {220, 100}, MWConnection::kKindBuilding);
    // Two walls facing each other 10 units apart round d1's near point: no room for a horse.
    level.Wall({195, 50}, {195, 150});
    // The ends are given in the opposite order to the first wall's, which makes this one face
    // left. The gap of 10 is narrower than the horse's shorter side of 20.
    level.Wall({205, 150}, {205, 50});
    level.Finish();
    bool answer = true;
    const Steps steps = Build({{50, 100}, yard, {300, 100}, house}, &answer, nullptr);
    EXPECT_FALSE(answer);
    // The start check and the four steps for d0 remain; the failed dismount leaves no partial step
    // for d1 behind.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[3], "22 #3 a3/185 n0 f0/0 (0,0) v0 c-1 s:- r:d0 t:-");
    EXPECT_EQ(steps[4], "2 #4 a0/0 n0 f0/0 (120,100) v10 c-1 s:- r:- t:walker");
}

} // namespace
