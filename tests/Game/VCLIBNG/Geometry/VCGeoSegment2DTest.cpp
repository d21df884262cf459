// Lines and segments: intersections (crossing, parallel, collinear, vertical, at end points and
// corners), the boolean tests, and the degenerate zero-length segment.
#include <gtest/gtest.h>

#include <cmath>

#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"

namespace {

using Seg = VCGeoSegment2D;
using Pt = VCGeoPoint2D;

// The expected outcome of an intersection: none, a point, or a segment with its end order.
struct Expect {
    // Selects which of a and b count: a alone for a point, a as p0 and b as p1 for a segment,
    // neither for none. Table rows leave the unused ones as {}.
    uint8_t kind;
    Pt a, b;
};

// The kind is asserted before the object is looked at, because the cast below is chosen by the
// expected kind alone and would read the wrong type if the two differed. A failed ASSERT only
// leaves this helper, so the caller's loop still goes on to the next row, with the row's name in
// the message.
void CheckResult(const VCGeoIntersection2D& r, const Expect& e, const char* what)
{
    ASSERT_EQ(r.GetKind(), e.kind) << what;
    if (e.kind == VCGeoIntersection2D::KindPoint) {
        const Pt* p = static_cast<const Pt*>(r.GetObject());
        EXPECT_EQ(*p, e.a) << what;
    } else if (e.kind == VCGeoIntersection2D::KindSegment) {
        // The end order counts. For "within, reversed" the result has to run from (3, 0) to (2,
        // 0); the same span from (2, 0) to (3, 0) would fail.
        const Seg* s = static_cast<const Seg*>(r.GetObject());
        EXPECT_EQ(s->p0, e.a) << what;
        EXPECT_EQ(s->p1, e.b) << what;
    } else {
        EXPECT_EQ(r.GetObject(), nullptr) << what;
    }
}

constexpr uint8_t kNone = VCGeoIntersection2D::KindNone;
constexpr uint8_t kPoint = VCGeoIntersection2D::KindPoint;
constexpr uint8_t kSegment = VCGeoIntersection2D::KindSegment;

} // namespace

// Touching has two outcomes. Segments that meet at an angle give a point, while collinear ones
// give a segment even if it has no length, as (10, 0) to (10, 0) in "collinear touching". A caller
// that looks only for the point kind would miss the second sort.
TEST(VCGeoSegment2D, SegmentWithSegment)
{
    // In "vertical against oblique" the oblique line has slope 2, so at x = 2 it is at y = 4,
    // inside both segments. The next row ends the vertical at y = 3, short of that 4, and expects
    // nothing. In "lines cross beyond ends" the lines meet at (1.5, 1.5), outside both segments.
    struct {
        const char* name;
        Seg a, b;
        Expect expected;
        bool intersects;
    } const cases[] = {
        {"crossing", {{0, 0}, {10, 0}}, {{5, -5}, {5, 5}}, {kPoint, {5, 0}, {}}, true},
        {"vertical out of reach", {{0, 0}, {10, 0}}, {{20, -5}, {20, 5}}, {kNone, {}, {}}, false},
        {"oblique crossing", {{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, {kPoint, {5, 5}, {}}, true},
        {"meeting at end points", {{0, 0}, {4, 4}}, {{4, 4}, {8, 0}}, {kPoint, {4, 4}, {}}, true},
        {"T at an end point", {{0, 0}, {10, 0}}, {{10, -3}, {10, 3}}, {kPoint, {10, 0}, {}}, true},
        {"vertical against oblique",
         {{2, -10}, {2, 10}},
         {{0, 0}, {4, 8}},
         {kPoint, {2, 4}, {}},
         true},
        {"vertical short of oblique", {{2, -10}, {2, 3}}, {{0, 0}, {4, 8}}, {kNone, {}, {}}, false},
        {"lines cross beyond ends", {{0, 0}, {1, 1}}, {{3, 0}, {2, 1}}, {kNone, {}, {}}, false},
        {"parallel distinct", {{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}, {kNone, {}, {}}, false},
        {"parallel vertical", {{0, 0}, {0, 10}}, {{1, 0}, {1, 10}}, {kNone, {}, {}}, false},
        // Collinear overlaps: always a segment, even where they only touch.
        {"collinear touching",
         {{0, 0}, {10, 0}},
         {{10, 0}, {20, 0}},
         {kSegment, {10, 0}, {10, 0}},
         true},
        {"collinear overlapping",
         {{0, 0}, {10, 0}},
         {{5, 0}, {20, 0}},
         {kSegment, {5, 0}, {10, 0}},
         true},
        {"collinear within", {{0, 0}, {10, 0}}, {{2, 0}, {3, 0}}, {kSegment, {2, 0}, {3, 0}}, true},
        {"collinear around", {{2, 0}, {3, 0}}, {{0, 0}, {10, 0}}, {kSegment, {2, 0}, {3, 0}}, true},
        {"identical copy", {{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}, {kSegment, {0, 0}, {10, 0}}, true},
        {"within, reversed", {{0, 0}, {10, 0}}, {{3, 0}, {2, 0}}, {kSegment, {3, 0}, {2, 0}}, true},
        {"collinear apart", {{0, 0}, {10, 0}}, {{11, 0}, {20, 0}}, {kNone, {}, {}}, false},
        {"collinear vertical",
         {{0, 0}, {0, 10}},
         {{0, 5}, {0, 20}},
         {kSegment, {0, 5}, {0, 10}},
         true},
        {"collinear vertical reversed",
         {{0, 10}, {0, 0}},
         {{0, 20}, {0, 5}},
         {kSegment, {0, 5}, {0, 10}},
         true},
        {"collinear oblique", {{0, 0}, {4, 4}}, {{2, 2}, {6, 6}}, {kSegment, {2, 2}, {4, 4}}, true},
        // Zero-length segments are points: defined answers, never NaN.
        {"point on segment", {{5, 0}, {5, 0}}, {{0, 0}, {10, 0}}, {kPoint, {5, 0}, {}}, true},
        {"segment through point", {{0, 0}, {10, 0}}, {{5, 0}, {5, 0}}, {kPoint, {5, 0}, {}}, true},
        {"point off segment", {{5, 1}, {5, 1}}, {{0, 0}, {10, 0}}, {kNone, {}, {}}, false},
        {"same point twice", {{3, 3}, {3, 3}}, {{3, 3}, {3, 3}}, {kSegment, {3, 3}, {3, 3}}, true},
        {"two different points", {{3, 3}, {3, 3}}, {{3, 4}, {3, 4}}, {kNone, {}, {}}, false},
    };
    for (const auto& c : cases) {
        CheckResult(c.a.Intersection(c.b), c.expected, c.name);
        // The full result is compared for one order of the operands only, but the boolean test is
        // asked both ways, as whether two segments meet cannot depend on which one is asked.
        EXPECT_EQ(c.a.Intersects(c.b), c.intersects) << c.name;
        EXPECT_EQ(c.b.Intersects(c.a), c.intersects) << c.name;
    }
}

TEST(VCGeoSegment2D, RangesAreWidenedByTheTolerance)
{
    // A crossing exactly at an end point is inside its range.
    const Seg a({0.0f, 0.0f}, {1.0f, 0.0f});
    // Vertical through x = 1, which is exactly where a ends, so the crossing (1, 0) sits on the
    // border of a's range.
    const Seg b({1.0f, -1.0f}, {1.0f, 1.0f});
    EXPECT_EQ(a.Intersection(b).GetKind(), kPoint);
    EXPECT_TRUE(VCGeoIntersection2D::WithinRange(1.0 + 5e-10, 0.0, 1.0));
    // The bounds may come in either order: here the larger one is passed first. The value lies
    // 5e-10 below 0, less than the tolerance of about 1e-9, and so still counts as inside.
    EXPECT_TRUE(VCGeoIntersection2D::WithinRange(-5e-10, 1.0, 0.0));
    EXPECT_FALSE(VCGeoIntersection2D::WithinRange(1.0 + 2e-9, 0.0, 1.0));
    // This is 1e-9 rounded to a float and written out as a double. The comparison is exact, so a
    // tolerance of plain double 1e-9 would fail it.
    EXPECT_EQ(VCGeoIntersection2D::kTolerance, 9.999999717180685e-10);
}

// The line runs on past its two points while the segment stops at its ends. In "missing", y = x
// meets x + y = 4 at (2, 2), but the segment ends at x = 1, so there is no intersection.
TEST(VCGeoLine2D, LineWithSegment)
{
    struct {
        const char* name;
        VCGeoLine2D line;
        Seg s;
        Expect expected;
        bool intersects;
    } const cases[] = {
        {"crossing far beyond the line's points",
         {Pt{0, 0}, Pt{1, 0}},
         {{50, -5}, {50, 5}},
         {kPoint, {50, 0}, {}},
         true},
        {"oblique", {Pt{0, 0}, Pt{1, 1}}, {{0, 4}, {4, 0}}, {kPoint, {2, 2}, {}}, true},
        {"missing", {Pt{0, 0}, Pt{1, 1}}, {{0, 4}, {1, 3}}, {kNone, {}, {}}, false},
        {"vertical line, vertical segment, same x",
         {Pt{3, 0}, Pt{3, 1}},
         {{3, 5}, {3, 9}},
         {kSegment, {3, 5}, {3, 9}},
         true},
        {"vertical line, vertical segment, other x",
         {Pt{3, 0}, Pt{3, 1}},
         {{3.5f, 5}, {3.5f, 9}},
         {kNone, {}, {}},
         false},
        {"vertical line across",
         {Pt{3, 0}, Pt{3, 1}},
         {{0, 0}, {6, 6}},
         {kPoint, {3, 3}, {}},
         true},
        {"vertical line beside", {Pt{7, 0}, Pt{7, 1}}, {{0, 0}, {6, 6}}, {kNone, {}, {}}, false},
        {"parallel", {Pt{0, 0}, Pt{1, 1}}, {{0, 1}, {5, 6}}, {kNone, {}, {}}, false},
        {"collinear", {Pt{0, 0}, Pt{1, 1}}, {{5, 5}, {2, 2}}, {kSegment, {5, 5}, {2, 2}}, true},
        {"through an end point",
         {Pt{0, 2}, Pt{1, 2}},
         {{4, 2}, {4, 9}},
         {kPoint, {4, 2}, {}},
         true},
    };
    for (const auto& c : cases) {
        CheckResult(c.line.IntersectSegment(c.s), c.expected, c.name);
        // Asking from the segment's side must give the same result, end order included:
        // "collinear" expects (5, 5) to (2, 2), the segment's own order, from both calls.
        CheckResult(c.s.IntersectLine(c.line), c.expected, c.name);
        EXPECT_EQ(c.line.IntersectsSegment(c.s), c.intersects) << c.name;
        EXPECT_EQ(c.s.IntersectsLine(c.line), c.intersects) << c.name;
    }
}

TEST(VCGeoLine2D, ConstructionAndCoordinates)
{
    // The second argument's type picks the meaning: a vector is added to the first point, giving
    // (1 + 3, 2 + 4) = (4, 6), whereas a point is taken as p1 itself.
    const VCGeoLine2D byDirection(Pt(1.0f, 2.0f), VCGeoVector2D(3.0f, 4.0f));
    EXPECT_EQ(byDirection.p1, Pt(4.0f, 6.0f));
    const VCGeoLine2D byPoints(Pt(1.0f, 2.0f), Pt(3.0f, 4.0f));
    EXPECT_EQ(byPoints.p1, Pt(3.0f, 4.0f));
    VCGeoLine2D line = byPoints;
    // The new p1 is measured from p0: (1, 2) plus (0, -1) is (1, 1). Measured from the old p1 it
    // would have been (3, 3).
    line.SetDirection(VCGeoVector2D(0.0f, -1.0f));
    EXPECT_EQ(line.p1, Pt(1.0f, 1.0f));

    // Slope 2 through the origin, so y = 2 gives x = 1 and x = 3 gives y = 6, the latter past the
    // line's second point.
    const VCGeoLine2D oblique(Pt(0.0f, 0.0f), Pt(2.0f, 4.0f));
    EXPECT_EQ(oblique.XAtY(2.0f), 1.0f);
    EXPECT_EQ(oblique.YAtX(3.0f), 6.0f);
    const VCGeoLine2D vertical(Pt(5.0f, 0.0f), Pt(5.0f, 9.0f));
    EXPECT_EQ(vertical.XAtY(100.0f), 5.0f);
    const VCGeoLine2D horizontal(Pt(0.0f, 7.0f), Pt(9.0f, 7.0f));
    EXPECT_EQ(horizontal.YAtX(100.0f), 7.0f);
    // Where the answer does not exist, it stays finite.
    EXPECT_EQ(horizontal.XAtY(3.0f), 0.0f);
    // The line stays at x = 5, so it has no y at x = 3. The returned 0 looks like any real 0; a
    // caller that needs to know the difference has to test for a vertical line first.
    EXPECT_EQ(vertical.YAtX(3.0f), 0.0f);
}

TEST(VCGeoSegment2D, PointTests)
{
    const Seg s({0.0f, 0.0f}, {10.0f, 5.0f});
    EXPECT_TRUE(s.Contains({4.0f, 2.0f}));
    EXPECT_TRUE(s.Contains({0.0f, 0.0f}));
    EXPECT_TRUE(s.Contains({10.0f, 5.0f}));
    EXPECT_FALSE(s.Contains({4.0f, 2.0001f})); // no tolerance
    EXPECT_FALSE(s.Contains({12.0f, 6.0f}));   // on the line, past the end

    // Along (10, 5), whose squared length is 125, a point falls inside when its dot product is
    // from 0 to 125, both included. The four points give 50, 125, -5 and 140, so the first two
    // pass and the last two fail.
    EXPECT_TRUE(s.ProjectionFallsInside({0.0f, 10.0f}));
    EXPECT_TRUE(s.ProjectionFallsInside({10.0f, 5.0f}));
    EXPECT_FALSE(s.ProjectionFallsInside({-1.0f, 1.0f}));
    EXPECT_FALSE(s.ProjectionFallsInside({12.0f, 4.0f}));

    EXPECT_EQ(s.GetVector(), VCGeoVector2D(10.0f, 5.0f));
    Seg z = s;
    z.ResetToZero();
    EXPECT_EQ(z.p0, Pt());
    EXPECT_EQ(z.p1, Pt());
}

TEST(VCGeoIntersection2D, KindsCopiesAndReset)
{
    VCGeoIntersection2D r;
    EXPECT_EQ(r.GetKind(), kNone);
    EXPECT_EQ(r.GetObject(), nullptr);
    r.SetPoint({1.0f, 2.0f});
    EXPECT_EQ(r.GetKind(), kPoint);
    // Copied while r still holds a point; r is then overwritten with a segment, which would show
    // through if the two shared their object.
    const VCGeoIntersection2D copy = r;
    r.SetSegment(Seg({0.0f, 0.0f}, {1.0f, 1.0f}));
    EXPECT_EQ(r.GetKind(), kSegment);
    // The copy is deep: it kept its own point.
    ASSERT_EQ(copy.GetKind(), kPoint);
    EXPECT_EQ(*static_cast<const Pt*>(copy.GetObject()), Pt(1.0f, 2.0f));
    VCGeoIntersection2D assigned;
    assigned = r;
    // The source is reset after the assignment, so the checks on assigned below prove that it no
    // longer depends on r.
    r.SetNone();
    EXPECT_EQ(r.GetKind(), kNone);
    EXPECT_EQ(assigned.GetKind(), kSegment);
    EXPECT_EQ(static_cast<const Seg*>(assigned.GetObject())->p1, Pt(1.0f, 1.0f));
    const VCGeoIntersection2D fromSegment(Seg({2.0f, 2.0f}, {3.0f, 3.0f}));
    EXPECT_EQ(fromSegment.GetKind(), kSegment);
}
