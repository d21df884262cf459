// The 2D box: construction and copy rules, containment, touching and overlapping boxes, and the
// box against lines and segments, with the segment clip.
#include <gtest/gtest.h>

#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"

namespace {

using Pt = VCGeoPoint2D;

// Shared by the tests below and const, so a test that needs an empty or moved box changes a copy.
const VCGeoBoundingBox2D kBox(0.0f, 0.0f, 10.0f, 10.0f);

// Returns null for any other kind of result. The kind has to be tested first, because static_cast
// does not check what the object really is.
const VCGeoSegment2D* AsSegment(const VCGeoIntersection2D& r)
{
    return r.GetKind() == VCGeoIntersection2D::KindSegment
               ? static_cast<const VCGeoSegment2D*>(r.GetObject())
               : nullptr;
}

} // namespace

TEST(VCGeoBoundingBox2D, ConstructorsOrderOnlyWhereTheyShould)
{
    const VCGeoBoundingBox2D empty;
    EXPECT_FALSE(empty.IsValid());
    // Valid and well formed are separate questions: the first is a flag, the second is the order
    // of the corners. An empty box can be well formed, and the reversed box below is valid without
    // being so.
    EXPECT_TRUE(empty.IsWellFormed());

    // Two corners are taken as given.
    const VCGeoBoundingBox2D reversed(VCGeoPoint2D(5.0f, 5.0f), VCGeoPoint2D(1.0f, 1.0f));
    EXPECT_TRUE(reversed.IsValid());
    EXPECT_FALSE(reversed.IsWellFormed());
    EXPECT_EQ(reversed.min, VCGeoPoint2D(5.0f, 5.0f));

    // A segment, or a corner with a negative size, is ordered per axis.
    const VCGeoBoundingBox2D fromSegment(VCGeoSegment2D({4.0f, -1.0f}, {-2.0f, 3.0f}));
    // The corners mix the two ends: min takes x from the second end and y from the first, so
    // neither corner is an end of the segment.
    EXPECT_EQ(fromSegment.min, VCGeoPoint2D(-2.0f, -1.0f));
    EXPECT_EQ(fromSegment.max, VCGeoPoint2D(4.0f, 3.0f));
    const VCGeoBoundingBox2D fromCorner(VCGeoPoint2D(10.0f, 10.0f), -4.0f, 2.0f);
    // On x, 10 - 4 = 6 becomes the minimum and the given 10 the maximum; on y the size is positive
    // and the order stays.
    EXPECT_EQ(fromCorner.min, VCGeoPoint2D(6.0f, 10.0f));
    EXPECT_EQ(fromCorner.max, VCGeoPoint2D(10.0f, 12.0f));
    EXPECT_TRUE(fromCorner.IsValid());

    VCGeoBoundingBox2D set;
    EXPECT_TRUE(set.Set({0.0f, 0.0f}, {1.0f, 1.0f}));
    // The result tells whether the corners are in order, here not, since 2 > 1 on x. It does not
    // tell whether the box is valid, which it still is afterwards.
    EXPECT_FALSE(set.Set({2.0f, 0.0f}, {1.0f, 1.0f}));
    EXPECT_TRUE(set.IsValid());
}

TEST(VCGeoBoundingBox2D, CopyingAnEmptyBoxKeepsTheTargetCorners)
{
    VCGeoBoundingBox2D target(1.0f, 2.0f, 3.0f, 4.0f);
    VCGeoBoundingBox2D source(7.0f, 7.0f, 8.0f, 8.0f);
    source.Clear();
    // Assigning from an empty box passes on the empty state alone. The target keeps 1, 2, 3, 4
    // rather than taking the 7s and 8s that the source was built with.
    target = source;
    EXPECT_FALSE(target.IsValid());
    EXPECT_EQ(target.min, VCGeoPoint2D(1.0f, 2.0f));
    EXPECT_EQ(target.max, VCGeoPoint2D(3.0f, 4.0f));

    // A copy built from an empty box has no earlier corners to keep, so it has default points, not
    // the source's.
    const VCGeoBoundingBox2D copy(source);
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(copy.min, VCGeoPoint2D());
    EXPECT_EQ(copy.max, VCGeoPoint2D());

    target = kBox;
    EXPECT_TRUE(target.IsValid());
    EXPECT_EQ(target.max, VCGeoPoint2D(10.0f, 10.0f));
    VCGeoBoundingBox2D& self = target;
    // Self-assignment must leave both the flag and the corners as they were.
    target = self;
    EXPECT_EQ(target.max, VCGeoPoint2D(10.0f, 10.0f));
}

TEST(VCGeoBoundingBox2D, GrowsToHoldWhatItIncludes)
{
    VCGeoBoundingBox2D box;
    // The first point sets both corners. If the default corners took part, min would stay at the
    // origin.
    box.IncludePoint({3.0f, 4.0f});
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ(box.min, VCGeoPoint2D(3.0f, 4.0f));
    EXPECT_EQ(box.max, VCGeoPoint2D(3.0f, 4.0f));
    // Each side moves only if it has to: min.x drops to -1 and max.y rises to 9, while min.y = 4
    // and max.x = 3 already enclose the segment.
    box.IncludeSegment(VCGeoSegment2D({-1.0f, 5.0f}, {2.0f, 9.0f}));
    EXPECT_EQ(box.min, VCGeoPoint2D(-1.0f, 4.0f));
    EXPECT_EQ(box.max, VCGeoPoint2D(3.0f, 9.0f));

    // Another box's corners are included whatever its flag.
    VCGeoBoundingBox2D other(20.0f, 20.0f, 30.0f, 30.0f);
    // Clear drops the flag but leaves 20 and 30 in the corners, and those are what IncludeBox
    // picks up.
    other.Clear();
    box.IncludeBox(other);
    EXPECT_EQ(box.max, VCGeoPoint2D(30.0f, 30.0f));

    // A cleared box starts again from the next point.
    box.Clear();
    // The old extent up to 30 is forgotten because an empty box takes both corners from the point.
    box.IncludePoint({-7.0f, -8.0f});
    EXPECT_EQ(box.min, VCGeoPoint2D(-7.0f, -8.0f));
    EXPECT_EQ(box.max, VCGeoPoint2D(-7.0f, -8.0f));
}

TEST(VCGeoBoundingBox2D, ContainmentClosedAndHalfOpen)
{
    // The half-open test includes the min sides and excludes the max sides. Of two boxes that meet
    // at x = 10, just the right-hand one then claims a point on the shared side, where the closed
    // test accepts it for both.
    struct {
        VCGeoPoint2D p;
        bool closed, halfOpen, onBorder;
    } const cases[] = {
        {{5.0f, 5.0f}, true, true, false},      {{0.0f, 0.0f}, true, true, true}, // min corner
        {{10.0f, 10.0f}, true, false, true},                                      // max corner
        {{10.0f, 5.0f}, true, false, true}, // on the max.x side
        {{5.0f, 10.0f}, true, false, true}, // on the max.y side
        {{0.0f, 5.0f}, true, true, true},   // on the min.x side
        {{-0.001f, 5.0f}, false, false, false}, {{5.0f, 10.001f}, false, false, false},
        {{10.0f, 11.0f}, false, false, false}, // on the line of a side but past the corner
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kBox.Contains(c.p), c.closed) << c.p.x << "," << c.p.y;
        EXPECT_EQ(kBox.ContainsHalfOpen(c.p), c.halfOpen) << c.p.x << "," << c.p.y;
        EXPECT_EQ(kBox.IsOnBorder(c.p), c.onBorder) << c.p.x << "," << c.p.y;
    }
    VCGeoBoundingBox2D empty = kBox;
    empty.Clear();
    EXPECT_FALSE(empty.Contains({5.0f, 5.0f}));
    EXPECT_FALSE(empty.ContainsHalfOpen({5.0f, 5.0f}));
    EXPECT_FALSE(empty.ContainsSegment(VCGeoSegment2D({1.0f, 1.0f}, {2.0f, 2.0f})));
    // An empty box is neither inside another box nor able to hold one, even though its old corners
    // would fit.
    EXPECT_FALSE(kBox.ContainsBox(empty));
    EXPECT_FALSE(empty.ContainsBox(kBox));
    // The border test ignores the flag.
    EXPECT_TRUE(empty.IsOnBorder({0.0f, 3.0f}));

    // A box is convex, so a segment with both ends inside lies wholly inside; ends on the border
    // count.
    EXPECT_TRUE(kBox.ContainsSegment(VCGeoSegment2D({0.0f, 0.0f}, {10.0f, 10.0f})));
    EXPECT_FALSE(kBox.ContainsSegment(VCGeoSegment2D({0.0f, 0.0f}, {10.0f, 10.5f})));
    // Shared sides are allowed: this box runs the full width from 0 to 10.
    EXPECT_TRUE(kBox.ContainsBox(VCGeoBoundingBox2D(0.0f, 2.0f, 10.0f, 3.0f)));
    EXPECT_FALSE(kBox.ContainsBox(VCGeoBoundingBox2D(-1.0f, 2.0f, 10.0f, 3.0f)));
}

TEST(VCGeoBoundingBox2D, TouchingAndOverlappingBoxes)
{
    struct {
        VCGeoBoundingBox2D other;
        bool intersects;
        VCGeoBoundingBox2D expected;
    } const cases[] = {
        // Sharing the edge x = 10: a valid intersection of zero width.
        {{10.0f, 2.0f, 20.0f, 8.0f}, true, {10.0f, 2.0f, 10.0f, 8.0f}},
        // Sharing one corner only: a single point.
        {{10.0f, 10.0f, 12.0f, 12.0f}, true, {10.0f, 10.0f, 10.0f, 10.0f}},
        {{5.0f, -5.0f, 15.0f, 5.0f}, true, {5.0f, 0.0f, 10.0f, 5.0f}},
        {{2.0f, 2.0f, 3.0f, 3.0f}, true, {2.0f, 2.0f, 3.0f, 3.0f}},       // inside
        {{-5.0f, -5.0f, 15.0f, 15.0f}, true, {0.0f, 0.0f, 10.0f, 10.0f}}, // around
        {{10.5f, 0.0f, 12.0f, 10.0f}, false, {}},
        {{0.0f, -3.0f, 10.0f, -0.5f}, false, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kBox.Intersects(c.other), c.intersects);
        // The answer must not depend on which box is asked.
        EXPECT_EQ(c.other.Intersects(kBox), c.intersects);
        // The common part takes the larger min and the smaller max on each axis. For (5, -5) to
        // (15, 5) that gives (5, 0) to (10, 5).
        const VCGeoBoundingBox2D r = kBox.Intersection(c.other);
        EXPECT_EQ(r.IsValid(), c.intersects);
        // A miss has no corners worth comparing; its expected entry is just an empty box that
        // fills the column.
        if (c.intersects) {
            EXPECT_EQ(r.min, c.expected.min);
            EXPECT_EQ(r.max, c.expected.max);
        }
    }
    VCGeoBoundingBox2D empty = kBox;
    empty.Clear();
    // An empty box is disjoint from everything here, in either order, although its kept corners
    // equal those of kBox.
    EXPECT_TRUE(kBox.IsDisjoint(empty));
    EXPECT_TRUE(empty.IsDisjoint(kBox));
    EXPECT_FALSE(kBox.Intersection(empty).IsValid());
}

TEST(VCGeoBoundingBox2D, MovesAndScales)
{
    EXPECT_EQ(kBox.GetCenter(), VCGeoPoint2D(5.0f, 5.0f));
    const VCGeoBoundingBox2D moved = kBox.Plus({1.0f, -2.0f});
    EXPECT_EQ(moved.min, VCGeoPoint2D(1.0f, -2.0f));
    EXPECT_EQ(moved.max, VCGeoPoint2D(11.0f, 8.0f));
    EXPECT_EQ(kBox.Minus({1.0f, -2.0f}).min, VCGeoPoint2D(-1.0f, 2.0f));
    VCGeoBoundingBox2D box = kBox;
    box.AddInPlace({1.0f, 1.0f});
    box.SubtractInPlace({0.5f, 0.0f});
    // Scaling multiplies the corners themselves, so it works from the origin and not from the
    // centre. After the add and the subtract the box runs from (0.5, 1) to (10.5, 11), and
    // doubling gives (1, 2) to (21, 22).
    box.MultiplyInPlace(2.0f);
    EXPECT_EQ(box.min, VCGeoPoint2D(1.0f, 2.0f));
    EXPECT_EQ(box.max, VCGeoPoint2D(21.0f, 22.0f));
}

TEST(VCGeoBoundingBox2D, AgainstLines)
{
    // The two points only give the line's direction and position; the line runs on without end.
    // That is why pairs lying wholly outside the box can still hit it. The row from (20, 0) to
    // (21, -1) is x + y = 20, which meets the box at (10, 10) alone, while x + y = -1 passes the
    // corner (0, 0) by.
    struct {
        VCGeoLine2D line;
        bool intersects;
    } const cases[] = {
        {{Pt{-5.0f, 5.0f}, Pt{-4.0f, 5.0f}}, true},    // horizontal through the middle
        {{Pt{-5.0f, 10.0f}, Pt{-4.0f, 10.0f}}, true},  // along the max.y side
        {{Pt{-5.0f, 10.5f}, Pt{-4.0f, 10.5f}}, false}, // horizontal above
        {{Pt{11.0f, 0.0f}, Pt{11.0f, 1.0f}}, false},   // vertical beside
        {{Pt{0.0f, 50.0f}, Pt{0.0f, 60.0f}}, true},    // vertical along the min.x side
        {{Pt{-10.0f, 10.0f}, Pt{-9.0f, 9.0f}}, true},  // through the corner (0, 0) only
        {{Pt{20.0f, 0.0f}, Pt{21.0f, -1.0f}}, true},   // through the corner (10, 10) only
        {{Pt{-10.0f, 9.0f}, Pt{-9.0f, 8.0f}}, false},  // just misses the corner (0, 0)
        {{Pt{0.0f, -20.0f}, Pt{1.0f, -19.0f}}, false}, // diagonal below
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kBox.IntersectsLine(c.line), c.intersects)
            << c.line.p0.x << "," << c.line.p0.y << " -> " << c.line.p1.x << "," << c.line.p1.y;
    }
    VCGeoBoundingBox2D empty = kBox;
    empty.Clear();
    // For an empty box this reports a miss even for a slanted line through the old corners, and
    // IntersectsLine below agrees by answering false.
    EXPECT_TRUE(empty.MissesAxisParallelLine(VCGeoLine2D(Pt{5.0f, 5.0f}, Pt{6.0f, 6.0f})));
    EXPECT_FALSE(empty.IntersectsLine(VCGeoLine2D(Pt{-1.0f, -1.0f}, Pt{11.0f, 11.0f})));
}

TEST(VCGeoBoundingBox2D, AgainstSegments)
{
    // Being outside means that both ends lie beyond the same side, which settles the matter. The
    // reverse does not hold: from (-5, 4) to (4, -5) no single side separates the segment from the
    // box, yet it follows x + y = -1 and never reaches the corner (0, 0).
    struct {
        VCGeoSegment2D s;
        bool outside, intersects;
    } const cases[] = {
        {{{2.0f, 2.0f}, {3.0f, 3.0f}}, false, true},     // inside
        {{{-5.0f, 5.0f}, {15.0f, 5.0f}}, false, true},   // straddling both sides
        {{{-5.0f, 5.0f}, {0.0f, 5.0f}}, false, true},    // ending on a side
        {{{-5.0f, -5.0f}, {-1.0f, 20.0f}}, true, false}, // beyond min.x
        {{{-5.0f, 4.0f}, {4.0f, -5.0f}}, false, false},  // cuts past the corner (0, 0)
        {{{-5.0f, 5.0f}, {5.0f, -5.0f}}, false, true},   // touches the corner (0, 0)
        {{{-5.0f, 15.0f}, {15.0f, -5.0f}}, false, true}, // the other diagonal
        {{{11.0f, -1.0f}, {12.0f, 20.0f}}, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kBox.IsSegmentOutside(c.s), c.outside);
        EXPECT_EQ(kBox.IntersectsSegment(c.s), c.intersects);
        // Asked from the segment's side, the question must get the same answer.
        EXPECT_EQ(c.s.IntersectsBox(kBox), c.intersects);
    }
}

TEST(VCGeoBoundingBox2D, ClipsSegments)
{
    // The expected ends come from cutting the segment at the sides it crosses. From (-2, 4) to (8,
    // 14) it follows y = x + 6, so it enters at (0, 6) and leaves through y = 10 at (4, 10). From
    // (5, -10) to (15, 10) it meets the box at (10, 0) alone, and the result is still a segment,
    // with two equal ends. The direction of the input is kept throughout.
    struct {
        VCGeoSegment2D s;
        bool some;
        VCGeoSegment2D expected;
    } const cases[] = {
        {{{-5.0f, 5.0f}, {15.0f, 5.0f}},
         true,
         {{0.0f, 5.0f}, {10.0f, 5.0f}}}, // horizontal: clamped
        {{{15.0f, 5.0f}, {-5.0f, 5.0f}}, true, {{10.0f, 5.0f}, {0.0f, 5.0f}}}, // direction kept
        {{{3.0f, -4.0f}, {3.0f, 20.0f}}, true, {{3.0f, 0.0f}, {3.0f, 10.0f}}}, // vertical
        {{{7.0f, 20.0f}, {7.0f, 4.0f}},
         true,
         {{7.0f, 10.0f}, {7.0f, 4.0f}}}, // vertical, upwards, one end inside
        {{{-5.0f, -5.0f}, {-1.0f, 20.0f}}, false, {}},
        {{{-5.0f, -5.0f}, {15.0f, 15.0f}},
         true,
         {{0.0f, 0.0f}, {10.0f, 10.0f}}}, // through two corners
        {{{5.0f, -10.0f}, {15.0f, 10.0f}},
         true,
         {{10.0f, 0.0f}, {10.0f, 0.0f}}}, // grazes the corner (10, 0)
        {{{2.0f, 2.0f}, {4.0f, 6.0f}}, true, {{2.0f, 2.0f}, {4.0f, 6.0f}}}, // wholly inside
        {{{-5.0f, 4.0f}, {4.0f, -5.0f}}, false, {}},                        // misses the corner
        {{{-2.0f, 4.0f}, {8.0f, 14.0f}},
         true,
         {{0.0f, 6.0f}, {4.0f, 10.0f}}}, // cuts the corner (0, 10)
        {{{5.0f, 5.0f}, {5.0f, 5.0f}}, true, {{5.0f, 5.0f}, {5.0f, 5.0f}}}, // a point inside
    };
    for (const auto& c : cases) {
        const VCGeoIntersection2D r = kBox.ClipSegment(c.s);
        // The pointer leads to an object obtained from r, so r is kept in a local for as long as s
        // is used.
        const VCGeoSegment2D* s = AsSegment(r);
        ASSERT_EQ(s != nullptr, c.some) << c.s.p0.x << "," << c.s.p0.y;
        if (s) {
            EXPECT_EQ(s->p0, c.expected.p0);
            EXPECT_EQ(s->p1, c.expected.p1);
        } else {
            // A null s could also stand for some other kind of result, so a miss is pinned down to
            // KindNone.
            EXPECT_EQ(r.GetKind(), VCGeoIntersection2D::KindNone);
        }
    }
}
