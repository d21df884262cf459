#include "ScriptAPI/ScriptSequenceRecording.h"

// Neutral stand-ins: every recording native refuses until the recorder lands.

void ResetSequenceRecording() {}

uint16_t GetSequenceStepLevel() { return 0; }

namespace ScriptNatives {

bool StartSequence() { return false; }
bool EndSequence() { return false; }
int32_t IncrementSequenceLevel() { return 0; }
bool StartCutScene() { return false; }
bool TerminateSequence() { return false; }
bool RecordCameraScroll(MWLocationHandle) { return false; }
bool RecordCameraJump(MWLocationHandle) { return false; }
bool RecordSetZoom(float) { return false; }
bool RecordKind9Step(bool) { return false; }
bool RecordStartCutScene() { return false; }
bool RecordEndCutScene() { return false; }
bool RecordActionAvailability(MWElementHandle, int32_t, bool) { return false; }
bool RecordActivation(MWElementHandle, bool) { return false; }
bool RecordFocusCamera(MWElementHandle) { return false; }
bool RecordStopCamera() { return false; }
bool RecordPlayDialogue(int32_t) { return false; }
bool RecordMove(MWElementHandle, MWLocationHandle, int32_t) { return false; }
bool RecordLeaveGame(MWElementHandle, MWLocationHandle, int32_t) { return false; }
bool RecordTurn(MWElementHandle, MWLocationHandle) { return false; }
bool RecordMount(MWElementHandle, MWElementHandle) { return false; }
bool RecordDismount(MWElementHandle, MWElementHandle) { return false; }
bool RecordFireAt(MWElementHandle, MWElementHandle) { return false; }
bool RecordPlayAnim(MWElementHandle, int32_t) { return false; }
bool RecordPlayAnimLooped(MWElementHandle, int32_t) { return false; }
bool RecordPlayAnimOnTarget(MWElementHandle, int32_t) { return false; }
bool RecordLockAI(MWElementHandle) { return false; }
bool RecordUnlockAI(MWElementHandle) { return false; }
bool RecordLockSelection() { return false; }
bool RecordUnlockSelection() { return false; }
bool RecordScriptCall(int32_t) { return false; }
bool RecordSeekActor(MWElementHandle, MWElementHandle, int32_t, float) { return false; }
bool RecordStubStep(int32_t) { return false; }
bool RecordSendCustomEvent(MWElementHandle, int32_t) { return false; }
bool RecordAction(MWElementHandle, int32_t, int32_t) { return false; }
bool RecordReplaceAnim(MWElementHandle, int32_t, int32_t) { return false; }
bool RecordRestoreAnim(MWElementHandle, int32_t) { return false; }
bool RecordTakeCorpse(MWElementHandle, MWElementHandle, int32_t) { return false; }
bool RecordMoveIntoBuilding(MWElementHandle, MWLocationHandle, int32_t) { return false; }
bool RecordCameraScrollTimed(MWLocationHandle, int32_t) { return false; }
bool RecordEnterBarrel(MWElementHandle, MWElementHandle, int32_t) { return false; }
bool RecordLeaveBarrel(MWElementHandle) { return false; }
bool RecordEnterGame(MWElementHandle, MWLocationHandle, MWLocationHandle, int32_t) { return false; }
bool RecordLeaveCorpse(MWElementHandle) { return false; }
bool RecordGoToHorse(MWElementHandle, MWElementHandle) { return false; }
void RecordTieCorpse(MWElementHandle, MWElementHandle, int32_t) {}
void RecordElementKind173(int32_t) {}
void RecordElementKind174(int32_t) {}
bool RecordSpeak(MWElementHandle, int32_t) { return false; }
bool RecordFireLocation(MWElementHandle, MWLocationHandle) { return false; }
bool RecordSpeakPC(MWElementHandle, int32_t, int32_t) { return false; }
bool RecordSeekActorCustomEvent(MWElementHandle, MWElementHandle, int32_t, float,
                                MWElementHandle, int32_t) { return false; }
bool RecordLeaveGameInDirection(MWElementHandle, int32_t, int32_t) { return false; }

} // namespace ScriptNatives

