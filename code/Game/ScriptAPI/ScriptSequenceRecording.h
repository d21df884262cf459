// The natives that record sequences: a script opens a recording, adds steps level by level and
// hands the finished sequence to the engine's sequence manager.
#pragma once

#include <cstdint>

#include "ScriptAPI/ScriptHandles.h"

// Drops the recording state: no current sequence (a sequence left open is deleted) and step
// level 0. Run by every new script machine and at the end of a mission.
void ResetSequenceRecording();
// The step level new steps are made with; 0 while no recording is open.
uint16_t GetSequenceStepLevel();

namespace ScriptNatives {

bool StartSequence();
bool EndSequence();
int32_t IncrementSequenceLevel();
bool StartCutScene();
bool TerminateSequence();
bool RecordCameraScroll(MWLocationHandle);
bool RecordCameraJump(MWLocationHandle);
bool RecordSetZoom(float);
bool RecordKind9Step(bool);
bool RecordStartCutScene();
bool RecordEndCutScene();
bool RecordActionAvailability(MWElementHandle, int32_t, bool);
bool RecordActivation(MWElementHandle, bool);
bool RecordFocusCamera(MWElementHandle);
bool RecordStopCamera();
bool RecordPlayDialogue(int32_t);
bool RecordMove(MWElementHandle, MWLocationHandle, int32_t);
bool RecordLeaveGame(MWElementHandle, MWLocationHandle, int32_t);
bool RecordTurn(MWElementHandle, MWLocationHandle);
bool RecordMount(MWElementHandle, MWElementHandle);
bool RecordDismount(MWElementHandle, MWElementHandle);
bool RecordFireAt(MWElementHandle, MWElementHandle);
bool RecordPlayAnim(MWElementHandle, int32_t);
bool RecordPlayAnimLooped(MWElementHandle, int32_t);
bool RecordPlayAnimOnTarget(MWElementHandle, int32_t);
bool RecordLockAI(MWElementHandle);
bool RecordUnlockAI(MWElementHandle);
bool RecordLockSelection();
bool RecordUnlockSelection();
bool RecordScriptCall(int32_t);
bool RecordSeekActor(MWElementHandle, MWElementHandle, int32_t, float);
bool RecordStubStep(int32_t);
bool RecordSendCustomEvent(MWElementHandle, int32_t);
bool RecordAction(MWElementHandle, int32_t, int32_t);
bool RecordReplaceAnim(MWElementHandle, int32_t, int32_t);
bool RecordRestoreAnim(MWElementHandle, int32_t);
bool RecordTakeCorpse(MWElementHandle, MWElementHandle, int32_t);
bool RecordMoveIntoBuilding(MWElementHandle, MWLocationHandle, int32_t);
bool RecordCameraScrollTimed(MWLocationHandle, int32_t);
bool RecordEnterBarrel(MWElementHandle, MWElementHandle, int32_t);
bool RecordLeaveBarrel(MWElementHandle);
bool RecordEnterGame(MWElementHandle, MWLocationHandle, MWLocationHandle, int32_t);
bool RecordLeaveCorpse(MWElementHandle);
bool RecordGoToHorse(MWElementHandle, MWElementHandle);
void RecordTieCorpse(MWElementHandle, MWElementHandle, int32_t);
void RecordElementKind173(int32_t);
void RecordElementKind174(int32_t);
bool RecordSpeak(MWElementHandle, int32_t);
bool RecordFireLocation(MWElementHandle, MWLocationHandle);
bool RecordSpeakPC(MWElementHandle, int32_t, int32_t);
bool RecordSeekActorCustomEvent(MWElementHandle, MWElementHandle, int32_t, float,
                                MWElementHandle, int32_t);
bool RecordLeaveGameInDirection(MWElementHandle, int32_t, int32_t);

} // namespace ScriptNatives
