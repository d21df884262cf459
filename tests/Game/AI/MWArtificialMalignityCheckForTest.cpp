// The guard's waypoint checks of a comrade on the shared hostile level: the look over at the
// comrade's way or post (its points, rounds and step), the wait until the comrade reaches a
// waypoint, and the comrades the command cannot use.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "World/MWFastFindGrid.h"
#include "support/AI/HostileTestSupport.h"
#include "support/World/GridTestSupport.h"

using namespace hostiletest;

namespace {

constexpr uint16_t kLookOnlyWaypoint = 0xFFFF;

class HostileCheckForTest : public HostileFixture {
protected:
    void SetUp() override
    {
        HostileFixture::SetUp();
        // Way 0: the guard's own; way 1: the comrade's, across the guard's view.
        Ways(
            {{{100, 300}, {100, 400}, {100, 500}, {150, 500}, {200, 500}, {250, 500}, {300, 500}},
             {{300, 200}, {300, 300}, {300, 420}, {400, 420}, {500, 420}, {600, 420}, {700, 420}}});
        guard = Guard(100, 300);
        comrade = Guard(300, 300);
        ListNPCs({guard, comrade});
        Walks(guard, 0, 0);
        Walks(comrade, 1, 0);
        Sighted(guard);
        // Facing along +x: the waypoints' lateral offsets are their y differences.
        guard->sprite->direction =
            static_cast<uint16_t>(VCGeoVector2D(1, 0).GetDirection16(1.0f) & 15);
        RestOfCommands(guard);
        reports.Clear();
    }
    void TearDown() override
    {
        guard->grid = &engine->grid;
        HostileFixture::TearDown();
    }
    // The look as a line: state, rounds, step, points, direction, partner and synch waypoint.
    std::string Look() const
    {
        char text[240];
        std::snprintf(text, sizeof text, "state %d/%d rounds %u step %u dir %u points",
                      guard->state, guard->behaviourCode, unsigned{guard->investigationKind},
                      unsigned{guard->lookStep}, unsigned{guard->lastLookDirection});
        std::string line = text;
        for (uint8_t i = 0; i < guard->lookPointCount; ++i) {
            std::snprintf(text, sizeof text, " (%g,%g)", double{guard->lookPoints[i].x},
                          double{guard->lookPoints[i].y});
            line += text;
        }
        line += guard->threeElements[2] == comrade ? " partner" : " alone";
        return line + " synch " + std::to_string(guard->synchWaypoint);
    }
    // The waypoint's commands went on when the wait after the check started.
    bool WentOn() const
    {
        return guard->state == 2 && guard->behaviourCode == 133 && guard->waypointWaitTimerOn != 0;
    }
    Gunman* guard = nullptr;
    Gunman* comrade = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The look.

TEST_F(HostileCheckForTest, TheLookTakesTheLeftmostMiddleAndRightmostVisibleWaypoints)
{
    guard->CheckFor(1, 25, kLookOnlyWaypoint);
    // Rounds 25: three look rounds of 8192 / 3.
    EXPECT_EQ(Look(), "state 4/116 rounds 3 step 2730 dir " +
                          std::to_string(VCGeoVector2D(200, -100).GetDirection16(1.0f) & 15) +
                          " points (300,200) (300,300) (300,420) alone synch 65535");
    EXPECT_EQ(guard->threeElements[1], comrade);
    EXPECT_EQ(guard->visionMode, 1);
    EXPECT_EQ(guard->reactionTimerOn, 1);
    EXPECT_EQ(guard->reactionDeadline - engine->tickCounter, 10u);
    EXPECT_EQ(ReportLines(), "");
}

TEST_F(HostileCheckForTest, TheRoundsGiveTheLookRoundsAndStepWithoutEverWrappingToNone)
{
    struct Case {
        uint16_t rounds;
        unsigned lookRounds, step;
    };
    for (const Case& c :
         {Case{0, 1, 8192}, Case{9, 1, 8192}, Case{25, 3, 2730}, Case{2540, 255, 32},
          Case{2550, 255, 32}, Case{2559, 255, 32}, Case{5110, 255, 32}, Case{65535, 255, 32}}) {
        guard->CheckFor(1, c.rounds, kLookOnlyWaypoint);
        EXPECT_EQ(guard->investigationKind, c.lookRounds) << c.rounds;
        EXPECT_EQ(guard->lookStep, c.step) << c.rounds;
    }
}

TEST_F(HostileCheckForTest, TheLookMakesItsRoundsBeforeTheComradeCountsAsMissing)
{
    // Rounds 25: three timer rounds of looking, then the comrade, never seen, is searched for
    // along his way.
    guard->CheckFor(1, 25, kLookOnlyWaypoint);
    for (int round = 0; round < 3; ++round) {
        guard->HandleEvent(MWAIEvent::Bare(MWAIEvent::kReactionTimer));
        EXPECT_EQ(guard->state, 4) << round;
        EXPECT_EQ(guard->behaviourCode, 116) << round;
    }
    guard->HandleEvent(MWAIEvent::Bare(MWAIEvent::kReactionTimer));
    EXPECT_EQ(guard->state, 3);
    EXPECT_EQ(guard->behaviourCode, 69);
}

TEST_F(HostileCheckForTest, TheLookFollowsTheComradeAndSeeingHimEndsItOnTheWay)
{
    // The perception follows the comrade while the guard looks; the sighting it posts (27)
    // ends the look with a stare, after which the guard goes back to his routine.
    guard->CheckFor(1, 25, kLookOnlyWaypoint);
    EXPECT_EQ(guard->followedActor, comrade);
    guard->HandleEvent(MWAIEvent::FromElement(27, MWAIEvent::kSourceElement, comrade));
    EXPECT_EQ(guard->state, 4);
    EXPECT_EQ(guard->behaviourCode, 117);
    guard->HandleEvent(MWAIEvent::Bare(MWAIEvent::kReactionTimer));
    EXPECT_EQ(guard->state, 2);
    EXPECT_GE(guard->checkedActors.IndexOf(comrade, true), 0);
    // Checked once, the comrade is not looked at again: the commands go on and nobody is
    // followed.
    guard->CheckFor(1, 25, kLookOnlyWaypoint);
    EXPECT_EQ(guard->followedActor, nullptr);
    EXPECT_TRUE(WentOn());
    // A wait follows nobody either.
    guard->checkedActors.RemoveAll();
    guard->followedActor = comrade;
    guard->CheckFor(1, 0, 2);
    EXPECT_EQ(guard->followedActor, nullptr);
}

TEST_F(HostileCheckForTest, CheckingOnItselfIsReportedAndLooksAtTheOwnWay)
{
    guard->CheckFor(0, 10, kLookOnlyWaypoint);
    EXPECT_EQ(ReportLines(), "1: CheckFor at (100, 300) applied on yourself? Funny idea... \n");
    EXPECT_EQ(guard->state, 4);
    EXPECT_EQ(guard->behaviourCode, 116);
    EXPECT_EQ(guard->threeElements[1], guard);
    // The own way's points straight ahead of the guard lie on its facing line.
    EXPECT_EQ(guard->lookPoints[0], VCGeoPoint2D(100, 300));
}

TEST_F(HostileCheckForTest, AWayOutOfSightEndsTheCheckAndThePatrolGoesOn)
{
    guard->vision.lookState = 0;
    guard->CheckFor(1, 25, kLookOnlyWaypoint);
    EXPECT_EQ(ReportLines(),
              "0: Waypoint command 'CheckFor' at (100, 300): No waypoint of the other "
              "guy's path is visible. Path begins at (300, 200).\n");
    EXPECT_TRUE(WentOn());
}

TEST_F(HostileCheckForTest, APostIsLookedAtWhereverItIsSeenAndReportedWhenNotAtAll)
{
    // A separate grid with a wall before the post: 8 high or 100 high, or none.
    for (float top : {0.0f, 8.0f, 100.0f}) {
        SCOPED_TRACE(top);
        auto grid = std::make_unique<MWFastFindGrid>();
        ASSERT_TRUE(grid->SetSize(1000 / 64, 700 / 64));
        ASSERT_TRUE(grid->SetLayerCount(1));
        if (top > 0.0f) {
            ASSERT_TRUE(grid->RegisterSightObstacle(
                ReadObstacle(BlockRecord(285, 280, 290, 320, top)), 0, true));
        }
        ASSERT_TRUE(grid->CompactTables());
        guard->grid = grid.get();
        comrade->patrolWalker.SetWay(MWPath::kNoWay);
        comrade->postLocation = PlaceAt(300, 300);
        reports.Clear();
        guard->CheckFor(1, 25, kLookOnlyWaypoint);
        guard->grid = &engine->grid;
        EXPECT_EQ(Look().substr(Look().find("points")), "points (300,300) alone synch 65535");
        EXPECT_EQ(ReportLines(),
                  top < 100.0f ? ""
                               : "1: Waypoint command 'CheckFor' at (100, 300): The other guy's "
                                 "post at (300, 300) is not visible.\n");
    }
}

TEST_F(HostileCheckForTest, ASynchronisedLookAtAComradeWithoutAWayIsReportedAndKeepsThePartner)
{
    comrade->patrolWalker.SetWay(MWPath::kNoWay);
    comrade->postLocation = PlaceAt(300, 300);
    guard->CheckFor(1, 10, 1002);
    EXPECT_EQ(ReportLines(), "1: Waypoint command 'CheckForSynch' at (100, 300): Hey, Tobin, you "
                             "cannot synchronize with the path pf someone who has no path!\n");
    EXPECT_EQ(Look(), "state 4/116 rounds 2 step 4096 dir " +
                          std::to_string(VCGeoVector2D(200, 0).GetDirection16(1.0f) & 15) +
                          " points (300,300) partner synch 2");
}

// ---------------------------------------------------------------------------------------------
// Comrades the command cannot use.

TEST_F(HostileCheckForTest, ACheckedComradeOrOneThatIsNoNPCLetsThePatrolGoOn)
{
    auto* object = Guard(500, 500);
    object->kind = MWElementKind::kObject;
    ListNPCs({guard, comrade, object});
    struct Case {
        const char* name;
        uint16_t guy;
        const char* report;
    } cases[] = {
        {"listed", 1, ""},
        {"past the list", 9999,
         "1: Waypoint command 'CheckFor' at (100, 300): Illegal ID for guy to check.\n"},
        {"an object", 2, "1: Waypoint command 'CheckFor' at (100, 300): Can only check NPCs!\n"},
    };
    guard->checkedActors.AddTail(comrade);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.Clear();
        RestOfCommands(guard);
        guard->waypointWaitTimerOn = 0;
        guard->state = 4;
        guard->CheckFor(c.guy, 25, kLookOnlyWaypoint);
        EXPECT_EQ(ReportLines(), c.report);
        EXPECT_TRUE(WentOn());
        EXPECT_EQ(guard->threeElements[1], nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// The wait.

TEST_F(HostileCheckForTest, AWaitCountsFromTheOwnWaypointAndEndsOnceTheComradeIsThere)
{
    Walks(guard, 0, 4);
    comrade->commandsRunning = 1;
    Walks(comrade, 1, 2);
    guard->CheckFor(1, 0, 1002);
    EXPECT_EQ(guard->synchWaypoint, 6);
    // Walking the same way, the comrade at 2 has not got as far as 6.
    EXPECT_EQ(guard->state, 2);
    EXPECT_EQ(guard->behaviourCode, 150);
    EXPECT_EQ(guard->threeElements[2], comrade);
    EXPECT_EQ(guard->threeElements[1], nullptr);
    EXPECT_EQ(comrade->waitingComrades.IndexOf(guard, true), 0);

    Walks(comrade, 1, 6);
    RestOfCommands(guard);
    guard->CheckFor(1, 0, 1002);
    EXPECT_TRUE(WentOn());
}

TEST_F(HostileCheckForTest, TheComradesProgressByHisWalkerAndBothDirections)
{
    struct Case {
        const char* name;
        bool running;      // the comrade runs a waypoint's commands
        int32_t behaviour; // otherwise his behaviour
        uint8_t current, previous;
        bool mineForward, hisForward;
        uint16_t value;
        bool reached;
    } cases[] = {
        {"absolute, at it", true, 133, 3, 2, true, true, 3, true},
        {"absolute, walking on from it", false, 122, 4, 3, true, true, 3, true},
        {"absolute, elsewhere", false, 122, 3, 2, true, true, 3, false},
        {"absolute, other behaviour", false, 128, 3, 3, true, true, 3, false},
        // 500 is absolute here too: no index of a way reaches it.
        {"500, backwards", true, 133, 3, 3, false, false, 500, false},
        {"relative, forward past", true, 133, 5, 4, true, true, 1002, true},
        {"relative, forward short", true, 133, 1, 0, true, true, 1002, false},
        {"relative, back past", true, 133, 1, 0, false, false, 1002, true},
        {"relative, back short", true, 133, 5, 4, false, false, 1002, false},
        {"relative, against, I go forward", true, 133, 0, 0, true, false, 1002, true},
        {"relative, against, I go back", true, 133, 6, 6, false, true, 1002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walks(guard, 0, 2, c.mineForward);
        Walks(comrade, 1, c.previous, c.hisForward);
        comrade->patrolWalker.SetWaypointIndex(c.current);
        comrade->patrolWalker.previous = c.previous;
        comrade->commandsRunning = c.running ? 1 : 0;
        comrade->behaviourCode = c.behaviour;
        comrade->waitingComrades.RemoveAll();
        RestOfCommands(guard);
        guard->waypointWaitTimerOn = 0;
        guard->CheckFor(1, 0, c.value);
        EXPECT_EQ(WentOn(), c.reached);
        EXPECT_EQ(guard->behaviourCode, c.reached ? 133 : 150);
    }
}

TEST_F(HostileCheckForTest, AComradeOffHisRoutineOrDeadIsNotWaitedFor)
{
    for (bool dead : {false, true}) {
        comrade->state = dead ? 2 : 10;
        if (dead) comrade->sprite->posture = MWPositionInterface::kPostureDead;
        RestOfCommands(guard);
        guard->waypointWaitTimerOn = 0;
        guard->CheckFor(1, 0, 5);
        EXPECT_TRUE(WentOn()) << dead;
        EXPECT_EQ(guard->threeElements[2], comrade);
        EXPECT_EQ(guard->synchWaypoint, 5);
    }
}
