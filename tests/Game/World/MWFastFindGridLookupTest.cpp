// Sector lookups and gathers over a small three-layer level: a door over an area, a bridge, a
// hole above a lower area, a lift with its landing; gathers into lists that already hold items;
// a mobile's parts.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "Elements/MWElementActor.h"
#include "Elements/MWElementMobile.h"
#include "World/MWSector.h"
#include "Elements/MWSprite.h"
#include "World/MWLine.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSectorAssociated.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSectorScript.h"
#include "support/Elements/TestActor.h"
#include "support/TestElement.h"
#include "support/World/GridTestSupport.h"

namespace {

// Sectors are placed on stacked layers, and each lookup's answer is compared together with the
// layer it writes back, because a negative answer may or may not touch that layer. The fixture
// registers its sectors and then compacts the tables, after which nothing more can be registered;
// tests that need lines or script zones therefore build their own grid. The gather tests call the
// same gather repeatedly or on lists already in use, to tell forms that skip entries already
// present from those that add duplicates. Mobiles and actors reach the grid through lists that the
// test owns, so those lists must stay alive while the grid uses them.
VCGeoPoint2D P(float x, float y) { return VCGeoPoint2D(x, y); }

// Corners run clockwise on screen from (x0, y0), which has to be the upper left one.
template <typename Sector = MWSector>
Sector* Square(uint32_t kind, float x0, float y0, float x1, float y1)
{
    Sector* sector = MakeSector<Sector>(kind, {P(x0, y0), P(x1, y0), P(x1, y1), P(x0, y1)});
    sector->GetShapeClass();
    return sector;
}

// Bit 0x1 marks a walkable inside: the area and the lift (0x243 = 0x200 + 0x43) have it, while the
// hole, door and landing do not. All five kinds hold 0x40, so a gather with that mask accepts each
// of them.
constexpr uint32_t kArea = 0x43;
constexpr uint32_t kHole = 0x42;
constexpr uint32_t kDoor = 0x1040;
constexpr uint32_t kLift = 0x243;
constexpr uint32_t kLanding = 0x440;

// Layers 0 to 2 (the top one holds the lift) on the 1000 x 700 level.
class GridLookupTest : public LevelGrid {
protected:
    void SetUp() override
    {
        // The id counter is shared between tests; restarting it before the sectors are made gives
        // each test the same ids.
        MWSector::ResetIdCounter();
        SetUpGrid(3);
        area = Add(Square<MWSectorMotionArea>(kArea, 0, 0, 400, 400), 0);
        // Registered after the area it lies over: the door still wins.
        door = Add(Square(kDoor, 50, 50, 90, 90), 0);
        // Shares the square (300, 300)-(400, 400) with the first area on the same layer, so that
        // registration order has to decide there.
        overlap = Add(Square<MWSectorMotionArea>(kArea, 300, 300, 450, 450), 0);
        bridge = Add(Square<MWSectorMotionArea>(kArea, 100, 100, 300, 160), 1);
        // Lies over the area but clear of the bridge, which ends at y = 160, so only the hole
        // blocks layer 1 here.
        hole = Add(Square(kHole, 200, 200, 260, 260), 1);
        // Beyond the right edge of the areas, so nothing lies beneath it.
        lonelyBridge = Add(Square<MWSectorMotionArea>(kArea, 600, 300, 700, 400), 1);
        lift = Add(Square<MWSectorLift>(kLift, 500, 100, 560, 160), 2);
        auto* landingSector = Square<MWSectorAssociated>(kLanding, 440, 100, 480, 160);
        // The link to the lift is what lets a lookup at the landing on layer 0 answer with the
        // lift on layer 2.
        landingSector->parent = lift;
        landing = Add(landingSector, 0);
        // Below the second lift every walkable layer is blocked.
        lift2 = Add(Square<MWSectorLift>(kLift, 800, 500, 860, 560), 2);
        Add(Square(kHole, 800, 500, 860, 560), 1);
        Add(Square(kHole, 800, 500, 860, 560), 0);
        // Has to come after the last Add, since compaction ends registration.
        ASSERT_TRUE(grid.CompactTables());
    }
    // Uses EXPECT because a fatal ASSERT can only stand in a function returning void. The sector
    // is returned so that a fixture field can be set in the same statement.
    MWSector* Add(MWSector* sector, uint16_t layer)
    {
        EXPECT_TRUE(grid.RegisterSector(sector, layer, true));
        return sector;
    }

    MWSector *area, *door, *overlap, *bridge, *hole, *lonelyBridge, *lift, *landing, *lift2;
};

// Expected sectors are given by name, because their ids exist only once the fixture has registered
// them.
struct LookupCase {
    const char* what;
    VCGeoPoint2D point;
    // Expected answers as (sector name or -1/-2, layer); "layer" -9 = not written.
    const char* at;
    int atLayer;
    const char* walkable;
    int walkableLayer;
    const char* below;
    int belowLayer;
};

TEST_F(GridLookupTest, FiveLookupsAnswerByLayerAndKind)
{
    // Turns a name into the sector's current id; "-1" and "-2" become those numbers. A misspelt
    // name fails the test and yields -3, which no row expects.
    auto id = [&](const char* name) -> int32_t {
        if (name[0] == '-') return name[1] == '1' ? -1 : -2;
        const std::pair<const char*, MWSector*> names[] = {
            {"area", area},     {"door", door},   {"overlap", overlap},
            {"bridge", bridge}, {"hole", hole},   {"lonely", lonelyBridge},
            {"lift", lift},     {"lift2", lift2}, {"landing", landing}};
        for (const auto& [n, s] : names)
            if (std::string(n) == name) return s->id;
        ADD_FAILURE() << name;
        return -3;
    };
    // At (230, 230) the first lookup stops at the hole on layer 1, while the walkable one goes on
    // down to the area. The door hides the area from the walkable lookup, which answers -1 and
    // writes no layer. The lookup below skips the bridge when an area lies under it, yet returns
    // the lonely bridge itself when nothing does. At the landing it returns the landing, not the
    // lift. Points on an outline, such as (0, 0) and x = 400, count as inside.
    const LookupCase cases[] = {
        {"door over an area", P(70, 70), "door", 0, "-1", -9, "door", 0},
        {"bridge over an area", P(150, 130), "bridge", 1, "bridge", 1, "area", 0},
        {"hole over an area", P(230, 230), "-1", 1, "area", 0, "area", 0},
        {"bridge over nothing", P(650, 350), "lonely", 1, "lonely", 1, "lonely", 1},
        {"overlapping areas: the later", P(350, 350), "overlap", 0, "overlap", 0, "overlap", 0},
        {"lift", P(530, 130), "lift", 2, "lift", 2, "lift", 2},
        {"landing stands for its lift", P(460, 130), "lift", 2, "lift", 2, "landing", 0},
        {"lift over blocked layers", P(830, 530), "lift2", 2, "lift2", 2, "-1", 1},
        {"empty cell", P(900, 200), "-1", -1, "-1", -9, "-2", -9},
        {"corner of the area", P(0, 0), "area", 0, "area", 0, "area", 0},
        {"edge of the area", P(400, 120), "area", 0, "area", 0, "area", 0},
        {"corner shared with the bridge", P(100, 100), "bridge", 1, "bridge", 1, "area", 0},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.what);
        MWSector* sector = nullptr;
        // -9 is no real layer, so finding it afterwards proves that the lookup wrote nothing. It
        // is set again before each further lookup, or the previous answer would show through.
        int16_t layer = -9;
        EXPECT_EQ(grid.FindSectorAt(c.point, sector, layer), id(c.at));
        EXPECT_EQ(layer, c.atLayer);
        // The sector pointer is checked only for real ids; a negative answer promises nothing
        // about it here.
        if (id(c.at) >= 0) {
            ASSERT_NE(sector, nullptr);
            EXPECT_EQ(sector->id, id(c.at));
        }
        layer = -9;
        EXPECT_EQ(grid.FindWalkableSectorAt(c.point, sector, layer), id(c.walkable));
        EXPECT_EQ(layer, c.walkableLayer);
        layer = -9;
        EXPECT_EQ(grid.FindSectorAtBelow(c.point, sector, layer), id(c.below));
        EXPECT_EQ(layer, c.belowLayer);
    }
}

// The layer argument is both input and output: the lookup starts on it and leaves the layer of its
// answer there. At (830, 530) the lift on layer 2 is not taken although layers 0 and 1 are
// blocked; the answer is -1 and the layer stays 1.
TEST_F(GridLookupTest, NearLookupStepsAsideButNeverToTheTopLayer)
{
    struct NearCase {
        const char* what;
        VCGeoPoint2D point;
        int16_t from;
        int32_t answer; // -3: the area's id
        int16_t layer;
    } cases[] = {
        {"walkable where asked", P(150, 130), 1, -4, 1},
        {"blocked by the hole: down to the area", P(230, 230), 1, -3, 0},
        {"every walkable layer blocked, lift on top", P(830, 530), 1, -1, 1},
        {"nothing there", P(900, 200), 0, -2, 0},
        {"layer past L", P(150, 130), 4, -2, 4},
    };
    for (const NearCase& c : cases) {
        SCOPED_TRACE(c.what);
        MWSector* sector = nullptr;
        int16_t layer = c.from;
        // -3 and -4 are placeholders for the ids of the area and the bridge, which are known only
        // at run time; other values are expected as they stand.
        const int32_t expected = c.answer == -3 ? area->id : c.answer == -4 ? bridge->id : c.answer;
        EXPECT_EQ(grid.FindSectorNear(c.point, sector, layer), expected);
        EXPECT_EQ(layer, c.layer);
    }
    MWSector* sector = nullptr;
    // This lookup stays on the layer it is given: the hole answers as blocked even though the area
    // lies below.
    EXPECT_EQ(grid.FindSectorOnLayer(P(230, 230), 1, sector), MWFastFindGrid::kBlocked);
    EXPECT_EQ(grid.FindSectorOnLayer(P(900, 200), 0, sector), MWFastFindGrid::kNothing);
}

// Points just outside each edge of the level box, and a layer past L, read no cell.
TEST_F(GridLookupTest, PointsOutsideTheLevelAnswerNothing)
{
    // Cells are 64 units wide. A point at exactly this x is already outside, so the level includes
    // its left and top borders but not its right and bottom ones.
    const float right = grid.GetColumns() * 64.0f;
    const float bottom = grid.GetRows() * 64.0f;
    for (const VCGeoPoint2D point : {P(-0.5f, 100), P(right, 100), P(100, -0.5f), P(100, bottom),
                                     P(-1e9f, -1e9f), P(1e9f, 1e9f)}) {
        SCOPED_TRACE(::testing::Message() << point.x << "," << point.y);
        MWSector* sector = nullptr;
        int16_t layer = 0;
        EXPECT_EQ(grid.FindSectorOnLayer(point, 0, sector), MWFastFindGrid::kNothing);
        EXPECT_EQ(grid.FindSectorAt(point, sector, layer), MWFastFindGrid::kNothing);
        EXPECT_EQ(grid.FindWalkableSectorAt(point, sector, layer), MWFastFindGrid::kNothing);
        EXPECT_EQ(grid.FindSectorAtBelow(point, sector, layer), MWFastFindGrid::kNothing);
        EXPECT_EQ(grid.FindSectorNear(point, sector, layer), MWFastFindGrid::kNothing);
        // The pointer started as null and must still be null after all five lookups.
        EXPECT_EQ(sector, nullptr);
    }
    MWSector* sector = nullptr;
    // The bridge and the area both lie at this point, so only the layer number can cause the empty
    // answer.
    EXPECT_EQ(grid.FindSectorOnLayer(P(150, 130), 4, sector), MWFastFindGrid::kNothing);
}

TEST_F(GridLookupTest, GathersAppendOnceAndLeaveOldEntries)
{
    CursorList<MWSector*> list;
    // An old entry the box would not gather, and one it would.
    list.AddTail(lift2);
    list.AddTail(area);
    // The area is in the list already and is not added again, which leaves the door as the only
    // new entry. The bridge's corner (100, 100) is also in the box, but on layer 1.
    grid.GatherSectorsInBox(list, 0, VCGeoBoundingBox2D(0, 0, 130, 130), 0x40);
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(*list.GetAt(0), lift2);
    EXPECT_EQ(*list.GetAt(1), area);
    EXPECT_EQ(*list.GetAt(2), door);

    // A box wholly left of the level still visits column 0.
    CursorList<MWSector*> left;
    // The box is clamped to the nearest column, and the area is found through its cell although
    // the box itself does not touch it. The door shares that cell but lacks the low bits of 0x43.
    grid.GatherSectorsInBox(left, 0, VCGeoBoundingBox2D(-500, 10, -400, 20), kArea);
    ASSERT_EQ(left.GetCount(), 1u);
    EXPECT_EQ(*left.GetAt(0), area);

    // The kind mask must be held in full; a disabled sector is skipped.
    CursorList<MWSector*> doors;
    door->active = 0;
    grid.GatherCellSectors(doors, grid.GetCellIndex(P(70, 70), 0), 0x1000);
    EXPECT_EQ(doors.GetCount(), 0u);
    door->active = 1;
    // The area covers this cell too and shares 0x40, but lacks 0x1000, so only the door passes.
    grid.GatherCellSectors(doors, grid.GetCellIndex(P(70, 70), 0), 0x1040);
    EXPECT_EQ(doors.GetCount(), 1u);
    // One index before the first cell and one past the last. Mask 0 demands no bits, so a sector
    // read from either would have raised the count.
    grid.GatherCellSectors(doors, -1, 0);
    grid.GatherCellSectors(doors, static_cast<int>(grid.GetCellCount()), 0);
    EXPECT_EQ(doors.GetCount(), 1u);
}

TEST_F(GridLookupTest, LineGathersKeepOnlyLinesMeetingTheBoxOrSegment)
{
    // Registration cannot follow compaction: a second grid with lines only.
    MWFastFindGrid lines;
    ASSERT_TRUE(lines.SetSize(15, 10));
    ASSERT_TRUE(lines.SetLayerCount(1));
    // The diagonal passes through the box (20, 10)-(60, 60). The second line misses it, starting
    // at x = 70 and lying at y = 5. The third crosses it at y = 20 but has kind 0x8 and fails the
    // mask 0x2.
    auto* crossing = new MWLine(0x2, P(10, 10), P(120, 120));
    auto* beside = new MWLine(0x2, P(70, 5), P(120, 5));
    auto* other = new MWLine(0x8, P(10, 20), P(120, 20));
    for (MWLine* line : {crossing, beside, other}) ASSERT_TRUE(lines.RegisterLine(line, 0, true));
    ASSERT_TRUE(lines.CompactTables());
    CursorList<MWLine*> found;
    lines.GatherLinesInBox(found, 0, VCGeoBoundingBox2D(20, 10, 60, 60), 0x2);
    ASSERT_EQ(found.GetCount(), 1u);
    EXPECT_EQ(*found.GetAt(0), crossing);
    CursorList<MWLine*> along;
    // The segment at x = 100 meets the three lines at y = 100, 5 and 20, and mask 0 lets both
    // kinds through.
    lines.GatherLinesAlongSegment(along, 0, VCGeoSegment2D(P(100, 0), P(100, 200)), 0);
    EXPECT_EQ(along.GetCount(), 3u);
    CursorList<MWLine*> none;
    // One layer past the last: nothing is gathered, although the box covers the lines and the mask
    // is open.
    lines.GatherLinesInBox(none, 1 + lines.GetLayerCount(), VCGeoBoundingBox2D(0, 0, 900, 600), 0);
    EXPECT_EQ(none.GetCount(), 0u);
}

// The combined gather appends without looking for earlier entries, so a second call doubles all
// three lists. The single gathers further down skip what is already listed.
TEST_F(GridLookupTest, MobilePartsGatherTwiceDuplicates)
{
    MWElementMobile mobile;
    mobile.sprite->layer = 0;
    mobile.boundingBox = VCGeoBoundingBox2D(100, 100, 200, 200);
    auto* line = new MWRepulsiveLine();
    line->p0 = P(110, 110);
    // The line runs beyond the box's right side at x = 160 and is still gathered, so crossing the
    // box is enough.
    line->p1 = P(190, 110);
    mobile.lines.AddTail(line);
    auto* point = new MWRepulsivePoint();
    point->x = 150;
    point->y = 150;
    mobile.points.AddTail(point);
    std::vector<MWElementMobile*> mobiles{&mobile};
    // The grid is given the address of this local list, so it has to be detached again before the
    // test ends.
    grid.SetWorldLists(&mobiles, nullptr);

    CursorList<MWElementMobile*> found;
    CursorList<MWPoint*> points;
    CursorList<MWLine*> lines;
    const VCGeoBoundingBox2D box(100, 100, 160, 160);
    EXPECT_TRUE(grid.GatherMobilePartsInBox(found, points, lines, 0, box));
    EXPECT_TRUE(grid.GatherMobilePartsInBox(found, points, lines, 0, box));
    EXPECT_EQ(found.GetCount(), 2u);
    EXPECT_EQ(points.GetCount(), 2u);
    EXPECT_EQ(lines.GetCount(), 2u);
    // The mobile's sprite is on layer 0, so a request for layer 1 finds nothing and returns false.
    EXPECT_FALSE(grid.GatherMobilePartsInBox(found, points, lines, 1, box));

    // The once-only gathers take each part once, whatever the list held.
    CursorList<MWLine*> once;
    // The box (0, 0)-(300, 300) encloses the whole line, unlike the smaller box above.
    grid.GatherMobileLinesInsideBox(once, 0, VCGeoBoundingBox2D(0, 0, 300, 300));
    grid.GatherMobileLinesInsideBox(once, 0, VCGeoBoundingBox2D(0, 0, 300, 300));
    EXPECT_EQ(once.GetCount(), 1u);
    CursorList<MWPoint*> near;
    // The general point gather reaches the mobile's own point as well.
    grid.GatherPointsInBox(near, 0, box, 0x2);
    EXPECT_EQ(near.GetCount(), 1u);
    // The list and the mobile are locals and die before the fixture's grid does.
    grid.SetWorldLists(nullptr, nullptr);
}

// After the load every actor joins the zones it stands in; actors off the level or on a layer
// past L join none, and no event is raised.
TEST(GridZoneRegistrationTest, ActorsJoinTheZonesTheyStandIn)
{
    MWFastFindGrid grid;
    ASSERT_TRUE(grid.SetSize(15, 10));
    ASSERT_TRUE(grid.SetLayerCount(2));
    auto* zone = Square<MWSectorScript>(0x08, 100, 100, 200, 200);
    // Covers the same square as the first zone one layer up, so only an actor's layer can decide
    // which of the two it joins.
    auto* upper = Square<MWSectorScript>(0x08, 100, 100, 200, 200);
    ASSERT_TRUE(grid.RegisterSector(zone, 0, true));
    ASSERT_TRUE(grid.RegisterSector(upper, 1, true));
    ASSERT_TRUE(grid.CompactTables());
    struct Place {
        float x, y;
        uint16_t layer;
    };
    // The first and third places are in the lower zone, (100, 100) being its corner, and the
    // second is in the upper one. The others miss by position inside the level, by x = -10, by
    // layer 7 and by a y far below the level.
    const Place places[] = {{150, 150, 0}, {150, 150, 1}, {100, 100, 0}, {250, 150, 0},
                            {-10, 150, 0}, {150, 150, 7}, {150, 1e9f, 0}};
    std::vector<MWElementActor*> actors;
    for (const Place& p : places) {
        actors.push_back(new TestActor());
        PlaceAtWorldPoint(*actors.back(), p.x, p.y);
        actors.back()->sprite->layer = p.layer;
    }
    grid.SetWorldLists(nullptr, &actors);
    grid.RegisterActorsInScriptSectors();
    ASSERT_EQ(zone->actorsInside.GetCount(), 2u);
    // Actors are listed in a zone in the order of the actor list.
    EXPECT_EQ(*zone->actorsInside.GetAt(0), actors[0]);
    EXPECT_EQ(*zone->actorsInside.GetAt(1), actors[2]);
    ASSERT_EQ(upper->actorsInside.GetCount(), 1u);
    EXPECT_EQ(*upper->actorsInside.GetAt(0), actors[1]);
    // The test created the actors and frees them itself.
    for (MWElementActor* actor : actors) delete actor;
}

} // namespace
