// The natives of the mission as a whole: dialogue, camera, objectives, hints, sound sources,
// doors, buildings and script zones.
#pragma once

#include <cstdint>

#include "ScriptAPI/ScriptHandles.h"

namespace ScriptNatives {

// Only the low 16 bits of the number are used, so 65536 plays dialogue 0.
void StartDialogue(int32_t);
// The same as SetCameraTargetSpeed with a speed of 2.
bool SetCameraTarget(MWLocationHandle);
bool SetCameraTargetSpeed(MWLocationHandle, float);
// Moves the camera at once, where the two target natives set up a travel. False when the handle
// names no point.
bool SetCameraPosition(MWLocationHandle);
// A refused value returns false and leaves the wanted zoom unchanged.
bool SetZoom(float);
bool DisplayMinimap(bool);
void DisplayScreenNow();
bool IsCharacterInside(MWElementHandle, MWLocationHandle);
bool IsActorInBuilding(MWElementHandle, int32_t);
MWElementHandle IsAnyCharacterInside(MWLocationHandle);
bool IsPatchActive(int32_t);
bool ApplyPatch(int32_t);
bool StopSoundSources();
bool ResumeSoundSources();
MWSoundSourceHandle GetSoundSource(int32_t);
bool ActivateSoundSource(MWSoundSourceHandle);
bool DeactivateSoundSource(MWSoundSourceHandle);
bool DestroySoundSource(MWSoundSourceHandle);
bool CleanActorFromBuilding(MWElementHandle);
bool AddActorToBuilding(MWElementHandle);
bool CleanActorFromScriptZone(MWElementHandle, MWLocationHandle);
bool AddActorToScriptZone(MWElementHandle, MWLocationHandle);
void LockDoorForPCs(MWLocationHandle, bool);
void LockDoorForVillains(MWLocationHandle, bool);
void LockDoorForCivilians(MWLocationHandle, bool);
void PutActorInBuilding(MWElementHandle, int32_t);
void SetBuildingAccess(int32_t, bool);
void SetDoorLockpickable(MWLocationHandle, bool);
void DisplayHint(int32_t);
void HideHint();
// Takes an index into the script strings; the string found there must be a plain file name without
// a folder.
void SetSkipData(int32_t);
bool RestorePatch(int32_t);
void AddObjective(int32_t);
void CompleteObjective(int32_t);
void ChooseDefeatText(int32_t);
void SetSpecialDoorAuthorisation(MWElementHandle, bool, MWLocationHandle);
void SetBuildingAsTrainWaggon(int32_t, int32_t);
void ActivateDoor(bool, MWLocationHandle);
bool GetInputEnabled();
// Has no effect without an input translator: after SetInputEnabled(false), GetInputEnabled then
// still answers true.
void SetInputEnabled(bool);
int32_t GetDoorStateForPC(MWLocationHandle);
void ForceCheckVictoryCondition();
void ForceEmergencyBox(MWLocationHandle);

} // namespace ScriptNatives
