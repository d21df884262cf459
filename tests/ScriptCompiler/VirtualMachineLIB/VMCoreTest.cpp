// The script machine: the instruction set's values, the storage areas, calls and returns,
// native calls and the faults that end a run as a return to the host.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "ScriptCompiler/VirtualMachineLIB/VMCore.h"
#include "support/ScriptTestSupport.h"

using namespace scripttest;

namespace {

class MachineTest : public ::testing::Test {
protected:
    // The table pointer is static and points into this fixture, so it is reset before the fixture
    // and its table are destroyed.
    void TearDown() override { VMCore::NativeFunctionTable = nullptr; }

    void Load(const ProgramBuilder& p, bool debug = false)
    {
        ASSERT_GT(LoadBytes(program, p.Write(debug)), 0);
        // Each load makes a new machine, which starts unbound; tests have to bind a class before
        // they set variables or call.
        vm = std::make_unique<VMCore>(&program, &globals);
    }
    // Installs a table of this test's natives (no machine here owns a table).
    void InstallNatives(std::initializer_list<std::pair<int, ScriptNative>> natives)
    {
        // Clearing the slots first means an index that is not listed stays null, which the test of
        // an unfilled slot relies on.
        for (auto& slot : table) slot = nullptr;
        for (const auto& [index, native] : natives) table[index] = native;
        VMCore::NativeFunctionTable = table;
    }
    void SetVariable(int32_t offset, uint32_t bits)
    {
        // The object area is empty until a class is bound, so this fails on an unbound machine.
        // The bits are stored as given, so the same helper serves integers and floats.
        ASSERT_TRUE(vm->ObjectVariables().CopyIn(offset, &bits, 4));
    }
    int32_t Variable(int32_t offset)
    {
        int32_t v;
        // Copying the bytes avoids reading the storage through a pointer of another type.
        std::memcpy(&v, vm->ObjectVariables().At(offset), 4);
        return v;
    }
    int32_t Result() const
    {
        int32_t r;
        vm->GetResult(&r);
        return r;
    }
    // Parameters lie in the order they are pushed: the first is at offset 0, the second at offset
    // 4.
    void PushInt(int32_t v) { vm->PushParam(&v, 4); }

    // Members are destroyed in reverse order, so the machine declared below goes before the
    // program and the globals it points to.
    SCSerialize program;
    VMArray globals;
    std::unique_ptr<VMCore> vm;
    ScriptNative table[VMCore::kNativeSlotCount] = {};
};

// One function per opcode, named after it: x (offset 8) = y (offset 0) op z (offset 4).
ProgramBuilder OperatorProgram()
{
    ProgramBuilder p;
    ClassBuilder& c = p.Class("Ops", 12);
    // Relies on the opcodes from Q_NEGI to Q_EQF being consecutive. The function names come from
    // NameOf, so the op strings in the case table must match those names exactly. Unary operations
    // are given z as well, but their results depend on y alone.
    for (int op = Q_NEGI; op <= Q_EQF; ++op) {
        c.Function(VMInstructionSet::NameOf(uint8_t(op)));
        c.Op(uint8_t(op), Obj(8), Obj(0), Obj(4)).Op(Q_RETURNVALUE, Obj(8));
    }
    c.Function("MOVE").Op(Q_MOVE, Obj(8), Obj(0)).Op(Q_RETURNVALUE, Obj(8));
    // The constant sits in the third operand, where the other operations name a cell.
    c.Function("LOADI").Op(Q_LOADI, Obj(8), 0, 0xDEADBEEF).Op(Q_RETURNVALUE, Obj(8));
    return p;
}

TEST_F(MachineTest, ArithmeticComparisonAndConversionTable)
{
    Load(OperatorProgram());
    ASSERT_TRUE(vm->BindClass("Ops"));
    const uint32_t nan = Bits(std::nanf(""));
    // Float comparisons store 1.0f or 0.0f, while integer comparisons store 1 or 0.
    const uint32_t one = Bits(1.0f), zero = Bits(0.0f);
    struct Case {
        const char* op;
        uint32_t y, z, x;
    };
    // Values are raw bits. Integer arithmetic wraps: 0x7FFFFFFF + 1 gives 0x80000000. Division
    // truncates toward zero (-7 / 2 = -3), gives 0 for a zero divisor, and leaves 0x80000000 / -1
    // at 0x80000000. Comparisons with NaN are false except NEF. FTOI also truncates, and yields
    // 0x80000000 for NaN and for values out of range; 2147483520 is the largest float below 2^31.
    // ITOF rounds 16777217 to 16777216, as a float has 24 significant bits.
    const Case cases[] = {
        {"ADDI", 0x7FFFFFFF, 1, 0x80000000},
        {"ADDI", uint32_t(-5), 3, uint32_t(-2)},
        {"SUBI", 0x80000000, 1, 0x7FFFFFFF},
        {"MULI", 0x10000, 0x10000, 0},
        {"MULI", uint32_t(-3), 7, uint32_t(-21)},
        {"MULI", 0x7FFFFFFF, 2, uint32_t(-2)},
        {"DIVI", uint32_t(-7), 2, uint32_t(-3)},
        {"DIVI", 7, uint32_t(-2), uint32_t(-3)},
        {"DIVI", uint32_t(-7), uint32_t(-2), 3},
        {"DIVI", 5, 0, 0},
        {"DIVI", 0x80000000, uint32_t(-1), 0x80000000},
        {"NEGI", 5, 0, uint32_t(-5)},
        {"NEGI", 0x80000000, 0, 0x80000000},
        {"LEI", uint32_t(-1), 1, 1},
        {"LEI", 1, 1, 1},
        {"LTI", uint32_t(-1), 1, 1},
        {"LTI", 1, 1, 0},
        {"GEI", 1, uint32_t(-1), 1},
        {"GTI", 0x80000000, 0x7FFFFFFF, 0},
        {"NEI", 3, 3, 0},
        {"EQI", 3, 3, 1},
        {"ADDF", Bits(1.5f), Bits(2.25f), Bits(3.75f)},
        {"SUBF", Bits(1.0f), Bits(3.0f), Bits(-2.0f)},
        {"MULF", Bits(-2.5f), Bits(4.0f), Bits(-10.0f)},
        {"DIVF", Bits(1.0f), Bits(0.0f), Bits(INFINITY)},
        {"DIVF", Bits(-1.0f), Bits(0.0f), Bits(-INFINITY)},
        {"DIVF", Bits(7.0f), Bits(2.0f), Bits(3.5f)},
        {"NEGF", Bits(0.0f), 0, 0x80000000},
        {"NEGF", Bits(-2.0f), 0, Bits(2.0f)},
        {"LEF", Bits(1.0f), Bits(1.0f), one},
        {"LTF", Bits(1.0f), Bits(2.0f), one},
        {"LTF", Bits(-0.0f), Bits(0.0f), zero},
        {"GEF", Bits(1.0f), Bits(2.0f), zero},
        {"GTF", Bits(3.0f), Bits(2.0f), one},
        {"EQF", Bits(-0.0f), Bits(0.0f), one},
        {"EQF", nan, nan, zero},
        {"NEF", nan, nan, one},
        {"LEF", nan, Bits(1.0f), zero},
        {"LTF", Bits(1.0f), nan, zero},
        {"GEF", nan, nan, zero},
        {"GTF", nan, Bits(-1.0f), zero},
        {"NEF", Bits(1.0f), Bits(1.0f), zero},
        {"FTOI", Bits(-2.7f), 0, uint32_t(-2)},
        {"FTOI", Bits(2.7f), 0, 2},
        {"FTOI", Bits(3.0e9f), 0, 0x80000000},
        {"FTOI", Bits(-3.0e9f), 0, 0x80000000},
        {"FTOI", Bits(2147483520.0f), 0, 2147483520u},
        {"FTOI", Bits(-2147483648.0f), 0, 0x80000000},
        {"FTOI", nan, 0, 0x80000000},
        {"FTOI", Bits(INFINITY), 0, 0x80000000},
        {"ITOF", uint32_t(-5), 0, Bits(-5.0f)},
        {"ITOF", 16777217, 0, Bits(16777216.0f)},
        {"ITOF", 0x7FFFFFFF, 0, Bits(2147483648.0f)},
        {"MOVE", 0xCAFEF00D, 0, 0xCAFEF00D},
        {"LOADI", 0, 0, 0xDEADBEEF},
    };
    for (const Case& c : cases) {
        SetVariable(0, c.y);
        SetVariable(4, c.z);
        ASSERT_TRUE(vm->Call(c.op)) << c.op;
        // Comparing bits rather than floats tells -0.0 from 0.0, which NEGF of 0.0 needs.
        EXPECT_EQ(uint32_t(Result()), c.x) << c.op << " " << c.y << " " << c.z;
        EXPECT_EQ(vm->CallDepth(), 0);
    }
    // NaN arithmetic stays NaN.
    SetVariable(0, Bits(0.0f));
    SetVariable(4, Bits(0.0f));
    ASSERT_TRUE(vm->Call("DIVF"));
    // 0 / 0 is tested with isnan because the sign and payload bits of the NaN are not fixed.
    EXPECT_TRUE(std::isnan(Float(uint32_t(Result()))));
}

TEST_F(MachineTest, ResultCellMayBeAnOperand)
{
    ProgramBuilder p;
    // Each quad names its result cell as a source too, so both operands must be read before the
    // result is stored. Cell 4 becomes 9 - 9 = 0, and cell 0 goes from 2 to 1 and then to 2.
    p.Class("Same", 8)
        .Function("F")
        .Op(Q_LTI, Obj(0), Obj(0), Obj(4))
        .Op(Q_SUBI, Obj(4), Obj(4), Obj(4))
        .Op(Q_ADDI, Obj(0), Obj(0), Obj(0))
        .Op(Q_RETURNVALUE, Obj(0));
    Load(p);
    ASSERT_TRUE(vm->BindClass("Same"));
    SetVariable(0, 2);
    SetVariable(4, 9);
    ASSERT_TRUE(vm->Call("F"));
    EXPECT_EQ(Result(), 2); // (2 < 9) = 1, doubled
    EXPECT_EQ(Variable(4), 0);
}

TEST_F(MachineTest, BranchesTestTheRawBits)
{
    // Returns 1 when the branch jumped, 0 when it fell through.
    ProgramBuilder p;
    ClassBuilder& c = p.Class("Branch", 4);
    for (auto [name, op] : {std::pair{"IfZero", Q_IFZERO}, std::pair{"IfNotZero", Q_IFNOTZERO}}) {
        c.Function(name, 4);
        // Branch targets are quad indexes within the class. The branch is at this index, the
        // fall-through pair at +1 and +2, and the pair that returns 1 at +3.
        const int32_t at = c.Here();
        c.Op(op, Obj(0), 0, at + 3).Op(Q_LOADI, Vol(0), 0, 0).Op(Q_RETURNVALUE, Vol(0));
        c.Op(Q_LOADI, Vol(0), 0, 1).Op(Q_RETURNVALUE, Vol(0));
    }
    Load(p);
    ASSERT_TRUE(vm->BindClass("Branch"));
    struct Case {
        uint32_t bits;
        int32_t zeroJumps;
    };
    // -0.0 has the bits 0x80000000. It equals zero as a float but must not count as zero here,
    // because the branch tests bits.
    for (const Case& c :
         {Case{Bits(0.0f), 1}, Case{Bits(-0.0f), 0}, Case{1, 0}, Case{0x80000000, 0}}) {
        SetVariable(0, c.bits);
        ASSERT_TRUE(vm->Call("IfZero"));
        EXPECT_EQ(Result(), c.zeroJumps) << c.bits;
        ASSERT_TRUE(vm->Call("IfNotZero"));
        // The two branches must be exact opposites for the same bits.
        EXPECT_EQ(Result(), 1 - c.zeroJumps) << c.bits;
    }
}

TEST_F(MachineTest, GotoLoopsAndFrameAreasHoldTheirValues)
{
    // Sums 1..n in the temporary area, counting in the volatile area; the object area keeps
    // a running total across calls.
    ProgramBuilder p;
    ClassBuilder& c = p.Class("Loop", 4);
    // The numbers after the name are the sizes of the function's volatile and temporary areas in
    // bytes.
    c.Function("Sum", 8, 12);
    // Volatile cell 0 holds n, temporary cell 0 the sum, and temporary cell 4 the constant 1 that
    // is subtracted each round.
    c.Op(Q_GETPARAM, Vol(0), 0, 0).Op(Q_LOADI, Tmp(0), 0, 0).Op(Q_LOADI, Tmp(4), 0, 1);
    const int32_t loop = c.Here();
    // The exit is four quads on, just past the Q_GOTO. The test comes before the addition, so n =
    // 0 would leave at once with a sum of 0.
    c.Op(Q_IFZERO, Vol(0), 0, loop + 4)
        .Op(Q_ADDI, Tmp(0), Tmp(0), Vol(0))
        .Op(Q_SUBI, Vol(0), Vol(0), Tmp(4))
        .Op(Q_GOTO, loop);
    c.Op(Q_ADDI, Obj(0), Obj(0), Tmp(0)).Op(Q_RETURNVALUE, Tmp(0));
    Load(p);
    ASSERT_TRUE(vm->BindClass("Loop"));
    PushInt(10);
    ASSERT_TRUE(vm->Call("Sum"));
    EXPECT_EQ(Result(), 55);
    PushInt(100);
    ASSERT_TRUE(vm->Call("Sum"));
    EXPECT_EQ(Result(), 5050);
    // 55 + 5050: the object area lives on between calls, while the sum starts from 0 in each.
    EXPECT_EQ(Variable(0), 5105);
}

TEST_F(MachineTest, StorageAreasResolveToTheirCells)
{
    ProgramBuilder p;
    ClassBuilder& c = p.Class("Areas", 16);
    c.Function("F", 8, 4).Op(Q_LOADI, Vol(4), 0, 7).Op(Q_LOADI, Tmp(0), 0, 9).Op(Q_RETURN);
    Load(p);
    // Unbound: no area but the (empty) globals block; the object area is empty.
    EXPECT_EQ(vm->GetSymbolValuePtr(Obj(0)), nullptr);
    EXPECT_EQ(vm->GetSymbolValuePtr(Glob(0)), nullptr);
    ASSERT_TRUE(vm->BindClass("Areas"));
    EXPECT_EQ(vm->GetState(), VMCore::Bound);
    EXPECT_EQ(vm->ObjectVariables().Size(), 16);
    EXPECT_EQ(vm->GetSymbolValuePtr(Obj(12)), vm->ObjectVariables().At(12));
    // A cell is 4 bytes, so one at offset 13 would end at 17 in a 16-byte area; 12 is the last
    // offset that fits.
    EXPECT_EQ(vm->GetSymbolValuePtr(Obj(13)), nullptr);
    // Between host calls there is no frame, so no frame area.
    EXPECT_EQ(vm->GetSymbolValuePtr(Vol(0)), nullptr);
    EXPECT_EQ(vm->GetSymbolValuePtr(Tmp(0)), nullptr);
    // The globals block belongs to the host and is resized after the machine was bound, so the
    // machine has to look at its current size and address.
    globals.Resize(8, false);
    EXPECT_EQ(vm->GetSymbolValuePtr(Glob(4)), globals.At(4));
    ASSERT_TRUE(vm->Call("F"));
    EXPECT_EQ(vm->CallDepth(), 0);
    EXPECT_TRUE(vm->Unbind());
    EXPECT_EQ(vm->GetState(), VMCore::Unbound);
    // Unbinding gives up the object's variables, not just the link to the class.
    EXPECT_EQ(vm->ObjectVariables().Size(), 0);
}

TEST_F(MachineTest, NestedCallsPassParametersAndReturnIntoTheCaller)
{
    ProgramBuilder p;
    ClassBuilder& c = p.Class("Calls", 4);
    c.Function("Outer", 8);
    c.Op(Q_LOADI, Vol(0), 0, 20).Op(Q_LOADI, Vol(4), 0, 22).Op(Q_PARAM, Vol(0)).Op(Q_PARAM, Vol(4));
    const int32_t callAt = c.Here();
    // The call target 0 is a placeholder: Sub's index is not known until it has been added, and is
    // filled in below.
    c.Op(Q_CALL, 0).Op(Q_GETRETURN, Vol(0)).Op(Q_RETURNVALUE, Vol(0));
    // Calls Sub but ends without a value: the host's result must stay as it was.
    c.Function("Quiet", 4).Op(Q_LOADI, Vol(0), 0, 5).Op(Q_PARAM, Vol(0)).Op(Q_PARAM, Vol(0));
    const int32_t quietCallAt = c.Here();
    // Sub returns 5 - 5 = 0 into the object cell. Q_RETURN then hands the host nothing, so -2 from
    // Outer must still be the result.
    c.Op(Q_CALL, 0).Op(Q_GETRETURN, Obj(0)).Op(Q_RETURN);
    // Taken before Function is called, so the target is the quad that opens Sub, not the first one
    // of its body.
    const int32_t sub = c.Here();
    // Reads its parameters at offsets 0 and 4, so Outer's 20 and 22 give -2. Q_SETPARAM overwrites
    // the first parameter only after it has been read, so it does not affect the difference.
    c.Function("Sub", 12)
        .Op(Q_GETPARAM, Vol(0), 0, 0)
        .Op(Q_GETPARAM, Vol(4), 0, 4)
        .Op(Q_SUBI, Vol(8), Vol(0), Vol(4))
        .Op(Q_SETPARAM, Vol(8), 0, 0)
        .Op(Q_RETURNVALUE, Vol(8));
    c.c->quads[callAt].SetA(sub);
    c.c->quads[quietCallAt].SetA(sub);
    Load(p);
    ASSERT_TRUE(vm->BindClass("Calls"));
    ASSERT_TRUE(vm->Call("Outer"));
    EXPECT_EQ(Result(), -2);
    ASSERT_TRUE(vm->Call("Quiet"));
    EXPECT_EQ(Result(), -2);
    EXPECT_EQ(Variable(0), 0);
    EXPECT_EQ(vm->CallDepth(), 0);
    // Called from the host, Sub reads the host's parameters.
    PushInt(50);
    PushInt(8);
    // 50 - 8 = 42, which also shows that the first value pushed is at offset 0.
    ASSERT_TRUE(vm->Call("Sub"));
    EXPECT_EQ(Result(), 42);
}

TEST_F(MachineTest, CallOfAMissingFunctionOrOnAnUnboundMachineRunsNothing)
{
    ProgramBuilder p;
    p.Class("A", 4).Function("F").Op(Q_LOADI, Obj(0), 0, 3).Op(Q_RETURNVALUE, Obj(0));
    Load(p);
    PushInt(1);
    EXPECT_FALSE(vm->Call("F"));
    // A refused call still drops the waiting parameters; otherwise they would come before those of
    // the next call.
    EXPECT_EQ(vm->PendingParamBytes(), 0);
    EXPECT_EQ(vm->GetCurrentFunction(), nullptr);
    EXPECT_FALSE(vm->BindClass("B"));
    EXPECT_EQ(vm->GetState(), VMCore::Unbound);
    ASSERT_TRUE(vm->BindClass("A"));
    ASSERT_TRUE(vm->Call("F"));
    EXPECT_EQ(Result(), 3);
    PushInt(1);
    // Function names are matched with their case, so "f" does not find "F". The earlier result 3
    // stays readable.
    EXPECT_FALSE(vm->Call("f"));
    EXPECT_EQ(vm->PendingParamBytes(), 0);
    EXPECT_EQ(Result(), 3);
}

// A native is a plain function that receives only its arguments, so it reports what it saw through
// these globals. Eight cells are enough, since the machine refuses a seventh argument.
int32_t gSeenCells[8];
int32_t gSeenSize = -1;
int gNativeCalls = 0;

int32_t RecordingNative(const NativeArgumentBlock& arguments)
{
    ++gNativeCalls;
    gSeenSize = arguments.size;
    for (int32_t i = 0; i < arguments.CellCount(); ++i) gSeenCells[i] = arguments.Cell(i);
    // The answer carries the cell count, so six arguments give 1006.
    return 1000 + arguments.CellCount();
}

TEST_F(MachineTest, NativeWithSixArgumentsReceivesItsCellsInOrder)
{
    ProgramBuilder p;
    ClassBuilder& c = p.Class("Natives", 24);
    c.Function("Six", 4);
    // Passes the cells at offsets 0, 4, up to 20, which the test fills with 10 to 60 so that a
    // swapped order would show.
    for (int i = 0; i < 6; ++i) c.Op(Q_NATIVEPARAM, Obj(4 * i));
    c.Op(Q_NATIVECALL, 7).Op(Q_NATIVEGETRETURN, Vol(0)).Op(Q_RETURNVALUE, Vol(0));
    c.Function("Seven", 4);
    for (int i = 0; i < 7; ++i) c.Op(Q_NATIVEPARAM, Obj(0));
    // The 99 is a marker: it would become the result if the run went on after the refused
    // argument.
    c.Op(Q_NATIVECALL, 7).Op(Q_LOADI, Vol(0), 0, 99).Op(Q_RETURNVALUE, Vol(0));
    c.Function("Unfilled").Op(Q_NATIVECALL, 8).Op(Q_RETURN);
    Load(p);
    InstallNatives({{7, &RecordingNative}});
    ASSERT_TRUE(vm->BindClass("Natives"));
    for (int i = 0; i < 6; ++i) SetVariable(4 * i, uint32_t(10 * (i + 1)));
    gNativeCalls = 0;
    ASSERT_TRUE(vm->Call("Six"));
    EXPECT_EQ(gNativeCalls, 1);
    // Six cells of 4 bytes; the size is counted in bytes, not cells.
    EXPECT_EQ(gSeenSize, 24);
    EXPECT_EQ(std::vector<int32_t>(gSeenCells, gSeenCells + 6),
              (std::vector<int32_t>{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(vm->GetNativeResult(), 1006);
    EXPECT_EQ(Result(), 1006);
    EXPECT_EQ(vm->NativeArgumentBytes(), 0);

    // A seventh argument ends the run before the native is reached; the result stays.
    ASSERT_TRUE(vm->Call("Seven"));
    // Call returned true although the run ended by a fault: it tells that the function was
    // started, not that it reached a return. The count is still 1, so the native was not called
    // again.
    EXPECT_EQ(gNativeCalls, 1);
    EXPECT_EQ(Result(), 1006);
    EXPECT_EQ(vm->CallDepth(), 0);
    EXPECT_EQ(vm->NativeArgumentBytes(), 0);

    // An empty slot is refused the same way.
    ASSERT_TRUE(vm->Call("Unfilled"));
    EXPECT_EQ(vm->CallDepth(), 0);
    // The machine still works afterwards and the block starts empty.
    gSeenSize = -1;
    ASSERT_TRUE(vm->Call("Six"));
    EXPECT_EQ(gNativeCalls, 2);
    EXPECT_EQ(gSeenSize, 24);
    EXPECT_EQ(Result(), 1006);
}

TEST_F(MachineTest, ArgumentsLeftByAnEndedRunNeverReachTheNextCall)
{
    // Each function collects arguments it never passes on, then ends normally or by a fault;
    // the next host call must see only its own parameter and an empty native argument block.
    ProgramBuilder p;
    ClassBuilder& c = p.Class("Leftovers", 4);
    c.Function("ParamThenReturn", 4).Op(Q_LOADI, Vol(0), 0, 99).Op(Q_PARAM, Vol(0)).Op(Q_RETURN);
    // Q_EMPTY faults when run, so this function ends like the one above but without a return.
    c.Function("ParamThenFault", 4).Op(Q_LOADI, Vol(0), 0, 99).Op(Q_PARAM, Vol(0)).Op(Q_EMPTY);
    c.Function("NativeArgumentsThenReturn", 4)
        .Op(Q_NATIVEPARAM, Obj(0))
        .Op(Q_NATIVEPARAM, Obj(0))
        .Op(Q_RETURN);
    // The host passes no parameters to this function, so reading one at offset 8 is the fault that
    // ends the run.
    c.Function("NativeArgumentsThenFault", 4)
        .Op(Q_NATIVEPARAM, Obj(0))
        .Op(Q_GETPARAM, Vol(0), 0, 8)
        .Op(Q_RETURN);
    c.Function("FirstParam", 4).Op(Q_GETPARAM, Vol(0), 0, 0).Op(Q_RETURNVALUE, Vol(0));
    c.Function("Six");
    for (int i = 0; i < 6; ++i) c.Op(Q_NATIVEPARAM, Obj(0));
    c.Op(Q_NATIVECALL, 7).Op(Q_RETURN);
    Load(p);
    InstallNatives({{7, &RecordingNative}});
    ASSERT_TRUE(vm->BindClass("Leftovers"));
    for (const char* ending : {"ParamThenReturn", "ParamThenFault", "NativeArgumentsThenReturn",
                               "NativeArgumentsThenFault"}) {
        ASSERT_TRUE(vm->Call(ending)) << ending;
        EXPECT_EQ(vm->PendingParamBytes(), 0) << ending;
        EXPECT_EQ(vm->NativeArgumentBytes(), 0) << ending;
        // If the 99 from the ended run were still waiting, it would be at offset 0 and FirstParam
        // would return it instead of 5.
        PushInt(5);
        ASSERT_TRUE(vm->Call("FirstParam")) << ending;
        EXPECT_EQ(Result(), 5) << ending;
        // Run the same ending again so that its leftovers come directly before Six. One leftover
        // argument would make Six's last one the seventh, which is refused, so the native would
        // not be called at all.
        ASSERT_TRUE(vm->Call(ending)) << ending;
        gNativeCalls = 0;
        gSeenSize = -1;
        ASSERT_TRUE(vm->Call("Six")) << ending;
        EXPECT_EQ(gNativeCalls, 1) << ending;
        EXPECT_EQ(gSeenSize, 24) << ending;
    }
}

TEST_F(MachineTest, BadOpcodesEndTheRunAndUnwindToTheHost)
{
    // The cast values go into the quad as raw opcodes, so they reach the machine without having a
    // named instruction.
    for (uint8_t bad : {uint8_t(45), uint8_t(200), uint8_t(255), uint8_t(Q_EMPTY)}) {
        ProgramBuilder p;
        ClassBuilder& c = p.Class("Bad", 4);
        c.Function("Good").Op(Q_LOADI, Obj(0), 0, 17).Op(Q_RETURNVALUE, Obj(0));
        c.Function("Outer");
        const int32_t callAt = c.Here();
        // Outer would return 1 if the fault in Inner ended only the inner frame. The result must
        // stay 17, so both frames are dropped and the run does not resume in Outer.
        c.Op(Q_CALL, 0).Op(Q_LOADI, Obj(0), 0, 1).Op(Q_RETURNVALUE, Obj(0));
        const int32_t inner = c.Here();
        c.Function("Inner").Op(Q_ENDFUNCTION).Op(bad).Op(Q_RETURN);
        c.c->quads[callAt].SetA(inner);
        Load(p);
        ASSERT_TRUE(vm->BindClass("Bad"));
        // Sets the result to 17 first, so that a value leaked by the failing run can be told from
        // it.
        ASSERT_TRUE(vm->Call("Good"));
        ASSERT_TRUE(vm->Call("Outer"));
        EXPECT_EQ(vm->CallDepth(), 0) << int(bad);
        EXPECT_EQ(Result(), 17) << int(bad);
        ASSERT_TRUE(vm->Call("Good"));
        EXPECT_EQ(Result(), 17);
        // Empties the program so that the next round loads its own class "Bad"; Load then makes a
        // new machine for it.
        program.Clear();
    }
}

TEST_F(MachineTest, RunTimeFaultsEndTheRunCleanly)
{
    // Each function trips one check that only the running machine can make; the marker
    // store after it must never run.
    ProgramBuilder p;
    ClassBuilder& c = p.Class("Faults", 8);
    // Volatile offsets are checked against this frame's own size, not the largest in the class.
    c.Function("SmallFrame", 4).Op(Q_LOADI, Vol(60), 0, 1).Op(Q_LOADI, Obj(0), 0, 1).Op(Q_RETURN);
    // Not called. Its 64-byte frame is there because Vol(60) would fit it, so a check against the
    // largest frame in the class would let SmallFrame's store through.
    c.Function("BigFrame", 64).Op(Q_RETURN);
    // The host pushes one 4-byte parameter, so offset 4 is the first position past the end.
    c.Function("ParamPastEnd", 4)
        .Op(Q_GETPARAM, Vol(0), 0, 4)
        .Op(Q_LOADI, Obj(0), 0, 1)
        .Op(Q_RETURN);
    // Adding 4 to 0xFFFFFFFE wraps to 2 in 32 bits, so a check on the end position alone would
    // accept this offset.
    c.Function("SetParamPastEnd", 4)
        .Op(Q_SETPARAM, Vol(0), 0, 0xFFFFFFFE)
        .Op(Q_LOADI, Obj(0), 0, 1)
        .Op(Q_RETURN);
    // Has no return and is the last function of the class, so no other function's quads follow it.
    c.Function("FallsOffTheEnd").Op(Q_NOP);
    Load(p);
    ASSERT_TRUE(vm->BindClass("Faults"));
    for (const char* name : {"SmallFrame", "ParamPastEnd", "SetParamPastEnd", "FallsOffTheEnd"}) {
        PushInt(5);
        // The call reports true for these faults as well; the run's failure shows only in what it
        // left undone.
        ASSERT_TRUE(vm->Call(name)) << name;
        EXPECT_EQ(vm->CallDepth(), 0) << name;
        EXPECT_EQ(Variable(0), 0) << name;
    }
}

TEST_F(MachineTest, EndlessLoopEndsItsRun)
{
    ProgramBuilder p;
    ClassBuilder& c = p.Class("Spin", 4);
    c.Function("Spin");
    const int32_t here = c.Here();
    // Jumps to itself, so only the step limit can end this run.
    c.Op(Q_GOTO, here);
    c.Function("Count", 8).Op(Q_LOADI, Vol(4), 0, 1);
    const int32_t loop = c.Here();
    // Volatile cell 4 holds 1, so the object cell counts the additions that were run. It survives
    // the end of the run and can be read afterwards.
    c.Op(Q_ADDI, Obj(0), Obj(0), Vol(4)).Op(Q_GOTO, loop);
    Load(p);
    ASSERT_TRUE(vm->BindClass("Spin"));
    ASSERT_TRUE(vm->Call("Spin"));
    EXPECT_EQ(vm->CallDepth(), 0);
    ASSERT_TRUE(vm->Call("Count"));
    EXPECT_EQ(vm->CallDepth(), 0);
    // Every step up to the limit ran: Q_FUNCTION and Q_LOADI, then two quads per round.
    EXPECT_EQ(Variable(0), int32_t((VMCore::kMaxStepsPerRun - 2 + 1) / 2));
}

TEST_F(MachineTest, LoweredStepLimitEndsTheLoopSooner)
{
    ProgramBuilder p;
    ClassBuilder& c = p.Class("Count", 4);
    c.Function("Count", 8).Op(Q_LOADI, Vol(4), 0, 1);
    const int32_t loop = c.Here();
    c.Op(Q_ADDI, Obj(0), Obj(0), Vol(4)).Op(Q_GOTO, loop);
    Load(p);
    ASSERT_TRUE(vm->BindClass("Count"));
    // The limit is static, so this also checks that no earlier test has left it changed.
    EXPECT_EQ(VMCore::StepLimit(), VMCore::kMaxStepsPerRun);
    VMCore::SetStepLimit(1000);
    ASSERT_TRUE(vm->Call("Count"));
    // Put back right after the call, before the expectations, since the limit is shared by the
    // machines of later tests.
    VMCore::SetStepLimit(VMCore::kMaxStepsPerRun);
    EXPECT_EQ(vm->CallDepth(), 0);
    // Of 1000 steps, 2 go to the opening quads and 998 to the loop, which makes 499 additions.
    EXPECT_EQ(Variable(0), (1000 - 2 + 1) / 2);
}

TEST_F(MachineTest, EndlessRecursionStopsAtTheDepthLimit)
{
    ProgramBuilder p;
    ClassBuilder& c = p.Class("Deep", 4);
    // Recurse is the first function of the class, so quad 0 is its own opening quad and the call
    // goes back into itself.
    c.Function("Recurse", 4).Op(Q_CALL, 0).Op(Q_RETURN);
    c.Function("Params");
    const int32_t loop = c.Here();
    // Collects parameters without end and never passes them on, so the machine itself has to stop
    // the run.
    c.Op(Q_PARAM, Obj(0)).Op(Q_GOTO, loop);
    Load(p);
    ASSERT_TRUE(vm->BindClass("Deep"));
    ASSERT_TRUE(vm->Call("Recurse"));
    EXPECT_EQ(vm->CallDepth(), 0);
    ASSERT_TRUE(vm->Call("Params"));
    EXPECT_EQ(vm->CallDepth(), 0);
}

// A native is not told which machine runs it, so the tests set this after Load has made the
// machine and before they call into it.
VMCore* gReentered = nullptr;
int32_t gInnerResult = 0;

// Raises an event on the machine that is running it, as a native that acts on the current
// script element would.
int32_t ReenteringNative(const NativeArgumentBlock& arguments)
{
    // Taken before the nested call, so the answer below does not depend on the argument block
    // after another run.
    const int32_t argument = arguments.Cell(0);
    gReentered->PushParam(&argument, 4);
    gReentered->Call("Inner");
    // Read inside the native, because once the outer run ends the machine shows that run's result,
    // or the one from before it.
    gReentered->GetResult(&gInnerResult);
    return 100 + argument;
}

TEST_F(MachineTest, NativeThatReentersItsMachineKeepsBothResults)
{
    ProgramBuilder p;
    ClassBuilder& c = p.Class("Reenter", 4);
    c.Function("Inner", 4)
        .Op(Q_GETPARAM, Vol(0), 0, 0)
        .Op(Q_ADDI, Vol(0), Vol(0), Vol(0))
        .Op(Q_RETURNVALUE, Vol(0));
    // Outer has a parameter of its own pending for a script call across the native.
    c.Function("Outer", 12)
        .Op(Q_LOADI, Vol(0), 0, 21)
        .Op(Q_LOADI, Vol(4), 0, 5)
        .Op(Q_PARAM, Vol(4));
    // The 5 is still pending when the native pushes its own 21. Were the two joined, Inner would
    // find the 5 at offset 0 and give 10 instead of 42.
    c.Op(Q_NATIVEPARAM, Vol(0)).Op(Q_NATIVECALL, 3).Op(Q_NATIVEGETRETURN, Vol(8));
    const int32_t callAt = c.Here();
    c.Op(Q_CALL, 0)
        .Op(Q_GETRETURN, Vol(4))
        .Op(Q_ADDI, Vol(8), Vol(8), Vol(4))
        .Op(Q_RETURNVALUE, Vol(8));
    c.Function("QuietOuter", 4)
        .Op(Q_LOADI, Vol(0), 0, 4)
        .Op(Q_NATIVEPARAM, Vol(0))
        .Op(Q_NATIVECALL, 3)
        .Op(Q_RETURN);
    c.c->quads[callAt].SetA(0); // Inner again, with Outer's own pending parameter
    Load(p);
    InstallNatives({{3, &ReenteringNative}});
    gReentered = vm.get();
    ASSERT_TRUE(vm->BindClass("Reenter"));
    ASSERT_TRUE(vm->Call("Outer"));
    EXPECT_EQ(gInnerResult, 42);
    // Native answer 121, plus Inner(5) = 10 through the script call after it.
    EXPECT_EQ(Result(), 131);
    EXPECT_EQ(vm->CallDepth(), 0);
    // An outer call without a value leaves the result as before it, not the inner one's.
    ASSERT_TRUE(vm->Call("QuietOuter"));
    EXPECT_EQ(gInnerResult, 8);
    EXPECT_EQ(Result(), 131);
}

// Moves the machine's object variables to larger memory of their own.
int32_t GrowingNative(const NativeArgumentBlock&)
{
    // Keeps the contents, so the 5 and 6 stored before the call are still there while the block
    // itself may lie elsewhere.
    gReentered->ObjectVariables().Resize(0x3000, true);
    return 0;
}

// The cells a run reads and writes after a native are those of the block as the native left
// it, however far it moved.
TEST_F(MachineTest, VariablesMovedByANativeAreUsedWhereTheyNowLie)
{
    ProgramBuilder p;
    // The variables take 0x2000 bytes, and the code uses cells near both ends of them.
    ClassBuilder& c = p.Class("Grow", 0x2000);
    // After the native, 5 + 6 = 11 goes to the first cell and 11 + 100 = 111 to the far one.
    // Addresses worked out before the native would read and write the old memory, and the values
    // checked below would be missing from the new block.
    c.Function("Run", 4)
        .Op(Q_LOADI, Obj(0), 0, 5)
        .Op(Q_LOADI, Obj(0x1FF0), 0, 6)
        .Op(Q_NATIVECALL, 4)
        .Op(Q_ADDI, Obj(0), Obj(0), Obj(0x1FF0))
        .Op(Q_LOADI, Vol(0), 0, 100)
        .Op(Q_ADDI, Obj(0x1FF0), Obj(0), Vol(0))
        .Op(Q_RETURNVALUE, Obj(0x1FF0));
    Load(p);
    InstallNatives({{4, &GrowingNative}});
    gReentered = vm.get();
    ASSERT_TRUE(vm->BindClass("Grow"));
    ASSERT_TRUE(vm->Call("Run"));
    EXPECT_EQ(Result(), 111);
    EXPECT_EQ(Variable(0), 11);
    EXPECT_EQ(Variable(0x1FF0), 111);
}

SCSerialize* gClearedProgram = nullptr;

int32_t ClearingNative(const NativeArgumentBlock&)
{
    // Frees the class whose code is being run, so when the native returns the machine must notice
    // this before it fetches another quad.
    gClearedProgram->Clear();
    return 0;
}

TEST_F(MachineTest, ProgramEmptiedWhileBoundNeverRunsFreedCode)
{
    ProgramBuilder p;
    ClassBuilder& c = p.Class("Gone", 4);
    c.Function("F").Op(Q_LOADI, Obj(0), 0, 8).Op(Q_RETURNVALUE, Obj(0));
    // The 9 is a marker: it would be the result if the run went on after the program was emptied.
    // The machine is new and has returned nothing yet, so the test expects 0.
    c.Function("ClearDuringNative")
        .Op(Q_NATIVECALL, 0)
        .Op(Q_LOADI, Obj(0), 0, 9)
        .Op(Q_RETURNVALUE, Obj(0));
    Load(p);
    InstallNatives({{0, &ClearingNative}});
    gClearedProgram = &program;
    ASSERT_TRUE(vm->BindClass("Gone"));
    ASSERT_TRUE(vm->Call("ClearDuringNative"));
    EXPECT_EQ(vm->CallDepth(), 0);
    EXPECT_EQ(Result(), 0);
    // The class is gone: the machine unbinds itself instead of calling into freed code.
    EXPECT_FALSE(vm->Call("F"));
    EXPECT_EQ(vm->GetState(), VMCore::Unbound);
    EXPECT_EQ(vm->GetBoundClass(), nullptr);
    // A new program binds again.
    ASSERT_GT(LoadBytes(program, p.Write()), 0);
    // The program was reloaded with LoadBytes, not Load, which would have replaced the machine;
    // this is the same one that unbound itself.
    ASSERT_TRUE(vm->BindClass("Gone"));
    ASSERT_TRUE(vm->Call("F"));
    EXPECT_EQ(Result(), 8);
}

TEST_F(MachineTest, DebugProgramRunsTheSameWithItsTrace)
{
    ProgramBuilder p;
    ClassBuilder& c = p.Class("Traced", 4);
    // The test writes no such file, so the trace has to cope without source text.
    c.c->fileName = "traced_missing_source.txt";
    c.Function("F", 4)
        .Op(Q_LOADI, Vol(0), 0, 6)
        .Op(Q_MULI, Vol(0), Vol(0), Vol(0))
        .Op(Q_RETURNVALUE, Vol(0));
    // One line number for each quad, counting the one that opens the function. The last is far
    // beyond the others, so a trace that looks up its source line must not assume it exists.
    c.c->quadLines = {1, 1, 2, 7000};
    // Writes the program with its debug data, which the flag checked next confirms was loaded.
    Load(p, true);
    ASSERT_TRUE(program.DebugFlag());
    ASSERT_TRUE(vm->BindClass("Traced"));
    ASSERT_TRUE(vm->Call("F"));
    EXPECT_EQ(Result(), 36);
}

} // namespace
