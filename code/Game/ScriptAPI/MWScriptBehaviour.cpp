#include "ScriptAPI/MWScriptBehaviour.h"

// Stands in until the script API's second part gives these natives their bodies.
// Until these natives act on the world they refuse every call with the neutral result.

namespace ScriptNatives {

bool IsAnyCivilianDead() { return false; }
bool IsAnyVillainDead() { return false; }
int32_t GetOverallEnemyAlert() { return 0; }
int32_t GetOverallCivilianAlert() { return 0; }
bool SetAlertState(MWElementHandle, int32_t) { return false; }
int32_t GetAlertState(MWElementHandle) { return 0; }
bool SetAIState(MWElementHandle, int32_t) { return false; }
int32_t GetAIState(MWElementHandle) { return 0; }
bool SetAttitude(MWElementHandle, int32_t) { return false; }
int32_t GetAttitude(MWElementHandle) { return 0; }
bool SetAIProperty(MWElementHandle, int32_t, int32_t) { return false; }
bool SetViewCone(MWElementHandle, int32_t) { return false; }
void StareAtActor(MWElementHandle, MWElementHandle, bool) {}
void StareAtLocation(MWElementHandle, MWLocationHandle, bool) {}
void SetPatrolPath(MWElementHandle, int32_t) {}
void SetPost(MWElementHandle, MWLocationHandle, int32_t) {}
void LockAI(MWElementHandle, bool) {}
void UnlockAI(MWElementHandle) {}
void ForceBattleDecision(MWElementHandle, int32_t) {}
void EmitNoise(MWLocationHandle, int32_t) {}
void SetPathWalkingStyle(MWElementHandle, int32_t) {}
bool SeesActor(MWElementHandle, MWElementHandle) { return false; }
void JoinArmy(MWElementHandle, int32_t) {}
void DeclareWar(MWElementHandle) {}
int32_t GetArmy(MWElementHandle) { return 0; }
void SetSoldierSeesSoldier(MWElementHandle, MWElementHandle, bool) {}
void SetSoldierSeesArmy(MWElementHandle, int32_t, bool) {}
void SetArmySeesSoldier(int32_t, MWElementHandle, bool) {}
void SetArmySeesArmy(int32_t, int32_t, bool) {}
int32_t GetNumberOfVisibleSoldiers(MWElementHandle) { return 0; }
MWElementHandle GetVisibleSoldier(MWElementHandle, int32_t) { return 0; }
MWElementHandle GetNearestVisibleSoldier(MWElementHandle) { return 0; }
void CreateListOfRecentlySeenSoldiers(MWElementHandle, int32_t) {}
int32_t GetNumberOfRecentlySeenSoldiers() { return 0; }
MWElementHandle GetRecentlySeenSoldier(int32_t) { return 0; }
MWElementHandle GetNearestRecentlySeenSoldier() { return 0; }
void DefineAnimalAlert(MWElementHandle, MWElementHandle, int32_t) {}
void EnableViewCone(MWElementHandle) {}
void SetCanTakeInBuildingEvenDead(MWElementHandle) {}

} // namespace ScriptNatives
