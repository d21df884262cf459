// MWEngine: the sequence commands the world carries out, cut-scene mode and step lifetimes.
#include "World/MWEngine.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWPathFinder.h"
#include "AI/MWStepCommands.h"
#include "Posse/MWElementActorPC.h"
#include "ScriptAPI/ComputeCameraOrigin.h"
#include "Sound/MWSound.h"
#include "Sound/MWSoundSource.h"
#include "World/MWEngineShared.h"

using MWEngineShared::kCommandAmbientSound;
using MWEngineShared::kCommandWait;

namespace {

// Sequence commands.
constexpr int32_t kCommandCutSceneOn = MWStepCommand::kLockSelection;
constexpr int32_t kCommandCutSceneOff = MWStepCommand::kUnlockSelection;
constexpr int32_t kCommandTravel = MWStepCommand::kCameraScroll;
constexpr int32_t kCommandJump = MWStepCommand::kCameraJump;
constexpr int32_t kCommandZoom = MWStepCommand::kZoom;
constexpr int32_t kCommandDialogue = MWStepCommand::kDialogue;
constexpr int32_t kCommandCutSceneStart = MWStepCommand::kCutSceneStart;
constexpr int32_t kCommandCutSceneEnd = MWStepCommand::kCutSceneEnd;
constexpr int32_t kCommandFocus = MWStepCommand::kCameraFocus;
constexpr int32_t kCommandStopCamera = MWStepCommand::kCameraStop;
constexpr int32_t kCommandActionAvailability = MWStepCommand::kActionAvailability;
constexpr int32_t kCommandActivation = MWStepCommand::kActivation;
constexpr float kTravelSpeed = 2.0f;
constexpr uint8_t kAmbientEventType = 19;
constexpr uint16_t kAmbientSound = 112;

// The stash bits of cut-scene mode, by the members' type codes 1 to 6.
struct StashBit {
    uint16_t posseBit;
    uint8_t stashBit;
};
// The bits don't follow the row number: the second row carries 4 and the third 2. The row order
// matters too, because SetCutSceneMode walks it to rebuild the selection.
constexpr StashBit kStashOrder[6] = {{MWEngine::kBitBrannock, 1}, {MWEngine::kBitParson, 4},
                                     {MWEngine::kBitHollis, 2},   {MWEngine::kBitOpal, 8},
                                     {MWEngine::kBitOlmedo, 16},  {MWEngine::kBitFenwu, 32}};

// A step that the world has carried out at once.
void ReleaseStep(MWSequenceElement* step)
{
    step->SetState(MWSequenceElement::kDone, MWSequenceElement::kCarryToNextGroup);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Sequence commands

void MWEngine::ReleaseTravelStep()
{
    // Having no travel under way is normal, since each camera command calls this first, whatever
    // the camera was doing.
    if (cameraTravelStep == nullptr) return;
    cameraTravelStep->SetState(MWSequenceElement::kDone, MWSequenceElement::kCarryToNextGroup);
    // Forgotten once done, so that the next camera command can't finish the same step again.
    cameraTravelStep = nullptr;
}

// Camera and cut-scene commands are tried first, the rest in the switch. Most steps are released
// at once, but wait, dialogue and travel steps are kept in waitList, the dialogue and
// cameraTravelStep, and stay unfinished on return. ForgetSequenceSteps has to cover each place
// where a step is kept.
void MWEngine::ExecuteSequenceCommand(MWSequenceElement* step)
{
    if (step == nullptr) return;
    if (ExecuteCameraCommand(step) || ExecuteCutSceneCommand(step)) return;
    switch (step->command) {
    case kCommandWait: waitList.AddTail(step); break;
    case kCommandDialogue:
        dialogue.Play(static_cast<uint16_t>(step->count));
        // The step is not released here: the dialogue holds it as its waiting element.
        dialogue.SetWaitingElement(step);
        break;
    case kCommandActionAvailability: {
        auto* member = dynamic_cast<MWElementActorPC*>(step->actor);
        // valueA indexes the ability table, so it is checked against the table's size. An actor
        // outside the posse or an index past the end changes nothing, yet the step is still
        // released and the sequence goes on.
        if (member != nullptr && step->valueA < member->abilityAvailable.size())
            member->abilityAvailable[step->valueA] = step->flagB;
        ReleaseStep(step);
        break;
    }
    case kCommandActivation:
        if (auto* actor = dynamic_cast<MWElementActor*>(step->actor))
            actor->actorActive = step->flagB;
        ReleaseStep(step);
        break;
    case kCommandAmbientSound: {
        auto* source = new MWSoundSource(kAmbientSound, MWSoundSource::kPlayOnce);
        source->on = 1;
        // The sound system takes the source before it is asked to play. Without a sound system
        // nothing would own it, so it is deleted here.
        if (sound != nullptr) {
            sound->AddSoundSource(source);
            source->RequestPlay();
        } else {
            delete source;
        }
        // Sent outside the sound check, so the NPCs get the event even when the world has no
        // sound.
        BroadcastEventToNPCs(kAmbientEventType, MWLocation(), 0.0f, nullptr);
        ReleaseStep(step);
        break;
    }
    default: break;
    }
}

// Travel, jump, zoom, focus and stop: true when the step was one of them.
bool MWEngine::ExecuteCameraCommand(MWSequenceElement* step)
{
    switch (step->command) {
    case kCommandTravel:
        // The earlier travel is finished before its pointer is overwritten; otherwise its step
        // would stay unfinished and its sequence would wait on it.
        ReleaseTravelStep();
        cameraTravelStep = step;
        followFlag = 0;
        travelEnd = step->point;
        // travelEnd keeps the step's own point, while the camera heads for the origin computed
        // from it. The step stays in cameraTravelStep instead of being released.
        cameraTarget = ComputeCameraOrigin(step->point);
        travelDuration = step->valueA;
        cameraSpeed = kTravelSpeed;
        return true;
    case kCommandJump:
        ReleaseTravelStep();
        followFlag = 0;
        cameraPosition = ComputeCameraOrigin(step->point);
        // The view has moved in one go, so the background drawn for the old position no longer
        // fits.
        backgroundValid = 0;
        ReleaseStep(step);
        return true;
    case kCommandZoom:
        ReleaseTravelStep();
        // Just the goal is set; the step is released without waiting for the zoom to reach it.
        targetZoom = step->amount;
        ReleaseStep(step);
        return true;
    case kCommandFocus:
        ReleaseTravelStep();
        FocusOnElement(step->target);
        titBits.RemoveFocusMarks();
        ReleaseStep(step);
        return true;
    case kCommandStopCamera:
        ReleaseTravelStep();
        followFlag = 0;
        ReleaseStep(step);
        return true;
    default: return false;
    }
}

// The selection hold and the cut-scene's start and end: true when the step was one of them.
bool MWEngine::ExecuteCutSceneCommand(MWSequenceElement* step)
{
    switch (step->command) {
    case kCommandCutSceneOn:
        SetCutSceneMode(true);
        ReleaseStep(step);
        return true;
    case kCommandCutSceneOff:
        SetCutSceneMode(false);
        ReleaseStep(step);
        return true;
    case kCommandCutSceneStart:
        // This sets the flag that SetCutSceneMode tests but leaves the selection alone. While it
        // is set, a command to turn the hold on finds nothing to change.
        cutSceneFlag = 1;
        savedCutSceneByte = 1;
        normalPlay = 0;
        ReleaseStep(step);
        // The thumbnail and the briefing save follow once the sequence manager's loop is over.
        briefingSavePending = 1;
        return true;
    case kCommandCutSceneEnd:
        backgroundValid = 0;
        savedCutSceneByte = 0;
        cutSceneFlag = 0;
        normalPlay = 1;
        ReleaseStep(step);
        return true;
    default: return false;
    }
}

void MWEngine::SetCutSceneMode(bool on)
{
    // A repeated call must stop here. Turning the hold on twice would otherwise zero the stash and
    // refill it from a selection already emptied.
    if ((cutSceneFlag != 0) == on) return;
    if (on) {
        stashedSelection = 0;
        // Each pass notes the head's bit and removes it until the list is empty. With Brannock and
        // Hollis selected, the stash becomes 1 | 2 = 3.
        while (!selection.IsEmpty()) {
            const MWElementActorPC* member = *selection.GetAt(0);
            for (const StashBit& entry : kStashOrder)
                if (GetMember(entry.posseBit) == member) stashedSelection |= entry.stashBit;
            selection.RemoveHead();
        }
        cutSceneFlag = 1;
        return;
    }
    // Whatever was selected during the hold is dropped first. A stash of 3 then brings back
    // Brannock and Hollis in table order, not in the order they were picked; a member that
    // GetMember no longer finds is left out.
    selection.RemoveAll();
    for (const StashBit& entry : kStashOrder)
        if ((stashedSelection & entry.stashBit) != 0)
            if (MWElementActorPC* member = GetMember(entry.posseBit)) selection.AddTail(member);
    cutSceneFlag = 0;
}

void MWEngine::RunPendingBriefingSave()
{
    if (briefingSavePending == 0) return;
    // Cleared before the work, so one request gives one save even if this is reached again
    // meanwhile.
    briefingSavePending = 0;
    ++briefingSaves;
    CaptureThumbnail();
    SaveBriefingGame();
}

// ---------------------------------------------------------------------------------------------
// Step lifetimes

void MWEngine::ForgetSequenceSteps(const std::function<bool(const MWSequenceElement*)>& gone)
{
    // The index moves on only past a step that stays, because a removal shifts the next one into
    // its place. With A and B gone from A, B, C, both are removed at index 0.
    for (int32_t i = 0; i < static_cast<int32_t>(waitList.GetCount());) {
        if (gone(*waitList.GetAt(i)))
            waitList.RemoveAt(i);
        else
            ++i;
    }
    // The predicate is also asked about null when no travel or dialogue step is held, so it must
    // accept a null pointer.
    if (gone(cameraTravelStep)) cameraTravelStep = nullptr;
    if (gone(dialogue.waitingStep)) dialogue.waitingStep = nullptr;
    for (uint32_t i = 0; i < failedPathRequests.GetCount(); ++i) {
        MWPathRequest* request = *failedPathRequests.GetAt(static_cast<int32_t>(i));
        // The failed request stays in its list and loses just its link to the step.
        if (gone(request->step)) request->step = nullptr;
    }
    if (pathFinder != nullptr) pathFinder->ForgetSteps(gone);
}
