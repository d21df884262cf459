// A projectile's life after the throw: each tick it moves along its planned path and, when the
// path ends, takes the effect of its kind: dynamite explodes when its fuse burns down, flasks and
// lumina doses burst, cards and peanuts stay as lures, stones rattle for the guards and roll to
// rest, the thrown weapon hits its target, and the flying item drifts until it is brought down.
#include "Elements/MWElementProjectile.h"

#include <cmath>
#include <cstdint>

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWArtificialIntelligence.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementTarget.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "Posse/MWBrannock.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"
#include "World/MWSectorBuilding.h"
#include "World/MWSectorLift.h"
#include "World/MWSightObstacle.h"

namespace {

constexpr uint16_t kSubtypeCards = 4;
constexpr uint16_t kSubtypeDynamite = 6;
constexpr uint16_t kSubtypeThrownWeapon = 8;
constexpr uint16_t kSubtypeFlask = 9;
constexpr uint16_t kSubtypeFlyingItem = 10;
constexpr uint16_t kSubtypePeanuts = 13;
constexpr uint16_t kSubtypeLuminaDose = 14;
constexpr uint16_t kSubtypeStone = 15;

// Happenings the landings broadcast.
constexpr uint32_t kBroadcastBlast = 4;
constexpr uint32_t kBroadcastSplash = 8;
constexpr uint32_t kBroadcastStone = 9;

// Animations.
constexpr uint32_t kAnimationRising = 120;
constexpr uint32_t kAnimationFalling = 121;
constexpr uint32_t kAnimationEffect = 122;
constexpr uint32_t kAnimationLying = 123;
constexpr uint32_t kAnimationPeanutsDown = 126;
constexpr uint32_t kAnimationFlyingFall = 129;
constexpr uint32_t kAnimationSplash = 140;

// Animation modes.
constexpr int32_t kModeOnce = 0;
constexpr int32_t kModeSpin = 3;

// The blast of a dynamite: strength, duration and reach of its noise, and how far script targets
// feel it.
constexpr uint16_t kBlastStrength = 200;
constexpr uint16_t kBlastDuration = 40;
constexpr uint16_t kBlastRange = 100;
// A burst flask or a landed flying item: the noise's range, base delay and delay per unit.
constexpr uint16_t kBurstRange = 100;
constexpr uint16_t kBurstDelay = 5;
constexpr float kBurstDelayPerUnit = 0.2f;
// Lures: a card or peanuts stop once this slow with under two points to go.
constexpr float kRestingSquaredSpeed = 0.5f;
constexpr uint16_t kCardLureTime = 3000;
// Ticks a burst flask waits before its effect animation plays out.
constexpr uint16_t kBurstTicks = 5;
// The thrown weapon hits when this few ticks of flight are left.
constexpr uint16_t kWeaponHitTicks = 3;
// The flying item: its climb rate, its fall per tick and the wobble of its drift.
constexpr float kClimbRate = 8.0f;
constexpr float kFallPerTick = 8.0f;
constexpr float kCruiseRatio = 1.5f;
constexpr float kWobbleAmplitude = 3.0f;
constexpr float kWobblePeriod = 8.0f;
constexpr int32_t kFallActionCode = 185;
constexpr uint32_t kLiftTakesWeapon = 2;

MWSequenceManager* Manager()
{
    if (MWSequenceManager::gInstance != nullptr) return MWSequenceManager::gInstance;
    MWEngine* engine = MWEngine::Instance();
    return engine != nullptr ? &engine->sequenceManager : nullptr;
}

// A lift of the kind whose riders take a weapon that falls on it.
bool IsClimbedLift(const MWSector* area)
{
    if (area == nullptr || (area->kindBits & MWSector::kKindLift) == 0) return false;
    const auto* lift = dynamic_cast<const MWSectorLift*>(area);
    return lift != nullptr && lift->liftType == kLiftTakesWeapon;
}

// An effect animation that ended (or reached its loop point) lets the engine retire the item.
bool EffectGoesOn(int32_t played)
{
    return played != MWSprite::kPlayLoopPoint && played != MWSprite::kPlayEnded;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared steps

void MWElementProjectile::StartEffectAnimation(uint32_t animation)
{
    SetAnimationId(animation);
    sprite->SetAnimationRow(animation, sprite->direction);
    sprite->FreezeAnimation(false);
}

int32_t MWElementProjectile::PlayOwnAnimation(int32_t mode)
{
    return sprite->PlayAnimation(nullptr, animationId, mode, false);
}

void MWElementProjectile::BroadcastHere(uint32_t type)
{
    MWLocation location;
    sprite->GetLocation(location);
    BroadcastEventToNPCs(type, location, sprite->worldPoint.z, nullptr);
}

void MWElementProjectile::SettleOnGround()
{
    sprite->ComputeDisplayLayer(0);
    RegisterWithRailroadSectors();
}

void MWElementProjectile::MoveBy(const MWVector3D& step)
{
    sprite->worldPoint = sprite->worldPoint.Plus(step);
    sprite->validFlags = MWPositionInterface::kWorldValid;
    sprite->Update();
}

bool MWElementProjectile::StepAlongPath()
{
    MWVector3D& motion = sprite->worldMotionVector;
    // Step ticks count as signed: a point reached in no time leaves them below 0, and the next
    // point is taken at once.
    if (static_cast<int16_t>(stepTicks) > 0) {
        --stepTicks;
    } else {
        // Dynamite rolls on through points it would reach in no time.
        if (subtype == kSubtypeDynamite)
            while (!flightPath.empty() && flightPath.front().ticks == 0) flightPath.pop_front();
        if (flightPath.empty()) {
            motion = MWVector3D();
            return false;
        }
        const MWFlightPathPoint next = flightPath.front();
        flightPath.pop_front();
        stepTicks = static_cast<uint16_t>(next.ticks - 1);
        if (next.ticks == 0) {
            motion = MWVector3D();
        } else {
            const float ticks = static_cast<float>(next.ticks);
            const MWVector3D d = next.point.Minus(sprite->worldPoint);
            motion = MWVector3D(d.x / ticks, d.y / ticks, d.z / ticks);
        }
        if (subtype == kSubtypeDynamite)
            SetAnimationId(motion.z > 0.0f ? kAnimationRising : kAnimationFalling);
    }
    MoveBy(motion);
    sprite->SetDepthNear(nullptr, false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Update

bool MWElementProjectile::Update()
{
    if (active == 0) return true;
    switch (subtype) {
    case kSubtypeCards:
    case kSubtypePeanuts: return UpdateLure();
    case kSubtypeDynamite: return UpdateDynamite();
    case kSubtypeThrownWeapon: return UpdateThrownWeapon();
    case kSubtypeFlask:
    case kSubtypeLuminaDose: return UpdateFlask();
    case kSubtypeFlyingItem: return UpdateFlyingItem();
    case kSubtypeStone: return UpdateStone();
    default: return false;
    }
}

bool MWElementProjectile::UpdateLure()
{
    if (fuse != 0) {
        if (!StepAlongPath()) fuse = 0;
        const MWVector3D& motion = sprite->worldMotionVector;
        if (motion.Dot(motion) < kRestingSquaredSpeed && flightPath.size() < 2) {
            fuse = 0;
            if (subtype == kSubtypePeanuts) StartEffectAnimation(kAnimationPeanutsDown);
        }
        if (fuse != 0) {
            PlayOwnAnimation(subtype == kSubtypeCards ? kModeSpin : kModeOnce);
        } else if (subtype == kSubtypeCards && splash == 0) {
            // A card on dry ground lures every NPC that sees it; one in the water is gone.
            BroadcastElementToNPCs(this);
            MWArtificialIntelligence::InsertIntoProjectileChain(this);
            SettleOnGround();
            spareCounter = kCardLureTime;
        }
    }
    return fuse != 0 || splash == 0;
}

bool MWElementProjectile::UpdateDynamite()
{
    if (fuse == 0) return EffectGoesOn(PlayOwnAnimation(kModeOnce));
    --fuse;
    if (!StepAlongPath() && splash != 0) fuse = 0;
    if (sprite->worldMotionVector.IsNonZero()) PlayOwnAnimation(kModeSpin);
    if (fuse != 0) return true;
    SettleOnGround();
    if (splash != 0) {
        StartEffectAnimation(kAnimationSplash);
        BroadcastHere(kBroadcastSplash);
    } else {
        StartEffectAnimation(kAnimationEffect);
        MWElementActor::AnnounceLoudNoise(this, kBlastStrength, kBlastDuration, kBlastRange);
        MWElementTarget::BlastTargets(sprite->worldPoint, kBlastRange, this);
        BroadcastHere(kBroadcastBlast);
    }
    RemoveElementFromNPCs(this);
    return true;
}

bool MWElementProjectile::UpdateFlask()
{
    if (fuse == 0) return EffectGoesOn(PlayOwnAnimation(kModeOnce));
    --fuse;
    if (StepAlongPath()) return true;
    stepTicks = kBurstTicks;
    fuse = 0;
    sprite->worldMotionVector = MWVector3D();
    SettleOnGround();
    RemoveElementFromNPCs(this);
    if (splash != 0) {
        SetSubtype(kSubtypeFlask);
        StartEffectAnimation(kAnimationSplash);
        BroadcastHere(kBroadcastSplash);
        return true;
    }
    if (subtype == kSubtypeFlask)
        MakeNoise(sprite->worldPoint, kBurstRange, kBurstDelay, kBurstDelayPerUnit);
    else
        DistractNPCsByProjectile(this, kBurstRange);
    MWElementTarget::GazeTargets(sprite->worldPoint, kBurstRange, this);
    StartEffectAnimation(kAnimationEffect);
    return true;
}

bool MWElementProjectile::UpdateStone()
{
    if (animationId == kAnimationSplash) {
        if (fuse == 0) {
            if (static_cast<int16_t>(stepTicks) > 1)
                --stepTicks;
            else
                ClearFlightPath();
        }
        return EffectGoesOn(PlayOwnAnimation(kModeOnce));
    }
    if (fuse == 0) return true;
    MWElementActor::HitNPCsAround(*this);
    if (!StepAlongPath()) {
        stepTicks = 0xFFFF;
        fuse = 0;
    }
    if (fuse != 0) return true;
    if (splash != 0) {
        StartEffectAnimation(kAnimationSplash);
        RemoveElementFromNPCs(this);
        BroadcastHere(kBroadcastSplash);
        return true;
    }
    if (const MWEngine* engine = MWEngine::Instance(); engine != nullptr && engine->olmedo)
        BroadcastHere(kBroadcastStone);
    SettleOnGround();
    if (sprite->layer == kNoLayer && !floorPoints.empty()) {
        // Landed nowhere walkable: it rolls on to the last floor it passed over.
        FindRestingPoint();
        fuse = kFlying;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The thrown weapon

bool MWElementProjectile::UpdateThrownWeapon()
{
    if (fuse != 0) {
        --fuse;
        MWVector3D step = sprite->worldMotionVector;
        // The weapon follows a human target that moves on.
        if (target != nullptr && target->IsHuman())
            step = step.Plus(target->sprite->worldMotionVector);
        sprite->worldPoint = sprite->worldPoint.Plus(step);
        sprite->validFlags = MWPositionInterface::kWorldValid;
        sprite->UpdateTopLeft();
        PlayOwnAnimation(kModeSpin);
        if (fuse <= kWeaponHitTicks) HitTarget();
    }
    if (fuse == 0 && target != nullptr && MWElementKind::IsActor(target->kind))
        sprite->SetDepthNear(static_cast<MWElementActor*>(target), false);
    return true;
}

void MWElementProjectile::HitTarget()
{
    if (target != nullptr && target->IsHuman()) {
        auto* human = dynamic_cast<MWElementActorHuman*>(target);
        if (human != nullptr) HitHuman(*human);
    } else if (target != nullptr && MWElementKind::IsTarget(target->kind)) {
        if (auto* scripted = dynamic_cast<MWElementTarget*>(target))
            scripted->AttachProjectile(this);
    } else {
        active = 0;
    }
    if (target != nullptr) {
        // The target learns of the hit: who threw and how hard.
        auto* step = new MWSequenceElement;
        MWEngine* engine = MWEngine::Instance();
        MWElement* thrower = engine != nullptr ? engine->brannock : nullptr;
        step->SetPointTargetParams4(1, MWStepCommand::kHitWithoutBlow49, target,
                                    sprite->groundPoint, thrower, hitValue, 0, 0, 0);
        if (MWSequenceManager* manager = Manager()) {
            auto* sequence = new MWSequence;
            step->AppendTo(*sequence);
            manager->AddSequence(sequence);
        } else {
            delete step;
        }
    }
    fuse = 0;
}

void MWElementProjectile::PlaceAt(const VCGeoPoint2D& point, uint16_t layer, MWSector* area)
{
    sprite->SetPosition(point);
    sprite->layer = layer;
    sprite->motionArea = area;
    sprite->Update();
}

bool MWElementProjectile::KeptBy(MWSector* area)
{
    auto* building = dynamic_cast<MWSectorBuilding*>(area);
    if (building == nullptr) return false;
    // The building gives the weapon back to Brannock when he comes in.
    building->thrownItem = this;
    active = 0;
    return true;
}

void MWElementProjectile::HitHuman(MWElementActorHuman& human)
{
    human.moveState = 0;
    if (hitValue >= human.health) {
        human.AttachProjectile(this);
        return;
    }
    // The weapon drops where the target is: beside a door it passes, inside the building it
    // stands in, or with the target on a lift.
    const MWPositionInterface& at = *human.sprite;
    if (const MWConnection* door = at.transitConnection) {
        const bool buildingDoor = door->kind == MWConnection::kKindBuilding ||
                                  door->kind == MWConnection::kKindBuildingNoCivilians;
        if (at.transitSide == 0) {
            PlaceAt(door->pointA, door->layerA, door->sideA);
        } else if (buildingDoor && KeptBy(door->sideB)) {
            return;
        } else if (!buildingDoor && IsClimbedLift(door->sideB)) {
            human.AttachProjectile(this);
            return;
        } else {
            PlaceAt(door->pointB, door->layerB, door->sideB);
        }
    } else if (MWSector* area = at.motionArea;
               area != nullptr && (area->kindBits & MWSector::kKindBuilding) != 0 &&
               KeptBy(area)) {
        return;
    } else if (area != nullptr && (area->kindBits & MWSector::kKindLift) != 0) {
        human.AttachProjectile(this);
        active = 0;
        return;
    } else {
        PlaceAtActor(&human, false);
    }
    StartEffectAnimation(kAnimationLying);
    SettleOnGround();
}

// ---------------------------------------------------------------------------------------------
// The flying item

bool MWElementProjectile::UpdateFlyingItem()
{
    MWVector3D& at = sprite->worldPoint;
    if (animationId == kAnimationFlyingFall) {
        const float floor = sprite->destinationWorldPoint.z;
        if (at.z - kFallPerTick <= floor) {
            at.z = floor;
            Land();
        } else {
            at.z -= kFallPerTick;
        }
        sprite->validFlags = MWPositionInterface::kWorldValid;
        sprite->Update();
        return IsInLevel();
    }
    const float cruise = cruiseHeight;
    float z = at.z;
    // It climbs fast at first and slows as it nears its cruise height.
    if (cruise > 0.0f && z < cruise) z += (cruise - z + 1.0f) * kClimbRate / cruise;
    const bool cruising = cruise < kCruiseRatio * z;
    VCGeoPoint2D next(at.x, at.y);
    if (cruising) next = VCGeoPoint2D(at.x + levelVector.x - wobble.x, at.y + levelVector.y - wobble.y);
    const MWVector3D to(next.x, next.y, z);
    MWFastFindGrid* grid = FlightGrid();
    MWVector3D hit;
    MWSightObstacle* obstacle = nullptr;
    if (grid != nullptr && !grid->TraceRay(at, to, hit, obstacle, MWSightObstacle::kFlagStopsShots)) {
        // It struck something and comes down.
        auto* step = new MWSequenceElement;
        step->SetCodes(1, MWStepCommand::kHitWithoutBlow, this, 0, 0, kFallActionCode, 0);
        if (MWSequenceManager* manager = Manager())
            manager->AddSingleStep(step);
        else
            delete step;
        sprite->Update();
        return IsInLevel();
    }
    const float along = levelVector.x >= levelVector.y ? next.x : next.y;
    wobble = VCGeoVector2D(0.0f, kWobbleAmplitude * std::sin(along / kWobblePeriod));
    if (cruising) next = VCGeoVector2D(next.x + wobble.x, next.y + wobble.y);
    at = MWVector3D(next.x, next.y, z);
    sprite->validFlags = MWPositionInterface::kWorldValid;
    sprite->Update();
    return IsInLevel();
}

void MWElementProjectile::Land()
{
    SetSubtype(kSubtypeFlask);
    fuse = 0;
    RemoveElementFromNPCs(this);
    if (splash != 0) {
        StartEffectAnimation(kAnimationSplash);
        BroadcastHere(kBroadcastSplash);
        return;
    }
    StartEffectAnimation(kAnimationEffect);
    MakeNoise(sprite->worldPoint, kBurstRange, kBurstDelay, kBurstDelayPerUnit);
    MWElementTarget::GazeTargets(sprite->worldPoint, kBurstRange, this);
}

bool MWElementProjectile::IsInLevel()
{
    const MWFastFindGrid* grid = FlightGrid();
    if (grid == nullptr) return true;
    sprite->UpdateTopLeft();
    sprite->UpdateBounds();
    return GetSpriteBounds().Intersects(grid->GetLevelBox());
}
