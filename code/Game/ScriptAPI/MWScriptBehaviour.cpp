/*
 * Lets scripts read and change how NPCs behave: alert, AI state, attitude, villain properties,
 * walking style, forced battle decisions and noises. The natives that take an element first
 * resolve its handle and check its kind, then check the script's number, and write to the NPC
 * last, so a refused call leaves it as it was. Script numbers are often not the stored ones:
 * ScriptAlert, kStyles, kCodes and kEventTypes translate between the two. The level-wide questions
 * walk the engine's NPC list instead of taking a handle.
 */
#include "ScriptAPI/MWScriptBehaviour.h"

#include "AI/BroadcastEventToNPCs.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "ScriptAPI/MWScriptLookup.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptBehaviourChecks.h"
#include "ScriptAPI/ScriptReport.h"
#include "World/MWEngine.h"
#include "World/MWPointScript.h"

namespace {

// The animation state of a human that lies dead.
constexpr int32_t kScriptDeadPosture = MWPositionInterface::kPostureDead;

// The behaviour alert on the script's five-value scale.
int32_t ScriptAlert(int32_t alert)
{
    // Stored alerts 3 and 4 both read as 3, which moves 5 down to 4. SetAlertState does the
    // opposite step and passes 5 for a script's 4, so the two mappings have to be changed
    // together.
    switch (alert) {
    case 1: return 1;
    case 2: return 2;
    case 3:
    case 4: return 3;
    case 5: return 4;
    default: return 0;
    }
}

// The highest alert among the living NPCs of one side, folded to 0 calm, 1 alerted, 2 the
// behaviour's state 2.
int32_t OverallAlert(bool villains)
{
    // Without an engine the answer is 0, the same as for a level whose NPCs are all calm.
    const MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return 0;
    int32_t highest = 0;
    for (const MWElementActorNPC* npc : engine->npcList) {
        // The dead are passed over so that the alert an NPC died with does not keep its side's
        // level up.
        if (npc == nullptr || npc->sprite->posture == kScriptDeadPosture) continue;
        if (MWElementKind::IsVillain(npc->kind) != villains) continue;
        const int32_t alert = npc->alertState;
        // The numbers are not ranked by size: 2 stays the top answer, while 1, 3, 4 and 5 all fold
        // to 1 and values above 5 to 0. NPCs at 5 and 0 give 1; one more at 2 makes it 2.
        const int32_t folded = alert == 0 ? 0 : (alert == 2 ? 2 : (alert <= 5 ? 1 : 0));
        if (folded > highest) highest = folded;
    }
    return highest;
}

// Stops at the first NPC of the side found in the dead posture. It knows just those in the
// engine's list, and answers false when there is no engine.
bool AnyDead(bool villains)
{
    const MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return false;
    for (const MWElementActorNPC* npc : engine->npcList)
        if (npc != nullptr && MWElementKind::IsVillain(npc->kind) == villains &&
            npc->sprite->posture == kScriptDeadPosture)
            return true;
    return false;
}

// The refusals of SetAIState for the states a script may not ask for.
bool RefuseAIState(const MWElementActorNPC& npc, int32_t state)
{
    // True means refused and already reported, so SetAIState only has to return false. States 3, 6
    // and 11 depend on the side; 5, 7, 9 and 10 are refused for both.
    const bool villain = MWElementKind::IsVillain(npc.kind);
    switch (state) {
    case 3:
        if (villain) return false;
        ScriptError("Script Error: Seeking not implemented for civilists");
        return true;
    case 6:
        if (villain) return false;
        ScriptError("Script Error: Looking for help not implemented for civilists");
        return true;
    case 11:
        if (villain) return false;
        ScriptError("Script Error: Berzerking not implemented for civilists");
        return true;
    case 5:
        ScriptError("Script Error: Menacing state cannot be set by script. (Menace whom?)");
        return true;
    case 7: ScriptError("Script Error: Simulating is not implemented."); return true;
    case 9:
        ScriptError(
            "Script Error: Surrendering state cannot be set by script. (Surrender for whom?)");
        return true;
    case 10:
        ScriptError("Script Error: Attacking state cannot be set by script. (Attack whom?)");
        return true;
    // These pass for both sides. 12 is a command rather than a state: SetAIState turns it into a
    // reset.
    case 0:
    case 1:
    case 2:
    case 4:
    case 8:
    case 12: return false;
    default: ScriptError("Script Error: Illegal AI substate"); return true;
    }
}

// The properties only villains carry; false with the report for a civilian or a bad value.
bool SetVillainProperty(MWElementActorNPCVillain& villain, int32_t property, int32_t value)
{
    // Cut to 8 bits before the range checks, which therefore test the full value: 356 becomes 100
    // here, yet case 0 still refuses it.
    const auto byte = static_cast<uint8_t>(value);
    switch (property) {
    case 0:
        if (value < 0 || value > 100) {
            ReportMessage(0, kScriptSource, __LINE__,
                          "Script Error: Illegal value %u for tiredness. (Must be in [0;100])",
                          static_cast<unsigned>(value));
            return false;
        }
        villain.SetTiredness(byte);
        return true;
    case 1:
        if (value < 0 || value > 100) {
            ReportMessage(0, kScriptSource, __LINE__,
                          "Script Error: Illegal value %u for blood alcohol. (Must be in [0;100])",
                          static_cast<unsigned>(value));
            return false;
        }
        villain.SetBloodAlcohol(byte);
        return true;
    case 2:
        if (value < 0 || value > 255) {
            ReportMessage(0, kScriptSource, __LINE__,
                          "Script Error: Illegal value %u for tequila gulps.",
                          static_cast<unsigned>(value));
            return false;
        }
        villain.tequilaGulps = byte;
        return true;
    // The value works as a switch, not an amount: 1 and 50 both store 100, and only 0 clears it.
    case 3: villain.sod = value != 0 ? 100 : 0; return true;
    case 4:
        // Current and base priority are written together so that they agree after the call; each
        // keeps the low 16 bits of the value.
        villain.currentPriority = static_cast<uint16_t>(value);
        villain.basePriority = static_cast<uint16_t>(value);
        return true;
    // Property 5 lands here, since SetAIProperty lets nothing but 0 to 5 through. Zero and
    // negative values both clear the flag, unlike case 3, where a negative value sets it.
    default: villain.riderFlag = value > 0 ? 1 : 0; return true;
    }
}

// The refusal of a villain-only property for a civilian.
const char* CivilianPropertyRefusal(int32_t property)
{
    // The default stands for property 5: SetAIProperty has dealt with 6 and refused other numbers
    // before it asks for this text.
    switch (property) {
    case 0: return "Script Error: Trying to set tiredness for civilists.";
    case 1:
    case 2: return "Script Error: Trying to make a civilist drunken.";
    case 3: return "Script Error: Trying to set SOD of a civilist";
    case 4: return "Script Error: Trying to set task priority of a civilist";
    default: return "Script Error: Trying to set rider flag of a civilist";
    }
}

} // namespace

namespace ScriptNatives {

// ---------------------------------------------------------------------------------------------
// The level as a whole

bool IsAnyCivilianDead() { return AnyDead(false); }
bool IsAnyVillainDead() { return AnyDead(true); }
// Answers on the folded scale of 0 to 2, not on the one of GetAlertState: a lone villain at stored
// alert 5 reads 1 here and 4 there.
int32_t GetOverallEnemyAlert() { return OverallAlert(true); }
int32_t GetOverallCivilianAlert() { return OverallAlert(false); }

// ---------------------------------------------------------------------------------------------
// Alert, state and attitude

int32_t GetAlertState(MWElementHandle element)
{
    const MWElementActorNPC* npc =
        ScriptNPC(element, "Script Error: Trying to get alert state of an invalid actor element.",
                  "Script Error: Trying to get alert state of a non-NPC.");
    // An element that is refused reads 0, just like a calm NPC, so the number alone does not tell
    // a script which it was.
    return npc != nullptr ? ScriptAlert(npc->alertState) : 0;
}

bool SetAlertState(MWElementHandle element, int32_t alert)
{
    MWElement* actor = ScriptElement(
        element, "Script Error: Trying to set alert state of an invalid actor element.");
    if (actor == nullptr) return false;
    // Player characters are tested before the general NPC check so that they get a report of their
    // own.
    if (MWElementKind::IsPlayerCharacter(actor->kind)) {
        ScriptError("Script Error: Trying to set alert state of a PC.");
        return false;
    }
    if (!MWElementKind::IsNPC(actor->kind)) {
        ScriptError("Script Error: Trying to set alert state of a non-NPC.");
        return false;
    }
    auto* npc = static_cast<MWElementActorNPC*>(actor);
    switch (alert) {
    case 0:
    case 1:
    case 2:
    case 3: npc->SetAlertState(alert, false); return true;
    // The script's 4 is the behaviour's 5. The stored 4 cannot be asked for here, though
    // GetAlertState can meet it and reads it as 3.
    case 4: npc->SetAlertState(5, false); return true;
    // 100 and 101 set alert 0 and 1 and also zero the alert word of the same index. The word is
    // cleared after the call, so it ends at zero whatever SetAlertState did to it.
    case 100:
        npc->SetAlertState(0, false);
        npc->alertWords[0] = 0;
        return true;
    case 101:
        npc->SetAlertState(1, false);
        npc->alertWords[1] = 0;
        return true;
    default: ScriptError("Script Error: Trying to set an illegal alert state."); return false;
    }
}

int32_t GetAIState(MWElementHandle element)
{
    const MWElementActorNPC* npc =
        ScriptNPC(element, "Script Error: Trying to get AI state of an invalid actor element.",
                  "Script Error: Trying to get AI state of a non-NPC.");
    if (npc == nullptr) return 0;
    // States outside 1 to 11 read as 0, the same answer as for a refused element.
    return npc->state >= 1 && npc->state <= 11 ? npc->state : 0;
}

bool SetAIState(MWElementHandle element, int32_t state)
{
    MWElementActorNPC* npc =
        ScriptNPC(element, "Script Error: Trying to set AI state of an invalid actor element.",
                  "Script Error: Trying to set AI state of a non-NPC.");
    // The null test has to come first, because RefuseAIState takes the NPC by reference and reads
    // its kind.
    if (npc == nullptr || RefuseAIState(*npc, state)) return false;
    if (state == 12)
        npc->ResetScriptAIState();
    else
        npc->ApplyScriptAIState(state);
    return true;
}

int32_t GetAttitude(MWElementHandle element)
{
    const MWElementActorNPC* npc =
        ScriptNPC(element, "Script Error: Trying to get attitude of an invalid actor element.",
                  "Script Error: Trying to get attitude of a non-NPC.");
    if (npc == nullptr) return 0;
    // An attitude outside 1 to 4 reads as 0, which is also the value for 'friendly' and the answer
    // for a refused element.
    return npc->attitude >= 1 && npc->attitude <= 4 ? npc->attitude : 0;
}

bool SetAttitude(MWElementHandle element, int32_t attitude)
{
    MWElementActorNPC* npc =
        ScriptNPC(element, "Script Error: Trying to set attitude of an invalid actor element.",
                  "Script Error: Trying to set attitude of a non-NPC.");
    if (npc == nullptr) return false;
    const bool villain = MWElementKind::IsVillain(npc->kind);
    // At most one refusal is picked, and it is reported before anything is written. What remains
    // is 1, 2 and 4 for villains and 0, 1, 3 and 4 for civilians.
    const char* refusal = nullptr;
    if (attitude < 0 || attitude > 4)
        refusal = "Script Error: Trying to set illegal attitude.";
    else if (villain && attitude == 0)
        refusal = "Script Error: Trying to set attitude of an enemy to 'friendly'. Real bandits "
                  "are never friendly!";
    else if (villain && attitude == 3)
        refusal = "Script Error: Trying to set attitude of an enemy to 'nervous'. Real bandits "
                  "are never nervous!";
    else if (!villain && attitude == 2)
        refusal = "Script Error: Trying to set attitude of a civilist to 'suspicious'. Use "
                  "'nervous' instead.";
    if (refusal != nullptr) {
        ScriptError(refusal);
        return false;
    }
    npc->attitude = attitude;
    return true;
}

bool SetAIProperty(MWElementHandle element, int32_t property, int32_t value)
{
    MWElementActorNPC* npc =
        ScriptNPC(element, "Script Error: Trying to set an AI level of an invalid actor element.",
                  "Script Error: Trying to set an AI level of a non-NPC.");
    if (npc == nullptr) return false;
    // Handled ahead of the range and villain checks, so it works on civilians too, and the value
    // is ignored.
    if (property == 6) {
        npc->ClearPCSightFlags();
        return true;
    }
    if (property < 0 || property > 5) {
        ReportMessage(0, kScriptSource, __LINE__, "Script Error: Illegal ID %u for AI property",
                      static_cast<unsigned>(property));
        return false;
    }
    if (!MWElementKind::IsVillain(npc->kind)) {
        ScriptError(CivilianPropertyRefusal(property));
        return false;
    }
    // The cast relies on the villain check just above; a civilian has no such fields to write.
    return SetVillainProperty(*static_cast<MWElementActorNPCVillain*>(npc), property, value);
}

void SetPathWalkingStyle(MWElementHandle element, int32_t style)
{
    MWElementActorNPC* npc = ScriptNPC(
        element, "Script Error: Trying to set path walking style of an invalid actor element.",
        "Script Error: Trying to set path walking style of a non-NPC.");
    if (npc == nullptr) return;
    // Indexed by the script's style, so its size must match the range check below. The last entry
    // breaks the run: style 3 stores 0x2000, not 3.
    static constexpr uint16_t kStyles[4] = {0, 1, 2, 0x2000};
    if (style < 0 || style > 3) {
        ReportMessage(0, kScriptSource, __LINE__,
                      "Script Error: Illegal ID %u for path walking style",
                      static_cast<unsigned>(style));
        return;
    }
    // Replaces the whole word, so walk flags set earlier do not survive the call.
    npc->walkFlags = kStyles[style];
}

// ---------------------------------------------------------------------------------------------
// Forced battle decisions and noises

void ForceBattleDecision(MWElementHandle element, int32_t decision)
{
    MWElement* actor = ScriptElement(
        element, "Script Error: You tried to force battle decision of an illegal actor");
    if (actor == nullptr) return;
    uint8_t persistent = 1;
    // Each decision has two identifiers, the plain one and the same plus 100, which differ just in
    // this flag. 103 becomes decision 3, code 6, with the flag at 0; plain 3 gives the same code
    // with the flag at 1.
    if (decision >= 100) {
        decision -= 100;
        persistent = 0;
    }
    if (!MWElementKind::IsVillain(actor->kind)) {
        ScriptError("Script Error: You tried to force battle decisions of a non-Villain.");
        return;
    }
    static constexpr int32_t kCodes[8] = {7, 3, 9, 6, 5, 4, 8, 10};
    int32_t code = 0;
    // 99, and so 199 as well, is accepted and keeps code 0. Any other number outside 0 to 7 is
    // reported in its reduced form, 150 as 50.
    if (decision >= 0 && decision <= 7)
        code = kCodes[decision];
    else if (decision != 99) {
        ReportMessage(0, kScriptSource, __LINE__,
                      "Script Error: Illegal identifier %u for battle decision.",
                      static_cast<unsigned>(decision));
        return;
    }
    auto* villain = static_cast<MWElementActorNPCVillain*>(actor);
    // Nothing is decided here: the code and its flag are left on the villain as pending, replacing
    // a pair stored by an earlier call.
    villain->pendingCombatDecision = code;
    villain->pendingDecisionReset = persistent;
}

void EmitNoise(MWLocationHandle location, int32_t noise)
{
    // The script numbers its noises without gaps while the event types skip 6, 7, 11 and 12: noise
    // 6 is type 8 and noise 9 is type 13. A new entry also needs the bound below raised.
    static constexpr uint32_t kEventTypes[15] = {0,  1,  2,  3,  4,  5,  8, 9,
                                                 10, 13, 14, 15, 16, 17, 18};
    if (noise < 0 || noise > 14) {
        ReportMessage(0, kScriptSource, __LINE__, "Illegal noise ID %u",
                      static_cast<unsigned>(noise));
        return;
    }
    const MWPointScript* point = ResolveScriptPoint(location);
    if (point == nullptr) {
        ScriptError("Script Error: You tried to emit a noise at an illegal location type");
        return;
    }
    BroadcastNoiseAtPoint(kEventTypes[noise], PointLocation(*point));
}

} // namespace ScriptNatives
