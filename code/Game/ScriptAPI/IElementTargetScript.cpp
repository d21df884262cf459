/*
 * Passes what is done to a target on to its script: blasts and gazes send the handle of the
 * element concerned, the other events a plain number, and the caller gets the answer of
 * ScriptEventCall::Raise.
 */
#include "ScriptAPI/IElementTargetScript.h"

#include "ScriptAPI/ScriptEventCall.h"

int32_t IElementTargetScript::RaiseBlasted(const MWElement* cause)
{
    return ScriptEventCall::Raise(script, kBlasted, {ScriptEventCall::HandleOf(cause)});
}

int32_t IElementTargetScript::RaiseReallyBlasted(const MWElement* cause)
{
    return ScriptEventCall::Raise(script, kReallyBlasted, {ScriptEventCall::HandleOf(cause)});
}

int32_t IElementTargetScript::RaiseGazed(const MWElement* element)
{
    return ScriptEventCall::Raise(script, kGazed, {ScriptEventCall::HandleOf(element)});
}

// The number goes through without a range check, as in the four events below.
int32_t IElementTargetScript::RaiseHit(int32_t value)
{
    return ScriptEventCall::Raise(script, kHit, {value});
}

int32_t IElementTargetScript::RaiseShooted(int32_t value)
{
    return ScriptEventCall::Raise(script, kShooted, {value});
}

int32_t IElementTargetScript::RaiseStabbed(int32_t value)
{
    return ScriptEventCall::Raise(script, kStabbed, {value});
}

int32_t IElementTargetScript::RaiseDagger(int32_t value)
{
    return ScriptEventCall::Raise(script, kDagger, {value});
}

int32_t IElementTargetScript::RaiseClicked(int32_t value)
{
    return ScriptEventCall::Raise(script, kClicked, {value});
}
