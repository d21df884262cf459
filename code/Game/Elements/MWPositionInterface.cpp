/*
 * Keeps a place in three linked forms (world point, ground point, top-left corner) and moves it
 * step by step towards a target, round obstacles. A setter writes one form and marks the others
 * stale in validFlags; the Update methods then derive them, with the ground point as the link
 * between the other two. The motion vectors work alike through motionFlags and UpdateMotionVector.
 * StepWithAvoidance gathers bodies and level obstacles, bends the step round them and switches
 * avoiding on or off; the stuck count and radius it changes feed HasArrived. Each write of the
 * ground point is reported to MWElementCells, which the search for near bodies relies on.
 */
#include "Elements/MWPositionInterface.h"

#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElement.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementCells.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Geometry/MWTriangle3D.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWLine.h"
#include "World/MWPoint.h"
#include "World/MWRepulsiveLine.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSector.h"
#include "World/MWSectorMaterial.h"
#include "World/MWSightObstacle.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr const char* kPositionInterfaceSource = "code/Game/Elements/MWPositionInterface.cpp";
// Half the side of the box in which a step counts as no progress.
constexpr float kProgressHalfSide = 0.49f;
// Taken off the avoidance radius at each stuck step, so that a body that cannot get on tries with
// ever smaller distances. Shrinking stops once the radius is no longer above kSmallestRadius;
// progress restores the default.
constexpr float kRadiusShrink = 0.2f;
constexpr float kSmallestRadius = 1.0f;
// Margin of the arrival test of an avoiding move that got stuck.
constexpr float kStuckArrivalMargin = 10.0f;

// z of the world point over a ground point on the plane a·x + b·y + c, where y includes z: the
// solution of z = a·x + b·(gy + z) + c. A plane with b = 1 has none; its points are taken at
// the height of the plane under the ground point instead of an infinite one.
float HeightOverGround(const MWTriangle3D& plane, float x, float groundY, float c)
{
    const float denominator = 1.0f - plane.b;
    if (denominator == 0.0f) return plane.a * x + plane.b * groundY + c;
    // With a = 0, b = 0.5, c = 10 and a ground y of 100 this gives (50 + 10) / 0.5 = 120. The
    // check: world y is then 220, and 0.5 × 220 + 10 is 120 again.
    return (plane.a * x + plane.b * groundY + c) / denominator;
}

bool IsHorse(const MWElement* element) { return element != nullptr && element->kind == 0x103; }

} // namespace

MWPositionInterface::MWPositionInterface() = default;

// ---------------------------------------------------------------------------------------------
// The three forms

void MWPositionInterface::WorldFromGround()
{
    // Needs a valid ground point. World y carries the height on top of the ground y: ground (50,
    // 100) at height 20 becomes world (50, 120, 20). Without a view area plane the height is 0.
    worldPoint.x = groundPoint.x;
    if (viewAreaPlane != nullptr) {
        worldPoint.z =
            HeightOverGround(*viewAreaPlane, groundPoint.x, groundPoint.y, viewAreaPlane->c);
        worldPoint.y = groundPoint.y + worldPoint.z;
    } else {
        worldPoint.z = 0.0f;
        worldPoint.y = groundPoint.y;
    }
}

void MWPositionInterface::GroundFromWorld()
{
    // The inverse of WorldFromGround: world (50, 120, 20) gives ground (50, 100). It needs no
    // plane, since the height is already part of the world point.
    groundPoint = VCGeoPoint2D(worldPoint.x, worldPoint.y - worldPoint.z);
    MWElementCells::NoteMoved(this);
}

void MWPositionInterface::TopLeftFromGround()
{
    // The corner is rounded down to whole pixels, so the way back loses the fraction: ground x
    // 100.7 with a hot point of 20 gives a corner at 80, and GroundFromTopLeft makes 100 of it.
    topLeft = VCGeoPoint2D(std::floor(groundPoint.x - hotPoint.x),
                           std::floor(groundPoint.y - hotPoint.y));
}

void MWPositionInterface::GroundFromTopLeft()
{
    groundPoint = topLeft.Plus(hotPoint);
    MWElementCells::NoteMoved(this);
}

VCGeoBoundingBox2D MWPositionInterface::PlacedBox(int32_t postureValue,
                                                  const VCGeoPoint2D& at) const
{
    const VCGeoBoundingBox2D box = GetPostureRect(postureValue);
    // An invalid box is handed on unmoved, so that callers can still recognise it with IsValid.
    return box.IsValid() ? box.Plus(at) : box;
}

void MWPositionInterface::Update()
{
    if (validFlags == kAllValid) return;
    // The first valid form in the order world, ground, top-left rules and overwrites the other
    // two. Whoever writes a form must therefore clear the bits of the forms that no longer match
    // it, or the new value is lost here.
    if (validFlags & kWorldValid) {
        GroundFromWorld();
        PlaceBox();
        TopLeftFromGround();
    } else if (validFlags & kGroundValid) {
        TopLeftFromGround();
        WorldFromGround();
    } else if (validFlags & kTopLeftValid) {
        GroundFromTopLeft();
        PlaceBox();
        WorldFromGround();
    }
    validFlags = kAllValid;
}

void MWPositionInterface::UpdateWorld()
{
    if (validFlags & kWorldValid) return;
    if (validFlags & kGroundValid) {
        WorldFromGround();
        // Adds just the world bit, because the top-left corner may still be stale on this path.
        // The path from the corner below goes through all three forms and can mark them all valid.
        validFlags |= kWorldValid;
        return;
    }
    if (validFlags & kTopLeftValid) {
        GroundFromTopLeft();
        PlaceBox();
        WorldFromGround();
        validFlags = kAllValid;
    }
}

void MWPositionInterface::UpdateAnchor()
{
    // Brings the ground point up to date for callers that need no more than that. The corner is
    // preferred as the source, and the world point is taken when the corner is stale. PlaceBox has
    // to follow, after the ground point has its new value.
    if (validFlags & kGroundValid) return;
    if (validFlags & kTopLeftValid)
        GroundFromTopLeft();
    else
        GroundFromWorld();
    PlaceBox();
    validFlags |= kGroundValid;
}

void MWPositionInterface::UpdateTopLeft()
{
    if (validFlags & kTopLeftValid) return;
    if (validFlags & kGroundValid) {
        TopLeftFromGround();
        validFlags |= kTopLeftValid;
        return;
    }
    // Reached with neither corner nor ground point valid, so the world point is the source. The
    // ground point must come first, because the corner is derived from it.
    GroundFromWorld();
    PlaceBox();
    TopLeftFromGround();
    validFlags = kAllValid;
}

// ---------------------------------------------------------------------------------------------
// Placement and postures

void MWPositionInterface::SetPosition(const VCGeoPoint2D& point)
{
    groundPoint = point;
    MWElementCells::NoteMoved(this);
    PlaceBox();
    // Drops the world and top-left bits: both forms still describe the old place until an Update
    // method derives them again.
    validFlags = kGroundValid;
}

void MWPositionInterface::SetLocation(const MWLocation& location)
{
    // Point, area and layer change together, because the search for near bodies compares layer and
    // motion area as well as the position. A location with the old area would make the mover miss
    // the bodies around it.
    groundPoint = location.GetPoint();
    MWElementCells::NoteMoved(this);
    motionArea = location.area;
    layer = location.layer;
    validFlags = kGroundValid;
}

void MWPositionInterface::GetLocation(MWLocation& location) const
{
    // Copies the ground point as it is stored. After a change to the world point or the corner,
    // UpdateAnchor has to run first.
    location.x = groundPoint.x;
    location.y = groundPoint.y;
    location.area = motionArea;
    location.layer = layer;
}

void MWPositionInterface::SetTopLeft(const VCGeoPoint2D& point)
{
    // Rounded down like the result of TopLeftFromGround. The ground point stays untouched here, so
    // MWElementCells hears of the move when an Update method derives it.
    topLeft = VCGeoPoint2D(std::floor(point.x), std::floor(point.y));
    validFlags = kTopLeftValid;
}

void MWPositionInterface::SetPosture(int32_t newPosture)
{
    previousPosture = posture;
    posture = newPosture;
    // Cleared before the box is placed, because GetPostureRect gives a lying or dead body the
    // standing box while upright is set.
    upright = 0;
    PlaceBox();
}

VCGeoBoundingBox2D MWPositionInterface::GetPostureRect(int32_t postureValue) const
{
    switch (postureValue) {
    case kPostureLying:
    case kPostureDead: return upright != 0 ? standingBox : lyingBox;
    case kPostureLyingNoPathBox: return lyingBox;
    default: break;
    }
    // Postures outside 0 to 14, negative ones from a damaged save too, have no body.
    if (postureValue < 0 || postureValue > kPostureDead) return VCGeoBoundingBox2D(0, 0, 0, 0);
    return standingBox;
}

uint16_t MWPositionInterface::GetPathBoxIndex(int32_t postureValue) const
{
    // Follows the choice of GetPostureRect, so that index and body rectangle belong together. The
    // exceptions are kPostureLyingNoPathBox and kPostureHeld, which give 0 whatever their
    // rectangle is; postures out of range give 0 as well.
    switch (postureValue) {
    case kPostureLying:
    case kPostureDead: return upright != 0 ? standingBoxIndex : lyingBoxIndex;
    case kPostureLyingNoPathBox:
    case kPostureHeld: return 0;
    default: break;
    }
    if (postureValue < 0 || postureValue > kPostureDead) return 0;
    return standingBoxIndex;
}

void MWPositionInterface::SetViewArea(MWSightObstacle* obstacle)
{
    viewArea = obstacle;
    // Points into the obstacle, so the obstacle must live until another view area is set. A new
    // plane changes the heights, which is why the world point and world motion become stale below
    // while the ground and screen forms keep their bits.
    viewAreaPlane = obstacle != nullptr ? &obstacle->topTriangle : nullptr;
    validFlags &= ~kWorldValid;
    motionFlags &= ~kWorldMotionValid;
}

void MWPositionInterface::SetViewAreaAndProjection(MWSightObstacle* obstacle)
{
    SetViewArea(obstacle);
    if (obstacle != nullptr) {
        projectionValue = static_cast<int32_t>(obstacle->kindValue);
        return;
    }
    // Without an obstacle the value comes from the ground: the material code of the first gathered
    // sector that contains the point, or 0 when there is no grid, no cell or no such sector. The
    // ground point and layer must be current.
    projectionValue = 0;
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (grid == nullptr) return;
    const int cell = grid->GetCellIndex(groundPoint, layer);
    if (cell < 0) return;
    CursorList<MWSector*> sectors;
    grid->GatherCellSectors(sectors, cell, MWSector::kKindMaterial);
    for (int32_t i = 0; i < static_cast<int32_t>(sectors.GetCount()); ++i) {
        const MWSector* sector = *sectors.GetAt(i);
        // The box is a quick rejection before the exact test of the sector's shape.
        if (!sector->box.Contains(groundPoint) || !sector->Contains(groundPoint)) continue;
        // The downcast relies on the gathering above having asked for kKindMaterial.
        projectionValue =
            static_cast<int32_t>(static_cast<const MWSectorMaterial*>(sector)->materialCode);
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Turning

void MWPositionInterface::StepTowardsTarget(uint16_t d, bool withBias)
{
    if (!withBias) {
        // d is the way left to turn, 1 to 15 sixteenths. Below 8 the direction goes up by one,
        // otherwise down by one, written as plus 15 to stay unsigned: from 0 with d = 15 the
        // result is 15. An exact half turn, d = 8, goes down.
        direction = static_cast<uint16_t>((direction + (d < 8 ? 1 : 15)) & 15);
        return;
    }
    if (d < 8) {
        // The bias damps turning while avoiding, so that a target direction that flips from side
        // to side does not make the body jitter. From 0, two calls raise it to 2 and the third
        // turns; later calls to the same side turn at once. After a change of side, the first call
        // resets it to 0 and the counting starts again.
        if (turnBias >= 2)
            direction = static_cast<uint16_t>((direction + 1) & 15);
        else if (turnBias < 0)
            turnBias = 0;
        else
            ++turnBias;
    } else {
        if (turnBias <= -2)
            direction = static_cast<uint16_t>((direction + 15) & 15);
        else if (turnBias > 0)
            turnBias = 0;
        else
            --turnBias;
    }
}

bool MWPositionInterface::TurnStep()
{
    // The mask wraps the difference: from 14 to 2 it is -12 & 15 = 4, so the turn goes up through
    // 0. False means the direction already matches; true is also returned when the bias held the
    // turn back.
    const uint16_t d = static_cast<uint16_t>((targetDirection - direction) & 15);
    if (d == 0) return false;
    StepTowardsTarget(d, avoiding != 0);
    return true;
}

bool MWPositionInterface::TurnStepFast()
{
    const uint16_t d = static_cast<uint16_t>((targetDirection - direction) & 15);
    if (d == 0) return false;
    // Turns by two sixteenths, but by one when just one is left, so as not to swing past the
    // target: from 0 to 5 it goes 2, 4, 5. The bias plays no part here.
    if (d == 1 || d == 15)
        direction = targetDirection & 15;
    else if (d < 8)
        direction = static_cast<uint16_t>((direction + 2) & 15);
    else
        direction = static_cast<uint16_t>((direction + 14) & 15);
    return true;
}

bool MWPositionInterface::TurnStepDelayed(uint8_t delay)
{
    // Waiting calls also return true, so the caller keeps calling. With a delay of 3, one turning
    // step is followed by three calls that just count down.
    if (turnDelay > 0) {
        --turnDelay;
        return true;
    }
    const uint16_t d = static_cast<uint16_t>((targetDirection - direction) & 15);
    if (d == 0) return false;
    turnDelay = delay;
    StepTowardsTarget(d, avoiding != 0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Motion

void MWPositionInterface::UpdateMotionVector(bool setTargetDirection)
{
    if (motionFlags == kMotionSettled) return;
    const auto worldFromScreen = [this] {
        worldMotionVector.x = screenMotionVector.x;
        // A motion vector is the difference of two points, in which the plane's constant cancels
        // out; that is why 0 is passed for c.
        if (viewAreaPlane != nullptr) {
            worldMotionVector.z =
                HeightOverGround(*viewAreaPlane, screenMotionVector.x, screenMotionVector.y, 0.0f);
            worldMotionVector.y = screenMotionVector.y + worldMotionVector.z;
        } else {
            worldMotionVector.z = 0.0f;
            worldMotionVector.y = screenMotionVector.y;
        }
    };
    if (motionFlags & kWorldMotionValid) {
        // A valid world vector rules over the screen vector. With neither bit set, the last branch
        // aims afresh from the ground point at the target, which is what callers get by setting
        // motionFlags to 0.
        screenMotionVector =
            VCGeoVector2D(worldMotionVector.x, worldMotionVector.y - worldMotionVector.z);
    } else if (motionFlags & kScreenMotionValid) {
        worldFromScreen();
    } else {
        screenMotionVector = targetPoint.VectorFrom(groundPoint);
        // With the target on the ground point there is nothing to normalise: the screen vector is
        // zero, and the world vector keeps its earlier value, from which the heading below is then
        // taken.
        if (!screenMotionVector.IsZero()) {
            screenMotionVector.Normalize();
            worldFromScreen();
        }
    }
    if (setTargetDirection) {
        const VCGeoVector2D heading(worldMotionVector.x, worldMotionVector.y);
        const int compass = heading.GetDirection16(1.0f);
        // Walking backwards faces the opposite way, half the compass of 16 further: 3 becomes 11,
        // and 12 becomes 20 & 15 = 4.
        targetDirection = static_cast<uint16_t>((compass + (backwards != 0 ? 8 : 0)) & 15);
    }
    motionFlags = kMotionSettled;
}

void MWPositionInterface::SetVelocity(float stepLength, float frameCount)
{
    // Spreads one step evenly over its frames: 0.6 × 10 / 5 gives 1.2 per frame. The world motion
    // vector must be settled before, and frameCount must not be zero.
    velocity.x = worldMotionVector.x * stepLength / frameCount;
    velocity.y = worldMotionVector.y * stepLength / frameCount;
    velocity.z = worldMotionVector.z * stepLength / frameCount;
}

bool MWPositionInterface::HasArrived() const
{
    const VCGeoVector2D remaining = targetPoint.VectorFrom(groundPoint);
    // Measures the way left along the motion, not the straight distance. With motion (1, 0) and
    // (3, 4) left, the product is 3. Past the target it turns negative, so an overshoot counts as
    // arrival too.
    const bool alongMotion = screenMotionVector.Dot(remaining) <= arrivalDistance;
    if (avoiding == 0) return alongMotion;
    // With this check on, an avoiding move is done as soon as the body has a clear straight way to
    // waypointPoint; the distance to the target does not matter. Without a grid it never reports
    // arrival here.
    if (straightLineCheck != 0) {
        const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
        if (grid == nullptr) return false;
        const VCGeoBoundingBox2D body = GetCurrentPosturePosition();
        const VCGeoPoint2D half = body.IsValid() ? VCGeoPoint2D((body.max.x - body.min.x) / 2.0f,
                                                                (body.max.y - body.min.y) / 2.0f)
                                                 : VCGeoPoint2D();
        return grid->CanMoveStraight(groundPoint, waypointPoint, layer, half);
    }
    if (stuckCount == 0) return alongMotion;
    const float m = remaining.MaxNorm();
    // A stuck mover that follows someone may stop beside them: with radii of 8 and 12 the limit is
    // 8 + 12 + 10 = 30. For a horse, or with nobody followed, the plain margin of 10 holds.
    if (followedElement != nullptr && !IsHorse(followedElement) &&
        m < radius + followedElement->GetAvoidanceRadius() + kStuckArrivalMargin)
        return true;
    return m < kStuckArrivalMargin;
}

bool MWPositionInterface::NoteProgress(const VCGeoPoint2D& point)
{
    // The box stays where the last progress was made, so slow creeping adds up: a point 0.4 away
    // counts as stuck, one 0.6 away starts a new box. A cleared box is not valid, so the first
    // point after ResetProgress counts as progress.
    if (progressBox.IsValid() && progressBox.Contains(point)) {
        ++stuckCount;
        if (radius > kSmallestRadius) radius -= kRadiusShrink;
        return false;
    }
    progressBox = VCGeoBoundingBox2D(point.x - kProgressHalfSide, point.y - kProgressHalfSide,
                                     point.x + kProgressHalfSide, point.y + kProgressHalfSide);
    stuckCount = 0;
    radius = defaultRadius;
    return true;
}

void MWPositionInterface::ResetProgress()
{
    progressBox.Clear();
    stuckCount = 0;
    radius = defaultRadius;
}

// ---------------------------------------------------------------------------------------------
// Saves

namespace {

constexpr uint16_t kNoReference = 0xFFFF;

// A reference that cannot be resolved without the level's grid: written as none, read as none.
bool TransferNone(VCFile& file)
{
    // Moves the same two bytes in both directions, so that the fields after the reference stay in
    // step. When reading, the value found is dropped.
    uint16_t none = kNoReference;
    return file.Serialize(&none, sizeof none) >= 0;
}

void TransferSector(VCFile& file, MWFastFindGrid* grid, MWSector*& sector)
{
    if (grid != nullptr) {
        // A failed read must not leave the pointer as it was before loading, so it becomes null.
        // When writing, the live pointer is kept.
        if (!grid->SerializeSectorRef(file, sector)) sector = file.IsReading() ? nullptr : sector;
        return;
    }
    TransferNone(file);
    if (file.IsReading()) sector = nullptr;
}

} // namespace

bool MWPositionInterface::Serialize(VCFile& file)
{
    MWSaveRecord record(file, kPositionInterfaceSource);
    // The same calls read and write, so their order and the field types are the save layout.
    // Moving a field here changes what older saves are read as.
    record.Field(validFlags).Field(motionFlags).Field(projectionValue);
    record.Field(posture).Field(previousPosture).Field(direction).Field(targetDirection);
    record.Field(turnDelay).Field(layer).Field(destinationLayer).Field(arrivalDistance);
    record.Field(spareByte).Field(avoidanceEnabled).Field(straightLineCheck).Field(avoiding);
    record.Field(turnBias).Field(transitSide).Field(backwards).Field(stuckCount).Field(radius);
    record.Field(upright);
    // Stops before the references: once the plain fields have failed, the position in the file can
    // no longer be relied on.
    if (!record.Ok()) return false;
    const bool reading = file.IsReading();
    if (reading) {
        // Directions index the sprite's rows: keep a damaged save inside the compass.
        direction &= 15;
        targetDirection &= 15;
    }

    // References report their own failures; an unknown one reads as none.
    MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    TransferSector(file, grid, motionArea);
    TransferSector(file, grid, destinationArea);
    if (grid != nullptr) {
        if (!grid->SerializeDoorRef(file, transitConnection) && reading)
            transitConnection = nullptr;
        if (!grid->SerializeSightObstacleRef(file, viewArea) && reading) viewArea = nullptr;
    } else {
        // Two empty references stand in for the door and the obstacle, so that the layout is the
        // same with and without a grid.
        TransferNone(file);
        TransferNone(file);
        if (reading) {
            transitConnection = nullptr;
            viewArea = nullptr;
        }
    }
    if (!SerializeElementRef(file, followedElement) && reading) followedElement = nullptr;
    // The plane is not saved. It points into the obstacle and is set again from the reference just
    // read.
    if (reading) viewAreaPlane = viewArea != nullptr ? &viewArea->topTriangle : nullptr;

    for (MWVector3D* v : {&worldPoint}) record.Field(v->x).Field(v->y).Field(v->z);
    for (VCGeoPoint2D* p : {&groundPoint, &topLeft}) record.Field(p->x).Field(p->y);
    // Reading has overwritten the ground point directly, without a setter, so the cells must be
    // told here.
    if (reading) MWElementCells::NoteMoved(this);
    record.Field(previousWorldPoint.x).Field(previousWorldPoint.y).Field(previousWorldPoint.z);
    for (VCGeoPoint2D* p : {&previousGroundPoint, &sparePoint, &targetPoint, &waypointPoint})
        record.Field(p->x).Field(p->y);
    for (MWVector3D* v : {&destinationWorldPoint, &worldMotionVector})
        record.Field(v->x).Field(v->y).Field(v->z);
    // The cast gives both entries the same pointer type, which the braced list needs for its
    // element type to be deduced.
    for (VCGeoPoint2D* p : {static_cast<VCGeoPoint2D*>(&screenMotionVector), &sparePoint2})
        record.Field(p->x).Field(p->y);
    record.Field(velocity.x).Field(velocity.y).Field(velocity.z);
    for (VCGeoBoundingBox2D* box : {&boundingBox, &progressBox})
        record.Field(box->min.x).Field(box->min.y).Field(box->max.x).Field(box->max.y);
    return record.EndWithMarker();
}

// ---------------------------------------------------------------------------------------------
// Avoidance

namespace {

// The search box reaches this far beyond the body's radius around the step point.
constexpr float kSearchMargin = 30.0f;
// An actor counts as near only this far ahead along the motion.
constexpr float kNearAhead = 5.0f;
// How far ahead the walk over the element list fetches elements, and their sprites.
constexpr size_t kElementAhead = 16;
// Shorter than kElementAhead, because the sprite's address is read from the element: eight rounds
// earlier that element was itself requested.
constexpr size_t kSpriteAhead = 8;
// Humans whose current step has at least this priority are asked to step aside.
constexpr uint16_t kStepAsidePriority = 8;
constexpr uint16_t kStepAsideIndex = 1;

// Pairs an obstacle with its clearance, so that sorting compares stored numbers instead of working
// them out at each comparison.
struct RankedPoint {
    MWRepulsivePoint* point;
    float clearance;
};
struct RankedLine {
    MWRepulsiveLine* line;
    float clearance;
};

VCGeoBoundingBox2D BoxAround(const VCGeoPoint2D& centre, float half)
{
    return {centre.x - half, centre.y - half, centre.x + half, centre.y + half};
}

// An invalid body box gives zero extents: the grid tests then treat the body as a point.
VCGeoPoint2D HalfExtents(const VCGeoBoundingBox2D& body)
{
    if (!body.IsValid()) return {};
    return {(body.max.x - body.min.x) / 2.0f, (body.max.y - body.min.y) / 2.0f};
}

// Copies the pointers, not the items. RankObstacles can thus filter and sort apart from the list
// and refill it through FromVector.
template <typename T>
std::vector<T*> ToVector(CursorList<T*>& list)
{
    std::vector<T*> out;
    out.reserve(list.GetCount());
    for (int32_t i = 0; i < static_cast<int32_t>(list.GetCount()); ++i)
        out.push_back(*list.GetAt(i));
    return out;
}

template <typename T>
void FromVector(CursorList<T*>& list, const std::vector<T*>& items)
{
    list.RemoveAll();
    for (T* item : items) list.AddTail(item);
}

// Integer part of a float, with defined results for NaN (0) and values past the 32-bit range.
int32_t TruncateToInt(float value)
{
    // NaN is the one value that differs from itself. The range tests must come before the cast,
    // whose result is undefined for a value that does not fit.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

} // namespace

float MWPositionInterface::PointClearance(const MWRepulsivePoint& point,
                                          const VCGeoPoint2D& step) const
{
    VCGeoVector2D n = step.VectorFrom(groundPoint);
    // A step that goes nowhere has no side: the clearance is then taken along a zero normal.
    if (!n.IsZero()) n.Normalize();
    // The side vector stands at right angles to the step, so the product below is how far the
    // point lies beside the path. For a step along (1, 0) and a point at (20, 12) from the body it
    // is 12; with a radius of 5 and an inner radius of 3, the clearance is 4.
    const VCGeoVector2D side(-n.y, n.x);
    return point.VectorFrom(groundPoint).Dot(side) - radius - point.innerRadius;
}

float MWPositionInterface::LineClearance(const MWRepulsiveLine& line,
                                         const VCGeoPoint2D& step) const
{
    const float fromGround = groundPoint.VectorFrom(line.p0).Dot(line.normal);
    const float fromStep = step.VectorFrom(line.p0).Dot(line.normal);
    // The smaller distance of the two ends counts, so a step towards the line is judged by its
    // end. Distances of 12 and 7 with a radius of 5 and an inner radius of 0 leave 2; a step that
    // ends behind the line gives a negative clearance.
    return std::fmin(fromGround, fromStep) - radius - line.innerRadius;
}

void MWPositionInterface::RankObstacles(const VCGeoPoint2D& step,
                                        CursorList<MWRepulsivePoint*>& points,
                                        CursorList<MWRepulsiveLine*>& lines) const
{
    std::vector<RankedPoint> rankedPoints;
    for (MWRepulsivePoint* point : ToVector(points)) {
        const float clearance = PointClearance(*point, step);
        // Obstacles whose influence ends before the body's path are dropped from the list for
        // good, not just moved to its end.
        if (clearance <= point->outerRadius) rankedPoints.push_back({point, clearance});
    }
    std::vector<RankedLine> rankedLines;
    for (MWRepulsiveLine* line : ToVector(lines)) {
        const float clearance = LineClearance(*line, step);
        if (clearance <= line->outerRadius) rankedLines.push_back({line, clearance});
    }
    // Smallest clearance first, because DetourObstacles takes its next obstacle from the front.
    // The stable sort keeps the gathering order on equal clearances, so equal input gives an equal
    // path.
    std::stable_sort(
        rankedPoints.begin(), rankedPoints.end(),
        [](const RankedPoint& a, const RankedPoint& b) { return a.clearance < b.clearance; });
    std::stable_sort(
        rankedLines.begin(), rankedLines.end(),
        [](const RankedLine& a, const RankedLine& b) { return a.clearance < b.clearance; });
    std::vector<MWRepulsivePoint*> keptPoints;
    for (const RankedPoint& r : rankedPoints) keptPoints.push_back(r.point);
    std::vector<MWRepulsiveLine*> keptLines;
    for (const RankedLine& r : rankedLines) keptLines.push_back(r.line);
    FromVector(points, keptPoints);
    FromVector(lines, keptLines);
}

bool MWPositionInterface::IsBlockedByMobile(const VCGeoPoint2D& from, const VCGeoPoint2D& to,
                                            const CursorList<MWElementMobile*>& mobiles)
{
    // The box swept by the step is the union of the body's boxes at both ends: x from 0 to 10 and
    // from 6 to 16 give 0 to 16.
    VCGeoBoundingBox2D swept = PlacedBox(posture, from);
    const VCGeoBoundingBox2D atEnd = PlacedBox(posture, to);
    if (atEnd.IsValid()) swept.IncludeBox(atEnd);
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    const VCGeoPoint2D half = HalfExtents(GetCurrentPosturePosition());
    auto& list = const_cast<CursorList<MWElementMobile*>&>(mobiles);
    for (int32_t i = 0; i < static_cast<int32_t>(list.GetCount()); ++i) {
        MWElementMobile* mobile = *list.GetAt(i);
        const bool straight =
            grid != nullptr && grid->CanMoveStraightAmongMobiles(from, to, layer, half);
        // A mobile is passed over when the grid allows the straight way and its outline misses the
        // swept box. The grid's answer does not depend on the entry: when it is no, or there is no
        // grid, the first mobile in the list is named as the blocker.
        if (straight && !(swept.IsValid() && swept.IntersectsPolygon(mobile->outline))) continue;
        blockingElement = mobile;
        return true;
    }
    return false;
}

// Tries one step along the settled screen motion vector. False means that the step was taken and
// the move is not avoiding, which includes a move that just left avoidance. True means that
// avoidance goes on or, with blockedByMobile set, that a mobile element stands in the way;
// blockingElement then names it.
bool MWPositionInterface::StepWithAvoidance(float stepLength, bool& blockedByMobile)
{
    blockedByMobile = false;
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    const VCGeoBoundingBox2D body = GetCurrentPosturePosition();
    const VCGeoPoint2D half = HalfExtents(body);
    // From (100, 50) with motion (0.6, 0.8) and a step length of 10, the step point is (106, 58).
    VCGeoPoint2D step = groundPoint.Plus(VectorTimesScalar(screenMotionVector, stepLength));
    const VCGeoBoundingBox2D searchBox = BoxAround(step, radius + kSearchMargin);

    // Bodies around the step: near actors and objects add their own obstacles.
    CursorList<MWRepulsivePoint*> points;
    CursorList<MWRepulsiveLine*> lines;
    std::vector<MWElementActor*> nearActors;
    GatherNearBodies(searchBox, points, lines, nearActors);
    CursorList<MWElementMobile*> mobiles;
    bool mobilesNear = false;
    if (grid != nullptr) {
        CursorList<MWPoint*> partPoints;
        CursorList<MWLine*> partLines;
        mobilesNear =
            grid->GatherMobilePartsInBox(mobiles, partPoints, partLines, layer, searchBox);
    }
    // Counts just the obstacles of near bodies. With none of them and no avoidance under way, the
    // step is taken without a look at the level's own obstacles.
    const bool gathered = points.GetCount() != 0 || lines.GetCount() != 0;
    // An avoiding move whose step point sees the target again leaves avoidance mode.
    const auto leaveAvoidance = [&]() {
        if (mobilesNear && IsBlockedByMobile(groundPoint, step, mobiles)) {
            blockedByMobile = true;
            return true;
        }
        avoiding = 0;
        SetPosition(step);
        // Zero makes UpdateMotionVector aim again at the target. It must follow SetPosition,
        // because the new aim starts from the ground point.
        motionFlags = 0;
        UpdateMotionVector(true);
        return false;
    };

    bool goToFallback = false;
    if (!gathered) {
        if (avoiding == 0) {
            SetPosition(step);
            return false;
        }
        if (CanReachTargetFrom(step, half)) return leaveAvoidance();
        // Nothing to steer round, yet the target is out of straight reach: the plain step goes to
        // the fallback without a detour.
        goToFallback = true;
    }

    if (!goToFallback) {
        GatherLevelObstacles(searchBox, points, lines);
        RankObstacles(step, points, lines);
        // False means that no obstacle changed the step, so it is treated like a step with nothing
        // near. A changed step goes on to the fallback, which tests whether the body fits there.
        if (!DetourObstacles(step, stepLength, points, lines)) {
            if (avoiding == 0) {
                SetPosition(step);
                return false;
            }
            if (CanReachTargetFrom(step, half)) return leaveAvoidance();
        }
    }

    // Taken before TakeFallbackStep, which may move the ground point onto the step and leave no
    // difference to measure. That call may also replace it with a vector straight at the target.
    VCGeoVector2D stepVector = step.VectorFrom(groundPoint);
    if (TakeFallbackStep(step, body, half, mobiles, mobilesNear, stepLength, stepVector)) {
        blockedByMobile = true;
        return true;
    }
    // Avoidance mode: humans close by with a low-priority step are asked to make room.
    avoiding = 1;
    AskToStepAside(nearActors, stepVector);
    return true;
}

bool MWPositionInterface::CanReachTargetFrom(const VCGeoPoint2D& from,
                                             const VCGeoPoint2D& half) const
{
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    // Without a grid the target counts as out of reach, so an avoiding move stays in avoidance.
    return grid != nullptr && grid->CanMoveStraight(from, targetPoint, layer, half);
}

void MWPositionInterface::GatherNearBodies(const VCGeoBoundingBox2D& searchBox,
                                           CursorList<MWRepulsivePoint*>& points,
                                           CursorList<MWRepulsiveLine*>& lines,
                                           std::vector<MWElementActor*>& nearActors)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    const auto addNearBody = [&](MWElement* element) {
        if (element == nullptr) return;
        // The box first: it rejects nearly all elements, sparing the rest of each far sprite.
        const MWSprite& other = *element->sprite;
        if (!searchBox.Contains(other.groundPoint)) return;
        if (element->active == 0) return;
        if (other.layer != layer || other.motionArea != motionArea) return;
        if (MWElementKind::IsActor(element->kind)) {
            auto* actor = static_cast<MWElementActor*>(element);
            // An actor on the very same ground point is left out. This also keeps an actor from
            // avoiding itself, since its own sprite is in the list.
            if (actor->nearMarker != 0 || other.groundPoint == groundPoint) return;
            if (element->IsHuman() &&
                (other.posture == kPostureHeld || other.posture == kPostureMounted))
                return;
            // Actors beside or behind do not hinder the step: with motion (1, 0), one at (3, 20)
            // is 3 ahead and is skipped. Objects do not go through this test.
            if (screenMotionVector.Dot(other.groundPoint.VectorFrom(groundPoint)) < kNearAhead)
                return;
            nearActors.push_back(actor);
            element->AddRepulsivePoints(points, lines, this);
        } else if (MWElementKind::IsObject(element->kind)) {
            element->AddRepulsivePoints(points, lines, this);
        }
    };
    const std::vector<MWElement*>& list = engine->elementList;
    // While the world updates, the elements filed around the box, in list order, are the bodies
    // the whole list would give.
    std::vector<uint32_t> near;
    if (MWElementCells::Gather(searchBox, near)) {
        // The indexes refer to the engine's element list, so that list must not have changed since
        // the elements were filed.
        for (const uint32_t i : near) addNearBody(list[i]);
        return;
    }
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        // Every mover walks the whole list: fetch elements and sprites ahead of the test.
        if (i + kElementAhead < count && list[i + kElementAhead] != nullptr)
            __builtin_prefetch(list[i + kElementAhead]);
        // The null test is needed because the sprite pointer is really read here; a prefetch alone
        // would not fault on a bad address.
        if (i + kSpriteAhead < count && list[i + kSpriteAhead] != nullptr)
            __builtin_prefetch(&list[i + kSpriteAhead]->sprite->groundPoint);
        addNearBody(list[i]);
    }
}

// The level's own obstacles whose influence reaches the body.
void MWPositionInterface::GatherLevelObstacles(const VCGeoBoundingBox2D& searchBox,
                                               CursorList<MWRepulsivePoint*>& points,
                                               CursorList<MWRepulsiveLine*>& lines) const
{
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (grid == nullptr) return;
    CursorList<MWLine*> levelLines;
    grid->GatherLinesInBox(levelLines, layer, searchBox, MWLine::kKindRepulsiveBody);
    for (MWLine* line : ToVector(levelLines)) {
        auto* repulsive = static_cast<MWRepulsiveLine*>(line);
        const float d = groundPoint.VectorFrom(repulsive->p0).Dot(repulsive->normal);
        // The distance is taken at right angles to the line and on either side of it. With an
        // outer radius of 20 and a body radius of 8, lines up to 28 away are kept.
        if (std::fabs(d) <= repulsive->outerRadius + radius) lines.AddTail(repulsive);
    }
    CursorList<MWPoint*> levelPoints;
    grid->GatherPointsInBox(levelPoints, layer, searchBox, MWLine::kKindRepulsive);
    for (MWPoint* point : ToVector(levelPoints)) {
        // The cast below needs the full set of kKind bits; a point with just some of them is
        // passed over.
        if ((point->kind & MWRepulsivePoint::kKind) != MWRepulsivePoint::kKind) continue;
        auto* repulsive = static_cast<MWRepulsivePoint*>(point);
        if (repulsive->VectorFrom(groundPoint).Length() <= repulsive->outerRadius + radius)
            points.AddTail(repulsive);
    }
}

bool MWPositionInterface::DetourObstacles(VCGeoPoint2D& step, float stepLength,
                                          CursorList<MWRepulsivePoint*>& points,
                                          CursorList<MWRepulsiveLine*>& lines)
{
    bool changed = false;
    // Each round takes one obstacle out and does not test it again, so the loop ends after at most
    // as many rounds as there were obstacles. A later detour can therefore lead back towards an
    // obstacle already dealt with; the fallback step tests the place that results.
    while (points.GetCount() != 0 || lines.GetCount() != 0) {
        // The first of each list has the smallest clearance; on equal clearance the point goes
        // first.
        const bool usePoint = points.GetCount() != 0 &&
                              (lines.GetCount() == 0 || PointClearance(**points.GetAt(0), step) <=
                                                            LineClearance(**lines.GetAt(0), step));
        VCGeoVector2D detour;
        const VCGeoVector2D heading = step.VectorFrom(groundPoint);
        if (usePoint) {
            MWRepulsivePoint* p = *points.GetAt(0);
            points.RemoveAt(0);
            float distance = 0.0f;
            // IsInRange has to run first: the distance it measures goes into ComputeAvoidPoint.
            // The detour is a vector from the ground point, not a place, and when either call says
            // no, the step stays as it is.
            if (p->IsInRange(step, distance) &&
                p->ComputeAvoidPoint(detour, heading, groundPoint, step, stepLength, distance,
                                     radius)) {
                step = groundPoint.Plus(detour);
                changed = true;
            }
        } else {
            MWRepulsiveLine* l = *lines.GetAt(0);
            lines.RemoveAt(0);
            const float fromGround = groundPoint.VectorFrom(l->p0).Dot(l->normal);
            // A one-sided line hinders a body on the side its normal points to, or on the line
            // itself. From behind it is ignored, unless it is marked for both sides.
            const bool inTheWay = (l->kindBits & MWLine::kKindBothSides) != 0 || fromGround >= 0;
            const float distance = step.VectorFrom(l->p0).Dot(l->normal);
            if (inTheWay && l->ComputeAvoidPoint(detour, heading, groundPoint, step, stepLength,
                                                 distance, radius)) {
                step = groundPoint.Plus(detour);
                changed = true;
            }
        }
        // The step may have moved, so the clearances are worked out again: the order can change,
        // and obstacles now out of reach drop out.
        RankObstacles(step, points, lines);
    }
    return changed;
}

// Takes the (detoured) step when the body fits there and still sees the target; else counts a
// stuck step and heads straight at the target. True when a mobile element blocks the way.
bool MWPositionInterface::TakeFallbackStep(const VCGeoPoint2D& step, const VCGeoBoundingBox2D& body,
                                           const VCGeoPoint2D& half,
                                           const CursorList<MWElementMobile*>& mobiles,
                                           bool mobilesNear, float stepLength,
                                           VCGeoVector2D& stepVector)
{
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    // The body must fit along the step and must also see the target from its end. Without a grid
    // neither can be shown, and the step counts as stuck.
    const bool reachable = grid != nullptr &&
                           grid->IsPlaceReachable(groundPoint, step, layer, body) &&
                           CanReachTargetFrom(step, half);
    if (reachable) {
        if (mobilesNear && IsBlockedByMobile(groundPoint, step, mobiles)) return true;
        // A step that stays inside the progress box is not taken, even though the place is free.
        // NoteProgress has then raised stuckCount, and the turn towards the target below follows.
        if (NoteProgress(step)) {
            if (step != groundPoint)
                targetDirection = static_cast<uint16_t>(stepVector.GetDirection16(1.0f) & 15);
            SetPosition(step);
            motionFlags = 0;
            // Passing false keeps the facing just taken from the step; true would turn the body to
            // the target while it is walking round something.
            UpdateMotionVector(false);
        }
    } else {
        // The same price as a step without progress in NoteProgress, but the progress box stays
        // unchanged because the step point was never reached.
        ++stuckCount;
        if (radius > kSmallestRadius) radius -= kRadiusShrink;
    }
    // After progress the count is 0 and this is skipped.
    if (stuckCount > 0) {
        if (mobilesNear && IsBlockedByMobile(groundPoint, step, mobiles)) return true;
        // Straight at the target; a target on the ground point gives no direction to take.
        const VCGeoVector2D toTarget = targetPoint.VectorFrom(groundPoint);
        if (!toTarget.IsZero()) {
            // Gives the aim the length of a step: a target (30, 40) away with a step length of 10
            // yields (6, 8). The body does not move here; the vector sets the facing and is handed
            // back for AskToStepAside.
            stepVector = VectorTimesScalar(toTarget.Normalized(), stepLength);
            targetDirection = static_cast<uint16_t>(stepVector.GetDirection16(1.0f) & 15);
            screenMotionVector = stepVector;
        }
    }
    return false;
}

void MWPositionInterface::AskToStepAside(const std::vector<MWElementActor*>& nearActors,
                                         const VCGeoVector2D& stepVector)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    for (MWElementActor* actor : nearActors) {
        if (!actor->IsHuman()) continue;
        const VCGeoVector2D offset = actor->sprite->groundPoint.VectorFrom(groundPoint);
        // Just humans within touching distance are asked: with radii of 8 and 10, those no more
        // than 18 away.
        if (offset.Length() > radius + actor->GetAvoidanceRadius()) continue;
        if (actor->GetCurrentPriority() < kStepAsidePriority) continue;
        auto* request = new MWSequenceElement;
        // How far the other stands in the direction of the step, scaled by the step's length: (6,
        // 8) and an offset of (10, 5) give 100. It is passed on as a whole number.
        const float along = stepVector.Dot(offset);
        request->SetPointTargetParams4(kStepAsideIndex, MWStepCommand::kStepAside, actor,
                                       stepVector, nullptr,
                                       static_cast<uint16_t>(TruncateToInt(along)), 0, 0, 0);
        // The request is handed to the sequence manager by pointer and is not used here
        // afterwards.
        engine->sequenceManager.AddSingleStep(request);
    }
}
