/*
 * Keeps the list of handles through which scripts name elements and answers whether an element is
 * still acceptable to a native. Registration appends a handle and writes its index into the
 * element, and the validity test tries that index before it walks the engine's mobiles. Resolving
 * a handle and the NPC check both rest on that test. The two argument checks report under the
 * calling method's name before they answer false.
 */
#include "ScriptAPI/ScriptActorTable.h"

#include <algorithm>

#include "Elements/MWElement.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Platform/Shell.h"
#include "ScriptAPI/ScriptReport.h"
#include "World/MWEngine.h"

std::vector<MWElementHandle>& ScriptActorTable::Handles()
{
    // Built on the first call, so elements can register whatever the order of static
    // initialisation.
    static std::vector<MWElementHandle> handles;
    return handles;
}

bool RegisterScriptActor(MWElement* element)
{
    auto& handles = ScriptActorTable::Handles();
    // Read before the push, so the id equals the index the handle is about to get. A null element
    // still takes a slot, with handle 0, which keeps later positions in step.
    if (element != nullptr) element->reservedWord = static_cast<uint16_t>(handles.size());
    handles.push_back(element != nullptr ? element->GetHandle() : 0);
    return true;
}

bool IsValidScriptActor(const MWElement* element)
{
    if (element == nullptr) return false;
    const auto& handles = ScriptActorTable::Handles();
    const MWElementHandle handle = element->GetHandle();
    // The stored id finds a table element at once; past 65,536 entries the 16-bit id no
    // longer tells where, and the table is searched.
    if (element->reservedWord < handles.size() && handles[element->reservedWord] == handle)
        return true;
    if (handles.size() > 0xFFFF &&
        std::find(handles.begin(), handles.end(), handle) != handles.end())
        return true;
    // An element outside the table counts only if the running engine lists it as a mobile.
    const MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return false;
    for (const MWElementMobile* mobile : engine->mobileList)
        if (mobile == element) return true;
    return false;
}

MWElement* ResolveScriptActor(MWElementHandle handle)
{
    // A dead handle gives null here, which the validity test refuses.
    MWElement* element = MWElement::FromHandle(handle);
    return IsValidScriptActor(element) ? element : nullptr;
}

bool CheckScriptNPC(const MWElement* element, const char* method)
{
    if (!IsValidScriptActor(element)) {
        ReportMessage(0, kScriptSource, __LINE__, "Script Error in method %s: Invalid actor.",
                      method);
        return false;
    }
    if (!MWElementKind::IsNPC(element->kind)) {
        ReportMessage(0, kScriptSource, __LINE__, "Script Error in method %s: Actor must be NPC.",
                      method);
        return false;
    }
    return true;
}

bool CheckScriptIntRange(int32_t value, int32_t min, int32_t max, const char* method)
{
    if (static_cast<int16_t>(min) > static_cast<int16_t>(max)) {
        ReportMessage(0, kScriptSource, __LINE__,
                      "Script Error in method %s: No possible integer value. (Empty list?)",
                      method);
        return false;
    }
    if (value < min || value > max) {
        ReportMessage(0, kScriptSource, __LINE__,
                      "Script Error in method %s: Integer is %u, must be between %u and %u.",
                      method, static_cast<unsigned>(value), static_cast<unsigned>(min),
                      static_cast<unsigned>(max));
        return false;
    }
    return true;
}
