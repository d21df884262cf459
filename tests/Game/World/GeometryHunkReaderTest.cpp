// The ten geometry hunk readers on tiny hunks of our level writer: the exact bytes each record
// takes, what each reader makes and where it registers it, and random valid hunks read to the
// byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AI/MWHorseParking.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWAmbushPoint.h"
#include "World/MWConnection.h"
#include "World/MWCoverLine.h"
#include "World/MWElevationLine.h"
#include "World/MWHotCorner.h"
#include "World/MWLineJump.h"
#include "World/MWMask.h"
#include "World/MWPatch.h"
#include "World/MWPointScript.h"
#include "World/MWRallyPoint.h"
#include "World/MWSectorAssociated.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorDoor.h"
#include "World/MWSectorJump.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMaterial.h"
#include "World/MWSectorScript.h"
#include "World/MWSectorShadow.h"
#include "World/MWSectorSurround.h"
#include "World/MWSeekPoint.h"
#include "World/MWSiestaPoint.h"
#include "World/MWSightObstacle.h"
#include "support/Elements/TestActor.h"
#include "support/TestElement.h"
#include "support/World/GeometryLevelSupport.h"

namespace geometrytest {
namespace {

using W = GeometryHunkWriter;
using R = GeometryRecordWriter;

// The point count takes 2 bytes and a corner 4, as two 16-bit coordinates, so a square adds 2 + 4
// * 4 = 18 bytes to the record that holds it.
size_t PolygonBytes(const LevelPolygon& polygon) { return 2 + 4 * polygon.size(); }

// A block obstacle standing on the ground area, with or without the area flag.
SightObstacleRecord Block(int16_t x0, int16_t y0, bool withArea)
{
    SightObstacleRecord r;
    const float x = x0, y = y0;
    // The footprint is 40 by 40 units, and each vertex gives x, y, then the heights 0 and 20.
    // Block(100, 200, true) therefore covers x 100 to 140 and y 200 to 240, and the material zones
    // below are placed inside such a footprint.
    r.SetVertices({{x, y, 0, 20}, {x + 40, y, 0, 20}, {x + 40, y + 40, 0, 20}, {x, y + 40, 0, 20}});
    // Height is the middle axis of the box: index 0 holds map x, index 1 the height and index 2
    // map y. The box has to be kept in step with the vertices set above.
    r.boxMin[0] = x;
    r.boxMin[2] = y;
    r.boxMax[0] = x + 40;
    r.boxMax[1] = 20;
    r.boxMax[2] = y + 40;
    r.hasArea = withArea ? 1 : 0;
    r.layer = 0;
    r.areaId = kGroundArea;
    return r;
}

// Builds a connection from the ground area on layer 0 to side b, by default the upper area on
// layer 1. An empty polygon is allowed and leaves the connection without a door sector. Tests that
// need another inner point overwrite b.at afterwards.
ConnectionRecord Door(LevelPolygon polygon, uint16_t sideB = kUpperArea, uint16_t layerB = 1)
{
    ConnectionRecord c;
    c.polygon = std::move(polygon);
    c.a = {{50, 50}, kGroundArea, 0};
    c.middle = {{110, 110}, 0, 0};
    c.b = {{150, 130}, sideB, layerB};
    return c;
}

// Floor 5 is the ground area on layer 0 and floor 4 the upper area on layer 1; the lift test
// relies on this pairing when it checks side A of both gates. The record doesn't hold the id of
// the lift sector, which is given beside it to W::Lifts.
LiftRecord Lift(uint8_t type = 1)
{
    LiftRecord l;
    l.type = type;
    l.floor5Id = kGroundArea;
    l.floor5Layer = 0;
    l.floor4Id = kUpperArea;
    l.floor4Layer = 1;
    l.landing = Square(440, 100, 480, 160);
    l.gate5[0] = {450, 130};
    l.gate5[1] = {490, 130};
    l.gate5[2] = {520, 130};
    l.gate4[0] = {250, 130};
    l.gate4[1] = {400, 130};
    l.gate4[2] = {540, 130};
    l.riderFacing = 5;
    return l;
}

// Adds nothing of its own: the grid, finder, actors and parkings used in the tests come from the
// base fixture. The class gives these tests a suite name.
class GeometryHunkReaderTest : public GeometryGridTest {};

// Each record's own size, as the level writer writes it.
TEST_F(GeometryHunkReaderTest, RecordsTakeTheirDeclaredBytes)
{
    const LevelPolygon quad = Square(50, 50, 90, 90);
    // The sums split a record into its parts. A zone has no separate 2 for its type word, because
    // the point count inside PolygonBytes is that word: 18 + 5 + 2 + 12 = 37 bytes, the last two
    // terms being the name's length and its twelve letters.
    struct Case {
        const char* record;
        std::function<void(LevelBytes&)> write;
        size_t bytes;
    } cases[] = {
        {"door without picture", [&](LevelBytes& b) { Door(quad).Write(b); },
         38 + PolygonBytes(quad)},
        {"door with picture",
         [&](LevelBytes& b) {
             // Naming a patch lengthens the record by 2 bytes, from 38 to 40 before the polygon,
             // so a door's size depends on its content.
             ConnectionRecord c = Door(quad);
             c.patchIndex = 0;
             c.Write(b);
         },
         40 + PolygonBytes(quad)},
        {"lift", [&](LevelBytes& b) { Lift().Write(b); }, 35 + PolygonBytes(quad)},
        {"hot corner of count 4",
         [](LevelBytes& b) {
             // A count of 4 still goes with three places; in the tactical test such a record turns
             // into two hot corners.
             const LevelPlace points[3] = {};
             R::HotCorner(b, 4, points);
         },
         27},
        {"jump of no vertex",
         [&](LevelBytes& b) {
             // The 10 bytes in the sum are vertex zero, five 16-bit values, which the record holds
             // even when its vertex count is zero.
             JumpRecord j;
             j.polygon = quad;
             j.Write(b);
         },
         6 + 10 + 4 + PolygonBytes(quad)},
        {"scripted point",
         [](LevelBytes& b) {
             R::ScriptPoint(b, {1, 2}, 0, 0, 0);
         },
         2 + 9},
        {"scripted line",
         [](LevelBytes& b) {
             R::ScriptLine(b, {1, 2}, {3, 4}, 0, 0, 0);
         },
         2 + 13},
        {"zone with a 12-byte class",
         [&](LevelBytes& b) { R::ScriptZone(b, quad, 0, 0, "TwelveLetter"); },
         PolygonBytes(quad) + 5 + 2 + 12},
        {"cover line",
         [](LevelBytes& b) {
             R::Cover(b, {1, 2}, {});
         },
         1 + 16},
        {"rally point", [](LevelBytes& b) { R::Rally(b, {}, 7); }, 1 + 10},
        {"seek entry", [](LevelBytes& b) { R::Seek(b, {}, 3); }, 1 + 10},
        {"horse parking",
         [](LevelBytes& b) {
             R::Parking(b, {1, 2}, {3, 4}, 0xFFFF, 0);
         },
         1 + 12},
    };
    for (const Case& c : cases) {
        // A new buffer for each case keeps the measured size to that one record.
        LevelBytes bytes;
        c.write(bytes);
        EXPECT_EQ(bytes.Size(), c.bytes) << c.record;
    }
}

// Reads the standard level and checks what three consumers get from it: the sector table by id,
// the path finder's records by layer, and the layer slots once the tables are compacted.
TEST_F(GeometryHunkReaderTest, MotionHunkMakesAreasLiftsAndPathRecords)
{
    ReadStandardMotion();
    ASSERT_EQ(grid.GetLayerCount(), 3);
    struct Made {
        uint16_t id;
        uint32_t kind;
        bool lift;
    } made[] = {{kGroundArea, 0x43, false},
                {kBlocking, 0x42, false},
                {kUpperArea, 0x43, false},
                {kLift, 0x243, true}};
    for (const Made& m : made) {
        MWSector* sector = grid.GetSector(m.id);
        ASSERT_NE(sector, nullptr) << m.id;
        // The lift's bits are those of a motion area plus 0x200, and the blocking sector lacks the
        // lowest bit. The cast on the next line checks the real class, which the bits alone don't
        // prove.
        EXPECT_EQ(sector->kindBits, m.kind) << m.id;
        EXPECT_EQ(dynamic_cast<MWSectorLift*>(sector) != nullptr, m.lift) << m.id;
    }
    // Path records per layer; the second table has a list per layer too.
    ASSERT_EQ(finder.motionAreas.size(), 3u);
    EXPECT_EQ(finder.secondAreas.size(), 3u);
    ASSERT_EQ(finder.motionAreas[0].size(), 1u);
    EXPECT_EQ(finder.motionAreas[0][0]->area, grid.GetSector(kGroundArea));
    EXPECT_EQ(finder.motionAreas[0][0]->segments.size(), 1u);
    // The lift has a path record of its own on the top layer, just as a plain motion area has on
    // its layer.
    EXPECT_EQ(finder.motionAreas[2][0]->area, grid.GetSector(kLift));
    // Slots 0 to 3 after compaction; the edge lines and corner points are on their layers.
    ASSERT_TRUE(grid.CompactTables());
    // Three layers give four slots: slot 3 lies one past the last layer and holds no sector here,
    // while slot 4 is out of range and yields null.
    ASSERT_NE(grid.GetLayer(3), nullptr);
    EXPECT_EQ(grid.GetLayer(4), nullptr);
    EXPECT_EQ(grid.GetLayer(0)->sectors.count, 2);
    EXPECT_EQ(grid.GetLayer(0)->lines.count, 4 + 3);
    EXPECT_EQ(grid.GetLayer(2)->sectors.count, 1);
    EXPECT_EQ(grid.GetLayer(3)->sectors.count, 0);
}

TEST_F(GeometryHunkReaderTest, BuildingHunkMakesDoorsAndPlacesTheActorsInside)
{
    ReadStandardMotion();
    // Buildings register the humans inside.
    actors = {new MWElementActorHuman(), new MWElementActorHuman(), new MWElementActorHuman()};
    // The position is set before the hunk is read, so the check for x = 7 further down shows that
    // a building without doors doesn't move its actor.
    PlaceAtWorldPoint(*actors[2], 7, 0);
    BuildingRecord shop;
    shop.capacity = 5;
    // The numbers are indices into the actors vector above, so that vector has to be filled before
    // the hunk is read.
    shop.actors = {0, 1};
    shop.doors = {Door(Square(150, 120, 170, 140)), Door({})};
    // The two doors now have different inner points, (150, 130) and (160, 150). That is how the
    // test can tell that the last door, not the first, decides where the actors wait.
    shop.doors[1].b.at = {160, 150};
    BuildingRecord empty;
    empty.actors = {2};
    MWPatch picture;
    // The passage names its picture by index 0, so the patch has to be in the table before the
    // building hunk is read.
    grid.GetPatchTable().push_back(&picture);
    ConnectionRecord passage = Door(Square(50, 50, 90, 90));
    passage.doorType = 3;
    passage.patchIndex = 0;
    passage.keepPicture = 1;
    passage.linkPicture = 1;
    passage.alternate[1] = 9;
    const LevelBytes payload = W::Buildings({shop, empty}, {passage});
    ASSERT_EQ(Read(&MWFastFindGrid::LoadBuildingHunk, payload), payload.Size());

    ASSERT_EQ(grid.GetBuildingTable().size(), 2u);
    MWSectorBuilding* building = grid.GetBuildingTable()[0];
    EXPECT_EQ(building->kindBits, 0x2003u);
    // The record says 5 and the sector is expected to hold 100, so the record's number isn't
    // copied into this field as it stands.
    EXPECT_EQ(building->capacity, 100);
    // Two doors of the shop, then the passage; the shop's doors lead into it on the top layer.
    auto& connections = grid.GetConnectionTable();
    ASSERT_EQ(connections.size(), 3u);
    // The records themselves name the upper area on layer 1 as side b. For a building's own doors
    // the reader puts the building and the top layer, 2, in their place; the free-standing passage
    // keeps the side its record names.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(connections[i]->sideB, building);
        EXPECT_EQ(connections[i]->layerB, 2);
        EXPECT_EQ(connections[i]->sideA, grid.GetSector(kGroundArea));
    }
    EXPECT_NE(connections[0]->doorPolygon, nullptr);
    EXPECT_EQ(connections[1]->doorPolygon, nullptr);
    EXPECT_EQ(building->connections.GetCount(), 2u);
    // The side list runs parallel to the connection list: 0 marks the sector as side B of that
    // connection. The lift test shows the counterpart, 1 for the ground area on side A.
    EXPECT_EQ(*building->sides.GetAt(0), 0);
    // The actors inside wait at the last door's inner point, out of play.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(actors[i]->active, 0);
        EXPECT_EQ(actors[i]->sprite->layer, 2);
        EXPECT_EQ(static_cast<MWElementActorHuman*>(actors[i])->enteredSector, building);
        EXPECT_EQ(actors[i]->sprite->groundPoint, VCGeoPoint2D(160, 150));
    }
    // Without a door they stay where their records put them.
    EXPECT_EQ(actors[2]->GetPosition().x, 7);
    EXPECT_EQ(static_cast<MWElementActorHuman*>(actors[2])->enteredSector,
              grid.GetBuildingTable()[1]);
    // The free-standing gate keeps its picture, which points back with the alternate locks.
    MWConnection* gate = connections[2];
    EXPECT_EQ(gate->kind, MWConnection::kKindGate);
    EXPECT_EQ(gate->sideB, grid.GetSector(kUpperArea));
    EXPECT_EQ(gate->doorPicture, &picture);
    EXPECT_EQ(picture.door, gate);
    EXPECT_EQ(picture.alternateDoorBytes[1], 9);
    ASSERT_NE(gate->doorPolygon, nullptr);
    EXPECT_EQ(gate->doorPolygon->kindBits, 0x1040u);
    EXPECT_EQ(gate->doorPolygon->connection, gate);
    ASSERT_TRUE(grid.CompactTables());
    MWSector* found = nullptr;
    int16_t layer = 0;
    // The point (70, 70) lies inside the passage's square from 50 to 90. The query returns the id
    // of the door sector and reports the top layer, 2, although the passage joins layers 0 and 1.
    EXPECT_EQ(grid.FindSectorAt(VCGeoPoint2D(70, 70), found, layer), gate->doorPolygon->id);
    EXPECT_EQ(layer, 2);
    // The picture is a local of this test while the grid belongs to the fixture and outlives it,
    // so its pointer is taken out of the table before the local goes.
    grid.GetPatchTable().clear();
}

TEST_F(GeometryHunkReaderTest, LiftHunkMakesBothGatesAndLandsOnBothFloors)
{
    ReadStandardMotion();
    const LevelBytes payload = W::Lifts({{kLift, Lift(3)}});
    // The total is 61 bytes: 4 + 2 ahead of the entries, as in the bond and script hunks, 2 for
    // the sector id given beside the record, 35 for the lift's fixed part and 18 for the landing
    // square.
    ASSERT_EQ(Read(&MWFastFindGrid::LoadLiftHunk, payload), 4 + 2 + 2 + 35 + 18u);
    auto* lift = dynamic_cast<MWSectorLift*>(grid.GetSector(kLift));
    ASSERT_NE(lift, nullptr);
    // The record's type 3 comes out as liftType 4, so the sector doesn't keep the raw byte.
    EXPECT_EQ(lift->liftType, 4u);
    EXPECT_EQ(lift->riderFacing, 5);
    auto& gates = grid.GetConnectionTable();
    ASSERT_EQ(gates.size(), 2u);
    // The order is fixed: the gate of floor 5 comes first, then that of floor 4. Both have their
    // floor as side A and the lift as side B, on the lift's layer 2.
    EXPECT_EQ(gates[0]->kind, MWConnection::kKindLiftGate5);
    EXPECT_EQ(gates[1]->kind, MWConnection::kKindLiftGate4);
    EXPECT_EQ(gates[0]->sideA, grid.GetSector(kGroundArea));
    EXPECT_EQ(gates[1]->sideA, grid.GetSector(kUpperArea));
    EXPECT_EQ(gates[1]->layerA, 1);
    EXPECT_EQ(gates[0]->sideB, lift);
    EXPECT_EQ(gates[0]->layerB, 2);
    EXPECT_EQ(gates[0]->passAToB, 45u);
    EXPECT_EQ(gates[1]->passAToB, 47u);
    EXPECT_EQ(lift->connections.GetCount(), 2u);
    EXPECT_EQ(*lift->sides.GetAt(0), 0);
    auto* ground = dynamic_cast<MWSectorMotionArea*>(grid.GetSector(kGroundArea));
    EXPECT_EQ(*ground->connections.GetAt(0), gates[0]);
    // The ground area is side A of its gate and so stores 1, where the lift above stores 0 for the
    // same connection.
    EXPECT_EQ(*ground->sides.GetAt(0), 1);
    ASSERT_TRUE(grid.CompactTables());
    // The landing is on both floors' layers, standing for the lift.
    for (uint16_t floor : {0, 1}) {
        bool landed = false;
        // The flag is overwritten by each associated sector met, so the last one on the layer
        // decides. That is enough here, as the one lift makes a single landing.
        for (MWSector* sector : grid.GetLayer(floor)->sectors)
            if (auto* landing = dynamic_cast<MWSectorAssociated*>(sector))
                landed = landing->parent == lift && landing->kindBits == 0x440;
        EXPECT_TRUE(landed) << floor;
    }
}

// The ignored record comes first on purpose. If the reader didn't consume all of it, the real lift
// record behind it would start at the wrong byte, and the gate and landing counts would fail.
TEST_F(GeometryHunkReaderTest, LiftRecordOfASectorThatIsNoLiftIsReadAndIgnored)
{
    ReadStandardMotion();
    const LevelBytes payload = W::Lifts({{kGroundArea, Lift()}, {kLift, Lift()}});
    ASSERT_EQ(Read(&MWFastFindGrid::LoadLiftHunk, payload), payload.Size());
    // Only the real lift made its gates and its landing.
    EXPECT_EQ(grid.GetConnectionTable().size(), 2u);
    // Four sectors come from the motion hunk and the fifth is the lift's landing. It is one sector
    // entered on the layers of both floors, not one sector per floor.
    EXPECT_EQ(grid.GetSectorTable().size(), 5u);
    EXPECT_EQ(grid.GetSector(kGroundArea)->kindBits, 0x43u);
}

// Reads four hunks in sequence, since the later ones refer to obstacles made by the sight hunk.
// Two numberings are in play: the sight obstacle table starts with the ground and skips obstacles
// without an area, while the build list follows the order of the records.
TEST_F(GeometryHunkReaderTest, SightBondMaterialAndMaskHunksKeepTheirObstaclesApart)
{
    ReadStandardMotion();
    const LevelBytes sight = W::Sights({Block(100, 200, true), Block(200, 200, false)});
    ASSERT_EQ(Read(&MWFastFindGrid::LoadSightHunk, sight), sight.Size());
    auto& table = grid.GetSightObstacleTable();
    // The ground, then only the obstacle with an area.
    ASSERT_EQ(table.size(), 2u);
    MWSightObstacle* raised = table[1];
    // Index 1 is the second record of the sight hunk. The same number in the obstacle table gives
    // the first record's obstacle, so the two lookups must not be swapped.
    MWSightObstacle* loose = grid.GetBuildObstacle(1);
    ASSERT_NE(raised->topSector, nullptr);
    auto* ground = dynamic_cast<MWSectorMotionArea*>(grid.GetSector(kGroundArea));
    EXPECT_EQ(*ground->obstacles.GetAt(0), raised);

    // The 1 counts in the obstacle table, where the raised block stands behind the ground at 0.
    // The material hunk below numbers the same block 0, after its place among the sight records.
    const LevelBytes bond = W::Bonds({{{100, 250}, {160, 250}, 1, 0, 0}});
    ASSERT_EQ(Read(&MWFastFindGrid::LoadBondHunk, bond), 4 + 2 + 14u);

    MaterialZoneRecord onTop{3, 1.5f, 2.5f, 1, 0, Square(105, 205, 135, 235)};
    MaterialZoneRecord hidden{4, 0, 0, 0, 0, Square(205, 205, 235, 235)};
    MaterialZoneRecord shade{8, 0, 0, 0, 1, Square(300, 300, 340, 340)};
    const LevelBytes material = W::Materials({{0, {onTop}}, {1, {hidden, shade}}});
    ASSERT_EQ(Read(&MWFastFindGrid::LoadMaterialHunk, material), material.Size());
    ASSERT_EQ(raised->materialZones.GetCount(), 1u);
    // Two zones were written for this obstacle but one is in its list: the shadow zone doesn't
    // join the obstacle and is found through its layer further down.
    ASSERT_EQ(loose->materialZones.GetCount(), 1u);
    MWSectorMaterial* unreachable = *loose->materialZones.GetAt(0);
    EXPECT_EQ((*raised->materialZones.GetAt(0))->value1, 1.5f);

    MaskRecord pointMask;
    pointMask.flags = MWMask::kFlagPointProfile;
    pointMask.pointProfile = {{300, 320}, {340, 320}};
    pointMask.x = 300;
    pointMask.y = 280;
    pointMask.width = 8;
    pointMask.height = 1;
    // One row of eight set bits matches the mask's width of 8 and height of 1; these have to agree
    // with the encoded data.
    pointMask.data = MaskRecord::EncodeRows({{0xFF}});
    // The outer list goes by layer: layer 0 has no mask and layer 1 has this one.
    const LevelBytes masks = W::Masks({{}, {pointMask}});
    ASSERT_EQ(Read(&MWFastFindGrid::LoadMaskHunk, masks), masks.Size());

    ASSERT_TRUE(grid.CompactTables());
    // The loose obstacle's zone is kept by the sector table but no query meets it.
    EXPECT_EQ(grid.GetSector(unreachable->id), unreachable);
    CursorList<MWSector*> zones;
    // The box takes in both blocks, so the one result shows that the loose obstacle's zone was
    // left out, not that it lay outside the search.
    grid.GatherSectorsInBox(zones, 0, VCGeoBoundingBox2D(0, 0, 900, 600), 0x10);
    ASSERT_EQ(zones.GetCount(), 1u);
    EXPECT_EQ(*zones.GetAt(0), *raised->materialZones.GetAt(0));
    // The shadow zone lies on its own layer.
    CursorList<MWSector*> shadows;
    grid.GatherSectorsInBox(shadows, 1, VCGeoBoundingBox2D(300, 300, 340, 340), 0x4000);
    EXPECT_EQ(shadows.GetCount(), 1u);
    // The bond line names the raised obstacle and the ground.
    CursorList<MWLine*> bonds;
    // The line runs at y = 250 from x 100 to 160, and the box reaches 5 units to either side of
    // it.
    grid.GatherLinesInBox(bonds, 0, VCGeoBoundingBox2D(100, 245, 160, 255), 0x4);
    ASSERT_EQ(bonds.GetCount(), 1u);
    auto* elevation = dynamic_cast<MWElevationLine*>(*bonds.GetAt(0));
    ASSERT_NE(elevation, nullptr);
    EXPECT_EQ(elevation->obstacleA, raised);
    // The ground is obstacle 0 in the bond record but is held as null in the line, so code using
    // these two pointers has to expect a null.
    EXPECT_EQ(elevation->obstacleB, nullptr);
    // The point-profile mask is in layer 1's list and in slot L's cells, not in slot L's list.
    const int slot = grid.GetCellIndex(VCGeoPoint2D(300, 280), grid.GetLayerCount());
    EXPECT_EQ(grid.GetLayer(1)->masks.count, 1);
    EXPECT_EQ(grid.GetLayer(3)->masks.count, 0);
    EXPECT_EQ(grid.GetCell(slot)->masks.count, 1);
}

// Vertex zero is in the record even at a count of zero, so the first record must consume it for
// the second to start at the right byte. Lines join neighbouring vertices: none come from a count
// of zero, two from a count of three.
TEST_F(GeometryHunkReaderTest, JumpWithNoVertexCountStillHoldsVertexZero)
{
    ReadStandardMotion();
    JumpRecord none;
    none.areaId = kGroundArea;
    none.vertices = {{10, 20, 1, 2, 3}};
    none.polygon = Square(0, 0, 40, 40);
    JumpRecord three = none;
    three.vertexCount = 3;
    three.vertices = {{10, 20, 1, 2, 3}, {30, 20, 4, 5, 6}, {50, 20, 7, 8, 9}};
    const LevelBytes payload = W::Jumps({none, three});
    ASSERT_EQ(Read(&MWFastFindGrid::LoadJumpHunk, payload), payload.Size());
    // The standard motion hunk has taken ids 0 to 3, so the two jump sectors get 4 and 5 in record
    // order.
    auto* first = dynamic_cast<MWSectorJump*>(grid.GetSector(4));
    auto* second = dynamic_cast<MWSectorJump*>(grid.GetSector(5));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->lines.empty());
    ASSERT_EQ(second->lines.size(), 2u);
    const MWLineJump* line = second->lines[1];
    EXPECT_EQ(line->p0, VCGeoPoint2D(30, 25));
    EXPECT_EQ(line->p1, VCGeoPoint2D(50, 28));
    EXPECT_EQ(line->b0, 6);
    EXPECT_EQ(line->a1, 7);
    EXPECT_EQ(line->area, grid.GetSector(kGroundArea));
}

TEST_F(GeometryHunkReaderTest, ScriptHunkCountsAZoneTypeWordOnce)
{
    ReadStandardMotion();
    // Each entry has its own buffer so that the expected total can be summed from their sizes.
    // Counting a zone's type word a second time would make the result 2 too large for each zone.
    LevelBytes point, line, zone, unnamed;
    R::ScriptPoint(point, {20, 30}, 1, kUpperArea, 1);
    R::ScriptLine(line, {0, 0}, {100, 100}, 0, kGroundArea, 0);
    // No level script is loaded: the zone skips its class name and keeps no script.
    R::ScriptZone(zone, Square(10, 10, 60, 60), 0, kGroundArea, "TwelveLetter");
    R::ScriptZone(unnamed, {{0, 0}, {30, 0}, {0, 30}}, 0, kGroundArea, "");
    const LevelBytes payload = W::Scripts({point, line, zone, unnamed});
    ASSERT_EQ(Read(&MWFastFindGrid::LoadScriptHunk, payload),
              6 + point.Size() + line.Size() + zone.Size() + unnamed.Size());
    auto& objects = grid.GetScriptObjectTable();
    ASSERT_EQ(objects.size(), 4u);
    auto* scriptedPoint = dynamic_cast<MWPointScript*>(objects[0]);
    ASSERT_NE(scriptedPoint, nullptr);
    EXPECT_EQ(scriptedPoint->area, grid.GetSector(kUpperArea));
    EXPECT_EQ(scriptedPoint->hasScript, 1);
    auto* named = dynamic_cast<MWSectorScript*>(objects[2]);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->kindBits, 0x08u);
    EXPECT_EQ(named->hasScript, 0);
    // The count comes from the type word, 4 for the square and 3 for the triangle below.
    EXPECT_EQ(named->GetPointCount(), 4);
    EXPECT_EQ(dynamic_cast<MWSectorScript*>(objects[3])->GetPointCount(), 3);
}

// Puts the different kinds of tactical entry into one hunk, so an entry read too short or too long
// upsets those behind it. The results are then looked up in the global lists of the behaviour
// classes and in the fixture's parking attendant.
TEST_F(GeometryHunkReaderTest, TacticalHunkFillsTheBehaviourTables)
{
    ReadStandardMotion();
    const LevelPlace here{{100, 100}, kGroundArea, 0};
    const LevelPlace corner[3] = {
        {{10, 10}, kGroundArea, 0}, {{60, 10}, 0xFFFF, 0}, {{60, 60}, kGroundArea, 0}};
    LevelBytes siesta3, siesta12, seek, seekNear, hot, rally, cover, ambush, park, closed, open,
        empty;
    R::Siesta(siesta3, here, 3);
    R::Siesta(siesta12, here, 12);
    R::Seek(seek, here, 2);
    // The offsets from the first entry are 10 and 5, about 11.2 in a straight line, and still the
    // two must merge. The larger offset, exactly 10, sits on the limit.
    R::Seek(seekNear, {{110, 95}, kGroundArea, 0}, 6);
    R::HotCorner(hot, 4, corner);
    R::Rally(rally, here, 77);
    R::Cover(cover, {0, 0}, here);
    R::Ambush(ambush, here);
    R::Parking(park, {100, 100}, {200, 100}, kGroundArea, 0);
    // The paths differ in the x of their last entry. With 10 the ends are 10 and 5 apart along the
    // axes and the path closes; with 11 it stays open, so the limit itself still counts as closed.
    const auto path = [](int16_t lastX) {
        return std::vector<SurroundEntryRecord>{
            {{0, 0}, kGroundArea, 1, 1}, {{30, 40}, 0xFFFF, 2, 2}, {{lastX, 5}, 0xFFFF, 3, 3}};
    };
    R::Surround(closed, Square(0, 0, 50, 50), path(10));
    R::Surround(open, Square(0, 0, 50, 50), path(11));
    R::Surround(empty, Square(0, 0, 50, 50), {});
    const LevelBytes payload = W::Tactical(
        {siesta3, siesta12, seek, seekNear, hot, rally, cover, ambush, park, closed, open, empty});
    ASSERT_EQ(Read(&MWFastFindGrid::LoadTacticalHunk, payload), payload.Size());

    // Facings and directions are stored turned round.
    auto& siestas = MWSiestaPoint::GlobalList();
    ASSERT_EQ(siestas.GetCount(), 2u);
    // The values handed to the level writer, 3 and 12, are the ones expected back, so any turning
    // in the stored form has been undone once the point is read.
    EXPECT_EQ((*siestas.GetAt(0))->facing, 3);
    EXPECT_EQ((*siestas.GetAt(1))->facing, 12);
    // The second seek entry lies within 10 units of the first and merges into it.
    auto& seeks = MWSeekPoint::GlobalVector();
    ASSERT_EQ(seeks.size(), 1u);
    // One seek point remains and holds the directions of both entries in the order they were read.
    EXPECT_EQ(seeks[0]->directions, (std::vector<uint16_t>{2, 6}));
    // One corner record makes two hot corners sharing point 1.
    auto& corners = MWHotCorner::GlobalList();
    ASSERT_EQ(corners.GetCount(), 2u);
    // The second corner runs backwards through the record: its first location is point 2 and its
    // second is the shared point 1.
    EXPECT_EQ((*corners.GetAt(1))->location1.GetPoint(), VCGeoPoint2D(60, 60));
    EXPECT_EQ((*corners.GetAt(1))->location2.GetPoint(), VCGeoPoint2D(60, 10));
    EXPECT_EQ((*MWRallyPoint::GlobalList().GetAt(0))->value, 77u);
    EXPECT_EQ((*MWCoverLine::GlobalList().GetAt(0))->p1, VCGeoPoint2D(100, 100));
    EXPECT_EQ((*MWAmbushPoint::GlobalList().GetAt(0))->location.area, grid.GetSector(kGroundArea));
    ASSERT_EQ(parkings.places.size(), 1u);
    // Direction 0 follows from the two points, (100, 100) and (200, 100), which lie along positive
    // x.
    EXPECT_EQ(parkings.places[0]->direction, 0);
    // A path whose ends lie 10 apart is a loop without its last entry; 11 apart it is open.
    auto& paths = MWSectorSurround::GlobalList();
    ASSERT_EQ(paths.GetCount(), 3u);
    MWSectorSurround* loop = *paths.GetAt(0);
    EXPECT_EQ(loop->closed, 1);
    EXPECT_EQ(loop->entries.size(), 2u);
    // Closing the loop drops the last entry but not its byte, so the two vectors differ in length
    // by one and can't be walked with a common end.
    EXPECT_EQ(loop->bytes.size(), 3u);
    // The first leg goes from (0, 0) to (30, 40), and its length is the square root of 900 + 1600,
    // which is 50.
    EXPECT_EQ(loop->runningLengths[1], 50);
    EXPECT_EQ((*paths.GetAt(1))->closed, 0);
    EXPECT_EQ((*paths.GetAt(1))->entries.size(), 3u);
    EXPECT_EQ((*paths.GetAt(2))->closed, 0);
    EXPECT_TRUE((*paths.GetAt(2))->entries.empty());

    // A second hunk starts from empty tables.
    const LevelBytes again = W::Tactical({rally});
    ASSERT_EQ(Read(&MWFastFindGrid::LoadTacticalHunk, again), again.Size());
    EXPECT_EQ(MWSiestaPoint::GlobalList().GetCount(), 0u);
    EXPECT_EQ(MWSectorSurround::GlobalList().GetCount(), 0u);
    EXPECT_TRUE(parkings.places.empty());
    EXPECT_EQ(MWRallyPoint::GlobalList().GetCount(), 1u);
}

// The tables of the behaviour code name sectors of the grid: they go with it, so that a next
// level without a tactical hunk inherits nothing.
TEST(GeometryTacticalLifeTest, TacticalTablesGoWithTheGrid)
{
    // This test runs without the fixture, so it restarts the sector ids itself; the entries below
    // name the ground area by its fixed id.
    MWSector::ResetIdCounter();
    {
        // Declared before the grid and therefore destroyed after it, so the attendant is still
        // alive while the grid goes.
        MWParkingAttendant parkings;
        MWFastFindGrid grid;
        ASSERT_TRUE(grid.SetSize(15, 10));
        const LevelBytes motion = StandardMotion();
        LevelBytesFile move(motion.Data());
        ASSERT_EQ(grid.LoadMotionHunk(move.file, nullptr), motion.Size());
        LevelBytes rally, path, seek, park;
        R::Rally(rally, {{1, 1}, kGroundArea, 0}, 0);
        R::Surround(path, Square(0, 0, 9, 9), {{{0, 0}, kGroundArea, 0, 0}});
        R::Seek(seek, {{1, 1}, kGroundArea, 0}, 0);
        R::Parking(park, {0, 0}, {40, 0}, kGroundArea, 0);
        const LevelBytes ai = W::Tactical({rally, path, seek, park});
        LevelBytesFile in(ai.Data());
        ASSERT_EQ(grid.LoadTacticalHunk(in.file), ai.Size());
        EXPECT_EQ(MWRallyPoint::GlobalList().GetCount(), 1u);
        EXPECT_EQ(parkings.places.size(), 1u);
    }
    // The grid died with the scope above, and the lists are checked without another hunk being
    // read, so their emptying can't come from a reader.
    EXPECT_EQ(MWRallyPoint::GlobalList().GetCount(), 0u);
    EXPECT_EQ(MWSectorSurround::GlobalList().GetCount(), 0u);
    EXPECT_TRUE(MWSeekPoint::GlobalVector().empty());
}

// Hunks of random valid records, from the project's generator with a fixed seed: each reader
// consumes exactly its payload.
TEST_F(GeometryHunkReaderTest, RandomValidHunksReadToTheByte)
{
    // The fixed seed makes the generator repeat its sequence on each run, so a failing hunk can be
    // produced again. Adding or removing a draw changes what follows it.
    ShellSeedRandom(1717);
    auto coordinate = [] { return static_cast<int16_t>(ShellRand() % 900); };
    // About a third of the places carry 0xFFFF instead of a sector id; the others name an id from
    // 0 to 3 and a layer from 0 to 2.
    auto place = [&] {
        return LevelPlace{{coordinate(), coordinate()},
                          static_cast<uint16_t>(ShellRand() % 3 == 0 ? 0xFFFF : ShellRand() % 4),
                          static_cast<uint16_t>(ShellRand() % 3)};
    };
    auto polygon = [&] {
        LevelPolygon p;
        // The count runs from 0 to 5, so empty polygons and those of one or two corners are among
        // the valid input the motion and tactical readers must get through.
        const int corners = ShellRand() % 6;
        for (int i = 0; i < corners; ++i) p.push_back({coordinate(), coordinate()});
        return p;
    };
    W::MotionLayer layers[3];
    for (W::MotionLayer& layer : layers) {
        // The draw sits in the loop's initializer, so the number of areas is settled once, at 0 to
        // 3, and then counted down.
        for (int i = ShellRand() % 4; i > 0; --i) {
            W::MotionArea area{polygon(), {}};
            for (int s = ShellRand() % 3; s > 0; --s)
                area.segments.push_back(
                    {{coordinate(), coordinate()}, {coordinate(), coordinate()}});
            layer.areas.push_back(area);
        }
        for (int i = ShellRand() % 3; i > 0; --i) layer.sectors.push_back(polygon());
    }
    // At least one area on each of the first two layers, so that ids 0 to 3 exist.
    for (W::MotionLayer& layer : layers)
        layer.areas.insert(layer.areas.begin(), {Square(0, 0, 9, 9), {}});
    const LevelBytes motion = W::Motion({layers[0], layers[1], layers[2]});
    ASSERT_EQ(ReadMotion(motion), motion.Size());

    std::vector<LevelBytes> tactical;
    for (int i = 0; i < 60; ++i) {
        LevelBytes entry;
        // Nine outcomes for eight kinds of entry: 8 falls to the default, which writes a second
        // sort of rally point with value 0.
        switch (ShellRand() % 9) {
        case 0: R::Rally(entry, place(), static_cast<uint16_t>(ShellRand())); break;
        case 1: {
            std::vector<SurroundEntryRecord> entries(static_cast<size_t>(ShellRand() % 5));
            for (auto& e : entries) e = {{coordinate(), coordinate()}, 0xFFFF, 1, 2};
            R::Surround(entry, polygon(), entries);
            break;
        }
        case 2: R::Cover(entry, {coordinate(), coordinate()}, place()); break;
        case 3: R::Ambush(entry, place()); break;
        case 4: R::Siesta(entry, place(), static_cast<uint16_t>(ShellRand() % 16)); break;
        case 5: {
            const LevelPlace points[3] = {place(), place(), place()};
            // The count varies from 2 to 4 while three places are passed each time, matching the
            // fixed three places of the record.
            R::HotCorner(entry, static_cast<uint16_t>(2 + ShellRand() % 3), points);
            break;
        }
        case 6: R::Seek(entry, place(), static_cast<uint16_t>(ShellRand() % 16)); break;
        case 7: {
            const LevelPlace p = place();
            R::Parking(entry, p.at, {coordinate(), coordinate()}, p.areaId, p.layer);
            break;
        }
        default: R::Rally(entry, place(), 0); break;
        }
        tactical.push_back(entry);
    }
    const LevelBytes ai = W::Tactical(tactical);
    EXPECT_EQ(Read(&MWFastFindGrid::LoadTacticalHunk, ai), ai.Size());

    std::vector<LevelBytes> scripts;
    for (int i = 0; i < 30; ++i) {
        LevelBytes entry;
        const LevelPlace p = place();
        switch (ShellRand() % 3) {
        case 0: R::ScriptPoint(entry, p.at, p.layer, p.areaId, 0); break;
        case 1:
            R::ScriptLine(entry, p.at, {coordinate(), coordinate()}, p.layer, p.areaId, 1);
            break;
        default: {
            // A zone's point count is its type word: never 1 or 2.
            LevelPolygon zone = polygon();
            // One corner is filled up to three with two more draws, and two corners with one. An
            // empty polygon passes as it is, with a type word of 0.
            while (zone.size() == 1 || zone.size() == 2)
                zone.push_back({coordinate(), coordinate()});
            R::ScriptZone(entry, zone, p.layer, p.areaId,
                          std::string(static_cast<size_t>(ShellRand() % 20), 'c'));
        }
        }
        scripts.push_back(entry);
    }
    const LevelBytes scrp = W::Scripts(scripts);
    EXPECT_EQ(Read(&MWFastFindGrid::LoadScriptHunk, scrp), scrp.Size());
}

// Saves a seek point to a real file, loads it back from memory, then damages the saved direction
// count to see that loading fails without touching the object.
TEST_F(GeometryHunkReaderTest, SeekPointSaveRoundTripsAndBoundsItsDirections)
{
    ReadStandardMotion();
    MWLocation where;
    where.x = 12.5f;
    where.y = 30;
    where.layer = 1;
    where.area = grid.GetSector(kUpperArea);
    MWSeekPoint saved(where, 3);
    saved.AddDirection(9);
    saved.timeStamp = 4444;
    saved.weight = 55;
    // The process id keeps test runs that share a working directory from writing to the same file.
    const std::string name = "seek_point_" + std::to_string(::getpid()) + ".bin";
    {
        // The inner scope ends the writing file object before the bytes are read back.
        VCFile out;
        ASSERT_EQ(out.Open(name, VCFile::ModeWrite), 0);
        ASSERT_TRUE(saved.Serialize(out));
    }
    std::vector<uint8_t> bytes = LevelBytes::ReadFile(name);
    // The bytes are in memory by now, so the file can go before the checks and a failing one
    // leaves nothing behind.
    std::remove(name.c_str());
    {
        LevelBytesFile in(bytes);
        in.file.version = 0;
        // The starting direction 7 isn't among the saved 3 and 9, so the comparison below also
        // proves that loading replaces the old list instead of adding to it.
        MWSeekPoint loaded(MWLocation{}, 7);
        ASSERT_TRUE(loaded.Serialize(in.file));
        // The pointer itself has to match, so the sector named in the save is looked up in the
        // live grid, which must still hold it.
        EXPECT_EQ(loaded.location.area, where.area);
        EXPECT_EQ(loaded.location.x, 12.5f);
        EXPECT_EQ(loaded.directions, saved.directions);
        EXPECT_EQ(loaded.timeStamp, 4444u);
        EXPECT_EQ(loaded.weight, 55);
    }
    // A direction count past the bytes left is refused before anything is stored.
    bytes[4 + 4 + 2 + 2 + 4] = 0xFF;
    // The direction count starts at byte 16, after 4 + 4 + 2 + 2 + 4 bytes. Changing its lowest
    // and highest byte turns 2 into 0x7F0000FF, huge yet still positive when taken as a signed
    // number, so a check for negative counts alone wouldn't catch it.
    bytes[4 + 4 + 2 + 2 + 4 + 3] = 0x7F;
    LevelBytesFile in(bytes);
    MWSeekPoint loaded(MWLocation{}, 7);
    EXPECT_FALSE(loaded.Serialize(in.file));
    EXPECT_EQ(loaded.directions, std::vector<uint16_t>{7});
}

} // namespace
} // namespace geometrytest
