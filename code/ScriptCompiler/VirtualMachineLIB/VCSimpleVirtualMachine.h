// A script machine over the mission's one shared program: loads and empties that program and
// binds the machine to a script class by name. Base of every scripted object's machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ScriptCompiler/ScriptTypes/SCSerialize.h"
#include "ScriptCompiler/VirtualMachineLIB/VMArray.h"
#include "ScriptCompiler/VirtualMachineLIB/VMCore.h"

class VCSimpleVirtualMachine : public VMCore {
public:
    VCSimpleVirtualMachine();
    ~VCSimpleVirtualMachine() override;

    // Loads <fileName>.scb (found through the search paths) as the mission's program.
    static bool Initialize(const std::string& fileName);
    // Empties the program and the globals block; machines still bound refuse to run from it.
    static bool Shutdown();
    static SCSerialize& Program();
    static VMArray& Globals();
    static bool IsLoaded();

    bool Bind(std::string_view className);
    // Bound by the last Bind and not unbound since (a machine unbinds itself when the
    // program it was bound into has been emptied).
    bool IsBound() const { return m_bound != 0 && GetState() == Bound; }

private:
    uint8_t m_bound = 0;
};
