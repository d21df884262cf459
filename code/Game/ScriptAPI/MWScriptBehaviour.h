// The natives that steer NPC behaviour, alertness, sight and armies.
#pragma once

#include <cstdint>

#include "ScriptAPI/ScriptHandles.h"

// Empties the recently-seen list and forgets its NPC: the end of a mission leaves no handles of
// it behind.
void ForgetRecentlySeenSoldiers();

namespace ScriptNatives {

bool IsAnyCivilianDead();
bool IsAnyVillainDead();
int32_t GetOverallEnemyAlert();
int32_t GetOverallCivilianAlert();
// Takes the 0 to 4 that GetAlertState answers with, and also 100 and 101, which set 0 and 1 and
// clear the alert word that goes with them.
bool SetAlertState(MWElementHandle, int32_t);
int32_t GetAlertState(MWElementHandle);
bool SetAIState(MWElementHandle, int32_t);
int32_t GetAIState(MWElementHandle);
bool SetAttitude(MWElementHandle, int32_t);
int32_t GetAttitude(MWElementHandle);
bool SetAIProperty(MWElementHandle, int32_t, int32_t);
bool SetViewCone(MWElementHandle, int32_t);
void StareAtActor(MWElementHandle, MWElementHandle, bool);
void StareAtLocation(MWElementHandle, MWLocationHandle, bool);
void SetPatrolPath(MWElementHandle, int32_t);
void SetPost(MWElementHandle, MWLocationHandle, int32_t);
void LockAI(MWElementHandle, bool);
void UnlockAI(MWElementHandle);
void ForceBattleDecision(MWElementHandle, int32_t);
void EmitNoise(MWLocationHandle, int32_t);
void SetPathWalkingStyle(MWElementHandle, int32_t);
bool SeesActor(MWElementHandle, MWElementHandle);
void JoinArmy(MWElementHandle, int32_t);
// Splits the villains by their place in the actor table: those before the given one join army 1,
// those after it army 2, and it keeps its own army.
void DeclareWar(MWElementHandle);
int32_t GetArmy(MWElementHandle);
void SetSoldierSeesSoldier(MWElementHandle, MWElementHandle, bool);
void SetSoldierSeesArmy(MWElementHandle, int32_t, bool);
void SetArmySeesSoldier(int32_t, MWElementHandle, bool);
void SetArmySeesArmy(int32_t, int32_t, bool);
int32_t GetNumberOfVisibleSoldiers(MWElementHandle);
// The index runs from 0 to one less than GetNumberOfVisibleSoldiers; outside that the answer is 0.
MWElementHandle GetVisibleSoldier(MWElementHandle, int32_t);
MWElementHandle GetNearestVisibleSoldier(MWElementHandle);
// Has to run before the three natives below, which all read the one list it fills. A call for
// another NPC replaces the list, while a call with an invalid element leaves the old one standing.
void CreateListOfRecentlySeenSoldiers(MWElementHandle, int32_t);
int32_t GetNumberOfRecentlySeenSoldiers();
MWElementHandle GetRecentlySeenSoldier(int32_t);
MWElementHandle GetNearestRecentlySeenSoldier();
void DefineAnimalAlert(MWElementHandle, MWElementHandle, int32_t);
void EnableViewCone(MWElementHandle);
void SetCanTakeInBuildingEvenDead(MWElementHandle);

} // namespace ScriptNatives
