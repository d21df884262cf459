/*
 * Keeps a closed outline's points together with a cached analysis of its turns, and answers point
 * and distance queries on it. GetShapeClass fills the cache and InsertPoint drops it, while Assign
 * carries it over with the points. Contains reads the stored class to stop early on convex
 * outlines but does not compute it, so the analysis has to run beforehand for that gain. The last
 * point joins the first implicitly in each of these walks.
 */
#include "VCLIBNG/Geometry/VCGeoPolygon2DArray.h"

#include <cmath>
#include <limits>

#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"

// A negative index inserts at the front. Points from the index on move up by one, so pointers
// obtained from GetPoint must not be kept across the call.
void VCGeoPolygon2DArray::InsertPoint(const VCGeoPoint2D& p, int index)
{
    // An index past the end appends, so a bad index never writes outside the points.
    const size_t at = (index < 0) ? 0 : static_cast<size_t>(index);
    if (at >= m_points.size())
        m_points.push_back(p);
    else
        m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(at), p);
    changed = 1;
    ForgetShape();
}

// Takes the points and the shape cache, so a polygon already analysed need not be analysed again.
// The base's value and point members keep their own contents.
void VCGeoPolygon2DArray::Assign(const VCGeoPolygon2DArray& other)
{
    if (this == &other) return;
    m_points = other.m_points;
    changed = 1;
    shapeClass = other.shapeClass;
    turnSense = other.turnSense;
    shapeCached = other.shapeCached;
    turnCached = other.turnCached;
}

uint16_t VCGeoPolygon2DArray::GetShapeClass()
{
    if (shapeCached) return shapeClass;
    // This class is returned as it stands, without running the analysis or setting the cached
    // flags.
    if (shapeClass == kShapeNotAnalysed) return kShapeNotAnalysed;

    const int n = GetPointCount();
    bool positive = false;
    bool negative = false;
    // Fewer than three points have no corners to turn: they analyse as convex and straight.
    if (n >= 3) {
        // Starting from the edge that ends at the last point makes the first pass test the corner
        // there, so all n corners are covered.
        VCGeoVector2D previousEdge = m_points[n - 1].VectorFrom(m_points[n - 2]);
        VCGeoPoint2D previous = m_points[n - 1];
        for (int i = 0; i < n; ++i) {
            const VCGeoVector2D edge = m_points[i].VectorFrom(previous);
            const float c = previousEdge.Cross(edge);
            if (c > 0.0f)
                positive = true;
            else if (c < 0.0f)
                negative = true;
            // Turns in both directions settle the matter at once, and no single turn sense exists.
            // Zero crosses, from collinear edges, count for neither direction.
            if (positive && negative) {
                shapeClass = kShapeConcave;
                turnSense = kTurnNone;
                shapeCached = 1;
                turnCached = 1;
                return shapeClass;
            }
            previousEdge = edge;
            previous = m_points[i];
        }
    }
    turnSense = positive ? kTurnPositive : (negative ? kTurnNegative : kTurnStraight);
    shapeClass = kShapeConvex;
    shapeCached = 1;
    turnCached = 1;
    return shapeClass;
}

// Casts a ray from p towards growing x and flips inside at each edge it crosses. For the square
// (0,0), (4,0), (4,4), (0,4) and p = (1,2), the edge at x = 0 lies left and is ignored, the edge
// at x = 4 flips once, and the result is true.
bool VCGeoPolygon2DArray::Contains(const VCGeoPoint2D& p) const
{
    const int n = GetPointCount();
    if (n == 0) return false;
    enum Side {
        Below,
        Above,
        On
    };
    const float px = p.x;
    const float py = p.y;
    const VCGeoPoint2D* points = m_points.data();

    float x1 = points[n - 1].x;
    float y1 = points[n - 1].y;
    // Holds where the previous vertex lies relative to p's height, so an edge that stays on one
    // side is passed over without any multiplication.
    Side side = (y1 < py) ? Below : ((y1 > py) ? Above : On);
    bool inside = false;
    const bool convex = shapeClass == kShapeConvex;

    for (int i = 0; i < n; ++i) {
        const float x2 = points[i].x;
        const float y2 = points[i].y;
        bool crossing = false;
        bool edgeTest = false;

        if (side == Below) {
            if (y2 == py) {
                side = On;
                if (x2 == px) return true;
            } else if (y2 > py) {
                edgeTest = true;
                if (x1 >= px && x2 >= px)
                    crossing = true;
                else if ((x1 < px && px <= x2) || (x2 < px && px <= x1))
                    crossing = (x2 - x1) * (py - y1) >= (y2 - y1) * (px - x1);
                side = Above;
            }
        } else if (side == Above) {
            if (y2 == py) {
                if (x2 == px) return true;
                // A vertex level with p counts as if it lay below: only steps between On and Above
                // can cross. A tip touching the ray from below thus adds no crossing, and one
                // touching from above adds two, which cancel.
                crossing = px <= x2;
                side = On;
            } else if (y2 < py) {
                edgeTest = true;
                if (x1 >= px && x2 >= px)
                    crossing = true;
                else if ((x1 < px && px <= x2) || (x2 < px && px <= x1))
                    crossing = (y2 - y1) * (px - x1) >= (x2 - x1) * (py - y1);
                side = Below;
            }
        } else {
            if (y2 == py) {
                if ((x1 <= px && px <= x2) || (x2 <= px && px <= x1)) return true;
            } else if (y2 < py) {
                side = Below;
            } else {
                side = Above;
                crossing = px <= x1;
            }
        }

        if (edgeTest) {
            // Exactly on the edge counts as inside.
            if (x1 == px && x2 == px) return true;
            if ((px <= x1) != (px <= x2) && (x2 - x1) * (py - y1) == (y2 - y1) * (px - x1))
                return true;
        }
        if (crossing) {
            // A line crosses a convex outline at most twice: a second crossing means outside.
            if (convex && inside) return false;
            inside = !inside;
        }
        x1 = x2;
        y1 = y2;
    }
    return inside;
}

// Smallest |dx| + |dy| from p to the outline, with y scaled by yFactor first; a point inside is
// measured to the outline too. The result never exceeds kNoDistance, which is also the answer for
// no points. For the edge (0,0)-(0,4), p = (3,2) and factor 1, the end points measure 5 and the
// edge 3.
float VCGeoPolygon2DArray::DistanceTo(const VCGeoPoint2D& p, float yFactor) const
{
    const int n = GetPointCount();
    float best = kNoDistance;
    if (n == 0) return best;
    constexpr float kFarAway = std::numeric_limits<float>::max();
    const float px = p.x;
    const float py = p.y * yFactor;

    // Vertices go first: they cover the places where no edge lies level with p, and they tighten
    // best so that more edges are skipped below.
    for (int i = 0; i < n; ++i) {
        const float d = std::fabs(m_points[i].x - px) + std::fabs(m_points[i].y * yFactor - py);
        if (d < best) best = d;
    }

    // Edges, the closing one (last point to the first) first.
    for (int i = 0; i < n; ++i) {
        const VCGeoPoint2D& a = m_points[(i == 0) ? n - 1 : i - 1];
        const VCGeoPoint2D& b = m_points[i];
        const float ax = a.x, ay = a.y * yFactor;
        const float bx = b.x, by = b.y * yFactor;
        const float ex = bx - ax, ey = by - ay;
        const float bx0 = std::fmin(ax, bx), bx1 = std::fmax(ax, bx);
        const float by0 = std::fmin(ay, by), by1 = std::fmax(ay, by);
        float d = kFarAway;
        // Strict range tests keep the divisor non-zero: a zero-length edge never measures.
        if (std::fabs(ex) <= std::fabs(ey)) {
            // On a steep edge the nearest point by this measure lies straight across in x, on a
            // flat one straight across in y. Edges whose range widened by best does not reach p
            // cannot improve the result.
            if (by0 < py && py < by1 && bx0 - best < px && px < bx1 + best)
                d = std::fabs(px - (ax + (py - ay) * ex / ey));
        } else {
            if (bx0 < px && px < bx1 && by0 - best < py && py < by1 + best)
                d = std::fabs(py - (ay + (px - ax) * ey / ex));
        }
        if (d < best) best = d;
    }
    return best;
}

bool VCGeoPolygon2DArray::IntersectsBox(const VCGeoBoundingBox2D& box) const
{
    // The box's own test decides, so asking from either side gives the same answer.
    return box.IntersectsPolygon(*this);
}
