/*
 * Answers what a mission script asks about its level: which element or location a number stands
 * for, what kind an element is, how far apart two points lie and what a global variable holds.
 * Scripts pass handles and indices, which the natives turn into objects anew on each call. A
 * failed lookup mostly reports a script error and returns a neutral value such as 0, -1 or false,
 * so the script can run on. The level's state is reached through the engine singleton, which is
 * tested for null before use. Setting and reading a global work only on entries that already
 * exist; InitGlobalVariable is what makes the list longer.
 */
#include "ScriptAPI/MWScriptLookup.h"

#include <cmath>
#include <limits>

#include "Elements/MWElement.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Platform/Shell.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "ScriptAPI/CurrentScriptElement.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptReport.h"
#include "ScriptAPI/ScriptStringTable.h"
#include "World/MWEngine.h"
#include "World/MWObjectScript.h"
#include "World/MWPointScript.h"

namespace {

// The global variables never grow past this many entries: a script asking for more is refused
// instead of growing the mission's save without bound.
constexpr int32_t kMaxGlobalVariables = 65536;
// The list is resized to the wanted index plus this, so scripts that initialise 0, 1, 2 and so on
// resize once per 16 variables: index 0 makes 16 entries, index 16 makes 32.
constexpr int32_t kGlobalGrowth = 16;

constexpr const char* kInvalidTestedElement =
    "Script Error: Trying to test an invalid actor element.";

// The kind of a valid element, for the kind tests that report an invalid one.
bool TestValidKind(MWElementHandle handle, bool (*test)(uint32_t))
{
    const MWElement* element = ResolveScriptActor(handle);
    // An invalid handle answers false just as a failed test does; only the report tells the two
    // apart.
    if (element == nullptr) {
        ReportMessage(0, kScriptSource, __LINE__, "%s", kInvalidTestedElement);
        return false;
    }
    return test(element->kind);
}

// A null pointer becomes 0, the handle that stands for no element.
MWElementHandle HandleOf(const MWElement* element)
{
    return element != nullptr ? element->GetHandle() : 0;
}

// The posse getters pass null both when there is no engine and when the character is absent, so
// both cases end in the same report and a 0 handle.
MWElementHandle PosseMember(const MWElement* member, const char* message)
{
    if (member == nullptr) {
        ReportMessage(0, kScriptSource, __LINE__, "%s", message);
        return 0;
    }
    return member->GetHandle();
}

// Hands back the engine through the reference as well as the list, so that writers can raise
// scriptGlobalsChanged without a second lookup. Callers must test the result for null before they
// use either.
std::vector<int32_t>* Globals(MWEngine*& engine)
{
    engine = MWEngine::Instance();
    return engine != nullptr ? &engine->scriptGlobals : nullptr;
}

} // namespace

// The kind is not checked here, so a caller must look at objectKind before casting to a derived
// class.
MWObjectScript* ResolveScriptLocation(MWLocationHandle handle)
{
    return MWObjectScript::FromHandle(handle);
}

MWPointScript* ResolveScriptPoint(MWLocationHandle handle)
{
    MWObjectScript* location = MWObjectScript::FromHandle(handle);
    // The static_cast below checks nothing at run time, so the kind must be tested first;
    // otherwise another kind of location would be read as a point.
    if (location == nullptr || location->objectKind != MWObjectScript::kObjectPoint) return nullptr;
    return static_cast<MWPointScript*>(location);
}

namespace ScriptNatives {

// ---------------------------------------------------------------------------------------------
// Looking elements and locations up

int32_t GetNumberOfActors() { return static_cast<int32_t>(ScriptActorTable::Handles().size()); }

// The ids run over two lists laid end to end, first the script actor table and then the engine's
// mobiles. With 40 table actors and 5 mobiles, 0 to 39 are actors, 40 to 44 are mobiles and 45 is
// reported.
MWElementHandle GetActorById(int32_t id)
{
    // -1 asks for no element, so it gets 0 without a report.
    if (id == -1) return 0;
    const auto& handles = ScriptActorTable::Handles();
    // A signed count keeps the comparisons with id signed; against an unsigned size a negative id
    // would turn into a huge number.
    const int64_t count = static_cast<int64_t>(handles.size());
    if (id >= 0 && id < count) return handles[static_cast<size_t>(id)];
    const MWEngine* engine = MWEngine::Instance();
    // The test for id >= count also keeps negative ids out of the mobile list, so -2 falls through
    // to the report. An empty mobile slot gives 0 without one.
    if (engine != nullptr && id >= count &&
        id - count < static_cast<int64_t>(engine->mobileList.size()))
        return HandleOf(engine->mobileList[static_cast<size_t>(id - count)]);
    ReportMessage(0, kScriptSource, __LINE__, "Script Error: Trying to acces an invalid actor ID.");
    return 0;
}

int32_t GetActorIndex(MWElementHandle element)
{
    const MWElement* actor = ResolveScriptActor(element);
    if (actor == nullptr) {
        ReportMessage(0, kScriptSource, __LINE__,
                      "Script Error: Trying to get index of invalid actor element.");
        return -1;
    }
    // The index is read from the element itself, not searched for in the table.
    return actor->reservedWord;
}

MWLocationHandle GetLocationById(int32_t id)
{
    if (id == -1) return 0;
    MWEngine* engine = MWEngine::Instance();
    // Only the low 16 bits select the entry: -2 becomes 65534, which the size check refuses unless
    // the table is that long.
    const uint16_t index = static_cast<uint16_t>(id);
    const MWObjectScript* location = nullptr;
    if (engine != nullptr) {
        const auto& table = engine->grid.GetScriptObjectTable();
        if (index < table.size()) location = table[index];
    }
    // No engine, an index past the end and an empty slot all arrive here and share one report.
    if (location == nullptr) {
        ReportMessage(0, kScriptSource, __LINE__,
                      "Script Error: Trying to acces an invalid location ID.");
        return 0;
    }
    return location->GetHandle();
}

MWElementHandle ThisElement() { return CurrentScriptElement::Get(); }

MWElementHandle GetBrannock()
{
    const MWEngine* engine = MWEngine::Instance();
    return PosseMember(engine != nullptr ? engine->brannock : nullptr,
                       "Script Error: Brannock is not present in this level, you cannot get him");
}

MWElementHandle GetTeague()
{
    const MWEngine* engine = MWEngine::Instance();
    // The script's name and the engine's field differ: Teague is read from hollis, just as
    // GetLottie reads opal and GetYelka reads fenwu.
    return PosseMember(engine != nullptr ? engine->hollis : nullptr,
                       "Script Error: Teague is not present in this level, you cannot get him");
}

MWElementHandle GetParson()
{
    const MWEngine* engine = MWEngine::Instance();
    return PosseMember(engine != nullptr ? engine->parson : nullptr,
                       "Script Error: Parson is not present in this level, you cannot get him");
}

MWElementHandle GetLottie()
{
    const MWEngine* engine = MWEngine::Instance();
    return PosseMember(engine != nullptr ? engine->opal : nullptr,
                       "Script Error: Lottie is not present in this level, you cannot get her");
}

MWElementHandle GetOlmedo()
{
    const MWEngine* engine = MWEngine::Instance();
    return PosseMember(engine != nullptr ? engine->olmedo : nullptr,
                       "Script Error: Olmedo is not present in this level, you cannot get him");
}

MWElementHandle GetYelka()
{
    const MWEngine* engine = MWEngine::Instance();
    return PosseMember(engine != nullptr ? engine->fenwu : nullptr,
                       "Script Error: Yelka is not present in this level, you cannot get her");
}

// ---------------------------------------------------------------------------------------------
// What an element is

bool IsFX(MWElementHandle element)
{
    const MWElement* effect = MWElement::FromHandle(element);
    // An effect has both low bits of its kind clear: 8 passes, 5 does not. Unlike the tests below,
    // an invalid handle is not reported.
    return effect != nullptr && (effect->kind & 3) == 0;
}

bool IsObject(MWElementHandle element) { return TestValidKind(element, &MWElementKind::IsObject); }
bool IsMobile(MWElementHandle element) { return TestValidKind(element, &MWElementKind::IsMobile); }
bool IsActor(MWElementHandle element) { return TestValidKind(element, &MWElementKind::IsActor); }
bool IsNPC(MWElementHandle element) { return TestValidKind(element, &MWElementKind::IsNPC); }
bool IsVillain(MWElementHandle element)
{
    return TestValidKind(element, &MWElementKind::IsVillain);
}
bool IsCivilian(MWElementHandle element)
{
    return TestValidKind(element, &MWElementKind::IsCivilian);
}
bool IsAnimal(MWElementHandle element) { return TestValidKind(element, &MWElementKind::IsAnimal); }

// An invalid handle is a quiet false here, without the report that TestValidKind makes.
bool IsPC(MWElementHandle element)
{
    const MWElement* actor = ResolveScriptActor(element);
    return actor != nullptr && MWElementKind::IsPlayerCharacter(actor->kind);
}

// Compares the handles without resolving them, so two 0 handles count as the same element.
bool IsSameElement(MWElementHandle a, MWElementHandle b) { return a == b; }

bool Not(int32_t value) { return value == 0; }

// The mask picks bits and is not an upper bound: 7 gives 0 to 7, but 5 gives only 0, 1, 4 or 5.
// For a full range it must be one less than a power of two.
int32_t Random(int32_t mask) { return ShellRand() & mask; }

// Straight-line distance in x and y, cut to a whole number: (0,0) to (3,4) gives 5, (0,0) to (1,1)
// gives 1. A wrong argument gives 0, the same as two points on one spot, so only the report tells
// them apart.
int32_t GetDistance(MWLocationHandle a, MWLocationHandle b)
{
    const MWPointScript* first = ResolveScriptPoint(a);
    if (first == nullptr) {
        ReportMessage(0, kScriptSource, __LINE__,
                      "Script Error: 1st argument of GetDistance is no point");
        return 0;
    }
    const MWPointScript* second = ResolveScriptPoint(b);
    if (second == nullptr) {
        ReportMessage(0, kScriptSource, __LINE__,
                      "Script Error: 2nd argument of GetDistance is no point");
        return 0;
    }
    // Widened to double before subtracting, so that neither the difference nor its square can
    // overflow an integer.
    const double dx = static_cast<double>(first->x) - second->x;
    const double dy = static_cast<double>(first->y) - second->y;
    // Coordinates that are not numbers make this NaN. The negated comparison below is true for
    // NaN, whereas a plain >= would let it through to the cast.
    const double distance = std::sqrt(dx * dx + dy * dy);
    // Far-off or broken coordinates saturate instead of overflowing the integer.
    if (!(distance < static_cast<double>(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(distance);
}

// ---------------------------------------------------------------------------------------------
// Global variables and script strings

void InitGlobalVariable(int32_t index, int32_t value)
{
    MWEngine* engine = nullptr;
    std::vector<int32_t>* globals = Globals(engine);
    if (globals == nullptr) return;
    // The limit counts only when the list has to grow: 65520 still fits, as it resizes to exactly
    // 65536, while 65521 is refused unless the entry exists. Negative indices need their own test
    // because they lie below the limit and would reach the resize.
    if (index < 0 || (static_cast<size_t>(index) >= globals->size() &&
                      index > kMaxGlobalVariables - kGlobalGrowth)) {
        ReportMessage(0, kScriptSource, __LINE__,
                      "Script Error: Trying to initialise an invalid global variable index %d.",
                      index);
        return;
    }
    // Existing values survive the resize and new entries start at 0: index 20 on an empty list
    // makes 36 entries.
    if (static_cast<size_t>(index) >= globals->size())
        globals->resize(static_cast<size_t>(index) + kGlobalGrowth, 0);
    (*globals)[static_cast<size_t>(index)] = value;
    // Raised on each accepted write, even when the value stays the same.
    engine->scriptGlobalsChanged = 1;
}

void SetGlobalVariable(int32_t index, int32_t value)
{
    MWEngine* engine = nullptr;
    std::vector<int32_t>* globals = Globals(engine);
    if (globals == nullptr) return;
    // An index past the end is refused here, not grown: with 16 entries, 15 can be set and 16 is
    // reported.
    if (index < 0 || static_cast<size_t>(index) >= globals->size()) {
        ReportMessage(0, kScriptSource, __LINE__,
                      "Script Error: Trying to set an invalid global variable index %d.", index);
        return;
    }
    (*globals)[static_cast<size_t>(index)] = value;
    engine->scriptGlobalsChanged = 1;
}

int32_t GetGlobalVariable(int32_t index)
{
    MWEngine* engine = nullptr;
    const std::vector<int32_t>* globals = Globals(engine);
    // A 0 may mean no engine, a refused index or a variable that holds 0; only the refused index
    // is reported.
    if (globals == nullptr) return 0;
    if (index < 0 || static_cast<size_t>(index) >= globals->size()) {
        ReportMessage(0, kScriptSource, __LINE__,
                      "Script Error: Trying to get an invalid global variable index %d.", index);
        return 0;
    }
    return (*globals)[static_cast<size_t>(index)];
}

void PrintScriptString(int32_t index)
{
    const auto& strings = ScriptStringTable::Strings();
    // An index outside the table prints nothing and is not reported.
    if (index < 0 || static_cast<size_t>(index) >= strings.size()) return;
    // The text goes in as an argument, not as the format, so a per cent sign in it prints as it
    // stands.
    ReportMessage(1, kScriptSource, __LINE__, "%s", strings[static_cast<size_t>(index)].c_str());
}

} // namespace ScriptNatives
