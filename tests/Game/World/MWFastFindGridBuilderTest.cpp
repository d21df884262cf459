// Edge lines and repulsive corner points along sector outlines: one line per edge by the
// sector's kind row, corner points by winding and walkable side, and the forms that only append.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <typeinfo>

#include "World/MWLine.h"
#include "World/MWLinePatch.h"
#include "World/MWLineScript.h"
#include "World/MWPatch.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSectorPatch.h"
#include "support/World/GridTestSupport.h"

namespace {

// The square (100, 100)-(200, 200) in screen order (y down: clockwise on screen) or reversed.
constexpr VCGeoPoint2D kSquare[4] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};

// Reversal changes the vertex numbers as well as the winding: the reversed square starts at (100,
// 200) and ends at (100, 100). Expectations elsewhere therefore go through the sector's own
// GetPoint. The default template argument lets plain calls make an MWSector.
template <typename Sector = MWSector>
Sector* Square(uint32_t kind, bool reversed)
{
    if (reversed) return MakeSector<Sector>(kind, {kSquare[3], kSquare[2], kSquare[1], kSquare[0]});
    return MakeSector<Sector>(kind, {kSquare[0], kSquare[1], kSquare[2], kSquare[3]});
}

class BuilderGrid : public LevelGrid {
protected:
    const GridItemList<MWLine>& Lines() { return grid.GetLayer(1)->lines; }
    const GridItemList<MWPoint>& Points() { return grid.GetLayer(1)->points; }
};

// Each row gets its own grid, since registration cannot follow compaction. The sector goes through
// register, add edge lines and compact before the layer's line list is read.
TEST_F(BuilderGrid, OneEdgeLinePerEdgeByKindRow)
{
    // Declared outside the loop so that it outlives each row's grid, whose sector and patch lines
    // point at it.
    MWPatch patch;
    struct Case {
        const char* label;
        uint32_t kind;
        const std::type_info& type; // of the lines made; void for none
        uint32_t lineKind;
        bool linked;
    };
    // The kind bits pick the row. 0x18 holds 0x10, shared with the material zone's 0x90, and 0x8,
    // shared with the script zone's 0x88; the expected MWLine of kind 0x28 shows that the material
    // row wins. 0x4 alone makes patch lines, while 0x44 makes none.
    const Case cases[] = {
        {"motion area", 0x43, typeid(MWRepulsiveLine), 0x83, false},
        {"blocking polygon", 0x42, typeid(MWRepulsiveLine), 0x82, false},
        {"patch sector", 0x4, typeid(MWLinePatch), 0x48, true},
        {"patch picture polygon", 0x44, typeid(void), 0, false},
        {"material zone", 0x90, typeid(MWLine), 0x28, true},
        {"script zone", 0x88, typeid(MWLineScript), 0x18, false},
        {"railroad", 0x10080, typeid(MWLine), 0x808, true},
        {"several rows: the first", 0x18, typeid(MWLine), 0x28, true},
        {"no row", 0x20, typeid(void), 0, false},
    };
    for (const Case& c : cases) {
        MWFastFindGrid grid;
        ASSERT_TRUE(grid.SetSize(8, 8));
        ASSERT_TRUE(grid.SetLayerCount(1));
        // The class is MWSectorPatch in each row, whatever the kind, so differing results come
        // from the kind bits and not from the sector's type.
        auto* sector = Square<MWSectorPatch>(c.kind, false);
        sector->patch = &patch;
        // An inactive sector must yield lines that start disabled, which the enabled check below
        // relies on.
        sector->active = 0;
        ASSERT_TRUE(grid.RegisterSector(sector, 1, true));
        // Success is expected for kinds that make no line too, so the return value does not tell
        // whether lines were added.
        ASSERT_TRUE(grid.AddSectorEdgeLines(sector, 1, true)) << c.label;
        ASSERT_TRUE(grid.CompactTables());
        const GridItemList<MWLine>& lines = grid.GetLayer(1)->lines;
        ASSERT_EQ(lines.count, c.type == typeid(void) ? 0 : 4) << c.label;
        for (MWLine* line : lines) {
            // Compares the exact dynamic type. A dynamic_cast would also accept a derived line
            // where a plain MWLine is expected.
            EXPECT_TRUE(typeid(*line) == c.type) << c.label;
            EXPECT_EQ(line->kindBits, c.lineKind) << c.label;
            EXPECT_EQ(line->enabled, 0) << c.label;
            EXPECT_EQ(line->link, c.linked ? sector : nullptr) << c.label;
            if (auto* repulsive = dynamic_cast<MWRepulsiveLine*>(line)) {
                EXPECT_EQ(repulsive->ownerId, sector->id);
                EXPECT_EQ(repulsive->outerRadius, 5.0f);
                // Exact equality works because the square's edges are parallel to the axes; a
                // slanted edge's normal could round to a length slightly off 1.
                EXPECT_EQ(repulsive->normal.Length(), 1.0f);
            }
            if (auto* patchLine = dynamic_cast<MWLinePatch*>(line)) {
                EXPECT_EQ(patchLine->patch, &patch);
            }
        }
    }
}

TEST_F(BuilderGrid, EdgesRunFromTheLastVertexAndSkipZeroLength)
{
    for (bool reversed : {false, true}) {
        MWFastFindGrid grid;
        ASSERT_TRUE(grid.SetSize(8, 8));
        // A layer count of 0 still leaves layer 0 usable.
        ASSERT_TRUE(grid.SetLayerCount(0));
        MWSector* sector = Square(0x43, reversed);
        ASSERT_TRUE(grid.RegisterSector(sector, 0, true));
        ASSERT_TRUE(grid.AddSectorEdgeLines(sector, 0, true));
        ASSERT_TRUE(grid.CompactTables());
        const GridItemList<MWLine>& lines = grid.GetLayer(0)->lines;
        ASSERT_EQ(lines.count, 4);
        EXPECT_EQ(lines.Get(0)->p0, *sector->GetPoint(3));
        EXPECT_EQ(lines.Get(0)->p1, *sector->GetPoint(0));
        EXPECT_EQ(lines.Get(3)->p0, *sector->GetPoint(2));
        EXPECT_EQ(lines.Get(3)->p1, *sector->GetPoint(3));
    }
    // A repeated vertex makes no line and no NaN normal.
    CursorList<MWRepulsiveLine*> lines;
    // Five vertices give five candidate edges. The closing edge (0, 0)-(0, 0) and the repeated
    // (50, 0)-(50, 0) have no length, which leaves three lines.
    std::unique_ptr<MWSector> doubled(
        MakeSector(0x43, {{0, 0}, {50, 0}, {50, 0}, {50, 50}, {0, 0}}));
    MWFastFindGrid::MakeRepulsiveEdgeLines(lines, *doubled);
    EXPECT_EQ(lines.GetCount(), 3u);
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(std::isnan((*lines.GetAt(i))->normal.x));
    // These lines were never handed to a grid, so the test frees them itself.
    lines.DeleteAll();
}

// A clockwise square with the walkable side outside (0x42) has four convex corners; setting bit
// 0x1 puts the walkable side inside and leaves none. Reversing the winding swaps the two results.
TEST_F(BuilderGrid, CornerPointsAtConvexCornersOnly)
{
    struct Case {
        uint32_t kind;
        bool reversed;
        int points;
    };
    // Bit 0x1 (walkable inside) turns which winding has convex corners.
    const Case cases[] = {{0x43, false, 0}, {0x43, true, 4}, {0x42, false, 4}, {0x42, true, 0}};
    for (const Case& c : cases) {
        MWFastFindGrid grid;
        ASSERT_TRUE(grid.SetSize(8, 8));
        ASSERT_TRUE(grid.SetLayerCount(0));
        MWSector* sector = Square(c.kind, c.reversed);
        ASSERT_TRUE(grid.RegisterSector(sector, 0, true));
        ASSERT_TRUE(grid.AddSectorCornerPoints(sector, 0));
        ASSERT_TRUE(grid.CompactTables());
        EXPECT_EQ(grid.GetLayer(0)->points.count, c.points) << c.kind << " " << c.reversed;
        // Rows without points stop here, because the lookups of entries 0 and 3 below need all
        // four.
        if (c.points == 0) continue;
        // Vertex 1 first, vertex 0 last; each point between its edges' perpendiculars.
        const auto* first = static_cast<MWRepulsivePoint*>(grid.GetLayer(0)->points.Get(0));
        const auto* last = static_cast<MWRepulsivePoint*>(grid.GetLayer(0)->points.Get(3));
        EXPECT_EQ(static_cast<VCGeoPoint2D>(*first), *sector->GetPoint(1));
        EXPECT_EQ(static_cast<VCGeoPoint2D>(*last), *sector->GetPoint(0));
        // The edge arriving at vertex 1 from vertex 0; its perpendicular bounds one side of the
        // arc in which the point acts.
        const VCGeoVector2D incoming = sector->GetPoint(1)->VectorFrom(*sector->GetPoint(0));
        EXPECT_EQ(first->outerRadius, 5.0f);
        EXPECT_EQ(first->kind & MWRepulsivePoint::kKindFullCircle, 0u) << "acts between its edges";
        // Both sides are normalised, so the direction is compared and the stored length of edge1
        // does not matter.
        EXPECT_EQ(first->edge1.Normalized(), incoming.Perpendicular(false).Normalized());
    }

    // A vertex in the middle of an edge is no corner; fewer than three points have none.
    CursorList<MWRepulsivePoint*> points;
    // (150, 100) lies on the straight run from (100, 100) to (200, 100), so five vertices still
    // give four points.
    std::unique_ptr<MWSector> withMiddle(
        MakeSector(0x42, {{100, 100}, {150, 100}, {200, 100}, {200, 200}, {100, 200}}));
    MWFastFindGrid::MakeRepulsiveCornerPoints(points, *withMiddle);
    EXPECT_EQ(points.GetCount(), 4u);
    // The list still holds the four points from above; an unchanged count shows that the two-point
    // outline added none.
    std::unique_ptr<MWSector> segment(MakeSector(0x42, {{0, 0}, {10, 10}}));
    MWFastFindGrid::MakeRepulsiveCornerPoints(points, *segment);
    EXPECT_EQ(points.GetCount(), 4u);
    points.DeleteAll();
}

// The static forms work on a bare sector without a grid and hand their results to the caller's
// lists.
TEST(MWFastFindGrid, MakeFormsOnlyAppend)
{
    std::unique_ptr<MWSector> footprint(Square(0, false));
    footprint->active = 0;
    // Only the walkable bit is set, so the line kind expected below is the repulsive kind plus
    // this one bit.
    footprint->kindBits = 0x1;
    CursorList<MWRepulsiveLine*> lines;
    CursorList<MWRepulsivePoint*> points;
    // A null entry marks the front of each list. A form that cleared the list or inserted ahead of
    // it would move the marker from index 0 or change the count.
    lines.AddTail(nullptr);
    points.AddTail(nullptr);
    MWFastFindGrid::MakeRepulsiveEdgeLines(lines, *footprint);
    MWFastFindGrid::MakeRepulsiveCornerPoints(points, *footprint);
    // The marker plus four edges.
    ASSERT_EQ(lines.GetCount(), 5u);
    EXPECT_EQ(*lines.GetAt(0), nullptr);
    EXPECT_EQ(points.GetCount(), 1u)
        << "walkable side inside: the screen-clockwise square has none";
    for (int32_t i = 1; i < 5; ++i) {
        const MWRepulsiveLine* line = *lines.GetAt(i);
        // Here no owner is expected, whereas lines added through AddSectorEdgeLines carried the
        // sector's id.
        EXPECT_EQ(line->ownerId, MWRepulsiveLine::kNoOwner);
        EXPECT_EQ(line->kindBits, MWRepulsiveLine::kKind | 0x1);
        EXPECT_EQ(line->enabled, 0);
    }
    EXPECT_EQ((*lines.GetAt(1))->p0, kSquare[3]);
    lines.RemoveAt(0);
    lines.DeleteAll();
    // Only the null marker is in this list, so nothing has to be deleted.
    points.RemoveAll();
}

} // namespace
