#include "SampleData/SampleScript.h"

#include "SampleData/SampleDialogue.h"

#include "ScriptCompiler/ScriptTypes/ClassInformations.h"
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"
#include "ScriptCompiler/ScriptTypes/VMInstructionSet.h"

#include <string_view>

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
    const uint16_t answer = VMInstructionSet::kAreaVolatile | 0;
    for (const char* event : Events()) {
        // One volatile cell (4 bytes): load 0 into it and hand it back; the hour-glass first
        // starts the greeting in its period.
        const bool greets = std::string_view(event) == "HourGlass";
        startUp.AddFunction(event, startUp.NbOfQuads(), greets ? 8 : 4);
        startUp.quads.push_back(VMQuad::Make(Q_FUNCTION, greets ? 8 : 4, 0, 0));
        if (greets) SampleDialogue::AppendGreetingQuads(startUp.quads);
        startUp.quads.push_back(VMQuad::Make(Q_LOADI, answer, 0, 0));
        startUp.quads.push_back(VMQuad::Make(Q_RETURNVALUE, answer, 0, 0));
    }
    ClassInformations* classes[] = {&startUp};
    return SCBWriter::Write(classes, false);
}

const std::vector<std::string>& SampleScript::Strings()
{
    static const std::vector<std::string> strings = {
        "Ride up the ridge before the sun sets.",
        "Keep the posse together.",
        "Mind the guards by the water tower.",
    };
    return strings;
}
