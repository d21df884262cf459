// The throw preview: the spare projectile flown along the throw a mode would make towards the
// pointer, so that its path can be drawn and the mode knows whether the throw is possible; and
// the arc of a member's jump onto a horse for the default hover.
#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "VCLIBNG/Geometry/MWTriangle3D.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"
#include "World/MWSectorLift.h"

#include <cmath>
#include <cstdint>

namespace {

// The preview waits until the pointer has stood still this many passes.
constexpr int32_t kStillPassesNeeded = 1;
// The jump ends this high over the horse's position; its rise counts this much of itself.
constexpr float kSaddleHeight = 30.0f;
constexpr float kJumpRiseShare = 0.6f;
constexpr uint16_t kArcStartKind = 0;
constexpr uint16_t kArcPointKind = 4;
// The screen's squeeze of the ground's second axis, and the range's weight of height.
constexpr float kGroundSqueeze = 1.7434468f;
constexpr float kVerticalWeight = 1.33f;
constexpr uint32_t kPickAny = 8;
constexpr uint32_t kPickGround = 4;
// Subtypes that are not thrown with a launch.
constexpr uint32_t kSubtypeWatch = 2;
constexpr uint32_t kSubtypeDagger = 8;
constexpr uint32_t kSubtypeAlongLevel = 10;
constexpr uint32_t kSubtypeStone = 15;
// The level-vector flask: its eye hot point and the least ceiling of its flight.
constexpr uint32_t kAlongLevelHotPoint = 50;
constexpr float kAlongLevelClimb = 50.0f;
constexpr float kAlongLevelCeiling = 180.0f;
// A dead NPC, and the watch's ticking heard this far (times the level's hearing).
constexpr int32_t kPostureDead = 14;
constexpr float kWatchHeard = 250.0f;
constexpr uint32_t kLiftUsable = 1;
// The planned-action overlay's kinds: the projectile's flight path, the jump's dotted arc.
constexpr uint32_t kPlannedFlightPath = 0;
constexpr uint32_t kPlannedJumpArc = 1;

// One row of the launched throws: who throws, from which eye hot point, how far, how high
// (the near apex below the threshold, if any), how heavy, and whether it must land on a floor
// that can be used.
struct ThrowRow {
    uint32_t subtype;
    uint32_t hotPoint;
    float limit;
    float apexNear;
    float threshold;
    float apexFar;
    float gravity;
    bool landingChecked;
};

constexpr ThrowRow kThrows[] = {
    {4, 72, 13294.09f, 7.0f, 0.0f, 7.0f, 0.1f, true},
    {6, 62, 119646.81f, 60.0f, 20000.0f, 40.0f, 0.25f, false},
    {9, 49, 83088.06f, 60.0f, 20000.0f, 40.0f, 0.5f, false},
    {13, 96, 53176.36f, 10.0f, 0.0f, 10.0f, 0.2f, true},
    {14, 95, 83088.06f, 35.0f, 10000.0f, 20.0f, 0.5f, false},
    {15, 124, 212705.44f, 30.0f, 40000.0f, 20.0f, 0.6f, false},
};

const ThrowRow* FindThrow(uint32_t subtype)
{
    for (const ThrowRow& row : kThrows)
        if (row.subtype == subtype) return &row;
    return nullptr;
}

MWElementActorHuman* ThrowerOf(const MWEngine& engine, uint32_t subtype)
{
    switch (subtype) {
    case 4: return engine.opal;
    case 6: return engine.hollis;
    case 9:
    case kSubtypeAlongLevel: return engine.parson;
    case 13:
    case 14: return engine.fenwu;
    case kSubtypeStone: return engine.olmedo;
    default: return nullptr;
    }
}

// The height over the plane the member stands on at a ground point: the plane's height there,
// lifted as the screen lifts it. A plane as steep as the screen's axis gives none.
float SurfaceHeight(const MWTriangle3D* plane, float x, float y)
{
    if (plane == nullptr) return 0.0f;
    const float rest = 1.0f - plane->b;
    if (rest == 0.0f) return 0.0f;
    const float h = (plane->a * x + plane->b * y + plane->c) / rest;
    return std::isfinite(h) ? h : 0.0f;
}

int SqueezedDirection(float dx, float dy)
{
    return VCGeoVector2D(dx, dy * kGroundSqueeze).GetDirection16(1.0f);
}

// The arc of the member's jump onto the horse, into the engine's jump path.
bool UpdateJumpPreview(MWEngine& engine)
{
    if (engine.stillPasses <= kStillPassesNeeded) {
        engine.previewShown = 0;
        return false;
    }
    if (engine.previewShown != 0) return true;
    auto* member = dynamic_cast<MWElementActor*>(engine.previewThrower);
    auto* horse = dynamic_cast<MWElementActor*>(engine.previewTarget);
    VCGeoPoint2D landing;
    MWVector3D apex;
    if (member == nullptr || horse == nullptr || !horse->FindJumpTo(member, landing, apex)) {
        engine.previewShown = 0;
        return false;
    }
    engine.previewShown = 1;
    const float h = SurfaceHeight(member->sprite->viewAreaPlane, landing.x, landing.y);
    const MWVector3D start(landing.x, landing.y + h, h);
    MWVector3D end = horse->sprite->worldPoint;
    end.y += kSaddleHeight;
    end.z += kSaddleHeight;
    const float rise = (apex.z - (start.z + end.z) / 2.0f) / 2.0f;
    MWVector3D velocity = MWElementActorPC::ComputeJumpVelocity(end.Minus(start), rise, 1.0f);
    velocity.z *= kJumpRiseShare;
    CursorList<MWElementActorPC::JumpLeg> legs;
    MWElementActorPC::BuildJumpArc(legs, start, end, velocity);
    engine.jumpPreviewPath.clear();
    engine.jumpPreviewPath.push_back({start, kArcStartKind});
    for (int32_t i = 0; i < static_cast<int32_t>(legs.GetCount()); ++i)
        engine.jumpPreviewPath.push_back({legs.GetAt(i)->point, kArcPointKind});
    return true;
}

// Flies the preview projectile along the throw of its subtype; false when the target is out
// of range.
bool FlyPreviewProjectile(MWEngine& engine, MWElementProjectile& projectile)
{
    projectile.ClearFlightPath();
    const uint32_t subtype = projectile.subtype;
    if (subtype == kSubtypeWatch) {
        projectile.PlanFlightToPoint(engine.lastWorldPoint);
        engine.previewShown = 1;
        return true;
    }
    MWElementActorHuman* thrower = ThrowerOf(engine, subtype);
    if (thrower == nullptr || thrower->sprite == nullptr) return true;
    const VCGeoPoint2D& at = thrower->GetPosition();
    if (subtype == kSubtypeAlongLevel) {
        const auto direction =
            static_cast<uint16_t>(engine.lastWorldPoint.VectorFrom(at).GetDirection16(1.0f));
        MWVector3D eye;
        thrower->GetEyePointFor(eye, direction, kAlongLevelHotPoint, 0);
        projectile.cruiseHeight =
            std::fmax(thrower->sprite->worldPoint.z + kAlongLevelClimb, kAlongLevelCeiling);
        projectile.SimulateFlightPath(eye);
        engine.previewShown = 1;
        return true;
    }
    const ThrowRow* row = FindThrow(subtype);
    if (row == nullptr) return true;

    MWVector3D target;
    engine.grid.PickScreenPoint(target, engine.lastWorldPoint, kPickAny);
    const auto direction =
        static_cast<uint16_t>(SqueezedDirection(target.x - at.x, target.y - at.y));
    MWVector3D eye;
    thrower->GetEyePointFor(eye, direction, row->hotPoint, 0);
    MWElement* extra = nullptr;
    if (subtype == kSubtypeStone && engine.PickVillainNearOlmedo(engine.lastWorldPoint, &extra) &&
        extra != nullptr) {
        if (auto* villain = dynamic_cast<MWElementActor*>(extra))
            villain->GetBodyPoint(target, MWElementActor::kCurrentPosture);
    } else {
        extra = nullptr;
    }
    const MWVector3D delta = target.Minus(eye);
    const float vy = delta.y * kVerticalWeight;
    const float squared = delta.x * delta.x + vy * vy + delta.z * delta.z;
    // Out of range leaves the verdict as it was; not a number is never in range.
    if (!(squared <= row->limit)) return false;
    const float apex =
        row->threshold > 0.0f && squared >= row->threshold ? row->apexFar : row->apexNear;
    MWVector3D velocity;
    ComputeThrowVelocity(velocity, delta, apex, row->gravity, extra);
    projectile.Launch(eye, velocity);
    engine.previewShown = 1;
    if (row->landingChecked) {
        const MWSector* landing = projectile.sprite->motionArea;
        const auto* lift = dynamic_cast<const MWSectorLift*>(landing);
        const bool isLift = landing != nullptr && (landing->kindBits & MWSector::kKindLift) != 0;
        if (landing == nullptr || (isLift && (lift == nullptr || lift->liftType != kLiftUsable))) {
            engine.previewShown = 0;
            engine.stillCountFrozen = 1;
        }
    }
    return true;
}

// The persons that would hear the watch set down at the point are flashed.
void MarkNpcsHearingTheWatch(MWEngine& engine, const VCGeoPoint2D& point)
{
    MWVector3D heard;
    engine.grid.PickScreenPoint(heard, point, kPickGround);
    const float reach = kWatchHeard * MWArtificialIntelligence::gHearingCoefficient;
    const float groundY = heard.y - heard.z;
    for (MWElementActorNPC* npc : engine.npcList) {
        if (npc == nullptr || !npc->IsHuman() || npc->active == 0 ||
            npc->sprite->posture == kPostureDead)
            continue;
        const VCGeoPoint2D& at = npc->GetPosition();
        const float dx = at.x - heard.x;
        const float dy = (at.y - groundY) * kGroundSqueeze;
        if (dx * dx + dy * dy < reach * reach) npc->RequestFlash();
    }
}

// The preview of the throw of the projectile's subtype, or of the jump when the default hover
// set its pair; the new `previewShown`.
bool PreviewThrowOrJump(MWEngine& engine, const VCGeoPoint2D& point)
{
    if (engine.previewThrower != nullptr) return UpdateJumpPreview(engine);
    MWElementProjectile* projectile = engine.previewProjectile.get();
    const uint32_t subtype = projectile != nullptr ? projectile->subtype : 0;
    if (projectile != nullptr && subtype == kSubtypeDagger) {
        MWElement* target = nullptr;
        if (engine.brannock == nullptr || !engine.PickDaggerTarget(point, &target) ||
            target == nullptr) {
            engine.previewShown = 0;
            return false;
        }
        projectile->ClearFlightPath();
        engine.brannock->GetBodyPoint(projectile->startPoint, MWElementActor::kCurrentPosture);
        projectile->flightPath.emplace_back(MWEngine::DaggerAimPoint(target));
        engine.previewShown = 1;
        return true;
    }
    if (engine.stillPasses <= kStillPassesNeeded) {
        engine.previewShown = 0;
        return false;
    }
    if (engine.previewShown == 0 && projectile != nullptr &&
        !FlyPreviewProjectile(engine, *projectile))
        return false;
    if (engine.previewShown != 0 && subtype == kSubtypeWatch)
        MarkNpcsHearingTheWatch(engine, point);
    return engine.previewShown != 0;
}

// Who the planned-action overlay shows acting: the jumping member, or the projectile's thrower
// (Brannock for the watch and the dagger).
MWElementActorPC* PreviewActor(const MWEngine& engine)
{
    if (engine.previewThrower != nullptr)
        return dynamic_cast<MWElementActorPC*>(engine.previewThrower);
    const MWElementProjectile* projectile = engine.previewProjectile.get();
    const uint32_t subtype = projectile != nullptr ? projectile->subtype : 0;
    if (subtype == kSubtypeWatch || subtype == kSubtypeDagger) return engine.brannock;
    return dynamic_cast<MWElementActorPC*>(ThrowerOf(engine, subtype));
}

} // namespace

bool MWEngine::UpdateThrowPreview(const VCGeoPoint2D& previewPoint, const VCGeoPoint2D& point)
{
    (void)previewPoint;
    const bool shown = PreviewThrowOrJump(*this, point);
    // The overlay shows what the preview shows: the jump's dotted arc, or the projectile's path.
    SetPlannedPreview(previewShown != 0,
                      previewThrower != nullptr ? kPlannedJumpArc : kPlannedFlightPath,
                      PreviewActor(*this));
    return shown;
}
