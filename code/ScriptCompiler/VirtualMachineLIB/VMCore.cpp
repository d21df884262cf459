/*
 * Interprets the quads of one script class. BindClass attaches the class and sizes the object
 * variables, PushParam collects arguments, and Call turns them into a frame and enters Run. Run
 * executes simple quads through RunPlain on cached area addresses and hands the others to Step,
 * which works on the machine's own fields and may push frames, pop them or call natives. A native
 * may call back into the same machine, so runs nest on one call stack, separated by frames whose
 * return pc is kHostReturn. A fault sets m_faulted, and Run then unwinds its own frames only.
 */
#include "ScriptCompiler/VirtualMachineLIB/VMCore.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "Platform/Shell.h"
#include "ScriptCompiler/ScriptTypes/VMInstructionSet.h"

namespace {

constexpr const char* kReportPath = "..\\code\\ScriptCompiler\\VirtualMachineLIB\\VMCore";
constexpr const char* kEmptyQuad = "VMCore::Empty: Operation not allowed.\n";
constexpr const char* kEndFunction =
    "VMCore::EndFunction: Operation not allowed (add a Return !!!).\n";
constexpr const char* kUnexpectedQuad = "VMCore::Run: Unexpected quad.\n";
constexpr const char* kExtensionsFailed =
    "VMCore::VMCore: InitializeStaticExtensions() unsuccessful.\n";
constexpr const char* kTraceSource = "SCRIPT:%s\n";
constexpr const char* kTraceQuad = "\tASM:%s\n";
// Faults a well-formed program never meets; each ends the run as a return to the host.
constexpr const char* kOutsideCode = "VMCore::Run: Execution left the class's code.\n";
constexpr const char* kOutsideArea = "VMCore::Run: Operand outside its area.\n";
constexpr const char* kTooManyNativeArguments = "VMCore::Run: More than six native arguments.\n";
constexpr const char* kBadNative = "VMCore::Run: Native index outside the native table.\n";
constexpr const char* kTooDeep = "VMCore::Run: Call stack too deep.\n";
constexpr const char* kTooManyParams = "VMCore::Run: Too many call arguments.\n";
constexpr const char* kEndlessRun = "VMCore::Run: Too many instructions in one run.\n";
constexpr const char* kProgramChanged = "VMCore::Run: The program changed during a native call.\n";
constexpr const char* kStaleClass =
    "VMCore::Call: The program was emptied; the machine is unbound.\n";

// Counts the machines that went through AddInstance, not the constructed ones; when it falls back
// to zero the native table is freed.
int32_t gInstanceCount = 0;
// Shared by all machines and read once at the start of each run, so a change does not affect a run
// already in progress.
int64_t gStepLimit = VMCore::kMaxStepsPerRun;

// Truncation toward zero; NaN and values outside the 32-bit range give INT32_MIN.
int32_t FloatToInt(float y)
{
    // Written as a negated range test because comparisons with NaN are false, which sends NaN here
    // as well. The upper bound is exclusive: 2147483648.0f is one above the largest int32_t, and
    // casting it would be undefined.
    if (!(y >= -2147483648.0f && y < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(y);
}

// Quotient truncated toward zero; division by zero gives 0 and INT32_MIN / -1 wraps to INT32_MIN.
int32_t Divide(int32_t y, int32_t z)
{
    if (z == 0) return 0;
    // The true quotient, 2147483648, does not fit in 32 bits; the plain division would be
    // undefined and traps on x86.
    if (y == INT32_MIN && z == -1) return INT32_MIN;
    return y / z;
}

int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }

// The integer operations and comparisons: sums, differences and products wrap.
int32_t IntegerResult(uint8_t opcode, int32_t y, int32_t z)
{
    // Signed overflow is undefined in C++, so the sums are formed unsigned: 0x7FFFFFFF + 1 gives
    // 0x80000000, which is INT32_MIN as a signed value.
    const uint32_t uy = static_cast<uint32_t>(y), uz = static_cast<uint32_t>(z);
    switch (opcode) {
    case Q_ADDI: return Wrap(uy + uz);
    case Q_SUBI: return Wrap(uy - uz);
    case Q_MULI: return Wrap(uy * uz);
    case Q_DIVI: return Divide(y, z);
    case Q_LEI: return y <= z;
    case Q_LTI: return y < z;
    case Q_GEI: return y >= z;
    case Q_GTI: return y > z;
    case Q_NEI: return y != z;
    default: return y == z;
    }
}

// IEEE's quotient, written out for a zero divisor so that it is defined in C++ too: a signed
// infinity, or NaN for 0 / 0 and NaN / 0.
float FloatDivide(float y, float z)
{
    // Negative zero compares equal to zero and so takes the branch below, where its sign still
    // counts: 1.0 / -0.0 gives minus infinity. A NaN divisor differs from zero and goes through
    // the plain division.
    if (z != 0.0f) return y / z;
    if (y == 0.0f || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
    const bool negative = std::signbit(y) != std::signbit(z);
    return negative ? -std::numeric_limits<float>::infinity()
                    : std::numeric_limits<float>::infinity();
}

// The float operations; comparisons give 1.0 or 0.0.
float FloatResult(uint8_t opcode, float y, float z)
{
    // With a NaN operand the comparisons give 0.0, except Q_NEF, which gives 1.0.
    switch (opcode) {
    case Q_ADDF: return y + z;
    case Q_SUBF: return y - z;
    case Q_MULF: return y * z;
    case Q_DIVF: return FloatDivide(y, z);
    case Q_LEF: return y <= z ? 1.0f : 0.0f;
    case Q_LTF: return y < z ? 1.0f : 0.0f;
    case Q_GEF: return y >= z ? 1.0f : 0.0f;
    case Q_GTF: return y > z ? 1.0f : 0.0f;
    case Q_NEF: return y != z ? 1.0f : 0.0f;
    default: return y == z ? 1.0f : 0.0f;
    }
}

int32_t Load(const uint8_t* cell)
{
    // Symbol offsets are byte offsets that need not be multiples of four, so the cell is copied
    // bytewise instead of being read through an int32_t pointer.
    int32_t v;
    std::memcpy(&v, cell, 4);
    return v;
}

float LoadFloat(const uint8_t* cell)
{
    float v;
    std::memcpy(&v, cell, 4);
    return v;
}

void Store(uint8_t* cell, int32_t v) { std::memcpy(cell, &v, 4); }

void StoreFloat(uint8_t* cell, float v) { std::memcpy(cell, &v, 4); }

// a = op(b, c) on integers or floats, as Arithmetic does; false when an operand lies outside.
template <typename T, typename Op>
[[gnu::always_inline]] inline bool Binary(const VMQuad& q, const VMCore::Areas& areas, Op op)
{
    // All three addresses are resolved before anything is written. A false answer therefore leaves
    // memory untouched, and Step can run the same quad again and report the fault. Both sources
    // are loaded before the store, so a may name the same cell as b or c.
    uint8_t* const a = areas.Cell(q.ASymbol());
    const uint8_t* const b = areas.Cell(q.B());
    const uint8_t* const c = areas.Cell(q.CSymbol());
    if (a == nullptr || b == nullptr || c == nullptr) return false;
    if constexpr (std::is_same_v<T, float>)
        StoreFloat(a, op(LoadFloat(b), LoadFloat(c)));
    else
        Store(a, op(Load(b), Load(c)));
    return true;
}

// a = op(b), the operand and result as 32-bit patterns.
template <typename Op>
[[gnu::always_inline]] inline bool Unary(const VMQuad& q, const VMCore::Areas& areas, Op op)
{
    uint8_t* const a = areas.Cell(q.ASymbol());
    const uint8_t* const b = areas.Cell(q.B());
    if (a == nullptr || b == nullptr) return false;
    op(a, b);
    return true;
}

} // namespace

ScriptNative* VMCore::NativeFunctionTable = nullptr;

int32_t VMCore::InstanceCount() { return gInstanceCount; }

VMCore::VMCore(SCSerialize* program, VMArray* globals) : m_program(program), m_globals(globals) {}

VMCore::~VMCore()
{
    // A machine that never passed AddInstance must not lower the count. The table is released with
    // delete[], so whoever installs it must allocate it with new[].
    if (m_counted && --gInstanceCount == 0) {
        delete[] NativeFunctionTable;
        NativeFunctionTable = nullptr;
    }
}

// Installs no table; when AddInstance runs this version for the first instance, it reports the
// failure.
bool VMCore::InitializeStaticExtensions() { return false; }

bool VMCore::AddInstance()
{
    if (m_counted) return true;
    bool ok = true;
    if (gInstanceCount == 0) {
        ok = InitializeStaticExtensions();
        if (!ok) ReportMessage(0, kReportPath, __LINE__, kExtensionsFailed);
    }
    // Counted even after a failed setup, so that the destructor's decrement stays balanced. Only
    // the step from zero to one runs the setup.
    ++gInstanceCount;
    m_counted = true;
    return ok;
}

bool VMCore::BindClass(std::string_view className)
{
    ClassInformations* found = m_program->FindClass(className);
    // An unknown name returns before a field is changed, so an earlier binding stays as it was.
    if (found == nullptr) return false;
    m_boundClass = found;
    // Call and Step compare this number with the program's to notice that the class pointer no
    // longer refers to a live class.
    m_boundGeneration = m_program->Generation();
    // Binding again without Unbind keeps the variable bytes that fit the new size; after Unbind
    // the area was empty, so it starts as zeros.
    m_objectVariables.Resize(found->sizeOfVariables, true);
    m_state = Bound;
    return true;
}

bool VMCore::Unbind()
{
    m_boundClass = nullptr;
    m_objectVariables.Resize(0, false);
    m_state = Unbound;
    return true;
}

void VMCore::PushParam(const void* source, int32_t n)
{
    if (n <= 0) return;
    // An argument that would pass the limit is dropped whole, while those pushed before it stay
    // pending.
    if (m_callStack.pending.Size() + n > kMaxPendingBytes) {
        ReportMessage(0, kReportPath, __LINE__, kTooManyParams);
        return;
    }
    m_callStack.pending.Append(source, n);
}

// Runs a function of the bound class to its end before returning. True means that the function was
// found and started; a run that ended in a fault also answers true. The arguments must have been
// pushed before, since PushFrame takes whatever is pending as the parameters.
bool VMCore::Call(std::string_view functionName)
{
    if (m_boundClass != nullptr && m_program->Generation() != m_boundGeneration) {
        // The classes this machine pointed into are gone: never run from them.
        ReportMessage(0, kReportPath, __LINE__, kStaleClass);
        Unbind();
    }
    FunctionInformations* function = m_program->FindFunction(m_boundClass, functionName);
    m_currentFunction = function;
    if (function == nullptr || m_callStack.Depth() >= kMaxCallDepth) {
        if (function != nullptr) ReportMessage(0, kReportPath, __LINE__, kTooDeep);
        // Arguments meant for the refused call must not become part of the next one.
        m_callStack.pending.Resize(0, false);
        return false;
    }
    // The kHostReturn mark is what makes this frame's return leave Run, and what stops Unwind from
    // removing the frames of an outer run.
    m_callStack.PushFrame(VMFrame::kHostReturn, function->sizeOfVolatile);
    m_pc = function->address;
    Run();
    return true;
}

// Splits a symbol into its storage class, the top two bits, and a byte offset. Symbol 0x8008 means
// offset 8 of the current frame's volatile area, which must then hold at least 12 bytes. The
// volatile and temporary classes give null when there is no frame.
uint8_t* VMCore::GetSymbolValuePtr(uint16_t symbol)
{
    const int32_t offset = symbol & VMInstructionSet::kSymbolOffsetMask;
    VMArray* area = nullptr;
    VMFrame* frame = m_callStack.Current();
    switch (symbol & ~VMInstructionSet::kSymbolOffsetMask) {
    case VMInstructionSet::kAreaGlobals: area = m_globals; break;
    case VMInstructionSet::kAreaObject: area = &m_objectVariables; break;
    case VMInstructionSet::kAreaVolatile:
        area = frame != nullptr ? &frame->volatileArea : nullptr;
        break;
    default: area = frame != nullptr ? &frame->temporaryArea : nullptr; break;
    }
    if (area == nullptr || offset + 4 > area->Size()) return nullptr;
    return area->At(offset);
}

// Every operand of every quad goes through these: inline, so that the interpreter loop does
// not make a call per operand.
inline uint8_t* VMCore::Cell(uint16_t symbol)
{
    // On a bad operand the caller still gets a writable address, so Read and Write need no check
    // of their own; the stray value lands in the scratch cell and Run ends after the quad.
    if (uint8_t* cell = GetSymbolValuePtr(symbol)) return cell;
    Fault(kOutsideArea);
    return m_scratchCell;
}

inline int32_t VMCore::Read(uint16_t symbol)
{
    int32_t v;
    std::memcpy(&v, Cell(symbol), 4);
    return v;
}

inline float VMCore::ReadFloat(uint16_t symbol)
{
    float v;
    std::memcpy(&v, Cell(symbol), 4);
    return v;
}

inline void VMCore::Write(uint16_t symbol, int32_t value) { std::memcpy(Cell(symbol), &value, 4); }

inline void VMCore::WriteFloat(uint16_t symbol, float value)
{
    std::memcpy(Cell(symbol), &value, 4);
}

// Reports only the first fault of a run, since one bad quad can raise several. It does not stop
// the quad in progress: callers go on until Run sees the flag.
void VMCore::Fault(const char* message)
{
    if (!m_faulted) ReportMessage(0, kReportPath, __LINE__, "%s", message);
    m_faulted = true;
}

void VMCore::Unwind()
{
    // Pops up to and including the nearest host frame. If host call A called B, and a native in B
    // called the host function C, the stack is A, B, C; a fault in C removes C alone, and A and B
    // go on.
    while (m_callStack.Depth() > 0)
        if (m_callStack.PopFrame() == VMFrame::kHostReturn) break;
    DiscardArguments();
}

// Clears both argument collections, so that values pushed but not used by the ended run do not
// leak into a later call.
void VMCore::DiscardArguments()
{
    m_callStack.pending.Resize(0, false);
    m_nativeArgumentCount = 0;
}

// The order, object variables and then globals, is the file's layout. On a load the machine must
// already be bound, because VMArray keeps its own size and refuses a stored block of another size.
bool VMCore::Serialize(VCFile& file)
{
    // Both always run, so that the file stays in step after a refused area.
    const bool variablesOk = m_objectVariables.Serialize(file);
    const bool globalsOk = m_globals->Serialize(file);
    return variablesOk && globalsOk;
}

void VMCore::CallNative(uint32_t index)
{
    // The index is unsigned, so this single comparison also rejects a negative number stored in
    // the quad. An empty slot counts as a bad index.
    if (index >= uint32_t(kNativeSlotCount) || NativeFunctionTable == nullptr ||
        NativeFunctionTable[index] == nullptr) {
        Fault(kBadNative);
        return;
    }
    // A native may call back into this machine: everything a host call would disturb is
    // put aside and restored, so neither call loses its arguments, its place or its result.
    const int32_t savedPc = m_pc;
    const VMQuad* savedQuad = m_currentQuad;
    const int32_t savedResult = m_result;
    FunctionInformations* savedFunction = m_currentFunction;
    uint8_t arguments[NativeArgumentBlock::kCapacity];
    const int32_t argumentBytes = m_nativeArgumentCount;
    // The native reads from this local copy, because an inner run collects its own native
    // arguments in m_nativeArguments. The copy lives only until the native returns.
    std::memcpy(arguments, m_nativeArguments, argumentBytes);
    m_nativeArgumentCount = 0;
    VMArray savedPending;
    // Leaves an empty pending block for calls the native makes, while the outer run's
    // half-collected arguments wait here.
    savedPending.Swap(m_callStack.pending);

    const int32_t answer =
        NativeFunctionTable[index](NativeArgumentBlock{arguments, argumentBytes});

    m_callStack.pending.Swap(savedPending);
    // Stored after the native has returned, so it replaces any answer that an inner run's natives
    // left in the same field.
    m_nativeResult = answer;
    m_pc = savedPc;
    m_currentQuad = savedQuad;
    m_result = savedResult;
    m_currentFunction = savedFunction;
    m_faulted = false; // an inner run's fault ended that run only
}

void VMCore::Trace(int64_t& lastLine)
{
    const ClassInformations* c = m_boundClass;
    const int32_t line = m_pc < static_cast<int32_t>(c->quadLines.size()) ? c->quadLines[m_pc] : 0;
    if (line != lastLine) {
        const bool known = line >= 1 && line <= static_cast<int32_t>(c->sourceLines.size());
        ReportMessage(0, kReportPath, __LINE__, kTraceSource,
                      known ? c->sourceLines[line - 1].c_str() : "");
        lastLine = line;
    }
    const bool hasText = m_pc < static_cast<int32_t>(c->quadTexts.size());
    ReportMessage(0, kReportPath, __LINE__, kTraceQuad, hasText ? c->quadTexts[m_pc].c_str() : "");
}

int64_t VMCore::StepLimit() { return gStepLimit; }

void VMCore::SetStepLimit(int64_t steps) { gStepLimit = steps; }

// Caches address and size of the four areas for RunPlain. The indices follow the top two bits of a
// symbol: 0x4000 is the object area, index 1, and 0xC000 the temporary area, index 3. The result
// goes stale as soon as an area is resized or the current frame changes.
VMCore::Areas VMCore::CurrentAreas()
{
    Areas areas;
    const auto take = [&areas](int index, VMArray* area) {
        if (area == nullptr) return;
        areas.base[index] = area->At(0);
        areas.size[index] = static_cast<uint32_t>(area->Size());
    };
    take(0, m_globals);
    take(1, &m_objectVariables);
    if (VMFrame* frame = m_callStack.Current()) {
        take(2, &frame->volatileArea);
        take(3, &frame->temporaryArea);
    }
    return areas;
}

// Runs from m_pc until the frame pushed by the host call returns or a fault occurs. The local pc
// is the valid one while plain quads run; m_pc is brought up to date before Step or Fault and read
// back after Step.
void VMCore::Run()
{
    ClassInformations* const runClass = m_boundClass;
    // Unwind also removes the frame that Call has just pushed, so the stack is balanced on this
    // early exit.
    if (runClass == nullptr || m_callStack.Current() == nullptr) {
        Unwind();
        return;
    }
    const uint32_t quadCount = static_cast<uint32_t>(runClass->NbOfQuads());
    const bool debug = m_program->DebugFlag();
    // Outside the range of int32_t, so the first traced quad always prints its source line.
    int64_t lastLine = INT64_MIN;
    int64_t stepsLeft = StepLimit();
    m_faulted = false;
    // The plain quads run on these; every other quad goes through Step with the machine's own
    // fields, and may move the areas.
    const VMQuad* quads = runClass->quads.data();
    Areas areas = CurrentAreas();
    int32_t pc = m_pc;

    // Every fault ends the run the same way: reported once by Fault, then unwound here.
    for (;;) {
        // The unsigned comparison rejects a negative pc together with one past the end. Because ||
        // stops early, the step counter is not touched for a bad pc, which lets the next lines
        // tell the two faults apart. With a limit of 100, the 101st quad is refused.
        if (static_cast<uint32_t>(pc) >= quadCount || --stepsLeft < 0) {
            m_pc = pc;
            Fault(stepsLeft < 0 ? kEndlessRun : kOutsideCode);
        } else {
            const VMQuad& q = quads[pc];
            // A false answer means that nothing was changed, neither memory nor pc, so Step can
            // execute the same quad from the start. Debug runs skip this path so that each quad is
            // traced.
            if (!debug && RunPlain(q, areas, pc)) continue;
            m_pc = pc;
            m_currentQuad = &q;
            if (debug) Trace(lastLine);
            if (Step(q, runClass)) return; // the host's frame returned
            if (!m_faulted) {
                // A native may have moved the areas; a changed program has faulted above.
                pc = m_pc;
                quads = runClass->quads.data();
                // Q_FUNCTION resizes the frame's areas, and calls and returns switch the frame, so
                // the cached addresses are taken again after each Step.
                areas = CurrentAreas();
            }
        }
        if (m_faulted) {
            Unwind();
            return;
        }
    }
}

// Executes quads that touch only cells and the pc. It reports no faults: for an operand outside
// its area or any other opcode it answers false and leaves the work to Step.
[[gnu::always_inline]] inline bool VMCore::RunPlain(const VMQuad& q, const Areas& areas,
                                                    int32_t& pc)
{
    using I = int32_t;
    bool done = true;
    switch (q.opcode) {
    case Q_NOP: break;
    // Returns at once, so the increment at the end is not added to the target. Run checks the
    // target before fetching from it.
    case Q_GOTO: pc = static_cast<int32_t>(q.A()); return true;
    case Q_IFNOTZERO:
    case Q_IFZERO: {
        const uint8_t* const a = areas.Cell(q.ASymbol());
        if (a == nullptr) return false;
        // Jumps when the cell's zeroness matches what the opcode asks for. For a cell of 5,
        // Q_IFNOTZERO compares false with false and jumps; for a cell of 0 it compares true with
        // false and falls through.
        if ((Load(a) == 0) == (q.opcode == Q_IFZERO)) {
            pc = static_cast<int32_t>(q.C());
            return true;
        }
        break;
    }
    case Q_MOVE:
    case Q_MOVEF:
        // Both moves copy the 32 bits as an integer, so a float, even a NaN, arrives unchanged.
        done = Unary(q, areas, [](uint8_t* a, const uint8_t* b) { Store(a, Load(b)); });
        break;
    case Q_LOADI:
    case Q_LOADF: {
        uint8_t* const a = areas.Cell(q.ASymbol());
        if (a == nullptr) return false;
        // For Q_LOADF, C holds the bit pattern of the float: 0x3F800000 loads 1.0.
        Store(a, static_cast<int32_t>(q.C()));
        break;
    }
    case Q_NEGI:
        done = Unary(q, areas, [](uint8_t* a, const uint8_t* b) {
            // Unsigned subtraction keeps INT32_MIN defined; it negates to itself.
            Store(a, Wrap(0u - static_cast<uint32_t>(Load(b))));
        });
        break;
    case Q_NEGF:
        done = Unary(q, areas, [](uint8_t* a, const uint8_t* b) {
            // Flipping the sign bit turns 0.0 into -0.0, which the subtraction 0 - x would not do.
            Store(a, Wrap(static_cast<uint32_t>(Load(b)) ^ 0x80000000u));
        });
        break;
    case Q_FTOI:
        done = Unary(q, areas,
                     [](uint8_t* a, const uint8_t* b) { Store(a, FloatToInt(LoadFloat(b))); });
        break;
    case Q_ITOF:
        done = Unary(q, areas, [](uint8_t* a, const uint8_t* b) {
            // Integers beyond 24 significant bits are rounded: 16777217 becomes 16777216.0.
            StoreFloat(a, static_cast<float>(Load(b)));
        });
        break;
    case Q_ADDI:
        // The opcode is passed as a constant in these cases, so that once inlined the switch in
        // IntegerResult or FloatResult can fold to the one operation.
        done = Binary<I>(q, areas, [](I y, I z) { return IntegerResult(Q_ADDI, y, z); });
        break;
    case Q_SUBI:
        done = Binary<I>(q, areas, [](I y, I z) { return IntegerResult(Q_SUBI, y, z); });
        break;
    case Q_MULI:
        done = Binary<I>(q, areas, [](I y, I z) { return IntegerResult(Q_MULI, y, z); });
        break;
    case Q_DIVI:
        done = Binary<I>(q, areas, [](I y, I z) { return IntegerResult(Q_DIVI, y, z); });
        break;
    case Q_LEI:
        done = Binary<I>(q, areas, [](I y, I z) { return IntegerResult(Q_LEI, y, z); });
        break;
    case Q_LTI:
        done = Binary<I>(q, areas, [](I y, I z) { return IntegerResult(Q_LTI, y, z); });
        break;
    case Q_GEI:
        done = Binary<I>(q, areas, [](I y, I z) { return IntegerResult(Q_GEI, y, z); });
        break;
    case Q_GTI:
        done = Binary<I>(q, areas, [](I y, I z) { return IntegerResult(Q_GTI, y, z); });
        break;
    case Q_NEI:
        done = Binary<I>(q, areas, [](I y, I z) { return IntegerResult(Q_NEI, y, z); });
        break;
    case Q_EQI:
        done = Binary<I>(q, areas, [](I y, I z) { return IntegerResult(Q_EQI, y, z); });
        break;
    case Q_ADDF:
        done = Binary<float>(q, areas, [](float y, float z) { return FloatResult(Q_ADDF, y, z); });
        break;
    case Q_SUBF:
        done = Binary<float>(q, areas, [](float y, float z) { return FloatResult(Q_SUBF, y, z); });
        break;
    case Q_MULF:
        done = Binary<float>(q, areas, [](float y, float z) { return FloatResult(Q_MULF, y, z); });
        break;
    case Q_DIVF:
        done = Binary<float>(q, areas, [](float y, float z) { return FloatResult(Q_DIVF, y, z); });
        break;
    case Q_LEF:
        done = Binary<float>(q, areas, [](float y, float z) { return FloatResult(Q_LEF, y, z); });
        break;
    case Q_LTF:
        done = Binary<float>(q, areas, [](float y, float z) { return FloatResult(Q_LTF, y, z); });
        break;
    case Q_GEF:
        done = Binary<float>(q, areas, [](float y, float z) { return FloatResult(Q_GEF, y, z); });
        break;
    case Q_GTF:
        done = Binary<float>(q, areas, [](float y, float z) { return FloatResult(Q_GTF, y, z); });
        break;
    case Q_NEF:
        done = Binary<float>(q, areas, [](float y, float z) { return FloatResult(Q_NEF, y, z); });
        break;
    case Q_EQF:
        done = Binary<float>(q, areas, [](float y, float z) { return FloatResult(Q_EQF, y, z); });
        break;
    default: return false;
    }
    // After a refused operand pc must stay on this quad, because Step runs it again.
    if (done) ++pc;
    return done;
}

// One quad. Forced inline into Run, as is Arithmetic into Step: left to itself the compiler
// keeps both as calls, and the two calls per quad cost the loop about half its speed.
[[gnu::always_inline]] inline bool VMCore::Step(const VMQuad& q, const ClassInformations* runClass)
{
    // The cases that jump replace this successor; it reaches m_pc only at the end and only without
    // a fault. The function answers true solely when the host's frame has returned.
    int32_t next = m_pc + 1;
    const uint16_t a = q.ASymbol();
    switch (q.opcode) {
    case Q_EMPTY: Fault(kEmptyQuad); break;
    case Q_NOP: break;
    case Q_PARAM:
        if (m_callStack.pending.Size() + 4 > kMaxPendingBytes)
            Fault(kTooManyParams);
        else
            m_callStack.pending.Append(Cell(a), 4);
        break;
    case Q_FUNCTION: {
        VMFrame* frame = m_callStack.Current();
        // A frame pushed by Q_CALL starts with an empty volatile area, so this quad gives the
        // callee its storage: A's low half is the volatile size, B the temporary size. Both areas
        // start as zeros.
        frame->volatileArea.Resize(a, false);
        frame->temporaryArea.Resize(q.B(), false);
        break;
    }
    case Q_ENDFUNCTION: ReportMessage(0, kReportPath, __LINE__, kEndFunction); break;
    case Q_CALL:
        if (m_callStack.Depth() >= kMaxCallDepth) {
            Fault(kTooDeep);
            break;
        }
        // The new frame takes the arguments collected by Q_PARAM and returns to the quad after
        // this one.
        m_callStack.PushFrame(m_pc + 1, 0);
        next = static_cast<int32_t>(q.A());
        break;
    case Q_RETURN:
    case Q_RETURNVALUE:
        // The value must be handed over before the pop, because it may lie in an area of the frame
        // that PopFrame deletes.
        if (q.opcode == Q_RETURNVALUE && !HandOverReturnValue(a)) break;
        next = m_callStack.PopFrame();
        if (next == VMFrame::kHostReturn) {
            DiscardArguments();
            return true;
        }
        break;
    case Q_GETPARAM:
    case Q_SETPARAM: MoveParam(q); break;
    // Reads what the callee's Q_RETURNVALUE left in this frame, which was then the caller.
    case Q_GETRETURN: Write(a, m_callStack.Current()->returnValue); break;
    case Q_NATIVEPARAM:
        // The block holds 24 bytes, so the sixth cell still fits and a seventh faults.
        if (m_nativeArgumentCount + 4 > NativeArgumentBlock::kCapacity) {
            Fault(kTooManyNativeArguments);
        } else {
            const int32_t v = Read(a);
            std::memcpy(m_nativeArguments + m_nativeArgumentCount, &v, 4);
            m_nativeArgumentCount += 4;
        }
        break;
    case Q_NATIVECALL:
        CallNative(q.A());
        // The native may have bound this machine elsewhere or emptied the program. The fault is
        // raised before Run uses the class or its quads again. A fault already set by CallNative
        // keeps its own message.
        if (!m_faulted &&
            (m_boundClass != runClass || m_program->Generation() != m_boundGeneration))
            Fault(kProgramChanged);
        next = m_pc + 1;
        break;
    case Q_NATIVEGETRETURN: Write(a, m_nativeResult); break;
    // The plain quads from here on arrive only in debug runs or after RunPlain refused an operand;
    // in the second case Cell raises the fault.
    case Q_GOTO: next = static_cast<int32_t>(q.A()); break;
    case Q_IFNOTZERO:
        if (Read(a) != 0) next = static_cast<int32_t>(q.C());
        break;
    case Q_IFZERO:
        if (Read(a) == 0) next = static_cast<int32_t>(q.C());
        break;
    case Q_MOVE:
    case Q_MOVEF: Write(a, Read(q.B())); break;
    case Q_LOADI:
    case Q_LOADF: Write(a, static_cast<int32_t>(q.C())); break;
    case Q_NEGI: Write(a, Wrap(0u - static_cast<uint32_t>(Read(q.B())))); break;
    case Q_NEGF: Write(a, Wrap(static_cast<uint32_t>(Read(q.B())) ^ 0x80000000u)); break;
    case Q_FTOI: Write(a, FloatToInt(ReadFloat(q.B()))); break;
    case Q_ITOF: WriteFloat(a, static_cast<float>(Read(q.B()))); break;
    default:
        // Relies on the arithmetic and comparison opcodes being contiguous in VMOpcode, from
        // Q_ADDI to Q_EQF.
        if (q.opcode >= Q_ADDI && q.opcode <= Q_EQF)
            Arithmetic(q);
        else
            Fault(kUnexpectedQuad);
        break;
    }
    if (!m_faulted) m_pc = next;
    return false;
}

bool VMCore::HandOverReturnValue(uint16_t symbol)
{
    const int32_t x = Read(symbol);
    // A faulted read delivers the scratch cell's content, which must not be passed on as a result.
    if (m_faulted) return false;
    // The frame a host call pushed hands its value to the host, even when the host call was
    // made from inside a native of an outer run.
    if (m_callStack.Current()->returnPc == VMFrame::kHostReturn)
        m_result = x;
    else if (VMFrame* caller = m_callStack.Caller())
        caller->returnValue = x;
    return true;
}

// Copies one cell between a symbol and the current frame's parameter block, with C as the byte
// offset: 4 is the second argument. Q_SETPARAM changes only the frame's copy, not the variable the
// caller pushed.
void VMCore::MoveParam(const VMQuad& q)
{
    uint8_t* p = m_callStack.ParamAddress(q.C());
    if (p == nullptr) {
        Fault(kOutsideArea);
    } else if (q.opcode == Q_GETPARAM) {
        int32_t v;
        std::memcpy(&v, p, 4);
        Write(q.ASymbol(), v);
    } else {
        const int32_t v = Read(q.ASymbol());
        std::memcpy(p, &v, 4);
    }
}

[[gnu::always_inline]] inline void VMCore::Arithmetic(const VMQuad& q)
{
    const uint16_t b = q.B(), c = q.CSymbol();
    // Picks the operand type by opcode order: Q_ADDI to Q_DIVI and Q_LEI to Q_EQI work on
    // integers, the two ranges between and after them on floats. Reordering VMOpcode would break
    // this test.
    if (q.opcode <= Q_DIVI || (q.opcode >= Q_LEI && q.opcode <= Q_EQI)) {
        const int32_t y = Read(b), z = Read(c);
        Write(q.ASymbol(), IntegerResult(q.opcode, y, z));
    } else {
        const float y = ReadFloat(b), z = ReadFloat(c);
        WriteFloat(q.ASymbol(), FloatResult(q.opcode, y, z));
    }
}
