// The lookup natives and the argument checks every native shares, on a fresh world: the script
// actor table and the mobiles after it, kind tests and their reports, locations, distances,
// global variables, script strings, and handles of destroyed elements and locations.
#include "ScriptAPI/MWScriptLookup.h"

#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Posse/MWHollis.h"
#include "ScriptAPI/CurrentScriptElement.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptStringTable.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "Sound/MWSoundSource.h"
#include "World/MWLineScript.h"
#include "World/MWPointScript.h"
#include "support/ReportCollector.h"
#include "support/ScriptTestSupport.h"
#include "support/World/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace enginetest;
namespace SN = ScriptNatives;

// Gives each test a fresh engine and collects the reports the natives make. The engine's lists
// hold plain pointers, while the fixture owns the elements and mobiles behind them, and some tests
// add locations or a posse member that live on their own stack. That split is why tearing down has
// a fixed order.
class ScriptLookupTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        world = &MakeEngine();
        // Only the natives' reports count.
        reports.Clear();
    }
    // The world's pointers are dropped before the base tears down, because locations and posse
    // members local to a test are already gone by now. The elements and mobiles owned here are
    // freed last, when the base has finished.
    void TearDown() override
    {
        world->mobileList.clear();
        world->grid.GetScriptObjectTable().clear();
        world->hollis = nullptr;
        EngineFixture::TearDown();
        elements.clear();
        mobiles.clear();
    }

    // A registered element of that kind.
    TestElement& Registered(uint32_t kind)
    {
        // Held through a unique_ptr, so the returned reference stays valid when later calls make
        // the vector grow.
        elements.push_back(std::make_unique<TestElement>());
        // The kind is set before registering, so the element enters the table as what it is meant
        // to be.
        elements.back()->kind = kind;
        RegisterScriptActor(elements.back().get());
        return *elements.back();
    }
    // A mobile goes into the world's mobile list and not into the script actor table, which is why
    // the id and index natives treat it differently.
    MWElementMobile& Mobile()
    {
        mobiles.push_back(std::make_unique<MWElementMobile>());
        world->mobileList.push_back(mobiles.back().get());
        return *mobiles.back();
    }

    // Not owned; it refers to the engine that MakeEngine returned in SetUp.
    MWEngine* world = nullptr;
    std::vector<std::unique_ptr<TestElement>> elements;
    std::vector<std::unique_ptr<MWElementMobile>> mobiles;
    ReportCollector reports;
};

// Reports are compared as text, so the spelling here must match the native's letter for letter.
constexpr const char* kInvalidId = "Script Error: Trying to acces an invalid actor ID.";
constexpr const char* kInvalidTest = "Script Error: Trying to test an invalid actor element.";

TEST_F(ScriptLookupTest, HandlesResolveOnlyLivingObjects)
{
    // Outlives the block below, so that the handle can be tried after its object is destroyed.
    uint32_t gone = 0;
    {
        MWSoundSource source(7, 0);
        gone = source.GetHandle();
        EXPECT_NE(gone, 0u);
        EXPECT_EQ(MWSoundSource::FromHandle(gone), &source);
        // A copy is another source with a handle of its own.
        MWSoundSource copy = source;
        EXPECT_NE(copy.GetHandle(), gone);
        EXPECT_EQ(MWSoundSource::FromHandle(copy.GetHandle()), &copy);
    }
    // The handle is still a non-zero number, but its object is gone, so it resolves to null just
    // as 0 does.
    EXPECT_EQ(MWSoundSource::FromHandle(gone), nullptr);
    EXPECT_EQ(MWSoundSource::FromHandle(0), nullptr);
    MWSoundSource next(7, 0);
    // Built with the same arguments as the destroyed source, the new one still gets another
    // handle. An old handle therefore does not start to name a new object.
    EXPECT_NE(next.GetHandle(), gone);
    MWPointScript point;
    EXPECT_EQ(ResolveScriptLocation(point.GetHandle()), &point);
    EXPECT_EQ(ResolveScriptPoint(point.GetHandle()), &point);
    MWLineScript line;
    EXPECT_EQ(ResolveScriptLocation(line.GetHandle()), &line);
    // A line counts as a location but not as a point, so code that needs coordinates of a single
    // place must use the stricter resolver.
    EXPECT_EQ(ResolveScriptPoint(line.GetHandle()), nullptr);
    EXPECT_EQ(ResolveScriptLocation(0), nullptr);
}

TEST_F(ScriptLookupTest, ActorIdsCoverTheTableThenTheMobiles)
{
    TestElement& first = Registered(MWElementKind::kObject);
    TestElement& second = Registered(MWElementKind::kNPC);
    // Registering writes the table index into the element itself, counting from 0.
    EXPECT_EQ(first.reservedWord, 0);
    EXPECT_EQ(second.reservedWord, 1);
    EXPECT_EQ(SN::GetNumberOfActors(), 2);
    struct Case {
        bool withMobile;
        int32_t id;
        int expected; // 0 and 1 the table, 2 the mobile, -1 none
        bool reported;
    };
    // With two elements in the table, id 2 is the first mobile if there is one and an error if
    // not. -1 answers 0 without a report, whereas -2 is reported like any id past the end.
    const Case cases[] = {
        {false, -1, -1, false}, {false, 0, 0, false},         {false, 1, 1, false},
        {false, 2, -1, true},   {true, 2, 2, false},          {true, 3, -1, true},
        {true, -2, -1, true},   {true, 0x7FFFFFFF, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + (c.withMobile ? " with a mobile" : ""));
        // The list is cleared before the mobiles are destroyed, since it holds plain pointers to
        // them.
        world->mobileList.clear();
        mobiles.clear();
        if (c.withMobile) Mobile();
        reports.Clear();
        // The last branch indexes the mobiles and is reached just for an expected value of 2,
        // which occurs in the one case that creates a mobile.
        const MWElementHandle expected = c.expected < 0   ? 0
                                         : c.expected < 2 ? elements[c.expected]->GetHandle()
                                                          : mobiles[0]->GetHandle();
        EXPECT_EQ(SN::GetActorById(c.id), expected);
        EXPECT_EQ(reports.Count(kInvalidId), c.reported ? 1 : 0) << reports.Texts();
        // The count stays at 2 with a mobile present, so a script that loops up to this number
        // does not reach the mobiles.
        EXPECT_EQ(SN::GetNumberOfActors(), 2);
    }
}

TEST_F(ScriptLookupTest, ActorIndexIsTheStoredIdAndAMobileAnswers65535)
{
    Registered(MWElementKind::kObject);
    TestElement& npc = Registered(MWElementKind::kNPC);
    MWElementMobile& mobile = Mobile();
    EXPECT_EQ(SN::GetActorIndex(npc.GetHandle()), 1);
    // A mobile has no place in the table, but it is a valid element: it answers 65535 and makes no
    // report. A caller must not use that number as an id.
    EXPECT_EQ(SN::GetActorIndex(mobile.GetHandle()), 65535);
    EXPECT_EQ(reports.Reports().size(), 0u);
    TestElement unregistered;
    // The two handles fail for different reasons, one naming nothing and the other an existing
    // element that was never registered, yet both get -1 and the same report.
    for (MWElementHandle handle : {MWElementHandle{0}, unregistered.GetHandle()}) {
        reports.Clear();
        EXPECT_EQ(SN::GetActorIndex(handle), -1);
        EXPECT_EQ(reports.Count("Script Error: Trying to get index of invalid actor element."), 1);
        // Level 0 is the one used for script errors here; the text a script prints itself arrives
        // with level 1.
        EXPECT_EQ(reports.Reports()[0].level, 0);
        EXPECT_EQ(reports.Reports()[0].source, "..\\code\\Game\\MWScript");
    }
}

TEST_F(ScriptLookupTest, KindTestsAndWhichOfThemReport)
{
    const MWElementHandle npc = Registered(MWElementKind::kNPC).GetHandle();
    const MWElementHandle villain = Registered(MWElementKind::kVillain).GetHandle();
    const MWElementHandle horse = Registered(MWElementKind::kHorse).GetHandle();
    const MWElementHandle pc = Registered(MWElementKind::kBrannock).GetHandle();
    const MWElementHandle object = Registered(MWElementKind::kObject).GetHandle();
    const MWElementHandle mobile = Mobile().GetHandle();
    TestElement loose; // an effect in no list
    loose.kind = MWElementKind::kEffect;
    const MWElementHandle stray = loose.GetHandle();
    using Test = bool (*)(MWElementHandle);
    // Each row names a native, the element it is asked about, its answer and whether it also
    // reports. The last two are separate because false can mean either "another kind" or "not a
    // valid actor".
    struct Case {
        const char* name;
        Test test;
        MWElementHandle element;
        bool answer;
        bool reported;
    };
    // IsFX and IsPC answer quietly even for an element that is in no list, while IsNPC and IsActor
    // report the same stray. A registered element of the wrong kind gives a plain false. A villain
    // is an NPC but not a civilian, and a posse member is not an NPC.
    const Case cases[] = {
        {"IsFX of 0", SN::IsFX, 0, false, false},
        {"IsFX of a stray effect", SN::IsFX, stray, true, false},
        {"IsFX of an NPC", SN::IsFX, npc, false, false},
        {"IsPC of a stray", SN::IsPC, stray, false, false},
        {"IsPC of a member", SN::IsPC, pc, true, false},
        {"IsNPC of a stray", SN::IsNPC, stray, false, true},
        {"IsNPC of an NPC", SN::IsNPC, npc, true, false},
        {"IsNPC of a villain", SN::IsNPC, villain, true, false},
        {"IsNPC of a member", SN::IsNPC, pc, false, false},
        {"IsVillain of a villain", SN::IsVillain, villain, true, false},
        {"IsCivilian of a villain", SN::IsCivilian, villain, false, false},
        {"IsCivilian of an NPC", SN::IsCivilian, npc, true, false},
        {"IsAnimal of a horse", SN::IsAnimal, horse, true, false},
        {"IsActor of a horse", SN::IsActor, horse, true, false},
        {"IsObject of an object", SN::IsObject, object, true, false},
        {"IsObject of 0", SN::IsObject, 0, false, true},
        {"IsMobile of a mobile", SN::IsMobile, mobile, true, false},
        {"IsMobile of an object", SN::IsMobile, object, false, false},
        {"IsActor of a stray", SN::IsActor, stray, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.Clear();
        EXPECT_EQ(c.test(c.element), c.answer);
        EXPECT_EQ(reports.Count(kInvalidTest), c.reported ? 1 : 0) << reports.Texts();
    }
    EXPECT_TRUE(SN::IsSameElement(npc, npc));
    EXPECT_FALSE(SN::IsSameElement(npc, villain));
    EXPECT_TRUE(SN::Not(0));
    // Any set bit makes the value true, so -1 gives false like 1 would.
    EXPECT_FALSE(SN::Not(-1));
}

TEST_F(ScriptLookupTest, DestroyedElementIsRefusedThoughItsHandleStaysInTheTable)
{
    // Owned by the test and not by the fixture, so that it can be destroyed while its table entry
    // remains.
    auto doomed = std::make_unique<TestElement>();
    doomed->kind = MWElementKind::kNPC;
    RegisterScriptActor(doomed.get());
    const MWElementHandle handle = doomed->GetHandle();
    doomed.reset();
    // The table hands the stored handle out without asking whether its element still lives. A
    // handle from GetActorById is therefore no proof of a living actor; the natives that receive
    // it have to check.
    EXPECT_EQ(SN::GetActorById(0), handle);
    EXPECT_FALSE(SN::IsNPC(handle));
    EXPECT_FALSE(SN::IsFX(handle));
    EXPECT_EQ(SN::GetActorIndex(handle), -1);
    // One report from two kind tests: IsNPC complains about the dead handle and IsFX just answers
    // false.
    EXPECT_EQ(reports.Count(kInvalidTest), 1);
    // The handle resolves to null, and the check accepts null and reports it as an invalid actor
    // under the method name it was given.
    EXPECT_FALSE(CheckScriptNPC(MWElement::FromHandle(handle), "GetArmy"));
    EXPECT_EQ(reports.Count("Script Error in method GetArmy: Invalid actor."), 1);
}

TEST_F(ScriptLookupTest, CheckScriptNPCAndIntRangeReportInTheNativesWords)
{
    TestElement& horse = Registered(MWElementKind::kHorse);
    TestElement& npc = Registered(MWElementKind::kVillain);
    // A living actor of the wrong kind gets a different text from a missing one, so a script error
    // shows which of the two happened.
    EXPECT_FALSE(CheckScriptNPC(&horse, "JoinArmy"));
    EXPECT_EQ(reports.Count("Script Error in method JoinArmy: Actor must be NPC."), 1);
    EXPECT_TRUE(CheckScriptNPC(&npc, "JoinArmy"));
    struct Case {
        int32_t value, min, max;
        bool accepted;
        const char* report;
    };
    // A maximum below the minimum means that there is nothing to choose from, and this is reported
    // before the value matters. Otherwise both ends are allowed: 2 passes in 0 to 2, and 0 passes
    // in 0 to 0. A negative value is refused and printed as unsigned, so -1 reads 4294967295.
    const Case cases[] = {
        {5, 0, -1, false, "Script Error in method M: No possible integer value. (Empty list?)"},
        {3, 0, 2, false, "Script Error in method M: Integer is 3, must be between 0 and 2."},
        {-1, 0, 2, false,
         "Script Error in method M: Integer is 4294967295, must be between 0 and 2."},
        {2, 0, 2, true, nullptr},
        {0, 0, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        reports.Clear();
        EXPECT_EQ(CheckScriptIntRange(c.value, c.min, c.max, "M"), c.accepted);
        // A null report marks the accepted rows, where silence is part of what is checked.
        if (c.report != nullptr)
            EXPECT_EQ(reports.Count(c.report), 1) << reports.Texts();
        else
            EXPECT_EQ(reports.Reports().size(), 0u);
    }
}

TEST_F(ScriptLookupTest, PosseMembersAndTheirAbsence)
{
    // No posse member is in the world yet, so each getter answers 0 and reports in words of its
    // own.
    EXPECT_EQ(SN::GetTeague(), 0u);
    EXPECT_EQ(
        reports.Count("Script Error: Teague is not present in this level, you cannot get him"), 1);
    EXPECT_EQ(SN::GetLottie(), 0u);
    EXPECT_EQ(
        reports.Count("Script Error: Lottie is not present in this level, you cannot get her"), 1);
    EXPECT_EQ(SN::GetYelka(), 0u);
    EXPECT_EQ(reports.Count("Script Error: Yelka is not present in this level, you cannot get her"),
              1);
    MWHollis hollis;
    // The world now points at an object local to this test; TearDown sets the pointer back to null
    // before the engine goes. GetTeague answers with this element's handle.
    world->hollis = &hollis;
    // The reports about the absent members are dropped, so that the check for silence below covers
    // the second call alone.
    reports.Clear();
    EXPECT_EQ(SN::GetTeague(), hollis.GetHandle());
    EXPECT_EQ(reports.Reports().size(), 0u);
}

TEST_F(ScriptLookupTest, ThisElementIsTheCurrentScriptElement)
{
    TestElement& npc = Registered(MWElementKind::kNPC);
    EXPECT_EQ(SN::ThisElement(), 0u);
    {
        // The scope sets the current element for as long as it exists. Once the block ends, the
        // native answers 0 again, as it did before.
        CurrentScriptElement::Scope scope(&npc);
        EXPECT_EQ(SN::ThisElement(), npc.GetHandle());
    }
    EXPECT_EQ(SN::ThisElement(), 0u);
}

TEST_F(ScriptLookupTest, RandomIsMasked)
{
    for (int i = 0; i < 200; ++i) {
        // Both ends belong to the range: the argument 7 can itself be returned, so it is not an
        // exclusive limit. With 0 the answer can be nothing but 0.
        const int32_t value = SN::Random(7);
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 7);
        EXPECT_EQ(SN::Random(0), 0);
    }
}

TEST_F(ScriptLookupTest, LocationsByIdAndDistancesBetweenPoints)
{
    MWPointScript origin, threeFour, near, gone;
    origin.x = 10, origin.y = 20;
    // Offsets of 3 and 4 from the origin give a distance of exactly 5, so no rounding is involved.
    threeFour.x = 13, threeFour.y = 24;
    // 0.9 away from the origin: the distance is cut to 0 and not rounded up to 1.
    near.x = 10.9f, near.y = 20;
    MWLineScript line;
    auto& table = world->grid.GetScriptObjectTable();
    // The null entry in the middle tests that an index inside the table can still name no
    // location.
    table = {&origin, nullptr, &line};
    struct IdCase {
        int32_t id;
        MWLocationHandle expected;
        bool reported;
    };
    // -1 answers 0 quietly, as it does for actors, and -2 is reported. Ids are cut to 16 bits, so
    // 0x10000 becomes 0 and finds the origin. Index 1 is the null entry and index 3 lies just past
    // the end.
    const IdCase ids[] = {
        {-1, 0, false},
        {0, origin.GetHandle(), false},
        {2, line.GetHandle(), false},
        {1, 0, true},
        {3, 0, true},
        {0x10000, origin.GetHandle(), false},
        {-2, 0, true},
    };
    for (const IdCase& c : ids) {
        SCOPED_TRACE(c.id);
        reports.Clear();
        EXPECT_EQ(SN::GetLocationById(c.id), c.expected);
        EXPECT_EQ(reports.Count("Script Error: Trying to acces an invalid location ID."),
                  c.reported ? 1 : 0);
    }
    MWLocationHandle stale;
    {
        // Destroyed at the end of this block, which leaves a non-zero handle that no longer names
        // a point.
        MWPointScript destroyed;
        stale = destroyed.GetHandle();
    }
    struct DistanceCase {
        MWLocationHandle a, b;
        int32_t expected;
        const char* report;
    };
    // The report says which argument is at fault, and a line, a destroyed point and a zero handle
    // are all "no point". The answer 0 is also the valid distance of two close points, as the
    // third row shows, so a script cannot detect the failure from the number.
    const DistanceCase distances[] = {
        {origin.GetHandle(), threeFour.GetHandle(), 5, nullptr},
        {threeFour.GetHandle(), origin.GetHandle(), 5, nullptr},
        {origin.GetHandle(), near.GetHandle(), 0, nullptr},
        {line.GetHandle(), origin.GetHandle(), 0, "1st argument of GetDistance is no point"},
        {origin.GetHandle(), line.GetHandle(), 0, "2nd argument of GetDistance is no point"},
        {stale, origin.GetHandle(), 0, "1st argument of GetDistance is no point"},
        {origin.GetHandle(), 0, 0, "2nd argument of GetDistance is no point"},
    };
    for (const DistanceCase& c : distances) {
        reports.Clear();
        EXPECT_EQ(SN::GetDistance(c.a, c.b), c.expected);
        if (c.report != nullptr)
            EXPECT_EQ(reports.Count(std::string("Script Error: ") + c.report), 1);
        else
            EXPECT_EQ(reports.Reports().size(), 0u);
    }
    // Far-apart points saturate instead of overflowing.
    gone.x = 3e30f, gone.y = 0;
    // A distance of about 3e30 does not fit into 32 bits, and converting it directly would be
    // undefined; the answer is the largest signed value.
    EXPECT_EQ(SN::GetDistance(origin.GetHandle(), gone.GetHandle()), 0x7FFFFFFF);
}

TEST_F(ScriptLookupTest, GlobalVariablesGrowBySixteenAndRefuseOutsideTheArray)
{
    SN::InitGlobalVariable(40, 5);
    // Index 40 is past the end of the empty array, so the array grows to 40 + 16 = 56 entries, and
    // the new ones other than 40 hold 0.
    ASSERT_EQ(world->scriptGlobals.size(), 56u);
    for (size_t i = 0; i < 56; ++i) EXPECT_EQ(world->scriptGlobals[i], i == 40 ? 5 : 0) << i;
    EXPECT_EQ(world->scriptGlobalsChanged, 1);
    SN::InitGlobalVariable(10, 7);
    // Index 10 already exists, so the value is stored and the size stays.
    EXPECT_EQ(world->scriptGlobals.size(), 56u);
    // 55 is the last valid index after the growth; 56 in the table below is the first invalid one.
    // Setting a variable does not make the array grow, only initialising does.
    SN::SetGlobalVariable(55, -9);
    EXPECT_EQ(SN::GetGlobalVariable(55), -9);
    EXPECT_EQ(SN::GetGlobalVariable(10), 7);
    EXPECT_EQ(reports.Reports().size(), 0u);
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*call)();
    };
    // Growth ends at 65,536 entries: 65521 + 16 would be 65,537 and is refused, while 65520 + 16
    // fits exactly and is used after the loop.
    const Case refused[] = {
        {"set past the end", [] { SN::SetGlobalVariable(56, 1); }},
        {"set below 0", [] { SN::SetGlobalVariable(-1, 1); }},
        {"get past the end", [] { EXPECT_EQ(SN::GetGlobalVariable(0x7FFFFFFF), 0); }},
        {"get below 0", [] { EXPECT_EQ(SN::GetGlobalVariable(-1), 0); }},
        {"init below 0", [] { SN::InitGlobalVariable(-1, 1); }},
        {"init past 65,536 entries", [] { SN::InitGlobalVariable(65521, 1); }},
        {"init far past", [] { SN::InitGlobalVariable(0x7FFFFFFF, 1); }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        reports.Clear();
        c.call();
        // Asserted because the next lines read the first report.
        ASSERT_EQ(reports.Reports().size(), 1u);
        EXPECT_EQ(reports.Reports()[0].level, 0);
        // Searching backwards from position 0 can match at the very start alone, so this tests for
        // the prefix.
        EXPECT_EQ(reports.Reports()[0].text.rfind("Script Error: ", 0), 0u);
        // A refused call leaves the size alone, even when it asked for an index far outside.
        EXPECT_EQ(world->scriptGlobals.size(), 56u);
    }
    SN::InitGlobalVariable(65520, 3);
    EXPECT_EQ(world->scriptGlobals.size(), 65536u);
    EXPECT_EQ(SN::GetGlobalVariable(65520), 3);
}

TEST_F(ScriptLookupTest, PrintScriptStringGoesToTheDebugLevel)
{
    ScriptStringTable::Strings() = {"zero", "one"};
    SN::PrintScriptString(1);
    SN::PrintScriptString(2);
    SN::PrintScriptString(-1);
    // Three calls leave one report: indexes 2 and -1 lie outside the two strings and are passed
    // over in silence.
    ASSERT_EQ(reports.Reports().size(), 1u);
    EXPECT_EQ(reports.Reports()[0].level, 1);
    EXPECT_EQ(reports.Reports()[0].text, "one");
}

// A compiled level script reaches the natives only by slot: GetActorById (16) then IsNPC (22),
// and InitGlobalVariable (107) then GetGlobalVariable (109).
TEST_F(ScriptLookupTest, CompiledScriptCallsNativesBySlot)
{
    using namespace scripttest;
    ProgramBuilder p;
    ClassBuilder& c = p.Class("Lookup", 4);
    // Takes an actor id, gives it to slot 16 and passes the returned handle straight on to slot
    // 22, whose answer it returns. The one variable holds the id, the handle and the answer in
    // turn.
    c.Function("IsNpcAt", 4)
        .Op(Q_GETPARAM, Vol(0), 0, 0)
        .Op(Q_NATIVEPARAM, Vol(0))
        .Op(Q_NATIVECALL, 16)
        .Op(Q_NATIVEGETRETURN, Vol(0))
        .Op(Q_NATIVEPARAM, Vol(0))
        .Op(Q_NATIVECALL, 22)
        .Op(Q_NATIVEGETRETURN, Vol(0))
        .Op(Q_RETURNVALUE, Vol(0));
    // Pushes its argument twice, so the same number serves as index and as value: 40 initialises
    // variable 40 with 40, and slot 109 then reads it back.
    c.Function("RoundTrip", 4)
        .Op(Q_GETPARAM, Vol(0), 0, 0)
        .Op(Q_NATIVEPARAM, Vol(0))
        .Op(Q_NATIVEPARAM, Vol(0))
        .Op(Q_NATIVECALL, 107)
        .Op(Q_NATIVEPARAM, Vol(0))
        .Op(Q_NATIVECALL, 109)
        .Op(Q_NATIVEGETRETURN, Vol(0))
        .Op(Q_RETURNVALUE, Vol(0));
    // The program is saved to a file first because the machine loads it by name; the name given to
    // Initialize leaves out the extension.
    ASSERT_TRUE(SCBWriter::SaveFile("lookup_level.scb", p.Write()));
    ASSERT_TRUE(VCSimpleVirtualMachine::Initialize("lookup_level"));
    // The order fixes the ids used below: the object becomes 0 and the villain 1.
    Registered(MWElementKind::kObject);
    Registered(MWElementKind::kVillain);
    VMCoreCustom vm;
    ASSERT_TRUE(vm.Bind("Lookup"));
    // Pushes the argument, runs the function and fetches its result, in that order. The result
    // starts at -1, which none of the calls below expects, so a result that was never written
    // would be noticed.
    const auto call = [&vm](const char* function, int32_t argument) {
        vm.PushParam(&argument, 4);
        EXPECT_TRUE(vm.Call(function));
        int32_t result = -1;
        vm.GetResult(&result);
        return result;
    };
    EXPECT_EQ(call("IsNpcAt", 1), 1);
    // The object is a registered actor of another kind, so the answer is 0 without a report, as
    // the next line confirms.
    EXPECT_EQ(call("IsNpcAt", 0), 0);
    EXPECT_EQ(reports.Reports().size(), 0u);
    // Id 5 names nothing: GetActorById reports and gives 0, which IsNPC refuses in turn.
    EXPECT_EQ(call("IsNpcAt", 5), 0);
    EXPECT_EQ(reports.Count(kInvalidId), 1);
    EXPECT_EQ(reports.Count(kInvalidTest), 1);
    EXPECT_EQ(call("RoundTrip", 40), 40);
    // The array has grown to 40 + 16 entries, the same as when the native is called directly.
    EXPECT_EQ(world->scriptGlobals.size(), 56u);
}

} // namespace
