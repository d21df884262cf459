#include "SampleData/SampleScript.h"

#include "SampleData/SampleDialogue.h"

#include "ScriptCompiler/ScriptTypes/ClassInformations.h"
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"
#include "ScriptCompiler/ScriptTypes/VMInstructionSet.h"

#include <string_view>

namespace {

// The natives the events call, by their slots.
constexpr uint16_t kGetLocationById = 17;
constexpr uint16_t kGetBrannock = 29;
constexpr uint16_t kGetParson = 31;
constexpr uint16_t kIsCharacterInside = 37;
constexpr uint16_t kAddObjective = 180;
constexpr uint16_t kChooseDefeatText = 182;

constexpr uint16_t Cell(uint16_t offset) { return VMInstructionSet::kAreaVolatile | offset; }

// answer = 1 when the member the getter names stands in the door step, else 0. Uses the cells
// 4 (the member), 8 (the zone) and 20 (zero).
void AppendMemberInside(std::vector<VMQuad>& quads, uint16_t getter, uint16_t answer)
{
    quads.push_back(VMQuad::Make(Q_NATIVECALL, getter, 0, 0));
    quads.push_back(VMQuad::Make(Q_NATIVEGETRETURN, Cell(4), 0, 0));
    quads.push_back(VMQuad::Make(Q_NATIVEPARAM, Cell(4), 0, 0));
    quads.push_back(VMQuad::Make(Q_NATIVEPARAM, Cell(8), 0, 0));
    quads.push_back(VMQuad::Make(Q_NATIVECALL, kIsCharacterInside, 0, 0));
    quads.push_back(VMQuad::Make(Q_NATIVEGETRETURN, answer, 0, 0));
    quads.push_back(VMQuad::Make(Q_NEI, answer, answer, Cell(20)));
}

// The mission-end screen's closing text: the victory's, unless the engine chooses its own
// defeat's. Three quads, through the given cell.
void AppendClosingText(std::vector<VMQuad>& quads, uint16_t cell)
{
    quads.push_back(
        VMQuad::Make(Q_LOADI, cell, 0, static_cast<uint32_t>(SampleDialogue::kVictoryText)));
    quads.push_back(VMQuad::Make(Q_NATIVEPARAM, cell, 0, 0));
    quads.push_back(VMQuad::Make(Q_NATIVECALL, kChooseDefeatText, 0, 0));
}

// The answer of "CheckVictoryCondition" in cell 0: won (1) when both are inside.
void AppendVictoryCheck(std::vector<VMQuad>& quads)
{
    quads.push_back(VMQuad::Make(Q_LOADI, Cell(20), 0, 0));
    quads.push_back(VMQuad::Make(Q_LOADI, Cell(8), 0, 0));
    quads.push_back(VMQuad::Make(Q_NATIVEPARAM, Cell(8), 0, 0));
    quads.push_back(VMQuad::Make(Q_NATIVECALL, kGetLocationById, 0, 0));
    quads.push_back(VMQuad::Make(Q_NATIVEGETRETURN, Cell(8), 0, 0));
    AppendMemberInside(quads, kGetBrannock, Cell(12));
    AppendMemberInside(quads, kGetParson, Cell(16));
    quads.push_back(VMQuad::Make(Q_MULI, Cell(0), Cell(12), Cell(16)));
    // Won: the victory's closing text, chosen again, as a load keeps the running mission's
    // choice, which a defeat before it may have made (past the three quads otherwise).
    quads.push_back(VMQuad::Make(Q_IFZERO, Cell(0), 0, static_cast<uint32_t>(quads.size() + 4)));
    AppendClosingText(quads, Cell(4));
}

void AppendObjective(std::vector<VMQuad>& quads)
{
    quads.push_back(VMQuad::Make(Q_LOADI, Cell(0), 0, SampleScript::kObjective));
    quads.push_back(VMQuad::Make(Q_NATIVEPARAM, Cell(0), 0, 0));
    quads.push_back(VMQuad::Make(Q_NATIVECALL, kAddObjective, 0, 0));
}

} // namespace

const std::vector<const char*>& SampleScript::Events()
{
    static const std::vector<const char*> events = {"Initialize", "Briefing", "HourGlass",
                                                    "CheckVictoryCondition"};
    return events;
}

std::string SampleScript::Bytes()
{
    ClassInformations startUp;
    startUp.className = "StartUp";
    startUp.fileName = "startup.src";
    // Six volatile cells (24 bytes); cell 0 is the answer, 0 unless the event sets it.
    constexpr uint32_t kFrame = 24;
    for (const char* event : Events()) {
        const std::string_view name(event);
        startUp.AddFunction(event, startUp.NbOfQuads(), kFrame);
        startUp.quads.push_back(VMQuad::Make(Q_FUNCTION, kFrame, 0, 0));
        if (name == "HourGlass") SampleDialogue::AppendGreetingQuads(startUp.quads);
        if (name == "Initialize") AppendClosingText(startUp.quads, Cell(0));
        if (name == "Briefing") {
            AppendObjective(startUp.quads);
            SampleDialogue::AppendBriefingQuads(startUp.quads, SampleDialogue::kRidgeBriefing);
        }
        startUp.quads.push_back(VMQuad::Make(Q_LOADI, Cell(0), 0, 0));
        if (name == "CheckVictoryCondition") AppendVictoryCheck(startUp.quads);
        startUp.quads.push_back(VMQuad::Make(Q_RETURNVALUE, Cell(0), 0, 0));
    }
    ClassInformations* classes[] = {&startUp};
    return SCBWriter::Write(classes, false);
}

const std::vector<std::string>& SampleScript::Strings()
{
    static const std::vector<std::string> strings = {
        "Bring Brannock and Parson to the door of the house.",
        "Keep the posse together.",
        "Mind the townsman on his rounds.",
    };
    return strings;
}
