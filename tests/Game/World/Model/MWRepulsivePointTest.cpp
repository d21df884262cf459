// Repulsive points: the sector of a corner, the full circle, radii and the avoidance point where
// the mover's step circle meets the circle it should keep around the point.
#include <gtest/gtest.h>

#include <cmath>

#include "World/MWRepulsivePoint.h"

namespace {

MWRepulsivePoint Corner(const VCGeoVector2D& e1, const VCGeoVector2D& e2)
{
    MWRepulsivePoint point;
    point.x = 100;
    point.y = 100;
    point.SetRadii(10, 20);
    point.SetSector(e1, e2);
    return point;
}

} // namespace

TEST(MWRepulsivePoint, RangeByCornerKind)
{
    // Convex: edges (1, 0) then (0, 1), cross 1 > 0: in range where s.x > 0 and s.y >= 0.
    // Reflex: (0, 1) then (1, 0), cross -1: out of range only in that same quarter.
    const struct {
        const char* name;
        VCGeoVector2D e1;
        VCGeoVector2D e2;
        bool fullCircle;
        VCGeoVector2D offset;
        bool inRange;
    } cases[] = {
        {"convex, inside its sector", {1, 0}, {0, 1}, false, {5, 5}, true},
        {"convex, outside it", {1, 0}, {0, 1}, false, {-5, 5}, false},
        {"convex, along the first edge", {1, 0}, {0, 1}, false, {5, 0}, true},
        {"convex, along the second edge", {1, 0}, {0, 1}, false, {0, 5}, false},
        {"convex, beyond the outer radius", {1, 0}, {0, 1}, false, {25, 25}, false},
        {"reflex, outside the excluded quarter", {0, 1}, {1, 0}, false, {-5, 5}, true},
        {"reflex, in the excluded quarter", {0, 1}, {1, 0}, false, {5, 5}, false},
        {"reflex, along its first edge", {0, 1}, {1, 0}, false, {0, 5}, true},
        {"reflex, along its second edge", {0, 1}, {1, 0}, false, {5, 0}, false},
        {"full circle, anywhere", {1, 0}, {0, 1}, true, {-5, -5}, true},
        {"full circle, at the outer radius", {1, 0}, {0, 1}, true, {0, 30}, true},
        {"full circle, beyond", {1, 0}, {0, 1}, true, {0, 30.5f}, false},
    };
    for (const auto& c : cases) {
        MWRepulsivePoint point = Corner(c.e1, c.e2);
        EXPECT_EQ(point.reflex, c.e1.Cross(c.e2) < 0 ? 1 : 0) << c.name;
        if (c.fullCircle) point.kind |= MWRepulsivePoint::kKindFullCircle;
        float distance = -1;
        EXPECT_EQ(point.IsInRange(point.Plus(c.offset), distance), c.inRange) << c.name;
        EXPECT_FLOAT_EQ(distance, c.offset.Length()) << c.name;
    }
    // A body's point is a full circle from the start; a corner's edges end that.
    MWRepulsivePoint body;
    body.SetRadii(10, 20);
    float distance = 0;
    EXPECT_TRUE(body.IsInRange({-20, 20}, distance));
    body.SetSector({1, 0}, {0, 1});
    EXPECT_EQ(body.kind, MWRepulsivePoint::kKind & ~MWRepulsivePoint::kKindFullCircle);
    EXPECT_FALSE(body.IsInRange({-20, 20}, distance));
}

TEST(MWRepulsivePoint, AvoidPointMeetsBothCirclesOnTheTurningSide)
{
    MWRepulsivePoint point = Corner({1, 0}, {0, 1});
    point.SetRadii(10, 20);
    const VCGeoPoint2D position(100, 130); // 30 below the point
    const float R = 8;
    const struct {
        const char* name;
        float stepRadius;
        float distance;
        float margin;
        VCGeoVector2D heading;
        float rho;  // the distance to keep from the point
        float side; // sign of the result's x
    } cases[] = {
        // In the band: l = 0.05 x 18 - 0.5 = 0.4, rho = 0.6 x 30 + 20 x 0.4.
        {"in the band, heading left", R, 20, 2, {-1, 0}, 26, -1},
        {"in the band, heading right", R, 20, 2, {1, 0}, 26, 1},
        // Inside the inner radius while the centre is far: keep inner + margin.
        {"inside inner", 25, 9, 0, {1, 0}, 10, 1},
    };
    for (const auto& c : cases) {
        VCGeoVector2D out;
        ASSERT_TRUE(point.ComputeAvoidPoint(out, c.heading, position, position, c.stepRadius,
                                            c.distance, c.margin))
            << c.name;
        EXPECT_NEAR(out.Length(), c.stepRadius, 1e-4) << c.name;
        const VCGeoPoint2D target = position.Plus(out);
        EXPECT_NEAR(target.VectorFrom(point).Length(), c.rho, 1e-3) << c.name;
        EXPECT_GT(out.x * c.side, 0) << c.name;
    }

    VCGeoVector2D out;
    EXPECT_FALSE(point.ComputeAvoidPoint(out, {1, 0}, position, position, R, 32, 2))
        << "beyond the outer radius";
    EXPECT_FALSE(point.ComputeAvoidPoint(out, {1, 0}, point, point, R, 5, 0))
        << "standing on the point";
    EXPECT_FALSE(point.ComputeAvoidPoint(out, {1, 0}, {100, 200}, position, R, 20, 2))
        << "the circles do not meet";
}
