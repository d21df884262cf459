/*
 * Builds the town mission's script directly as quads, without any script source text. Bytes
 * creates one class and an emitter for it, lets four functions append their script functions in
 * turn, and hands the finished class to SCBWriter. The emitted code passes its values through a
 * few shared scratch cells, so the order of loads and calls matters: a cell keeps a value only
 * until the next step that writes it. One global variable carries state from one run of
 * "HourGlass" to the next.
 */
#include "SampleData/SampleTownScript.h"

#include "SampleData/SampleDialogue.h"
#include "SampleData/SampleObjectiveSteps.h"
#include "SampleData/SampleScriptEmitter.h"
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"

namespace {

using E = SampleScriptEmitter;

// The natives' slots in compiled scripts.
constexpr uint16_t kSetCameraPosition = 3;
constexpr uint16_t kSetLocation = 36;
constexpr uint16_t kSetPost = 59;
constexpr uint16_t kLockAI = 60;
constexpr uint16_t kUnlockAI = 61;
constexpr uint16_t kInitGlobalVariable = 107;
constexpr uint16_t kSetGlobalVariable = 108;
constexpr uint16_t kGetGlobalVariable = 109;
constexpr uint16_t kCleanActorFromBuilding = 116;
constexpr uint16_t kGetActorById = 16;
constexpr uint16_t kGetLocationById = 17;
constexpr uint16_t kGetPosture = 27;
constexpr uint16_t kMemberGetters[] = {29, 30, 31, 32, 33, 34};
constexpr uint16_t kIsAnyCharacterInside = 39;
constexpr uint16_t kGetProperty = 47;
constexpr uint16_t kGetSoundSource = 112;
constexpr uint16_t kActivateSoundSource = 113;
constexpr uint16_t kLockDoorForCivilians = 122;
constexpr uint16_t kDisplayHint = 170;
constexpr uint16_t kHideHint = 171;
constexpr uint16_t kAddObjective = 180;
constexpr uint16_t kChooseDefeatText = 182;
// GetProperty's health.
constexpr int32_t kHealthProperty = 10;
// The sound source of the town's fire.
constexpr int32_t kFireSource = 0;

// Cell 4 holds an actor: answers lost, with that closing text, when his health is 0 or less.
void LostIfDown(E& e, int32_t text = SampleDialogue::kFallenText)
{
    // Cell 8 serves twice, first for the property's number and then for the zero to compare with.
    // The comparison leaves 1 or 0 in cell 12: health 1 gives 1 and the script goes on, health 0
    // gives 0 and it answers lost. Cell 4 has to come through unchanged, since CheckVictory reads
    // the same actor's posture afterwards.
    e.Load(E::Cell(8), kHealthProperty);
    e.Call(kGetProperty, {E::Cell(4), E::Cell(8)}, E::Cell(12));
    e.Load(E::Cell(8), 0);
    e.Op(Q_GTI, E::Cell(12), E::Cell(12), E::Cell(8));
    e.AnswerWithTextIfZero(E::Cell(12), E::Cell(8), kChooseDefeatText, text,
                           SampleTownScript::kLost);
}

void Location(E& e, uint16_t id, uint16_t cell)
{
    // One cell takes the id and then the location found for it, so whatever the caller kept in
    // that cell is gone.
    e.Load(cell, id);
    e.Call(kGetLocationById, {cell}, cell);
}

void Objective(E& e, int32_t objective)
{
    // Overwrites cell 0, so a caller loads its own value there only after adding its objectives.
    e.Load(E::Cell(0), objective);
    e.Call(kAddObjective, {E::Cell(0)});
}

void Initialize(E& e, const SampleTownScript::Locations& at)
{
    e.Begin("Initialize");
    Objective(e, SampleTownScript::kVillainDown);
    Objective(e, SampleTownScript::kVillainTied);
    e.Load(E::Cell(0), SampleTownScript::kOutVariable);
    e.Load(E::Cell(4), 0);
    // The variable has to exist and be 0 before "HourGlass" first reads it, or BringOutVillain
    // would skip its work.
    e.Call(kInitGlobalVariable, {E::Cell(0), E::Cell(4)});
    Location(e, at.door, E::Cell(4));
    e.Load(E::Cell(8), 1);
    e.Call(kLockDoorForCivilians, {E::Cell(4), E::Cell(8)});
    e.Load(E::Cell(0), kFireSource);
    e.Call(kGetSoundSource, {E::Cell(0)}, E::Cell(4));
    e.Call(kActivateSoundSource, {E::Cell(4)}, E::Cell(8));
    // The victory's closing text, unless a defeat chooses its own.
    e.Load(E::Cell(0), SampleDialogue::kVictoryText);
    e.Call(kChooseDefeatText, {E::Cell(0)});
    e.Answer(SampleTownScript::kGoOn);
}

void Briefing(E& e, const SampleTownScript::Locations& at)
{
    e.Begin("Briefing");
    Location(e, at.start, E::Cell(4));
    e.Call(kSetCameraPosition, {E::Cell(4)}, E::Cell(8));
    Objective(e, SampleTownScript::kNobodyFalls);
    SampleDialogue::AppendBriefingQuads(e.Quads(), 0);
    e.Answer(SampleTownScript::kGoOn);
}

// Once a member stands in the lane, the villain comes out of his house: his behaviour held, out
// of the building and off the level, back on his door step, then sent to his post.
void BringOutVillain(E& e, uint16_t villain, const SampleTownScript::Locations& at)
{
    e.Load(E::Cell(0), SampleTownScript::kOutVariable);
    e.Call(kGetGlobalVariable, {E::Cell(0)}, E::Cell(4));
    // A variable other than 0 skips the rest. The second jump below does the same for an empty
    // lane, but leaves the variable at 0, so the next run looks again.
    const uint32_t alreadyOut = e.JumpForward(Q_IFNOTZERO, E::Cell(4));
    Location(e, at.lane, E::Cell(4));
    e.Call(kIsAnyCharacterInside, {E::Cell(4)}, E::Cell(8));
    const uint32_t nobodyThere = e.JumpForward(Q_IFZERO, E::Cell(8));
    e.Load(E::Cell(0), villain);
    e.Call(kGetActorById, {E::Cell(0)}, E::Cell(4));
    // This 0 feeds two calls: it is the lock's second argument and then the location that takes
    // the villain off the level. Only after that does cell 8 receive the door.
    e.Load(E::Cell(8), 0);
    e.Call(kLockAI, {E::Cell(4), E::Cell(8)});
    e.Call(kSetLocation, {E::Cell(4), E::Cell(8)}, E::Cell(12));
    e.Call(kCleanActorFromBuilding, {E::Cell(4)}, E::Cell(12));
    Location(e, at.door, E::Cell(8));
    e.Call(kSetLocation, {E::Cell(4), E::Cell(8)}, E::Cell(12));
    e.Call(kUnlockAI, {E::Cell(4)});
    Location(e, at.post, E::Cell(8));
    e.Load(E::Cell(12), at.facing);
    e.Call(kSetPost, {E::Cell(4), E::Cell(8), E::Cell(12)});
    // Setting the variable to 1 makes later runs leave at the first jump, so he is not put back on
    // the door step. Cell 4 is reused for the 1 and no longer holds the villain.
    e.Load(E::Cell(0), SampleTownScript::kOutVariable);
    e.Load(E::Cell(4), 1);
    e.Call(kSetGlobalVariable, {E::Cell(0), E::Cell(4)});
    // Both jumps land at the same quad, just past the setting of the variable, so "HourGlass"
    // carries on with its other checks whichever way was taken.
    e.Land(alreadyOut);
    e.Land(nobodyThere);
}

void HourGlass(E& e, uint16_t villain, const SampleTownScript::Locations& at)
{
    e.Begin("HourGlass");
    BringOutVillain(e, villain, at);
    // Knocked down (or already tied): the first step is done.
    e.Load(E::Cell(0), villain);
    // Fetched again because no way through BringOutVillain leaves the villain in cell 4: it ends
    // up holding the variable's value, the lane or the 1 just stored.
    e.Call(kGetActorById, {E::Cell(0)}, E::Cell(4));
    SampleObjectiveSteps::CompleteWhenDown(e, SampleTownScript::kVillainDown);
    Location(e, at.square, E::Cell(4));
    e.Call(kIsAnyCharacterInside, {E::Cell(4)}, E::Cell(8));
    // Nobody there: the hint goes (past the showing call's three quads and its answer).
    e.Op(Q_IFNOTZERO, E::Cell(8), 0, e.Here() + 4);
    // The jump above counts its quads by hand, unlike the JumpForward and Land pairs, so adding or
    // removing a quad in this branch means changing its offset too.
    e.Call(kHideHint, {});
    e.Answer(SampleTownScript::kGoOn);
    e.Load(E::Cell(0), SampleTownScript::kHint);
    e.Call(kDisplayHint, {E::Cell(0)});
    e.Answer(SampleTownScript::kGoOn);
}

void CheckVictory(E& e, uint16_t villain)
{
    e.Begin("CheckVictoryCondition");
    // The losing checks come before the winning one: if a member is down in the same run that
    // finds the villain tied, the answer is lost.
    for (const uint16_t getter : kMemberGetters) {
        e.Call(getter, {}, E::Cell(4));
        LostIfDown(e);
    }
    e.Load(E::Cell(0), villain);
    e.Call(kGetActorById, {E::Cell(0)}, E::Cell(4));
    LostIfDown(e, SampleDialogue::kOwnDefeatText);
    e.Call(kGetPosture, {E::Cell(4)}, E::Cell(12));
    e.Load(E::Cell(8), SampleTownScript::kTiedPosture);
    // The test is "not equal" because the helper answers on zero: posture 7 gives 0 and wins,
    // while any other posture gives 1 and falls through to kGoOn.
    e.Op(Q_NEI, E::Cell(12), E::Cell(12), E::Cell(8));
    // The victory chooses its own closing text, as in the camp.
    e.AnswerWithTextIfZero(E::Cell(12), E::Cell(8), kChooseDefeatText, SampleDialogue::kVictoryText,
                           SampleTownScript::kWon);
    e.Answer(SampleTownScript::kGoOn);
}

} // namespace

std::string SampleTownScript::Bytes(uint16_t villain, const Locations& locations)
{
    ClassInformations startUp;
    startUp.className = "StartUp";
    startUp.fileName = "startup.src";
    // The emitter works on startUp itself, so the class has to outlive it and be complete before
    // SCBWriter reads it.
    E e(startUp);
    Initialize(e, locations);
    Briefing(e, locations);
    HourGlass(e, villain, locations);
    CheckVictory(e, villain);
    ClassInformations* classes[] = {&startUp};
    return SCBWriter::Write(classes, false);
}

const std::vector<std::string>& SampleTownScript::Strings()
{
    // The order is tied to the ids in the header: kVillainDown is 0, the first line, and kHint is
    // 3, the fourth. A line inserted before them would pair those ids with the wrong texts.
    static const std::vector<std::string> strings = {
        "Knock Don Esteban down.",
        "Tie him up and take him alive.",
        "Nobody of the posse may fall, and Don Esteban must not die.",
        "Don Esteban sits in the house with the lantern: his guards keep the door.",
        "The townsfolk run to the soldiers when they see you: keep to the shadows.",
    };
    return strings;
}
