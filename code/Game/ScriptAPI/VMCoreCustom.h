// The game's script machine: a VCSimpleVirtualMachine that is also the script API's MWScript,
// and that builds the native function table for the first machine of a mission. Every
// scripted game object derives from it. It lives with the script API, above the runtime, so
// that the runtime never names the game.
#pragma once

#include "ScriptAPI/MWScript.h"
#include "ScriptCompiler/VirtualMachineLIB/ScriptNative.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"

class VMCoreCustom : public VCSimpleVirtualMachine, public MWScript {
public:
    // Runs after the table holds every native's stub; tests put fake natives in chosen slots.
    using NativeBinder = void (*)(ScriptNative* table, int32_t slotCount);

    // Counts the machine as living (the first one builds the native table).
    VMCoreCustom();
    ~VMCoreCustom() override;

    bool InitializeStaticExtensions() override;

    // Puts each native's binding stub in its slot, in slot order.
    static void BindNatives(ScriptNative* table, int32_t slotCount);
    // nullptr leaves the table as BindNatives fills it.
    static void SetNativeBinder(NativeBinder binder);
};
