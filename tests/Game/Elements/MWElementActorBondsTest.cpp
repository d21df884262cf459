// Crossings: bonds between view areas (twice listed, parallel, chained in any order, no match,
// illegal crossings and their area search), each other line kind once, boarding a train and the
// bond order that walks round it.
#include <gtest/gtest.h>

#include "AI/MWStepCommands.h"
#include "Elements/MWElementMobile.h"
#include "World/MWSector.h"
#include "Posse/MWOpal.h"
#include "World/MWElevationLine.h"
#include "World/MWLineDisplayOrder.h"
#include "World/MWLinePatch.h"
#include "World/MWLineScript.h"
#include "World/MWPatch.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWSectorMaterial.h"
#include "World/MWSectorRailroad.h"
#include "World/MWSectorScript.h"
#include "support/Elements/ActorGridSupport.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/ReportCollector.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

using namespace actortest;

namespace {

// A level of 1000 x 700 with two layers; lines and planes are added before Finish.
class BondLevel {
public:
    BondLevel()
    {
        MWSector::ResetIdCounter();
        EXPECT_TRUE(grid.SetSize(1000 / 64, 700 / 64));
        EXPECT_TRUE(grid.SetLayerCount(2));
        for (size_t i = 0; i < areas.size(); ++i) areas[i].kindValue = static_cast<uint32_t>(i + 1);
    }
    // A vertical bond at x from y 0 to 600 between two areas.
    MWElevationLine* Bond(float x, MWSightObstacle* a, MWSightObstacle* b, uint16_t layer = 0)
    {
        auto* line = new MWElevationLine;
        line->p0 = VCGeoPoint2D(x, 0);
        line->p1 = VCGeoPoint2D(x, 600);
        line->obstacleA = a;
        line->obstacleB = b;
        EXPECT_TRUE(grid.RegisterLine(line, layer, true));
        return line;
    }
    // A plane over the box whose top is the area on the layer.
    void Plane(MWSightObstacle& area, uint16_t layer, float x0, float y0, float x1, float y1)
    {
        auto* plane = PlacementGrid::Shape(new MWSectorPlane, x0, y0, x1, y1);
        area.layer = layer;
        plane->obstacle = &area;
        EXPECT_TRUE(grid.RegisterSector(plane, layer, true));
    }
    // A wall (a repulsive line) from p0 to p1.
    void Wall(const VCGeoPoint2D& p0, const VCGeoPoint2D& p1)
    {
        auto* wall = new MWRepulsiveLine;
        wall->p0 = p0;
        wall->p1 = p1;
        wall->ComputeNormals();
        EXPECT_TRUE(grid.RegisterLine(wall, 0, true));
    }
    void Finish() { EXPECT_TRUE(grid.CompactTables()); }

    std::array<MWSightObstacle, 6> areas;
    MWFastFindGrid grid;
};

class BondsTest : public ActorFixture {
protected:
    // An actor of the level that moved from one point to the other.
    template <class T = ProbeActor>
    T* Moved(BondLevel& level, const VCGeoPoint2D& from, const VCGeoPoint2D& to,
             MWSightObstacle* viewArea, uint16_t layer = 0)
    {
        T* actor = NewActor<T>();
        actor->grid = &level.grid;
        actor->sprite->layer = layer;
        actor->sprite->viewArea = viewArea;
        actor->sprite->SetPosition(to);
        actor->sprite->Update();
        actor->sprite->previousGroundPoint = from;
        return actor;
    }
};

TEST_F(BondsTest, ABondListedTwiceIsCrossedOnceAndReported)
{
    BondLevel level;
    MWSightObstacle* a = &level.areas[0];
    MWSightObstacle* b = &level.areas[1];
    level.Bond(200, a, b);
    MWElevationLine* second = level.Bond(200, a, b);
    std::swap(second->p0, second->p1);
    level.Finish();
    ReportCollector reports;
    ProbeActor* actor = Moved(level, {100, 300}, {300, 300}, a);
    actor->RelinkBonds();
    EXPECT_EQ(actor->sprite->viewArea, b);
    EXPECT_EQ(actor->sprite->projectionValue, 2);
    EXPECT_EQ(reports.Count("Double bond : (200.000000,0.000000) - (200.000000,600.000000) !"), 1);
    EXPECT_EQ(reports.Count("Illegal"), 0);
}

TEST_F(BondsTest, AMoveAlongABondDoesNotCrossIt)
{
    BondLevel level;
    level.Bond(200, &level.areas[0], &level.areas[1]);
    level.Finish();
    ProbeActor* actor = Moved(level, {200, 100}, {200, 300}, &level.areas[0]);
    actor->RelinkBonds();
    EXPECT_EQ(actor->sprite->viewArea, &level.areas[0]);
}

TEST_F(BondsTest, ThreeBondsChainInEveryListOrder)
{
    std::array<int, 3> order = {0, 1, 2};
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        BondLevel level;
        MWSightObstacle* areas = level.areas.data();
        ReportCollector reports;
        // Bond i joins area i and i + 1, its two areas given either way round.
        for (int i : order)
            level.Bond(150.0f + 50.0f * static_cast<float>(i), &areas[i % 2 ? i + 1 : i],
                       &areas[i % 2 ? i : i + 1]);
        level.Finish();
        ProbeActor* actor = Moved(level, {100, 300}, {300, 300}, &areas[0]);
        actor->RelinkBonds();
        EXPECT_EQ(actor->sprite->viewArea, &areas[3]);
        EXPECT_EQ(reports.Count("VERBOTEN"), 0);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(BondsTest, AChainStopsWhereNoBondTouchesTheAreaAndTheRestKeepTheirOrder)
{
    BondLevel level;
    MWSightObstacle* areas = level.areas.data();
    // From area 0 over a bond to 1; the other bond joins 4 and 5, which the actor is not in.
    level.Bond(150, &areas[0], &areas[1]);
    level.Bond(250, &areas[4], &areas[5]);
    level.Finish();
    ReportCollector reports;
    ProbeActor* actor = Moved(level, {100, 300}, {300, 300}, &areas[0]);
    actor->RelinkBonds();
    EXPECT_EQ(reports.Count("VERBOTEN : Illegal bond crossing : (250.000000,0.000000)"), 1);
    // No plane holds the point and the position has no motion: the view area stays as it was.
    EXPECT_EQ(actor->sprite->viewArea, &areas[1]);
}

TEST_F(BondsTest, AnIllegalCrossingSearchesTheProjectionAreas)
{
    struct Case {
        const char* name;
        VCGeoPoint2D to;
        uint16_t layer;
        bool moving;
        int expected; // index of the view area after the crossing
        int streng;   // reports
        int absolut;
    };
    // The crossed bond joins areas 4 and 5; the actor's view area is 0. Planes: area 1 over
    // (250..350) on layer 0, area 2 over (400..500) on layer 0 (reached on the second try, the
    // motion vector pointing +60 in x), area 3 over (250..350) on layer 1.
    const Case cases[] = {
        {"area found", {300, 300}, 0, false, 1, 0, 0},
        {"none, not moving", {230, 300}, 0, false, 0, 0, 0},
        {"found on the second try", {360, 300}, 0, true, 2, 1, 0},
        {"none at all", {520, 300}, 0, true, 0, 1, 1},
        {"upper layer", {300, 300}, 1, false, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BondLevel level;
        MWSightObstacle* areas = level.areas.data();
        level.Bond(200, &areas[4], &areas[5], c.layer);
        level.Plane(areas[1], 0, 250, 0, 350, 600);
        level.Plane(areas[2], 0, 400, 0, 500, 600);
        level.Plane(areas[3], 1, 250, 0, 350, 600);
        level.Finish();
        ReportCollector reports;
        ProbeActor* actor = Moved(level, {100, 300}, c.to, &areas[0], c.layer);
        actor->sprite->motionFlags = c.moving ? 1 : 0;
        actor->sprite->screenMotionVector = VCGeoVector2D(60, 0);
        actor->RelinkBonds();
        EXPECT_EQ(actor->sprite->viewArea, &areas[c.expected]);
        EXPECT_EQ(reports.Count("Illegal bond crossing"), 1);
        EXPECT_EQ(reports.Count("STRENG VERBOTEN !: No projection area was found for this bond :"),
                  c.streng);
        EXPECT_EQ(reports.Count("at second try"), c.absolut);
    }
}

TEST_F(BondsTest, AnIllegalCrossingOffTheGridFindsNothing)
{
    BondLevel level;
    level.Plane(level.areas[1], 0, 0, 0, 600, 600);
    level.Finish();
    MWElevationLine line;
    line.obstacleA = &level.areas[4];
    line.obstacleB = &level.areas[5];
    ProbeActor* actor = Moved(level, {100, 300}, {5000, -300}, &level.areas[0]);
    actor->sprite->motionFlags = 1;
    actor->CheckBondCrossing(line);
    EXPECT_EQ(actor->sprite->viewArea, &level.areas[0]);
    // The debug drawing's highlight: a first crossing, then a recent one.
    EXPECT_EQ(line.highlightColour, 64000);
    EXPECT_EQ(line.highlightCountdown, 10);
    actor->CheckBondCrossing(line);
    EXPECT_EQ(line.highlightColour, 4000);
}

TEST_F(BondsTest, EachOtherLineKindOnce)
{
    BondLevel level;
    // A script zone, a material zone and a railroad over x 200..400; a display-order line at
    // x 200 whose level is 7 (the actor ends on its back side).
    auto* script = PlacementGrid::Shape(new MWSectorScript, 200, 0, 400, 600);
    auto* material = PlacementGrid::Shape(new MWSectorMaterial, 200, 0, 400, 600);
    material->materialCode = 5;
    auto* railroad = PlacementGrid::Shape(new MWSectorRailroad, 200, 0, 400, 600);
    railroad->trackDirection = VCGeoVector2D(0, 1);
    railroad->limitPoint = VCGeoPoint2D(300, 0);
    // The train stands far down the track: boarding is allowed everywhere above it.
    auto* train = new MWElementMobile;
    engine->elementList.push_back(train);
    train->r1 = VCGeoPoint2D(300, 1000);
    railroad->train = train;
    auto* scriptLine = new MWLineScript(MWLineScript::kEdgeKind);
    scriptLine->scriptSector = script;
    auto* materialLine = new MWLine(MWLine::kKindMaterialEdgeLine);
    materialLine->link = material;
    auto* railLine = new MWLine(MWLine::kKindRailroadEdgeLine);
    railLine->link = railroad;
    auto* displayLine = new MWLineDisplayOrder;
    displayLine->level = 7;
    // An applied patch that someone else stands in: neither a step in nor out switches it.
    auto* patchSector = PlacementGrid::Shape(new MWSector, 200, 0, 400, 600);
    MWPatch patch;
    patch.reacting = 1;
    patch.applied = 1;
    ProbeActor* occupant = NewActor();
    patch.actorsInside.AddTail(occupant);
    auto* patchLine = new MWLinePatch(MWLinePatch::kEdgeKind);
    patchLine->patch = &patch;
    patchLine->link = patchSector;
    for (MWLine* line : std::initializer_list<MWLine*>{scriptLine, materialLine, railLine,
                                                       displayLine, patchLine}) {
        line->p0 = VCGeoPoint2D(200, 0);
        line->p1 = VCGeoPoint2D(200, 600);
        EXPECT_TRUE(level.grid.RegisterLine(line, 0, true));
    }
    level.Finish();
    MWOpal* opal = Moved<MWOpal>(level, {100, 300}, {250, 300}, nullptr);
    opal->RelinkBonds();
    EXPECT_TRUE(script->FindActor(opal));
    EXPECT_EQ(opal->sprite->projectionValue, 5);
    EXPECT_EQ(opal->groundKnown, 1);
    EXPECT_EQ(opal->onBoard, 1);
    EXPECT_EQ(railroad->elements.GetCount(), 1u);
    EXPECT_EQ(opal->sprite->displayLayer, 7);
    EXPECT_TRUE(patch.FindActor(opal));
    // And out again.
    opal->sprite->previousGroundPoint = opal->sprite->groundPoint;
    opal->sprite->SetPosition(VCGeoPoint2D(150, 300));
    opal->sprite->Update();
    opal->RelinkBonds();
    EXPECT_FALSE(script->FindActor(opal));
    EXPECT_EQ(opal->sprite->projectionValue, 0);
    EXPECT_EQ(opal->onBoard, 0);
    EXPECT_EQ(railroad->elements.GetCount(), 0u);
    EXPECT_FALSE(patch.FindActor(opal));
    EXPECT_EQ(patch.applied, 1);
    delete patchSector;
    delete script;
    delete material;
    delete railroad;
}

// A railroad along y (track direction (0, 1), cross vector (1, 0)) through x = 300, with a
// train whose outline is (290, 200)-(310, 400): its back point is (300, 200).
class BoardingTest : public BondsTest {
protected:
    void SetUp() override
    {
        BondsTest::SetUp();
        railroad.trackDirection = VCGeoVector2D(0, 1);
        railroad.sideVector = VCGeoVector2D(1, 0);
        railroad.limitPoint = VCGeoPoint2D(300, 0);
        train = new MWElementMobile;
        engine->elementList.push_back(train);
        train->sprite->SetPosition(VCGeoPoint2D(300, 300));
        train->sprite->Update();
        for (VCGeoPoint2D corner : {VCGeoPoint2D(290, 200), VCGeoPoint2D(310, 200),
                                    VCGeoPoint2D(310, 400), VCGeoPoint2D(290, 400)})
            train->outline.AddPoint(corner);
        train->r1 = VCGeoPoint2D(300, 200);
        railroad.train = train;
        train->railroad = &railroad;
    }
    ProbeActor* Walker(const VCGeoPoint2D& at, const VCGeoPoint2D& goal)
    {
        ProbeActor* actor = NewActor();
        actor->sprite->SetPosition(at);
        actor->sprite->Update();
        step = RunningStep(*actor, 5, 3);
        step->command = MWStepCommand::kFollowPath;
        step->point = goal;
        return actor;
    }

    MWSectorRailroad railroad;
    MWElementMobile* train = nullptr;
    S* step = nullptr;
};

TEST_F(BoardingTest, TheWalkGoesRoundTheBackOfTheTrain)
{
    struct Case {
        VCGeoPoint2D from, to;
        VCGeoPoint2D first, second, entry;
    };
    // Base: (0, -100) - 30 (0, 1) = (0, -130) from the train's ground point.
    const Case cases[] = {
        // s = (0, -30) x (from - back): -1500 for a walker at x 250, 1500 at x 350.
        {{250, 300}, {350, 300}, {40, -130}, {-60, -130}, {160, 300}},
        {{350, 300}, {250, 300}, {-40, -130}, {60, -130}, {440, 300}},
    };
    for (const Case& c : cases) {
        ProbeActor* actor = Walker(c.from, c.to);
        actor->BoardMovingElement(&railroad);
        ASSERT_EQ(step->GetOrderCount(), 2u);
        EXPECT_EQ(step->GetFirstOrder()->kind, 267);
        EXPECT_EQ(step->GetFirstOrder()->target, train);
        EXPECT_EQ(actor->bondedElement, train);
        ASSERT_EQ(actor->bondPath.GetPointCount(), 2);
        EXPECT_EQ(*actor->bondPath.GetPoint(0), c.first);
        EXPECT_EQ(*actor->bondPath.GetPoint(1), c.second);
        EXPECT_EQ(actor->bondEntryPoint, c.entry);
        // Boarding again while bonded to this train adds nothing.
        actor->BoardMovingElement(&railroad);
        EXPECT_EQ(step->GetOrderCount(), 2u);
    }
}

TEST_F(BoardingTest, OnlyAStraightMoveAcrossTheTrackBoards)
{
    ProbeActor* sameSide = Walker({250, 300}, {260, 500});
    sameSide->BoardMovingElement(&railroad);
    EXPECT_EQ(step->GetOrderCount(), 1u);
    ProbeActor* planned = Walker({250, 300}, {350, 300});
    step->command = MWStepCommand::kGoTo;
    planned->BoardMovingElement(&railroad);
    EXPECT_EQ(step->GetOrderCount(), 1u);
}

TEST_F(BoardingTest, TheBondOrderWalksThePathAndThenPlansAnew)
{
    BondLevel level;
    level.Finish();
    ProbeActor* actor = Walker({250, 300}, {350, 300});
    actor->grid = &level.grid;
    actor->BoardMovingElement(&railroad);
    MWOrder* bond = step->GetFirstOrder();
    // An open level: the second point is in straight reach, so the first goes (step 2); the
    // entry point is in reach too, so the last goes and the walk is planned anew (step 3).
    EXPECT_EQ(actor->ExecuteOrder(bond), MWElementActor::kStatusRunning);
    EXPECT_EQ(actor->bondPath.GetPointCount(), 0);
    EXPECT_EQ(step->command, MWStepCommand::kFollowPath);
    EXPECT_EQ(actor->starts.back(), MWElementActor::kStepCommand);
    // The bond order went with the step's other orders; the actor holds the new first one.
    EXPECT_EQ(actor->currentOrder, step->GetFirstOrder());
    // An empty path off the train ends the bond; with re-plan set the walk is planned anew.
    actor->bondReplan = 1;
    actor->onBoard = 0;
    const size_t starts = actor->starts.size();
    MWOrder order;
    order.kind = 267;
    order.target = train;
    EXPECT_EQ(actor->ExecuteOrder(&order), MWElementActor::kStatusRunning);
    EXPECT_EQ(actor->bondReplan, 0);
    EXPECT_EQ(actor->starts.size(), starts + 1);
}

TEST_F(BoardingTest, TheBondOrderWalksTowardsThePathOrStands)
{
    // The path leads to (340, 170), then to (240, 170); a wall at y 200 cuts the way to the
    // second point. With a second wall the first is cut off too, and the actor stands.
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked);
        BondLevel level;
        level.Wall({200, 200}, {260, 200});
        if (blocked) level.Wall({280, 200}, {360, 200});
        level.Finish();
        ProbeActor* actor = Walker({250, 300}, {350, 300});
        actor->grid = &level.grid;
        actor->BoardMovingElement(&railroad);
        MWOrder* bond = step->GetFirstOrder();
        const int32_t serial = bond->serial;
        EXPECT_EQ(actor->ExecuteOrder(bond), MWElementActor::kStatusRunning);
        EXPECT_EQ(actor->bondPath.GetPointCount(), 2);
        EXPECT_EQ(bond->point, VCGeoPoint2D(340, 170));
        EXPECT_EQ(actor->bondReplan, blocked ? 0 : 1);
        // A move restarts the animation under a new serial.
        EXPECT_EQ(bond->serial != serial, !blocked);
    }
}

} // namespace
