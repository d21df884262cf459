/*
 * Moves a sprite while its animation plays, either over the ground toward an order's point or
 * through the air in a jump. On the ground, a new order first sets target, motion and avoidance;
 * each call then advances the animation, moves the body by the step of the frame reached and
 * decides whether the play has ended. A jump needs PrepareJump first, because it works out the
 * landing, the motion for one tick and the tick count that PlayJump uses up. In both, a move is
 * followed by Update, which comes before depth is taken from worldPoint.y.
 */
#include "Elements/MWSprite.h"

#include <algorithm>
#include <cmath>

#include "AI/MWOrder.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWLocation.h"
#include "Platform/Shell.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"
#include "World/MWSectorMotionArea.h"
#include "World/MWSectorRailroad.h"
#include "World/MWSightObstacle.h"

namespace {

constexpr char kSpriteMovingSource[] = "code/Game/Elements/MWSpriteMoving.cpp";

} // namespace

// ---------------------------------------------------------------------------------------------
// Moving plays and jumps.

namespace {

// The animation that shows a body blocked by a mobile element, by posture.
uint32_t BlockedAnimation(int32_t posture)
{
    switch (posture) {
    case 1: return 16;
    case 2: return 9;
    case 11: return 42;
    // Other postures show animation 0 when blocked.
    default: return 0;
    }
}

// Order code of a next order that gives no straight-line check.
constexpr int32_t kNoStraightCheckOrder = 215;
// Movement modes with rules of their own.
constexpr int32_t kMoveFixedStep = 3;
constexpr int32_t kMoveUntilEnded = 5;
constexpr int32_t kMoveDoubleTurn = 6;
constexpr int32_t kMoveNoAvoidanceA = 7;
constexpr int32_t kMoveNoAvoidanceB = 8;
// Ground marks appear on this projection value, every third step longer than 2.
constexpr int32_t kMarkedProjection = 5;
constexpr uint16_t kFootprintKind = 6;

} // namespace

// Plays one tick of a moving animation. The animation is stepped before the frame is read, so the
// distance is that of the frame just reached. A row that can't be played and a body that is stuck
// both give kPlayMissing.
int32_t MWSprite::PlayAnimationMoving(const MWOrder* order, const MWOrder* nextOrder,
                                      uint32_t animation, int32_t movementMode, int32_t stepMode,
                                      bool restart)
{
    if (!ResolvePlayableRow(animation)) return kPlayMissing;
    const uint16_t firstRow = firstRows[animation];
    int32_t result = kPlayRunning;
    // An order is set up once, when its id differs from lastOrderId. Later calls with the same
    // order, or with none, go on with the motion already set.
    if (order != nullptr && OrderId(*order) != lastOrderId) {
        result = StartMovingOrder(*order, nextOrder, animation, stepMode, restart);
        if (result == kPlayEnded) return result;
    }

    currentRow = static_cast<uint16_t>(firstRow + direction);
    SetAnimationMode(animation, stepMode);
    bool ended = StepAnimation(stepMode);

    const MWSpriteFrame* frame = GetFrame(currentRow, currentFrame);
    // A frame's whole step is covered on its tick 0, not spread over its duration: a step of 4
    // moves 4 once, then 0 on the frame's later ticks. kMoveFixedStep moves 5 on each call
    // instead.
    float h = tick == 0 && frame != nullptr ? static_cast<float>(frame->step) : 0.0f;
    if (movementMode == kMoveFixedStep) h = 5.0f;
    const bool stepped = h != 0.0f || movementMode == kMoveFixedStep;
    if (stepped && !MoveOneStep(order, animation, movementMode, stepMode, h, ended))
        return kPlayMissing;

    // The call that starts an order keeps kPlayStarted even when it lands on the loop point.
    if (currentFrame == loopFrame && tick == loopTick && result != kPlayStarted)
        result = kPlayLoopPoint;
    return FinishMovingStep(movementMode, stepped, ended, result);
}

int32_t MWSprite::StartMovingOrder(const MWOrder& order, const MWOrder* nextOrder,
                                   uint32_t animation, int32_t stepMode, bool restart)
{
    SetLoopPoint(animation);
    if (restart) {
        currentFrame = 0;
        tick = 0xFFFF;
    }
    // A body exactly on the order's point ends at once. lastOrderId is not yet changed here, so
    // passing the same order again comes back to this test.
    if (groundPoint.x == order.point.x && groundPoint.y == order.point.y) {
        currentRow = static_cast<uint16_t>(firstRows[animation] + direction);
        SetAnimationMode(animation, stepMode);
        ReleaseCurrentRow();
        return kPlayEnded;
    }
    lastOrderId = OrderId(order);
    targetPoint = order.point;
    motionFlags = 0;
    backwards = order.MovesBackwards() ? 1 : 0;
    arrivalDistance = order.ArrivalDistance();
    followedElement = order.FollowedElement();
    UpdateMotionVector(order.SetsTargetDirection());
    ResetProgress();
    SetAvoiding(false);
    straightLineCheck = 0;
    // waypointPoint is written only together with the flag; while straightLineCheck is 0 it still
    // holds the point of some earlier order.
    if (nextOrder != nullptr && nextOrder->kind != kNoStraightCheckOrder) {
        straightLineCheck = 1;
        waypointPoint = nextOrder->point;
    }
    return kPlayStarted;
}

// Returns false only when the body is stuck. `ended` comes in from the caller's animation step and
// can only turn from false to true here.
bool MWSprite::MoveOneStep(const MWOrder* order, uint32_t animation, int32_t movementMode,
                           int32_t stepMode, float h, bool& ended)
{
    // A body still turning takes a shorter step (a double turn a longer one).
    if (direction != targetDirection) {
        if (movementMode == kMoveDoubleTurn) {
            h *= 2.0f;
            // StepAnimation stands first so that it runs even when `ended` is already true;
            // swapped, the second animation step would be skipped.
            ended = StepAnimation(stepMode) || ended;
        } else {
            h *= 0.6f;
        }
        // Keeps short steps from getting too small while turning: a step of 1 becomes 0.6 and is
        // raised to 0.7, while a step of 5 becomes 3 and stays.
        h = std::max(h, 0.7f);
    }
    const bool avoidanceAllowed = order == nullptr || order->AllowsAvoidance();
    if (avoidanceEnabled != 0 && avoidanceAllowed && movementMode != kMoveNoAvoidanceA &&
        movementMode != kMoveNoAvoidanceB) {
        bool blocked = false;
        StepWithAvoidance(h, blocked);
        if (blocked) ShowBlocked(animation, stepMode);
        if (IsStuck()) {
            Update();
            ReportMessage(1, kSpriteMovingSource, __LINE__,
                          "Caramba ! Anticollision error : Blocked (%f,%f) !",
                          static_cast<double>(groundPoint.x), static_cast<double>(groundPoint.y));
            return false;
        }
    } else {
        worldPoint = worldPoint.Plus(
            MWVector3D(h * worldMotionVector.x, h * worldMotionVector.y, h * worldMotionVector.z));
        // Only the world point was moved, so its bit alone is left set before Update runs.
        validFlags = kWorldValid;
    }
    Update();
    depth = worldPoint.y;
    const MWSpriteFrame* shown = GetFrame(currentRow, currentFrame);
    SetVelocity(h, static_cast<float>(shown ? shown->duration : 0) + 1.0f);
    // The length tested is the one after the turning factor: a frame step of 3 counts when walking
    // straight, but not at 1.8 while turning. Steps that don't qualify leave the counter as it is.
    if (projectionValue == kMarkedProjection && h > 2.0f && ++stepCounter >= 3) {
        stepCounter = 0;
        if (MWEngine* engine = MWEngine::Instance())
            engine->titBits.Add(worldPoint, layer, kFootprintKind, nullptr, 0, nullptr, false,
                                displayLayer);
    }
    return true;
}

// Chooses how a play ends. kMoveUntilEnded goes by the animation's end alone; the other modes go
// by arrival, tested only on calls that moved the body.
int32_t MWSprite::FinishMovingStep(int32_t movementMode, bool stepped, bool ended, int32_t result)
{
    if (movementMode == kMoveUntilEnded) {
        if (ended) {
            Update();
            depth = worldPoint.y;
            ReleaseCurrentRow();
            return kPlayEnded;
        }
        // Arriving early doesn't end this mode: the screen motion is set to zero and marked as the
        // valid one, and the animation plays on.
        if (HasArrived()) {
            screenMotionVector = VCGeoVector2D();
            motionFlags = kScreenMotionValid;
        }
        Update();
        return result;
    }
    if (stepped && HasArrived()) {
        // The body is put exactly on the target only when it isn't avoiding and the order asked
        // for no arrival distance; otherwise it ends where it stands.
        if (avoiding == 0 && arrivalDistance == 0.0f) {
            SetPosition(targetPoint);
            Update();
            depth = worldPoint.y;
        }
        ReleaseCurrentRow();
        return kPlayEnded;
    }
    Update();
    return result;
}

// Shows the blocked animation in place of the walk for this step, then restores the walk's
// animation mode. A blocker on a railroad first pushes the body 2 side vectors away.
void MWSprite::ShowBlocked(uint32_t animation, int32_t stepMode)
{
    MWElement* blocker = blockingElement;
    if (blocker != nullptr && (blocker->kind & 3) == 2) {
        const auto* mobile = static_cast<const MWElementMobile*>(blocker);
        if (const MWSectorRailroad* railroad = mobile->railroad) {
            // Step off the track, to the side of the body.
            const VCGeoVector2D reference = blocker->GetReferencePoint();
            const float offsetX = groundPoint.x - reference.x;
            const float offsetY = groundPoint.y - reference.y;
            // The sign of the cross product tells the side. With track direction (1,0) and offset
            // (0,3) it is 3, so the factor is +2; a body exactly on the line gets -2.
            const float cross =
                railroad->trackDirection.x * offsetY - railroad->trackDirection.y * offsetX;
            const float sign = cross > 0.0f ? 2.0f : -2.0f;
            SetPosition(VCGeoPoint2D(groundPoint.x + sign * railroad->sideVector.x,
                                     groundPoint.y + sign * railroad->sideVector.y));
            Update();
        }
    }
    const uint32_t blockedAnimation = BlockedAnimation(posture);
    SetAnimationMode(blockedAnimation, stepMode);
    PlayAnimation(nullptr, blockedAnimation, 10, false);
    SetAnimationMode(animation, stepMode);
}

void MWSprite::PrepareJump(uint32_t animation, const MWLocation& target,
                           const VCGeoVector2D& offset, const VCGeoBoundingBox2D& bodyBox)
{
    (void)animation;
    // The jump is planned from the target location, not from the sprite's own place; `offset`
    // leads from there to the wished landing.
    const VCGeoPoint2D from(target.x, target.y);
    const auto at = [&](float share) {
        return VCGeoPoint2D(from.x + share * offset.x, from.y + share * offset.y);
    };
    const auto reachable = [&](const VCGeoPoint2D& point) {
        return grid != nullptr && grid->IsPlaceReachable(from, point, target.layer, bodyBox);
    };
    // Tries the full offset, then half, refined to three quarters if possible, then a quarter. For
    // an offset of (40,0) that is 40, 20 with 30, then 10. If none is reachable, or there is no
    // grid, the landing is the target itself.
    VCGeoPoint2D landing = from;
    if (reachable(at(1.0f))) {
        landing = at(1.0f);
    } else if (reachable(at(0.5f))) {
        landing = reachable(at(0.75f)) ? at(0.75f) : at(0.5f);
    } else if (reachable(at(0.25f))) {
        landing = at(0.25f);
    }
    if (target.area != nullptr && !target.area->Contains(landing)) landing = from;

    MWSightObstacle* obstacle = nullptr;
    if (target.area != nullptr && (target.area->kindBits & MWSector::kKindWalkable) != 0)
        obstacle = static_cast<MWSectorMotionArea*>(target.area)->FindObstacleAt(landing);
    float landingZ = 0.0f;
    if (obstacle != nullptr) {
        // With HeightAt giving 10 and plane.b at 0.5 the height is 20. A plane.b of 1 would divide
        // by zero, so the plain height is used.
        const MWTriangle3D& plane = obstacle->topTriangle;
        // The height of the plane where ground point and height agree (as the position does).
        landingZ = plane.b == 1.0f ? plane.HeightAt(landing.x, landing.y)
                                   : plane.HeightAt(landing.x, landing.y) / (1.0f - plane.b);
    }
    // The body keeps its world point while it flies; only the plane under it changes.
    UpdateWorld();
    const MWVector3D start = worldPoint;
    SetViewArea(obstacle);
    worldPoint = start;
    validFlags = kWorldValid;

    // One tick for each 4 units of fall, rounded toward zero: a fall of 43 gives 10 ticks of 4.3
    // each. NaN counts as 0, and the range is held to 16 bits before the cast.
    const float ticks = std::trunc((start.z - landingZ) * 0.25f);
    const int16_t n = !(ticks == ticks)    ? 0
                      : ticks >= 32767.0f  ? 32767
                      : ticks <= -32768.0f ? -32768
                                           : static_cast<int16_t>(ticks);
    jumpTicks = static_cast<uint16_t>(n);
    const MWVector3D landingPoint(landing.x, landing.y + landingZ, landingZ);
    // A count of 0 would divide by zero, so the whole way is then put into one tick.
    const float divisor = n == 0 ? 1.0f : static_cast<float>(n);
    const MWVector3D way = landingPoint.Minus(start);
    worldMotionVector = MWVector3D(way.x / divisor, way.y / divisor, way.z / divisor);
    destinationWorldPoint = landingPoint;
    destinationLayer = target.layer;
    destinationArea = target.area;
}

// Plays one tick of a jump set up by PrepareJump. A missing animation returns before the body
// moves or a tick is counted.
int32_t MWSprite::PlayJump(const MWOrder* order, uint32_t animation, int32_t stepMode,
                           bool countTicks, bool restart)
{
    int32_t result = PlayAnimation(order, animation, stepMode, restart);
    if (result == kPlayMissing) return result;
    worldPoint = worldPoint.Plus(worldMotionVector);
    validFlags = kWorldValid;
    Update();
    depth = worldPoint.y;
    if (countTicks) {
        const int16_t left = static_cast<int16_t>(static_cast<int16_t>(jumpTicks) - 1);
        jumpTicks = static_cast<uint16_t>(left);
        // Running out of ticks overrides the animation's result, even kPlayStarted. A count of 1
        // therefore ends on its first call, and avoidance is switched on again rather than off.
        if (left < 1) result = kPlayEnded;
    }
    if (result == kPlayStarted) {
        avoidanceEnabled = 0;
        avoiding = 0;
        straightLineCheck = 0;
    } else if (result == kPlayEnded) {
        ReleaseCurrentRow();
        avoidanceEnabled = 1;
        // The stored landing replaces the summed position, so rounding or an early animation end
        // can't leave the body beside it. Layer and area change with it, before Update and
        // ComputeDisplayLayer run.
        worldPoint = destinationWorldPoint;
        layer = destinationLayer;
        motionArea = destinationArea;
        validFlags = kWorldValid;
        Update();
        ComputeDisplayLayer(1);
        depth = worldPoint.y;
    }
    return result;
}
