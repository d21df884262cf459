// List polylines and polygons, and the box's polygon clip: inside, outside, straddling, around
// and across corners, with the clean-up of needless corner points.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPolygon2DList.h"

#include "support/GeometryTestShapes.h"

namespace {

using Pt = VCGeoPoint2D;

constexpr auto MakeList = MakeShape<VCGeoPolygon2DList>;

std::vector<Pt> PointsOf(const VCGeoPolyLine2DList& line)
{
    std::vector<Pt> points;
    for (int i = 0; i < line.GetPointCount(); ++i) points.push_back(*line.GetPoint(i));
    return points;
}

} // namespace

TEST(VCGeoPolyLine2DList, BuildsAtBothEndsAndRemoves)
{
    VCGeoPolyLine2DList path;
    EXPECT_EQ(path.GetPointCount(), 0);
    EXPECT_EQ(path.point, Pt());
    // Paths are built from the end backwards.
    path.AddPoint({3, 3});
    path.AddPointFront({2, 2});
    path.AddPointFront({1, 1});
    path.AddPoint({4, 4});
    EXPECT_EQ(PointsOf(path), (std::vector<Pt>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    path.RemovePoint(1);
    EXPECT_EQ(PointsOf(path), (std::vector<Pt>{{1, 1}, {3, 3}, {4, 4}}));
    path.RemovePoint(7); // out of range: nothing
    path.RemovePoint(-1);
    EXPECT_EQ(path.GetPointCount(), 3);

    const VCGeoPolyLine2DList copy(path);
    path.AppendPoints(path);
    EXPECT_EQ(PointsOf(path), (std::vector<Pt>{{1, 1}, {3, 3}, {4, 4}, {1, 1}, {3, 3}, {4, 4}}));
    EXPECT_EQ(PointsOf(copy), (std::vector<Pt>{{1, 1}, {3, 3}, {4, 4}}));
    path = copy;
    EXPECT_EQ(PointsOf(path), PointsOf(copy));
    // A read through a const list still walks by the cursor.
    EXPECT_EQ(*copy.GetPoint(2), Pt(4, 4));
    path.Clear();
    EXPECT_EQ(path.GetPointCount(), 0);

    VCGeoBoundingBox2D box;
    box.IncludePolyLine(copy);
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ(box.min, Pt(1, 1));
    EXPECT_EQ(box.max, Pt(4, 4));
}

TEST(VCGeoPolygon2DList, ShapeFieldsFollowThePoints)
{
    VCGeoPolygon2DList fresh;
    EXPECT_EQ(fresh.shapeClass, VCGeoPolygon2DArray::kShapeConvex);
    EXPECT_EQ(fresh.turnSense, VCGeoPolygon2DArray::kTurnStraight);
    EXPECT_EQ(fresh.shapeCached, 1);
    EXPECT_EQ(fresh.turnCached, 1);
    fresh.AddPoint({1, 1});
    EXPECT_EQ(fresh.shapeCached, 0);
    EXPECT_EQ(fresh.turnCached, 0);

    VCGeoPolygon2DArray l;
    for (const Pt& p : {Pt(0, 0), Pt(10, 0), Pt(10, 5), Pt(5, 5), Pt(5, 10), Pt(0, 10)})
        l.AddPoint(p);
    l.GetShapeClass();
    const VCGeoPolygon2DList fromArray(l);
    ASSERT_EQ(fromArray.GetPointCount(), 6);
    EXPECT_EQ(*fromArray.GetPoint(3), Pt(5, 5));
    EXPECT_EQ(fromArray.shapeClass, VCGeoPolygon2DArray::kShapeConcave);
    EXPECT_EQ(fromArray.turnSense, VCGeoPolygon2DArray::kTurnNone);
    EXPECT_EQ(fromArray.shapeCached, 1);

    VCGeoPolygon2DList copy(fromArray);
    EXPECT_EQ(PointsOf(copy), PointsOf(fromArray));
    EXPECT_EQ(copy.shapeClass, VCGeoPolygon2DArray::kShapeConcave);
    copy.RemovePoint(0);
    EXPECT_EQ(copy.shapeCached, 0);
    VCGeoPolygon2DList assigned;
    assigned = fromArray;
    EXPECT_EQ(assigned.GetPointCount(), 6);
    assigned.Assign(assigned);
    EXPECT_EQ(assigned.GetPointCount(), 6);
    assigned.Clear();
    EXPECT_EQ(assigned.GetPointCount(), 0);
    EXPECT_EQ(assigned.turnCached, 0);

    // Every change of the points clears the cache flags, at either end.
    VCGeoPolygon2DList front(fromArray);
    front.AddPointFront({-1, -1});
    EXPECT_EQ(front.shapeCached, 0);
    EXPECT_EQ(*front.GetPoint(0), Pt(-1, -1));
    VCGeoPolygon2DList appended(fromArray);
    appended.AppendPoints(fromArray);
    EXPECT_EQ(appended.GetPointCount(), 12);
    EXPECT_EQ(appended.turnCached, 0);
}

TEST(VCGeoBoundingBox2D, ClipsPolygons)
{
    const VCGeoBoundingBox2D box(0.0f, 0.0f, 10.0f, 10.0f);
    struct {
        const char* name;
        VCGeoPolygon2DList input;
        std::vector<Pt> expected;
    } const cases[] = {
        {"wholly inside: unchanged", MakeList({{2, 2}, {8, 2}, {5, 8}}), {{2, 2}, {8, 2}, {5, 8}}},
        {"wholly outside: empty", MakeList({{20, 20}, {30, 20}, {25, 30}}), {}},
        {"outside beside a corner: empty", MakeList({{-5, -1}, {-1, -5}, {-6, -6}}), {}},
        {"around the box: its four corners",
         MakeList({{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}),
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"around, as a large triangle",
         MakeList({{-100, -100}, {200, -100}, {-100, 200}}),
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"straddling a corner",
         MakeList({{5, 5}, {15, 5}, {15, 15}, {5, 15}}),
         {{5, 10}, {5, 5}, {10, 5}, {10, 10}}},
        {"an edge passing beyond a corner turns there",
         MakeList({{5, 5}, {20, 5}, {5, -10}}),
         {{5, 0}, {5, 5}, {10, 5}, {10, 0}}},
        // The box corner (0, 0) lies inside the diamond; the entry on the lower side is added
        // both as the entry point and as the edge's end point.
        {"a diamond over the corner (0, 0)",
         MakeList({{-5, 0}, {0, -5}, {5, 0}, {0, 5}}),
         {{0, 0}, {5, 0}, {5, 0}, {0, 5}}},
        // The clip adds the corner (10, 10) between two points of the side y = 10; the
        // clean-up removes it.
        {"a needless corner is removed",
         MakeList({{15, 20}, {7, 15}, {3, 3}}),
         {{static_cast<float>(3.0 + 12.0 * (7.0 / 17.0)), 10},
          {static_cast<float>(7.0 + -4.0 * ((10.0 - 15.0) / -12.0)), 10},
          {3, 3}}},
        {"fewer than three points: empty", MakeList({{2, 2}, {8, 8}}), {}},
        {"no points: empty", VCGeoPolygon2DList(), {}},
    };
    for (const auto& c : cases) {
        VCGeoPolygon2DList output = MakeList({{99, 99}});
        box.ClipPolygon(c.input, output);
        EXPECT_EQ(PointsOf(output), c.expected) << c.name;
    }

    // The output may be the input itself.
    VCGeoPolygon2DList inPlace = MakeList({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
    box.ClipPolygon(inPlace, inPlace);
    EXPECT_EQ(PointsOf(inPlace), (std::vector<Pt>{{5, 10}, {5, 5}, {10, 5}, {10, 10}}));
}

TEST(VCGeoBoundingBox2D, ClippedPointsNeverLeaveTheBox)
{
    // Every triangle over a coarse grid of corners in and around the box: whatever the clip
    // keeps lies in the box, and either nothing or at least a triangle is kept.
    const VCGeoBoundingBox2D box(0.0f, 0.0f, 10.0f, 10.0f);
    const float coords[] = {-7.0f, 0.0f, 3.0f, 10.0f, 16.0f};
    int kept = 0;
    for (float ax : coords)
        for (float ay : coords)
            for (float bx : coords)
                for (float by : coords)
                    for (float cx : {-7.0f, 5.0f, 16.0f})
                        for (float cy : {-7.0f, 5.0f, 16.0f}) {
                            VCGeoPolygon2DList output;
                            box.ClipPolygon(MakeList({{ax, ay}, {bx, by}, {cx, cy}}), output);
                            const int n = output.GetPointCount();
                            EXPECT_TRUE(n == 0 || n >= 3);
                            kept += n > 0 ? 1 : 0;
                            for (int i = 0; i < n; ++i)
                                ASSERT_TRUE(box.Contains(*output.GetPoint(i)))
                                    << ax << "," << ay << " " << bx << "," << by << " " << cx << ","
                                    << cy;
                        }
    EXPECT_GT(kept, 0);
}
