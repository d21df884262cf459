// Hosting a mission's script: loading and emptying the shared program, binding machines by
// class name, and the native table that the first machine builds and the last one frees.
#include <gtest/gtest.h>

#include <memory>

#include "ScriptAPI/VMCoreCustom.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/ScriptTestSupport.h"

using namespace scripttest;

namespace {

// Builds a small script program, saves it as an .scb file and runs it on VMCoreCustom machines. A
// test loads the program with Initialize, constructs a machine, binds it to a class, pushes
// parameters, calls a function by name and reads the result. The program, the native table, the
// machine count and the native binder are static, so TearDown shuts the program down and removes
// the binder. Several tests let a machine outlive the program it was bound to, which must make its
// calls fail.
class HostingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearSearchPaths();
        AddSearchPath("");
        ProgramBuilder p;
        ClassBuilder& c = p.Class("StartUp", 4);
        // Adds the parameter to the object's cell 0 and returns the sum. The result therefore
        // shows whether the object's data lasts from one call to the next.
        c.Function("Initialize", 4)
            .Op(Q_GETPARAM, Vol(0), 0, 0)
            .Op(Q_ADDI, Obj(0), Obj(0), Vol(0))
            .Op(Q_RETURNVALUE, Obj(0));
        // Hands the object's cell 0 to the native in slot 12 and returns what that native gives
        // back, so a test can choose the argument by calling Initialize first.
        c.Function("CallNative", 4)
            .Op(Q_NATIVEPARAM, Obj(0))
            .Op(Q_NATIVECALL, 12)
            .Op(Q_NATIVEGETRETURN, Vol(0))
            .Op(Q_RETURNVALUE, Vol(0));
        ASSERT_TRUE(SCBWriter::SaveFile("hosting_level.scb", p.Write()));
    }
    void TearDown() override
    {
        VCSimpleVirtualMachine::Shutdown();
        VMCoreCustom::SetNativeBinder(nullptr);
        ClearSearchPaths();
    }
    // Use only after a Call that succeeded: r has no starting value and relies on GetResult to
    // fill it.
    static int32_t Result(VMCore& vm)
    {
        int32_t r;
        vm.GetResult(&r);
        return r;
    }
};

TEST_F(HostingTest, InitializeLoadsTheMissionProgramThroughTheSearchPaths)
{
    // The name is given without its extension; the file saved by SetUp is hosting_level.scb.
    EXPECT_TRUE(VCSimpleVirtualMachine::Initialize("hosting_level"));
    EXPECT_TRUE(VCSimpleVirtualMachine::IsLoaded());
    EXPECT_NE(VCSimpleVirtualMachine::Program().FindClass("StartUp"), nullptr);
    // A second mission's file replaces the first; a missing one leaves an empty program.
    EXPECT_FALSE(VCSimpleVirtualMachine::Initialize("no_such_level"));
    EXPECT_FALSE(VCSimpleVirtualMachine::IsLoaded());
    EXPECT_EQ(VCSimpleVirtualMachine::Program().ClassCount(), 0);
    EXPECT_TRUE(VCSimpleVirtualMachine::Shutdown());
}

TEST_F(HostingTest, BindByClassNameAndCallByFunctionName)
{
    ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("hosting_level"));
    VMCoreCustom vm;
    EXPECT_FALSE(vm.IsBound());
    ASSERT_TRUE(vm.Bind("StartUp"));
    EXPECT_TRUE(vm.IsBound());
    // The object starts at 0, so the calls return 5 and then 5 + 7 = 12. Were the cell reset at
    // each call, the last result would be 7.
    for (int32_t step : {5, 7}) {
        vm.PushParam(&step, 4);
        ASSERT_TRUE(vm.Call("Initialize"));
    }
    EXPECT_EQ(Result(vm), 12);

    VMCoreCustom unscripted;
    // Differs from the real class only in the case of one letter, so the lookup has to be
    // case-sensitive.
    EXPECT_FALSE(unscripted.Bind("Startup"));
    EXPECT_FALSE(unscripted.IsBound());
    EXPECT_EQ(unscripted.GetState(), VMCore::Unbound);
    EXPECT_FALSE(unscripted.Call("Initialize"));
}

TEST_F(HostingTest, NativeTableIsBuiltByTheFirstMachineAndFreedByTheLastTwice)
{
    // The second round shows that the table can be built again after the last machine of the first
    // round freed it.
    for (int mission = 0; mission < 2; ++mission) {
        ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("hosting_level"));
        EXPECT_EQ(VMCore::NativeFunctionTable, nullptr);
        EXPECT_EQ(VMCore::InstanceCount(), 0);
        auto first = std::make_unique<VMCoreCustom>();
        // Kept to check that the second machine shares this table and does not build another.
        ScriptNative* table = VMCore::NativeFunctionTable;
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(VMCore::InstanceCount(), 1);
        // Calling AddInstance again (as a scripted object's constructor may) counts nothing.
        EXPECT_TRUE(first->AddInstance());
        EXPECT_EQ(VMCore::InstanceCount(), 1);
        auto second = std::make_unique<VMCoreCustom>();
        EXPECT_EQ(VMCore::NativeFunctionTable, table);
        EXPECT_EQ(VMCore::InstanceCount(), 2);
        // Every slot holds its native's stub, in slot order.
        ScriptNative bound[VMCore::kNativeSlotCount];
        VMCoreCustom::BindNatives(bound, VMCore::kNativeSlotCount);
        for (int32_t slot = 0; slot < VMCore::kNativeSlotCount; ++slot)
            EXPECT_EQ(table[slot], bound[slot]) << slot;
        ASSERT_TRUE(second->Bind("StartUp"));
        ASSERT_TRUE(second->Call("CallNative"));
        EXPECT_EQ(Result(*second), 0);
        // The end of the mission: the program is emptied first, then the machines go.
        VCSimpleVirtualMachine::Shutdown();
        EXPECT_FALSE(second->Call("CallNative"));
        first.reset();
        // One machine is still alive here, so the table must stay although the program is already
        // gone.
        EXPECT_NE(VMCore::NativeFunctionTable, nullptr);
        second.reset();
        EXPECT_EQ(VMCore::NativeFunctionTable, nullptr);
        EXPECT_EQ(VMCore::InstanceCount(), 0);
    }
}

int32_t TwiceTheFirstCell(const NativeArgumentBlock& arguments) { return 2 * arguments.Cell(0); }

TEST_F(HostingTest, InstalledBinderFillsTheTable)
{
    // Installed before the machine is constructed, because the first machine builds the table.
    // Only slot 12, the one CallNative uses, is replaced.
    VMCoreCustom::SetNativeBinder([](ScriptNative* table, int32_t slots) {
        ASSERT_EQ(slots, VMCore::kNativeSlotCount);
        table[12] = &TwiceTheFirstCell;
    });
    ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("hosting_level"));
    VMCoreCustom vm;
    ASSERT_TRUE(vm.Bind("StartUp"));
    const int32_t seven = 7;
    vm.PushParam(&seven, 4);
    // Leaves 7 in the object's cell 0; CallNative then passes it to the native, which returns 2 *
    // 7 = 14.
    ASSERT_TRUE(vm.Call("Initialize"));
    ASSERT_TRUE(vm.Call("CallNative"));
    EXPECT_EQ(Result(vm), 14);
    ScriptNative bound[VMCore::kNativeSlotCount];
    VMCoreCustom::BindNatives(bound, VMCore::kNativeSlotCount);
    // A slot the binder did not touch keeps its usual stub.
    EXPECT_EQ(VMCore::NativeFunctionTable[11], bound[11]);
}

TEST_F(HostingTest, ShutdownWhileBoundUnbindsInsteadOfRunningFreedCode)
{
    ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("hosting_level"));
    VMCoreCustom vm;
    ASSERT_TRUE(vm.Bind("StartUp"));
    VCSimpleVirtualMachine::Shutdown();
    const int32_t one = 1;
    vm.PushParam(&one, 4);
    EXPECT_FALSE(vm.Call("Initialize"));
    EXPECT_EQ(vm.GetBoundClass(), nullptr);
    // The refused call must also discard the four bytes pushed for it, or they would still be
    // queued when the machine is bound again.
    EXPECT_EQ(vm.PendingParamBytes(), 0);
    // The next mission's program binds the same machine again.
    ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("hosting_level"));
    ASSERT_TRUE(vm.Bind("StartUp"));
    vm.PushParam(&one, 4);
    ASSERT_TRUE(vm.Call("Initialize"));
    // A result of 1 means the newly bound object started from 0 and took only the parameter pushed
    // after the bind.
    EXPECT_EQ(Result(vm), 1);
}

} // namespace

namespace {

TEST_F(HostingTest, RefusedFileLeavesAnEmptyProgramThatRunsNothing)
{
    ProgramBuilder p;
    // The jump goes to 99 in a function of two instructions. Saving such a program succeeds; it is
    // Initialize that refuses it.
    p.Class("StartUp", 4).Function("Initialize").Op(Q_GOTO, 99).Op(Q_RETURN);
    ASSERT_TRUE(SCBWriter::SaveFile("hostile_level.scb", p.Write()));
    EXPECT_FALSE(VCSimpleVirtualMachine::Initialize("hostile_level"));
    EXPECT_FALSE(VCSimpleVirtualMachine::IsLoaded());
    VMCoreCustom vm;
    // The file does name this class, so a failed bind shows that nothing of the refused program
    // was kept.
    EXPECT_FALSE(vm.Bind("StartUp"));
    EXPECT_FALSE(vm.Call("Initialize"));
}

} // namespace
