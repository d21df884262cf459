// The script virtual machine: runs the quads of one script class for one game object. Every
// scripted object owns one (through VMCoreCustom); all share the program, the globals block
// and the native function table, which the first living machine builds and the last one frees.
#pragma once

#include <cstdint>
#include <string_view>

#include "ScriptCompiler/ScriptTypes/ClassInformations.h"
#include "ScriptCompiler/ScriptTypes/FunctionInformations.h"
#include "ScriptCompiler/ScriptTypes/SCSerialize.h"
#include "ScriptCompiler/VirtualMachineLIB/ScriptNative.h"
#include "ScriptCompiler/VirtualMachineLIB/VMArray.h"
#include "ScriptCompiler/VirtualMachineLIB/VMCallStack.h"

class VCFile;

class VMCore {
public:
    enum State : uint8_t {
        Unbound = 1,
        Bound = 2
    };

    static constexpr int32_t kNativeSlotCount = 200;
    // Deepest call stack a script may build; deeper calls end the run.
    static constexpr int32_t kMaxCallDepth = 256;
    // Most instructions one run may execute: a script stuck in a loop ends its run instead of
    // freezing the game (a real event handler runs a tiny fraction of this).
    static constexpr int64_t kMaxStepsPerRun = 50'000'000;
    // The limit in force: kMaxStepsPerRun unless lowered, as the fuzz target does so that a
    // hostile endless loop costs milliseconds instead of a second.
    static int64_t StepLimit();
    static void SetStepLimit(int64_t steps);
    // Most bytes of arguments collected for one call.
    static constexpr int32_t kMaxPendingBytes = 0x10000;

    // The native function table: kNativeSlotCount slots, allocated with new[] by
    // InitializeStaticExtensions and freed (delete[]) by the last machine's destructor.
    static ScriptNative* NativeFunctionTable;
    static int32_t InstanceCount();

    // Where each operand area lies during a run, by the symbol's two top bits (globals, object,
    // volatile, temporary): taken again after every quad that may move or resize an area.
    struct Areas {
        uint8_t* base[4] = {};
        uint32_t size[4] = {};
        // The operand's 4 bytes; null when they do not lie inside their area.
        uint8_t* Cell(uint16_t symbol) const
        {
            const uint32_t area = symbol >> 14;
            const uint32_t offset = symbol & 0x3FFFu;
            return offset + 4 <= size[area] ? base[area] + offset : nullptr;
        }
    };

    VMCore(SCSerialize* program, VMArray* globals);
    VMCore(const VMCore&) = delete;
    VMCore& operator=(const VMCore&) = delete;
    virtual ~VMCore();

    // Builds the native table; this plain machine has none to give.
    virtual bool InitializeStaticExtensions();
    // Counts this machine as living; the first one builds the native table. Called once the
    // most derived machine exists; further calls on the same machine do nothing.
    bool AddInstance();

    bool BindClass(std::string_view className);
    bool Unbind();
    void PushParam(const void* source, int32_t n);
    // Runs a function of the bound class to completion; false when nothing ran.
    bool Call(std::string_view functionName);
    void GetResult(int32_t* value) const { *value = m_result; }
    void Run();
    // Address of the symbol's cell; null when its 4 bytes do not lie inside their area.
    uint8_t* GetSymbolValuePtr(uint16_t symbol);
    // The machine's saved state: the object variable area, then the globals block.
    bool Serialize(VCFile& file);

    State GetState() const { return m_state; }
    ClassInformations* GetBoundClass() const { return m_boundClass; }
    FunctionInformations* GetCurrentFunction() const { return m_currentFunction; }
    VMArray& ObjectVariables() { return m_objectVariables; }
    int32_t GetNativeResult() const { return m_nativeResult; }
    int32_t CallDepth() const { return m_callStack.Depth(); }
    int32_t PendingParamBytes() const { return m_callStack.pending.Size(); }
    int32_t NativeArgumentBytes() const { return m_nativeArgumentCount; }

private:
    uint8_t* Cell(uint16_t symbol);
    int32_t Read(uint16_t symbol);
    float ReadFloat(uint16_t symbol);
    void Write(uint16_t symbol, int32_t value);
    void WriteFloat(uint16_t symbol, float value);
    // Ends the run as a return to the host does: frames down to and including the most
    // recent host frame are popped; the result is left as it was.
    void Unwind();
    // Arguments that a run collected and never passed on die with the run, so that the next
    // call neither receives them nor finds the native argument block already full.
    void DiscardArguments();
    void Fault(const char* message);
    bool ProgramStillValid() const;
    void CallNative(uint32_t index);
    void Trace(int64_t& lastLine);
    Areas CurrentAreas();
    // The quads that only compute on cells or jump, with the areas in hand and the pc in a
    // register; false, with nothing done, for any other quad or an operand outside its area
    // (Step then runs it).
    static bool RunPlain(const VMQuad& q, const Areas& areas, int32_t& pc);
    // Runs one quad; true when it returned from the host's frame, which ends the run.
    bool Step(const VMQuad& q, const ClassInformations* runClass);
    // Q_RETURNVALUE's value to the host or the caller's frame; false when its operand faulted.
    bool HandOverReturnValue(uint16_t symbol);
    void MoveParam(const VMQuad& q);
    void Arithmetic(const VMQuad& q);

    SCSerialize* m_program;
    VMArray* m_globals;
    VMCallStack m_callStack;
    VMArray m_objectVariables;
    int32_t m_pc = 0;
    const VMQuad* m_currentQuad = nullptr;
    int32_t m_result = 0;
    uint8_t m_nativeArguments[NativeArgumentBlock::kCapacity] = {};
    int32_t m_nativeArgumentCount = 0;
    int32_t m_nativeResult = 0;
    State m_state = Unbound;
    ClassInformations* m_boundClass = nullptr;
    FunctionInformations* m_currentFunction = nullptr;
    // The program's generation when this machine bound: a later Clear makes the class stale.
    uint32_t m_boundGeneration = 0;
    bool m_faulted = false;
    bool m_counted = false;
    uint8_t m_scratchCell[4] = {};
};
