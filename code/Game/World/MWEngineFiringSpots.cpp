// Firing spots: for a member standing at cover that cannot hit its target from where it is, a
// spot one sidestep to either side from which it can.
#include "Elements/MWSprite.h"
#include "Posse/MWElementActorPC.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Geometry/VCGeoSegment2D.h"
#include "World/MWEngine.h"
#include "World/MWLine.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace {

// Cover counts when a blocking line lies this close ahead of the member.
constexpr float kCoverReach = 25.0f;
// The sidestep's animation, whose length is the step.
constexpr uint32_t kSidestepAnimation = 142;
// Shots are stopped by every obstacle, not only by those that hide.
constexpr uint8_t kShotClearance = 0;
constexpr uint8_t kFirstSide = 1;
constexpr uint8_t kSecondSide = 0;

// What a spot must see: one point, or any of an element's sight points.
struct SightTargets {
    std::array<MWVector3D, 3> points;
    uint32_t count = 1;
    // Where the member turns to on its spot.
    VCGeoPoint2D facing;
};

bool SeesAny(const MWFastFindGrid& grid, const MWVector3D& eye, const SightTargets& targets)
{
    for (uint32_t i = 0; i < targets.count; ++i)
        if (grid.IsLineClear3D(eye, targets.points[i], kShotClearance)) return true;
    return false;
}

bool FindSpot(MWEngine& engine, VCGeoPoint2D& spot, uint16_t& direction, uint8_t& side,
              MWElementActorPC* actor, const SightTargets& targets)
{
    if (actor == nullptr || actor->sprite == nullptr) return false;
    const MWSprite& own = *actor->sprite;
    const MWFastFindGrid& grid = engine.grid;
    const uint16_t layer = own.GetLayer();
    const VCGeoPoint2D p = own.groundPoint;
    VCGeoVector2D facing;
    facing.SetDirection16(own.direction, 1.0f);
    const VCGeoPoint2D ahead(p.x + kCoverReach * facing.x, p.y + kCoverReach * facing.y);
    CursorList<MWLine*> lines;
    grid.GatherLinesAlongSegment(lines, layer, VCGeoSegment2D(p, ahead), MWLine::kKindRepulsive);
    if (lines.GetCount() == 0) return false;

    MWVector3D eye;
    actor->GetAimPoint(eye);
    if (SeesAny(grid, eye, targets)) return false;
    const MWVector3D& aim = targets.points[0];
    const VCGeoVector2D across(aim.x - eye.x, aim.y - eye.y);
    // A target straight above or below the eye gives no side to step to.
    const float length = across.Length();
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    const VCGeoVector2D n =
        VectorTimesScalar(across.Perpendicular(true).DividedBy(length),
                          static_cast<float>(own.GetAnimationDuration(kSidestepAnimation)));

    const VCGeoBoundingBox2D box = own.GetPostureRect(own.posture).Plus(p);
    for (const float sign : {1.0f, -1.0f}) {
        const VCGeoPoint2D step(n.x * sign, n.y * sign);
        const VCGeoPoint2D candidate = p.Plus(step);
        MWVector3D movedEye = eye;
        movedEye.x += step.x;
        movedEye.y += step.y;
        if (!grid.IsSegmentFree(p, candidate, layer) || !grid.IsBoxFree(box.Plus(step), layer) ||
            !SeesAny(grid, movedEye, targets))
            continue;
        spot = candidate;
        direction =
            static_cast<uint16_t>(targets.facing.VectorFrom(candidate).GetDirection16(1.0f));
        side = sign > 0.0f ? kFirstSide : kSecondSide;
        return true;
    }
    return false;
}

} // namespace

bool MWEngine::FindFiringSpotForPoint(VCGeoPoint2D& spot, uint16_t& direction, uint8_t& side,
                                      MWElementActorPC* actor, const MWVector3D& target)
{
    SightTargets targets;
    targets.points[0] = target;
    targets.facing = VCGeoPoint2D(target.x, target.y - target.z);
    return FindSpot(*this, spot, direction, side, actor, targets);
}

bool MWEngine::FindFiringSpotForElement(VCGeoPoint2D& spot, uint16_t& direction, uint8_t& side,
                                        MWElementActorPC* actor, MWElement* target)
{
    if (target == nullptr || target->sprite == nullptr) return false;
    SightTargets targets;
    target->GetSightPoints(targets.points[0], targets.points[1], targets.points[2]);
    targets.count = 3;
    targets.facing = target->GetPosition();
    return FindSpot(*this, spot, direction, side, actor, targets);
}
