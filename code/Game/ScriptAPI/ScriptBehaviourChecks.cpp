/*
 * Turns script handles into typed elements and reports a failure in the text the caller supplies.
 * ScriptNPC and ScriptHuman go through ScriptElement first, so a bad handle gives the first report
 * alone and a wrong kind the second alone. Callers have only to test for null.
 */
#include "ScriptAPI/ScriptBehaviourChecks.h"

#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Platform/Shell.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptReport.h"
#include "World/MWPointScript.h"

void ScriptError(const char* text) { ReportMessage(0, kScriptSource, __LINE__, "%s", text); }

MWElement* ScriptElement(MWElementHandle handle, const char* invalid)
{
    MWElement* element = ResolveScriptActor(handle);
    if (element == nullptr) ScriptError(invalid);
    return element;
}

MWElementActorNPC* ScriptNPC(MWElementHandle handle, const char* invalid, const char* notNPC)
{
    MWElement* element = ScriptElement(handle, invalid);
    if (element == nullptr) return nullptr;
    if (!MWElementKind::IsNPC(element->kind)) {
        ReportMessage(0, kScriptSource, __LINE__, "%s", notNPC);
        return nullptr;
    }
    // The static_cast checks nothing at run time and relies on the kind test above.
    return static_cast<MWElementActorNPC*>(element);
}

MWLocation PointLocation(const MWPointScript& point)
{
    MWLocation location;
    location.x = point.x;
    location.y = point.y;
    location.area = point.area;
    location.layer = point.layer;
    return location;
}

MWElementActorHuman* ScriptHuman(MWElementHandle handle, const char* invalid, const char* notHuman)
{
    MWElement* element = ScriptElement(handle, invalid);
    if (element == nullptr) return nullptr;
    // The kind and the actual class must both fit; failing either one leads to the same notHuman
    // report.
    auto* human = MWElementKind::IsHuman(element->kind)
                      ? dynamic_cast<MWElementActorHuman*>(element)
                      : nullptr;
    if (human == nullptr) ScriptError(notHuman);
    return human;
}
