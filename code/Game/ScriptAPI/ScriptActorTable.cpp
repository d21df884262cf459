#include "ScriptAPI/ScriptActorTable.h"

#include "Elements/MWElement.h"

std::vector<uint32_t>& ScriptActorTable::Handles()
{
    static std::vector<uint32_t> handles;
    return handles;
}

void RegisterScriptActor(MWElement* element)
{
    ScriptActorTable::Handles().push_back(element != nullptr ? element->GetHandle() : 0);
}
