// Door routes: the A* search over the connections from a start area to a goal area or a goal
// connection, with its seeding costs, tie order, refused doors, re-arrivals and the route order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Elements/MWElement.h"
#include "Elements/MWElementKind.h"
#include "World/ConnectionLink.h"
#include "World/MWConnection.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorMotionArea.h"
#include "support/TestElement.h"
#include "support/World/DoorGraphSupport.h"

namespace {

// A door graph built in code: areas are owned by the test's sector table, connections by the
// grid's connection table, so that the grid's search reset reaches them.
class DoorGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        walker.kind = MWElementKind::kBrannock;
        NewGrid();
    }

    // A fresh grid of 15 x 10 cells and one layer; the old one takes its graph with it.
    void NewGrid()
    {
        owned.reset();
        owned = std::make_unique<MWFastFindGrid>();
        ASSERT_TRUE(owned->SetSize(15, 10));
        ASSERT_TRUE(owned->SetLayerCount(1));
    }

    MWSectorMotionArea* Area(uint32_t kind = MWSectorMotionArea::kKind)
    {
        auto* area =
            kind & MWSector::kKindBuilding ? new MWSectorBuilding() : new MWSectorMotionArea();
        area->kindBits = kind;
        EXPECT_TRUE(Grid().RegisterSector(area, 0, true));
        return area;
    }

    // A connection from side A at point a to side B at point b, listed in both areas.
    MWConnection* Door(MWSectorMotionArea* sideA, VCGeoPoint2D a, MWSectorMotionArea* sideB,
                       VCGeoPoint2D b)
    {
        return MakeListedDoor(Grid(), sideA, a, sideB, b);
    }

    MWFastFindGrid& Grid() { return *owned; }

    // Pairs the connections into the door graph (no door checks without Brannock).
    void Pair() { Grid().ValidateDoors(false, nullptr); }

    std::vector<MWConnection*> Route(MWSectorMotionArea* start, VCGeoPoint2D from,
                                     MWSectorMotionArea* goal, VCGeoPoint2D to,
                                     bool* found = nullptr)
    {
        CursorList<MWConnection*> route;
        const bool answer = Grid().FindDoorRouteToPoint(route, &walker, from, start, to, goal);
        if (found != nullptr) *found = answer;
        std::vector<MWConnection*> out;
        for (int32_t i = 0; i < static_cast<int32_t>(route.GetCount()); ++i)
            out.push_back(*route.GetAt(i));
        EXPECT_EQ(answer, !out.empty());
        return out;
    }

    TestElement walker;
    std::unique_ptr<MWFastFindGrid> owned;
};

using Doors = std::vector<MWConnection*>;

TEST_F(DoorGraph, RouteRunsFromTheGoalBackToTheStart)
{
    MWSectorMotionArea* areas[4] = {Area(), Area(), Area(), Area()};
    MWConnection* d0 = Door(areas[0], {100, 100}, areas[1], {120, 100});
    MWConnection* d1 = Door(areas[1], {200, 100}, areas[2], {220, 100});
    MWConnection* d2 = Door(areas[2], {300, 100}, areas[3], {320, 100});
    // A dead end off the second area is reached but plays no part.
    Door(areas[1], {150, 300}, Area(), {150, 320});
    Pair();

    EXPECT_EQ(Route(areas[0], {50, 100}, areas[3], {400, 100}), (Doors{d2, d1, d0}));
    // Backwards every door is crossed from B to A.
    EXPECT_EQ(Route(areas[3], {400, 100}, areas[0], {50, 100}), (Doors{d0, d1, d2}));
    EXPECT_EQ(d1->searchDirection, MWConnection::kDirectionBToA);

    // The connection variant ends on the goal door itself, measured to its middle point.
    CursorList<MWConnection*> route;
    ASSERT_TRUE(Grid().FindDoorRouteToConnection(route, &walker, {50, 100}, areas[0], d1));
    ASSERT_EQ(route.GetCount(), 2u);
    EXPECT_EQ(*route.GetAt(0), d1);
    EXPECT_EQ(*route.GetAt(1), d0);
    EXPECT_FLOAT_EQ(d0->estimate, 90.0f); // from d0's point B to d1's middle (210, 100)
}

TEST_F(DoorGraph, FirstLegsOutOfABuildingCostAHundred)
{
    struct Case {
        const char* label;
        uint32_t startKind;
        float nearCost, farCost;
    };
    const Case cases[] = {
        {"open ground: the walk to each door", MWSectorMotionArea::kKind, 10.0f, 400.0f},
        {"building: every door alike", MWSectorBuilding::kKind, 100.0f, 100.0f},
    };
    for (const Case& c : cases) {
        NewGrid();
        MWSectorMotionArea* start = Area(c.startKind);
        MWSectorMotionArea* goal = Area();
        MWConnection* nearDoor = Door(start, {110, 100}, goal, {130, 100});
        MWConnection* farDoor = Door(start, {500, 100}, goal, {520, 100});
        Pair();
        Route(start, {100, 100}, goal, {600, 100});
        EXPECT_FLOAT_EQ(nearDoor->costSoFar, c.nearCost) << c.label;
        EXPECT_FLOAT_EQ(farDoor->costSoFar, c.farCost) << c.label;
        EXPECT_FLOAT_EQ(farDoor->total, c.farCost + 80.0f) << c.label;
    }
}

TEST_F(DoorGraph, EqualTotalsExpandTheLaterDoorOfTheStartArea)
{
    MWSectorMotionArea* start = Area();
    MWSectorMotionArea* goal = Area();
    // Mirror images about the line from the start point to the goal point.
    Door(start, {100, 90}, goal, {120, 90});
    MWConnection* later = Door(start, {100, 110}, goal, {120, 110});
    Pair();
    EXPECT_EQ(Route(start, {50, 100}, goal, {200, 100}), (Doors{later}));
}

TEST_F(DoorGraph, RefusedDoorsAreReachedButNeverExpanded)
{
    MWSectorMotionArea* areas[3] = {Area(), Area(), Area()};
    MWConnection* open = Door(areas[0], {100, 100}, areas[1], {120, 100});
    MWConnection* locked = Door(areas[1], {200, 100}, areas[2], {220, 100});
    locked->lockedForPlayers = 1;
    Pair();

    bool found = true;
    EXPECT_TRUE(Route(areas[0], {50, 100}, areas[2], {300, 100}, &found).empty());
    EXPECT_FALSE(found);
    EXPECT_EQ(locked->reached, 1);
    EXPECT_FLOAT_EQ(locked->costSoFar, open->costSoFar + 80.0f);

    // From the middle area the only way on is the locked door.
    EXPECT_TRUE(Route(areas[1], {250, 100}, areas[2], {300, 100}).empty());
    // Parson picks the lock.
    locked->lockPickable = 1;
    walker.kind = MWElementKind::kParson;
    EXPECT_EQ(Route(areas[0], {50, 100}, areas[2], {300, 100}), (Doors{locked, open}));
}

TEST_F(DoorGraph, CheaperSecondArrivalFlipsTheDirectionAndKeepsTheEstimate)
{
    MWSectorMotionArea* start = Area();
    MWSectorMotionArea* p = Area();
    MWSectorMotionArea* q = Area();
    MWSectorMotionArea* unreachable = Area();
    const VCGeoPoint2D goal(1000, 0);
    // s1 is taken first (lower total) and reaches x from its A side, 400 units away; s2
    // reaches x's B side 10 units away and wins.
    Door(start, {0, 0}, p, {100, 0});
    MWConnection* s2 = Door(start, {0, 10}, q, {0, 20});
    MWConnection* x = Door(p, {100, 400}, q, {0, 30});
    Pair();

    Route(start, {0, 5}, unreachable, goal);
    EXPECT_EQ(x->searchDirection, MWConnection::kDirectionBToA);
    EXPECT_FLOAT_EQ(x->costSoFar, 15.0f);
    // The estimate of the first arrival: from point B, where the A-to-B crossing came out.
    EXPECT_FLOAT_EQ(x->estimate, VCGeoPoint2D(0, 30).VectorFrom(goal).Length());
    ASSERT_NE(x->predecessor, nullptr);
    const ConnectionLink& link = *x->predecessor;
    EXPECT_EQ(link.neighbour == x ? link.owner : link.neighbour, s2);
}

TEST_F(DoorGraph, StartAreaAsGoalNeedsADoorBackIn)
{
    MWSectorMotionArea* home = Area();
    MWSectorMotionArea* yard = Area();
    MWConnection* out = Door(home, {100, 100}, yard, {120, 100});
    Pair();
    EXPECT_TRUE(Route(home, {50, 100}, home, {60, 100}).empty());

    // A second door that lets Brannock only in (yard to home).
    NewGrid();
    home = Area();
    yard = Area();
    out = Door(home, {100, 100}, yard, {120, 100});
    MWConnection* back = Door(yard, {120, 200}, home, {100, 200});
    back->lockedForPlayers = 1;
    back->SetAuthorisation(&walker, MWConnection::kDirectionAToB);
    Pair();
    EXPECT_EQ(Route(home, {50, 100}, home, {60, 150}), (Doors{back, out}));
}

} // namespace
