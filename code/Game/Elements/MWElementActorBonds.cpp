// Keeping a moving actor consistent with the level's lines: the view area across elevation bonds,
// patches, script zones, materials, railroads and display-order lines; boarding a moving train
// and walking round its back.
#include "Elements/MWElementActor.h"

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "World/MWElevationLine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWLineDisplayOrder.h"
#include "World/MWLinePatch.h"
#include "World/MWLineScript.h"
#include "World/MWPatch.h"
#include "World/MWSectorMaterial.h"
#include "World/MWSectorPlane.h"
#include "World/MWSectorRailroad.h"
#include "World/MWSectorScript.h"
#include "World/MWSightObstacle.h"

#include <vector>

namespace {

// After a move RelinkBonds gathers the lines between the sprite's previous and present ground
// points, carries the view area across the bonds among them, and then lets HandleCrossedLine apply
// the effects of every remaining line. Crossing a railroad edge can make BoardMovingElement put a
// bond order in front of the current step and plan a path round the train's back. ExecuteBondOrder
// then walks that path call by call and finally has the step planned anew. The two share bondPath,
// bondedElement, bondEntryPoint and bondReplan.
const char* const kElementActorBondsSource = "..\\code\\Game\\Elements\\MWElementActorBonds";

// The line kinds a move reacts to.
constexpr uint32_t kBond = MWLine::kKindElevation;
// RelinkBonds drops a line that has none of these bits. A line may carry several, so
// HandleCrossedLine tests each bit on its own.
constexpr uint32_t kHandledKinds = kBond | MWLine::kKindZoneEdge | MWLine::kKindMaterialEdge |
                                   MWLine::kKindPatchEdge | MWLine::kKindRailroadEdge |
                                   MWLine::kKindDisplayOrder;
// The debug drawing shows recently crossed bonds in these colours for this many ticks.
constexpr uint16_t kRecrossedColour = 4000;
constexpr uint16_t kCrossedColour = 64000;
constexpr uint16_t kHighlightTicks = 10;
// The walk round the back of a train.
constexpr float kBehindTrain = 30.0f;
// Distances along the railroad's side vector: the first path point lies 40 to one side of the
// base, the second 60 to the other, and the entry point 90 from the actor towards that second
// side.
constexpr float kPathNear = 40.0f;
constexpr float kPathFar = 60.0f;
constexpr float kEntryAcross = 90.0f;
constexpr int32_t kOrderBond = 267;

// The direction of drawing does not matter: (0,0)-(5,0) and (5,0)-(0,0) are the same segment.
bool SameSegment(const MWLine& a, const MWLine& b)
{
    return (a.p0 == b.p0 && a.p1 == b.p1) || (a.p0 == b.p1 && a.p1 == b.p0);
}

// The projection area that holds the point: the sight obstacle of a plane of the point's cell on
// the layer whose box and polygon contain it; the last one found counts.
MWSightObstacle* FindProjectionArea(const MWFastFindGrid* grid, const VCGeoPoint2D& point,
                                    uint16_t layer)
{
    if (grid == nullptr) return nullptr;
    // The cell of the sprite's own layer: without it upper layers would read layer 0's cells.
    const int cell = grid->GetCellIndex(point, layer);
    if (cell < 0) return nullptr;
    CursorList<MWSector*> planes;
    grid->GatherCellSectors(planes, cell, MWSector::kKindPlane);
    MWSightObstacle* found = nullptr;
    for (uint32_t i = 0; i < planes.GetCount(); ++i) {
        const auto* plane =
            dynamic_cast<const MWSectorPlane*>(*planes.GetAt(static_cast<int32_t>(i)));
        if (plane == nullptr || plane->obstacle == nullptr || plane->obstacle->layer != layer)
            continue;
        // The box is a quick rejection before the polygon test. There is no early exit, which is
        // why the last match counts where planes overlap.
        if (plane->box.Contains(point) && plane->Contains(point)) found = plane->obstacle;
    }
    return found;
}

// The format must hold exactly four floating-point fields, filled in the order p0.x, p0.y, p1.x,
// p1.y.
void ReportSegment(int line, const char* format, const MWLine& segment)
{
    ReportMessage(0, kElementActorBondsSource, line, format, static_cast<double>(segment.p0.x),
                  static_cast<double>(segment.p0.y), static_cast<double>(segment.p1.x),
                  static_cast<double>(segment.p1.y));
}

} // namespace

// A bond joins two areas, and crossing it swaps the view area for the one on the other side. If
// the view area is neither of them, the area is looked up from the sprite's position instead.
void MWElementActor::CheckBondCrossing(MWElevationLine& line)
{
    // The colour has to be chosen before the countdown is set again: a countdown of 3 left from an
    // earlier crossing gives the recrossed colour, 0 the crossed one.
    line.highlightColour = line.highlightCountdown != 0 ? kRecrossedColour : kCrossedColour;
    line.highlightCountdown = kHighlightTicks;
    MWSightObstacle* const viewArea = sprite->viewArea;
    if (viewArea == line.obstacleB || viewArea == line.obstacleA) {
        sprite->SetViewAreaAndProjection(viewArea == line.obstacleB ? line.obstacleA
                                                                    : line.obstacleB);
        sprite->Update();
        return;
    }
    ReportSegment(__LINE__, "VERBOTEN : Illegal bond crossing : (%f,%f) - (%f,%f) !\n", line);
    MWSightObstacle* found = FindProjectionArea(grid, sprite->groundPoint, sprite->layer);
    if (found == nullptr && (sprite->motionFlags & 1) != 0) {
        ReportSegment(__LINE__,
                      "STRENG VERBOTEN !: No projection area was found for this bond : "
                      "(%f,%f) - (%f,%f) !\n",
                      line);
        // The second try looks two motion vectors ahead: from (100,50) with a vector of (3,-1) it
        // searches at (106,48). If that fails too, the view area stays as it was and the sprite is
        // not updated.
        const VCGeoPoint2D ahead = sprite->groundPoint.Plus(PointTimesScalar(
            VCGeoPoint2D(sprite->screenMotionVector.x, sprite->screenMotionVector.y), 2.0f));
        found = FindProjectionArea(grid, ahead, sprite->layer);
        if (found == nullptr) {
            ReportSegment(__LINE__,
                          "ABSOLUT VERBOTEN !: No projection area was found for this bond at "
                          "second try : (%f,%f) - (%f,%f) !\n",
                          line);
            return;
        }
    }
    if (found != nullptr) sprite->SetViewAreaAndProjection(found);
    sprite->Update();
}

// Whether the actor entered or left is judged by where it stands now, not by the direction of the
// move, so the ground point must already be the new one.
void MWElementActor::HandleCrossedLine(MWLine& line)
{
    const VCGeoPoint2D& ground = sprite->groundPoint;
    const uint32_t kinds = line.kindBits;
    if ((kinds & MWLine::kKindPatchEdge) != 0 && dynamic_cast<MWElementActorPC*>(this) != nullptr) {
        auto* patchLine = dynamic_cast<MWLinePatch*>(&line);
        MWPatch* patch = patchLine != nullptr ? patchLine->patch : nullptr;
        const MWSector* sector = line.link;
        if (patch != nullptr && patch->reacting != 0 && sector != nullptr) {
            if (!sector->Contains(ground)) {
                patch->OnActorLeave(this);
                // A patch is updated only on a change: when the first actor enters while it is not
                // applied, and when the last one leaves while it is. With two inside, the first to
                // leave changes nothing.
                const bool empty =
                    patch->actorsInside.GetCount() == 0 || *patch->actorsInside.GetAt(0) == nullptr;
                if (patch->applied != 0 && empty) patch->Update();
            } else {
                patch->OnActorEnter(this);
                if (patch->applied == 0) patch->Update();
            }
        }
    }
    if ((kinds & MWLine::kKindZoneEdge) != 0) {
        auto* scriptLine = dynamic_cast<MWLineScript*>(&line);
        if (scriptLine != nullptr && scriptLine->scriptSector != nullptr) {
            if (scriptLine->scriptSector->Contains(ground))
                scriptLine->scriptSector->OnActorEnter(this);
            else
                scriptLine->scriptSector->OnActorLeave(this);
        }
    }
    if ((kinds & MWLine::kKindMaterialEdge) != 0) {
        // Outside the material the value falls back to that of the view area, or 0 without one.
        // This relies on the bonds having been crossed first, so that the view area is the new
        // one.
        const auto* material = dynamic_cast<const MWSectorMaterial*>(line.link);
        if (material != nullptr && material->Contains(ground))
            sprite->projectionValue = static_cast<int32_t>(material->materialCode);
        else
            sprite->projectionValue =
                sprite->viewArea != nullptr ? static_cast<int32_t>(sprite->viewArea->kindValue) : 0;
        // The rider takes over the horse's value, since this call handles only the horse's own
        // sprite.
        if (auto* horse = dynamic_cast<MWElementActorHorse*>(this))
            if (horse->rider != nullptr)
                horse->rider->sprite->projectionValue = sprite->projectionValue;
        if (auto* opal = dynamic_cast<MWOpal*>(this)) opal->MarkAreaChanged();
    }
    if ((kinds & MWLine::kKindRailroadEdge) != 0) {
        auto* railroad = dynamic_cast<MWSectorRailroad*>(line.link);
        if (railroad != nullptr) {
            if (!railroad->Contains(ground)) {
                onBoard = 0;
                railroad->RemoveElement(this);
            } else {
                // The walk round the train is considered only where boarding is not possible at
                // this point. onBoard is set in either case, and ExecuteBondOrder reads it to
                // decide whether an empty path means the walk is over.
                if (!railroad->CanBoardAt(ground)) BoardMovingElement(railroad);
                onBoard = 1;
                railroad->AddElement(this);
            }
        }
    }
    if ((kinds & MWLine::kKindDisplayOrder) != 0) {
        const auto* display = dynamic_cast<const MWLineDisplayOrder*>(&line);
        if (display != nullptr) {
            const int32_t level = display->GetDisplayLevel(ground, false);
            sprite->displayLayer = level;
            // Whoever is carried or ridden with must get the same display layer as the actor. Two
            // slots are enough: only Olmedo can fill the second.
            MWElement* carried[2] = {nullptr, nullptr};
            if (auto* brannock = dynamic_cast<MWBrannock*>(this)) carried[0] = brannock->heldActor;
            if (auto* olmedo = dynamic_cast<MWOlmedo*>(this)) {
                carried[0] = olmedo->firstBody;
                if (HasSecondCarried()) carried[1] = olmedo->secondBody;
            }
            if (auto* horse = dynamic_cast<MWElementActorHorse*>(this)) carried[0] = horse->rider;
            for (MWElement* element : carried)
                if (element != nullptr) element->sprite->displayLayer = level;
        }
    }
}

// Needs the previous ground point still to hold the start of the move; with equal points or no
// grid nothing is crossed.
void MWElementActor::RelinkBonds()
{
    const VCGeoPoint2D from = sprite->previousGroundPoint;
    const VCGeoPoint2D to = sprite->groundPoint;
    if (from == to || grid == nullptr) return;
    const VCGeoSegment2D move(from, to);
    CursorList<MWLine*> gathered;
    grid->GatherLinesAlongSegment(gathered, sprite->layer, move, 0);
    std::vector<MWLine*> lines;
    lines.reserve(gathered.GetCount());
    const VCGeoVector2D moveVector = to.VectorFrom(from);
    for (uint32_t i = 0; i < gathered.GetCount(); ++i) {
        MWLine* line = *gathered.GetAt(static_cast<int32_t>(i));
        if ((line->kindBits & kHandledKinds) == 0) continue;
        // A move along a line does not cross it.
        if (line->p1.VectorFrom(line->p0).Cross(moveVector) == 0.0f) continue;
        lines.push_back(line);
    }
    // A bond listed twice is crossed once.
    for (size_t i = 0; i < lines.size(); ++i) {
        // Without this, a doubled bond between areas P and Q would lead the view area from P to Q
        // and straight back to P.
        if ((lines[i]->kindBits & kBond) == 0) continue;
        for (size_t j = i + 1; j < lines.size();) {
            // After an erase the next line has moved into slot j, so j advances only when nothing
            // was removed.
            if (lines[j]->kindBits == lines[i]->kindBits && SameSegment(*lines[i], *lines[j])) {
                ReportSegment(__LINE__, "Double bond : (%f,%f) - (%f,%f) !\n", *lines[i]);
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
    // The bonds first, chained from the view area: each next one touches the area the one
    // before led into. Where none does, the chain stops and the rest keep their order.
    std::vector<MWLine*> ordered;
    std::vector<MWLine*> bonds;
    for (MWLine* line : lines)
        if ((line->kindBits & kBond) != 0) bonds.push_back(line);
    const MWSightObstacle* area = sprite->viewArea;
    // With view area P and the bonds Q-R and P-Q gathered in that order, P-Q is taken first and
    // leads to Q, then Q-R leads to R. Each bond taken is erased, so the loop ends.
    while (!bonds.empty()) {
        size_t next = 0;
        for (; next < bonds.size(); ++next) {
            const auto* bond = dynamic_cast<const MWElevationLine*>(bonds[next]);
            if (bond != nullptr && (bond->obstacleA == area || bond->obstacleB == area)) break;
        }
        if (next == bonds.size()) break;
        const auto* bond = static_cast<const MWElevationLine*>(bonds[next]);
        area = bond->obstacleA == area ? bond->obstacleB : bond->obstacleA;
        ordered.push_back(bonds[next]);
        bonds.erase(bonds.begin() + static_cast<std::ptrdiff_t>(next));
    }
    // The bonds left over touch no area the chain reached, so the first of them goes to the lookup
    // by position in CheckBondCrossing.
    ordered.insert(ordered.end(), bonds.begin(), bonds.end());
    for (MWLine* line : ordered)
        if (auto* bond = dynamic_cast<MWElevationLine*>(line)) CheckBondCrossing(*bond);
    // The motion vector is renewed after the bonds because the view area may have changed.
    if (!ordered.empty() && currentOrder != nullptr)
        sprite->UpdateMotionVector(currentOrder->flagC != 0);
    // This pass uses the gathered order and includes the bonds, whose other kind bits are handled
    // here.
    for (MWLine* line : lines) HandleCrossedLine(*line);
}

// Plans the way round the train only for a step that follows a path and whose point lies across
// the track from the actor.
void MWElementActor::BoardMovingElement(MWSectorRailroad* railroad)
{
    if (railroad == nullptr || railroad->train == nullptr || currentStep == nullptr ||
        currentStep->command != MWStepCommand::kFollowPath)
        return;
    MWElementMobile& train = *railroad->train;
    const VCGeoVector2D& t = railroad->trackDirection;
    const VCGeoPoint2D& track = railroad->limitPoint;
    // The sign of the cross product tells the side of the track. With a track direction of (1,0),
    // offsets of (5,3) and (5,-2) from the limit point give opposite signs, so the walk is needed.
    const float own = t.Cross(sprite->groundPoint.VectorFrom(track));
    const float target = t.Cross(currentStep->point.VectorFrom(track));
    if ((own > 0.0f) == (target > 0.0f)) return;
    bondReplan = 0;
    // A path already planned for the same train is kept; going on would put a second bond order in
    // front of the step.
    if (bondPath.GetPointCount() != 0 && bondedElement == &train) return;
    auto* order = new MWOrder;
    order->kind = kOrderBond;
    order->target = &train;
    currentStep->AddOrderFront(order);
    bondPath.Clear();
    bondedElement = &train;

    const VCGeoVector2D& c = railroad->sideVector;
    const VCGeoPoint2D back = train.r1;
    // The path is stored relative to the train, so it travels with it. With the train at (100,0),
    // its back at (60,0) and a track direction of (1,0), the base is (-70,0).
    const VCGeoPoint2D base =
        back.VectorFrom(train.sprite->groundPoint).Minus(VectorTimesScalar(t, kBehindTrain));
    // Only the sign of s counts. In the same example, with a side vector of (0,1) and the actor at
    // y -5, s is 150 and side is 1: the path runs from (-70,-40), on the actor's side, to
    // (-70,60).
    const float s = VectorTimesScalar(t, -kBehindTrain).Cross(sprite->groundPoint.VectorFrom(back));
    // The walk goes round the back to the other side of the track.
    const float side = s > 0.0f ? 1.0f : -1.0f;
    bondPath.AddPoint(base.Minus(VectorTimesScalar(c, kPathNear * side)));
    bondPath.AddPoint(base.Plus(VectorTimesScalar(c, kPathFar * side)));
    // Unlike the path, the entry point is a fixed place in the level and does not move with the
    // train.
    bondEntryPoint = sprite->groundPoint.Plus(VectorTimesScalar(c, kEntryAcross * side));
}

// Returns kStatusRunning on every path; the order ends only when planAnew clears the step's
// orders.
int32_t MWElementActor::ExecuteBondOrder(MWOrder* order, MWOrder* nextOrder)
{
    auto* train = dynamic_cast<MWElementMobile*>(order != nullptr ? order->target : bondedElement);
    const MWSectorRailroad* railroad = train != nullptr ? train->railroad : nullptr;
    const VCGeoPoint2D& ground = sprite->groundPoint;
    // The walk is planned anew from where the actor stands.
    const auto planAnew = [this] {
        // The command becomes kGoTo before StartAction reads it. ClearOrders also takes the
        // running order, so a caller must return at once and not touch its order parameter again.
        if (currentStep == nullptr) return;
        currentStep->command = MWStepCommand::kGoTo;
        currentStep->ClearOrders();
        StartAction(currentStep, kStepCommand);
        // The bond order is gone with the others: nothing may read it later in this tick.
        currentOrder = currentStep != nullptr ? currentStep->GetFirstOrder() : nullptr;
    };
    // The path is used up and the actor is off the railroad or at a place where it can board. The
    // step is planned anew once, and only if a walk was played since the path was made.
    if (bondPath.GetPointCount() == 0 &&
        (onBoard == 0 || (railroad != nullptr && railroad->CanBoardAt(ground)))) {
        bondPath.Clear();
        if (bondReplan != 0) {
            bondReplan = 0;
            planAnew();
        }
        return kStatusRunning;
    }
    if (train == nullptr || grid == nullptr) return kStatusRunning;
    const VCGeoPoint2D& trainGround = train->sprite->groundPoint;
    const VCGeoPoint2D extent = GetPostureExtent(sprite->posture);
    const auto reachable = [&](const VCGeoPoint2D& to) {
        return grid->CanMoveStraightAmongMobiles(ground, to, sprite->layer, extent);
    };
    // A corner is skipped as soon as the one after it can be reached in a straight line. This is
    // tested on each call because the train, and the path with it, moves.
    while (bondPath.GetPointCount() > 1 && reachable(trainGround.Plus(*bondPath.GetPoint(1))))
        bondPath.RemovePoint(0);
    if (bondPath.GetPointCount() == 1 &&
        (reachable(bondEntryPoint) || (nextOrder != nullptr && reachable(nextOrder->point)))) {
        bondPath.RemovePoint(0);
        planAnew();
        return kStatusRunning;
    }
    if (bondPath.GetPointCount() != 0 && order != nullptr) {
        // The stored point is turned into a level position again on each call, so that the actor
        // follows a moving train.
        order->point = trainGround.Plus(*bondPath.GetPoint(0));
        if (grid->CanMoveStraight(ground, order->point, sprite->layer, extent)) {
            // The walk keeps the gait of the order that follows, with its numbered variants
            // reduced to the plain walk, run or low move; without a following order the actor
            // walks.
            int32_t code = nextOrder != nullptr ? nextOrder->kind : MWActionCode::kWalk;
            if (code == MWActionCode::kWalk3 || code == MWActionCode::kWalk4)
                code = MWActionCode::kWalk;
            else if (code == MWActionCode::kRun3 || code == MWActionCode::kRun4)
                code = MWActionCode::kRun;
            else if (code == MWActionCode::kLow3 || code == MWActionCode::kLow4)
                code = MWActionCode::kMoveLow;
            order->Renumber();
            sprite->TurnStep();
            const int32_t status = sprite->PlayAnimationMoving(
                order, nullptr, static_cast<uint32_t>(code), 1, 0, false);
            bondReplan = 1;
            if (status == kStatusDone) bondPath.RemovePoint(0);
            return kStatusRunning;
        }
    }
    // With no straight way to the next point the actor waits in its posture and tries again on the
    // next call.
    switch (sprite->posture) {
    case 0: sprite->PlayAnimation(order, 0, 4, false); break;
    case MWPositionInterface::kPostureLying: sprite->PlayAnimation(order, 9, 10, false); break;
    case MWPositionInterface::kPostureCarrying: sprite->PlayAnimation(order, 42, 10, false); break;
    default: break;
    }
    return kStatusRunning;
}
