// The recording natives that walk: moves, the way into a building, into and out of the level,
// onto a horse, to a body or a barrel. Each walk starts where the actor will stand after the
// steps recorded before it.
#include "ScriptAPI/ScriptSequenceRecording.h"

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElement.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "ScriptAPI/ScriptDoorSearch.h"
#include "ScriptAPI/ScriptSequenceRecordingState.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoVector2D.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorMotionArea.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

using namespace ScriptRecording;

namespace {

// A move's walk and run codes and the three special codes of styles 3 to 5.
constexpr int32_t kWalk = MWActionCode::kWalk;
constexpr int32_t kRun = MWActionCode::kRun;
// Indexed by the style a script passes, and its size is the bound RecordMoveTo checks against.
// Styles 0 and 2 share the walk code and differ only in the flag that kStyleWithApproachFlag
// switches on.
constexpr int32_t kStyleCodes[] = {
    kWalk, kRun, kWalk, MWActionCode::kPassageWalk, MWActionCode::kPassageRun, 133};
constexpr int32_t kStyleWithApproachFlag = 2;
// How far beyond the level's edge a leaving actor goes.
constexpr float kExitMargin = 100.0f;
// How far an actor leaving in a direction walks.
constexpr float kLeaveDistance = 500.0f;
// The radius of the stand beside a horse before mounting or jumping on.
constexpr uint16_t kHorseCheckRadius = 10;
// The hot points of the body-taking and tying animations: where the walk stops short.
constexpr uint32_t kTakeHotPoint = 41;
constexpr uint32_t kTieHotPoint = 66;
// The body boxes an actor entering the level is kept clear of the level with.
const VCGeoBoundingBox2D kRiderBox(-40.0f, -60.0f, 40.0f, 15.0f);
// Offsets from the actor's point. A walker at x = -20 spans -35 to -5 and is clear of the level's
// left edge; a rider there spans -60 to 20 and still touches it.
const VCGeoBoundingBox2D kWalkerBox(-15.0f, -40.0f, 15.0f, 5.0f);

// The level rectangle's far corner: the mission's level size, else the grid's extent.
VCGeoPoint2D LevelCorner()
{
    if (const MWEngine* engine = MWEngine::Instance())
        return {engine->levelSize.x, engine->levelSize.y};
    // The box's maximum is raised by one, so a box ending at 1023 gives a corner at 1024.
    if (const MWFastFindGrid* grid = MWFastFindGrid::gInstance)
        return {grid->GetLevelBox().max.x + 1.0f, grid->GetLevelBox().max.y + 1.0f};
    return {0.0f, 0.0f};
}

// Null both for an element that is not human and for a human without a horse. The element itself
// must not be null.
MWElement* HorseOfHuman(const MWElement* element)
{
    if (!MWElementKind::IsHuman(element->kind)) return nullptr;
    const auto* human = dynamic_cast<const MWElementActorHuman*>(element);
    return human != nullptr ? human->horse : nullptr;
}

// The natives that enter or leave the level accept these two styles only, not the six of
// RecordMoveTo.
bool StyleIsWalkOrRun(int32_t style) { return style == 0 || style == 1; }

// The walk of a move to a point, shared by RecordMove and the walk into a building.
bool RecordMoveTo(int line, MWElementHandle element, const MWLocation* point, int32_t style)
{
    // RecordMove has already made this check, but RecordMoveIntoBuilding arrives here without it.
    if (!CheckOpen(line, kSequenceMessage)) return false;
    MWElementActor* actor = ActorOf(element);
    if (actor == nullptr) {
        Error(line, "%s", kIllegalMoveActor);
        return false;
    }
    // With overwrite set, this target becomes the start of the actor's next recorded walk.
    const MWLocation start = RecordedStart(actor, *point, true);
    if (style < 0 || style >= static_cast<int32_t>(std::size(kStyleCodes))) {
        Error(line, "%s", kIllegalMoveStyle);
        return false;
    }
    // Kept because BuildGoTo receives the level by address and may raise it; LowerAfterWalk needs
    // the old value to see whether it did.
    const uint16_t before = Level();
    Current()->BuildGoTo(&Level(), actor, kStyleCodes[style], start.GetPoint(), start.area,
                         start.layer, point->GetPoint(), point->area, point->layer, nullptr, 0.0f,
                         style == kStyleWithApproachFlag ? 1 : 0, 1);
    LowerAfterWalk(before);
    return true;
}

// Whether the box placed at the point touches the level rectangle (0, 0) to corner.
bool TouchesLevel(const VCGeoBoundingBox2D& box, const VCGeoPoint2D& at, const VCGeoPoint2D& corner)
{
    // The two ranges must overlap on both axes. The bounds are inclusive, so a box that ends
    // exactly at 0 still touches.
    return at.x + box.min.x <= corner.x && at.x + box.max.x >= 0.0f &&
           at.y + box.min.y <= corner.y && at.y + box.max.y >= 0.0f;
}

// Puts an actor coming into the level outside it, beyond `from` on the line from `to`.
void PlaceOutsideLevel(MWElementActor& actor, const MWLocation& from, const MWLocation& to)
{
    MWElement* horse = HorseOfHuman(&actor);
    auto* mount =
        MWElementKind::IsHorse(actor.kind) ? dynamic_cast<MWElementActorHorse*>(&actor) : nullptr;
    // A horse on its own and a human with a horse both need the larger box.
    const bool large = MWElementKind::IsHorse(actor.kind) || horse != nullptr;
    const VCGeoBoundingBox2D& box = large ? kRiderBox : kWalkerBox;
    const VCGeoPoint2D corner = LevelCorner();

    // At least one pixel a step, and never more steps than cross the level: two points a hair
    // apart would otherwise take minutes to get out.
    VCGeoVector2D stride = from.GetPoint().VectorFrom(to.GetPoint());
    const float length = stride.Length();
    // A stride shorter than a pixel is scaled up: (0.3, 0.4) has length 0.5 and becomes (0.6,
    // 0.8). One of zero length has no direction and goes one pixel to the right.
    if (length < 1.0f)
        stride = length > 0.0f ? VCGeoVector2D(stride.x / length, stride.y / length)
                               : VCGeoVector2D(1.0f, 0.0f);
    // A level of 1000 by 800 allows 1800 steps, which at a pixel or more each is enough to cross
    // it. The lower bound of 1 keeps one step even when the level has no size.
    const float limit = std::max(1.0f, std::fabs(corner.x) + std::fabs(corner.y));
    VCGeoPoint2D at = from.GetPoint();
    for (float steps = 0.0f; steps < limit; steps += 1.0f) {
        // Moves before it tests, so the actor ends at least one stride beyond `from`. With `from`
        // at (100, 50) and `to` at (400, 50) the stride is (-300, 0), and a walker is clear after
        // one step, at x = -200.
        at = VCGeoPoint2D(at.x + stride.x, at.y + stride.y);
        if (!TouchesLevel(box, at, corner)) break;
    }

    // The place outside keeps the area and layer of `to`; only its coordinates are replaced before
    // the grid is asked.
    MWLocation outside = to;
    outside.x = at.x;
    outside.y = at.y;
    MWVector3D world(at.x, at.y, 0.0f);
    if (const MWFastFindGrid* grid = MWFastFindGrid::gInstance)
        grid->PlacePointOnSurface(world, outside);
    MWSprite& sprite = *actor.sprite;
    sprite.worldPoint = world;
    sprite.layer = outside.layer;
    sprite.motionArea = outside.area;
    // Assigned rather than combined, so that no position flag from the old place survives. The
    // fields must all be set before Update runs.
    sprite.validFlags = MWPositionInterface::kWorldValid;
    sprite.Update();

    // An actor still held back by reservedFlag is switched on here. A horse brings its rider and
    // its saddle element with it, so that they do not stay inactive while it enters.
    if (actor.reservedFlag != 0) {
        actor.active = 1;
        actor.reservedFlag = 0;
        if (mount != nullptr) {
            if (mount->rider != nullptr) {
                mount->rider->active = 1;
                mount->rider->reservedFlag = 0;
            }
            if (mount->saddleElement != nullptr) mount->saddleElement->active = 1;
        }
    }
    // Horse and rider move as a pair: an entering horse takes its rider along, and an entering
    // rider takes the horse.
    if (mount != nullptr) {
        if (mount->rider != nullptr) mount->rider->PlaceAtActor(&actor, false);
    } else if (horse != nullptr) {
        horse->PlaceAtActor(&actor, false);
    }
}

// Where a line through p and q meets the edge line e0 + t (e1 - e0); the foot of the
// perpendicular from q when the two run parallel.
VCGeoPoint2D MeetEdge(const VCGeoPoint2D& p, const VCGeoPoint2D& q, const VCGeoPoint2D& e0,
                      const VCGeoPoint2D& e1)
{
    // Example with p (500, 400), q (100, 400) and the left edge from (0, 800) to (0, 0): d is
    // (-400, 0), e is (0, -800), the denominator is 320000 and s is 0.25, which gives (0, 400).
    const VCGeoVector2D d = q.VectorFrom(p);
    const VCGeoVector2D e = e1.VectorFrom(e0);
    const float denominator = d.x * e.y - d.y * e.x;
    const VCGeoVector2D fromEdge = q.VectorFrom(e0);
    // Near zero when the line runs parallel to the edge, and also when p and q coincide. Dividing
    // would then send the point to infinity or make it NaN.
    if (std::fabs(denominator) < 1e-6f) {
        const float lengthSquared = e.x * e.x + e.y * e.y;
        // An edge without length, as in a level of no size, has just the one point to offer.
        if (lengthSquared <= 0.0f) return e0;
        const float t = (fromEdge.x * e.x + fromEdge.y * e.y) / lengthSquared;
        return {e0.x + t * e.x, e0.y + t * e.y};
    }
    // q + s d lies on the edge line: cross(q + s d - e0, e) = 0.
    const float s = -(fromEdge.x * e.y - fromEdge.y * e.x) / denominator;
    return {q.x + s * d.x, q.y + s * d.y};
}

// The point a walk from start through point leaves the level at, 100 pixels beyond the edge
// nearest the point.
VCGeoPoint2D ExitPoint(const VCGeoPoint2D& start, const VCGeoPoint2D& point)
{
    const VCGeoPoint2D c = LevelCorner();
    // Listed so that edge i runs from corner i to the next one, in the same order as the outward
    // normals: y = 0, x = c.x, y = c.y, x = 0.
    const VCGeoPoint2D corners[4] = {{0.0f, 0.0f}, {c.x, 0.0f}, {c.x, c.y}, {0.0f, c.y}};
    // Outward normals of the four edges, for a point that lies on its edge.
    const VCGeoVector2D outward[4] = {{0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}};
    double least = 1e15;
    int nearest = 0;
    for (int i = 0; i < 4; ++i) {
        const VCGeoPoint2D& e0 = corners[i];
        const VCGeoPoint2D& e1 = corners[(i + 1) % 4];
        // The point's signed distance from the edge times the edge's length, positive on the
        // level's side. In a level of 1000 by 800 the point (100, 400) gives 400000, 720000,
        // 400000 and 80000, so the left edge is chosen. Doubles hold these products without the
        // rounding of float.
        const double cross = double(e1.x - e0.x) * double(point.y - e0.y) -
                             double(e1.y - e0.y) * double(point.x - e0.x);
        // Strictly less, so on a tie the earlier edge stays.
        if (cross < least) {
            least = cross;
            nearest = i;
        }
    }
    const VCGeoPoint2D meet = MeetEdge(start, point, corners[nearest], corners[(nearest + 1) % 4]);
    VCGeoVector2D away = meet.VectorFrom(point);
    const float length = away.Length();
    // A point lying on the edge is its own meeting point and leaves no direction, so the edge's
    // normal serves. Otherwise, with start (500, 400) and point (100, 400), the meeting point is
    // (0, 400), away is (-1, 0) and the exit is (-100, 400).
    away = length > 0.0f ? VCGeoVector2D(away.x / length, away.y / length) : outward[nearest];
    return {meet.x + kExitMargin * away.x, meet.y + kExitMargin * away.y};
}

// The shared scheme of taking a body, tying it and entering a barrel: walk to it, then act.
bool RecordWalkToAndAct(MWElementActor* actor, MWElement* body, int32_t style, uint32_t hotPoint,
                        int32_t command, uint16_t parameter)
{
    MWLocation place;
    // The body's place is read from its sprite now, while recording. Its sprite must exist, and
    // callers see to that where the body need not be an actor.
    body->sprite->GetLocation(place);
    const MWLocation start = RecordedStart(actor, place, false);
    const uint16_t before = Level();
    // Style 0 walks and any other value runs; no style is refused here. The hot point distance
    // makes the walk end short of the body, where the animation can reach it.
    Current()->BuildGoTo(&Level(), actor, style == 0 ? kWalk : kRun, start.GetPoint(), start.area,
                         start.layer, place.GetPoint(), place.area, place.layer, nullptr,
                         actor->sprite->DistanceToHotPoint(hotPoint), 0, 0);
    MWSequenceElement* step = Append();
    // Takes the level as BuildGoTo left it, so it must come before LowerAfterWalk. If the walk
    // goes from 3 to 5, the act is made at 5 and the recording goes on at 4.
    step->SetTargetParams3(Level(), command, actor, body, parameter, 0, 0);
    LowerAfterWalk(before);
    return true;
}

} // namespace

namespace ScriptNatives {

// ---------------------------------------------------------------------------------------------
// Moves

bool RecordMove(MWElementHandle element, MWLocationHandle location, int32_t style)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    // A handle that names nothing and a location that is no point are refused with different
    // reports.
    if (!HasLocation(location)) {
        Error(__LINE__,
              "Script Error: You tried to create a move sequence with a location that was NULL");
        return false;
    }
    MWLocation point;
    if (!PointOf(location, point)) {
        Error(__LINE__, "%s", kIllegalMoveLocation);
        return false;
    }
    return RecordMoveTo(__LINE__, element, &point, style);
}

bool RecordMoveIntoBuilding(MWElementHandle element, MWLocationHandle location, int32_t style)
{
    MWLocation point;
    if (!PointOf(location, point)) {
        Error(__LINE__,
              "Script Error: Trying to walk into a building using a wrong location type.");
        return false;
    }
    // The scripted point only selects the door. The walk itself ends on the door's B side, not at
    // the point.
    MWConnection* door = FindDoorWide(point.GetPoint());
    if (door == nullptr) {
        // Makes a coordinate printable with %u: NaN becomes 0, and clamping keeps the cast
        // defined. All 32 bits are kept, unlike in DoorMessageCoordinate, so -1 prints as
        // 4294967295.
        const auto asUnsigned = [](float v) {
            if (std::isnan(v)) return 0u;
            const double clamped = std::clamp(static_cast<double>(v), -2147483648.0, 2147483647.0);
            return static_cast<uint32_t>(static_cast<int32_t>(clamped));
        };
        Error(__LINE__,
              "Script Error: Trying to walk into a building, but no door found in a radius of 300 "
              "points around (%u, %u)",
              asUnsigned(point.x), asUnsigned(point.y));
        return false;
    }
    // The inner side of the door: the building's.
    MWLocation inside;
    inside.x = door->pointB.x;
    inside.y = door->pointB.y;
    inside.area = door->sideB;
    inside.layer = door->layerB;
    // Whether a recording is open is first checked in here, after the point and the door.
    return RecordMoveTo(__LINE__, element, &inside, style);
}

// ---------------------------------------------------------------------------------------------
// Into and out of the level

bool RecordEnterGame(MWElementHandle element, MWLocationHandle fromHandle,
                     MWLocationHandle toHandle, int32_t style)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    MWLocation from;
    MWLocation to;
    if (!PointOf(fromHandle, from) || !PointOf(toHandle, to)) {
        Error(__LINE__, "%s", kIllegalMoveLocation);
        return false;
    }
    // Two equal points give no line along which to place the actor outside. Points that merely lie
    // close together pass, and PlaceOutsideLevel lengthens their stride.
    if (from.x == to.x && from.y == to.y) {
        Error(__LINE__, "Script Error: You cannot use two identical points for a RecordEnterGame");
        return false;
    }
    MWElementActor* actor = ActorOf(element);
    if (actor == nullptr) {
        Error(__LINE__, "%s", kIllegalMoveActor);
        return false;
    }
    if (!StyleIsWalkOrRun(style)) {
        Error(__LINE__, "%s", kIllegalMoveStyle);
        return false;
    }
    // An actor already on its way in this recording just walks on; a new one starts outside.
    const bool recorded = IsRecorded(actor);
    // Called for its effect alone: it stores `to` as the actor's place for later steps. It lists
    // the actor, so IsRecorded has to be asked before it.
    RecordedStart(actor, to, true);
    // Moves the actor at once, during recording, not when the sequence is played.
    if (!recorded) PlaceOutsideLevel(*actor, from, to);

    MWSequenceElement* step = Append();
    step->SetPointAction(Level(), MWStepCommand::kEnterOrLeaveArea, actor, to.GetPoint(),
                         style == 0 ? kWalk : kRun, nullptr, 0.0f, 0, 0);
    return true;
}

bool RecordLeaveGame(MWElementHandle element, MWLocationHandle location, int32_t style)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    MWLocation point;
    if (!PointOf(location, point)) {
        Error(__LINE__, "%s", kIllegalMoveLocation);
        return false;
    }
    MWElementActor* actor = ActorOf(element);
    if (actor == nullptr) {
        Error(__LINE__, "%s", kIllegalMoveActor);
        return false;
    }
    if (!StyleIsWalkOrRun(style)) {
        Error(__LINE__, "%s", kIllegalMoveStyle);
        return false;
    }
    const MWLocation start = RecordedStart(actor, point, false);
    const int32_t code = style == 0 ? kWalk : kRun;
    // Leaving takes two parts: an ordinary walk to the scripted point, then a step to a target
    // beyond the edge, which lies outside the level.
    Current()->BuildGoTo(&Level(), actor, code, start.GetPoint(), start.area, start.layer,
                         point.GetPoint(), point.area, point.layer, nullptr, 0.0f, 0, 0);
    // Made at the level the walk ended on. Unlike in RecordMoveTo the level is not lowered
    // afterwards, so later steps start from there as well.
    MWSequenceElement* step = Append();
    step->SetPointAction(Level(), MWStepCommand::kEnterOrLeaveArea, actor,
                         ExitPoint(start.GetPoint(), point.GetPoint()), code, nullptr, 0.0f, 0, 0);
    return true;
}

bool RecordLeaveGameInDirection(MWElementHandle element, int32_t direction, int32_t style)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    // The direction is one of 16 compass steps, 0 to 15, as SetDirection16 takes it.
    if (direction < 0 || direction > 15) {
        Error(__LINE__, "Script Error: RecordLeaveGame with an invalid direction");
        return false;
    }
    MWElementActor* actor = ActorOf(element);
    if (actor == nullptr) {
        Error(__LINE__, "%s", kIllegalMoveActor);
        return false;
    }
    if (!StyleIsWalkOrRun(style)) {
        Error(__LINE__, "%s", kIllegalMoveStyle);
        return false;
    }
    VCGeoVector2D heading;
    heading.SetDirection16(direction, 1.0f);
    const VCGeoPoint2D& at = actor->sprite->groundPoint;
    // The heading has length 1, so the target lies 500 pixels from the actor's ground point at the
    // time of recording. The level's edge plays no part.
    const VCGeoPoint2D target(at.x + kLeaveDistance * heading.x, at.y + kLeaveDistance * heading.y);
    MWSequenceElement* step = Append();
    step->SetPointAction(Level(), MWStepCommand::kEnterOrLeaveArea, actor, target,
                         style == 0 ? kWalk : kRun, nullptr, 0.0f, 0, 0);
    // Steps recorded next come a level later. At the top the level stays put, since wrapping round
    // would give 0, the value of a closed recording.
    if (Level() < UINT16_MAX) ++Level();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Horses

bool RecordMount(MWElementHandle humanHandle, MWElementHandle horseHandle)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    MWElementActor* human = ActorOf(humanHandle);
    MWElementActor* horse = ActorOf(horseHandle);
    // All of this is checked before anything changes, so a refused call leaves no step behind and
    // no horse held.
    if (human == nullptr || !MWElementKind::IsHuman(human->kind) || horse == nullptr ||
        !MWElementKind::IsHorse(horse->kind)) {
        Error(__LINE__, "Script Error: You tried to create a mount sequence with an illegal actor");
        return false;
    }
    MWLocation place;
    horse->sprite->GetLocation(place);
    const MWLocation start = RecordedStart(human, place, false);
    // Held for this human: no one else takes it meanwhile.
    if (auto* held = dynamic_cast<MWElementActorHorse*>(horse)) held->parked = 1;
    // The walk ends at the horse's attach point, in the area and layer where the horse stands, and
    // names the horse as its target.
    Current()->BuildGoTo(&Level(), human, kWalk, start.GetPoint(), start.area, start.layer,
                         horse->GetAttachPoint(), place.area, place.layer, horse, 0.0f, 0, 0);
    // Read after BuildGoTo, which may have raised it. If the walk ends at 4, the check is made at
    // 4, the mount at 5, and the recording goes on at 5.
    const uint16_t level = Level();
    MWSequenceElement* stand = Append();
    stand->SetPointTargetParams4(level, MWStepCommand::kCheck, human, place.GetPoint(), horse,
                                 kHorseCheckRadius, 0, 0, 0);
    MWSequenceElement* mount = Append();
    mount->SetTargetParams3(static_cast<uint16_t>(level + 1), MWStepCommand::kMount, human, horse,
                            horse->sprite->direction, 0, 0);
    Level() = static_cast<uint16_t>(level + 1);
    return true;
}

bool RecordGoToHorse(MWElementHandle actorHandle, MWElementHandle horseHandle)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    MWElementActor* actor = ActorOf(actorHandle);
    MWElementActor* horse = ActorOf(horseHandle);
    if (actor == nullptr || horse == nullptr || !MWElementKind::IsHorse(horse->kind)) {
        Error(__LINE__, "Script Error: Wrong parameters for RecordGoToHorse method");
        return false;
    }
    VCGeoPoint2D landing;
    MWVector3D apex;
    // Without a possible jump the native answers false and reports nothing. It is asked before the
    // horse is held and before any step is added, so there is nothing to undo.
    if (!horse->FindJumpTo(actor, landing, apex)) return false;
    if (auto* held = dynamic_cast<MWElementActorHorse*>(horse)) held->parked = 1;
    const MWSprite& from = *actor->sprite;
    // Start and landing share the actor's own area and layer: the run stays on the actor's ground,
    // and the jump does the rest.
    Current()->BuildGoTo(&Level(), actor, kRun, from.groundPoint, from.motionArea, from.layer,
                         landing, from.motionArea, from.layer, nullptr, 0.0f, 0, 0);
    // The same scheme as in RecordMount: the check at the walk's last level, the jump one above
    // it, and the recording left at the jump's level.
    const uint16_t level = Level();
    MWSequenceElement* stand = Append();
    stand->SetPointTargetParams4(level, MWStepCommand::kCheck, actor, horse->GetPosition(), horse,
                                 kHorseCheckRadius, 0, 0, 0);
    MWSequenceElement* jump = Append();
    jump->SetTargetLocation(static_cast<uint16_t>(level + 1), MWStepCommand::kJumpOntoHorse, actor,
                            horse, apex);
    Level() = static_cast<uint16_t>(level + 1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Bodies and barrels

bool RecordTakeCorpse(MWElementHandle takerHandle, MWElementHandle bodyHandle, int32_t style)
{
    if (!CheckOpen(__LINE__, kPlayAnimMessage)) return false;
    MWElementActor* taker = ActorOf(takerHandle);
    // Only these two kinds may lift a body; another actor is refused like a missing one.
    if (taker == nullptr ||
        (taker->kind != MWElementKind::kOlmedo && taker->kind != MWElementKind::kBrannock)) {
        Error(__LINE__, "Script Error: In RecordTakeCorpse, the taker is not a valid actor");
        return false;
    }
    MWElementActor* body = ActorOf(bodyHandle);
    if (body == nullptr) {
        Error(__LINE__, "Script Error: In RecordTakeCorpse, the corpse is not valid");
        return false;
    }
    // A body a building lets in even dead is carried in with it.
    const auto* npc =
        MWElementKind::IsNPC(body->kind) ? dynamic_cast<MWElementActorNPC*>(body) : nullptr;
    // A body that is no NPC counts as not carried in. The answer travels as the lifting step's
    // parameter: 0xFFFF for yes, 0 for no.
    const bool carriedIn = npc != nullptr && npc->mayEnterBuildingDead != 0;
    return RecordWalkToAndAct(taker, body, style, kTakeHotPoint, MWStepCommand::kLiftBody,
                              carriedIn ? 0xFFFF : 0);
}

void RecordTieCorpse(MWElementHandle tierHandle, MWElementHandle bodyHandle, int32_t style)
{
    if (!CheckOpen(__LINE__, kPlayAnimMessage)) return;
    MWElementActor* tier = ActorOf(tierHandle);
    if (tier == nullptr || tier->kind != MWElementKind::kHollis) {
        Error(__LINE__, "Script Error: In RecordTieCorpse, it would be better that Teague is used");
        return;
    }
    MWElementActor* body = ActorOf(bodyHandle);
    // Tying needs a human body, whereas RecordTakeCorpse accepts any actor.
    if (body == nullptr || !MWElementKind::IsHuman(body->kind)) {
        Error(__LINE__, "Script Error: In RecordTieCorpse, target not valid");
        return;
    }
    // The result is dropped, as this native answers nothing; a refusal shows only in the reports.
    RecordWalkToAndAct(tier, body, style, kTieHotPoint, MWStepCommand::kTieUp, 0);
}

bool RecordEnterBarrel(MWElementHandle yelkaHandle, MWElementHandle barrelHandle, int32_t style)
{
    if (!CheckOpen(__LINE__, kPlayAnimMessage)) return false;
    MWElementActor* yelka = ActorOf(yelkaHandle);
    if (yelka == nullptr || yelka->kind != MWElementKind::kFenwu) {
        Error(__LINE__, "Script Error: In RecordEnterBarrel, where is Yelka ?");
        return false;
    }
    MWElement* barrel = ElementOf(barrelHandle);
    // A barrel is an object and not an actor, so it is looked up with ElementOf. The sprite is
    // tested here because RecordWalkToAndAct reads the barrel's place from it unchecked.
    if (barrel == nullptr || !MWElementKind::IsObject(barrel->kind) || barrel->sprite == nullptr) {
        Error(__LINE__, "Script Error: In RecordEnterBarrel, the barrel is not valid");
        return false;
    }
    return RecordWalkToAndAct(yelka, barrel, style, kTakeHotPoint, MWStepCommand::kEnterBarrel, 0);
}

} // namespace ScriptNatives
