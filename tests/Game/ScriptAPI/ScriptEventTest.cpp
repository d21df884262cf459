// Script events raised by the game's scripted objects: arguments in order, element handles,
// unscripted objects, the current script element and natives that raise events themselves.
#include <gtest/gtest.h>

#include <memory>

#include "Elements/MWElement.h"
#include "ScriptAPI/CurrentScriptElement.h"
#include "ScriptAPI/IActorNPCScript.h"
#include "ScriptAPI/IElementTargetScript.h"
#include "ScriptAPI/IEngineScript.h"
#include "ScriptAPI/IWaypointScript.h"
#include "ScriptAPI/IZoneScript.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "ScriptCompiler/VirtualMachineLIB/VCSimpleVirtualMachine.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/ScriptTestSupport.h"
#include "support/TestElement.h"

using namespace scripttest;

namespace {

// Natives of this test: 0 answers the current script element, 1 raises "ActionChange" on it.
constexpr uint32_t kThisElement = 0;
// These constants serve twice, as positions in the table filled by SetUp and as operands of
// Q_NATIVECALL in the test program, so both uses must change together.
constexpr uint32_t kRaiseOnThisElement = 1;

// Shaped like the game's scripted objects: element, event interface and machine in one.
class TestWorld : public IEngineScript, public VMCoreCustom {
public:
    // Bind looks the class up in the loaded program, so LoadLevel has to run before an object of
    // these classes is made.
    TestWorld()
    {
        Bind("StartUp");
        script = this; // stored whatever the bind answered
    }
};

class TestNPC : public TestElement, public IActorNPCScript, public VMCoreCustom {
public:
    explicit TestNPC(const char* className)
    {
        // The flag records whether the class was found. HasScript reads false for an unknown name,
        // although script is set in either case.
        SetScriptFlag(Bind(className));
        script = this;
    }
    // How the NPC raises its events: only when scripted, with itself as the current element.
    int32_t FilterEvent(int32_t parameter, int32_t code)
    {
        // Tested before the scope opens, so an unscripted NPC leaves the current element
        // untouched.
        if (!HasScript()) return 0;
        // A named local, so that it lives until the event has returned and then puts the previous
        // element back.
        CurrentScriptElement::Scope scope(this);
        return RaiseFilterEvent(parameter, code);
    }
    // Can run nested inside FilterEvent, through the native. The inner scope then restores this
    // same NPC, and the outer one restores whatever was current before.
    int32_t ActionChange(int32_t action, int32_t last)
    {
        if (!HasScript()) return 0;
        CurrentScriptElement::Scope scope(this);
        return RaiseActionChange(action, last);
    }
};

class TestZone : public IZoneScript, public VMCoreCustom {
public:
    TestZone()
    {
        Bind("Zone");
        script = this;
    }
    int32_t Enter(const MWElement* actor)
    {
        // The zone is not an element itself, so the entering actor becomes the current one.
        CurrentScriptElement::Scope scope(actor);
        return RaiseEnterZone(actor);
    }
};

class TestTarget : public TestElement, public IElementTargetScript, public VMCoreCustom {
public:
    TestTarget()
    {
        Bind("Target");
        script = this;
    }
};

class TestWaypoint : public IWaypointScript, public VMCoreCustom {
public:
    TestWaypoint()
    {
        Bind("Waypoint");
        script = this;
    }
};

// Carries the nested event's answer out to the test, since the native returns a fixed number of
// its own to the script.
int32_t gInnerResult = 0;

int32_t ThisElementNative(const NativeArgumentBlock&)
{
    return static_cast<int32_t>(CurrentScriptElement::Get());
}

int32_t RaiseOnThisElementNative(const NativeArgumentBlock& arguments)
{
    // The current element can be missing or of another type; the cast then gives null and the
    // script receives -1.
    auto* npc = dynamic_cast<TestNPC*>(CurrentScriptElement::GetElement());
    if (npc == nullptr) return -1;
    gInnerResult = npc->ActionChange(arguments.Cell(0), 0);
    // Differs from any inner answer the test expects, so a script that received the nested result
    // by mistake would show.
    return 1000;
}

// Returns the cell at offset n of the parameters.
void ReturnParam(ClassBuilder& c, const char* name, uint32_t offset)
{
    // Offsets count bytes and each argument takes 4, so the second argument is at offset 4. The 4
    // given to Function is room for the single local, Vol(0).
    c.Function(name, 4).Op(Q_GETPARAM, Vol(0), 0, offset).Op(Q_RETURNVALUE, Vol(0));
}

// Without StartUp the program still holds the other classes, so only the level object fails to
// bind.
ProgramBuilder LevelScript(bool withStartUp)
{
    ProgramBuilder p;
    if (withStartUp) {
        // The 4 is the size of the object's variables: one cell, Obj(0), which lasts from one
        // event to the next while Vol cells belong to a single call.
        ClassBuilder& s = p.Class("StartUp", 4);
        // Initialize stores its argument + 1; Briefing answers it; HourGlass counts its calls.
        s.Function("Initialize", 4)
            .Op(Q_GETPARAM, Vol(0), 0, 0)
            .Op(Q_LOADI, Obj(0), 0, 1)
            .Op(Q_ADDI, Obj(0), Obj(0), Vol(0))
            .Op(Q_RETURN);
        s.Function("Briefing").Op(Q_RETURNVALUE, Obj(0));
        // HourGlass answers its argument unchanged, so RaiseHourGlass(7) gives 7.
        ReturnParam(s, "HourGlass", 0);
        // CheckVictoryCondition: won (1) when the period is 3, else 0.
        s.Function("CheckVictoryCondition", 8)
            .Op(Q_GETPARAM, Vol(0), 0, 0)
            .Op(Q_LOADI, Vol(4), 0, 3)
            .Op(Q_EQI, Vol(0), Vol(0), Vol(4))
            .Op(Q_RETURNVALUE, Vol(0));
    }
    // The object's single cell, Obj(0), is the counter that ActionChange raises by 1.
    ClassBuilder& npc = p.Class("Guard", 4);
    // AIStateChange answers a*10000 + b*100 + c, so the order shows.
    npc.Function("AIStateChange", 16)
        .Op(Q_GETPARAM, Vol(0), 0, 0)
        .Op(Q_GETPARAM, Vol(4), 0, 4)
        .Op(Q_GETPARAM, Vol(8), 0, 8)
        .Op(Q_LOADI, Vol(12), 0, 100)
        .Op(Q_MULI, Vol(0), Vol(0), Vol(12))
        .Op(Q_ADDI, Vol(0), Vol(0), Vol(4))
        .Op(Q_MULI, Vol(0), Vol(0), Vol(12))
        .Op(Q_ADDI, Vol(0), Vol(0), Vol(8))
        .Op(Q_RETURNVALUE, Vol(0));
    // FilterEvent raises ActionChange on itself through a native, then answers the native's
    // answer plus the current element seen after it.
    npc.Function("FilterEvent", 8)
        .Op(Q_GETPARAM, Vol(0), 0, 4)
        .Op(Q_NATIVEPARAM, Vol(0))
        .Op(Q_NATIVECALL, kRaiseOnThisElement)
        .Op(Q_NATIVEGETRETURN, Vol(0))
        .Op(Q_NATIVECALL, kThisElement)
        .Op(Q_NATIVEGETRETURN, Vol(4))
        .Op(Q_ADDI, Vol(0), Vol(0), Vol(4))
        .Op(Q_RETURNVALUE, Vol(0));
    // ActionChange answers its first argument times 2 and counts its calls in the object.
    npc.Function("ActionChange", 8)
        .Op(Q_GETPARAM, Vol(0), 0, 0)
        .Op(Q_ADDI, Vol(0), Vol(0), Vol(0))
        .Op(Q_LOADI, Vol(4), 0, 1)
        .Op(Q_ADDI, Obj(0), Obj(0), Vol(4))
        .Op(Q_RETURNVALUE, Vol(0));
    ClassBuilder& zone = p.Class("Zone", 4);
    // Subtracts the argument from the current element's handle; a result other than 0 means that
    // the two differ.
    zone.Function("EnterZone", 8)
        .Op(Q_NATIVECALL, kThisElement)
        .Op(Q_NATIVEGETRETURN, Vol(0))
        .Op(Q_GETPARAM, Vol(4), 0, 0)
        .Op(Q_SUBI, Vol(0), Vol(0), Vol(4))
        .Op(Q_RETURNVALUE, Vol(0));
    ReturnParam(zone, "ExitZone", 0);
    ClassBuilder& target = p.Class("Target", 4);
    for (const char* name :
         {"Blasted", "ReallyBlasted", "Gazed", "Hit", "Shooted", "Stabbed", "Dagger", "Clicked"})
        ReturnParam(target, name, 0);
    ClassBuilder& waypoint = p.Class("Waypoint", 4);
    // Takes no argument, so a fixed 77 shows that the function ran and that its answer came back.
    waypoint.Function("Initialize", 4).Op(Q_LOADI, Vol(0), 0, 77).Op(Q_RETURNVALUE, Vol(0));
    ReturnParam(waypoint, "ReachPoint", 0);
    return p;
}

class ScriptEventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared first, so that the level file is searched for only in the path added next.
        ClearSearchPaths();
        AddSearchPath("");
        // The binder is registered here but runs later, when the first scripted object makes the
        // native table.
        VMCoreCustom::SetNativeBinder([](ScriptNative* table, int32_t) {
            table[kThisElement] = &ThisElementNative;
            table[kRaiseOnThisElement] = &RaiseOnThisElementNative;
        });
        // The current element is shared by all tests, so one left over from an earlier test must
        // not leak in.
        CurrentScriptElement::Set(0);
    }
    void TearDown() override
    {
        // The machine is shut down while the binder and the search paths are still in place.
        VCSimpleVirtualMachine::Shutdown();
        VMCoreCustom::SetNativeBinder(nullptr);
        ClearSearchPaths();
    }
    // The assertions need a function returning void, and a failure leaves only this helper, not
    // the calling test.
    static void LoadLevel(bool withStartUp)
    {
        // Both variants write the same file, so each call replaces the program of the one before.
        // Initialize takes the name without its extension.
        ASSERT_TRUE(SCBWriter::SaveFile("event_level.scb", LevelScript(withStartUp).Write()));
        ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("event_level"));
    }
};

TEST_F(ScriptEventTest, LevelScriptEventsPassTheirArgumentsAndAnswer)
{
    LoadLevel(true);
    TestWorld world;
    EXPECT_EQ(world.RaiseInitialize(41), 0); // ends with a plain return: no value
    // Initialize stored 41 + 1 in the object, and a separate event reads it back.
    EXPECT_EQ(world.RaiseBriefing(), 42);
    EXPECT_EQ(world.RaiseHourGlass(7), 7);
    EXPECT_EQ(world.RaiseCheckVictoryCondition(3), IEngineScript::kMissionWon);
    EXPECT_EQ(world.RaiseCheckVictoryCondition(6), 0);
}

TEST_F(ScriptEventTest, LevelWithoutStartUpRunsNothingAndAnswersZero)
{
    LoadLevel(false);
    TestWorld world;
    EXPECT_FALSE(world.IsBound());
    EXPECT_EQ(world.script, &world);
    // A stale result of an earlier call never passes for an answer.
    EXPECT_EQ(world.RaiseCheckVictoryCondition(3), 0);
    EXPECT_EQ(world.RaiseBriefing(), 0);
    EXPECT_EQ(world.RaiseHourGlass(1), 0);
    // Arguments of an event that never runs must not stay on the stack, where the next call would
    // take them for its own.
    EXPECT_EQ(world.PendingParamBytes(), 0);
}

TEST_F(ScriptEventTest, UnscriptedNPCRaisesNothing)
{
    LoadLevel(true);
    TestNPC lost("NoSuchClass");
    EXPECT_FALSE(lost.HasScript());
    EXPECT_EQ(lost.FilterEvent(0, 99), 0);
    EXPECT_EQ(lost.ActionChange(4, 0), 0);
    EXPECT_EQ(lost.ObjectVariables().Size(), 0);
    // Still the 0 from SetUp, since both events returned before opening a scope.
    EXPECT_EQ(CurrentScriptElement::Get(), 0u);
}

TEST_F(ScriptEventTest, ArgumentsArePushedInOrderAndStatesOutsideTheRangeAreZero)
{
    LoadLevel(true);
    TestNPC guard("Guard");
    ASSERT_TRUE(guard.HasScript());
    struct Case {
        int32_t state, recorded, value, expected;
    };
    // With 3, 7 and 9 the script computes (3 * 100 + 7) * 100 + 9 = 30709. States 0 to 11 pass
    // unchanged, so 11 gives 110001, while 12, -1 and 99 become 0: 12, 5, 2 gives 502 and 2, 99, 4
    // gives 20004. The third argument is a plain value.
    for (const Case& c : {Case{3, 7, 9, 30709}, Case{11, 0, 1, 110001}, Case{12, 5, 2, 502},
                          Case{-1, 11, 0, 1100}, Case{2, 99, 4, 20004}})
        EXPECT_EQ(guard.RaiseAIStateChange(c.state, c.recorded, c.value), c.expected)
            << c.state << " " << c.recorded;
}

TEST_F(ScriptEventTest, ElementArgumentsAreHandles)
{
    LoadLevel(true);
    TestTarget target;
    TestElement someone;
    // Events answer an int32_t, so the unsigned handle is converted once for the comparisons.
    const int32_t handle = static_cast<int32_t>(someone.GetHandle());
    ASSERT_NE(handle, 0);
    EXPECT_EQ(MWElement::FromHandle(someone.GetHandle()), &someone);
    EXPECT_EQ(target.RaiseBlasted(&someone), handle);
    EXPECT_EQ(target.RaiseReallyBlasted(&someone), handle);
    // A null element is passed to the script as handle 0, which is why a real handle must never be
    // 0.
    EXPECT_EQ(target.RaiseGazed(nullptr), 0);
    EXPECT_EQ(target.RaiseHit(45), 45);
    EXPECT_EQ(target.RaiseShooted(47), 47);
    EXPECT_EQ(target.RaiseStabbed(48), 48);
    EXPECT_EQ(target.RaiseDagger(49), 49);
    EXPECT_EQ(target.RaiseClicked(172), 172);
    TestWaypoint waypoint;
    EXPECT_EQ(waypoint.RaiseInitialize(), 77);
    EXPECT_EQ(waypoint.RaiseReachPoint(&someone), handle);
    TestZone zone;
    EXPECT_EQ(zone.RaiseExitZone(&someone), handle);
    // A released handle no longer finds its element.
    auto gone = std::make_unique<TestElement>();
    // Read before the reset, because the element cannot be asked afterwards.
    const uint32_t goneHandle = gone->GetHandle();
    gone.reset();
    EXPECT_EQ(MWElement::FromHandle(goneHandle), nullptr);
    EXPECT_EQ(MWElement::FromHandle(0), nullptr);
}

TEST_F(ScriptEventTest, CurrentScriptElementIsSetForTheEventAndRestoredAfterIt)
{
    LoadLevel(true);
    TestZone zone;
    TestElement actor, outside;
    // An element other than 0 is made current first, so that restoring it can be told apart from
    // merely clearing it.
    CurrentScriptElement::Set(outside.GetHandle());
    // EnterZone answers the current element seen by the script minus its argument: 0 when
    // the entering actor was current.
    EXPECT_EQ(zone.Enter(&actor), 0);
    EXPECT_EQ(CurrentScriptElement::Get(), outside.GetHandle());
    EXPECT_EQ(CurrentScriptElement::GetElement(), &outside);
}

TEST_F(ScriptEventTest, EventRaisedOnTheCurrentElementFromANativeKeepsBothResults)
{
    LoadLevel(true);
    TestNPC guard("Guard");
    TestElement outside;
    CurrentScriptElement::Set(outside.GetHandle());
    gInnerResult = 0;
    // FilterEvent(_, 21): the native raises ActionChange(21) on the guard (inner answer 42),
    // answers 1000; then ThisElement is still the guard.
    EXPECT_EQ(guard.FilterEvent(0, 21), 1000 + static_cast<int32_t>(guard.GetHandle()));
    EXPECT_EQ(gInnerResult, 42);
    int32_t calls;
    // The variables are raw bytes, so the counter is copied out and not read through a cast
    // pointer.
    std::memcpy(&calls, guard.ObjectVariables().At(0), 4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(guard.CallDepth(), 0);
    EXPECT_EQ(CurrentScriptElement::Get(), outside.GetHandle());
}

TEST_F(ScriptEventTest, TwoMissionsBuildAndFreeTheNativeTableEachTime)
{
    for (int mission = 0; mission < 2; ++mission) {
        LoadLevel(true);
        // Loading a level does not make the table; the first scripted object does.
        EXPECT_EQ(VMCore::NativeFunctionTable, nullptr);
        auto world = std::make_unique<TestWorld>();
        EXPECT_EQ(VMCore::NativeFunctionTable[kThisElement], &ThisElementNative);
        auto guard = std::make_unique<TestNPC>("Guard");
        auto zone = std::make_unique<TestZone>();
        // World, guard and zone each count as one instance, and the table lives as long as the
        // count is above 0.
        EXPECT_EQ(VMCore::InstanceCount(), 3);
        EXPECT_EQ(world->RaiseHourGlass(mission), mission);
        VCSimpleVirtualMachine::Shutdown();
        // Objects may outlive the machine: after the shutdown their events run nothing and answer
        // 0.
        EXPECT_EQ(world->RaiseHourGlass(5), 0);
        EXPECT_EQ(guard->FilterEvent(0, 1), 0);
        guard.reset();
        zone.reset();
        // The world is still alive, so the table is too; destroying this last object frees it, and
        // the second round has to build it anew.
        EXPECT_NE(VMCore::NativeFunctionTable, nullptr);
        world.reset();
        EXPECT_EQ(VMCore::NativeFunctionTable, nullptr);
        EXPECT_EQ(VMCore::InstanceCount(), 0);
    }
}

} // namespace
