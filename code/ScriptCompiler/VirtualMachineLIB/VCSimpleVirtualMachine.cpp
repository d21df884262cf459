/*
 * Keeps one script program and one globals block for the process and lets each machine run over
 * them. Initialize fills the program, Bind then attaches a machine to one of its classes, and
 * Shutdown empties both shared objects.
 */
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"

#include <string>

#include "Platform/Shell.h"

namespace {

constexpr const char* kReportPath =
    "..\\code\\ScriptCompiler\\VirtualMachineLIB\\VCSimpleVirtualMachine";
constexpr const char* kLoadFailed =
    "VCSimpleVirtualMachine::Initialize: Unable to load the bytecode file %s\n";
constexpr const char* kBindFailed = "Bind failed, unable to find the class %s\n";

uint8_t gLoaded = 0;

} // namespace

SCSerialize& VCSimpleVirtualMachine::Program()
{
    static SCSerialize program;
    return program;
}

VMArray& VCSimpleVirtualMachine::Globals()
{
    static VMArray globals;
    return globals;
}

bool VCSimpleVirtualMachine::IsLoaded() { return gLoaded != 0; }

VCSimpleVirtualMachine::VCSimpleVirtualMachine() : VMCore(&Program(), &Globals()) {}

VCSimpleVirtualMachine::~VCSimpleVirtualMachine()
{
    if (m_bound != 0) Unbind();
}

bool VCSimpleVirtualMachine::Initialize(const std::string& fileName)
{
    // A program left from an earlier mission never mixes with this one.
    Program().Clear();
    // Zero values read means the file was refused; the program is then empty, so the loaded flag
    // must drop too.
    if (Program().LoadBytecode(fileName) == 0) {
        ReportMessage(0, kReportPath, __LINE__, kLoadFailed, fileName.c_str());
        gLoaded = 0;
        return false;
    }
    gLoaded = 1;
    return true;
}

bool VCSimpleVirtualMachine::Shutdown()
{
    gLoaded = 0;
    Program().Clear();
    // With no bytes left, a global operand resolves to null and faults.
    Globals().Resize(0, false);
    return true;
}

bool VCSimpleVirtualMachine::Bind(std::string_view className)
{
    if (!BindClass(className)) {
        const std::string name(className);
        ReportMessage(0, kReportPath, __LINE__, kBindFailed, name.c_str());
        m_bound = 0;
        return false;
    }
    // Unbind does not clear this flag, so IsBound also checks the machine's state.
    m_bound = 1;
    return true;
}
