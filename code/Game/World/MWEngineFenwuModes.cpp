// Fenwu's action modes: the call at a point that the NPCs hear, and the companion's cursor and its
// recall.
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWFenwu.h"
#include "UI/MWMinimap.h"
#include "World/MWEngine.h"

namespace {

constexpr int32_t kCallAtPoint = 134;
constexpr uint16_t kCursorFenwuCall = 164;
constexpr uint16_t kCursorCompanionGoes = 168;
constexpr uint16_t kCursorCompanionCannot = 169;
constexpr int32_t kCallCompanion = 140;
constexpr int32_t kReceiveCompanion = 139;
// The companion's steps from this priority upward end when it is called back.
constexpr int32_t kCompanionCancelPriority = 8;

} // namespace

void MWEngine::HoverCallMode(GameInput&, const VCGeoPoint2D&) { cursorId = kCursorFenwuCall; }

void MWEngine::ExecuteCallMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (fenwu != nullptr) {
        auto* step = new MWSequenceElement;
        step->SetPointAction(1, kCallAtPoint, fenwu, point, MWActionCode::kFromCommand, nullptr,
                             0.0f, 0, 0);
        // The call needs no word of hers.
        if (record.planMode != 0)
            fenwu->SetPlannedAction(MWSequence::WithStep(step));
        else
            sequenceManager.AddSingleStep(step);
    }
    EndPlanning(record, nullptr, false);
}

void MWEngine::HoverCompanionMode(GameInput&, const VCGeoPoint2D& point)
{
    if (fenwu == nullptr || fenwu->companionPresent == 0) {
        cursorId = kCursorCompanionCannot;
        return;
    }
    const bool found = PickElementType12(point);
    // The minimap shows the pointer point while a target is under it.
    if (MWMinimap* minimap = MWMinimap::Instance()) minimap->orderFlag = found ? 1 : 0;
    cursorId = found ? kCursorCompanionGoes : kCursorCompanionCannot;
}

void MWEngine::RecallCompanion(GameInput& record, const VCGeoPoint2D&)
{
    MWElementActorAnimal* companion = fenwu != nullptr ? fenwu->companion : nullptr;
    if (fenwu == nullptr || fenwu->companionPresent != 0 || companion == nullptr) {
        record.actionMode = 0;
        currentActionMode = 0;
        return;
    }
    companion->CancelSequence(kCompanionCancelPriority);
    auto* sequence = new MWSequence;
    auto* call = new MWSequenceElement;
    call->SetTargetAction(1, kCallCompanion, fenwu, nullptr, MWActionCode::kFromCommand, 0.0f);
    call->AppendTo(*sequence);
    uint16_t counter = 2;
    const VCGeoPoint2D attach = fenwu->GetAttachPoint();
    const VCGeoPoint2D& own = fenwu->sprite->groundPoint;
    const float stop = VCGeoVector2D(attach.x - own.x, attach.y - own.y).Length();
    const bool route = sequence->BuildGoTo(
        &counter, companion, kWalkStyle, companion->GetPosition(), companion->sprite->motionArea,
        companion->sprite->GetLayer(), fenwu->GetPosition(), fenwu->sprite->motionArea,
        fenwu->sprite->GetLayer(), nullptr, stop, 0, 0);
    if (route) {
        auto* receive = new MWSequenceElement;
        receive->SetTargetAction(counter, kReceiveCompanion, fenwu, nullptr,
                                 MWActionCode::kFromCommand, 0.0f);
        receive->AppendTo(*sequence);
    }
    // No word of hers when it comes; line 5 and the mode stays when it cannot.
    if (!HandOverOrder(sequence, route ? nullptr : fenwu, route)) return;
    record.actionMode = 0;
    currentActionMode = 0;
}
