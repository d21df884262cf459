// Sight obstacles: the record and what it sets, numbering after the ground obstacle, the memo's
// life of one tick, moving, the top sector, and hostile records failing through the reader.
#include <gtest/gtest.h>

#include <memory>

#include "LevelWriter/SightObstacleRecord.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorPlane.h"
#include "World/MWSightObstacle.h"
#include "support/World/LevelBytesFile.h"

namespace {

using Vertex = SightObstacleRecord::Vertex;

// A ramp: its top rises from 0 at x = 0 to 50 at x = 100; its bottom is on the ground.
SightObstacleRecord Ramp(bool clockwise)
{
    // Vertex entries are x, y, bottom and top, so the two corners at x = 100 carry a top of 50 and
    // the two at x = 0 a top of 0.
    SightObstacleRecord r;
    std::vector<Vertex> square = {{0, 0, 0, 0}, {100, 0, 0, 50}, {100, 100, 0, 50}, {0, 100, 0, 0}};
    // Swapping entries 1 and 3 walks the same four corners the other way round and keeps the first
    // one in place, so only the winding changes.
    if (clockwise) std::swap(square[1], square[3]);
    r.SetVertices(square);
    r.boxMin[0] = 0;
    r.boxMin[1] = 0;
    r.boxMin[2] = 0;
    // The middle entry is the height: 50 is the ramp's highest top, while the entries of 100 are
    // its extent in x and y.
    r.boxMax[0] = 100;
    r.boxMax[1] = 50;
    r.boxMax[2] = 100;
    return r;
}

// Sends the record through its byte form and loads a new obstacle from it. The caller owns the
// obstacle and gets it even when loading failed, so a test can look at what a failed load leaves
// behind; result tells the two outcomes apart.
std::unique_ptr<MWSightObstacle> Read(const SightObstacleRecord& record, int* result = nullptr)
{
    LevelBytes bytes;
    record.Write(bytes);
    LevelBytesFile in(bytes.Data());
    auto obstacle = std::make_unique<MWSightObstacle>();
    const int length = obstacle->LoadFromLevel(in.file);
    if (result != nullptr) *result = length;
    // On success the returned length must equal the reader's position. On failure the position is
    // compared with itself, so this helper leaves it open.
    EXPECT_EQ(in.file.Tell(), length > 0 ? static_cast<uint32_t>(length) : in.file.Tell());
    return obstacle;
}

TEST(MWSightObstacle, RecordLengthAndArea)
{
    struct Case {
        int vertices;
        uint8_t hasArea;
    };
    for (const Case c : {Case{3, 0}, Case{4, 0}, Case{5, 1}}) {
        SightObstacleRecord r;
        std::vector<Vertex> list;
        // Points such as (0, 0), (10, 1), (20, 4) lie on a parabola, so no three are in a line and
        // every count gives a real polygon.
        for (int i = 0; i < c.vertices; ++i)
            list.push_back({static_cast<float>(i * 10), static_cast<float>(i * i), 0, 5});
        r.SetVertices(list);
        r.hasArea = c.hasArea;
        // Layer and area id are filled in every case, so the 0xFFFF expected without an area shows
        // that hasArea decides, not the values given here.
        r.layer = 2;
        r.areaId = 7;
        int length = 0;
        const auto obstacle = Read(r, &length);
        // Two bytes of count, 16 per vertex, 42 fixed and 4 more for an area: 3 vertices give 92,
        // and 5 with an area give 2 + 80 + 42 + 4 = 128.
        EXPECT_EQ(length, 2 + 16 * c.vertices + 42 + (c.hasArea ? 4 : 0));
        EXPECT_EQ(obstacle->vertices.GetCount(), static_cast<uint32_t>(c.vertices));
        EXPECT_EQ(obstacle->outline.GetPointCount(), c.vertices);
        EXPECT_EQ((obstacle->flags & MWSightObstacle::kFlagHasArea) != 0, c.hasArea != 0);
        EXPECT_EQ(obstacle->layer, c.hasArea ? 2 : 0xFFFF);
        EXPECT_EQ(obstacle->areaId, c.hasArea ? 7 : 0xFFFF);
    }
}

TEST(MWSightObstacle, BoxIsReadXZY)
{
    SightObstacleRecord r = Ramp(false);
    // Six different values, so that any two swapped axes show up: the 2 must land in zmin and the
    // 3 in ymin.
    const float min[3] = {1, 2, 3};
    const float max[3] = {4, 5, 6};
    std::copy(min, min + 3, r.boxMin);
    std::copy(max, max + 3, r.boxMax);
    const auto o = Read(r);
    EXPECT_EQ(o->volumeBox.xmin, 1);
    EXPECT_EQ(o->volumeBox.xmax, 4);
    EXPECT_EQ(o->volumeBox.ymin, 3);
    EXPECT_EQ(o->volumeBox.ymax, 6);
    EXPECT_EQ(o->volumeBox.zmin, 2);
    EXPECT_EQ(o->volumeBox.zmax, 5);
    EXPECT_EQ(o->groundBox.min, VCGeoPoint2D(1, 3));
    EXPECT_EQ(o->groundBox.max, VCGeoPoint2D(4, 6));
    // Drawn top: x from the box, y from the vertices' y - t (lowest -50, highest 100).
    EXPECT_EQ(o->drawnTopBox.min, VCGeoPoint2D(1, -50));
    // For the four corners y - t is 0, -50, 50 and 100. The box's own y range of 3 to 6 plays no
    // part here.
    EXPECT_EQ(o->drawnTopBox.max, VCGeoPoint2D(4, 100));
}

TEST(MWSightObstacle, TopFacesUpForBothWindings)
{
    for (bool clockwise : {false, true}) {
        const auto o = Read(Ramp(clockwise));
        // Reversing the vertices would turn a plain cross product over, so loading has to make up
        // for the winding or heights and facing would depend on it.
        EXPECT_GT(o->topTriangle.GetNormal().z, 0.0f) << clockwise;
        // The slope is 50 over 100 units of x, so x = 60 gives 30 whatever y is.
        EXPECT_FLOAT_EQ(o->topTriangle.HeightAt(60, 30), 30.0f) << clockwise;
        EXPECT_FLOAT_EQ(o->bottomTriangle.HeightAt(60, 30), 0.0f) << clockwise;
        EXPECT_EQ(o->onGround, 1);
    }
    SightObstacleRecord raised = Ramp(false);
    // One vertex with a bottom other than 0 is enough to take the whole obstacle off the ground.
    raised.vertices[2].bottom = 1;
    EXPECT_EQ(Read(raised)->onGround, 0);
}

TEST(MWSightObstacle, FlagBytes)
{
    struct Case {
        uint32_t before;
        uint8_t stopsSight, stopsShots, further;
        uint32_t after;
    };
    // A zero stopsSight clears 0x2 and a zero stopsShots clears 0x1. The further byte counts only
    // when stopsShots is set: 0xF with 0, 1, 0 loses 0x2 and 0x8 and gives 0x5, while 0xB with 1,
    // 0, 0 keeps its 0x8.
    const Case cases[] = {
        {0x3, 1, 1, 1, 0xB}, {0x3, 0, 1, 0, 0x1}, {0xB, 1, 0, 0, 0xA},
        {0x3, 1, 0, 1, 0x2}, {0x8, 0, 0, 0, 0x8}, {0xF, 0, 1, 0, 0x5},
    };
    for (const Case& c : cases) {
        SightObstacleRecord r = Ramp(false);
        r.stopsSight = c.stopsSight;
        r.stopsShots = c.stopsShots;
        r.furtherProperty = c.further;
        LevelBytes bytes;
        r.Write(bytes);
        LevelBytesFile in(bytes.Data());
        MWSightObstacle o(c.before);
        ASSERT_GT(o.LoadFromLevel(in.file), 0);
        EXPECT_EQ(o.flags, c.after) << std::hex << c.before << " " << int(c.stopsShots);
    }
}

TEST(MWSightObstacle, NumbersFollowTheGroundObstacle)
{
    // The counter is shared by all obstacles, so it must be reset before the ground obstacle is
    // made, or the number 0 would depend on earlier tests. The refused second call uses up no
    // number, as the next obstacle gets 1.
    MWSightObstacle::ResetNumberCounter();
    MWFastFindGrid grid;
    ASSERT_TRUE(grid.MakeGroundObstacle());
    EXPECT_FALSE(grid.MakeGroundObstacle());
    EXPECT_EQ(grid.GetSightObstacleTable()[0]->number, 0u);
    EXPECT_EQ(grid.GetSightObstacleTable()[0]->flags, MWSightObstacle::kFlagHasArea);
    for (uint32_t n = 1; n <= 3; ++n) EXPECT_EQ(Read(Ramp(false))->number, n);
    EXPECT_EQ(MWSightObstacle().flags, MWSightObstacle::kDefaultFlags);
}

TEST(MWSightObstacle, MemoLastsOneTick)
{
    uint32_t tick = 40;
    gEngineTickCounter = &tick;
    // Made-up addresses: the memo may compare them as keys but must not read through them.
    const auto* actor = reinterpret_cast<const MWElementActor*>(0x1000);
    const auto* other = reinterpret_cast<const MWElementActor*>(0x2000);
    MWSightObstacle o;
    o.SetMemo(actor, 0.75f);
    MWSightObstacle::SetGroundMemo(actor, 0.5f);
    EXPECT_EQ(o.GetMemo(actor), 0.75f);
    EXPECT_EQ(o.GetMemo(other), 0.0f);
    EXPECT_EQ(MWSightObstacle::GetGroundMemo(actor), 0.5f);
    // A new tick alone outdates both memos, with no call to clear them. An outdated memo reads as
    // 0, the same as one for another actor.
    ++tick;
    EXPECT_EQ(o.GetMemo(actor), 0.0f);
    EXPECT_EQ(MWSightObstacle::GetGroundMemo(actor), 0.0f);
    // Set again within the current tick, so the zeros below can only come from the clearing calls.
    o.SetMemo(actor, 0.25f);
    o.ClearMemo();
    MWSightObstacle::SetGroundMemo(actor, 0.5f);
    MWSightObstacle::ClearGroundMemo();
    EXPECT_EQ(o.GetMemo(actor), 0.0f);
    EXPECT_EQ(MWSightObstacle::GetGroundMemo(actor), 0.0f);
    // The global points at a local variable, so it must be taken back before the function returns.
    gEngineTickCounter = nullptr;
}

TEST(MWSightObstacle, TopSectorAndTranslate)
{
    const auto o = Read(Ramp(false));
    std::unique_ptr<MWSectorPlane> top(o->MakeTopSector());
    // Linked before the move, so the last check shows that Translate leaves the sector alone even
    // when the obstacle knows it.
    o->topSector = top.get();
    ASSERT_EQ(top->GetPointCount(), 4);
    EXPECT_EQ(top->kindBits, MWSectorPlane::kKind);
    EXPECT_EQ(top->obstacle, o.get());
    // Vertex 1 is (100, 0) with a top of 50, and the sector takes it as drawn: y = 0 - 50.
    EXPECT_EQ(*top->GetPoint(1), VCGeoPoint2D(100, -50));
    EXPECT_EQ(top->box.min, o->drawnTopBox.min);
    EXPECT_EQ(top->box.max, o->drawnTopBox.max);

    o->Translate(VCGeoVector2D(10, 20));
    EXPECT_EQ(o->vertices.GetAt(1)->x, 110);
    EXPECT_EQ(o->vertices.GetAt(1)->y, 20);
    EXPECT_EQ(o->groundBox.min, VCGeoPoint2D(10, 20));
    EXPECT_EQ(o->drawnTopBox.min, VCGeoPoint2D(10, -30));
    EXPECT_EQ(o->volumeBox.xmax, 110);
    EXPECT_EQ(o->volumeBox.zmax, 50);
    // (70, 50) is the old point (60, 30) after the shift by (10, 20), so the height is still 30:
    // the plane moved along with the vertices.
    EXPECT_FLOAT_EQ(o->topTriangle.HeightAt(70, 50), 30.0f);
    // Outline and top sector stay where they were.
    EXPECT_EQ(*o->outline.GetPoint(1), VCGeoPoint2D(100, 0));
    EXPECT_EQ(*top->GetPoint(1), VCGeoPoint2D(100, -50));
}

TEST(MWSightObstacle, HostileRecordsFailThroughTheReader)
{
    // Vertex counts 0, 2 and 65,535 in a file far too short for them.
    for (uint16_t count : {0, 2, 65535}) {
        SightObstacleRecord r = Ramp(false);
        // Overrides the count after the ramp's four vertices are in place, so the count and the
        // data disagree.
        r.vertexCount = count;
        int length = 0;
        const auto o = Read(r, &length);
        EXPECT_EQ(length, MWSightObstacle::kLoadFailed) << count;
        // A failed load must not leave a partly filled vertex list.
        EXPECT_EQ(o->vertices.GetCount(), 0u) << count;
    }
    // Cut at every byte.
    SightObstacleRecord r = Ramp(false);
    // The area adds the last 4 bytes, which makes 2 + 64 + 42 + 4 = 112, so the cuts from 108 on
    // fall inside the area part.
    r.hasArea = 1;
    LevelBytes whole;
    r.Write(whole);
    for (size_t cut = 0; cut < whole.Size(); ++cut) {
        LevelBytesFile in(whole.Prefix(cut));
        MWSightObstacle o;
        EXPECT_EQ(o.LoadFromLevel(in.file), MWSightObstacle::kLoadFailed) << cut;
    }
}

} // namespace
