// Points and vectors: arithmetic, the 16-way compass and the signed angle.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "VCLIBNG/Geometry/VCGeoVector2D.h"

TEST(VCGeoPoint2D, ArithmeticAndComparison)
{
    const VCGeoPoint2D a(3.0f, -4.0f);
    const VCGeoPoint2D b(1.5f, 2.0f);
    EXPECT_EQ(a.Plus(b), VCGeoPoint2D(4.5f, -2.0f));
    EXPECT_EQ(a.Minus(b), VCGeoPoint2D(1.5f, -6.0f));
    EXPECT_EQ(a.VectorFrom(b), VCGeoVector2D(1.5f, -6.0f));
    EXPECT_EQ(a.DividedBy(2.0f), VCGeoPoint2D(1.5f, -2.0f));
    EXPECT_EQ(ScalarTimesPoint(2.0f, a), VCGeoPoint2D(6.0f, -8.0f));
    EXPECT_EQ(PointTimesScalar(a, -1.0f), VCGeoPoint2D(-3.0f, 4.0f));
    EXPECT_EQ(VCGeoPoint2D::MinusXY(a, 1.0f, 1.0f), VCGeoPoint2D(2.0f, -5.0f));
    EXPECT_NE(a, b);
    EXPECT_TRUE(VCGeoPoint2D().IsZero());
    EXPECT_FALSE(VCGeoPoint2D(0.0f, 1e-30f).IsZero());

    // Negation inverts the sign bit, so zero becomes negative zero.
    const VCGeoPoint2D n = VCGeoPoint2D(0.0f, 2.0f).Negated();
    EXPECT_TRUE(std::signbit(n.x));
    EXPECT_EQ(n.y, -2.0f);

    VCGeoPoint2D c(-1.5f, 2.7f);
    c.Floor();
    EXPECT_EQ(c, VCGeoPoint2D(-2.0f, 2.0f));
    c.AddInPlace(VCGeoPoint2D(1.0f, 1.0f));
    c.SubtractInPlace(VCGeoPoint2D(0.5f, 0.0f));
    EXPECT_EQ(c, VCGeoPoint2D(-1.5f, 3.0f));
}

TEST(VCGeoVector2D, ProductsNormsAndTurns)
{
    const VCGeoVector2D v(3.0f, -4.0f);
    const VCGeoVector2D w(2.0f, 1.0f);
    EXPECT_EQ(v.Dot(w), 2.0f);
    EXPECT_EQ(v.Cross(w), 11.0f);
    EXPECT_EQ(w.Cross(v), -11.0f);
    EXPECT_EQ(v.Length(), 5.0f);
    EXPECT_EQ(v.SquaredLength(), 25.0f);
    EXPECT_EQ(v.MaxNorm(), 4.0f);
    EXPECT_EQ(v.ManhattanLength(), 7.0f);
    EXPECT_EQ(v.Normalized(), VCGeoVector2D(0.6f, -0.8f));
    EXPECT_EQ(v.Perpendicular(true), VCGeoVector2D(4.0f, 3.0f));
    EXPECT_EQ(v.Perpendicular(false), VCGeoVector2D(-4.0f, -3.0f));
    VCGeoVector2D m = v;
    m.MakePerpendicular(true);
    EXPECT_EQ(m, VCGeoVector2D(4.0f, 3.0f));
    m.MultiplyInPlace(2.0f);
    m.DivideInPlace(4.0f);
    EXPECT_EQ(m, VCGeoVector2D(2.0f, 1.5f));
    EXPECT_EQ(ScalarTimesVector(2.0f, w), VectorTimesScalar(w, 2.0f));

    const VCGeoVector2D r =
        VCGeoVector2D(1.0f, 0.0f).Rotated(static_cast<float>(std::numbers::pi / 2));
    EXPECT_NEAR(r.x, 0.0f, 1e-7f);
    EXPECT_NEAR(r.y, 1.0f, 1e-7f);
    VCGeoVector2D q(0.0f, 2.0f);
    q.Rotate(static_cast<float>(std::numbers::pi));
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, -2.0f, 1e-6f);
}

struct CompassCase {
    float x, y, factor;
    int expected;
};

TEST(VCGeoVector2D, CompassIndexOfVectors)
{
    const CompassCase cases[] = {
        {0.0f, -1.0f, 1.0f, 0},  // up the screen
        {1.0f, 0.0f, 1.0f, 4},   // right
        {0.0f, 1.0f, 1.0f, 8},   // down
        {-1.0f, 0.0f, 1.0f, 12}, // left
        {0.3827f, -0.9239f, 1.0f, 1},
        {0.7071f, -0.7071f, 1.0f, 2},
        {0.7071f, 0.7071f, 1.0f, 6},
        {-0.7071f, 0.7071f, 1.0f, 10},
        {-0.7071f, -0.7071f, 1.0f, 14},
        {0.0f, 0.0f, 1.0f, 0},    // the zero vector
        {-1.0f, 0.0f, -1.0f, 4},  // the x factor mirrors
        {0.5f, -1.0f, 2.0f, 2},   // ...and scales x: (1, -1)
        {100.0f, -1.0f, 1.0f, 4}, // a hair above the axis stays in the sector of 4
        // Just inside either border of sector 0 (at -11.25 and +11.25 degrees from up).
        {-0.19f, -1.0f, 1.0f, 0},
        {0.19f, -1.0f, 1.0f, 0},
        {0.21f, -1.0f, 1.0f, 1},
        {-0.21f, -1.0f, 1.0f, 15},
        // Not-a-number and infinite input still give an index in range.
        {NAN, NAN, 1.0f, 0},
        {INFINITY, 0.0f, 1.0f, 7}, // both turned components overflow alike
    };
    for (const CompassCase& c : cases) {
        const int index = VCGeoVector2D(c.x, c.y).GetDirection16(c.factor);
        EXPECT_GE(index, 0);
        EXPECT_LE(index, 15);
        EXPECT_EQ(index, c.expected) << "(" << c.x << ", " << c.y << ") factor " << c.factor;
    }
}

TEST(VCGeoVector2D, CompassRoundTripsThroughEveryEntry)
{
    for (int d = 0; d < 16; ++d) {
        VCGeoVector2D v;
        v.SetDirection16(d, 1.0f);
        EXPECT_EQ(v.x, VCGeoVector2D::kCompassX[d]);
        EXPECT_EQ(v.y, VCGeoVector2D::kCompassY[d]);
        EXPECT_EQ(v.GetDirection16(1.0f), d) << "entry " << d;
        // Long and short vectors give the same index.
        EXPECT_EQ(VectorTimesScalar(v, 1000.0f).GetDirection16(1.0f), d);
        EXPECT_EQ(VectorTimesScalar(v, 0.001f).GetDirection16(1.0f), d);
        // Mirrored by the factor and read back with the same factor.
        VCGeoVector2D mirrored;
        mirrored.SetDirection16(d, -1.0f);
        EXPECT_EQ(mirrored.GetDirection16(-1.0f), d);
    }
    // Only the low four bits of the index count.
    VCGeoVector2D v;
    v.SetDirection16(20, 1.0f);
    EXPECT_EQ(v, VCGeoVector2D(1.0f, 0.0f));
    v.SetDirection16(-4, 1.0f);
    EXPECT_EQ(v, VCGeoVector2D(-1.0f, 0.0f));
    // Table values.
    EXPECT_FLOAT_EQ(VCGeoVector2D::kCompassX[2],
                    std::sin(static_cast<float>(std::numbers::pi / 4)));
    EXPECT_FLOAT_EQ(VCGeoVector2D::kCompassY[1],
                    -std::cos(static_cast<float>(std::numbers::pi / 8)));
}

TEST(VCGeoVector2D, SignedAngleBetweenVectors)
{
    const float halfPi = static_cast<float>(std::numbers::pi / 2);
    struct {
        VCGeoVector2D from, to;
        float expected;
    } const cases[] = {
        {{1.0f, 0.0f}, {0.0f, 1.0f}, -halfPi},
        {{1.0f, 0.0f}, {0.0f, -1.0f}, halfPi},
        {{1.0f, 0.0f}, {1.0f, 0.0f}, 0.0f},
        {{2.0f, 3.0f}, {4.0f, 6.0f}, 0.0f},
        {{1.0f, 0.0f}, {1.0f, 1.0f}, -halfPi / 2},
        {{1.0f, 0.0f}, {-1.0f, 1.0f}, -3 * halfPi / 2},
        {{1.0f, 0.0f}, {-1.0f, -1.0f}, 3 * halfPi / 2},
        {{1.0f, 0.0f}, {-1.0f, 0.0f}, 2 * halfPi}, // opposite: a half turn
    };
    for (const auto& c : cases) {
        const float angle = c.from.AngleTo(c.to);
        EXPECT_NEAR(angle, c.expected, 1e-6f);
        // Agrees with -atan2(cross, dot) wherever the cross product is not zero.
        if (c.from.Cross(c.to) != 0.0f) {
            EXPECT_NEAR(angle, -std::atan2(c.from.Cross(c.to), c.from.Dot(c.to)), 1e-6f);
        }
    }
}
