/*
 * Holds the engine pointer and step index the natives share, and empties their tables together.
 */
#include "ScriptAPI/ScriptNativeGlobals.h"

#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptStringTable.h"

MWEngine* ScriptNativeGlobals::gEngine = nullptr;
int32_t ScriptNativeGlobals::gStepIndex = 0;

void ScriptNativeGlobals::ClearTables()
{
    ScriptStringTable::Clear();
    ScriptActorTable::Clear();
}
