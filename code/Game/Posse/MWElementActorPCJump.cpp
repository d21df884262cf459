// The jump onto a horse: the approach, the flight along legs of a precomputed arc, the landing
// in the saddle; and the two arc operations the jump preview shares.
#include "Posse/MWElementActorPC.h"

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"

#include <cmath>

namespace {

// Gravity per tick, and its doubled form per two-tick half leg.
constexpr double kGravity = 8.01;
constexpr float kLegGravity = 16.02f;
constexpr uint16_t kLegTicks = 4;
// Neither the steps of the rise nor the legs of an arc grow past this.
constexpr uint32_t kMaxJumpSteps = 50;
constexpr uint32_t kMaxArcLegs = 50;
// The landing point lies this far above the horse's own point.
constexpr float kSaddleHeight = 30.0f;
constexpr uint32_t kJumpAnimation = 119;
// The single step that makes the horse take its rider.
constexpr int32_t kHorseTakesRider = 42;
constexpr int32_t kFromCommand = 185;
// The rider's action once in the saddle.
constexpr int32_t kRiding = 16;
// Ticks the landed pose is held before the jump animation plays out.
constexpr uint16_t kLandedTicks = 6;

// Whether n steps of the rise reach r: s × 4 × gravity × (1 + … + n) ≥ r.
bool StepsReach(uint32_t n, double rise, double step)
{
    const double sum = static_cast<double>(n) * static_cast<double>(n + 1) * 0.5;
    return step * 4.0 * kGravity * sum >= rise;
}

void CountDown(uint16_t& ticks)
{
    if (ticks > 0) --ticks;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The arc

MWVector3D MWElementActorPC::ComputeJumpVelocity(const MWVector3D& offset, float rise, float step)
{
    const bool finite = std::isfinite(offset.x) && std::isfinite(offset.y) &&
                        std::isfinite(offset.z) && std::isfinite(rise) && std::isfinite(step);
    if (!finite) return MWVector3D();
    uint32_t n = 0;
    if (rise > 0.0f && step > 0.0f) {
        // The closed form of the smallest n, then corrected for rounding against the sum
        // itself, so that it agrees with counting the steps one by one.
        const double r = rise;
        const double s = step;
        const double root = std::sqrt(1.0 + 8.0 * r / (s * 4.0 * kGravity));
        const double guess = std::ceil((root - 1.0) * 0.5);
        n = guess >= kMaxJumpSteps ? kMaxJumpSteps : static_cast<uint32_t>(std::max(guess, 0.0));
        while (n > 0 && StepsReach(n - 1, r, s)) --n;
        while (n < kMaxJumpSteps && !StepsReach(n, r, s)) ++n;
    }
    const float m = static_cast<float>(2 * n);
    const float f = 1.0f / (m + 1.0f);
    return MWVector3D(0.5f * f * offset.x, 0.5f * f * offset.y,
                      0.5f * f * offset.z + static_cast<float>(kGravity) * step * m);
}

void MWElementActorPC::BuildJumpArc(CursorList<JumpLeg>& legs, const MWVector3D& start,
                                    const MWVector3D& to, const MWVector3D& velocity)
{
    legs.RemoveAll();
    MWVector3D from = start;
    float w = velocity.z;
    for (uint32_t i = 0; i < kMaxArcLegs; ++i) {
        if (from.z < 0.0f && !(w - kLegGravity > 0.0f)) return;
        from.x += 2.0f * velocity.x;
        from.y += 2.0f * velocity.y;
        from.z += 2.0f * w;
        w -= kLegGravity;
        // A height that is not a number never lies above the end: the arc ends there too.
        if (!(from.z > to.z)) {
            legs.AddTail(JumpLeg{to, kLegTicks});
            return;
        }
        legs.AddTail(JumpLeg{from, kLegTicks});
    }
}

// ---------------------------------------------------------------------------------------------
// The order

int32_t MWElementActorPC::ExecuteJumpOrder(MWOrder* order)
{
    MWSequenceElement* step = currentStep;
    auto* mount = step != nullptr ? dynamic_cast<MWElementActorHorse*>(step->target) : nullptr;
    if (newOrder != 0) {
        if (mount == nullptr || !CanActOnTarget(step, false)) return kStatusDone;
        mountTick = 0;
        mountPhase = 0;
        sprite->targetDirection = DirectionTo(sprite->groundPoint, mount->sprite->groundPoint);
    }
    if (mount == nullptr) return kStatusDone;
    mount->reservedRider = this;
    const int32_t status = DriveJump(order, *mount);
    switch (status) {
    case kStatusAtLoop: SetPostureAndState(8, 1); break;
    case kStatusStarted: SetPostureAndState(0, 1); break;
    case kStatusDone:
        horse = mount;
        mount->rider = this;
        if (mount->saddleElement != nullptr)
            sprite->depth = mount->saddleElement->sprite->depth + 0.001f;
        actionCode = kRiding;
        SetPostureAndState(1, 0);
        break;
    default: break;
    }
    return status;
}

void MWElementActorPC::StartHorseTakingRider(MWElementActorHorse& mount)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    auto* step = new MWSequenceElement;
    step->SetCodes(1, kHorseTakesRider, &mount, 0, 0, kFromCommand, 0);
    engine->sequenceManager.AddSingleStep(step);
}

void MWElementActorPC::AdvanceJumpFrame()
{
    const uint16_t count = sprite->GetRowFrameCount(sprite->currentRow);
    if (count != 0 && sprite->currentFrame + 1 < count) ++sprite->currentFrame;
    sprite->tick = 0;
}

void MWElementActorPC::FlyJumpTick()
{
    MWSprite& own = *sprite;
    own.worldPoint = own.worldPoint.Plus(own.velocity);
    own.validFlags = MWPositionInterface::kWorldValid;
    const uint16_t frame = own.currentFrame;
    own.SetAnimationRow(kJumpAnimation, own.direction);
    own.currentFrame = frame;
    own.Update();
    own.SetDepthNear(nullptr, true);
}

void MWElementActorPC::LandOnHorse(MWElementActorHorse& mount)
{
    mountPhase = 3;
    mountFrames[4] = kLandedTicks;
    mountPath.RemoveAll();
    MWSprite& own = *sprite;
    own.velocity = MWVector3D();
    own.direction = own.targetDirection = mount.sprite->direction;
    const uint16_t frame = own.currentFrame;
    own.SetAnimationRow(kJumpAnimation, own.direction);
    own.currentFrame = frame;
    own.motionArea = mount.sprite->motionArea;
    own.layer = mount.sprite->layer;
    if (MWElement* saddle = mount.saddleElement) {
        own.SetViewArea(saddle->sprite->viewArea);
        own.SetPosition(mount.sprite->groundPoint);
        own.Update();
        own.depth = saddle->sprite->depth + 0.001f;
    } else {
        own.SetPosition(mount.sprite->groundPoint);
        own.Update();
        own.SetDepthNear(&mount, false);
    }
}

int32_t MWElementActorPC::DriveJump(MWOrder* order, MWElementActorHorse& mount)
{
    if (mountTick == 0 && mountPhase != 0) TakeNextJumpLeg(mount);
    SavePreviousPosition();
    switch (mountPhase) {
    case 0: return JumpApproach(order, mount);
    case 1: return JumpRising(mount);
    case 2: return JumpFalling(mount);
    default:
        CountDown(mountFrames[4]);
        return sprite->PlayAnimation(order, kJumpAnimation, 0, false);
    }
}

// The next leg of the arc sets the velocity for its ticks; out of legs before the fall was
// over, the character lands at once.
void MWElementActorPC::TakeNextJumpLeg(MWElementActorHorse& mount)
{
    MWSprite& own = *sprite;
    if (!mountPath.IsEmpty()) {
        const JumpLeg leg = *mountPath.GetAt(0);
        mountPath.RemoveHead();
        const MWVector3D way = leg.point.Minus(own.worldPoint);
        const float ticks = static_cast<float>(leg.ticks);
        own.velocity =
            leg.ticks == 0 ? MWVector3D() : MWVector3D(way.x / ticks, way.y / ticks, way.z / ticks);
        mountTick = leg.ticks == 0 ? 0 : static_cast<uint16_t>(leg.ticks - 1);
    } else if (mountPhase != 3 && !(mountPhase == 2 && mountFrames[1] == 1)) {
        own.velocity = MWVector3D();
        StartHorseTakingRider(mount);
        AdvanceJumpFrame();
        AdvanceJumpFrame();
        if (mountPhase == 1) AdvanceJumpFrame();
        LandOnHorse(mount);
    }
}

// The run-up: the walk's own result is passed on until the take-off frame of the jump
// animation; then the arc from here to the saddle.
int32_t MWElementActorPC::JumpApproach(MWOrder* order, MWElementActorHorse& mount)
{
    MWSprite& own = *sprite;
    own.TurnStepFast();
    MWOrder* next = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    const int32_t status = own.PlayAnimationMoving(order, next, kJumpAnimation, 1, 0, false);
    if (status != MWSprite::kPlayLoopPoint) return status;
    mountPhase = 1;
    MWVector3D target = mount.sprite->worldPoint;
    target.z += kSaddleHeight;
    const float apex = order != nullptr ? order->position.z : target.z;
    const float rise = (apex - (own.worldPoint.z + target.z) * 0.5f) * 0.5f;
    MWVector3D velocity = ComputeJumpVelocity(target.Minus(own.worldPoint), rise, 1.0f);
    velocity.z *= 0.2f;
    BuildJumpArc(mountPath, own.worldPoint, target, velocity);
    CountJumpFrames();
    return kStatusAtLoop;
}

// The ticks of the rise (legs at least as high as the first) and of the fall, and the frame
// spacing of each.
void MWElementActorPC::CountJumpFrames()
{
    mountFrames = {};
    for (int32_t i = 0; i < static_cast<int32_t>(mountPath.GetCount()); ++i) {
        const JumpLeg& leg = *mountPath.GetAt(i);
        if (i == 0) {
            mountFrames[0] = leg.ticks;
            continue;
        }
        const uint16_t more = leg.ticks == 0 ? 0 : static_cast<uint16_t>(leg.ticks - 1);
        if (leg.point.z >= mountPath.GetAt(0)->point.z)
            mountFrames[0] = static_cast<uint16_t>(mountFrames[0] + more);
        else
            mountFrames[1] = static_cast<uint16_t>(mountFrames[1] + more);
    }
    mountFrames[2] = mountFrames[4] = static_cast<uint16_t>(mountFrames[0] / 3);
    mountFrames[3] = static_cast<uint16_t>(mountFrames[1] / 3);
}

int32_t MWElementActorPC::JumpRising(MWElementActorHorse& mount)
{
    sprite->TurnStep();
    CountDown(mountTick);
    CountDown(mountFrames[0]);
    CountDown(mountFrames[4]);
    if (mountFrames[0] == 0) {
        AdvanceJumpFrame();
        mountPhase = 2;
        mountFrames[4] = mountFrames[3];
        return kStatusAtLoop;
    }
    if (mountFrames[4] == 0 && mountFrames[0] > mountFrames[2]) {
        sprite->targetDirection = mount.sprite->direction;
        AdvanceJumpFrame();
        mountFrames[4] = mountFrames[2];
    }
    FlyJumpTick();
    return kStatusRunning;
}

int32_t MWElementActorPC::JumpFalling(MWElementActorHorse& mount)
{
    sprite->TurnStep();
    CountDown(mountTick);
    CountDown(mountFrames[1]);
    CountDown(mountFrames[4]);
    if (mountFrames[1] == 1) StartHorseTakingRider(mount);
    if (mountFrames[1] == 0) {
        LandOnHorse(mount);
        return kStatusRunning;
    }
    if (mountFrames[4] == 0 && mountFrames[1] >= mountFrames[3]) {
        AdvanceJumpFrame();
        mountFrames[4] = mountFrames[3];
    }
    FlyJumpTick();
    return kStatusRunning;
}
