// How a hostile NPC moves through its world between reactions: a drunk's skipping of nearby
// patrol waypoints, the look behind itself at a corner or towards a point, and the order in
// which it visits the seek points of a search.
#include "AI/MWArtificialMalignity.h"

#include <cmath>
#include <memory>

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "AI/MWWaypoint.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "World/MWCombatPoint.h"
#include "World/MWHotCorner.h"
#include "World/MWSeekPoint.h"

namespace {

// The look behind: a single step, or the look round after the turn at a corner.
constexpr int32_t kCommandLookBehind = 149;
constexpr int32_t kCommandLookRound = MWStepCommand::kLookRound;
// A change of layer costs this much more than the straight distance: at the tour's end, and at
// each side of a place in its middle.
constexpr float kEndLayerPenalty = 250.0f;
constexpr float kLayerPenalty = 200.0f;

float Distance(const MWLocation& a, const MWLocation& b)
{
    return a.GetPoint().VectorFrom(b.GetPoint()).Length();
}

MWSequenceElement* AppendStep(MWSequence& sequence, uint16_t index, int32_t command,
                              MWElement* actor, int32_t count)
{
    auto* step = new MWSequenceElement;
    step->SetCodes(index, command, actor, count, 0, MWActionCode::kFromCommand, 0);
    step->AppendTo(sequence);
    return step;
}

} // namespace

void MWArtificialMalignity::SkipNearWaypoints(MWPath& walker)
{
    const MWHikingGuide::Way* way = walker.GetWay();
    if (way == nullptr || way->size() < 2) return;
    walker.Advance();
    if (owner == nullptr) return;
    const VCGeoPoint2D here = owner->sprite->GetPosition();
    const size_t last = way->size() - 1;
    while (walker.current <= last) {
        const MWWaypoint* waypoint = (*way)[walker.current];
        if (waypoint == nullptr || waypoint->dataLength != 0) return;
        const VCGeoPoint2D point(static_cast<float>(waypoint->x), static_cast<float>(waypoint->y));
        if (!(point.VectorFrom(here).MaxNorm() < static_cast<float>(bloodAlcohol))) return;
        if (walker.forward != 0) {
            if (walker.current >= last) return;
            walker.SetWaypointIndex(static_cast<uint8_t>(walker.current + 1));
        } else {
            if (walker.current == 0) return;
            walker.SetWaypointIndex(static_cast<uint8_t>(walker.current - 1));
        }
    }
}

void MWArtificialMalignity::LookBehind()
{
    if (owner == nullptr) return;
    // A corner without a target has no side to turn to: the NPC looks behind as anywhere.
    if (combatPoint != nullptr && combatPoint->IsHotCorner() && targetActor != nullptr) {
        const auto& corner = static_cast<const MWHotCorner&>(*combatPoint);
        const VCGeoPoint2D target = GetElementLocation(targetActor, false).GetPoint();
        auto sequence = std::make_unique<MWSequence>();
        AppendStep(*sequence, 1, MWStepCommand::kTurn, owner, corner.TurnThreeSteps(target));
        AppendStep(*sequence, 2, kCommandLookRound, owner, -1);
        if (stepManager != nullptr) stepManager->AddSequence(sequence.release());
        return;
    }
    const auto direction = static_cast<uint16_t>(
        pointOfInterest.GetPoint().VectorFrom(owner->sprite->GetPosition()).GetDirection16(1.0f) & 15);
    owner->sprite->direction = direction;
    owner->sprite->targetDirection = direction;
    if (stepManager == nullptr) return;
    auto* step = new MWSequenceElement;
    step->SetCodes(1, kCommandLookBehind, owner, -1, 0, MWActionCode::kFromCommand, 0);
    stepManager->AddSingleStep(step);
}

void MWArtificialMalignity::InsertIntoSearchTour(MWSeekPoint* seekPoint)
{
    // A null seek point has no place to be visited.
    if (seekPoint == nullptr) return;
    const MWLocation& place = seekPoint->location;
    const auto count = static_cast<int32_t>(seekPoints.GetCount());
    if (count == 0) {
        seekPoints.AddTail(seekPoint);
        return;
    }

    // Null entries are no places: the tour's end is its last seek point, or the search centre
    // when it holds none.
    const MWLocation* last = &searchCentre;
    for (int32_t i = count - 1; i >= 0; --i) {
        if (const MWSeekPoint* entry = *seekPoints.GetAt(i)) {
            last = &entry->location;
            break;
        }
    }
    int32_t chosen = count;
    float best = Distance(*last, place);
    if (place.layer != last->layer) best += kEndLayerPenalty;

    // Before each seek point: the detour from the place before it (a null entry is passed
    // over and is no position). Only a strictly cheaper detour moves the choice, so ties keep
    // the earlier position, and the end.
    const MWLocation* before = &searchCentre;
    for (int32_t i = 0; i < count; ++i) {
        const MWSeekPoint* entry = *seekPoints.GetAt(i);
        if (entry == nullptr) continue;
        const MWLocation& at = entry->location;
        float cost = Distance(*before, place) + Distance(place, at) - Distance(*before, at);
        if (place.layer != before->layer) cost += kLayerPenalty;
        if (place.layer != at.layer) cost += kLayerPenalty;
        if (cost < best) {
            best = cost;
            chosen = i;
        }
        before = &at;
    }
    if (chosen == count)
        seekPoints.AddTail(seekPoint);
    else
        seekPoints.InsertAt(seekPoint, chosen);
}
