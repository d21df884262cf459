#include "ScriptAPI/MWScriptActorState.h"

// Stands in until the script API's second part gives these natives their bodies.
// Until these natives act on the world they refuse every call with the neutral result.

namespace ScriptNatives {

void FreezeAllActors(bool) {}
void InflictPain(MWElementHandle, int32_t, bool) {}
int32_t GetPosture(MWElementHandle) { return 0; }
void SetPosture(MWElementHandle, int32_t) {}
MWLocationHandle GetLocation(MWElementHandle) { return 0; }
bool SetLocation(MWElementHandle, MWLocationHandle) { return false; }
bool SwitchProfile(MWElementHandle) { return false; }
int32_t GetMovementStyle(MWElementHandle) { return 0; }
bool DeactivateActor(MWElementHandle) { return false; }
bool ActivateActor(MWElementHandle) { return false; }
bool SetActionAvailability(MWElementHandle, int32_t, bool) { return false; }
bool IsActionAvailable(MWElementHandle, int32_t) { return false; }
bool SetProperty(MWElementHandle, int32_t, int32_t) { return false; }
int32_t GetProperty(MWElementHandle, int32_t) { return 0; }
void FreezeActor(MWElementHandle, bool) {}
MWElementHandle GetRider(MWElementHandle) { return 0; }
MWElementHandle GetHorse(MWElementHandle) { return 0; }
bool IsAnimationActive(MWElementHandle) { return false; }
bool SetAnimationState(MWElementHandle, bool) { return false; }
bool IsHorseUsed(MWElementHandle) { return false; }
int32_t GetDirection(MWElementHandle) { return 0; }
bool SetDirection(MWElementHandle, int32_t) { return false; }
bool StopActor(MWElementHandle) { return false; }
int32_t GetAction(MWElementHandle) { return 0; }
bool PutSnakeOnMap(MWLocationHandle) { return false; }
bool PutWatchOnMap(MWLocationHandle) { return false; }
bool SetHorseWill(MWElementHandle, bool) { return false; }
bool RecallBrannockItem() { return false; }
bool ResetAnimation(MWElementHandle) { return false; }
bool EnableHorseUseFor(MWElementHandle, bool) { return false; }
void PutActorInBarrel(MWElementHandle, MWElementHandle) {}
bool ForbidHorse(MWElementHandle, bool) { return false; }
bool SendFilterEvent(MWElementHandle, int32_t, int32_t) { return false; }
void SetPCAsUnwantedFor(MWElementHandle, MWElementHandle) {}
bool SelectCharacters(int32_t) { return false; }
void CustomizeMinimapDisplay(MWElementHandle, int32_t) {}
void SetHorseUserInput(MWElementHandle, bool) {}

} // namespace ScriptNatives
