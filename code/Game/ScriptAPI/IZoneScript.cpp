/*
 * Raises the zone's events on the machine in `script`; entering and leaving send the actor's
 * handle, and the caller sets the current script element.
 */
#include "ScriptAPI/IZoneScript.h"

#include "ScriptAPI/ScriptEventCall.h"

int32_t IZoneScript::RaiseInitialize()
{
    return ScriptEventCall::Raise(script, ScriptEventCall::kInitialize);
}

int32_t IZoneScript::RaiseEnterZone(const MWElement* actor)
{
    return ScriptEventCall::Raise(script, kEnterZone, {ScriptEventCall::HandleOf(actor)});
}

int32_t IZoneScript::RaiseExitZone(const MWElement* actor)
{
    return ScriptEventCall::Raise(script, kExitZone, {ScriptEventCall::HandleOf(actor)});
}
