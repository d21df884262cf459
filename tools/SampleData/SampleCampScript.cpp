#include "SampleData/SampleCampScript.h"

#include "SampleData/SampleDialogue.h"
#include "SampleData/SampleObjectiveSteps.h"
#include "SampleData/SampleScriptEmitter.h"

#include "ScriptCompiler/ScriptTypes/ClassInformations.h"
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"
#include "ScriptCompiler/ScriptTypes/VMInstructionSet.h"

namespace {

// The natives' slots in compiled scripts.
constexpr uint16_t kGetActorById = 16;
constexpr uint16_t kGetLocationById = 17;
constexpr uint16_t kGetBrannock = 29;
constexpr uint16_t kGetParson = 31;
constexpr uint16_t kGetOlmedo = 33;
constexpr uint16_t kIsCharacterInside = 37;
constexpr uint16_t kSetProperty = 46;
constexpr uint16_t kGetProperty = 47;
constexpr uint16_t kAddObjective = 180;
constexpr uint16_t kChooseDefeatText = 182;
// GetProperty's health; SetProperty's healing of a knock-out.
constexpr int32_t kHealthProperty = 10;
constexpr int32_t kConcussionHealingProperty = 12;

using Emitter = SampleScriptEmitter;

constexpr uint16_t Cell(uint16_t at) { return Emitter::Cell(at); }

// Answers lost, with that closing text, when the health of the person whose handle is in cell 4
// is 0 or less; goes on past it otherwise.
void LostIfHandleDown(Emitter& e, int32_t text = SampleDialogue::kFallenText)
{
    e.Load(Cell(8), kHealthProperty);
    e.Call(kGetProperty, {Cell(4), Cell(8)}, Cell(12));
    e.Load(Cell(8), 0);
    e.Op(Q_GTI, Cell(12), Cell(12), Cell(8));
    e.AnswerWithTextIfZero(Cell(12), Cell(8), kChooseDefeatText, text, SampleCampScript::kLost);
}

// The same for the member the getter answers.
void LostIfDown(Emitter& e, uint16_t getter)
{
    e.Call(getter, {}, Cell(4));
    LostIfHandleDown(e);
}

// The prisoner kept from coming to by himself (he lies senseless until he is carried out), and
// the guard down: the first step is done.
void HourGlass(Emitter& e, uint16_t guard, uint16_t prisoner)
{
    e.Begin("HourGlass");
    e.Load(Cell(0), prisoner);
    e.Call(kGetActorById, {Cell(0)}, Cell(4));
    e.Load(Cell(8), kConcussionHealingProperty);
    e.Load(Cell(12), 0);
    e.Call(kSetProperty, {Cell(4), Cell(8), Cell(12)});
    e.Load(Cell(0), guard);
    e.Call(kGetActorById, {Cell(0)}, Cell(4));
    SampleObjectiveSteps::CompleteWhenDown(e, SampleCampScript::kGuardDown);
    e.Answer(SampleCampScript::kGoOn);
}

void CheckVictory(Emitter& e, uint16_t prisoner, uint16_t camp)
{
    e.Begin("CheckVictoryCondition");
    LostIfDown(e, kGetBrannock);
    LostIfDown(e, kGetOlmedo);
    LostIfDown(e, kGetParson);
    // He must come out alive.
    e.Load(Cell(0), prisoner);
    e.Call(kGetActorById, {Cell(0)}, Cell(4));
    LostIfHandleDown(e, SampleDialogue::kOwnDefeatText);
    e.Load(Cell(0), camp);
    e.Call(kGetLocationById, {Cell(0)}, Cell(4));
    e.Load(Cell(0), prisoner);
    e.Call(kGetActorById, {Cell(0)}, Cell(8));
    e.Call(kIsCharacterInside, {Cell(8), Cell(4)}, Cell(12));
    // The victory chooses its own closing text: a load keeps the running mission's choice,
    // which a defeat before it may have made.
    e.AnswerWithTextIfZero(Cell(12), Cell(8), kChooseDefeatText, SampleDialogue::kVictoryText,
                           SampleCampScript::kWon);
    e.Answer(SampleCampScript::kGoOn);
}

} // namespace

std::string SampleCampScript::Bytes(uint16_t prisoner, uint16_t guard, uint16_t camp)
{
    ClassInformations startUp;
    startUp.className = "StartUp";
    startUp.fileName = "startup.src";
    Emitter e(startUp);
    e.Begin("Initialize");
    for (int32_t objective = 0; objective < static_cast<int32_t>(kObjectives); ++objective) {
        e.Load(Cell(0), objective);
        e.Call(kAddObjective, {Cell(0)});
    }
    // The victory's closing text, unless a defeat chooses its own.
    e.Load(Cell(0), SampleDialogue::kVictoryText);
    e.Call(kChooseDefeatText, {Cell(0)});
    e.Answer(kGoOn);
    e.Begin("Briefing");
    SampleDialogue::AppendBriefingQuads(e.Quads(), 0);
    e.Answer(kGoOn);
    HourGlass(e, guard, prisoner);
    CheckVictory(e, prisoner, camp);
    ClassInformations* classes[] = {&startUp};
    return SCBWriter::Write(classes, false);
}

const std::vector<std::string>& SampleCampScript::Strings()
{
    static const std::vector<std::string> strings = {
        "Take down the guard at the store.",
        "Bring the prisoner out of the camp.",
        "The door of the store is locked: pick it or find another way.",
        "Two soldiers walk their rounds; a third keeps the door.",
        "Nobody of the posse may fall.",
    };
    return strings;
}
