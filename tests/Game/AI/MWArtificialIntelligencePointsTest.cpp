// The behaviour's searches over the level's tactical points and doors, on a level built in code
// whose rally, siesta and seek points come through our level writer and the tactical hunk
// reader: rally costs, companions and the place in the circle, cover from a target, the farthest
// hide point, siesta ties, the next seek point, the nearest door; the seek points' merge, and
// the elevated point over planes and in buildings.
#include <gtest/gtest.h>

#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementKind.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorPlane.h"
#include "World/MWSightObstacle.h"
#include "support/AI/TacticalLevelSupport.h"

using namespace tacticaltest;

namespace {

class PointSearchTest : public TacticalFixture {
protected:
    MWRallyPoint* RallyAt(int32_t index) { return At(MWRallyPoint::GlobalList(), index); }
    MWSiestaPoint* SiestaAt(int32_t index) { return At(MWSiestaPoint::GlobalList(), index); }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Seek points.

TEST_F(PointSearchTest, SeekEntriesMergeOrBecomeNumberedPoints)
{
    MWSeekPoint::gVectorChanged = 0;
    LoadTactical({Seek(100, 100), Seek(300, 100, 0, 2), Seek(305, 95, 0, 5), Seek(500, 100)});
    const auto& points = MWSeekPoint::GlobalVector();
    ASSERT_EQ(points.size(), 3u);
    for (uint16_t i = 0; i < 3; ++i) EXPECT_EQ(points[i]->index, i);
    EXPECT_EQ(points[1]->directions.size(), 2u) << "the third entry merges into the second";
    EXPECT_EQ(MWSeekPoint::gVectorChanged, 1);
}

TEST_F(PointSearchTest, NextSeekPointByDistanceLayerAndSearchPoint)
{
    // From the NPC at (100, 100): (200, 100) on layer 1 scores 10,000 + 1,000; (100, 201) on
    // layer 0 scores 10,201, and 11,025 once moved to (100, 205).
    auto* npc = Stand(100, 100);
    LoadTactical({Seek(200, 100, 1), Seek(100, 201)});
    auto& points = MWSeekPoint::GlobalVector();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(npc->FindNextSeekPoint(), points[1]);
    points[1]->location.y = 205;
    EXPECT_EQ(npc->FindNextSeekPoint(), points[0]);

    // While the search point is used, points within 120 of it are skipped.
    struct Case {
        float searchX;
        uint8_t use;
        bool skipped;
    } cases[] = {{320, 1, true}, {321, 1, false}, {200, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.searchX);
        npc->searchPoint = VCGeoPoint2D(c.searchX, 100);
        npc->useSearchPoint = c.use;
        EXPECT_EQ(npc->FindNextSeekPoint(), c.skipped ? points[1] : points[0]);
    }
}

// ---------------------------------------------------------------------------------------------
// Rally points.

TEST_F(PointSearchTest, RallyCostIsTheWayToTheCirclePlusTheLayer)
{
    // From (100, 100): A at 200 with radius 50 costs 150; B at 300 with radius 200 costs 100.
    auto* npc = Stand(100, 100);
    struct Case {
        const char* name;
        uint16_t layerB;
        int expected; // index, -1 none
    } cases[] = {{"same layer: the smaller cost", 0, 1}, {"B on another layer: 400", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTactical({Rally(300, 100, 50), Rally(100, 400, 200, c.layerB)});
        bool atPlace = true;
        EXPECT_EQ(npc->FindRallyPoint(atPlace, false, 0), RallyAt(c.expected));
        EXPECT_FALSE(atPlace);
    }
}

TEST_F(PointSearchTest, ARallyCircleHoldingTheNPCIsItsPlaceOnlyWhenAccepted)
{
    auto* npc = Stand(100, 100);
    Stand<Villain>(110, 100);
    struct Case {
        const char* name;
        bool accept;
        uint16_t minimum;
        int expected;
        bool atPlace;
    } cases[] = {
        {"accepted: cost 0 and at place", true, 1, 0, true},
        {"not accepted: the other one", false, 1, 1, false},
        // The search ends at the circle even though no point qualifies.
        {"accepted without enough companions", true, 2, -1, false},
    };
    LoadTactical({Rally(120, 100, 30), Rally(300, 100, 10)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool atPlace = !c.atPlace;
        EXPECT_EQ(npc->FindRallyPoint(atPlace, c.accept, c.minimum),
                  c.expected < 0 ? nullptr : RallyAt(c.expected));
        EXPECT_EQ(atPlace, c.atPlace);
    }
    // On another layer the circle costs 300: no longer at its place, but still the end.
    RallyAt(0)->location.layer = 1;
    bool atPlace = true;
    EXPECT_EQ(npc->FindRallyPoint(atPlace, true, 0), RallyAt(0));
    EXPECT_FALSE(atPlace);
}

TEST_F(PointSearchTest, RallyCompanionsAreLiveVillainsNearTheCircleOrBehindItsDoor)
{
    // The NPC at (100, 100), the rally circle of radius 100 round (700, 100): the place on the
    // circle nearest the NPC is about (600.2, 100).
    auto* npc = Stand<Villain>(100, 100);
    LoadTactical({Rally(700, 100, 100)});
    auto* near = Stand<Villain>(1150, 100);         // 549.8 from the place
    Stand<Villain>(1152, 100);                      // 551.8: too far
    Stand<Villain>(900, 400)->sprite->posture = 14; // dead
    Stand<Civilian>(610, 100);                      // not a villain
    auto* corner = Stand<Villain>(1000, 500);       // 400 both ways: 565.6 apart
    bool atPlace = false;
    EXPECT_EQ(npc->FindRallyPoint(atPlace, false, 1), RallyAt(0));
    EXPECT_EQ(npc->FindRallyPoint(atPlace, false, 2), nullptr) << "the NPC itself does not count";
    corner->sprite->SetPosition(VCGeoPoint2D(1000, 450));
    corner->sprite->Update();
    EXPECT_EQ(npc->FindRallyPoint(atPlace, false, 2), RallyAt(0));
    EXPECT_EQ(npc->FindRallyPoint(atPlace, false, 3), nullptr);

    // With a door, the companions are those in the area behind it, wherever they stand; a
    // door the NPC cannot pass rules the rally point out.
    MWConnection* door = Door("gate", {650, 100}, {660, 100});
    level->Finish();
    RallyAt(0)->data = door;
    EXPECT_EQ(npc->FindRallyPoint(atPlace, false, 1), nullptr);
    near->sprite->motionArea = street;
    Stand<Villain>(50, 50, street);
    EXPECT_EQ(npc->FindRallyPoint(atPlace, false, 2), RallyAt(0));
    door->usable = 0;
    EXPECT_EQ(npc->FindRallyPoint(atPlace, false, 0), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Combat points.

TEST_F(PointSearchTest, CoverIsTheNearestUnseenCombatPointOnTheNPCsSide)
{
    // The target stands at (300, 100), the NPC at (100, 100) to its west.
    auto* npc = Stand<Villain>(100, 100);
    auto* target = Stand<Villain>(300, 100);
    EXPECT_EQ(npc->FindCoverFromTarget(), nullptr) << "no target";
    npc->targetActor = target;
    AddCombatPoint(-100, 100);   // 200 away: out of reach
    AddCombatPoint(120, 100, 1); // the second eye sees it
    AddCombatPoint(120, 100, 2); // neither eye does
    AddCombatPoint(110, 100)->inUse = 1;
    auto* corner = AddCombatPoint<Corner>(150, 100);
    auto* nearest = AddCombatPoint(130, 100);
    EXPECT_EQ(npc->FindCoverFromTarget(), nearest);
    nearest->inUse = 1;
    EXPECT_EQ(npc->FindCoverFromTarget(), corner) << "either kind covers";
    corner->exposure = 1;
    auto* edge = AddCombatPoint(-99, 100);
    EXPECT_EQ(npc->FindCoverFromTarget(), edge) << "199 away";

    // From the east: a point past the target, or square to the line to it, is no cover.
    AI::ClearCombatPoints();
    npc->sprite->SetPosition(VCGeoPoint2D(450, 100));
    npc->sprite->Update();
    AddCombatPoint(299, 100);
    auto* square = AddCombatPoint(300, 40);
    EXPECT_EQ(npc->FindCoverFromTarget(), nullptr);
    square->location1.x = 301;
    EXPECT_EQ(npc->FindCoverFromTarget(), square);
}

TEST_F(PointSearchTest, CoverIsTestedFromTheTargetsBodyOrFromAboveAnyOtherTarget)
{
    auto* npc = Stand<Villain>(100, 100);
    // A lying human is looked from its lying body: low, and towards its head.
    auto* human = Stand<Villain>(300, 100);
    human->sprite->posture = MWPositionInterface::kPostureLying;
    auto* cover = AddCombatPoint(150, 100);
    npc->targetActor = human;
    npc->FindCoverFromTarget();
    MWVector3D body;
    human->GetBodyPoint(body, MWElementActor::kCurrentPosture);
    ASSERT_EQ(cover->eyes.size(), 1u);
    EXPECT_EQ(cover->eyes[0].x, body.x);
    EXPECT_EQ(cover->eyes[0].y, body.y);
    EXPECT_EQ(cover->eyes[0].z, body.z);
    EXPECT_EQ(cover->eyes[0].z, human->sprite->worldPoint.z + 2.0f);

    auto* horse = NewActor<MWElementActorHorse>();
    horse->sprite->SetPosition(VCGeoPoint2D(300, 100));
    horse->sprite->posture = 2;
    horse->sprite->Update();
    npc->targetActor = horse;
    npc->FindCoverFromTarget();
    ASSERT_EQ(cover->eyes.size(), 2u);
    EXPECT_EQ(cover->eyes[1].x, horse->sprite->worldPoint.x);
    EXPECT_EQ(cover->eyes[1].y, horse->sprite->worldPoint.y);
    EXPECT_EQ(cover->eyes[1].z, horse->sprite->worldPoint.z + 32.0f);
}

TEST_F(PointSearchTest, FarthestFreeHidePointByTheLargerDifference)
{
    auto* npc = Stand(0, 0);
    const VCGeoPoint2D from(100, 100);
    EXPECT_EQ(npc->FindFarthestFreeCombatPoint(from), nullptr);
    AddCombatPoint(100, 100); // 0 away: never farther than the start
    EXPECT_EQ(npc->FindFarthestFreeCombatPoint(from), nullptr);
    auto* near = AddCombatPoint(130, 160); // 60
    AddCombatPoint<Corner>(400, 100);      // a hot corner
    auto* taken = AddCombatPoint(100, 500);
    taken->inUse = 1;
    auto* diagonal = AddCombatPoint(170, 170); // 70
    auto* tie = AddCombatPoint(30, 100);       // 70 as well: not strictly farther
    EXPECT_EQ(npc->FindFarthestFreeCombatPoint(from), diagonal);
    diagonal->inUse = 1;
    EXPECT_EQ(npc->FindFarthestFreeCombatPoint(from), tie);
    tie->inUse = 1;
    EXPECT_EQ(npc->FindFarthestFreeCombatPoint(from), near);
}

// ---------------------------------------------------------------------------------------------
// Siesta points.

TEST_F(PointSearchTest, NearestFreeSiestaPointKeepsTheFirstOfEqualWholeDistances)
{
    // Squared distances from (100, 100), compared as whole values.
    auto* npc = Stand(100, 100);
    LoadTactical({Siesta(300, 300), Siesta(110, 100), Siesta(100, 90)});
    EXPECT_EQ(npc->FindNearestSiestaPoint(), SiestaAt(1));
    SiestaAt(1)->occupied = 1;
    EXPECT_EQ(npc->FindNearestSiestaPoint(), SiestaAt(2));
    SiestaAt(1)->occupied = 0;
    SiestaAt(1)->location.x = 110.04f; // 100.8: still 100 as a whole value
    EXPECT_EQ(npc->FindNearestSiestaPoint(), SiestaAt(1));
    SiestaAt(2)->location.y = 89.9f;  // 102.01: 102
    SiestaAt(1)->location.x = 110.2f; // 104.04: 104
    EXPECT_EQ(npc->FindNearestSiestaPoint(), SiestaAt(2));
    for (int32_t i = 0; i < 3; ++i) SiestaAt(i)->occupied = 1;
    EXPECT_EQ(npc->FindNearestSiestaPoint(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Doors.

TEST_F(PointSearchTest, NearestDoorByItsOuterEndAndLayer)
{
    auto* npc = Stand<Villain>(100, 100);
    EXPECT_EQ(npc->FindNearestDoor(nullptr), nullptr);
    MWConnection* passage = level->Door("passage", yard, {110, 100}, street, {120, 100});
    MWConnection* east = Door("east", {250, 100}, {260, 100});    // 150
    MWConnection* west = Door("west", {-40, 100}, {-50, 100}, 1); // 140 + 100 on layer 1
    MWConnection* north = Door("north", {100, -60}, {100, -70});  // 160
    level->Finish();
    (void)passage;
    EXPECT_EQ(npc->FindNearestDoor(nullptr), east) << "kind 0 is no door; 240 against 150";
    west->layerA = 0;
    EXPECT_EQ(npc->FindNearestDoor(nullptr), west);

    // Away from a point: the door must lie on the other side of the NPC.
    const VCGeoPoint2D threat(0, 100);
    EXPECT_EQ(npc->FindNearestDoor(&threat), east);
    const VCGeoPoint2D above(100, 0);
    EXPECT_EQ(npc->FindNearestDoor(&above), nullptr) << "east and west are square to it";
    const VCGeoPoint2D below(100, 300);
    EXPECT_EQ(npc->FindNearestDoor(&below), north);

    // Not back through the door the NPC came out of, nor one it may not pass.
    npc->enteredSector = street;
    EXPECT_EQ(npc->FindNearestDoor(nullptr), nullptr);
    npc->enteredSector = nullptr;
    west->usable = 0;
    east->usable = 0;
    EXPECT_EQ(npc->FindNearestDoor(nullptr), north);
}

// ---------------------------------------------------------------------------------------------
// The elevated point.

namespace {

// An obstacle whose top over (x0, y0)-(x1, y1) is the plane z = a x + b y + c, standing on the
// area; the plane sector is the caller's.
MWSectorPlane* PlaceTop(MWSightObstacle& obstacle, MWSectorMotionArea& area, float x0, float y0,
                        float x1, float y1, float a, float b, float c)
{
    auto* top = new MWSectorPlane;
    for (const VCGeoPoint2D& corner :
         {VCGeoPoint2D(x0, y0), VCGeoPoint2D(x1, y0), VCGeoPoint2D(x1, y1), VCGeoPoint2D(x0, y1)}) {
        top->AddPoint(corner);
        top->box.IncludePoint(corner);
    }
    top->obstacle = &obstacle;
    obstacle.topSector = top;
    obstacle.drawnTopBox = VCGeoBoundingBox2D(x0, y0, x1, y1);
    obstacle.topTriangle.a = a;
    obstacle.topTriangle.b = b;
    obstacle.topTriangle.c = c;
    area.obstacles.AddTail(&obstacle);
    return top;
}

MWLocation In(MWSector* area, float x, float y)
{
    MWLocation location;
    location.x = x;
    location.y = y;
    location.area = area;
    return location;
}

} // namespace

TEST_F(PointSearchTest, ElevatedPointOverTheAreasPlane)
{
    MWSightObstacle roof;
    std::unique_ptr<MWSectorPlane> top(PlaceTop(roof, *yard, 0, 0, 100, 100, 0.5f, 0.25f, 4));
    struct Case {
        const char* name;
        MWSector* area;
        float x, y;
        float b;
        float h;
    } cases[] = {
        // (0.5 * 40 + 0.25 * 20 + 4) / 0.75
        {"over the plane", yard, 40, 20, 0.25f, 38.666668f},
        {"beside it", yard, 140, 20, 0.25f, 0},
        {"no area", nullptr, 40, 20, 0.25f, 0},
        // The plane seen edge on: no division by zero, no lift.
        {"a plane rising one to one", yard, 40, 20, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        roof.topTriangle.b = c.b;
        const MWVector3D p = AI::GetElevatedPoint(In(c.area, c.x, c.y));
        EXPECT_FLOAT_EQ(p.z, c.h);
        EXPECT_FLOAT_EQ(p.y, c.y + c.h);
        EXPECT_EQ(p.x, c.x);
    }
    // An area without the flag 0x2 has no plane.
    yard->kindBits &= ~MWSector::kKindRepulsiveEdges;
    EXPECT_EQ(AI::GetElevatedPoint(In(yard, 40, 20)).z, 0.0f);
}

TEST_F(PointSearchTest, InABuildingTheHeightIsThatBeforeItsDoor)
{
    // The hall's door leads in from the yard at (50, 50) to (500, 500); the yard's plane lies
    // under (50, 50) but not under the hall.
    MWSectorMotionArea* hall =
        level->Area("hall", MWSectorMotionArea::kKind | MWSector::kKindBuilding);
    level->Door("hall door", yard, {50, 50}, hall, {500, 500}, MWConnection::kKindBuilding);
    MWSightObstacle terrace;
    std::unique_ptr<MWSectorPlane> top(PlaceTop(terrace, *yard, 0, 0, 100, 100, 0, 0, 12));
    EXPECT_FLOAT_EQ(AI::GetElevatedPoint(In(hall, 515, 490)).z, 12.0f);
    EXPECT_FLOAT_EQ(AI::GetElevatedPoint(In(hall, 520, 490)).z, 12.0f) << "20 away";
    EXPECT_EQ(AI::GetElevatedPoint(In(hall, 521, 500)).z, 0.0f) << "no door within 20";
}

// ---------------------------------------------------------------------------------------------
// The combat points' life.

// The behaviour owns its combat points: they go with the level's other tactical tables, and a
// world starts and ends without any (leaks show under the sanitizer).
TEST(CombatPointLifeTest, CombatPointsGoWithTheTacticalTablesAndWithTheWorld)
{
    AI::gCombatPoints.push_back(new MWHidePoint);
    MWFastFindGrid::ClearTacticalTables();
    EXPECT_TRUE(AI::gCombatPoints.empty());
    AI::gCombatPoints.push_back(new MWHidePoint);
    {
        MWEngine world(nullptr, nullptr);
        EXPECT_TRUE(AI::gCombatPoints.empty());
        AI::gCombatPoints.push_back(new MWHotCorner);
    }
    EXPECT_TRUE(AI::gCombatPoints.empty());
}
