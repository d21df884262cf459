// The shadows that the occluders cast on one surface: silhouettes clipped to the surface (or to
// the plane 40 above it, where a standing person's head would be), projected from the eye and
// handed to the sweep as edges.
#include "View/MWShadowPolygon.h"

#include "World/MWSightObstacle.h"

#include <algorithm>
#include <cmath>

namespace {

// Too far from the eye to project, behind it, at its height.
constexpr int32_t kProjected = 0;
constexpr int32_t kTooFar = 1;
constexpr int32_t kBehind = 2;
constexpr int32_t kAtEye = 3;
constexpr float kEyeTolerance = 0.5f;
constexpr float kVerticalMargin = 100.0f;
constexpr float kSideMargin = 1000.0f;
constexpr float kJoinTolerance = 0.001f;

bool FinitePoint(const VCGeoPoint2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

} // namespace

// The ground has no obstacle and reads as height 0, so the plane clippers can serve it too.
float MWShadowPolygon::SurfaceHeightAt(float x, float y) const
{
    if (currentSurface == nullptr || currentSurface->obstacle == nullptr) return 0.0f;
    return currentSurface->obstacle->topTriangle.HeightAt(x, y);
}

// Sets the state that the casting methods and the column sweep share: current surface, sweep
// limits, eye height and counters. Returns false when no column or row is left to draw.
bool MWShadowPolygon::BuildShadows(MWdrawSurface& surface)
{
    currentSurface = &surface;
    firstColumn = ToInt(surface.viewBox.min.x);
    lastColumn = ToInt(surface.viewBox.max.x);
    topRow = ToInt(surface.viewBox.min.y);
    bottomRow = ToInt(surface.viewBox.max.y);
    // Below zoom 1 the sweep moves two columns at a time, so the limits shrink inwards to even
    // numbers: columns 7 to 13 become 8 to 12.
    if (zoom < 1.0f) {
        firstColumn += firstColumn & 1;
        topRow += topRow & 1;
        lastColumn -= lastColumn & 1;
        bottomRow -= bottomRow & 1;
    }
    if (lastColumn < firstColumn || bottomRow < topRow) return false;
    const bool ground = surface.obstacle == nullptr;
    // From here on heights are relative to the surface: an eye at 100 over a top at 60 counts as
    // 40.
    eyeHeight = ground ? eye.z : eye.z - SurfaceHeightAt(eye.x, eye.y);
    // The sweep paints only where a count has come down to zero. These are the counts above the
    // topmost edge, so the ground needs one net step down and an obstacle's top two.
    counters[0] = counters[1] = ground ? 1 : 2;
    if (eyeHeight > 0.0f) {
        for (auto& occluder : occluders) CastFromAbove(*occluder, ground);
    } else {
        // With the eye at or below the surface, only the raised plane is given shadows, cast from
        // underneath. The eye height need not be restored, since the next call computes it afresh.
        eyeHeight -= kRaise;
        for (auto& occluder : occluders) {
            if (occluder->hidesRaised == 0 || !ReachesBelowPlane(*occluder)) continue;
            ClipChainsBelowPlaneRaised(*occluder);
            CastShadowsUp(*occluder);
        }
    }
    return true;
}

// Casts up to two shadows per occluder: mode 0 on the surface itself and mode 1 on the plane
// kRaise higher. The surface's own obstacle casts neither.
void MWShadowPolygon::CastFromAbove(MWdrawOccluder& occluder, bool ground)
{
    const bool own = occluder.obstacle == currentSurface->obstacle;
    if (occluder.hidesSurface != 0 && !own) {
        ground ? ClipChainsToGround(occluder) : ClipChainsToPlane(occluder);
        CastShadowsDown(occluder, 0);
    }
    // The eye may be above the surface and yet below the raised plane: 30 above the one is 10
    // below the other. The occluder is then clipped from below and cast upwards. The change is
    // undone at the end, for the next occluder.
    eyeHeight -= kRaise;
    occluder.clippedChains.clear();
    if (eyeHeight > 0.0f) {
        if (occluder.hidesSurface != 0 && !own &&
            (ground ? RisesAboveGround(occluder) : RisesAbovePlane(occluder))) {
            ground ? ClipChainsToGroundRaised(occluder) : ClipChainsToPlaneRaised(occluder);
            CastShadowsDown(occluder, 1);
        }
    } else if (occluder.hidesRaised != 0 && !own &&
               (ground ? ReachesBelowGround(occluder) : ReachesBelowPlane(occluder))) {
        ground ? ClipChainsBelowGroundRaised(occluder) : ClipChainsBelowPlaneRaised(occluder);
        CastShadowsUp(occluder);
    }
    eyeHeight += kRaise;
}

bool MWShadowPolygon::RisesAbovePlane(const MWdrawOccluder& occluder) const
{
    for (size_t i = 0; i < occluder.outline.size(); ++i) {
        const VCGeoPoint2D& p = occluder.outline[i];
        if (occluder.tops[i] >= SurfaceHeightAt(p.x, p.y) + kRaise) return true;
    }
    return false;
}

bool MWShadowPolygon::RisesAboveGround(const MWdrawOccluder& occluder) const
{
    return std::any_of(occluder.tops.begin(), occluder.tops.end(),
                       [](float top) { return top >= kRaise; });
}

// A bottom exactly at the raised height passes here, though ClipChains keeps only what is strictly
// lower; if nothing reaches lower, the chains come out empty and CastShadows skips them.
bool MWShadowPolygon::ReachesBelowPlane(const MWdrawOccluder& occluder) const
{
    for (size_t i = 0; i < occluder.outline.size(); ++i) {
        const VCGeoPoint2D& p = occluder.outline[i];
        if (occluder.bottoms[i] <= SurfaceHeightAt(p.x, p.y) + kRaise) return true;
    }
    return false;
}

bool MWShadowPolygon::ReachesBelowGround(const MWdrawOccluder& occluder) const
{
    return std::any_of(occluder.bottoms.begin(), occluder.bottoms.end(),
                       [](float bottom) { return bottom <= kRaise; });
}

// ---------------------------------------------------------------------------------------------
// The chain clippers.

void MWShadowPolygon::ClipChainsToGround(MWdrawOccluder& occluder)
{
    occluder.clippedChains.clear();
    for (const MWdrawChain& chain : occluder.chains) {
        std::vector<MWVector3D> points;
        for (const MWdrawChain::Entry& e : chain.entries) {
            const VCGeoPoint2D& p = occluder.outline[e.vertex];
            points.emplace_back(p.x, p.y,
                                e.top != 0 ? occluder.tops[e.vertex] : occluder.bottoms[e.vertex]);
        }
        occluder.clippedChains.push_back(std::move(points));
    }
}

void MWShadowPolygon::ClipChainsToGroundRaised(MWdrawOccluder& occluder)
{
    ClipChains(occluder, false, kRaise, false);
}

void MWShadowPolygon::ClipChainsBelowGroundRaised(MWdrawOccluder& occluder)
{
    ClipChains(occluder, false, kRaise, true);
}

void MWShadowPolygon::ClipChainsToPlane(MWdrawOccluder& occluder)
{
    ClipChains(occluder, true, 0.0f, false);
}

void MWShadowPolygon::ClipChainsToPlaneRaised(MWdrawOccluder& occluder)
{
    ClipChains(occluder, true, kRaise, false);
}

void MWShadowPolygon::ClipChainsBelowPlaneRaised(MWdrawOccluder& occluder)
{
    ClipChains(occluder, true, kRaise, true);
}

// Cuts each chain, a closed loop of tops and bottoms, at the reference height and keeps one side
// of it. Points come out with z measured from the reference, as ProjectPoint expects; cut points
// get z 0 and so project onto themselves. The order round the loop has to survive, because its
// direction decides what counts as shadow.
void MWShadowPolygon::ClipChains(MWdrawOccluder& occluder, bool plane, float offset, bool keepBelow)
{
    occluder.clippedChains.clear();
    // An entry of the chain read against the reference: its point, its height, the reference
    // height there and the height of the other end of the obstacle's vertical edge.
    struct Item {
        VCGeoPoint2D p;
        float z;
        float w;
        float partner;
        bool leading; // the top when the upper part is kept, the bottom when the lower one is
        uint8_t flag;
    };
    const auto item = [&](const MWdrawChain::Entry& e) {
        const VCGeoPoint2D& p = occluder.outline[e.vertex];
        const float top = occluder.tops[e.vertex];
        const float bottom = occluder.bottoms[e.vertex];
        const float w = (plane ? SurfaceHeightAt(p.x, p.y) : 0.0f) + offset;
        // A leading entry on the wrong side is dropped, because its vertical edge is out
        // altogether; a trailing one may only need moving to the cut.
        const bool leading = (e.top != 0) != keepBelow;
        return Item{p, e.top != 0 ? top : bottom, w, e.top != 0 ? bottom : top, leading, e.top};
    };
    const auto kept = [keepBelow](float z, float w) { return keepBelow ? z < w : z >= w; };
    const auto crossing = [](const VCGeoPoint2D& a, float ha, const VCGeoPoint2D& b, float hb) {
        // One height is kept and the other is not, so they differ and the division is defined: 30
        // and -10 give t = 30 / 40, three quarters of the way from a to b.
        const float t = ha / (ha - hb);
        return MWVector3D(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0.0f);
    };
    for (const MWdrawChain& chain : occluder.chains) {
        if (chain.entries.empty()) continue;
        std::vector<MWVector3D> points;
        // Starting from the last entry closes the loop, so the edge from last to first is cut as
        // well.
        Item prev = item(chain.entries.back());
        for (const MWdrawChain::Entry& entry : chain.entries) {
            const Item cur = item(entry);
            const bool curKept = kept(cur.z, cur.w);
            // A step between a top and a bottom gets no crossing here; the trailing branch below
            // puts that cut at the vertex itself.
            if (curKept != kept(prev.z, prev.w) && prev.flag == cur.flag)
                points.push_back(crossing(prev.p, prev.z - prev.w, cur.p, cur.z - cur.w));
            if (curKept) {
                points.emplace_back(cur.p.x, cur.p.y, cur.z - cur.w);
            } else if (!cur.leading) {
                // A bottom at 0 under a top at 100, cut at 40, becomes a point at the same place
                // with z 0. If the top is out as well, the vertex is dropped.
                const bool partnerKept = kept(cur.partner, cur.w);
                const bool prevTrailing = !prev.leading;
                const bool prevPartnerKept = kept(prev.partner, prev.w);
                // Of two trailing vertices just one has its other end kept, so the opposite edge
                // passes through the cut between them and the outline has to turn there.
                if (prevTrailing && partnerKept != prevPartnerKept)
                    points.push_back(
                        crossing(prev.p, prev.partner - prev.w, cur.p, cur.partner - cur.w));
                if (partnerKept) points.emplace_back(cur.p.x, cur.p.y, 0.0f);
            }
            prev = cur;
        }
        occluder.clippedChains.push_back(std::move(points));
    }
}

bool MWShadowPolygon::ChainBoxMeetsSurface(const std::vector<MWVector3D>& chain) const
{
    VCGeoBoundingBox2D box;
    for (const MWVector3D& p : chain) box.IncludePoint(VCGeoPoint2D(p.x, p.y));
    return box.IsValid() && currentSurface != nullptr && box.Intersects(currentSurface->mapBox);
}

// ---------------------------------------------------------------------------------------------
// Projection.

int32_t MWShadowPolygon::ProjectPoint(const MWVector3D& point, float e, bool down,
                                      VCGeoPoint2D& result) const
{
    const float h = point.z;
    result = VCGeoPoint2D(point.x, point.y);
    // A point on the plane is its own shadow. Testing this first keeps cut points exact even when
    // the eye is almost in the plane.
    if (h == 0.0f) return kProjected;
    if (std::fabs(h - e) < kEyeTolerance) return kAtEye;
    const bool beyond = down ? h > e : h < e;
    const bool between = down ? (h > 0.0f && h < e) : (h > e && h < 0.0f);
    if (!beyond && !between) return kProjected;
    // Similar triangles: with the eye at 100, a point at 50 gives factor 2, twice as far from the
    // eye. A point at 150 gives -2, on the opposite side of the eye, which CastChain allows for
    // when it needs a direction.
    const float factor = e / (e - h);
    result = eyePoint.Plus(ScalarTimesPoint(factor, result.VectorFrom(eyePoint)));
    if (beyond) return kBehind;
    if (!FinitePoint(result) || std::fabs(result.x - eyePoint.x) > kFar) return kTooFar;
    return kProjected;
}

int32_t MWShadowPolygon::FarPointOnRay(const VCGeoPoint2D& origin, const VCGeoVector2D& v,
                                       VCGeoPoint2D& result) const
{
    // Follows the ray until it is well outside the surface and returns the side it leaves by, or 0
    // when there is no usable point or direction. The result stands in for a shadow corner at
    // infinity.
    result = origin;
    if (!FinitePoint(origin) || !std::isfinite(v.x) || !std::isfinite(v.y) || v.IsZero()) return 0;
    const VCGeoBoundingBox2D& box = currentSurface->mapBox;
    int32_t side =
        v.x == 0.0f ? (v.y > 0.0f ? kSideDown : kSideUp) : (v.x > 0.0f ? kSideRight : kSideLeft);
    if (side == kSideUp || side == kSideDown) {
        const float y = side == kSideUp ? box.min.y - kVerticalMargin : box.max.y + kVerticalMargin;
        // v.x is 0 here, so x stays at origin.x. A ray too far beside the map box is classed as
        // left or right instead.
        const float x = origin.x + v.x * (y - origin.y) / v.y;
        if (x > box.max.x + kSideMargin)
            side = kSideRight;
        else if (x < box.min.x - kSideMargin)
            side = kSideLeft;
        else {
            result = VCGeoPoint2D(x, y);
            return side;
        }
    }
    const float x = side == kSideRight ? eyePoint.x + kFar : eyePoint.x - kFar;
    if (v.x == 0.0f) {
        result = VCGeoPoint2D(x, origin.y);
        return side;
    }
    result = VCGeoPoint2D(x, origin.y + v.y * (x - origin.x) / v.x);
    return FinitePoint(result) ? side : 0;
}

void MWShadowPolygon::JoinFarPoints(const VCGeoPoint2D& a, int32_t sideA, const VCGeoPoint2D& b,
                                    int32_t sideB, int32_t mode)
{
    // Closes the gap between a shadow's far end and its return, clockwise on the screen. The sweep
    // counts each column from the top down, so only a stretch above the view matters; it is laid
    // along the top of the view box.
    const VCGeoBoundingBox2D& box = currentSurface->viewBox;
    const VCGeoPoint2D tl(box.min.x, box.min.y);
    const VCGeoPoint2D tr(box.max.x, box.min.y);
    if (sideA == kSideUp) {
        if (sideB == kSideUp && b.x + kJoinTolerance >= a.x) {
            AddShadowEdge(a, b, mode);
        } else {
            // The way leaves at the top right corner, passes round below, and comes in again at
            // the top left if it also ends above.
            AddShadowEdge(a, tr, mode);
            if (sideB == kSideUp) AddShadowEdge(tl, b, mode);
        }
        return;
    }
    if (sideB == kSideUp) {
        AddShadowEdge(tl, b, mode);
        return;
    }
    // From the other sides the top is crossed whole or not at all. Clockwise, the right side runs
    // downwards, so from right to right a return at y 20 after leaving at y 50 takes a full turn,
    // while one at y 80 does not.
    bool across = false;
    switch (sideA) {
    case kSideRight: across = sideB == kSideRight && a.y - kJoinTolerance > b.y; break;
    case kSideDown:
        across = sideB == kSideRight || (sideB == kSideDown && b.x > a.x + kJoinTolerance);
        break;
    case kSideLeft: across = sideB != kSideLeft || b.y > a.y + kJoinTolerance; break;
    default: break;
    }
    if (across) AddShadowEdge(tl, tr, mode);
}

VCGeoPoint2D MWShadowPolygon::ToViewPoint(const VCGeoPoint2D& point) const
{
    // Mode 1 shadows use the surface's height too, without kRaise, so a shadow at head height is
    // drawn where the feet would be.
    return {point.x - viewBox.min.x, point.y - SurfaceHeightAt(point.x, point.y) - viewBox.min.y};
}

void MWShadowPolygon::CastShadowsDown(MWdrawOccluder& occluder, int32_t mode)
{
    CastShadows(occluder, true, mode);
}

void MWShadowPolygon::CastShadowsUp(MWdrawOccluder& occluder) { CastShadows(occluder, false, 1); }

void MWShadowPolygon::CastShadows(MWdrawOccluder& occluder, bool down, int32_t mode)
{
    for (const std::vector<MWVector3D>& chain : occluder.clippedChains) {
        if (chain.size() < 3 || !ChainBoxMeetsSurface(chain)) continue;
        if (down) {
            CastChain(chain, down, mode);
        } else {
            // Kept from below, the chain runs round the other way: walked as it stands, its
            // shadow would count as a hole and everything beside it as shadow.
            CastChain(std::vector<MWVector3D>(chain.rbegin(), chain.rend()), down, mode);
        }
    }
}

void MWShadowPolygon::CastChain(const std::vector<MWVector3D>& chain, bool down, int32_t mode)
{
    const auto flat = [](const MWVector3D& p) { return VCGeoPoint2D(p.x, p.y); };
    VCGeoPoint2D r;
    int32_t c = ProjectPoint(chain.back(), eyeHeight, down, r);
    const bool startsOutside = c != kProjected;
    const MWVector3D* previous = &chain.back();
    int32_t awaySide = 0;
    VCGeoPoint2D away;
    int32_t firstSide = 0;
    VCGeoPoint2D first;
    for (const MWVector3D& point : chain) {
        VCGeoPoint2D s;
        const int32_t cs = ProjectPoint(point, eyeHeight, down, s);
        if (c == kProjected && cs == kProjected) {
            AddShadowEdge(ToViewPoint(r), ToViewPoint(s), mode);
        } else if (c == kProjected) {
            // The shadow runs off to infinity, so only its direction counts. A point beyond the
            // eye's height projects to the opposite side, so its direction is reversed; one level
            // with the eye lends its own bearing from the eye.
            const VCGeoVector2D along = cs == kTooFar   ? s.VectorFrom(r)
                                        : cs == kBehind ? r.VectorFrom(s)
                                                        : flat(point).VectorFrom(eyePoint);
            awaySide = FarPointOnRay(r, along, away);
            if (awaySide != 0) AddShadowEdge(ToViewPoint(r), ToViewPoint(away), mode);
        } else if (cs == kProjected) {
            const VCGeoVector2D along = c == kTooFar    ? r.VectorFrom(s)
                                        : c == kBehind  ? s.VectorFrom(r)
                                        : awaySide != 0 ? flat(*previous).VectorFrom(eyePoint)
                                                        : s.VectorFrom(eyePoint);
            VCGeoPoint2D back;
            const int32_t backSide = FarPointOnRay(s, along, back);
            if (backSide != 0) {
                if (awaySide != 0)
                    JoinFarPoints(ToViewPoint(away), awaySide, ToViewPoint(back), backSide, mode);
                else if (firstSide == 0) {
                    // A return without a departure means that the loop began outside. Its far
                    // point waits until the walk has come round to the matching departure.
                    firstSide = backSide;
                    first = back;
                }
                AddShadowEdge(ToViewPoint(back), ToViewPoint(s), mode);
            }
            awaySide = 0;
        }
        r = s;
        c = cs;
        previous = &point;
    }
    // Joins the departure still open at the end to the first return. A chain with no projected
    // point has neither and casts nothing.
    if (startsOutside && awaySide != 0 && firstSide != 0)
        JoinFarPoints(ToViewPoint(away), awaySide, ToViewPoint(first), firstSide, mode);
}
