/*
 * Sends the NPC's events to the machine in `script` through ScriptEventCall::Raise and returns its
 * answer.
 */
#include "ScriptAPI/IActorNPCScript.h"

#include "ScriptAPI/ScriptEventCall.h"

namespace {
// States 0 to 11 pass unchanged; 12 or -1 becomes 0.
int32_t ScriptState(int32_t state)
{
    return state >= 0 && state <= IActorNPCScript::kLastScriptState ? state : 0;
}
} // namespace

int32_t IActorNPCScript::RaiseInitialize()
{
    return ScriptEventCall::Raise(script, ScriptEventCall::kInitialize);
}

// Both states are limited to the range scripts know, while `value` goes through as given.
int32_t IActorNPCScript::RaiseAIStateChange(int32_t state, int32_t recordedState, int32_t value)
{
    return ScriptEventCall::Raise(script, kAIStateChange,
                                  {ScriptState(state), ScriptState(recordedState), value});
}

int32_t IActorNPCScript::RaiseActionChange(int32_t action, int32_t lastReported)
{
    return ScriptEventCall::Raise(script, kActionChange, {action, lastReported});
}

int32_t IActorNPCScript::RaiseFilterEvent(int32_t parameter, int32_t eventCode)
{
    return ScriptEventCall::Raise(script, kFilterEvent, {parameter, eventCode});
}
