// The hostile NPC's patrol and search aids: a drunk skipping nearby waypoints of a way built in
// code, the look behind at a hot corner, a hide point or nowhere (the steps the world's sequence
// manager was handed), and the cheapest place of a seek point in the search tour.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "AI/MWArtificialMalignity.h"
#include "AI/MWHikingGuide.h"
#include "AI/MWStepCommands.h"
#include "AI/MWWaypoint.h"
#include "support/AI/TacticalLevelSupport.h"

using namespace tacticaltest;

namespace {

// Calls the villain's patrol and search aids directly, without running the game. MakeWay and
// Walker set up a way and a walker for the skipping tests, SequenceCount and LastSteps show what
// LookBehind gave the manager, and SetTour and Tour write and read the search tour as a plain
// vector. The fixture owns the seek points; tours and case tables only borrow them, so they must
// not delete any.
class PatrolTest : public TacticalFixture {
protected:
    void SetUp() override
    {
        TacticalFixture::SetUp();
        level->Finish();
    }
    void TearDown() override
    {
        // Seek made these with new, and nothing else in the tests deletes them.
        for (MWSeekPoint* point : seekPoints) delete point;
        TacticalFixture::TearDown();
    }

    // Way 0 of a guide of its own; the waypoints with a command byte are marked.
    void MakeWay(const std::vector<VCGeoPoint2D>& points, const std::vector<bool>& commands = {})
    {
        guide = std::make_unique<MWHikingGuide>();
        auto way = std::make_unique<MWHikingGuide::Way>();
        for (size_t i = 0; i < points.size(); ++i) {
            auto* waypoint = new MWWaypoint;
            waypoint->x = static_cast<int16_t>(points[i].x);
            waypoint->y = static_cast<int16_t>(points[i].y);
            waypoint->sector = yard;
            // The list of marks may be shorter than the way, or left out: waypoints past its end
            // get no commands.
            if (i < commands.size() && commands[i]) {
                // One zeroed byte is enough, as the skipping asks whether a waypoint has commands
                // and does not run them here.
                waypoint->dataLength = 1;
                waypoint->commands = std::make_unique<uint8_t[]>(1);
            }
            way->push_back(waypoint);
        }
        guide->ways.push_back(std::move(way));
    }
    // A villain at (100, 100) on way 0 at the waypoint, with the blood alcohol.
    Villain* Walker(uint8_t at, bool forward, uint8_t alcohol)
    {
        Villain* npc = Stand<Villain>(100, 100);
        npc->patrolWalker.SetWay(0);
        // The index counts within a way, so the way is chosen first.
        npc->patrolWalker.SetWaypointIndex(at);
        npc->patrolWalker.forward = forward ? 1 : 0;
        npc->bloodAlcohol = alcohol;
        return npc;
    }

    // The steps of the newest sequence of the world's manager, and how many there are.
    size_t SequenceCount() { return Manager().sequences.size(); }
    std::vector<const MWSequenceElement*> LastSteps()
    {
        std::vector<const MWSequenceElement*> steps;
        // An empty list stands for a manager that was given nothing, since back() on an empty
        // vector is undefined. The pointers returned belong to the manager's sequence.
        if (Manager().sequences.empty()) return steps;
        for (const auto& step : Manager().sequences.back()->elements) steps.push_back(step.get());
        return steps;
    }

    static MWLocation Spot(float x, float y, uint16_t layer = 0)
    {
        MWLocation location;
        location.x = x;
        location.y = y;
        location.layer = layer;
        return location;
    }
    // A seek point of the test (deleted with it); null for the tour's null entries.
    MWSeekPoint* Seek(float x, float y, uint16_t layer = 0)
    {
        seekPoints.push_back(new MWSeekPoint(Spot(x, y, layer), 0));
        return seekPoints.back();
    }
    static std::vector<MWSeekPoint*> Tour(MWArtificialMalignity& npc)
    {
        std::vector<MWSeekPoint*> tour;
        // Null entries are copied as they are, so a comparison also checks their places.
        for (int32_t i = 0; i < static_cast<int32_t>(npc.seekPoints.GetCount()); ++i)
            tour.push_back(*npc.seekPoints.GetAt(i));
        return tour;
    }
    static void SetTour(MWArtificialMalignity& npc, const std::vector<MWSeekPoint*>& tour)
    {
        // The old tour is dropped first, so the villain holds exactly the given entries, nulls
        // included, in the given order.
        npc.seekPoints.RemoveAll();
        for (MWSeekPoint* point : tour) npc.seekPoints.AddTail(point);
    }

    std::unique_ptr<MWHikingGuide> guide;
    std::vector<MWSeekPoint*> seekPoints;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Skipping near waypoints.

TEST_F(PatrolTest, ADrunkSkipsNearWaypointsWithoutCommands)
{
    // The NPC stands at (100, 100); 3 has commands, 5 lies exactly 60 away in y.
    MakeWay({{0, 100}, {110, 100}, {130, 150}, {150, 100}, {300, 100}, {100, 160}, {500, 100}},
            {false, false, false, true, false, false, false});
    // The distance is the larger of the differences in x and y. From (100, 100) waypoints 0 to 6
    // lie 100, 10, 50, 50, 200, 60 and 400 away, and one is skipped only if it lies nearer than
    // the alcohol. With 51 waypoints 1 and 2 are skipped and 3 holds him by its commands; with 50
    // waypoint 2 is no longer nearer, and he stays there.
    struct Case {
        const char* name;
        uint8_t at;
        bool forward;
        uint8_t alcohol;
        uint8_t current;
        bool forwardAfter;
    } cases[] = {
        {"sober: one step", 0, true, 0, 1, true},
        {"past 1 and 2 to the waypoint with commands", 0, true, 60, 3, true},
        {"backwards: 2 and 1 are skipped, 0 lies far", 3, false, 101, 0, false},
        {"largest difference 50 is below 51", 0, true, 51, 3, true},
        {"largest difference 50 is not below 50", 0, true, 50, 2, true},
        {"exactly the alcohol away stays", 6, false, 60, 5, false},
        {"the far waypoint stays", 3, true, 100, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Villain* npc = Walker(c.at, c.forward, c.alcohol);
        npc->SkipNearWaypoints(npc->patrolWalker);
        EXPECT_EQ(npc->patrolWalker.current, c.current);
        EXPECT_EQ(npc->patrolWalker.forward, c.forwardAfter ? 1 : 0);
    }
}

TEST_F(PatrolTest, SkippingStopsAtEitherEndOfTheWay)
{
    // Every waypoint lies near and has no commands.
    MakeWay({{90, 100}, {95, 100}, {100, 100}, {105, 100}, {110, 100}});
    // On a way where every waypoint could be skipped, the end must stop him, or he would go back
    // and forth without end. The first step may turn him round, as from 4 back to 3, but the
    // skipping after it runs to the other end and does not turn again.
    struct Case {
        const char* name;
        uint8_t at;
        bool forward;
        uint8_t current;
        bool forwardAfter;
    } cases[] = {
        {"forwards to the last", 1, true, 4, true},
        {"backwards to the first", 3, false, 0, false},
        {"turned at the last, back to the first", 4, true, 0, false},
        {"turned at the first, on to the last", 0, false, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Villain* npc = Walker(c.at, c.forward, 100);
        npc->SkipNearWaypoints(npc->patrolWalker);
        EXPECT_EQ(npc->patrolWalker.current, c.current);
        EXPECT_EQ(npc->patrolWalker.forward, c.forwardAfter ? 1 : 0);
    }
}

TEST_F(PatrolTest, AWayOfOneWaypointOrNoneIsLeftAlone)
{
    MakeWay({{100, 100}});
    // A way with a single waypoint, a number the guide does not have, and the mark for no way at
    // all.
    for (uint16_t way : {uint16_t{0}, uint16_t{7}, MWPath::kNoWay}) {
        SCOPED_TRACE(way);
        Villain* npc = Walker(0, true, 100);
        npc->patrolWalker.wayIndex = way;
        // Any step of the walker would overwrite this 9, so its survival shows that he was not
        // moved at all.
        npc->patrolWalker.previous = 9;
        npc->SkipNearWaypoints(npc->patrolWalker);
        EXPECT_EQ(npc->patrolWalker.current, 0);
        EXPECT_EQ(npc->patrolWalker.previous, 9) << "not even stepped";
        EXPECT_EQ(npc->patrolWalker.forward, 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Looking behind.

TEST_F(PatrolTest, AtAHotCornerTheNPCTurnsThreeStepsTowardsTheTargetAndLooksRound)
{
    auto* corner = AddCombatPoint<Corner>(100, 300);
    MWLocation end = Spot(100, 300);
    MWLocation at = Spot(200, 300);
    // The arm of the corner runs along y = 300. The two targets stand 100 units to either side of
    // that line, so each calls for a turn the other way.
    corner->Init(end, at);
    Villain* target = Stand<Villain>(300, 200);
    Villain* other = Stand<Villain>(300, 400);
    std::vector<int32_t> turns;
    for (Villain* seen : {target, other}) {
        Villain* npc = Stand<Villain>(200, 300);
        npc->combatPoint = corner;
        npc->targetActor = seen;
        npc->sprite->direction = 5;
        const size_t before = SequenceCount();
        // The qualified name calls this class's own version, whatever a derived class may
        // override.
        npc->MWArtificialMalignity::LookBehind();
        ASSERT_EQ(SequenceCount(), before + 1);
        const auto steps = LastSteps();
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[0]->command, MWStepCommand::kTurn);
        EXPECT_EQ(steps[0]->stepIndex, 1);
        EXPECT_EQ(steps[0]->actor, npc);
        EXPECT_EQ(steps[0]->actionCode, MWActionCode::kFromCommand);
        EXPECT_EQ(steps[0]->count, corner->TurnThreeSteps(seen->sprite->GetPosition()));
        EXPECT_EQ(steps[1]->command, MWStepCommand::kLookRound);
        EXPECT_EQ(steps[1]->stepIndex, 2);
        EXPECT_EQ(steps[1]->actionCode, MWActionCode::kFromCommand);
        // He still faces 5: here the turn is left to the first step, while the plain look behind
        // in the next test turns the sprite at once.
        EXPECT_EQ(npc->sprite->direction, 5) << "the turn is the step's";
        turns.push_back(steps[0]->count);
    }
    // Either side of the arm: three steps one way or the other.
    const std::vector<int32_t> sides = {(corner->facing + 3) & 15, (corner->facing + 13) & 15};
    EXPECT_EQ(turns, sides);
}

TEST_F(PatrolTest, ElsewhereTheNPCFacesThePointOfInterestAndLooksBehind)
{
    auto* cover = AddCombatPoint<Cover>(100, 300);
    auto* corner = AddCombatPoint<Corner>(100, 300);
    corner->Init(Spot(100, 300), Spot(200, 300));
    Villain* target = Stand<Villain>(300, 200);
    struct Case {
        const char* name;
        MWCombatPoint* point;
        MWElement* target;
    } cases[] = {
        {"no combat point", nullptr, target},
        {"a hide point", cover, target},
        {"a hot corner without a target", corner, nullptr},
    };
    for (const Case& c : cases) {
        for (bool east : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (east ? ", east" : ", west"));
            Villain* npc = Stand<Villain>(200, 300);
            npc->combatPoint = c.point;
            npc->targetActor = c.target;
            // The place lies 200 units right or left of the villain at x = 200, at the same
            // height, so the directions must come out as exactly 4 and 12.
            npc->pointOfInterest = Spot(east ? 400.0f : 0.0f, 300);
            const size_t before = SequenceCount();
            npc->MWArtificialMalignity::LookBehind();
            ASSERT_EQ(SequenceCount(), before + 1);
            const auto steps = LastSteps();
            ASSERT_EQ(steps.size(), 1u);
            EXPECT_EQ(steps[0]->command, 149);
            EXPECT_EQ(steps[0]->actor, npc);
            EXPECT_EQ(steps[0]->actionCode, MWActionCode::kFromCommand);
            EXPECT_EQ(npc->sprite->direction, east ? 4 : 12);
            // The wanted direction is set along with the present one, so that no turn is left
            // over.
            EXPECT_EQ(npc->sprite->targetDirection, npc->sprite->direction);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The search tour.

TEST_F(PatrolTest, ASeekPointGoesWhereTheTourGrowsLeast)
{
    // The tour starts at the search centre (0, 0).
    MWSeekPoint* a = Seek(100, 0);
    MWSeekPoint* b = Seek(200, 0);
    // A place before a point costs the way there and on, less the stretch it replaces; the end
    // costs only the way from the last point. For (150, 0) that is 150 + 50 - 100 = 100 before a,
    // 50 + 50 - 100 = 0 before b and 50 at the end. In each row Seek runs before
    // seekPoints.back(), because the items of a braced list are evaluated from left to right.
    struct Case {
        const char* name;
        std::vector<MWSeekPoint*> tour;
        MWSeekPoint* added;
        std::vector<MWSeekPoint*> after;
    } cases[] = {
        {"an empty tour", {}, a, {a}},
        {"between the two", {a, b}, Seek(150, 0), {a, seekPoints.back(), b}},
        {"before the first", {a, b}, Seek(50, 0), {seekPoints.back(), a, b}},
        {"at the end", {a, b}, Seek(300, 0), {a, b, seekPoints.back()}},
        // 111.8 + 50 - 100 before a and 50 + 111.8 - 100 before b: the earlier wins.
        {"two equal detours", {a, b}, Seek(100, 50), {seekPoints.back(), a, b}},
        // 100 + 120 - 100 before a, and 120 from a to the end: the end stays.
        {"a detour only as cheap as the end", {a}, Seek(28, 96), {a, seekPoints.back()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Villain* npc = Stand<Villain>(0, 0);
        SetTour(*npc, c.tour);
        npc->InsertIntoSearchTour(c.added);
        EXPECT_EQ(Tour(*npc), c.after);
    }
}

TEST_F(PatrolTest, ALayerChangeCostsTwoHundredInTheTourAndTwoHundredFiftyAtItsEnd)
{
    // The tour: a at (100, 0), and b at (200, 0) when there are two.
    struct Case {
        const char* name;
        uint16_t startLayer;
        uint16_t tourLayer;
        int tourLength;
        VCGeoPoint2D added;
        uint16_t addedLayer;
        // The index the new point must get: 0 is before a, and the length of the tour is its end.
        int position;
    } cases[] = {
        // Before a: 100 + 120 - 100 + 200 for a's layer; at the end 120 + 250.
        {"one change before the first beats the end's", 0, 1, 1, {28, 96}, 0, 0},
        // Before a: 120 + 200 for the centre's layer; at the end 120.
        {"the end on the same layer", 0, 1, 1, {28, 96}, 1, 1},
        // Before a: 100 + 400, before b: 0 + 400, at the end 50 + 250.
        {"both sides changed", 1, 1, 2, {150, 0}, 0, 2},
        {"no change", 1, 1, 2, {150, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Villain* npc = Stand<Villain>(0, 0);
        // Set before the insertion, because the stretch to the first point is measured from here
        // and a different layer adds its 200.
        npc->searchCentre = Spot(0, 0, c.startLayer);
        std::vector<MWSeekPoint*> tour = {Seek(100, 0, c.tourLayer)};
        if (c.tourLength == 2) tour.push_back(Seek(200, 0, c.tourLayer));
        SetTour(*npc, tour);
        MWSeekPoint* added = Seek(c.added.x, c.added.y, c.addedLayer);
        npc->InsertIntoSearchTour(added);
        // The expected tour is made from the same vector only after SetTour has copied its entries
        // to the villain, so this insertion does not touch his list.
        tour.insert(tour.begin() + c.position, added);
        EXPECT_EQ(Tour(*npc), tour);
    }
}

TEST_F(PatrolTest, NullEntriesOfTheTourArePassedOver)
{
    MWSeekPoint* a = Seek(100, 0);
    MWSeekPoint* b = Seek(200, 0);
    // Nulls keep their places and are neither a start nor an end of a stretch. In the second row
    // (300, 0) costs 300 + 200 - 100 = 400 before a but 200 from a at the end, so it goes last,
    // behind the null.
    struct Case {
        const char* name;
        std::vector<MWSeekPoint*> tour;
        MWSeekPoint* added;
        std::vector<MWSeekPoint*> after;
    } cases[] = {
        // Before b the detour is from a, not from the null before it.
        {"between two points", {nullptr, a, nullptr, b, nullptr}, Seek(150, 0),
         {nullptr, a, nullptr, seekPoints.back(), b, nullptr}},
        // The end's cost is from a, the last place.
        {"after a null end", {a, nullptr}, Seek(300, 0), {a, nullptr, seekPoints.back()}},
        {"a tour of nulls", {nullptr, nullptr}, Seek(10, 0), {nullptr, nullptr, seekPoints.back()}},
        {"a null seek point is not taken", {a, b}, nullptr, {a, b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Villain* npc = Stand<Villain>(0, 0);
        SetTour(*npc, c.tour);
        npc->InsertIntoSearchTour(c.added);
        EXPECT_EQ(Tour(*npc), c.after);
    }
}
