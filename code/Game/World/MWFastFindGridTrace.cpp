// Sight and ray tests against the sight obstacles, and the floor and ceiling searches.
#include "World/MWFastFindGrid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Common/MWRecordReader.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Geometry/MWVector3D.h"
#include "VCLIBNG/Geometry/VCGeoIntersection2D.h"
#include "World/LevelPolygonReader.h"
#include "World/MWLine.h"
#include "World/MWSector.h"
#include "World/MWSightObstacle.h"

namespace {

// Height searches: the ceiling search starts above every height.
constexpr float kNoCeiling = 1e15f;

float Distance(const VCGeoPoint2D& a, const VCGeoPoint2D& b) { return a.VectorFrom(b).Length(); }

VCGeoPoint2D MapPoint(const MWVector3D& p) { return {p.x, p.y}; }

// Whether the map point lies in the obstacle's footprint: its box first, then its outline.
bool InFootprint(const MWSightObstacle& obstacle, const VCGeoPoint2D& point)
{
    return obstacle.groundBox.Contains(point) && obstacle.outline.Contains(point);
}

// The point may lie outside the outline: the line and ray tests take this height at both of their
// ends to see on which side of the top each one is.
float TopAt(const MWSightObstacle& obstacle, const VCGeoPoint2D& point)
{
    return obstacle.topTriangle.HeightAt(point.x, point.y);
}

float BottomAt(const MWSightObstacle& obstacle, const VCGeoPoint2D& point)
{
    return obstacle.bottomTriangle.HeightAt(point.x, point.y);
}

// Calls edge(index, from, to) for each outline edge, from the last corner to corner 0 first;
// stops when it answers true.
template <typename Edge>
bool AnyOutlineEdge(const MWSightObstacle& obstacle, Edge edge)
{
    const VCGeoPolygon2DArray& outline = obstacle.outline;
    const int count = outline.GetPointCount();
    for (int i = 0; i < count; ++i) {
        // Index 0 starts from the last corner, which closes the outline: four corners give the
        // edges 3-0, 0-1, 1-2 and 2-3. Without corners no edge runs and the answer is false.
        const VCGeoPoint2D& from = *outline.GetPoint(i == 0 ? count - 1 : i - 1);
        const VCGeoPoint2D& to = *outline.GetPoint(i);
        if (edge(from, to)) return true;
    }
    return false;
}

// The map point at fraction t of the way from a to b.
VCGeoPoint2D Along(const MWVector3D& a, const MWVector3D& b, float t)
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// The height of the line A-B over a map point, from its slope along the axis that
// GetHeightSlope chose; computed on first use only.
class LineHeight {
public:
    // Only references to the ends are kept, so both vectors must outlive this object.
    // IsLineClear3D uses one for its whole obstacle loop, so the slope is worked out at most once
    // per line.
    LineHeight(const MWVector3D& a, const MWVector3D& b) : m_a(a), m_b(b) {}
    float At(const VCGeoPoint2D& point)
    {
        if (!m_known) {
            m_alongX = MWFastFindGrid::GetHeightSlope(m_a, m_b, m_slope, m_intercept);
            m_known = true;
        }
        return m_slope * (m_alongX ? point.x : point.y) + m_intercept;
    }

private:
    const MWVector3D& m_a;
    const MWVector3D& m_b;
    bool m_known = false;
    bool m_alongX = false;
    float m_slope = 0.0f;
    float m_intercept = 0.0f;
};

// Whether the obstacle stops the line A-B.
bool BlocksLine(const MWSightObstacle& obstacle, const MWVector3D& a, const MWVector3D& b,
                const VCGeoSegment2D& segment, LineHeight& height)
{
    const VCGeoPoint2D mapA = MapPoint(a);
    const VCGeoPoint2D mapB = MapPoint(b);
    // Signed heights of the ends over the top, positive above it. Along a straight line over a
    // flat triangle this difference changes evenly, so the two end values tell where the line
    // passes through it.
    const float hA = a.z - TopAt(obstacle, mapA);
    const float hB = b.z - TopAt(obstacle, mapB);
    const bool aboveA = hA > 0.0f;
    const bool aboveB = hB > 0.0f;
    // With both ends above, the whole line is above. An end exactly on the top gives 0 and counts
    // as not above.
    if (aboveA && aboveB) return false;

    if (obstacle.onGround != 0) {
        const bool crossed =
            AnyOutlineEdge(obstacle, [&](const VCGeoPoint2D& from, const VCGeoPoint2D& to) {
                const VCGeoSegment2D edge(from, to);
                if (!segment.Intersects(edge)) return false;
                // With neither end above the top, no part of the line is above it, so crossing an
                // edge is enough and the cut is not needed.
                if (!aboveA && !aboveB) return true;
                const VCGeoIntersection2D cut = segment.Intersection(edge);
                // A cut that is not a single point, such as an overlap along the edge, has no one
                // height to compare, and the cast below is valid only for KindPoint.
                if (cut.GetKind() != VCGeoIntersection2D::KindPoint) return false;
                const auto& at = *static_cast<const VCGeoPoint2D*>(cut.GetObject());
                return TopAt(obstacle, at) >= height.At(at);
            });
        if (crossed) return true;
        if (aboveA != aboveB) {
            // The line passes through the top here: hA 30 and hB -10 give 30 / 40, three quarters
            // of the way from A. The divisor cannot be 0, since just one of the two is positive.
            // This catches a line that comes down inside the outline.
            const VCGeoPoint2D at = Along(a, b, hA / (hA - hB));
            if (InFootprint(obstacle, at)) return true;
        }
        return false;
    }

    const float lA = a.z - BottomAt(obstacle, mapA);
    const float lB = b.z - BottomAt(obstacle, mapB);
    const bool belowA = lA < 0.0f;
    const bool belowB = lB < 0.0f;
    if (belowA && belowB) return false;
    // With both ends between underside and top, the whole line stays between them, so a crossed
    // edge blocks whatever the height at the cut.
    const bool between = !aboveA && !aboveB && !belowA && !belowB;
    const bool crossed =
        AnyOutlineEdge(obstacle, [&](const VCGeoPoint2D& from, const VCGeoPoint2D& to) {
            const VCGeoSegment2D edge(from, to);
            if (!segment.Intersects(edge)) return false;
            if (between) return true;
            const VCGeoIntersection2D cut = segment.Intersection(edge);
            if (cut.GetKind() != VCGeoIntersection2D::KindPoint) return false;
            const auto& at = *static_cast<const VCGeoPoint2D*>(cut.GetObject());
            const float z = height.At(at);
            return BottomAt(obstacle, at) <= z && z <= TopAt(obstacle, at);
        });
    if (crossed) return true;
    // These two tests catch a line that enters through the top or the underside inside the outline
    // and ends there, crossing no edge at a blocking height. The differing flags keep each divisor
    // from being 0.
    if (aboveA != aboveB && InFootprint(obstacle, Along(a, b, hA / (hA - hB)))) return true;
    if (belowA != belowB && InFootprint(obstacle, Along(a, b, lA / (lA - lB)))) return true;
    return false;
}

// Where a ray meets a surface.
struct RayHit {
    MWVector3D point;
    MWSightObstacle* obstacle = nullptr;
    // CollectRayHits gives 2 for a side, 3 for a top and 4 for an underside; 1 is the ground, and
    // also what Trace reports for a vertical ray. TraceBounce renumbers some of these.
    int32_t surfaceKind = 1;
    MWVector3D normal{0.0f, 0.0f, 1.0f};
};

// The ray's height along its main axis, z = m * coordinate + n.
struct RayLine {
    // The axis along which the ray changes more, chosen by RayLineOf. m and n hold for that axis
    // only.
    bool alongX = true;
    float m = 0.0f;
    float n = 0.0f;

    float HeightAt(const VCGeoPoint2D& point) const { return m * (alongX ? point.x : point.y) + n; }

    // Where the ray reaches height 0; a ray that keeps one height never does, and its ground
    // point is the start's.
    MWVector3D GroundPoint(const MWVector3D& start, const MWVector3D& end) const
    {
        if (m == 0.0f) return {start.x, start.y, 0.0f};
        // Solves m * coordinate + n = 0, then moves the other axis in proportion. A ray from (0,
        // 0, 100) to (200, 100, -100) has m -1 and n 100, so x is 100 and y is 100 * (100 / 200) =
        // 50.
        const float main = -n / m;
        const float dx = end.x - start.x;
        const float dy = end.y - start.y;
        if (alongX) return {main, start.y + (main - start.x) * (dy / dx), 0.0f};
        return {start.x + (main - start.y) * (dx / dy), main, 0.0f};
    }
};

// A group of obstacles whose boxes overlap, tested together in ray order.
struct RayCluster {
    VCGeoBoundingBox2D box;
    std::vector<MWSightObstacle*> obstacles;
};

enum class RayDirection {
    PlusX,
    MinusX,
    PlusY,
    MinusY
};

// Whether two clusters must swap so that the one met first by the ray comes first.
bool ComesAfter(const RayCluster& first, const RayCluster& second, RayDirection direction)
{
    switch (direction) {
    case RayDirection::PlusX: return first.box.min.x > second.box.max.x;
    case RayDirection::MinusX: return second.box.max.x > first.box.min.x;
    case RayDirection::PlusY: return first.box.min.y > second.box.max.y;
    case RayDirection::MinusY: return second.box.max.y > first.box.min.y;
    }
    return false;
}

// Gives the edge a quarter turn and scales it to length 1: from (0, 0) to (10, 0) yields (0, -1).
// For the entered edges that CollectRayHits keeps, this points against the ray. An edge without
// length gets a zero vector instead of a division by zero.
MWVector3D EdgeNormal(const VCGeoPoint2D& p0, const VCGeoPoint2D& p1)
{
    const float length = Distance(p0, p1);
    if (length == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {(p1.y - p0.y) / length, (p0.x - p1.x) / length, 0.0f};
}

// Collects the hits of the ray S-E on one obstacle.
void CollectRayHits(MWSightObstacle& obstacle, const MWVector3D& s, const MWVector3D& e,
                    const VCGeoSegment2D& segment, const RayLine& ray, std::vector<RayHit>& hits)
{
    const VCGeoPoint2D mapS = MapPoint(s);
    const VCGeoPoint2D mapE = MapPoint(e);
    const float hA = s.z - TopAt(obstacle, mapS);
    const float hB = e.z - TopAt(obstacle, mapE);
    const float lA = s.z - BottomAt(obstacle, mapS);
    const float lB = e.z - BottomAt(obstacle, mapE);
    if ((hA > 0.0f && hB > 0.0f) || (lA < 0.0f && lB < 0.0f)) return;

    const VCGeoVector2D d = segment.GetVector();
    AnyOutlineEdge(obstacle, [&](const VCGeoPoint2D& from, const VCGeoPoint2D& to) {
        const VCGeoSegment2D edge(from, to);
        // Only an edge the ray enters through counts.
        if (!segment.Intersects(edge) || edge.GetVector().Cross(d) <= 0.0f) return false;
        const VCGeoIntersection2D cut = segment.Intersection(edge);
        if (cut.GetKind() != VCGeoIntersection2D::KindPoint) return false;
        const auto& at = *static_cast<const VCGeoPoint2D*>(cut.GetObject());
        const float z = ray.HeightAt(at);
        if (BottomAt(obstacle, at) <= z && z <= TopAt(obstacle, at))
            hits.push_back({MWVector3D(at.x, at.y, z), &obstacle, 2, EdgeNormal(from, to)});
        // Answering false keeps the walk going, so an outline with inward bends can give a hit for
        // each edge entered.
        return false;
    });
    // Only a ray coming down meets the top from outside; one rising through it is leaving. An end
    // exactly on the top counts as a hit.
    if (hA > 0.0f && hB <= 0.0f) {
        const VCGeoPoint2D at = Along(s, e, hA / (hA - hB));
        if (InFootprint(obstacle, at))
            hits.push_back({MWVector3D(at.x, at.y, TopAt(obstacle, at)), &obstacle, 3,
                            obstacle.topTriangle.GetNormal()});
    }
    // The same from below, for a raised obstacle only: lA -20 and lB 60 give -20 / -80, a quarter
    // of the way from the start.
    if (obstacle.onGround == 0 && lA < 0.0f && lB >= 0.0f) {
        const VCGeoPoint2D at = Along(s, e, lA / (lA - lB));
        if (InFootprint(obstacle, at))
            hits.push_back({MWVector3D(at.x, at.y, BottomAt(obstacle, at)), &obstacle, 4,
                            obstacle.bottomTriangle.GetNormal()});
    }
}

float SquaredDistance(const MWVector3D& a, const MWVector3D& b)
{
    const MWVector3D v = b.Minus(a);
    return v.Dot(v);
}

// Whether a map point lies outside the level for the height searches: its coordinates,
// truncated to signed 16-bit values, must be from 0 to below the level's size.
bool OutsideForHeights(const VCGeoPoint2D& point, int columns, int rows)
{
    auto truncated = [](float value) -> int {
        // NaN becomes -1 and so lies outside. The limits come before the cast because converting a
        // float beyond the range of int16_t is undefined. Truncation goes towards 0, so -0.5
        // counts as inside and -1 as outside.
        if (std::isnan(value)) return -1;
        const float t = std::trunc(value);
        return t < -32768.0f ? -32768 : t > 32767.0f ? 32767 : static_cast<int16_t>(t);
    };
    const int x = truncated(point.x);
    const int y = truncated(point.y);
    return x < 0 || y < 0 || x >= columns * MWFastFindGrid::kCellSize ||
           y >= rows * MWFastFindGrid::kCellSize;
}

// The ray's height line along its main axis, and the way it runs on the map.
inline RayLine RayLineOf(const MWVector3D& start, const MWVector3D& end, RayDirection& direction)
{
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    RayLine ray;
    // The larger change is the divisor, so it is 0 only when both are, a case Trace turns away
    // beforehand. Equal changes use y. From x 100, z 50 to x 300, z 10 with y unchanged, m is -0.2
    // and n is 50 + 20 = 70.
    if (std::fabs(dx) > std::fabs(dy)) {
        ray.alongX = true;
        direction = dx <= 0.0f ? RayDirection::MinusX : RayDirection::PlusX;
        ray.m = (end.z - start.z) / dx;
        ray.n = start.z - start.x * ray.m;
    } else {
        ray.alongX = false;
        direction = dy > 0.0f ? RayDirection::PlusY : RayDirection::MinusY;
        ray.m = (end.z - start.z) / dy;
        ray.n = start.z - start.y * ray.m;
    }
    return ray;
}

// The gathered obstacles whose boxes the segment crosses, in groups of overlapping boxes.
inline std::vector<RayCluster> ClusterRayObstacles(CursorList<MWSightObstacle*>& gathered,
                                                   const VCGeoSegment2D& segment)
{
    std::vector<RayCluster> clusters;
    const int32_t count = static_cast<int32_t>(gathered.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWSightObstacle* candidate = *gathered.GetAt(i);
        if (!candidate->groundBox.IntersectsSegment(segment)) continue;
        RayCluster* joined = nullptr;
        for (RayCluster& cluster : clusters)
            if (cluster.box.Intersects(candidate->groundBox)) {
                joined = &cluster;
                break;
            }
        if (joined == nullptr) {
            clusters.push_back({candidate->groundBox, {}});
            // Taken after push_back, which may move the elements. The pointer is not used past
            // this candidate, so the next push_back cannot leave it dangling.
            joined = &clusters.back();
        } else {
            // Later candidates are matched against the grown box: with equal y spans, x spans 0-10
            // and 8-20 become 0-20, and a box at 15-30 then joins too.
            joined->box.IncludeBox(candidate->groundBox);
        }
        joined->obstacles.push_back(candidate);
    }
    return clusters;
}

// The clusters in the order the ray meets them.
inline void SortRayClusters(std::vector<RayCluster>& clusters, RayDirection direction)
{
    for (size_t pass = clusters.size(); pass > 1; --pass) {
        bool swapped = false;
        for (size_t i = 0; i + 1 < pass; ++i)
            if (ComesAfter(clusters[i], clusters[i + 1], direction)) {
                std::swap(clusters[i], clusters[i + 1]);
                swapped = true;
            }
        if (!swapped) break;
    }
}

// The hits of the first cluster the ray hits anything in.
inline void CollectFirstClusterHits(const std::vector<RayCluster>& clusters,
                                    const MWVector3D& start, const MWVector3D& end,
                                    const VCGeoSegment2D& segment, const RayLine& ray,
                                    std::vector<RayHit>& hits)
{
    // hits must come in empty, or the check below would stop the search after the first cluster. A
    // cluster is tested to its end before the stop, because overlapping boxes do not tell which
    // obstacle the ray meets first; NearestRayHit settles that.
    for (const RayCluster& cluster : clusters) {
        for (MWSightObstacle* candidate : cluster.obstacles)
            CollectRayHits(*candidate, start, end, segment, ray, hits);
        if (!hits.empty()) break;
    }
}

// The nearest hit, whatever its distance; the earliest among equals.
inline const RayHit& NearestRayHit(const std::vector<RayHit>& hits, const MWVector3D& start)
{
    // The list must not be empty, which Trace checks first. The result refers into hits, so that
    // vector must stay unchanged while it is used.
    const RayHit* nearest = &hits.front();
    float best = SquaredDistance(start, nearest->point);
    for (const RayHit& candidate : hits) {
        const float distance = SquaredDistance(start, candidate.point);
        if (distance < best) {
            best = distance;
            nearest = &candidate;
        }
    }
    return *nearest;
}

} // namespace

// ---- Sight and ray tests

bool MWFastFindGrid::IsLineClear3D(const MWVector3D& a, const MWVector3D& b,
                                   uint8_t sightFlag) const
{
    // Ends strictly on opposite sides of the ground at height 0 block the line before anything is
    // gathered. An end at exactly 0 does not count as crossing.
    if ((a.z > 0.0f && b.z < 0.0f) || (a.z < 0.0f && b.z > 0.0f)) return false;
    const VCGeoSegment2D segment(MapPoint(a), MapPoint(b));
    CursorList<MWSightObstacle*> obstacles;
    GatherSightObstaclesAlongSegment(obstacles, 0, segment,
                                     sightFlag != 0 ? MWSightObstacle::kFlagStopsSight
                                                    : MWSightObstacle::kFlagStopsShots);
    LineHeight height(a, b);
    const int32_t count = static_cast<int32_t>(obstacles.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        const MWSightObstacle& obstacle = **obstacles.GetAt(i);
        if (!obstacle.groundBox.IntersectsSegment(segment)) continue;
        if (BlocksLine(obstacle, a, b, segment, height)) return false;
    }
    return true;
}

bool MWFastFindGrid::TraceRay(const MWVector3D& start, const MWVector3D& end, MWVector3D& hit,
                              MWSightObstacle*& obstacle, uint32_t kindMask) const
{
    return Trace(start, end, hit, obstacle, kindMask, nullptr, nullptr);
}

bool MWFastFindGrid::TraceRayWithNormal(const MWVector3D& start, const MWVector3D& end,
                                        MWVector3D& hit, MWVector3D& normal, int32_t& surfaceKind,
                                        MWSightObstacle*& obstacle) const
{
    return Trace(start, end, hit, obstacle, MWSightObstacle::kFlagStopsShots, &normal,
                 &surfaceKind);
}

bool MWFastFindGrid::Trace(const MWVector3D& start, const MWVector3D& end, MWVector3D& hit,
                           MWSightObstacle*& obstacle, uint32_t kindMask, MWVector3D* normal,
                           int32_t* surfaceKind) const
{
    // False means that the ray was stopped. A clear ray that is not vertical writes none of the
    // outputs, so callers should read them only after false.
    auto report = [&](const RayHit& chosen) {
        hit = chosen.point;
        obstacle = chosen.obstacle;
        if (normal != nullptr) *normal = chosen.normal;
        if (surfaceKind != nullptr) *surfaceKind = chosen.surfaceKind;
        return false;
    };

    // A vertical ray would make RayLineOf divide by zero, so the height searches answer it: floor
    // when it falls, ceiling otherwise. Equal heights go to the ceiling search, which at once
    // answers false with the end point as the hit.
    if (start.x == end.x && start.y == end.y) {
        const bool clear = start.z > end.z ? FindFloorBelow(start, end.z, hit, obstacle)
                                           : FindCeilingAbove(start, end.z, hit, obstacle);
        if (!clear) {
            if (normal != nullptr)
                *normal = obstacle != nullptr ? obstacle->topTriangle.GetNormal()
                                              : MWVector3D(0.0f, 0.0f, 1.0f);
            if (surfaceKind != nullptr) *surfaceKind = 1;
        }
        return clear;
    }

    const VCGeoSegment2D segment(MapPoint(start), MapPoint(end));
    CursorList<MWSightObstacle*> gathered;
    GatherSightObstaclesAlongSegment(gathered, 0, segment, kindMask);
    // With nothing gathered and both ends at or above the ground, nothing can stop the ray. Past
    // this line an empty list means that at least one end is below 0.
    if (gathered.IsEmpty() && start.z >= 0.0f && end.z >= 0.0f) return true;

    RayDirection direction;
    const RayLine ray = RayLineOf(start, end, direction);
    const RayHit ground{ray.GroundPoint(start, end), nullptr, 1, MWVector3D(0.0f, 0.0f, 1.0f)};
    if (gathered.IsEmpty()) return report(ground);

    std::vector<RayCluster> clusters = ClusterRayObstacles(gathered, segment);
    SortRayClusters(clusters, direction);
    std::vector<RayHit> hits;
    CollectFirstClusterHits(clusters, start, end, segment, ray, hits);
    // The ground joins only after the clusters are done, since CollectFirstClusterHits needs an
    // empty list. Being last, it loses a tie with an obstacle. Height 0 counts as above: a ray
    // from 5 to 0 does not cross, one from 5 to -1 does.
    if ((start.z >= 0.0f && end.z < 0.0f) || (start.z < 0.0f && end.z >= 0.0f))
        hits.push_back(ground);
    if (hits.empty()) return true;
    return report(NearestRayHit(hits, start));
}

bool MWFastFindGrid::FindFloorBelow(const MWVector3D& p, float minimum, MWVector3D& out,
                                    MWSightObstacle*& obstacle) const
{
    obstacle = nullptr;
    if (minimum >= p.z) {
        out = MWVector3D(p.x, p.y, minimum);
        return false;
    }
    const VCGeoPoint2D at = MapPoint(p);
    // Must come before GetCellIndex, so that a cell is looked up only for points that pass. The
    // others get height 0 and false, like a ground hit.
    if (OutsideForHeights(at, m_columns, m_rows)) {
        out = MWVector3D(p.x, p.y, 0.0f);
        return false;
    }
    CursorList<MWSightObstacle*> cell;
    GatherCellSightObstacles(cell, GetCellIndex(at, 0), MWSightObstacle::kFlagStopsShots);
    float best = 0.0f;
    const int32_t count = static_cast<int32_t>(cell.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWSightObstacle* candidate = *cell.GetAt(i);
        if (!InFootprint(*candidate, at)) continue;
        const float g = TopAt(*candidate, at);
        // The highest top from minimum up to p.z wins: with p.z 120 and minimum 20, tops at 50, 90
        // and 150 leave 90. best starts at 0, so a top at or below the ground is not chosen, and
        // an equal one does not replace the earlier.
        if (best < g && minimum <= g && g <= p.z) {
            best = g;
            obstacle = candidate;
        }
    }
    if (obstacle != nullptr) {
        out = MWVector3D(p.x, p.y, best);
        return false;
    }
    if (minimum <= 0.0f) {
        out = MWVector3D(p.x, p.y, 0.0f);
        return false;
    }
    return true;
}

bool MWFastFindGrid::FindCeilingAbove(const MWVector3D& p, float maximum, MWVector3D& out,
                                      MWSightObstacle*& obstacle) const
{
    obstacle = nullptr;
    if (maximum <= p.z) {
        out = MWVector3D(p.x, p.y, maximum);
        return false;
    }
    const VCGeoPoint2D at = MapPoint(p);
    if (OutsideForHeights(at, m_columns, m_rows)) {
        out = MWVector3D(p.x, p.y, 0.0f);
        return false;
    }
    CursorList<MWSightObstacle*> cell;
    GatherCellSightObstacles(cell, GetCellIndex(at, 0), MWSightObstacle::kFlagStopsShots);
    if (cell.IsEmpty()) return true;
    float best = kNoCeiling;
    const int32_t count = static_cast<int32_t>(cell.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWSightObstacle* candidate = *cell.GetAt(i);
        if (!InFootprint(*candidate, at)) continue;
        const float e = BottomAt(*candidate, at);
        // The lowest underside from p.z up to maximum wins: with p.z 10 and maximum 200,
        // undersides at 5, 80 and 140 leave 80.
        if (e < best && p.z <= e && e <= maximum) {
            best = e;
            obstacle = candidate;
        }
    }
    if (obstacle != nullptr) {
        out = MWVector3D(p.x, p.y, best);
        return false;
    }
    if (maximum > 0.0f) return true;
    out = MWVector3D(p.x, p.y, 0.0f);
    return false;
}

bool MWFastFindGrid::PickScreenPoint(MWVector3D& out, const VCGeoPoint2D& screen,
                                     uint32_t kindMask) const
{
    const float height = static_cast<float>(m_rows * kCellSize);
    // Each point of this ray has y - z equal to screen.y, so it holds the world points that share
    // one screen position. With a level height of 1000 and screen.y 300 it runs from (x, 1000,
    // 700) to (x, 300, 0), passing y 500 at z 200.
    const MWVector3D top(screen.x, height, height - screen.y);
    const MWVector3D ground(screen.x, screen.y, 0.0f);
    MWSightObstacle* obstacle = nullptr;
    const bool clear = TraceRay(top, ground, out, obstacle, kindMask);
    // The ray ends at exactly 0, which for a start at or above the ground adds no ground hit in
    // Trace, so a clear ray leaves the point to be filled in here.
    if (clear) out = ground;
    return clear;
}

bool MWFastFindGrid::TraceBounce(const MWVector3D& start, const MWVector3D& end, MWVector3D& hit,
                                 MWVector3D& normal, int32_t& surfaceKind,
                                 MWSightObstacle*& obstacle) const
{
    if (TraceRayWithNormal(start, end, hit, normal, surfaceKind, obstacle)) return true;
    // A flat top bounces as a floor; a sloped top bounces as an underside does. An underside's
    // triangle faces up like the top; its surface faces down, towards where the ray came from.
    constexpr float kFlat = 1e-5f;
    // The two cases exclude each other: an underside turned from 4 into 3 is not tested for
    // flatness again, so a level underside stays 3.
    if (surfaceKind == 3 && std::fabs(normal.x) < kFlat && std::fabs(normal.y) < kFlat) {
        surfaceKind = 1;
    } else if (surfaceKind == 4) {
        surfaceKind = 3;
        if (normal.z > 0.0f) normal = MWVector3D(-normal.x, -normal.y, -normal.z);
    }
    return false;
}

// Truncation comes before the comparisons, so -0.5 becomes -0 and passes as 0, while -1 fails. The
// upper limits are exclusive.
bool MWFastFindGrid::IsInsideGrid(const VCGeoPoint2D& point) const
{
    // NaN and values beyond any grid fail both comparisons.
    const float x = std::trunc(point.x);
    const float y = std::trunc(point.y);
    return x >= 0.0f && y >= 0.0f && x < static_cast<float>(m_columns) * kCellSize &&
           y < static_cast<float>(m_rows) * kCellSize;
}
