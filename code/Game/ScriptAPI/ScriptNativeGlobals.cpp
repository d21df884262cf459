#include "ScriptAPI/ScriptNativeGlobals.h"

#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptStringTable.h"

MWEngine* ScriptNativeGlobals::engine = nullptr;
int32_t ScriptNativeGlobals::stepIndex = 0;

void ScriptNativeGlobals::ClearTables()
{
    ScriptStringTable::Clear();
    ScriptActorTable::Clear();
}
