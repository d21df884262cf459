// The cone from the eye, the surfaces it lies on, the obstacles that hide parts of it and their
// silhouettes as seen from the eye.
#include "View/MWShadowPolygon.h"

#include "Elements/MWNightLight.h"
#include "Elements/MWVisionSettings.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSightObstacle.h"

#include <algorithm>
#include <cmath>

namespace {

// One arc point per this many units of arc length.
constexpr float kArcStep = 90.0f;

// Flattens y by kSquash. SetupCone rotates first and squashes afterwards, so the angles are
// measured on a true circle and the outline becomes a piece of an ellipse.
VCGeoVector2D Squashed(const VCGeoVector2D& v) { return {v.x, v.y * MWShadowPolygon::kSquash}; }

bool FiniteVector(const VCGeoVector2D& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Whether the outline encloses anything: fewer than three points, or all on one line, make a
// post that has no inside and hides nothing.
bool HasArea(CursorList<MWSightObstacle::Vertex>& vertices)
{
    const auto count = static_cast<int32_t>(vertices.GetCount());
    if (count < 3) return false;
    const MWSightObstacle::Vertex& first = *vertices.GetAt(0);
    int32_t second = 1;
    const auto same = [&first](const MWSightObstacle::Vertex& v) {
        return v.x == first.x && v.y == first.y;
    };
    while (second < count && same(*vertices.GetAt(second))) ++second;
    if (second == count) return false;
    const MWSightObstacle::Vertex& b = *vertices.GetAt(second);
    const double bx = static_cast<double>(b.x) - first.x;
    const double by = static_cast<double>(b.y) - first.y;
    // One point off the line through the first two distinct points is enough. For (0,0), (0,0),
    // (4,0), (8,0), (4,2) the direction is (4,0); (8,0) gives 4*0 - 0*8 = 0 and (4,2) gives 4*2 -
    // 0*4 = 8, so there is area.
    for (int32_t i = second + 1; i < count; ++i) {
        const MWSightObstacle::Vertex& v = *vertices.GetAt(i);
        const double vx = static_cast<double>(v.x) - first.x;
        const double vy = static_cast<double>(v.y) - first.y;
        if (bx * vy - by * vx != 0.0) return true;
    }
    return false;
}

VCGeoBoundingBox2D BoxOf(const VCGeoPolygon2DList& polygon)
{
    VCGeoBoundingBox2D box;
    for (int i = 0; i < polygon.GetPointCount(); ++i) box.IncludePoint(*polygon.GetPoint(i));
    return box;
}

} // namespace

// Has to run before the surfaces and occluders are built, since both gather by coneBox. The
// outline is filled after the last check, so a false return leaves coneOutline and coneBox empty
// although the view, eye and settings are already stored. The range test is written negated so
// that a NaN range fails it too.
bool MWShadowPolygon::SetupCone(const VCGeoBoundingBox2D& view, float drawZoom,
                                MWElementActor* actor, const MWVector3D& eyePosition,
                                const MWVisionSettings& vision)
{
    // The far edges become the last column and row instead of one past them: a view from 0 to 800
    // is kept as 0 to 799.
    viewBox = VCGeoBoundingBox2D(view.min.x, view.min.y, view.max.x - 1.0f, view.max.y - 1.0f);
    zoom = drawZoom;
    viewer = actor;
    eye = eyePosition;
    eyePoint = VCGeoPoint2D(eye.x, eye.y);
    // The address is kept, so the settings must stay alive for as long as ApplyLightFactor may be
    // called.
    settings = &vision;
    coneOutline.Clear();
    coneBox.Clear();
    // Only a zero facing stands for (1, 0); a facing that is no direction, or a cone that
    // reaches nowhere, tints nothing.
    if (!FiniteVector(vision.gaze) || !(vision.finalRange > 0.0f)) return false;
    // The gaze need not have unit length: (3, 4) has length 5 and becomes (0.6, 0.8).
    const double length = std::hypot(static_cast<double>(vision.gaze.x), vision.gaze.y);
    facing = length > 0.0 ? VCGeoVector2D(static_cast<float>(vision.gaze.x / length),
                                          static_cast<float>(vision.gaze.y / length))
                          : VCGeoVector2D(1.0f, 0.0f);
    range = vision.finalRange;
    const float half = vision.finalHalfAngle;
    const VCGeoVector2D left = facing.Rotated(-half);
    leftSide = Squashed(left);
    rightSide = Squashed(facing.Rotated(half));
    // The arc length divided by kArcStep, with the angle in radians. A range of 450 and a half
    // angle of 0.55 give 1.1 / 0.2 = 5.5, so 5 inner points; with the two sides that makes 6 steps
    // of about 0.183, each some 82 units long.
    const float arcs = std::floor(2.0f * half / (kArcStep / range));
    if (std::isnan(arcs) || arcs < 0.0f || !std::isfinite(half) || !FiniteVector(left))
        return false;
    const auto count = static_cast<uint16_t>(std::min(arcs, 65535.0f));
    const float step = 2.0f * half / (static_cast<float>(count) + 1.0f);
    // Point 0 is the eye's position, but the points after it are directions still to be multiplied
    // by a radius. Code that scales the outline must therefore start at index 1.
    coneOutline.AddPoint(eyePoint);
    coneOutline.AddPoint(leftSide);
    for (uint16_t k = 1; k <= count; ++k)
        coneOutline.AddPoint(Squashed(left.Rotated(static_cast<float>(k) * step)));
    coneOutline.AddPoint(rightSide);
    // Taken at the full range, before any surface shortens it for the eye's height.
    coneBox.IncludePoint(eyePoint);
    for (int i = 1; i < coneOutline.GetPointCount(); ++i)
        coneBox.IncludePoint(eyePoint.Plus(ScalarTimesPoint(range, *coneOutline.GetPoint(i))));
    return true;
}

// Tests the box against the two side lines alone and ignores the range, so callers pass boxes
// already found through coneBox. A box that touches a side line passes.
bool MWShadowPolygon::BoxMeetsCone(const VCGeoBoundingBox2D& box) const
{
    // Picks the corner with the largest cross product against the left side; if even that one is
    // negative, the whole box lies outside. With the eye at (0,0), l = (1,-1) and a box from
    // (1,-9) to (3,-5), the corner is (3,-5) and gives 1*-5 - -1*3 = -2, a miss.
    const VCGeoVector2D& l = leftSide;
    const VCGeoPoint2D lc(l.x > 0.0f ? (l.y <= 0.0f ? box.max.x : box.min.x)
                                     : (l.y <= 0.0f ? box.max.x : box.min.x),
                          l.x > 0.0f ? box.max.y : box.min.y);
    if (l.Cross(lc.VectorFrom(eyePoint)) < 0.0f) return false;
    // The mirror case: the corner with the smallest cross product, which must not be positive.
    const VCGeoVector2D& r = rightSide;
    const VCGeoPoint2D rc(r.x > 0.0f ? (r.y <= 0.0f ? box.min.x : box.max.x)
                                     : (r.y <= 0.0f ? box.min.x : box.max.x),
                          r.x > 0.0f ? box.min.y : box.max.y);
    return r.Cross(rc.VectorFrom(eyePoint)) <= 0.0f;
}

// The range is a sphere round the eye, and this is the radius of the circle it cuts from the
// surface's plane. A range of 500 and a distance of 300 give 400. Zero means the plane is out of
// reach, and the callers then drop the surface.
float MWShadowPolygon::ComputeSurfaceRadius(const MWdrawSurface& surface) const
{
    float h = eye.z;
    if (surface.obstacle != nullptr) {
        const MWTriangle3D& top = surface.obstacle->topTriangle;
        h = eye.Minus(top.vertexA).Dot(top.GetNormal());
    }
    // Checks both signs, because h is negative for an eye under the plane; a NaN h fails as well.
    // What passes keeps the root's argument positive.
    if (!(range > h) || !(range > -h)) return 0.0f;
    return std::sqrt(range * range - h * h);
}

// Called for night views only. A null plane stands for the ground, and without settings the radius
// is simply halved.
float MWShadowPolygon::ApplyLightFactor(float radius, const MWdrawSurface& surface) const
{
    if (settings == nullptr) return radius * 0.5f;
    const MWTriangle3D* plane =
        surface.obstacle != nullptr ? &surface.obstacle->topTriangle : nullptr;
    return radius * NightLightFactor(grid, surface.Layer(), *settings, eye, plane, radius,
                                     viewer != nullptr);
}

// The ground goes first because it assigns surfacesBox, while the obstacle surfaces extend it.
// RasterizeMasks relies on the final layer order to meet equal layers side by side.
void MWShadowPolygon::BuildSurfaces()
{
    surfacesBox.Clear();
    BuildGroundSurface();
    if (grid != nullptr) {
        CursorList<MWSightObstacle*> found;
        grid->GatherSightObstaclesInBox(found, 0, coneBox, MWSightObstacle::kFlagHasArea);
        for (int32_t i = 0; i < static_cast<int32_t>(found.GetCount()); ++i)
            BuildObstacleSurface(*found.GetAt(i));
    }
    // Bubble passes by layer that never swap equal layers.
    for (size_t pass = 0; pass + 1 < surfaces.size(); ++pass)
        for (size_t i = 0; i + 1 < surfaces.size() - pass; ++i)
            if (surfaces[i + 1]->Layer() < surfaces[i]->Layer())
                std::swap(surfaces[i], surfaces[i + 1]);
}

void MWShadowPolygon::BuildGroundSurface()
{
    // An eye at or below the ground sees no ground to tint.
    if (!viewBox.Intersects(coneBox) || !(eye.z > 0.0f)) return;
    auto surface = std::make_unique<MWdrawSurface>();
    const float radius = ComputeSurfaceRadius(*surface);
    if (radius == 0.0f) return;
    surface->plainRadius = radius;
    // plainRadius keeps the value before the light factor, since BuildConeEdges derives the alpha
    // at the eye from it.
    surface->radius = night != 0 ? ApplyLightFactor(radius, *surface) : radius;
    surface->conePolygon.AddPoint(eyePoint);
    for (int i = 1; i < coneOutline.GetPointCount(); ++i)
        surface->conePolygon.AddPoint(
            eyePoint.Plus(ScalarTimesPoint(surface->radius, *coneOutline.GetPoint(i))));
    // Fewer than three points left means that nothing of the cone shows in the view, and the
    // unfinished surface is discarded on return.
    viewBox.ClipPolygon(surface->conePolygon, surface->clippedPolygon);
    if (surface->clippedPolygon.GetPointCount() < 3) return;
    surface->screenBox = BoxOf(surface->clippedPolygon);
    // The same box relative to the view's corner, whereas screenBox stays in the coordinates of
    // viewBox.
    surface->viewBox = surface->screenBox.Minus(viewBox.min);
    surface->mapBox = surface->screenBox;
    // The eye may lie outside the visible part, so the box is stretched to reach it.
    surface->mapBox.IncludePoint(eyePoint);
    surfacesBox = surface->screenBox;
    surfaces.push_back(std::move(surface));
}

// Rejects by ground position first and by drawn position second, before the radius is worked out.
// The surface joins the list at the very end, so each early return leaves surfaces and surfacesBox
// untouched.
void MWShadowPolygon::BuildObstacleSurface(MWSightObstacle* obstacle)
{
    auto surface = std::make_unique<MWdrawSurface>();
    surface->obstacle = obstacle;
    surface->mapBox = obstacle->groundBox.Intersection(coneBox);
    if (!surface->mapBox.IsValid() || !BoxMeetsCone(surface->mapBox)) return;
    // Must follow the cone test: a box that contains the eye passes BoxMeetsCone whatever else it
    // covers.
    surface->mapBox.IncludePoint(eyePoint);
    surface->screenBox = viewBox.Intersection(obstacle->drawnTopBox);
    if (!surface->screenBox.IsValid()) return;
    const MWTriangle3D& top = obstacle->topTriangle;
    // A point on the top is drawn higher up by its height there: (100, 300) at height 40 lands on
    // (100, 260). Points beyond the top's outline use the same plane extended.
    const auto lifted = [&top](const VCGeoPoint2D& p) {
        return VCGeoPoint2D(p.x, p.y - top.HeightAt(p.x, p.y));
    };
    surface->conePolygon.AddPoint(lifted(eyePoint));
    const float radius = ComputeSurfaceRadius(*surface);
    if (radius == 0.0f) return;
    surface->plainRadius = radius;
    surface->radius = night != 0 ? ApplyLightFactor(radius, *surface) : radius;
    for (int i = 1; i < coneOutline.GetPointCount(); ++i)
        surface->conePolygon.AddPoint(
            lifted(eyePoint.Plus(ScalarTimesPoint(surface->radius, *coneOutline.GetPoint(i)))));
    const VCGeoBoundingBox2D clip = surface->screenBox.Intersection(BoxOf(surface->conePolygon));
    if (!clip.IsValid()) return;
    // This cuts to a box only. The top's own outline is applied later, when AddEnclosures adds the
    // edges of its sector.
    clip.ClipPolygon(surface->conePolygon, surface->clippedPolygon);
    if (surface->clippedPolygon.GetPointCount() < 3) return;
    surface->screenBox = BoxOf(surface->clippedPolygon);
    surface->viewBox = surface->screenBox.Minus(viewBox.min);
    surfacesBox.IncludeBox(surface->screenBox);
    surfaces.push_back(std::move(surface));
}

void MWShadowPolygon::BuildOccluders()
{
    if (grid == nullptr) return;
    CursorList<MWSightObstacle*> found;
    grid->GatherSightObstaclesInBox(found, 0, coneBox, MWSightObstacle::kFlagStopsSight);
    for (int32_t k = 0; k < static_cast<int32_t>(found.GetCount()); ++k) {
        MWSightObstacle* obstacle = *found.GetAt(k);
        // Passing HasArea also guarantees the three corners that FacesEye reads.
        if (!HasArea(obstacle->vertices) || !BoxMeetsCone(obstacle->groundBox)) continue;
        auto occluder = std::make_unique<MWdrawOccluder>();
        occluder->obstacle = obstacle;
        // outline, tops and bottoms run in parallel: index i is the same corner in all three, and
        // chain entries refer to it by that index.
        for (int32_t i = 0; i < static_cast<int32_t>(obstacle->vertices.GetCount()); ++i) {
            const MWSightObstacle::Vertex& v = *obstacle->vertices.GetAt(i);
            occluder->outline.emplace_back(v.x, v.y);
            occluder->tops.push_back(v.top);
            occluder->bottoms.push_back(v.bottom);
        }
        const MWTriangle3D& top = obstacle->topTriangle;
        const MWTriangle3D& bottom = obstacle->bottomTriangle;
        // Zero only for a raised obstacle with the eye no higher than its lowest point and its
        // bottom plane. With the eye at 50 and a level bottom at 80 it is 0.
        occluder->hidesSurface = obstacle->onGround != 0 || eye.z > obstacle->volumeBox.zmin ||
                                         eye.z > bottom.HeightAt(eye.x, eye.y)
                                     ? 1
                                     : 0;
        // Zero once the eye is at least kRaise above both the highest point and the top plane
        // below the eye.
        occluder->hidesRaised =
            obstacle->volumeBox.zmax + kRaise > eye.z || top.HeightAt(eye.x, eye.y) + kRaise > eye.z
                ? 1
                : 0;
        occluder->seesTop = FacesEye(*occluder, occluder->tops, false) ? 1 : 0;
        occluder->seesUnderside =
            obstacle->onGround == 0 && FacesEye(*occluder, occluder->bottoms, true) ? 1 : 0;
        occluders.push_back(std::move(occluder));
    }
}

// Builds a plane from the last two corners and the first, and tells whether the eye is above it,
// or under it when below is set.
bool MWShadowPolygon::FacesEye(const MWdrawOccluder& occluder, const std::vector<float>& heights,
                               bool below) const
{
    const size_t n = occluder.outline.size();
    const auto at = [&](size_t i) {
        return MWVector3D(occluder.outline[i].x, occluder.outline[i].y, heights[i]);
    };
    const MWVector3D a = at(n - 2);
    const MWVector3D b = at(n - 1);
    const MWVector3D c = at(0);
    const MWVector3D normal = c.Minus(b).Cross(a.Minus(b));
    const float v = b.Minus(eye).Dot(normal);
    const bool result = below ? v > 0.0f : v < 0.0f;
    // The normal points down when the outline winds the other way, so the answer is turned round.
    // Heights of 40 and an eye at 100 give a negative v for an upward normal and a positive one
    // for a downward normal; both end as seen from above.
    return normal.z < 0.0f ? !result : result;
}

void MWShadowPolygon::BuildSilhouettes()
{
    for (auto& occluder : occluders) {
        const size_t n = occluder->outline.size();
        std::vector<float> value(n);
        for (size_t i = 0; i < n; ++i) {
            const VCGeoPoint2D& p = occluder->outline[i];
            // Edge i runs from corner i - 1 to corner i, and the sign of its value tells which
            // side the eye is on. For the edge (0,0) to (10,0) and an eye at (5,-50) it is 10*50 -
            // 0*5 = 500; the far edge (10,10) to (0,10) gives -600.
            const VCGeoPoint2D& q = occluder->outline[(i + n - 1) % n];
            value[i] = p.VectorFrom(q).Cross(p.VectorFrom(eyePoint));
        }
        // Exactly one of top and underside in sight gives one closed chain round the obstacle.
        // Both or neither gives a separate chain for each run of edges.
        if (occluder->seesTop != occluder->seesUnderside)
            BuildClosedChain(*occluder, value, occluder->seesUnderside != 0);
        else
            BuildRunChains(*occluder, value, occluder->seesTop != 0);
    }
}

void MWShadowPolygon::BuildClosedChain(MWdrawOccluder& occluder, const std::vector<float>& value,
                                       bool underside)
{
    const size_t n = value.size();
    MWdrawChain chain;
    const auto add = [&](size_t vertex, bool positive) {
        // Seen from above, the facing edges stand at the bottom; from below, at the top.
        const uint8_t top = positive == underside ? 1 : 0;
        const MWdrawChain::Entry entry{static_cast<uint16_t>(vertex), top};
        if (underside)
            chain.entries.insert(chain.entries.begin(), entry);
        else
            chain.entries.push_back(entry);
    };
    // Where the sign changes, the shared corner is entered twice, once at each height. If only
    // edge 1 of a square is positive and the eye is above, the chain is 0 and 1 at the bottom,
    // then 1, 2, 3 and 0 at the top.
    for (size_t k = 1; k <= n; ++k) {
        const size_t i = k % n;
        const bool positive = value[i] > 0.0f;
        if (positive != (value[(i + n - 1) % n] > 0.0f)) add((i + n - 1) % n, positive);
        add(i, positive);
    }
    occluder.chains.push_back(std::move(chain));
}

void MWShadowPolygon::BuildRunChains(MWdrawOccluder& occluder, const std::vector<float>& value,
                                     bool negativeRuns)
{
    const size_t n = value.size();
    const auto inRun = [&](size_t i) { return negativeRuns ? value[i] < 0.0f : value[i] > 0.0f; };
    size_t start = n;
    for (size_t i = 0; i < n && start == n; ++i)
        if (inRun(i) && !inRun((i + n - 1) % n)) start = i;
    if (start == n) {
        // Every edge or none in the run: one run round the whole outline, or nothing.
        if (!inRun(0)) return;
        start = 1;
    }
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (start + k) % n;
        // A chain starts where a run begins. The first step is exempt because in a run round the
        // whole outline the edge before it belongs to the run as well.
        if (!inRun(i) || (k > 0 && inRun((i + n - 1) % n))) continue;
        size_t length = 1;
        while (length < n && inRun((i + length) % n)) ++length;
        // Vertices i - 1 .. i + length - 1: the first height back, then the second forward.
        const uint8_t first = negativeRuns ? 0 : 1;
        // For a single positive edge 1 this gives corners 1 and 0 at the top, then 0 and 1 at the
        // bottom, a closed strip.
        MWdrawChain chain;
        for (size_t m = length + 1; m-- > 0;)
            chain.entries.push_back({static_cast<uint16_t>((i + n - 1 + m) % n), first});
        for (size_t m = 0; m <= length; ++m)
            chain.entries.push_back(
                {static_cast<uint16_t>((i + n - 1 + m) % n), static_cast<uint8_t>(1 - first)});
        occluder.chains.push_back(std::move(chain));
    }
}

// The two sides may be met by different corners, so a chain that spans the cone without a corner
// inside is kept. Heights play no part.
bool MWShadowPolygon::ChainMeetsCone(const MWdrawOccluder& occluder, const MWdrawChain& chain) const
{
    bool insideLeft = false;
    bool insideRight = false;
    for (const MWdrawChain::Entry& entry : chain.entries) {
        const VCGeoVector2D v = occluder.outline[entry.vertex].VectorFrom(eyePoint);
        insideLeft = insideLeft || leftSide.Cross(v) > 0.0f;
        insideRight = insideRight || rightSide.Cross(v) < 0.0f;
    }
    return insideLeft && insideRight;
}

// Needs the chains of BuildSilhouettes. An occluder stays in the list even when it loses all its
// chains.
void MWShadowPolygon::DropChainsOutsideCone()
{
    for (auto& occluder : occluders) {
        auto& chains = occluder->chains;
        chains.erase(std::remove_if(chains.begin(), chains.end(),
                                    [&](const MWdrawChain& chain) {
                                        return !ChainMeetsCone(*occluder, chain);
                                    }),
                     chains.end());
    }
}
