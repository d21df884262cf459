// A person's eyes, the three points observers test, the two line-of-sight tests, the circle other
// walkers keep clear and the shadow volume the person stands in at night. Points add their height
// to z and keep y as the world point has it, the form the grid's 3-D tests read.
#include "Elements/MWElementActorHuman.h"

#include "AI/MWSequenceElement.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWPointScript.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSightObstacle.h"

#include <algorithm>
#include <cmath>

namespace {

// Postures run from 0 to 14. A value outside that range puts the eye and all three sight points on
// the bare world point, without any height.
constexpr int32_t kLastPosture = 14;
// The vertical axis counts this much more in the sight distance.
constexpr float kVerticalScale = 1.33f;
// The segment stops this share of the way short of its target.
constexpr float kShortOfTarget = 0.01f;
// The outer measure given to SetRadii, the same for every posture; only the inner radius changes
// with how the person stands or lies.
constexpr float kRepulsiveWidth = 15.0f;
// Measured along each map axis on its own, so the reach is a square of 24 by 24 around the person,
// not a circle.
constexpr float kNearMarkerReach = 12.0f;
// A player character aiming low with a reload step looks from this height.
constexpr int32_t kLowAimPosture = 10;
constexpr int32_t kReloadCommand = 68;
constexpr float kLowAimHeight = 32.0f;

// When level25Flag is set, eye and sight heights double. Without an engine the normal size
// applies, so the geometry can still be asked for when no level runs.
bool DoubleSize()
{
    const MWEngine* engine = MWEngine::Instance();
    return engine != nullptr && engine->level25Flag != 0;
}

bool IsLying(int32_t posture) { return posture == 2 || posture == 14; }
bool IsLow(int32_t posture) { return posture == 5 || posture == 7 || posture == 10; }

MWVector3D Raised(const MWVector3D& point, float height)
{
    return MWVector3D(point.x, point.y, point.z + height);
}

// Drops the height and leaves y alone, so the result is the spot on the map below the point, not a
// place on the screen.
VCGeoPoint2D MapOf(const MWVector3D& point) { return {point.x, point.y}; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Eyes.

void MWElementActorHuman::EyeAt(MWVector3D& out, const VCGeoPoint2D& hot, int32_t posture) const
{
    // This return comes before the doubling below, so an unknown posture yields the same point in
    // both sizes.
    if (posture < 0 || posture > kLastPosture) {
        out = sprite->worldPoint;
        return;
    }
    float height = 20.0f;
    if (posture == 1)
        height = 34.0f;
    else if (IsLying(posture))
        height = 2.0f;
    else if (posture == 3 || IsLow(posture))
        height = 32.0f;
    // Doubling after the choice covers every posture, the default of 20 included: posture 1 gives
    // 34 normally and 68 at double size.
    if (DoubleSize()) height *= 2.0f;
    // The hot point is on the screen, where y is the world y less the height.
    const float z = sprite->worldPoint.z;
    // Adding z back undoes the screen's shift. A hot point at screen y 100 with the person at z 30
    // lies at world y 130, and a height of 20 puts the eye at z 50.
    out = MWVector3D(hot.x, hot.y + z, z + height);
}

void MWElementActorHuman::GetEyePoint(MWVector3D& out) const
{
    VCGeoPoint2D hot;
    sprite->GetAttachPoint(hot);
    EyeAt(out, hot, sprite->posture);
}

// Gives the eye for a direction, animation and posture the person need not be in. The row's hot
// point is relative to the sprite's top left corner, so that corner is added; the ground height is
// still the present one.
void MWElementActorHuman::GetEyePointFor(MWVector3D& out, uint16_t direction, uint32_t animation,
                                         int32_t posture) const
{
    const VCGeoPoint2D row = sprite->GetRowHotPoint(animation, direction);
    EyeAt(out, VCGeoPoint2D(sprite->topLeft.x + row.x, sprite->topLeft.y + row.y), posture);
}

// ---------------------------------------------------------------------------------------------
// Sight points.

void MWElementActorHuman::MakeSightPoints(MWVector3D& first, MWVector3D& second, MWVector3D& third,
                                          float scale) const
{
    // The order of the points matters to callers: the sight test measures distance to the second
    // and tries its line before the others, and the shadow test takes its map position from the
    // first.
    const MWVector3D& at = sprite->worldPoint;
    const int32_t posture = sprite->posture;
    auto heights = [&](float a, float b, float c) {
        first = Raised(at, a * scale);
        second = Raised(at, b * scale);
        third = Raised(at, c * scale);
    };
    if (posture < 0 || posture > kLastPosture) {
        heights(0.0f, 0.0f, 0.0f);
    } else if (posture == 1) {
        // With a scale of 2 these become 60, 92 and 32. The scale is applied once, inside the
        // lambda, so the numbers here stay those of the normal size.
        heights(30.0f, 46.0f, 16.0f);
    } else if (IsLying(posture)) {
        // The body point of a lying posture is one direction step forward at height 2, scaled
        // as the current mode scales it; take the bare step back out of it.
        MWVector3D ahead;
        GetBodyPoint(ahead, 2);
        const bool twice = DoubleSize();
        // Has to match the factor GetBodyPoint used, or the division below leaves a wrong step.
        // When the wanted scale equals the present mode the two factors cancel; asking for scale 2
        // from a normal, not upright state doubles a step of 5 to 10.
        const float modeScale = twice ? 2.0f : (IsUpright() ? 0.5f : 1.0f);
        const float stepScale = scale > 1.0f ? 2.0f : modeScale;
        const float dx = (ahead.x - at.x) / modeScale * stepScale;
        const float dy = (ahead.y - at.y) / modeScale * stepScale;
        // The first point stays at the person's place while the second moves one step ahead and
        // the third one step behind, so the three cover the length of the body.
        heights(2.0f, 2.0f, 2.0f);
        second.x += dx;
        second.y += dy;
        third.x -= dx;
        third.y -= dy;
    } else if (posture == 3) {
        // A person merged with a barrel is observed at the barrel's place instead of its own. All
        // three points coincide here, so one clear line or one blocked line decides for the whole
        // person.
        const auto* fenwu = dynamic_cast<const MWFenwu*>(this);
        const MWElement* merged = fenwu != nullptr ? fenwu->barrel : nullptr;
        const MWVector3D& place = merged != nullptr ? merged->sprite->worldPoint : at;
        first = second = third = Raised(place, 25.0f * scale);
    } else if (IsLow(posture)) {
        heights(8.0f, 16.0f, 2.0f);
    } else if (posture == 6) {
        heights(30.0f, 25.0f, 20.0f);
    } else {
        heights(16.0f, 32.0f, 2.0f);
    }
}

void MWElementActorHuman::GetSightPoints(MWVector3D& first, MWVector3D& second, MWVector3D& third)
{
    // The large form can also be called directly and then uses scale 2 whatever the mode, so the
    // choice by mode belongs here and not in MakeSightPoints.
    if (DoubleSize()) {
        GetSightPointsLarge(first, second, third);
        return;
    }
    MakeSightPoints(first, second, third, 1.0f);
}

void MWElementActorHuman::GetSightPointsLarge(MWVector3D& first, MWVector3D& second,
                                              MWVector3D& third)
{
    MakeSightPoints(first, second, third, 2.0f);
}

// ---------------------------------------------------------------------------------------------
// Line of sight.

void MWElementActorHuman::GetViewerEye(MWVector3D& out) const
{
    if (MWElementKind::IsPlayerCharacter(kind) && sprite->posture == kLowAimPosture &&
        currentStep != nullptr && currentStep->command == kReloadCommand) {
        out = Raised(sprite->worldPoint, kLowAimHeight * (DoubleSize() ? 2.0f : 1.0f));
        return;
    }
    GetAimPointFor(out, sprite->posture);
}

namespace {

// Compares squares and so needs no root; a point exactly at the distance still counts as in sight.
// For a distance of 100, a target 75 away along y counts as 99.75 and passes, while 76 counts as
// 101.08 and fails.
bool WithinSight(const MWVector3D& eye, const MWVector3D& target, float distance)
{
    const float x = target.x - eye.x;
    const float y = (target.y - eye.y) * kVerticalScale;
    const float z = target.z - eye.z;
    return !(x * x + y * y + z * z > distance * distance);
}

} // namespace

// Without a grid nothing can block the view. Otherwise the line ends a hundredth early: from x 0
// to a target at x 200 it is tested up to 198, so what lies in the last stretch does not hide the
// target.
bool MWElementActorHuman::IsClearTo(const MWVector3D& eye, const MWVector3D& target) const
{
    if (grid == nullptr) return true;
    const MWVector3D end(target.x - (target.x - eye.x) * kShortOfTarget,
                         target.y - (target.y - eye.y) * kShortOfTarget,
                         target.z - (target.z - eye.z) * kShortOfTarget);
    return grid->IsLineClear3D(eye, end, 1);
}

bool MWElementActorHuman::HasLineOfSightToPoint(const MWVector3D& point, float distance)
{
    MWVector3D eye;
    GetViewerEye(eye);
    // The distance goes first because it is plain arithmetic; the grid is searched only for points
    // within reach.
    return WithinSight(eye, point, distance) && IsClearTo(eye, point);
}

bool MWElementActorHuman::HasLineOfSightToElement(MWElement* element, float distance)
{
    if (element == nullptr) return false;
    MWVector3D eye;
    GetViewerEye(eye);
    if (MWElementKind::IsHuman(element->kind)) {
        MWVector3D first;
        MWVector3D second;
        MWVector3D third;
        element->GetSightPoints(first, second, third);
        // Only the second point decides the range. A person whose second point is too far away is
        // not seen, even when another point is nearer.
        if (!WithinSight(eye, second, distance)) return false;
        // The feet last: a person hidden but for the feet is still seen.
        return IsClearTo(eye, second) || IsClearTo(eye, first) || IsClearTo(eye, third);
    }
    if (MWElementKind::IsObject(element->kind) || MWElementKind::IsTarget(element->kind)) {
        // Objects and targets have one test point, lifted by 1 from the world point, and that lift
        // does not grow at double size.
        const MWVector3D point = Raised(element->sprite->worldPoint, 1.0f);
        return WithinSight(eye, point, distance) && IsClearTo(eye, point);
    }
    // Elements that are neither human, object nor target are not seen through this test, however
    // near they are.
    return false;
}

// ---------------------------------------------------------------------------------------------
// The circle other walkers keep clear.

void MWElementActorHuman::AddRepulsivePoints(CursorList<MWRepulsivePoint*>& points,
                                             CursorList<MWRepulsiveLine*>& lines,
                                             const MWPositionInterface* asker)
{
    (void)lines;
    // Positions are compared by address: a person asking for its own way must not be pushed off by
    // its own circle.
    if (asker == sprite) return;
    const int32_t posture = sprite->posture;
    VCGeoPoint2D at = sprite->groundPoint;
    float inner = 0.0f;
    if (posture == 0 || posture == 5 || (posture >= 9 && posture <= 13)) {
        inner = 4.0f;
    } else if (posture == 2 || posture == 8 || posture == 14) {
        inner = 10.0f;
    } else if (posture == 7) {
        // Crawling: the body lies behind the person.
        inner = 10.0f;
        // The centre moves 10 against the facing: at x 100 and facing (1, 0) the circle sits at x
        // 90.
        const VCGeoVector2D facing = GetFacingVector();
        at = VCGeoPoint2D(at.x - 10.0f * facing.x, at.y - 10.0f * facing.y);
    } else {
        // Postures 1, 3, 4 and 6, and values outside the known range, keep no space clear.
        return;
    }
    // The person owns a single point and rewrites it on each call. The list receives only the raw
    // pointer, so entries from an earlier call move along with it and must not outlive the person.
    repulsivePoint->SetRadii(inner, kRepulsiveWidth);
    repulsivePoint->x = at.x;
    repulsivePoint->y = at.y;
    points.AddTail(repulsivePoint.get());
}

// ---------------------------------------------------------------------------------------------
// The shadow volume at night.

int32_t MWElementActorHuman::GetMaskSector()
{
    const MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || engine->maskFlag == 0) return kNoMaskSector;
    const int32_t posture = sprite->posture;
    // The stored sector holds as long as neither ground point nor posture has changed since it was
    // computed. Posture 6 returns the stored value even after a move.
    if (posture == 6 || (sprite->groundPoint == m_maskPoint && posture == m_maskPosture))
        return maskSector;
    return ComputeMaskSector();
}

int32_t MWElementActorHuman::RefreshMaskSector()
{
    // The sprite is brought up to date first because the computation reads its ground point and
    // posture. Unlike GetMaskSector, this recomputes even when neither has changed.
    sprite->Update();
    const MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || engine->maskFlag == 0) {
        maskSector = kNoMaskSector;
        return kNoMaskSector;
    }
    return ComputeMaskSector();
}

int32_t MWElementActorHuman::ComputeMaskSector()
{
    // The key is stored before the grid is checked, so a result of no sector is remembered for
    // this place and posture too.
    m_maskPoint = sprite->groundPoint;
    m_maskPosture = sprite->posture;
    maskSector = kNoMaskSector;
    if (grid == nullptr) return maskSector;
    MWVector3D first;
    MWVector3D second;
    MWVector3D third;
    GetSightPoints(first, second, third);
    // Posture 2 spreads its points over the map, so obstacles are gathered from the box around all
    // three. Otherwise one cell is enough, and a place outside the grid gathers nothing.
    const bool lying = sprite->posture == 2;
    CursorList<MWSightObstacle*> gathered;
    if (lying) {
        VCGeoBoundingBox2D box(MapOf(first));
        box.IncludePoint(MapOf(second));
        box.IncludePoint(MapOf(third));
        grid->GatherSightObstaclesInBox(gathered, 0, box, MWSightObstacle::kFlagStopsSight);
    } else {
        const int cell = grid->GetCellIndex(MapOf(first), 0);
        if (cell >= 0)
            grid->GatherCellSightObstacles(gathered, cell, MWSightObstacle::kFlagStopsSight);
    }
    const VCGeoPoint2D base = MapOf(first);
    const VCGeoPoint2D atSecond = lying ? MapOf(second) : base;
    const VCGeoPoint2D atThird = lying ? MapOf(third) : base;
    for (int32_t i = 0; i < static_cast<int32_t>(gathered.GetCount()); ++i) {
        const MWSightObstacle* obstacle = *gathered.GetAt(i);
        if (obstacle == nullptr || obstacle->enabled == 0) continue;
        if (!obstacle->groundBox.Contains(base) || !obstacle->outline.Contains(base)) continue;
        // True when the height lies between the obstacle's lower and upper planes at that spot. An
        // obstacle on the ground has no lower limit. Both other points must pass, so a volume
        // reaching only part of the way up the body does not count; the first match wins.
        auto encloses = [&](const VCGeoPoint2D& at, float height) {
            if (obstacle->topTriangle.HeightAt(at.x, at.y) < height) return false;
            return obstacle->onGround != 0 ||
                   obstacle->bottomTriangle.HeightAt(at.x, at.y) <= height;
        };
        if (encloses(atSecond, second.z) && encloses(atThird, third.z)) {
            maskSector = static_cast<int32_t>(obstacle->number);
            break;
        }
    }
    return maskSector;
}

// ---------------------------------------------------------------------------------------------
// The near-marker.

void MWElementActorHuman::UpdateNearPointFlag()
{
    // Once set, the flag stays and the search is skipped; starting to get up clears it, after
    // which a marker can be found again.
    if (nearMarker != 0 || grid == nullptr) return;
    const GridLayer* layer = grid->GetLayer(sprite->layer);
    if (layer == nullptr) return;
    const VCGeoPoint2D& at = sprite->groundPoint;
    for (uint16_t i = 0; i < layer->points.count; ++i) {
        const MWPoint* point = layer->points.Get(i);
        if (point == nullptr || (point->kind & MWPointScript::kKind) == 0) continue;
        if (static_cast<const MWPointScript*>(point)->area != sprite->motionArea) continue;
        // The larger of the two axis distances counts: an offset of (12, 12) is near, (13, 0) is
        // not. The marker must also belong to the person's motion area.
        if (std::max(std::fabs(point->x - at.x), std::fabs(point->y - at.y)) <= kNearMarkerReach) {
            nearMarker = 1;
            return;
        }
    }
}
