// The jump test: from which point of a jump line a character beyond it jumps onto this actor.
#include "Elements/MWElementActor.h"

#include <cmath>

#include "Elements/MWSprite.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "World/MWFastFindGrid.h"
#include "World/MWLineJump.h"
#include "World/MWSector.h"
#include "World/MWSectorJump.h"

namespace {

// A line crossing the way within this distance (squared) of the actor wins at once.
constexpr float kCrossingReachSquared = 10000.0f;
// Else the lines are met on the circle of this radius around the actor.
constexpr float kCircleRadius = 100.0f;
constexpr float kNoLanding = 1e15f;

struct JumpCandidate {
    VCGeoPoint2D landing;
    MWVector3D apex;
};

// The landing at fraction s of the line, and the apex over the middle of the actor and e.
JumpCandidate MakeCandidate(const MWLineJump& line, float s, const VCGeoPoint2D& d, float ex,
                            float ey)
{
    MWVector3D from;
    MWVector3D to;
    line.GetLandingSegment(from, to);
    JumpCandidate out;
    out.landing = VCGeoPoint2D(from.x + (to.x - from.x) * s, from.y + (to.y - from.y) * s);
    out.apex = MWVector3D((d.x + ex) / 2.0f, (d.y + ey) / 2.0f, line.a0 + (line.a1 - line.a0) * s);
    return out;
}

} // namespace

bool MWElementActor::FindJumpTo(MWElement* target, VCGeoPoint2D& landing, MWVector3D& apex)
{
    if (target == nullptr || grid == nullptr) return false;
    const VCGeoPoint2D d = sprite->groundPoint;
    const VCGeoPoint2D t = target->sprite->groundPoint;
    const int cell = grid->GetCellIndex(d, sprite->layer);
    if (cell < 0) return false;
    CursorList<MWSector*> sectors;
    grid->GatherCellSectors(sectors, cell, MWSector::kKindJump);

    float best = kNoLanding;
    bool found = false;
    const float wx = t.x - d.x;
    const float wy = t.y - d.y;
    for (uint32_t i = 0; i < sectors.GetCount(); ++i) {
        auto* jump = dynamic_cast<MWSectorJump*>(*sectors.GetAt(static_cast<int32_t>(i)));
        if (jump == nullptr || !jump->box.Contains(d) || !jump->Contains(d)) continue;
        for (const MWLineJump* line : jump->lines) {
            if (line == nullptr || line->area != target->sprite->motionArea) continue;
            const VCGeoPoint2D& p1 = line->p0;
            const float cx = line->p1.x - p1.x;
            const float cy = line->p1.y - p1.y;
            const float lengthSquared = cx * cx + cy * cy;
            // A line of no length has no fraction along it.
            if (lengthSquared == 0.0f) continue;

            // The segment against the straight line through the actor and the target.
            const float denominator = cx * wy - cy * wx;
            if (denominator != 0.0f) {
                const float qx = d.x - p1.x;
                const float qy = d.y - p1.y;
                const float u = (qx * wy - qy * wx) / denominator;
                if (u >= 0.0f && u <= 1.0f) {
                    const float ex = p1.x + u * cx;
                    const float ey = p1.y + u * cy;
                    const float dx = ex - d.x;
                    const float dy = ey - d.y;
                    if (dx * dx + dy * dy <= kCrossingReachSquared) {
                        const float s = std::sqrt(((ex - p1.x) * (ex - p1.x) +
                                                   (ey - p1.y) * (ey - p1.y)) /
                                                  lengthSquared);
                        const JumpCandidate c = MakeCandidate(*line, s, d, ex, ey);
                        landing = c.landing;
                        apex = c.apex;
                        return true;
                    }
                }
            }

            // The straight line of the jump line against the circle around the actor.
            const float fx = p1.x - d.x;
            const float fy = p1.y - d.y;
            const float b = 2.0f * (cx * fx + cy * fy);
            const float c0 = fx * fx + fy * fy - kCircleRadius * kCircleRadius;
            const float discriminant = b * b - 4.0f * lengthSquared * c0;
            if (discriminant < 0.0f) continue;
            const float root = std::sqrt(discriminant);
            const float fractions[2] = {(-b - root) / (2.0f * lengthSquared),
                                        (-b + root) / (2.0f * lengthSquared)};
            const int count = discriminant == 0.0f ? 1 : 2;
            for (int k = 0; k < count; ++k) {
                const float u = fractions[k];
                if (u < 0.0f || u > 1.0f) continue;
                const float ex = p1.x + u * cx;
                const float ey = p1.y + u * cy;
                const JumpCandidate candidate = MakeCandidate(*line, u, d, ex, ey);
                const float lx = candidate.landing.x - t.x;
                const float ly = candidate.landing.y - t.y;
                const float distance = lx * lx + ly * ly;
                if (distance < best) {
                    best = distance;
                    landing = candidate.landing;
                    apex = candidate.apex;
                    found = true;
                }
            }
        }
    }
    return found;
}
