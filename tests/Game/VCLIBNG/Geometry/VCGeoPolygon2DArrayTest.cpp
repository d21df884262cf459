// Array polylines and polygons: the cached shape analysis, point-in-polygon, the distance
// measure and the box against polylines and polygons.
#include <gtest/gtest.h>

#include <initializer_list>

#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DArray.h"

#include "support/GeometryTestShapes.h"

namespace {

using Pt = VCGeoPoint2D;

constexpr auto MakePolygon = MakeShape<VCGeoPolygon2DArray>;

// Counter-clockwise in a y-down frame: every corner turns with a positive cross product.
VCGeoPolygon2DArray Square() { return MakePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); }

// An L: the notch at (5, 5) is concave.
VCGeoPolygon2DArray LShape()
{
    return MakePolygon({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}});
}

} // namespace

TEST(VCGeoPolyLine2DArray, PointsEdgesAndFlags)
{
    VCGeoPolyLine2DArray line;
    EXPECT_EQ(line.GetPointCount(), 0);
    EXPECT_EQ(line.value, 0);
    EXPECT_EQ(line.changed, 1);
    line.changed = 0;
    line.AddPoint({1.0f, 2.0f});
    EXPECT_EQ(line.changed, 1);
    line.AddPoint({3.0f, 4.0f});
    line.changed = 0;
    line.Translate({1.0f, 1.0f});
    EXPECT_EQ(line.changed, 0);
    EXPECT_EQ(*line.GetPoint(1), Pt(4.0f, 5.0f));
    const VCGeoSegment2D edge = line.GetEdge(0);
    EXPECT_EQ(edge.p0, Pt(2.0f, 3.0f));
    EXPECT_EQ(edge.p1, Pt(4.0f, 5.0f));

    line.AppendPoints(line);
    ASSERT_EQ(line.GetPointCount(), 4);
    EXPECT_EQ(*line.GetPoint(3), Pt(4.0f, 5.0f));

    line.value = 9;
    line.point = Pt(7.0f, 7.0f);
    const VCGeoPolyLine2DArray copy(line);
    EXPECT_EQ(copy.GetPointCount(), 4);
    EXPECT_EQ(copy.value, 0);
    EXPECT_EQ(copy.point, Pt());
    EXPECT_EQ(copy.changed, 1);
    line.Clear();
    EXPECT_EQ(line.GetPointCount(), 0);
}

TEST(VCGeoPolygon2DArray, ShapeAnalysisAndItsCache)
{
    VCGeoPolygon2DArray fresh;
    EXPECT_EQ(fresh.shapeClass, VCGeoPolygon2DArray::kShapeConvex);
    EXPECT_EQ(fresh.turnSense, VCGeoPolygon2DArray::kTurnStraight);
    EXPECT_EQ(fresh.shapeCached, 1);
    EXPECT_EQ(fresh.turnCached, 1);

    VCGeoPolygon2DArray square = Square();
    EXPECT_EQ(square.shapeCached, 0);
    EXPECT_EQ(square.GetShapeClass(), VCGeoPolygon2DArray::kShapeConvex);
    EXPECT_EQ(square.turnSense, VCGeoPolygon2DArray::kTurnPositive);
    EXPECT_EQ(square.shapeCached, 1);
    EXPECT_EQ(square.turnCached, 1);

    const VCGeoPolygon2DArray reversed = MakePolygon({{0, 10}, {10, 10}, {10, 0}, {0, 0}});
    VCGeoPolygon2DArray r = reversed;
    EXPECT_EQ(r.GetShapeClass(), VCGeoPolygon2DArray::kShapeConvex);
    EXPECT_EQ(r.turnSense, VCGeoPolygon2DArray::kTurnNegative);

    VCGeoPolygon2DArray straight = MakePolygon({{0, 0}, {1, 1}, {2, 2}});
    EXPECT_EQ(straight.GetShapeClass(), VCGeoPolygon2DArray::kShapeConvex);
    EXPECT_EQ(straight.turnSense, VCGeoPolygon2DArray::kTurnStraight);

    VCGeoPolygon2DArray l = LShape();
    EXPECT_EQ(l.GetShapeClass(), VCGeoPolygon2DArray::kShapeConcave);
    EXPECT_EQ(l.turnSense, VCGeoPolygon2DArray::kTurnNone);

    // A change clears the cache; the next query analyses again.
    square.AddPoint({5.0f, 5.0f});
    EXPECT_EQ(square.shapeCached, 0);
    EXPECT_EQ(square.turnCached, 0);
    EXPECT_EQ(square.GetShapeClass(), VCGeoPolygon2DArray::kShapeConcave);
    square.Clear();
    EXPECT_EQ(square.shapeCached, 0);
    square.AddPoint({0, 0});
    square.AddPoint({10, 0});
    square.AddPoint({10, 10});
    EXPECT_EQ(square.GetShapeClass(), VCGeoPolygon2DArray::kShapeConvex);
    square.InsertPoint({20, 5}, 2);
    EXPECT_EQ(*square.GetPoint(2), Pt(20, 5));
    EXPECT_EQ(square.GetShapeClass(), VCGeoPolygon2DArray::kShapeConvex);
    square.InsertPoint({15, 5}, 2);
    EXPECT_EQ(square.GetShapeClass(), VCGeoPolygon2DArray::kShapeConcave);

    // An index outside the points never writes outside them: past the end appends, below
    // zero inserts at the front.
    VCGeoPolygon2DArray odd = MakePolygon({{1, 1}});
    odd.InsertPoint({2, 2}, 5);
    odd.InsertPoint({0, 0}, -3);
    ASSERT_EQ(odd.GetPointCount(), 3);
    EXPECT_EQ(*odd.GetPoint(0), Pt(0, 0));
    EXPECT_EQ(*odd.GetPoint(2), Pt(2, 2));

    // Appending points is a change too: the cached class must not survive it.
    VCGeoPolygon2DArray grown = MakePolygon({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(grown.GetShapeClass(), VCGeoPolygon2DArray::kShapeConvex);
    VCGeoPolyLine2DArray notch;
    notch.AddPoint({5, 5});
    notch.AddPoint({0, 10});
    grown.AppendPoints(notch);
    EXPECT_EQ(grown.shapeCached, 0);
    EXPECT_EQ(grown.GetShapeClass(), VCGeoPolygon2DArray::kShapeConcave);
    // A move keeps the shape and the cache.
    grown.Translate({3, 3});
    EXPECT_EQ(grown.shapeCached, 1);

    // A polygon marked as never analysed stays so.
    VCGeoPolygon2DArray unanalysed = Square();
    unanalysed.shapeClass = VCGeoPolygon2DArray::kShapeNotAnalysed;
    EXPECT_EQ(unanalysed.GetShapeClass(), VCGeoPolygon2DArray::kShapeNotAnalysed);
}

TEST(VCGeoPolygon2DArray, FewerThanThreePointsAnalyseAsStraight)
{
    for (int count = 0; count < 3; ++count) {
        VCGeoPolygon2DArray polygon;
        for (int i = 0; i < count; ++i)
            polygon.AddPoint({static_cast<float>(i), 2.0f * static_cast<float>(i)});
        EXPECT_EQ(polygon.GetShapeClass(), VCGeoPolygon2DArray::kShapeConvex) << count;
        EXPECT_EQ(polygon.turnSense, VCGeoPolygon2DArray::kTurnStraight) << count;
        EXPECT_EQ(polygon.GetShapeClass(), VCGeoPolygon2DArray::kShapeConvex) << count;
    }
}

TEST(VCGeoPolygon2DArray, AssignTakesPointsAndShape)
{
    VCGeoPolygon2DArray l = LShape();
    l.GetShapeClass();
    VCGeoPolygon2DArray copy(l);
    EXPECT_EQ(copy.GetPointCount(), 6);
    EXPECT_EQ(copy.shapeClass, VCGeoPolygon2DArray::kShapeConcave);
    EXPECT_EQ(copy.shapeCached, 1);
    VCGeoPolygon2DArray target = Square();
    target = l;
    EXPECT_EQ(target.GetPointCount(), 6);
    EXPECT_EQ(target.turnSense, VCGeoPolygon2DArray::kTurnNone);
    target.Assign(target);
    EXPECT_EQ(target.GetPointCount(), 6);
}

TEST(VCGeoPolygon2DArray, ContainsPoints)
{
    VCGeoPolygon2DArray square = Square();
    square.GetShapeClass();
    VCGeoPolygon2DArray l = LShape();
    l.GetShapeClass();
    VCGeoPolygon2DArray triangle = MakePolygon({{0, 0}, {10, 0}, {5, 10}});
    triangle.GetShapeClass();
    VCGeoPolygon2DArray clockwise = MakePolygon({{0, 10}, {10, 10}, {10, 0}, {0, 0}});
    clockwise.GetShapeClass();

    struct {
        const char* name;
        const VCGeoPolygon2DArray& polygon;
        Pt p;
        bool inside;
    } const cases[] = {
        {"square centre", square, {5, 5}, true},
        {"square right edge", square, {10, 5}, true},
        {"square left edge", square, {0, 5}, true},
        {"square top edge", square, {5, 0}, true},
        {"square bottom edge", square, {5, 10}, true},
        {"square corner", square, {0, 0}, true},
        {"square far corner", square, {10, 10}, true},
        {"square right of", square, {11, 5}, false},
        {"square left of", square, {-1, 5}, false},
        {"square on the line of an edge, outside", square, {-3, 0}, false},
        {"square right, at edge height", square, {12, 10}, false},
        {"clockwise centre", clockwise, {5, 5}, true},
        {"clockwise outside", clockwise, {15, 5}, false},
        {"clockwise corner", clockwise, {10, 0}, true},
        {"L in the foot", l, {8, 2}, true},
        {"L in the notch", l, {8, 8}, false},
        {"L on the notch corner", l, {5, 5}, true},
        {"L on the inner edge", l, {7, 5}, true},
        {"L left of the leg", l, {-1, 8}, false},
        {"L in the leg", l, {2, 8}, true},
        {"L at the ray through the notch", l, {2, 5}, true},
        {"triangle inside", triangle, {5, 5}, true},
        {"triangle slanted edge", triangle, {2.5f, 5}, true},
        {"triangle beside the slanted edge", triangle, {2.4f, 5}, false},
        {"triangle apex", triangle, {5, 10}, true},
        {"triangle below the apex", triangle, {5, 11}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.polygon.Contains(c.p), c.inside) << c.name;

    EXPECT_FALSE(VCGeoPolygon2DArray().Contains({0, 0}));
}

TEST(VCGeoPolygon2DArray, NeverAnalysedConcavePolygonTakesTheConvexShortcut)
{
    // A U whose class is still the initial "convex": the ray from (1, 8) in the left arm
    // crosses the outer right edge and then the right arm's inner edge, and the second
    // crossing answers false at once. Analysed as concave, the third crossing makes it inside.
    const VCGeoPolygon2DArray u =
        MakePolygon({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 4}, {3, 4}, {3, 10}, {0, 10}});
    EXPECT_EQ(u.shapeClass, VCGeoPolygon2DArray::kShapeConvex);
    EXPECT_EQ(u.shapeCached, 0);
    EXPECT_FALSE(u.Contains({1.0f, 8.0f}));
    VCGeoPolygon2DArray analysed = u;
    EXPECT_EQ(analysed.GetShapeClass(), VCGeoPolygon2DArray::kShapeConcave);
    EXPECT_TRUE(analysed.Contains({1.0f, 8.0f}));
}

TEST(VCGeoPolygon2DArray, DistanceMeasure)
{
    VCGeoPolygon2DArray square = Square();
    struct {
        Pt p;
        float yFactor;
        float expected;
    } const cases[] = {
        {{0, 0}, 1.0f, 0.0f},   // the vertex itself
        {{13, 5}, 1.0f, 3.0f},  // across the right edge
        {{5, -2}, 1.0f, 2.0f},  // across the top edge
        {{5, 5}, 1.0f, 5.0f},   // the centre, to any edge
        {{13, 14}, 1.0f, 7.0f}, // beyond a corner: the vertex's Manhattan distance
        {{5, -2}, 2.0f, 4.0f},  // y scaled
        {{10, 5}, 1.0f, 0.0f},  // on an edge
    };
    for (const auto& c : cases)
        EXPECT_EQ(square.DistanceTo(c.p, c.yFactor), c.expected) << c.p.x << "," << c.p.y;

    EXPECT_EQ(VCGeoPolygon2DArray().DistanceTo({1, 1}, 1.0f), 1.7014117e38f);
    EXPECT_EQ(VCGeoPolygon2DArray::kNoDistance, 0x1.fffffep126f);
    // A polygon of repeated points has zero-length edges: still a finite Manhattan distance.
    const VCGeoPolygon2DArray repeated = MakePolygon({{1, 1}, {1, 1}, {1, 1}});
    EXPECT_EQ(repeated.DistanceTo({4, 5}, 1.0f), 7.0f);
}

TEST(VCGeoBoundingBox2D, AgainstPolyLinesAndPolygons)
{
    const VCGeoBoundingBox2D box(0.0f, 0.0f, 10.0f, 10.0f);
    VCGeoPolyLine2DArray line;
    EXPECT_FALSE(box.IntersectsPolyLine(line));
    line.AddPoint({20, 20});
    EXPECT_FALSE(box.IntersectsPolyLine(line));
    line.AddPoint({20, -5});
    EXPECT_FALSE(box.IntersectsPolyLine(line));
    line.AddPoint({5, -5});
    EXPECT_FALSE(box.IntersectsPolyLine(line));
    line.AddPoint({5, 5}); // the last point inside
    EXPECT_TRUE(box.IntersectsPolyLine(line));

    VCGeoPolyLine2DArray crossing;
    crossing.AddPoint({-5, 5});
    crossing.AddPoint({15, 5}); // no point inside, the edge crosses
    EXPECT_TRUE(box.IntersectsPolyLine(crossing));

    VCGeoPolyLine2DArray single;
    single.AddPoint({10, 10});
    EXPECT_TRUE(box.IntersectsPolyLine(single));
    VCGeoBoundingBox2D empty = box;
    empty.Clear();
    EXPECT_FALSE(empty.IntersectsPolyLine(single));

    // Only the closing edge crosses the box.
    VCGeoPolygon2DArray closing = MakePolygon({{-5, 5}, {-5, 20}, {15, 20}, {15, 5}});
    EXPECT_TRUE(box.IntersectsPolygon(closing));
    EXPECT_TRUE(closing.IntersectsBox(box));
    // The polygon surrounds the box: decided by the box's min corner.
    VCGeoPolygon2DArray around = MakePolygon({{-5, -5}, {15, -5}, {15, 15}, {-5, 15}});
    EXPECT_TRUE(box.IntersectsPolygon(around));
    VCGeoPolygon2DArray apart = MakePolygon({{20, 20}, {30, 20}, {30, 30}});
    EXPECT_FALSE(box.IntersectsPolygon(apart));
    EXPECT_FALSE(box.IntersectsPolygon(VCGeoPolygon2DArray()));
}
