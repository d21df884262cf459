// Hollis's action modes: the dynamite thrown at a point (6), his personal object set down (13),
// his powder charge put down in a patch sector to start a trail (14) and tying up a stunned man
// (17), their hovers and their orders built on the shared handler rules.
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWHollis.h"
#include "World/MWEngine.h"
#include "World/MWEngineModeShares.h"
#include "World/MWSector.h"

namespace {

constexpr uint16_t kHollisDoubleClick = 0x08;
constexpr uint16_t kHollisHeldButton = 0x40;
// The farthest throw: 345.9 units.
constexpr float kDynamiteRangeSquared = 119646.8125f;
// Cursors.
constexpr uint16_t kCursorDynamite = MWCursorIds::kDynamite;
constexpr uint16_t kCursorNoDynamite = MWCursorIds::kNoDynamite;
constexpr uint16_t kCursorSetObject = MWCursorIds::kHollisSet;
constexpr uint16_t kCursorNoSetObject = MWCursorIds::kNoHollisSet;
constexpr uint16_t kCursorCharge = MWCursorIds::kCharge;
constexpr uint16_t kCursorNoCharge = MWCursorIds::kNoCharge;
constexpr uint16_t kCursorTieUp = MWCursorIds::kTieUp;
constexpr uint16_t kCursorNoTieUp = MWCursorIds::kNoTieUp;
// Reach animations and the markers of the plans.
constexpr uint32_t kSetObjectReach = 60;
constexpr uint32_t kChargeReach = 63;
constexpr uint32_t kTieUpReach = 61;
constexpr uint16_t kMarkerDynamite = 8;
constexpr uint16_t kMarkerSetObject = 20;
constexpr uint16_t kMarkerCharge = 21;
constexpr uint16_t kMarkerTieUp = 34;
// The people a tie-up looks for while planning (anyone) and otherwise (the stunned, untied).
constexpr int kTieUpPlanType = 0;
// Patch sectors take the charge, unless drawn as edge lines only.
constexpr uint32_t kNoChargeBits = MWSector::kKindEdgeLines;
constexpr uint16_t kHollisLineNoWay = 5;
constexpr uint8_t kHollisAnyVariant = 255;
constexpr int32_t kHollisCancelPriority = 8;

bool IsHollisDouble(const GameInput& record)
{
    return (record.mouseEvents & kHollisDoubleClick) != 0;
}

int32_t HollisStyle(const GameInput& record)
{
    return IsHollisDouble(record) ? MWEngine::kRunStyle : MWEngine::kWalkStyle;
}

MWEngineShared::PointThrowMode DynamiteThrow(MWHollis* hollis)
{
    MWEngineShared::PointThrowMode mode;
    mode.thrower = hollis;
    mode.rangeSquared = kDynamiteRangeSquared;
    mode.command = MWStepCommand::kHollisThrow;
    mode.marker = kMarkerDynamite;
    mode.cursorReady = kCursorDynamite;
    mode.cursorRefused = kCursorNoDynamite;
    return mode;
}

// What he puts down at a point: the step, the plan's marker, the reach of the animation.
MWEngine::PlaceOrder HollisPlacing(MWHollis& hollis, const GameInput& record, int32_t command,
                                   uint16_t marker, uint32_t reach)
{
    MWEngine::PlaceOrder order;
    order.owner = &hollis;
    order.command = command;
    order.marker = marker;
    order.stoppingDistance = hollis.sprite->DistanceToHotPoint(reach);
    order.style = HollisStyle(record);
    return order;
}

// A patch sector of the pointer's cell on the picked layer that contains the pointer and may
// take the charge.
bool IsChargeGround(const MWEngine& engine, const VCGeoPoint2D& point)
{
    if (engine.pickedSector < 0 || engine.pickedLayer < 0) return false;
    const int cell = engine.grid.GetCellIndex(point, static_cast<uint16_t>(engine.pickedLayer));
    CursorList<MWSector*> patches;
    engine.grid.GatherCellSectors(patches, cell, MWSector::kKindPatch);
    for (int32_t i = 0; i < static_cast<int32_t>(patches.GetCount()); ++i) {
        const MWSector& patch = **patches.GetAt(i);
        if ((patch.kindBits & kNoChargeBits) == 0 && patch.box.Contains(point) &&
            patch.Contains(point))
            return true;
    }
    return false;
}

// The man a tie-up acts on: anyone while planning, else a stunned man not tied yet.
MWElement* PickTieUpTarget(MWEngine& engine, const GameInput& record, const VCGeoPoint2D& point)
{
    MWElement* target = nullptr;
    if (record.planMode != 0)
        engine.PickNpc(point, kTieUpPlanType, &target);
    else
        engine.PickNpcType11(point, &target);
    return target;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Mode 6: the dynamite

void MWEngine::HoverHollisThrowMode(GameInput& record, const VCGeoPoint2D& point)
{
    MWEngineShared::HoverPointThrow(*this, record, point, DynamiteThrow(hollis));
}

void MWEngine::ExecuteHollisThrowMode(GameInput& record, const VCGeoPoint2D& point)
{
    MWEngineShared::ExecutePointThrow(*this, record, point, DynamiteThrow(hollis));
}

// ---------------------------------------------------------------------------------------------
// Mode 13: the personal object

void MWEngine::HoverHollisPlaceMode(GameInput&, const VCGeoPoint2D& point)
{
    const MWSector* sector = MWEngineShared::PickPointerSector(*this, point);
    const bool door = sector != nullptr && (sector->kindBits & MWSector::kKindDoor) != 0;
    cursorId = sector == nullptr || door ? kCursorNoSetObject : kCursorSetObject;
}

void MWEngine::ExecuteHollisPlaceMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (hollis == nullptr) return;
    if (IsHollisDouble(record) && record.planMode == 0) {
        hollis->SwitchToRunning();
        return;
    }
    PlaceOrder order = HollisPlacing(*hollis, record, MWStepCommand::kHollisSetObjectDown,
                                     kMarkerSetObject, kSetObjectReach);
    order.groundMark = true;
    order.facePointer = true;
    PlaceAtPoint(record, point, order);
}

// ---------------------------------------------------------------------------------------------
// Mode 14: the powder charge

void MWEngine::HoverChargeMode(GameInput&, const VCGeoPoint2D& point)
{
    const MWSector* sector = MWEngineShared::PickPointerSector(*this, point);
    cursorId = sector != nullptr && IsChargeGround(*this, point) ? kCursorCharge : kCursorNoCharge;
}

void MWEngine::ExecuteChargeMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (hollis == nullptr) return;
    if (IsHollisDouble(record) && record.planMode == 0) {
        hollis->SwitchToRunning();
        return;
    }
    if (pickedSector < 0 || !IsChargeGround(*this, point)) return;
    // The charge is linked once his box is free at the spot, whether or not a route is found;
    // the placing rule frees the same box again.
    VCGeoBoundingBox2D box = hollis->sprite->GetPostureRect(hollis->sprite->posture).Plus(point);
    if (!grid.PushBoxOutOfLines(box, static_cast<uint16_t>(pickedLayer))) {
        hollis->SayVoiceLine(kHollisLineNoWay, 0, kHollisAnyVariant);
        return;
    }
    powderMarks.charge = hollis->charge;
    PlaceAtPoint(record, point,
                 HollisPlacing(*hollis, record, MWStepCommand::kHollisSetChargeDown, kMarkerCharge,
                               kChargeReach));
}

// ---------------------------------------------------------------------------------------------
// Mode 17: tying up

void MWEngine::HoverTieUpMode(GameInput& record, const VCGeoPoint2D& point)
{
    MWElement* target = PickTieUpTarget(*this, record, point);
    if (auto* npc = dynamic_cast<MWElementActorNPC*>(target)) npc->RequestFlash();
    cursorId = target != nullptr ? kCursorTieUp : kCursorNoTieUp;
}

void MWEngine::ExecuteTieUpMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (hollis == nullptr) return;
    const bool planning = record.planMode != 0;
    if (IsHollisDouble(record) && !planning) {
        hollis->SwitchToRunning();
        return;
    }
    MWElement* target = PickTieUpTarget(*this, record, point);
    if (target == nullptr || target->sprite == nullptr) {
        heldTarget = nullptr;
        return;
    }
    const MWSprite& at = *target->sprite;
    VCGeoBoundingBox2D box =
        hollis->sprite->GetPostureRect(hollis->sprite->posture).Plus(at.groundPoint);
    if (!grid.PushBoxOutOfLinesFacing(box, at.groundPoint, at.GetLayer())) {
        hollis->SayVoiceLine(kHollisLineNoWay, 0, kHollisAnyVariant);
        return;
    }
    if ((record.mouseEvents & kHollisHeldButton) != 0 && !TrackHeldTarget(target, planning, false))
        return;
    auto* tie = new MWSequenceElement;
    const float stopping = hollis->sprite->DistanceToHotPoint(kTieUpReach);
    if (planning) {
        tie->SetTargetParams3(1, MWStepCommand::kTieUp, hollis, target, 0, 0, 0);
        ApproachOrder order;
        order.actor = hollis;
        order.target = target;
        order.action = MWSequence::WithStep(tie);
        order.animation = kTieUpReach;
        order.stoppingDistance = stopping;
        ApproachAndAct(record, order);
        PlanMarker marker;
        marker.picture = kMarkerTieUp;
        marker.over = target;
        marker.run = IsHollisDouble(record);
        AddPlanMarker(hollis, marker);
        EndPlanning(record, hollis, false);
        return;
    }
    auto* sequence = new MWSequence;
    uint16_t counter = 1;
    const bool route =
        sequence->BuildGoTo(&counter, hollis, HollisStyle(record), hollis->GetPosition(),
                            hollis->sprite->motionArea, hollis->sprite->GetLayer(), box.GetCenter(),
                            at.motionArea, at.GetLayer(), target, stopping, 0, 0);
    tie->SetTargetParams3(counter, MWStepCommand::kTieUp, hollis, target, 0, 0, 0);
    if (route)
        tie->AppendTo(*sequence);
    else
        delete tie;
    HandOverOrder(sequence, hollis, route);
}

void MWEngine::CancelHollisMode(GameInput& record, const VCGeoPoint2D&)
{
    if (record.planMode == 0 && hollis != nullptr) hollis->CancelSequence(kHollisCancelPriority);
    record.actionMode = 0;
    currentActionMode = 0;
}
