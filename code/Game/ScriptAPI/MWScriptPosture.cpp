// The natives of a human's posture and of effect animations.
#include "ScriptAPI/MWScriptActorState.h"

#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Posse/MWElementActorPC.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptBehaviourChecks.h"
#include "ScriptAPI/ScriptReport.h"
#include "World/MWEngine.h"

namespace {

// The movement mode of the special walk, which reads as posture 7.
constexpr int32_t kSpecialWalkMode = 6;
// The stun level that KnockOut gives; SettleInto and StandUp set 0 to clear it.
constexpr uint16_t kScriptStunned = 300;

// Lying knocked out reads as posture 17, the one that knocks a human out when set.
int32_t LyingPosture(const MWElementActorHuman& human)
{
    // The mode is tested before the stun, so a human in the special walk reads as 7 even while
    // stunned.
    if (human.actorState == kSpecialWalkMode) return 7;
    return human.stunned != 0 ? 17 : 2;
}

// Splits sprite posture 6 for scripts. Health is tested first: at 0 or below the answer is 15,
// whatever the movement mode.
int32_t HeldPosture(const MWElementActorHuman& human)
{
    if (human.health <= 0) return 15;
    return human.actorState == kSpecialWalkMode ? 7 : 6;
}

// Animation, then a fresh idle action and no stun.
void SettleInto(MWElementActorHuman& human, int32_t animation)
{
    // The posture is set first so that it is already in place when the idle action is chosen.
    human.SetPosture(animation);
    human.ChooseIdleAction(true);
    human.SetStunLevel(0, true);
}

// Leaves the current posture for posture 0, with extra work that depends on what is being left: a
// lying NPC notifies its watchers, and a carrying posse member drops the held item before the
// posture changes.
void StandUp(MWElementActorHuman& human)
{
    // Kept from before the change, because the test after SetPosture still needs to know the old
    // posture.
    const int32_t from = human.sprite->posture;
    if (from == MWPositionInterface::kPostureLying) {
        if (auto* npc = dynamic_cast<MWElementActorNPC*>(&human)) npc->NotifyWatchersOfChange();
    }
    if (from == MWPositionInterface::kPostureCarrying) {
        if (auto* character = dynamic_cast<MWElementActorPC*>(&human)) character->DropHeldItem();
    }
    human.SetPosture(0);
    human.ChooseIdleAction(true);
    // Someone who was carrying keeps the present stun level; from every other posture it is
    // cleared.
    if (from != MWPositionInterface::kPostureCarrying) human.SetStunLevel(0, true);
}

// Ends the running sequence before the lying posture, action and stun are applied. Only an NPC
// also gets the event and is registered with the others; any other human stops at the stun.
void KnockOut(MWElementActorHuman& human)
{
    human.CancelSequence(5);
    human.SetPosture(2);
    human.actionCode = 211;
    human.SetStunLevel(kScriptStunned, true);
    if (auto* npc = dynamic_cast<MWElementActorNPC*>(&human)) {
        npc->PostEvent(17);
        npc->RegisterWithOtherNPCs();
    }
}

// A valid effect element, else the message.
MWElement* ScriptEffect(MWElementHandle handle, const char* notEffect)
{
    MWElement* element = ScriptElement(handle, "Script Error: Invalid Actor.");
    if (element == nullptr) return nullptr;
    // An effect has both low bits of its kind clear: kind 4 passes, as 4 & 3 is 0, while kind 5
    // leaves 1 and is refused.
    if ((element->kind & 3) != 0) {
        ScriptError(notEffect);
        return nullptr;
    }
    return element;
}

} // namespace

namespace ScriptNatives {

// Translates the sprite's posture into the script's numbering. It gives -1 for a refused element
// and 666 for a sprite posture without a script number.
int32_t GetPosture(MWElementHandle element)
{
    const MWElementActorHuman* human =
        ScriptHuman(element, "Script Error: Trying to get the posture of an invalid actor.",
                    "Script Error: You can only get the posture of a human.");
    if (human == nullptr) return -1;
    const int32_t state = human->sprite->posture;
    // The two numberings differ in places: sprite 7 reads as 16, and 12, 13 and 14 each read one
    // higher. SetPosture must keep the reverse for those it can set, so script 16 sets 7 and
    // script 14 sets 13.
    switch (state) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 5:
    case 8:
    case 9:
    case 10:
    case 11: return state;
    case 2: return LyingPosture(*human);
    case 6: return HeldPosture(*human);
    case 7: return 16;
    case 12: return 13;
    case 13: return 14;
    case 14: return 15;
    default: return 666;
    }
}

void SetPosture(MWElementHandle element, int32_t posture)
{
    MWElementActorHuman* human =
        ScriptHuman(element, "Script Error: Trying to set the posture of an invalid actor.",
                    "Script Error: You can only set the posture of a human.");
    if (human == nullptr) return;
    switch (posture) {
    case 0: StandUp(*human); return;
    case 2: SettleInto(*human, 2); return;
    case 5:
        // Postures 5 and 7 both use sprite posture 2 and differ by action and mode. Neither
        // touches the stun level, unlike SettleInto.
        human->SetPosture(2);
        human->actionCode = 84;
        return;
    case 7:
        human->SetPosture(2);
        // This mode is what lets LyingPosture answer 7 instead of 2 or 17.
        human->actorState = kSpecialWalkMode;
        human->actionCode = 139;
        return;
    case 10: SettleInto(*human, 10); return;
    case 14: {
        human->SetPosture(13);
        const MWEngine* engine = MWEngine::Instance();
        // Action 154 needs a main mobile in the engine; without one an ordinary idle action is
        // chosen.
        if (engine != nullptr && engine->mainMobile != nullptr)
            human->actionCode = 154;
        else
            human->ChooseIdleAction(true);
        human->SetStunLevel(0, true);
        return;
    }
    case 16: SettleInto(*human, 7); return;
    case 17: KnockOut(*human); return;
    default: break;
    }
    // A number in range with no setter, such as 3, gets another message than one outside it, such
    // as 18. A negative number is printed unsigned, so -1 shows as 4294967295.
    if (posture >= 0 && posture <= 15)
        ReportMessage(1, kScriptSource, __LINE__,
                      "Script Error: Actually you cannot set posture %u",
                      static_cast<unsigned>(posture));
    else
        ReportMessage(0, kScriptSource, __LINE__, "Script Error: Illegal ID %u for setting posture",
                      static_cast<unsigned>(posture));
}

bool IsAnimationActive(MWElementHandle element)
{
    const MWElement* effect = ScriptEffect(
        element, "Script Error: You can't do a IsAnimationActive on a non FX element.");
    // A refused element also gives false, so only the report tells it from an effect that is
    // switched off.
    return effect != nullptr && effect->active != 0;
}

// Switches the element's active flag and leaves the sprite alone; ResetAnimation does the
// opposite.
bool SetAnimationState(MWElementHandle element, bool running)
{
    MWElement* effect = ScriptEffect(
        element, "Script Error: You can't do a SetAnimationState on a non FX element.");
    if (effect == nullptr) return false;
    effect->active = running ? 1 : 0;
    return true;
}

bool ResetAnimation(MWElementHandle element)
{
    MWElement* effect = ScriptEffect(
        element, "Script Error: You can't do a SetAnimationState on a non FX element.");
    if (effect == nullptr) return false;
    effect->sprite->FreezeAnimation(false);
    return true;
}

} // namespace ScriptNatives
