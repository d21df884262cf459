// The NPC's sight tests against its view cone and the visibility ratings of what it may notice.
// Offsets from the eye count the map's y axis 1.7434468 times (the isometric flattening undone);
// the gaze lives in angle space, where a world offset's x is squeezed instead, so that the front
// test below reads the scaled offset directly, while the cone sides are world directions.
#include "Elements/MWElementActorNPC.h"

#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWNightLight.h"
#include "Elements/MWSprite.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWOpal.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorPlane.h"
#include "World/MWSectorShadow.h"
#include "World/MWSightObstacle.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kHeightScale = 1.7434468f;
// The reciprocal of kHeightScale: the two multiply to 1, so a change to one needs the matching
// change to the other.
constexpr float kAngleSquash = 0.57357645f;
// Look states in which the NPC sees nothing: none, and the fading cone of the dead.
constexpr uint8_t kLookNone = 0;
constexpr uint8_t kLookFading = 8;
// Raised points: an element's position, a large animal, any other animal.
constexpr float kElementRaise = 15.0f;
constexpr float kLargeAnimalRaise = 15.0f;
constexpr float kAnimalRaise = 3.0f;
constexpr float kThingRaise = 1.0f;
constexpr int kLargeSizeClass = 2;
// A member this close (squared, scaled) is seen at once, whatever the light.
constexpr float kCloseSquared = 225.0f;
// The three fixed scores bypass the distance curve, the action factor and the multiplier for
// aiming. For comparison, the curve peaks at 1200 for a vigilance of 0, before the action factor.
constexpr uint16_t kCloseScore = 2000;
constexpr uint16_t kInBuildingScore = 400;
constexpr uint16_t kCharmedScore = 250;
// Actions and states the actor rating looks at.
constexpr int32_t kCrawlingAction = 84;
// A squared distance, 50 units in scaled space. It replaces the near limit otherwise derived from
// the effective range.
constexpr float kCrawlingNear = 2500.0f;
constexpr int32_t kHiddenState = 3;
constexpr int32_t kOpalCharmAction = 74;
constexpr int32_t kRunningAction = 9;
constexpr int32_t kSneakCommand = 27;
constexpr int32_t kLowPositionFlag = 5;
// Object types the element rating tells apart, and the near distance of type 3 (squared).
constexpr uint16_t kObjectNear = 3;
constexpr uint16_t kObjectMoving = 6;
// 200 units, compared with the plain squared distance and not the scaled one.
constexpr float kObjectNearSquared = 40000.0f;
// Lit sectors at night: the search box, the light's reach and the darkest factor.
constexpr float kLightBox = 400.0f;
// Between these two distances the factor falls along a straight line that meets both ends: 1.05 -
// 10 * 0.005 = 1.0 and 1.05 - 110 * 0.005 = 0.5. Changing one of the limits without the slope in
// NightLightFactor puts a jump into the falloff.
constexpr float kFullLight = 10.0f;
constexpr float kNoLight = 110.0f;
constexpr float kDarkFactor = 0.5f;

// An offset in both measures. Range and front tests take the scaled one, while the cone sides and
// the distance scores take the plain one; mixing them up distorts the result along y.
struct Offset {
    MWVector3D plain;
    // y scaled.
    MWVector3D scaled;
    float SquaredScaled() const
    {
        return scaled.x * scaled.x + scaled.y * scaled.y + scaled.z * scaled.z;
    }
    float SquaredPlain() const { return plain.x * plain.x + plain.y * plain.y + plain.z * plain.z; }
};

Offset OffsetFrom(const MWVector3D& eye, const MWVector3D& point)
{
    Offset d;
    d.plain = point.Minus(eye);
    d.scaled = MWVector3D(d.plain.x, d.plain.y * kHeightScale, d.plain.z);
    return d;
}

MWVector3D Raised(const MWVector3D& point, float height)
{
    return MWVector3D(point.x, point.y, point.z + height);
}

// An element without a motion area counts as outside.
bool InsideBuilding(const MWElement* element)
{
    const MWSector* area = element->sprite->motionArea;
    return area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0;
}

// The top of the obstacle the element stands on; null on open ground.
MWSector* FloorOf(const MWElement* element)
{
    const MWSightObstacle* obstacle = element->sprite->viewArea;
    return obstacle != nullptr ? obstacle->topSector : nullptr;
}

// Null for open ground and for a floor that is no plane or has no obstacle. The callers then take
// the floor to lie at height 0.
const MWTriangle3D* PlaneOf(const MWSector* floor)
{
    const auto* plane = dynamic_cast<const MWSectorPlane*>(floor);
    return plane != nullptr && plane->obstacle != nullptr ? &plane->obstacle->topTriangle : nullptr;
}

// Without an engine it counts as day, so sight ranges stay unreduced.
bool IsNight()
{
    const MWEngine* engine = MWEngine::Instance();
    return engine != nullptr && engine->maskFlag != 0;
}

uint32_t Tick()
{
    const MWEngine* engine = MWEngine::Instance();
    return engine != nullptr ? engine->tickCounter : 0;
}

// The factor of the rating by what the actor does.
float ActionFactor(int32_t action, int32_t command)
{
    switch (action) {
    case 3:
    case 4:
    case 8:
    case 10:
    case 11:
    case 14:
    case 25:
    case 26:
    case 28:
    case 29:
    case 31:
    case 32:
    case 35:
    case 36:
    case 44:
    case 45:
    case 65:
    case 70:
    case 71:
    case 72:
    case 82:
    case 83:
    case 85:
    case 86:
    case 87:
    case 91:
    case 92:
    case 95:
    case 96:
    case 97:
    case 98:
    case 100:
    case 101:
    case 102:
    case 266: return 2.0f;
    case 5:
    case 12:
    case 21:
    case 46:
    case 47:
    case 194: return 4.0f;
    // This action and the crawling one are the two with factors below 1, so they make an actor
    // harder to notice; the sneak command lowers this one further.
    case kRunningAction: return command == kSneakCommand ? 0.25f : 0.4f;
    case 15:
    case 18:
    case 20:
    case 41:
    case 42:
    case 43:
    case 64:
    case 88:
    case 89:
    case 90: return 3.5f;
    case 16:
    case 17: return 2.5f;
    case 19:
    case 119: return 5.0f;
    case 68:
    case 69: return 3.0f;
    case kCrawlingAction: return 0.6f;
    // Codes 48 to 63 share one factor; a code not listed leaves the score unchanged.
    default: return action >= 48 && action <= 63 ? 2.0f : 1.0f;
    }
}

// A score times a factor, truncated into the 16-bit score.
uint16_t Scaled(float score, float factor)
{
    // The clamp comes before the cast because converting a float outside the 16-bit range is
    // undefined. The fraction is dropped, so a product below 1 becomes 0.
    return static_cast<uint16_t>(std::clamp(score * factor, 0.0f, 65535.0f));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Sight tests.

namespace {

// Whether the NPC's look state lets it see at all.
bool Looking(const MWVisionSettings& vision)
{
    return vision.lookState != kLookNone && vision.lookState != kLookFading;
}

// Compares squares to save the root; a point exactly at the range is still within it.
bool WithinRange(const Offset& d, float range) { return !(d.SquaredScaled() > range * range); }

} // namespace

// Tests range and a clear line all around the NPC: neither the gaze, the cone sides nor the light
// matter here.
bool MWElementActorNPC::CanSeePoint(const MWVector3D& point)
{
    if (!Looking(vision) || InsideBuilding(this)) return false;
    MWVector3D eye;
    GetEyePoint(eye);
    if (!WithinRange(OffsetFrom(eye, point), vision.finalRange)) return false;
    // Without a grid there is nothing to block the line, so the point counts as seen. The other
    // sight tests follow the same rule.
    return grid == nullptr || grid->IsLineClear3D(eye, point, 1);
}

bool MWElementActorNPC::CanSeeElementPosition(MWElement* element)
{
    if (element == nullptr) return false;
    return CanSeePoint(Raised(element->sprite->worldPoint, kElementRaise));
}

namespace {

// The sign of the dot product splits the plane at right angles to the gaze. Points exactly on the
// dividing line, and a zero offset, count as in front; height plays no part.
bool InFront(const VCGeoVector2D& gaze, const Offset& d)
{
    return gaze.x * d.scaled.x + gaze.y * d.scaled.y >= 0.0f;
}

// Each cross product keeps one side of a line through the eye, and the overlap of the two halves
// is the cone. Its edges count as inside. Swapping the two sides would select the opposite wedge.
bool BetweenSides(const MWVisionSettings& vision, const Offset& d)
{
    const VCGeoVector2D flat(d.plain.x, d.plain.y);
    return vision.firstSide.Cross(flat) >= 0.0f && vision.secondSide.Cross(flat) <= 0.0f;
}

} // namespace

// Needs the element in front and within the range for its floor, but does not test the cone sides,
// so it accepts more than IsPointInViewCone.
bool MWElementActorNPC::CanSeeElement(MWElement* element)
{
    if (element == nullptr || !Looking(vision) || InsideBuilding(this)) return false;
    MWVector3D eye;
    GetEyePoint(eye);
    const Offset d = OffsetFrom(eye, element->sprite->worldPoint);
    // The plain range goes first because it is cheap. The effective range is at most as long, so
    // this rejects nothing that the next test would let through.
    if (!WithinRange(d, vision.finalRange) || !InFront(vision.gaze, d)) return false;
    if (!WithinRange(d, GetEffectiveSightRange(eye, FloorOf(element)))) return false;
    MWVector3D points[3];
    element->GetSightPoints(points[0], points[1], points[2]);
    // One clear line to one of the three points is enough.
    for (const MWVector3D& point : points)
        if (grid == nullptr || grid->IsLineClear3D(eye, point, 1)) return true;
    return false;
}

// Both must be active and outside buildings. Gaze, cone sides and night are left out, so an actor
// behind the NPC can pass.
bool MWElementActorNPC::CanSeeActor(MWElementActor* actor)
{
    if (actor == nullptr || !Looking(vision) || !IsActiveOutsideBuilding() ||
        !actor->IsActiveOutsideBuilding())
        return false;
    MWVector3D eye;
    GetEyePoint(eye);
    // The range is measured to the actor's position, while the lines below run to its sight
    // points.
    if (!WithinRange(OffsetFrom(eye, actor->sprite->worldPoint), vision.finalRange)) return false;
    MWVector3D points[3];
    actor->GetSightPoints(points[0], points[1], points[2]);
    for (const MWVector3D& point : points)
        if (grid == nullptr || grid->IsLineClear3D(eye, point, 1)) return true;
    return false;
}

// The strictest of the point tests: full range, front, effective range on the given floor, cone
// sides and a clear line. A null floor means open ground.
bool MWElementActorNPC::IsPointInViewCone(const MWVector3D& point, MWSector* floor)
{
    if (!Looking(vision) || !IsActiveOutsideBuilding()) return false;
    MWVector3D eye;
    GetEyePoint(eye);
    const Offset d = OffsetFrom(eye, point);
    if (!WithinRange(d, vision.finalRange) || !InFront(vision.gaze, d)) return false;
    if (!WithinRange(d, GetEffectiveSightRange(eye, floor)) || !BetweenSides(vision, d))
        return false;
    return grid == nullptr || grid->IsLineClear3D(eye, point, 1);
}

// The rating methods pass false for full because they have already made their own range and front
// tests. The effective range is not applied in either mode, so a caller that cares about light
// must test it first.
bool MWElementActorNPC::IsPointVisible(const MWVector3D& point, bool full)
{
    if (!Looking(vision) || InsideBuilding(this)) return false;
    MWVector3D eye;
    GetEyePoint(eye);
    const Offset d = OffsetFrom(eye, point);
    if (full && (!WithinRange(d, vision.finalRange) || !InFront(vision.gaze, d))) return false;
    if (!BetweenSides(vision, d)) return false;
    return grid == nullptr || grid->IsLineClear3D(eye, point, 1);
}

// ---------------------------------------------------------------------------------------------
// The effective sight range.

float NightLightFactor(const MWFastFindGrid* grid, uint16_t layer, const MWVisionSettings& vision,
                       const MWVector3D& eye, const MWTriangle3D* plane, float base, bool testLines)
{
    if (grid == nullptr) return kDarkFactor;
    // The three samples: the gaze and both cone sides at half the base range, on the floor.
    auto along = [&](const VCGeoVector2D& world) {
        // A zero direction is kept as it is, since it has no length to divide by; its sample then
        // lies straight below or above the eye.
        const VCGeoVector2D unit = world.IsZero() ? world : world.Normalized();
        // Half the base range out: with a base of 400 the sample lies 200 units from the eye. The
        // height stays 0 on open ground and follows the plane otherwise.
        MWVector3D sample(eye.x + unit.x * base * 0.5f, eye.y + unit.y * base * 0.5f, 0.0f);
        if (plane != nullptr) sample.z = plane->HeightAt(sample.x, sample.y);
        return sample;
    };
    // The gaze is turned from angle space into a world direction first, while the cone sides
    // already are world directions.
    const MWVector3D samples[3] = {
        along(VCGeoVector2D(vision.gaze.x, vision.gaze.y * kAngleSquash)), along(vision.firstSide),
        along(vision.secondSide)};
    // The box surrounds the gaze sample alone; lights gathered from it are then measured against
    // all three samples.
    VCGeoBoundingBox2D box(samples[0].x - kLightBox, samples[0].y - kLightBox,
                           samples[0].x + kLightBox, samples[0].y + kLightBox);
    CursorList<MWSector*> lit;
    grid->GatherSectorsInBox(lit, layer, box, MWSector::kKindShadow);
    // Starting at the darkest factor means that lights can only raise the result; with none in
    // reach the range is halved.
    float best = kDarkFactor;
    for (int32_t i = 0; i < static_cast<int32_t>(lit.GetCount()); ++i) {
        const auto* light = dynamic_cast<const MWSectorShadow*>(*lit.GetAt(i));
        if (light == nullptr || (testLines && !grid->IsLineClear3D(eye, light->groundPoint, 1)))
            continue;
        for (const MWVector3D& sample : samples) {
            const MWVector3D apart = sample.Minus(light->groundPoint);
            const float distance =
                std::sqrt(apart.x * apart.x + apart.y * apart.y + apart.z * apart.z);
            // At 60 units the factor is 1.05 - 0.3 = 0.75. The two tests after it cap the line at
            // both ends, where it would otherwise run past 1.0 or below 0.5.
            float f = 1.05f - distance * 0.005f;
            if (distance <= kFullLight) f = 1.0f;
            if (distance > kNoLight) f = kDarkFactor;
            best = std::max(best, f);
        }
    }
    return best;
}

// The sight range is a sphere around the eye, and the result is the radius of the circle it cuts
// out of the floor. With a range of 500 and the eye 300 above the floor that is 400, and 200 at
// night with no light near.
float MWElementActorNPC::GetEffectiveSightRange(const MWVector3D& eye, MWSector* floor)
{
    const uint32_t tick = Tick();
    if (grid != nullptr) {
        // A 0 means nothing is cached, so a range that came out as 0 is worked out again. The eye
        // is not part of the key: callers within one tick are expected to pass the NPC's current
        // eye point.
        const float cached = grid->sightRanges.Find(floor, npcIndex, tick);
        if (cached != 0.0f) return cached;
    }
    const MWTriangle3D* plane = PlaneOf(floor);
    // The plane equation gives the eye's distance from the floor, provided the normal has unit
    // length; on open ground it is simply the eye's height.
    const float h = plane != nullptr
                        ? plane->n.x * eye.x + plane->n.y * eye.y + plane->n.z * eye.z + plane->d
                        : eye.z;
    const auto range = static_cast<float>(vision.finalRange);
    float result = 0.0f;
    // A floor as far off as the range or farther leaves the result at 0. The test also keeps the
    // value under the root positive.
    if (std::fabs(h) < range) {
        const float base = std::sqrt(range * range - h * h);
        result = IsNight()
                     ? base * NightLightFactor(grid, sprite->layer, vision, eye, plane, base, true)
                     : base;
    }
    if (grid != nullptr) grid->sightRanges.Store(floor, npcIndex, result, tick);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Ratings.

int32_t MWElementActorNPC::RateByDistance(float ratio)
{
    // A ratio that is no number (a zero range) rates nothing.
    if (std::isnan(ratio)) return 0;
    // The callers pass squared distance over squared range, so half the range arrives here as 0.25
    // and not as 0.5.
    const float x = std::clamp(ratio, 0.0f, 1.0f);
    float f = (1.0f - x) * (1.0f - x);
    // The bonus for the near half of the range runs from 3 at the eye down to 1 at a ratio of
    // 0.25, where it joins the plain curve without a step.
    if (x < 0.25f) f *= (0.25f - x) * 8.0f + 1.0f;
    // With a vigilance of 0 the rating is 1200 at the eye, 400 * 0.5625 = 225 at half the range
    // and 0 at its end.
    return static_cast<int32_t>(static_cast<float>(3 * GetVigilance() + 400) * f);
}

namespace {

// The distance ratio of a squared distance to a squared range; a zero range gives no number,
// which rates 0.
float Ratio(float squared, float rangeSquared)
{
    return rangeSquared > 0.0f ? squared / rangeSquared : std::nanf("");
}

// A stunned human counts as not alive here, whatever its health. Other actors are judged by
// posture alone.
bool IsAlive(MWElementActor* actor)
{
    if (actor->sprite->posture == MWPositionInterface::kPostureDead) return false;
    if (!actor->IsHuman()) return true;
    const auto* human = static_cast<MWElementActorHuman*>(actor);
    return human->health > 0 && human->stunned == 0;
}

} // namespace

// Returns 0 for unseen, 1 for seen and 2 for seen near, with the strength in score. The score is
// cleared first, so every early return of 0 leaves it at 0. The cheap state tests come before the
// sight lines.
int32_t MWElementActorNPC::RateActorVisibility(MWElementActor* actor, uint16_t* score,
                                               uint16_t* spare, uint32_t flags)
{
    (void)spare;
    *score = 0;
    if (actor == nullptr || !Looking(vision)) return 0;
    const int32_t mask = actor->GetMaskSector();
    // An actor in a mask sector can be noticed only from the same one; an actor in none passes
    // from anywhere.
    if (mask != kNoMaskSector && mask != GetMaskSector()) return 0;
    // Within a building there is no distance, gaze or line test: a living actor of the same area
    // that is no player character gets the fixed score.
    if (InsideBuilding(this)) {
        if (!MWElementKind::IsPlayerCharacter(actor->kind) &&
            actor->sprite->motionArea == sprite->motionArea && IsAlive(actor)) {
            *score = kInBuildingScore;
            return 2;
        }
        return 0;
    }
    if (actor->active == 0 || InsideBuilding(actor)) return 0;
    if (actor->sprite->posture == kHiddenState && seesState3 == 0) return 0;
    const bool isPC = MWElementKind::IsPlayerCharacter(actor->kind);
    const bool isOpal = isPC && dynamic_cast<MWOpal*>(actor) != nullptr;
    // Every one of these conditions must hold for the actor to go unnoticed; a single exception
    // sends it through the ordinary rating.
    if (isOpal && actor->IsOpalSpecialActive() && seesThroughOpal == 0 &&
        !actor->IsInAlertingAction() && actor->GetActionCode() != kOpalCharmAction &&
        alertWords[3] == 0)
        return 0;

    MWVector3D eye;
    GetEyePoint(eye);
    const Offset d = OffsetFrom(eye, actor->sprite->worldPoint);
    // This comes before the range, front and line tests, so none of them can prevent the charmed
    // rating.
    if (isOpal && charmedThisTick != 0) {
        *score = kCharmedScore;
        charmRated = 1;
        return 1;
    }
    const auto range = static_cast<float>(vision.finalRange);
    const float squared = d.SquaredScaled();
    if (squared > range * range || !InFront(vision.gaze, d)) return 0;
    // Within 15 scaled units and in front, the actor is seen without a line test, so an obstacle
    // between the two does not matter.
    if (squared <= kCloseSquared) {
        *score = kCloseScore;
        return 2;
    }
    const float t = GetEffectiveSightRange(eye, FloorOf(actor));
    // A quarter of the squared range is half the distance: an effective range of 400 gives 40000,
    // so category 2 within 200 units.
    const float near = actor->GetActionCode() == kCrawlingAction ? kCrawlingNear : t * t / 4.0f;
    if (t * t < squared) return 0;

    MWVector3D points[3];
    actor->GetSightPoints(points[0], points[1], points[2]);
    auto* pc = isPC ? dynamic_cast<MWElementActorPC*>(actor) : nullptr;
    const MWEngine* engine = MWEngine::Instance();
    bool seen = false;
    if (pc != nullptr && engine != nullptr && engine->viewConeElement == this) {
        // The player is shown which of the three points this NPC sees.
        for (size_t i = 0; i < 3; ++i) {
            // Each point is tested even after one was seen, because each has its own flag to set.
            // The other branch may stop at the first hit.
            const bool visible = IsPointVisible(points[i], false);
            pc->visiblePart[i] = visible ? 1 : 0;
            seen = seen || visible;
        }
    } else {
        seen = std::any_of(std::begin(points), std::end(points),
                           [&](const MWVector3D& point) { return IsPointVisible(point, false); });
    }
    if (!seen) return 0;

    charmRated = 0;
    int32_t category = near > squared ? 2 : 1;
    // The score is taken against the full range and not the effective one: light decides whether
    // the actor is seen and how near it counts, but does not weaken the score itself.
    float rated = static_cast<float>(RateByDistance(Ratio(d.SquaredPlain(), range * range)));
    if ((flags & 1) != 0 && actor->sprite->projectionValue == kLowPositionFlag) rated *= 0.1f;
    uint16_t value =
        Scaled(rated, ActionFactor(actor->GetActionCode(), actor->GetCurrentCommand()));
    // The aiming NPC's score is counted in 16 bits.
    if (vision.aimed != 0) value = static_cast<uint16_t>(value * 10);
    *score = value;
    // A score cut down to 0 counts as unseen, even though a sight line was clear.
    return value == 0 ? 0 : category;
}

// Works on plain distances and ignores lit sectors. Things that are no objects get category 1 once
// seen, whatever their distance.
int32_t MWElementActorNPC::RateElementVisibility(MWElement* element, uint16_t* score)
{
    *score = 0;
    if (element == nullptr || !Looking(vision) || InsideBuilding(this) || element->active == 0)
        return 0;
    const int32_t mask = element->GetMaskSector();
    if (mask != kNoMaskSector && mask != GetMaskSector()) return 0;
    MWVector3D eye;
    GetEyePoint(eye);
    const MWVector3D point = Raised(element->sprite->worldPoint, kThingRaise);
    const Offset d = OffsetFrom(eye, point);
    const auto range = static_cast<float>(vision.finalRange);
    float rangeSquared = range * range;
    // A quarter of the square halves the distance, so 500 becomes 250. The ratio below uses the
    // reduced value too, so at night the same distance also scores lower.
    if (IsNight()) rangeSquared /= 4.0f;
    const float squared = d.SquaredPlain();
    if (squared > rangeSquared || !InFront(vision.gaze, d) || !IsPointVisible(point, false))
        return 0;
    const int32_t rated = RateByDistance(Ratio(squared, rangeSquared));
    *score = static_cast<uint16_t>(rated);
    const auto* object =
        MWElementKind::IsObject(element->kind) ? dynamic_cast<MWElementObject*>(element) : nullptr;
    if (object == nullptr) return 1;
    if (object->subtype == kObjectNear) return squared < kObjectNearSquared ? 2 : 1;
    if (object->subtype == kObjectMoving) {
        const MWVector3D& motion = element->sprite->worldMotionVector;
        // Motion decides the weight: a rating of 225 becomes 22 at rest and 675 in motion.
        const bool still = motion.x == 0.0f && motion.y == 0.0f && motion.z == 0.0f;
        *score = Scaled(static_cast<float>(rated), still ? 0.1f : 3.0f);
    }
    return 1;
}

bool MWElementActorNPC::RateAnimalVisibility(MWElement* animal, uint16_t* score)
{
    if (animal == nullptr) return false;
    const int32_t mask = animal->GetMaskSector();
    if (!Looking(vision) || (mask != kNoMaskSector && mask == GetMaskSector()) ||
        InsideBuilding(this)) {
        *score = 0;
        return false;
    }
    // The score is not written on this return, nor on the failed sight tests below, so it has
    // meaning only when the result is true.
    if (animal->active == 0 || InsideBuilding(animal)) return false;
    const float raise =
        animal->GetSizeClass() == kLargeSizeClass ? kLargeAnimalRaise : kAnimalRaise;
    const MWVector3D point = Raised(animal->sprite->worldPoint, raise);
    MWVector3D eye;
    GetEyePoint(eye);
    const Offset d = OffsetFrom(eye, point);
    // Here the effective range for the animal's floor decides, so lit sectors help at night,
    // unlike in RateElementVisibility.
    if (!WithinRange(d, GetEffectiveSightRange(eye, FloorOf(animal))) || !InFront(vision.gaze, d) ||
        !IsPointVisible(point, false))
        return false;
    const auto range = static_cast<float>(vision.finalRange);
    *score = static_cast<uint16_t>(RateByDistance(Ratio(d.SquaredPlain(), range * range)));
    return true;
}

// Gives a plain yes or no without a score. Night halves the range outright, with no look at lights
// or at the floor under the point.
bool MWElementActorNPC::RatePointVisibility(const MWVector3D& point)
{
    if (!Looking(vision) || !IsActiveOutsideBuilding()) return false;
    MWVector3D eye;
    GetEyePoint(eye);
    const Offset d = OffsetFrom(eye, point);
    float range = vision.finalRange;
    if (IsNight()) range /= 2.0f;
    return WithinRange(d, range) && InFront(vision.gaze, d) && IsPointVisible(point, false);
}
