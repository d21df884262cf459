/*
 * Carries a script event to its virtual machine: pushes the arguments, calls the function by name
 * and fetches the result only if the call ran.
 */
#include "ScriptAPI/ScriptEventCall.h"

#include "Elements/MWElement.h"
#include "ScriptCompiler/VirtualMachineLIB/VMCore.h"

int32_t ScriptEventCall::Raise(VMCore* machine, std::string_view function,
                               std::initializer_list<int32_t> cells)
{
    int32_t result = 0;
    return TryRaise(machine, function, cells, result) ? result : 0;
}

bool ScriptEventCall::TryRaise(VMCore* machine, std::string_view function,
                               std::initializer_list<int32_t> cells, int32_t& result)
{
    if (machine == nullptr) return false;
    for (int32_t cell : cells) machine->PushParam(&cell, 4);
    if (!machine->Call(function)) return false;
    int32_t answer = 0;
    machine->GetResult(&answer);
    // The caller's result is written on this path alone, so a failed call leaves it as it was.
    result = answer;
    return true;
}

int32_t ScriptEventCall::HandleOf(const MWElement* element)
{
    return element != nullptr ? static_cast<int32_t>(element->GetHandle()) : 0;
}
