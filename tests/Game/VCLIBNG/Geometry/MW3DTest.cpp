// The 3D value types: vector products and the offset from a line, the box, the triangle's
// plane and heights (also for degenerate and vertical triangles), and the integer rectangle.
#include <gtest/gtest.h>

#include <cmath>

#include "VCLIBNG/Geometry/MWBox3D.h"
#include "VCLIBNG/Geometry/MWIntRect.h"
#include "VCLIBNG/Geometry/MWTriangle3D.h"

namespace {

// With the default tolerance of zero the components must match exactly, which suits inputs whose
// results a float can hold without rounding. A NaN component fails at any tolerance.
void ExpectVector(const MWVector3D& v, float x, float y, float z, float tolerance = 0.0f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

MWTriangle3D Triangle(const MWVector3D& a, const MWVector3D& b, const MWVector3D& c)
{
    // The vertices must be set before ComputePlane, which derives from them the normal and the
    // coefficients that the tests read.
    MWTriangle3D t;
    t.SetVertices(a, b, c);
    t.ComputePlane();
    return t;
}

} // namespace

TEST(MWVector3D, Products)
{
    const MWVector3D a(1.0f, 2.0f, 3.0f);
    const MWVector3D b(-4.0f, 5.0f, 0.5f);
    ExpectVector(a.Plus(b), -3.0f, 7.0f, 3.5f);
    ExpectVector(a.Minus(b), 5.0f, -3.0f, 2.5f);
    // -4 + 10 + 1.5 = 7.5, exact in binary, so plain equality is enough.
    EXPECT_EQ(a.Dot(b), 7.5f);
    // The expected components work out to -14, -12.5 and 13.
    ExpectVector(a.Cross(b), 2.0f * 0.5f - 3.0f * 5.0f, 3.0f * -4.0f - 1.0f * 0.5f,
                 1.0f * 5.0f - 2.0f * -4.0f);
    // x cross y gives +z, which fixes the handedness; swapped operands would give -1.
    ExpectVector(MWVector3D(1, 0, 0).Cross(MWVector3D(0, 1, 0)), 0, 0, 1);
    EXPECT_EQ(b.MaxAbsComponent(), 5.0f);
    // The result is a magnitude: -7 wins over 6.5 and comes back as 7, without its sign.
    EXPECT_EQ(MWVector3D(-7.0f, 2.0f, 6.5f).MaxAbsComponent(), 7.0f);
    EXPECT_EQ(MWVector3D(0.0f, 0.0f, -9.0f).MaxAbsComponent(), 9.0f);
}

TEST(MWVector3D, OffsetFromLine)
{
    struct {
        MWVector3D point, p, q, expected;
    } const cases[] = {
        {{1, 1, 0}, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}},
        {{5, -3, 2}, {0, 0, 0}, {2, 0, 0}, {0, -3, 2}}, // beyond q: only the perpendicular part
        {{0, 0, 7}, {1, 1, 0}, {1, 1, 5}, {-1, -1, 0}}, // vertical line
        {{3, 3, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}},   // on the line
        {{4, 5, 6}, {1, 1, 1}, {1, 1, 1}, {3, 4, 5}},   // p = q: the vector from p
    };
    for (const auto& c : cases) {
        // The result is what remains of point - p once the part along q - p is taken out. For (5,
        // -3, 2) against the x axis, (5, 0, 0) is removed and (0, -3, 2) remains. When p equals q
        // there is no direction to project on, and a division by its zero length would give a NaN.
        const MWVector3D r = c.point.OffsetFromLine(c.p, c.q);
        ExpectVector(r, c.expected.x, c.expected.y, c.expected.z, 1e-5f);
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
    }
}

TEST(MWBox3D, EmptyAndInclusiveBounds)
{
    MWBox3D box;
    // The empty box starts with its limits inverted, minimum above maximum, so the origin is not
    // inside it.
    EXPECT_EQ(box.xmin, 1e30f);
    EXPECT_EQ(box.zmax, -1e30f);
    EXPECT_FALSE(box.Contains({0, 0, 0}));
    box.SetMin(0, 0, 0);
    box.SetMax(10, 20, 30);
    struct {
        MWVector3D p;
        bool inside;
    } const cases[] = {
        {{5, 5, 5}, true},       {{0, 0, 0}, true},      {{10, 20, 30}, true},
        {{10, 10, 15}, true},    {{5, 20, 0}, true},     {{10.01f, 5, 5}, false},
        {{5, -0.01f, 5}, false}, {{5, 5, 30.5f}, false},
    };
    // Both ends of each axis are inclusive: the corners (0, 0, 0) and (10, 20, 30) are inside, and
    // one coordinate out of range is enough to be outside.
    for (const auto& c : cases)
        EXPECT_EQ(box.Contains(c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
}

TEST(MWTriangle3D, PlaneAndHeights)
{
    const MWTriangle3D flat = Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    ExpectVector(flat.GetNormal(), 0, 0, 1);
    EXPECT_EQ(flat.d, 0.0f);
    EXPECT_EQ(flat.a, 0.0f);
    EXPECT_EQ(flat.b, 0.0f);
    EXPECT_EQ(flat.c, 0.0f);
    // The point (5, 7) lies well beyond the triangle; heights come from the unbounded plane.
    EXPECT_EQ(flat.HeightAt(5, 7), 0.0f);
    ExpectVector(flat.e1, 1, 0, 0);
    ExpectVector(flat.e2, 0, 1, 0);

    // These vertices lie on z = x + 10, so the height is 15 at x = 5 and does not change with y.
    MWTriangle3D slope = Triangle({0, 0, 10}, {10, 0, 20}, {0, 10, 10});
    EXPECT_NEAR(slope.HeightAt(5, 0), 15.0f, 1e-5f);
    EXPECT_NEAR(slope.HeightAt(0, 5), 10.0f, 1e-5f);
    // The normal has unit length, so n.Dot(v) + d is a true distance from the plane.
    EXPECT_NEAR(slope.n.x * slope.n.x + slope.n.y * slope.n.y + slope.n.z * slope.n.z, 1.0f, 1e-6f);
    // Every vertex satisfies the plane equation.
    for (const MWVector3D& v : {slope.vertexA, slope.vertexB, slope.vertexC})
        EXPECT_NEAR(slope.n.Dot(v) + slope.d, 0.0f, 1e-5f);
    const float aBefore = slope.a;
    // After the move the plane is z = x, so x = 15 gives the height that x = 5 gave before. The
    // slope a stays bit for bit the same, and the vertices keep their z.
    slope.TranslateXY(10, 0);
    EXPECT_NEAR(slope.HeightAt(15, 0), 15.0f, 1e-5f);
    EXPECT_EQ(slope.a, aBefore);
    ExpectVector(slope.vertexA, 10, 0, 10);
    ExpectVector(slope.vertexC, 10, 10, 10);

    // Clockwise seen from above: the normal points down, the heights are the same.
    const MWTriangle3D clockwise = Triangle({0, 0, 10}, {0, 10, 10}, {10, 0, 20});
    EXPECT_LT(clockwise.n.z, 0.0f);
    EXPECT_NEAR(clockwise.HeightAt(5, 0), 15.0f, 1e-5f);

    // A general plane: z = 0.5x - 2y + 3.
    const MWTriangle3D general = Triangle({0, 0, 3}, {4, 0, 5}, {0, 1, 1});
    // The fields a, b and c are the coefficients of z = a*x + b*y + c. From the vertices, a = (5 -
    // 3) / 4 and b = 1 - 3; at (2, 3) this gives 1 - 6 + 3 = -2.
    EXPECT_NEAR(general.a, 0.5f, 1e-5f);
    EXPECT_NEAR(general.b, -2.0f, 1e-5f);
    EXPECT_NEAR(general.c, 3.0f, 1e-5f);
    EXPECT_NEAR(general.HeightAt(2, 3), -2.0f, 1e-5f);
}

TEST(MWTriangle3D, DegenerateAndVerticalTrianglesStayFinite)
{
    // None of these triangles can be solved for z: the first two have no normal direction, and the
    // walls have a normal without a z part. The expected height is the largest vertex z in each
    // row.
    struct {
        const char* name;
        MWVector3D a, b, c;
        float expectedHeight;
    } const cases[] = {
        {"one point", {1, 1, 4}, {1, 1, 4}, {1, 1, 4}, 4.0f},
        {"collinear in 3D", {0, 0, 1}, {1, 1, 2}, {2, 2, 3}, 3.0f},
        {"vertical wall", {0, 0, 0}, {10, 0, 0}, {0, 0, 8}, 8.0f},
        {"vertical, sloped top", {0, 0, 2}, {0, 10, 6}, {0, 5, 9}, 9.0f},
    };
    for (const auto& c : cases) {
        MWTriangle3D t = Triangle(c.a, c.b, c.c);
        for (float v : {t.a, t.b, t.c, t.d, t.n.x, t.n.y, t.n.z})
            EXPECT_TRUE(std::isfinite(v)) << c.name;
        // The height is the same wherever it is asked for, here at (3, 4) and, after the move, at
        // (100, 100).
        EXPECT_EQ(t.HeightAt(3, 4), c.expectedHeight) << c.name;
        t.TranslateXY(5, -5);
        EXPECT_EQ(t.HeightAt(100, 100), c.expectedHeight) << c.name;
        EXPECT_TRUE(std::isfinite(t.d)) << c.name;
    }
}

TEST(MWIntRect, IncludesPointsWithExclusiveMaximums)
{
    MWIntRect r;
    // The limits start inverted, so the first point replaces both ends of each axis.
    EXPECT_EQ(r.xmin, 32767);
    EXPECT_EQ(r.xmax, -32767);
    r.IncludePoint(3, 4);
    EXPECT_EQ(r.xmin, 3);
    // The maximum is one past the point: x = 3 gives the range 3 to 4, which holds one integer.
    EXPECT_EQ(r.xmax, 4);
    EXPECT_EQ(r.ymin, 4);
    EXPECT_EQ(r.ymax, 5);
    r.IncludePoint(-2, 9);
    EXPECT_EQ(r.xmin, -2);
    EXPECT_EQ(r.xmax, 4);
    EXPECT_EQ(r.ymin, 4);
    EXPECT_EQ(r.ymax, 10);
    // A point on the exclusive maximum grows it by one.
    r.IncludePoint(4, 10);
    EXPECT_EQ(r.xmax, 5);
    EXPECT_EQ(r.ymax, 11);

    MWIntRect copy;
    copy = r;
    EXPECT_EQ(copy.xmin, -2);
    EXPECT_EQ(copy.ymax, 11);

    MWIntRect edge;
    // One past INT32_MAX would overflow, so the maximum stays at INT32_MAX.
    edge.IncludePoint(INT32_MAX, INT32_MIN);
    EXPECT_EQ(edge.xmax, INT32_MAX);
    EXPECT_EQ(edge.ymin, INT32_MIN);
}
