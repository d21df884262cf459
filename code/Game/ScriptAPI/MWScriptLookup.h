// The natives that look elements and locations up, test what an element is, and read the
// level's script strings and global variables.
#pragma once

#include <cstdint>

#include "ScriptAPI/ScriptHandles.h"

class MWObjectScript;
class MWPointScript;

// The script part of a location handle; null for 0 and for a destroyed location.
MWObjectScript* ResolveScriptLocation(MWLocationHandle handle);
// The scripted point of a location handle; null when the handle names no living point.
MWPointScript* ResolveScriptPoint(MWLocationHandle handle);

namespace ScriptNatives {

void PrintScriptString(int32_t);
bool IsSameElement(MWElementHandle, MWElementHandle);
int32_t GetNumberOfActors();
MWElementHandle GetActorById(int32_t);
MWLocationHandle GetLocationById(int32_t);
bool IsFX(MWElementHandle);
bool IsObject(MWElementHandle);
bool IsActor(MWElementHandle);
bool IsPC(MWElementHandle);
bool IsNPC(MWElementHandle);
bool IsVillain(MWElementHandle);
bool IsCivilian(MWElementHandle);
bool IsAnimal(MWElementHandle);
bool Not(int32_t);
MWElementHandle GetBrannock();
MWElementHandle GetTeague();
MWElementHandle GetParson();
MWElementHandle GetLottie();
MWElementHandle GetOlmedo();
MWElementHandle GetYelka();
void InitGlobalVariable(int32_t, int32_t);
void SetGlobalVariable(int32_t, int32_t);
int32_t GetGlobalVariable(int32_t);
MWElementHandle ThisElement();
int32_t GetDistance(MWLocationHandle, MWLocationHandle);
bool IsMobile(MWElementHandle);
int32_t GetActorIndex(MWElementHandle);
int32_t Random(int32_t);

} // namespace ScriptNatives
