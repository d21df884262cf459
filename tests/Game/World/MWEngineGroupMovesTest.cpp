// Group moves on a small level: the formation and the circle, the spots freed from the walls,
// the ground marks, the low walk, Hollis's trail, riders, members that cannot go, and planned
// moves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Posse/MWHollis.h"
#include "support/World/GridTestSupport.h"
#include "support/World/GroundOrderSupport.h"

using namespace groundtest;

namespace {

using Steps = std::vector<int32_t>;

class GroupMovesTest : public GroundOrderFixture {
protected:
    // The ground marks as points.
    std::vector<VCGeoPoint2D> Marks() const
    {
        std::vector<VCGeoPoint2D> points;
        for (const auto& mark : engine->groundMarks.marks) points.push_back(mark.point);
        return points;
    }
    static void ExpectNear(const VCGeoPoint2D& actual, float x, float y)
    {
        EXPECT_NEAR(actual.x, x, 0.01f);
        EXPECT_NEAR(actual.y, y, 0.01f);
    }
    // Where the member walks to; the test fails when it walks nowhere.
    VCGeoPoint2D WalksTo(const MWElement* member) const
    {
        const MWSequenceElement* goTo = LastGoTo(member);
        EXPECT_NE(goTo, nullptr);
        return goTo != nullptr ? goTo->point : VCGeoPoint2D(-1, -1);
    }
    int32_t Style(const MWElement* member) const
    {
        const MWSequenceElement* goTo = LastGoTo(member);
        return goTo != nullptr ? goTo->actionCode : -1;
    }
};

TEST_F(GroupMovesTest, OneMemberWalksOntoThePointAndArrives)
{
    auto* brannock = Selected(100, 100);
    PointAt(yard);
    record.planMode = 0;
    engine->MoveSelectionTo(record, VCGeoPoint2D(200, 400), 3);

    const auto queued = QueuedFor(brannock);
    ASSERT_EQ(queued.size(), 1u);
    const auto& steps = queued[0]->elements;
    ExpectNear(WalksTo(brannock), 200, 400);
    EXPECT_EQ(Style(brannock), 3);
    // The arrival step closes the route with the next index.
    const MWSequenceElement& arrival = *steps.back();
    EXPECT_EQ(arrival.command, MWStepCommand::kArrival);
    EXPECT_EQ(arrival.actionCode, MWActionCode::kFromCommand);
    EXPECT_EQ(arrival.stepIndex, steps[steps.size() - 2]->stepIndex + 1);
    EXPECT_EQ(brannock->lines, (std::vector<uint16_t>{1}));
    ASSERT_EQ(Marks().size(), 1u);
    ExpectNear(Marks()[0], 200, 400);
    EXPECT_EQ(engine->groundMarks.marks[0].layer, 0);
}

TEST_F(GroupMovesTest, MembersStandingTogetherKeepTheirFormation)
{
    auto* a = Selected(100, 100);
    auto* b = Selected(160, 100);
    auto* c = Selected(220, 100);
    PointAt(yard);
    engine->MoveSelectionTo(record, VCGeoPoint2D(200, 450), 3);
    ExpectNear(WalksTo(a), 140, 450);
    ExpectNear(WalksTo(b), 200, 450);
    ExpectNear(WalksTo(c), 260, 450);
    EXPECT_EQ(Marks().size(), 3u);
}

TEST_F(GroupMovesTest, AFormationSpotIsFreedFromTheWall)
{
    // Brannock's body (16 wide) would stand across the wall at x = 300; it is pushed back to
    // the side of the clicked point.
    auto* brannock = Selected(100, 100);
    PointAt(yard);
    engine->MoveSelectionTo(record, VCGeoPoint2D(295, 200), 3);
    const VCGeoPoint2D to = WalksTo(brannock);
    EXPECT_LE(to.x + 8, 300.0f);
    EXPECT_GE(to.x, 280.0f);
    EXPECT_FLOAT_EQ(to.y, 200);
}

TEST_F(GroupMovesTest, MembersApartGoRoundACircleTheFartherWinningASharedSlot)
{
    struct Case {
        const char* what;
        VCGeoPoint2D first, second;
        // Slot points: 23 above and 23 below the point (400, 300).
        float firstY, secondY;
        // The order in which the slots were given away (their marks).
        std::vector<float> markYs;
    } cases[] = {
        {"each takes the nearer slot", {400, 250}, {400, 350}, 277, 323, {277, 323}},
        // Both want the upper slot: the farther (second) gets it, the first the lower one in
        // the next sweep.
        {"shared slot", {400, 150}, {400, 50}, 323, 277, {277, 323}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        engine->selection.RemoveAll();
        engine->groundMarks.marks.clear();
        auto* first = Selected(test.first.x, test.first.y);
        auto* second = Selected(test.second.x, test.second.y);
        PointAt(yard);
        engine->MoveSelectionTo(record, VCGeoPoint2D(400, 300), 3);
        ExpectNear(WalksTo(first), 400, test.firstY);
        ExpectNear(WalksTo(second), 400, test.secondY);
        ASSERT_EQ(Marks().size(), test.markYs.size());
        for (size_t i = 0; i < test.markYs.size(); ++i) ExpectNear(Marks()[i], 400, test.markYs[i]);
    }
}

TEST_F(GroupMovesTest, ADoorSectorGetsAMarkOnlyForAnUncontestedSlot)
{
    // Formation: no marks.
    Selected(100, 100);
    Selected(150, 100);
    PointAt(doorSector);
    engine->MoveSelectionTo(record, VCGeoPoint2D(590, 120), 3);
    EXPECT_TRUE(Marks().empty());

    // Circle with a shared slot: the contested one unmarked, the one left over marked.
    engine->selection.RemoveAll();
    Selected(590, 420);
    Selected(590, 320);
    PointAt(doorSector);
    engine->MoveSelectionTo(record, VCGeoPoint2D(590, 120), 3);
    ASSERT_EQ(Marks().size(), 1u);
    ExpectNear(Marks()[0], 590, 97);
}

TEST_F(GroupMovesTest, ALowMemberWalksLowAndSoDoEveryoneAfterIt)
{
    // Formation: the second member is low; the first walks, the second and third walk low.
    auto* a = Selected(100, 100);
    auto* b = Selected(160, 100);
    auto* c = Selected(220, 100);
    b->sprite->posture = 2;
    PointAt(yard);
    engine->MoveSelectionTo(record, VCGeoPoint2D(200, 450), 3);
    EXPECT_EQ(Style(a), 3);
    EXPECT_EQ(Style(b), 9);
    EXPECT_EQ(Style(c), 9);

    // Circle: only the winner of a shared slot is looked at; once it is low, the member given
    // the slot left over walks low too. A run is never turned into a low walk.
    for (const uint32_t code : {3u, 5u}) {
        SCOPED_TRACE(code);
        engine->selection.RemoveAll();
        auto* near = Selected(400, 150);
        auto* far = Selected(400, 50);
        far->sprite->posture = 2;
        PointAt(yard);
        engine->MoveSelectionTo(record, VCGeoPoint2D(400, 300), code);
        const int32_t expected = code == 3 ? 9 : 5;
        EXPECT_EQ(Style(far), expected);
        EXPECT_EQ(Style(near), expected);
    }
}

TEST_F(GroupMovesTest, HollisLayingATrailAlwaysMovesWithTheTrailWalk)
{
    auto* hollis = Selected<Member<MWHollis>>(100, 100);
    auto* brannock = Selected(150, 100);
    hollis->layingPowder = 1;
    PointAt(yard);
    engine->MoveSelectionTo(record, VCGeoPoint2D(200, 450), 5);
    EXPECT_EQ(Style(hollis), 64);
    EXPECT_EQ(Style(brannock), 5);
}

TEST_F(GroupMovesTest, ARiderIsPlacedByTheHorsesBox)
{
    // On foot the body fits left of the wall at x = 300; the horse (40 wide) must be pushed.
    auto* walker = Selected(100, 100);
    PointAt(yard);
    engine->MoveSelectionTo(record, VCGeoPoint2D(290, 200), 3);
    ExpectNear(Marks().back(), 290, 200);

    engine->selection.RemoveAll();
    auto* rider = Selected(100, 500);
    auto* horse = NewActor<MWElementActorHorse>();
    horse->sprite->standingBox = VCGeoBoundingBox2D(-20, -10, 20, 10);
    horse->sprite->SetPosition(VCGeoPoint2D(100, 500));
    horse->sprite->Update();
    rider->horse = horse;
    horse->rider = rider;
    engine->MoveSelectionTo(record, VCGeoPoint2D(290, 200), 3);
    EXPECT_LE(Marks().back().x + 20, 300.0f);
    (void)walker;
}

TEST_F(GroupMovesTest, AMemberGoingOntoALiftIsPlacedStanding)
{
    // Lying, the body is 8 high and fits above the wall at y = 440; onto a lift it is placed
    // by its standing box (16 high), which must be pushed up.
    auto* brannock = Selected(100, 100);
    brannock->sprite->SetPosture(MWPositionInterface::kPostureLying);
    PointAt(yard);
    engine->MoveSelectionTo(record, VCGeoPoint2D(730, 434), 3);
    ASSERT_EQ(Marks().size(), 1u);
    ExpectNear(Marks().back(), 730, 434);
    PointAt(lift);
    engine->MoveSelectionTo(record, VCGeoPoint2D(730, 434), 3);
    ASSERT_EQ(Marks().size(), 2u);
    EXPECT_LE(Marks().back().y + 8, 440.0f);
}

TEST_F(GroupMovesTest, AMemberThatCannotGoSaysSoAndTheOthersStillGo)
{
    // The first member's spot lies in the slot between the walls at x = 500 and 510.
    auto* stuck = Selected(100, 100);
    auto* free = Selected(160, 100);
    PointAt(yard);
    engine->MoveSelectionTo(record, VCGeoPoint2D(535, 500), 3);
    EXPECT_EQ(stuck->lines, (std::vector<uint16_t>{5}));
    EXPECT_TRUE(QueuedFor(stuck).empty());
    ExpectNear(WalksTo(free), 565, 500);
    EXPECT_EQ(free->lines, (std::vector<uint16_t>{1}));

    // No door leads to the island: the route cannot be built.
    engine->selection.RemoveAll();
    auto* lonely = Selected(100, 300);
    PointAt(island);
    engine->MoveSelectionTo(record, VCGeoPoint2D(880, 560), 3);
    EXPECT_EQ(lonely->lines, (std::vector<uint16_t>{5}));
    EXPECT_TRUE(QueuedFor(lonely).empty());
}

TEST_F(GroupMovesTest, AMemberNoSlotSuitsGetsNoOrderAndTheSweepsEnd)
{
    // A position that is not a number measures no distance to any slot.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto* lost = Selected(100, 100);
    auto* other = Selected(400, 300);
    lost->sprite->groundPoint = VCGeoPoint2D(nan, nan);
    PointAt(yard);
    engine->MoveSelectionTo(record, VCGeoPoint2D(300, 500), 3);
    EXPECT_EQ(lost->lines, (std::vector<uint16_t>{5}));
    EXPECT_TRUE(QueuedFor(lost).empty());
    EXPECT_EQ(QueuedFor(other).size(), 1u);
}

TEST_F(GroupMovesTest, ACorruptSelectionOfMoreThanSixMovesItsFirstSix)
{
    std::vector<Member<>*> members;
    for (int i = 0; i < 8; ++i) members.push_back(Selected(40.0f + 60.0f * i, 40.0f + 70.0f * i));
    PointAt(yard);
    engine->MoveSelectionTo(record, VCGeoPoint2D(200, 500), 3);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(QueuedFor(members[i]).size(), 1u) << i;
    for (int i = 6; i < 8; ++i) {
        EXPECT_TRUE(QueuedFor(members[i]).empty()) << i;
        EXPECT_TRUE(members[i]->lines.empty()) << i;
    }
}

TEST_F(GroupMovesTest, APlannedMoveStoresAWalkAndAnArrivalWithItsIcon)
{
    struct Case {
        const char* what;
        const MWSector* sector;
        VCGeoPoint2D point;
        uint32_t code;
        uint16_t icon;
        bool running;
    } cases[] = {
        {"walk", nullptr, {200, 450}, 3, 25, false},
        {"run", nullptr, {200, 450}, 5, 24, false},
        {"door", nullptr, {590, 120}, 3, 7, false},
        {"door at a run", nullptr, {590, 120}, 5, 7, true},
    };
    cases[0].sector = cases[1].sector = yard;
    cases[2].sector = cases[3].sector = doorSector;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        engine->selection.RemoveAll();
        engine->titBits.icons.clear();
        auto* brannock = Selected(100, 100);
        PointAt(test.sector);
        record.planMode = 1;
        engine->MoveSelectionTo(record, test.point, test.code);
        EXPECT_EQ(record.planMode, 0);
        EXPECT_TRUE(QueuedFor(brannock).empty());
        ASSERT_NE(brannock->plannedAction, nullptr);
        ASSERT_NE(brannock->plannedJointAction, nullptr);
        ASSERT_EQ(brannock->plannedAction->GetElementCount(), 1u);
        const MWSequenceElement& walk = *brannock->plannedAction->GetElementAt(0);
        EXPECT_EQ(walk.command, MWStepCommand::kApproach);
        EXPECT_EQ(walk.stepIndex, 1);
        EXPECT_EQ(walk.actionCode, static_cast<int32_t>(test.code));
        EXPECT_EQ(walk.sector, test.sector);
        ASSERT_EQ(brannock->plannedJointAction->GetElementCount(), 1u);
        const MWSequenceElement& arrival = *brannock->plannedJointAction->GetElementAt(0);
        EXPECT_EQ(arrival.command, MWStepCommand::kArrival);
        EXPECT_EQ(arrival.actionCode, MWActionCode::kFromCommand);
        ASSERT_EQ(engine->titBits.icons.size(), test.running ? 2u : 1u);
        const auto& icon = engine->titBits.icons[0];
        EXPECT_EQ(icon.kind, 2u);
        EXPECT_EQ(icon.subtype, test.icon);
        EXPECT_EQ(icon.key, brannock);
        EXPECT_EQ(engine->titBits.icons.back().subtype == MWTitBit::kRaisedIcon, test.running);
        EXPECT_TRUE(brannock->lines.empty());
    }
}

// A crate with a walkable top (flag 4) in the yard, x 200-260, y 460-520, 30 high.
class CrateMovesTest : public GroupMovesTest {
protected:
    void AddToLevel() override
    {
        SightObstacleRecord crate = BlockRecord(200, 460, 260, 520, 30);
        crate.hasArea = 1;
        MWSightObstacle* obstacle = ReadObstacle(crate);
        ASSERT_NE(obstacle->flags & MWSightObstacle::kFlagHasArea, 0u);
        ASSERT_TRUE(engine->grid.RegisterSightObstacle(obstacle, 0, true));
    }
};

TEST_F(CrateMovesTest, APlannedWalksIconStandsOnTheTopDrawnAtItsSpot)
{
    auto* brannock = Selected(100, 100);
    PointAt(yard);
    record.planMode = 1;
    // The crate's top at (230, 480) is drawn at (230, 450).
    engine->MoveSelectionTo(record, VCGeoPoint2D(230, 450), 3);
    ASSERT_NE(brannock->plannedAction, nullptr);
    ASSERT_EQ(engine->titBits.icons.size(), 1u);
    const MWVector3D& at = engine->titBits.icons[0].point;
    EXPECT_NEAR(at.x, 230.0f, 1e-3f);
    EXPECT_NEAR(at.y, 480.0f, 1e-3f);
    EXPECT_NEAR(at.z, 30.0f, 1e-3f);
}

TEST_F(GroupMovesTest, APlannedMoveLocksMembersThatTakeNoOrdersUnlessDoubleClicked)
{
    // The spot lies in the narrow slot: no plan is stored, so only the planning's end can lock
    // (a stored plan locks such a member by itself).
    struct Case {
        const char* what;
        int32_t posture;
        bool inHouse;
        uint16_t events;
        bool locked;
    } cases[] = {
        {"standing", 0, false, 0, false},        {"posture 9", 9, false, 0, true},
        {"posture 4", 4, false, 0, true},        {"in a building", 0, true, 0, true},
        {"double click", 9, false, 0x08, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        engine->selection.RemoveAll();
        auto* member = Selected(100, 100);
        member->sprite->posture = test.posture;
        if (test.inHouse) member->sprite->motionArea = house;
        member->abilityAvailable.fill(1);
        PointAt(yard);
        record.planMode = 1;
        record.mouseEvents = test.events;
        engine->MoveSelectionTo(record, VCGeoPoint2D(505, 500), 3);
        EXPECT_EQ(member->plannedAction, nullptr);
        EXPECT_EQ(member->lines, (std::vector<uint16_t>{5}));
        EXPECT_EQ(member->abilitiesSaved != 0, test.locked);
        EXPECT_EQ(record.planMode, 0);
    }
}

TEST_F(GroupMovesTest, OneWalkAnswersWhetherItWasQueued)
{
    struct Case {
        const char* what;
        bool island;
        uint8_t planning;
        bool queued;
        std::vector<uint16_t> lines;
    } cases[] = {
        {"route found", false, 0, true, {1}},
        {"no route", true, 0, false, {5}},
        {"planned", false, 1, false, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        auto* member = Selected(100, 100);
        record.planMode = test.planning;
        MWSector* to = test.island ? static_cast<MWSector*>(island) : yard;
        EXPECT_EQ(engine->BuildActionSequence(record, member, 3, member->GetPosition(), yard, 0,
                                              VCGeoPoint2D(880, 560), to, 0),
                  test.queued);
        EXPECT_EQ(member->lines, test.lines);
        EXPECT_EQ(QueuedFor(member).size(), test.queued ? 1u : 0u);
    }
}

} // namespace
