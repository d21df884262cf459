/*
 * Calls the level script's events on the world's machine through ScriptEventCall::Raise and
 * returns the answers.
 */
#include "ScriptAPI/IEngineScript.h"

#include "ScriptAPI/ScriptEventCall.h"

int32_t IEngineScript::RaiseInitialize(int32_t value)
{
    return ScriptEventCall::Raise(script, ScriptEventCall::kInitialize, {value});
}

int32_t IEngineScript::RaiseBriefing() { return ScriptEventCall::Raise(script, kBriefing); }

int32_t IEngineScript::RaiseHourGlass(int32_t period)
{
    return ScriptEventCall::Raise(script, kHourGlass, {period});
}

// The answer comes back raw, to be compared with kMissionWon and kMissionFailed.
int32_t IEngineScript::RaiseCheckVictoryCondition(int32_t period)
{
    return ScriptEventCall::Raise(script, kCheckVictoryCondition, {period});
}
