/*
 * Raises the waypoint's events on the machine in `script`; an arriving element is sent as its
 * handle.
 */
#include "ScriptAPI/IWaypointScript.h"

#include "ScriptAPI/ScriptEventCall.h"

int32_t IWaypointScript::RaiseInitialize()
{
    return ScriptEventCall::Raise(script, ScriptEventCall::kInitialize);
}

int32_t IWaypointScript::RaiseReachPoint(const MWElement* element)
{
    return ScriptEventCall::Raise(script, kReachPoint, {ScriptEventCall::HandleOf(element)});
}
