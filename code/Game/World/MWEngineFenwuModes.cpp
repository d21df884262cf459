// Fenwu's action modes: the call at a point that the NPCs hear.
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Posse/GameInput.h"
#include "Posse/MWFenwu.h"
#include "World/MWEngine.h"

namespace {

constexpr int32_t kCallAtPoint = 134;
constexpr uint16_t kCursorFenwuCall = 164;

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
