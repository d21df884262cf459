#include "ScriptAPI/MWScriptMission.h"

// Stands in until the script API's second part gives these natives their bodies.
// Until these natives act on the world they refuse every call with the neutral result.

namespace ScriptNatives {

void StartDialogue(int32_t) {}
bool SetCameraTarget(MWLocationHandle) { return false; }
bool SetCameraTargetSpeed(MWLocationHandle, float) { return false; }
bool SetCameraPosition(MWLocationHandle) { return false; }
bool SetZoom(float) { return false; }
bool DisplayMinimap(bool) { return false; }
void DisplayScreenNow() {}
bool IsCharacterInside(MWElementHandle, MWLocationHandle) { return false; }
bool IsActorInBuilding(MWElementHandle, int32_t) { return false; }
MWElementHandle IsAnyCharacterInside(MWLocationHandle) { return 0; }
bool IsPatchActive(int32_t) { return false; }
bool ApplyPatch(int32_t) { return false; }
bool StopSoundSources() { return false; }
bool ResumeSoundSources() { return false; }
MWSoundSourceHandle GetSoundSource(int32_t) { return 0; }
bool ActivateSoundSource(MWSoundSourceHandle) { return false; }
bool DeactivateSoundSource(MWSoundSourceHandle) { return false; }
bool DestroySoundSource(MWSoundSourceHandle) { return false; }
bool CleanActorFromBuilding(MWElementHandle) { return false; }
bool AddActorToBuilding(MWElementHandle) { return false; }
bool CleanActorFromScriptZone(MWElementHandle, MWLocationHandle) { return false; }
bool AddActorToScriptZone(MWElementHandle, MWLocationHandle) { return false; }
void LockDoorForPCs(MWLocationHandle, bool) {}
void LockDoorForVillains(MWLocationHandle, bool) {}
void LockDoorForCivilians(MWLocationHandle, bool) {}
void PutActorInBuilding(MWElementHandle, int32_t) {}
void SetBuildingAccess(int32_t, bool) {}
void SetDoorLockpickable(MWLocationHandle, bool) {}
void DisplayHint(int32_t) {}
void HideHint() {}
void SetSkipData(int32_t) {}
bool RestorePatch(int32_t) { return false; }
void AddObjective(int32_t) {}
void CompleteObjective(int32_t) {}
void ChooseDefeatText(int32_t) {}
void SetSpecialDoorAuthorisation(MWElementHandle, bool, MWLocationHandle) {}
void SetBuildingAsTrainWaggon(int32_t, int32_t) {}
void ActivateDoor(bool, MWLocationHandle) {}
bool GetInputEnabled() { return false; }
void SetInputEnabled(bool) {}
int32_t GetDoorStateForPC(MWLocationHandle) { return 0; }
void ForceCheckVictoryCondition() {}
void ForceEmergencyBox(MWLocationHandle) {}

} // namespace ScriptNatives
