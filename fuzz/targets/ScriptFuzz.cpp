// Fuzz target: compiled scripts (.scb) loaded from memory, then every function of every class
// run on a machine with a lowered step limit, so that an endless loop costs milliseconds. The
// natives answer a sum of their arguments.
#include "FuzzScratch.h"

#include "ScriptCompiler/VirtualMachineLIB/VMCore.h"

#include <span>
#include <string>
#include <vector>

namespace {

ScriptNative gNatives[VMCore::kNativeSlotCount];

int32_t SumNative(const NativeArgumentBlock& arguments)
{
    uint32_t sum = 0;
    for (int32_t i = 0; i < arguments.CellCount(); ++i) sum += uint32_t(arguments.Cell(i));
    return static_cast<int32_t>(sum);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    for (ScriptNative& native : gNatives) native = SumNative;
    VMCore::NativeFunctionTable = gNatives;
    VMCore::SetStepLimit(20000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SCSerialize program;
    if (program.LoadFromMemory(std::span<const uint8_t>(data, size)) <= 0) return 0;
    VMArray globals;
    for (int32_t k = 0; k < program.ClassCount() && k < 4; ++k) {
        ClassInformations* c = program.ClassAt(k);
        VMCore machine(&program, &globals);
        if (!machine.BindClass(c->className)) continue;
        std::vector<std::string> names;
        for (int32_t f = 0; f < static_cast<int32_t>(c->functions.GetCount()) && f < 8; ++f)
            names.push_back((*c->functions.GetAt(f))->name);
        for (const std::string& name : names) {
            const int32_t argument = 3;
            machine.PushParam(&argument, 4);
            machine.Call(name);
        }
    }
    return 0;
}
