#include "ScriptAPI/ScriptEventCall.h"

#include "Elements/MWElement.h"
#include "ScriptCompiler/VirtualMachineLIB/VMCore.h"

int32_t ScriptEventCall::Raise(VMCore* machine, std::string_view function,
                               std::initializer_list<int32_t> cells)
{
    if (machine == nullptr) return 0;
    for (int32_t cell : cells) machine->PushParam(&cell, 4);
    if (!machine->Call(function)) return 0;
    int32_t result = 0;
    machine->GetResult(&result);
    return result;
}

int32_t ScriptEventCall::HandleOf(const MWElement* element)
{
    return element != nullptr ? static_cast<int32_t>(element->GetHandle()) : 0;
}
