// The default mode's hover: the cursor over an element (selecting, acting on it, the jump onto a
// horse), over a gunpowder dot, and over the ground, with the verdict whether the ground under
// the pointer may be walked to and the sector and layer a walk there goes to.
#include "Common/MWCursorIds.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementFX.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWEngineModeShares.h"
#include "World/MWEngineShared.h"
#include "World/MWPatch.h"
#include "World/MWSector.h"
#include "World/MWSectorDoor.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorPatch.h"

#include <cstdint>

namespace {

// Cursors over the ground: walkable, not walkable, the modifier's look-below forms, a lift,
// and Hollis's cursor over a gunpowder dot.
constexpr uint16_t kCursorWalk = MWCursorIds::kWalk;
constexpr uint16_t kCursorNoWalk = MWCursorIds::kNoWalk;
constexpr uint16_t kCursorWalkBelow = MWCursorIds::kWalkBelow;
constexpr uint16_t kCursorNoWalkBelow = MWCursorIds::kNoWalkBelow;
constexpr uint16_t kCursorLift = MWCursorIds::kLift;
constexpr uint16_t kCursorPowderDot = MWCursorIds::kPowderDot;

// Action types: act on the element with the member, select a character.
constexpr int kActType = 1;
constexpr int kSelectType = 8;
// The jump onto a horse is not previewed while the member is in this action.
constexpr int32_t kNoJumpPreviewAction = 119;
// Lift states: usable; only Brannock alone may use it.
constexpr uint32_t kLiftUsable = 1;
constexpr uint32_t kLiftBrannockOnly = 4;

// The default hover serves mode 0, and modes 8, 21 and 28 while their own toggle gives the
// pointer back to it: Olmedo in action 84, Opal in action 74, Fenwu in actor state 9.
bool IsDefaultHoverInForce(const MWEngine& engine)
{
    switch (engine.currentActionMode) {
    case 0: return true;
    case 8: return engine.olmedo != nullptr && engine.olmedo->actionCode == 84;
    case 21: return engine.opal != nullptr && engine.opal->actionCode == 74;
    case 28: return engine.fenwu != nullptr && engine.fenwu->actorState == 9;
    default: return false;
    }
}

bool HasKinds(const MWSector* sector, uint32_t bits)
{
    return sector != nullptr && (sector->kindBits & bits) == bits;
}

MWElementActorPC* Head(MWEngine& engine)
{
    return engine.selection.GetCount() > 0 ? *engine.selection.GetAt(0) : nullptr;
}

bool AnyMounted(MWEngine& engine)
{
    for (uint32_t i = 0; i < engine.selection.GetCount(); ++i)
        if ((*engine.selection.GetAt(int32_t(i)))->horse != nullptr) return true;
    return false;
}

void ForgetPreview(MWEngine& engine)
{
    engine.previewShown = 0;
    engine.previewThrower = nullptr;
    engine.previewTarget = nullptr;
    engine.SetPlannedPreview(false, 0, nullptr);
}

bool HoverOverElement(MWEngine& engine, const VCGeoPoint2D& point)
{
    MWElementActorPC* member = Head(engine);
    // With nobody selected the pointer only reads the ground.
    if (engine.selection.IsEmpty()) return false;
    if (engine.selection.GetCount() != 1) {
        // Several members only look for a character to select.
        MWElement* selectable = engine.FindTopmostTarget(point, nullptr, kSelectType);
        if (selectable == nullptr) return false;
        engine.DispatchElementEvents(selectable->GetCursorEvent(nullptr));
        return true;
    }
    for (size_t i = engine.elementList.size(); i-- > 0;) {
        MWElement* element = engine.elementList[i];
        if (element == nullptr) continue;
        if (element->CanPerformAction(point, nullptr, kSelectType)) {
            engine.DispatchElementEvents(element->GetCursorEvent(nullptr));
            ForgetPreview(engine);
            return true;
        }
        if (!element->CanPerformAction(point, member, kActType)) continue;
        engine.DispatchElementEvents(element->GetCursorEvent(member));
        auto* horse = dynamic_cast<MWElementActorHorse*>(element);
        if (horse == nullptr || !MWEngineShared::StandsStill(*member) ||
            member->GetActionCode() == kNoJumpPreviewAction) {
            ForgetPreview(engine);
            return true;
        }
        if (engine.previewThrower != member || engine.previewTarget != horse) {
            engine.previewThrower = member;
            engine.previewTarget = horse;
            engine.previewShown = 0;
        }
        engine.UpdateThrowPreview(engine.throwPreviewPoint, point);
        return true;
    }
    ForgetPreview(engine);
    return false;
}

void HoverOverEntrance(MWEngine& engine, GameInput& record, const MWSector* sector)
{
    const auto* patchSector = dynamic_cast<const MWSectorPatch*>(sector);
    MWPatch* patch = patchSector != nullptr ? patchSector->patch : nullptr;
    // The world pass highlights the patch under the pointer and the doors beyond its door.
    engine.hoveredPatch = patch;
    // The patch in front of a building's door: the walk goes in through the door.
    if (patch == nullptr || patch->element == nullptr || patch->door == nullptr ||
        patch->door->sideB == nullptr)
        return;
    const MWConnection& door = *patch->door;
    engine.pointerEntrance = patch->element;
    engine.pointerEntryPoint = door.pointB;
    engine.pickedLayer = static_cast<int16_t>(door.layerB);
    engine.pickedSector = door.sideB->id;
    engine.walkTargetValid = 1;
    engine.cursorId = engine.GetDoorCursor(record, &door);
}

void HoverOverGround(MWEngine& engine, GameInput& record, const VCGeoPoint2D& point)
{
    ForgetPreview(engine);
    const bool below = record.modifierHeld != 0;
    MWSector* sector = nullptr;
    int16_t layer = -1;
    const int32_t answer = below ? engine.grid.FindSectorAtBelow(point, sector, layer)
                                 : engine.grid.FindSectorAt(point, sector, layer);
    if (answer < 0) sector = nullptr;
    engine.pickedSector = sector != nullptr ? answer : -1;
    engine.pickedLayer = layer;

    const uint16_t walkCursor = below ? kCursorWalkBelow : kCursorWalk;
    const uint16_t noWalkCursor = below ? kCursorNoWalkBelow : kCursorNoWalk;
    const auto verdict = [&](bool walkable, uint16_t cursor) {
        engine.walkTargetValid = walkable ? 1 : 0;
        engine.cursorId = cursor;
    };
    // Later rules override earlier ones; ground no rule knows keeps the last verdict.
    MWElementActorPC* first = Head(engine);
    if (first != nullptr && sector == first->sprite->motionArea) verdict(true, walkCursor);
    if (sector == nullptr) verdict(false, noWalkCursor);
    if (HasKinds(sector, MWSector::kKindWalkable | MWSector::kKindRepulsiveEdges))
        verdict(true, walkCursor);
    if (const auto* lift = HasKinds(sector, MWSector::kKindLift)
                               ? dynamic_cast<const MWSectorLift*>(sector)
                               : nullptr) {
        if (lift->liftType == kLiftBrannockOnly) {
            const bool brannockAlone =
                engine.selection.GetCount() == 1 && first->kind == MWElementKind::kBrannock;
            if (brannockAlone)
                verdict(true, kCursorLift);
            else
                verdict(false, noWalkCursor);
        } else if (AnyMounted(engine)) {
            verdict(false, noWalkCursor);
        } else {
            verdict(true, lift->liftType == kLiftUsable ? kCursorWalk : kCursorLift);
        }
    }
    if (HasKinds(sector, MWSector::kKindPatch)) HoverOverEntrance(engine, record, sector);
    if (HasKinds(sector, MWSector::kKindDoor)) {
        const auto* door = dynamic_cast<const MWSectorDoor*>(sector);
        engine.walkTargetValid = 1;
        const uint16_t layers = engine.grid.GetLayerCount();
        engine.pickedLayer = static_cast<int16_t>(layers > 0 ? layers - 1 : 0);
        engine.pickedSector = sector->id;
        engine.cursorId =
            engine.GetDoorCursor(record, door != nullptr ? door->connection : nullptr);
    }
}

} // namespace

void MWEngine::HoverDefaultMode(GameInput& record, const VCGeoPoint2D& point)
{
    // The dispatcher calls it in every mode, after the mode's own hover.
    if (!IsDefaultHoverInForce(*this)) return;
    if (!grid.IsInsideGrid(point)) {
        // Nothing to walk to out there, also for a click that comes before the next hover.
        cursorId = kCursorNoWalk;
        pickedSector = -1;
        pointerEntrance = nullptr;
        hoveredPatch = nullptr;
        walkTargetValid = 0;
        return;
    }
    pointerEntrance = nullptr;
    hoveredPatch = nullptr;
    pickedLayer = 0;
    pickedSector = -1;
    cursorId = kCursorWalk;

    MWHollis* hollis = MWEngineShared::HollisAlone(*this);
    uint32_t dot = 0;
    if (hollis != nullptr && hollis->layingPowder == 0 && powderMarks.FindDotNear(point, dot)) {
        cursorId = kCursorPowderDot;
        return;
    }
    if (HoverOverElement(*this, point)) return;
    HoverOverGround(*this, record, point);
}

MWHollis* MWEngineShared::HollisAlone(MWEngine& engine)
{
    if (engine.selection.GetCount() != 1) return nullptr;
    MWElementActorPC* first = *engine.selection.GetAt(0);
    return first != nullptr && first->kind == MWElementKind::kHollis
               ? dynamic_cast<MWHollis*>(first)
               : nullptr;
}
