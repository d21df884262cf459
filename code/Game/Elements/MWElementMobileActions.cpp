// What the player does with a mobile (Olmedo drives an operable one), the commands of step
// sequences, and drawing (nothing: the parts are drawn by the element list).
#include "Elements/MWElementMobile.h"

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWElementEvent.h"
#include "Elements/MWElementFXMasked.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWEngine.h"

namespace {

constexpr uint16_t kCursorDrive = MWCursorIds::kDrive;
constexpr int32_t kWalkStyle = 3;
constexpr int32_t kRunStyle = 5;
// Tested against the flags in PerformAction. Outside plan mode this bit starts no new order and
// only makes the character run; in plan mode it picks kRunStyle for the planned walk.
constexpr uint32_t kDoubleClick = 0x8;
// A command number of sequence steps. It shares the value 133 with the waypoint opcode
// kCommandPartsAnimation, but the two number spaces never meet.
constexpr int32_t kCommandOperate = 133;
// Voice lines: on my way; no way there.
constexpr uint16_t kLineOnMyWay = 1;
constexpr uint16_t kLineNoWay = 5;
// The planned action's tit-bit and its icon.
constexpr uint32_t kPlanIconKind = 2;
constexpr uint16_t kIconDrive = 17;

MWSequenceElement* OperateStep(uint16_t index, MWElementActor* actor, MWElement* mobile)
{
    // The step is a bare allocation that the caller must hand to a sequence at once, through
    // WithStep or AppendTo; nothing here keeps a pointer to it.
    auto* step = new MWSequenceElement;
    step->SetTargetAction(index, kCommandOperate, actor, mobile, 0, 0.0f);
    return step;
}

} // namespace

MWElementEvent* MWElementMobile::GetCursorEvent(MWElementActor* actor)
{
    // One static record serves every mobile, so a returned event holds only until the next call.
    // Callers must not keep or free it.
    static MWElementEvent record;
    if (actor == nullptr || actor->kind != MWElementKind::kOlmedo || operatorPC == actor)
        return nullptr;
    record.SetCursor(kCursorDrive, nullptr, nullptr);
    return &record;
}

bool MWElementMobile::CanPerformAction(const VCGeoPoint2D& point, MWElementActor* actor,
                                       int actionType)
{
    // The mobile must be standing: once the operate step has set it moving, no further click is
    // accepted until stopped is set again.
    if (active == 0 || operable == 0 || stopped == 0 || actor == nullptr ||
        actor->kind != MWElementKind::kOlmedo || (actionType != 1 && actionType != 2))
        return false;
    // The mobile has no picture of its own, so the click is tested against its parts. A mobile
    // without parts can never be hit.
    for (MWElementFXMasked* part : parts)
        if (part->HitTest(point)) return true;
    return false;
}

void MWElementMobile::PerformAction(uint16_t, const VCGeoPoint2D& point, uint32_t flags,
                                    MWElementActor* actor)
{
    GameInput now;
    PerformAction(now, point, flags, actor);
}

void MWElementMobile::PerformAction(GameInput& input, const VCGeoPoint2D&, uint32_t flags,
                                    MWElementActor* actor)
{
    if (actor == nullptr || actor->kind != MWElementKind::kOlmedo) return;
    // The cast is unchecked and rests on the kind test above; widening that test to other kinds
    // would need another look here.
    auto* character = static_cast<MWElementActorPC*>(actor);
    const bool planning = input.planMode != 0;
    int32_t style = kWalkStyle;
    if ((flags & kDoubleClick) != 0) {
        if (!planning) {
            character->SwitchToRunning();
            return;
        }
        style = kRunStyle;
    }

    if (planning) {
        // The plan is stored as two one-step sequences on the character, the walk to the operating
        // point and the joint drive step, so nothing is started now.
        auto* walk = new MWSequenceElement;
        walk->SetPointArea(1, MWStepCommand::kApproach, character, operatingPoint, sprite->layer,
                           sprite->motionArea, style, 0.0f);
        character->SetPlannedAction(MWSequence::WithStep(walk));
        character->SetPlannedJointAction(MWSequence::WithStep(OperateStep(1, character, this)));
        if (MWEngine* engine = MWEngine::Instance())
            engine->titBits.Add(sprite->worldPoint, sprite->layer, kPlanIconKind, this,
                                kIconDrive, character, style == kRunStyle,
                                sprite->displayLayer);
        // Planning is switched off in the caller's input, so one plan mode takes one action on a
        // mobile.
        input.planMode = 0;
        return;
    }

    auto* sequence = new MWSequence;
    // BuildGoTo receives the counter by address, and the operate step is then numbered with
    // whatever value it leaves, which keeps the drive step after the walk.
    uint16_t counter = 1;
    const MWSprite& from = *character->sprite;
    if (!sequence->BuildGoTo(&counter, character, style, from.groundPoint, from.motionArea,
                             from.layer, operatingPoint, sprite->motionArea, sprite->layer,
                             nullptr, 0.0f, 0, 0)) {
        character->SayVoiceLine(kLineNoWay, 0, MWElementActorHuman::kNoVariant);
        // The sequence has not been handed to the manager yet, so this path still owns it.
        delete sequence;
        return;
    }
    OperateStep(counter, character, this)->AppendTo(*sequence);
    if (MWSequenceManager::gInstance != nullptr)
        MWSequenceManager::gInstance->AddSequence(sequence);
    else
        delete sequence;
    character->SayVoiceLine(kLineOnMyWay, 0, MWElementActorHuman::kNoVariant);
}

void MWElementMobile::HandleSequenceCommand(MWSequenceElement* step)
{
    if (step == nullptr) return;
    // Both commands only flip the flag that Update tests each tick. The step is marked done
    // straight away, while any other command returns with its state untouched.
    if (step->command == MWStepCommand::kMobileMoveOn)
        stopped = 0;
    else if (step->command == MWStepCommand::kMobileStop)
        stopped = 1;
    else
        return;
    step->SetState(MWSequenceElement::kDone, 0);
}

MWElementEvent* MWElementMobile::Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t, uint32_t)
{
    return nullptr;
}
