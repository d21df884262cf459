#include "ScriptAPI/MWScriptLookup.h"

// x

namespace ScriptNatives {

void PrintScriptString(int32_t) {}
bool IsSameElement(MWElementHandle, MWElementHandle) { return false; }
int32_t GetNumberOfActors() { return 0; }
MWElementHandle GetActorById(int32_t) { return 0; }
MWLocationHandle GetLocationById(int32_t) { return 0; }
bool IsFX(MWElementHandle) { return false; }
bool IsObject(MWElementHandle) { return false; }
bool IsActor(MWElementHandle) { return false; }
bool IsPC(MWElementHandle) { return false; }
bool IsNPC(MWElementHandle) { return false; }
bool IsVillain(MWElementHandle) { return false; }
bool IsCivilian(MWElementHandle) { return false; }
bool IsAnimal(MWElementHandle) { return false; }
bool Not(int32_t) { return false; }
MWElementHandle GetBrannock() { return 0; }
MWElementHandle GetTeague() { return 0; }
MWElementHandle GetParson() { return 0; }
MWElementHandle GetLottie() { return 0; }
MWElementHandle GetOlmedo() { return 0; }
MWElementHandle GetYelka() { return 0; }
void InitGlobalVariable(int32_t, int32_t) {}
void SetGlobalVariable(int32_t, int32_t) {}
int32_t GetGlobalVariable(int32_t) { return 0; }
MWElementHandle ThisElement() { return 0; }
int32_t GetDistance(MWLocationHandle, MWLocationHandle) { return 0; }
bool IsMobile(MWElementHandle) { return false; }
int32_t GetActorIndex(MWElementHandle) { return 0; }
int32_t Random(int32_t) { return 0; }

} // namespace ScriptNatives

