// The NPC natives that steer sight, gaze, post and the behaviour lock.
#include "ScriptAPI/MWScriptBehaviour.h"

#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Platform/Shell.h"
#include "ScriptAPI/MWScriptLookup.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptBehaviourChecks.h"
#include "ScriptAPI/ScriptReport.h"
#include "World/MWEngine.h"
#include "World/MWPointScript.h"

namespace {

// The first vision factor that view cone 13 sets.
constexpr float kWideVisionFactor = 1.3f;

// A valid element of the script actor table itself: mobiles do not count.
MWElement* TableActor(MWElementHandle handle)
{
    MWElement* element = ResolveScriptActor(handle);
    // A mobile gives null just like an invalid handle, so the caller reports both with the same
    // message.
    return element != nullptr && !MWElementKind::IsMobile(element->kind) ? element : nullptr;
}

} // namespace

namespace ScriptNatives {

// Ids 0 to 5 are vision modes as they stand, 6 to 11 go through the table below and 15 is mode 16.
// Ids 12 to 14 set no mode; they clear the look state or change the vision factors. True means
// that the id was accepted.
bool SetViewCone(MWElementHandle element, int32_t id)
{
    MWElementActorNPC* npc =
        ScriptNPC(element, "Script Error: Trying to set viewcone of an invalid actor element.",
                  "Script Error: Trying to set viewcone of a non-NPC.");
    if (npc == nullptr) return false;
    // Indexed by id minus 6, since these modes have gaps: id 6 gives mode 7, id 8 gives 10 and id
    // 11 gives 14.
    static constexpr uint32_t kHigherModes[6] = {7, 8, 10, 11, 13, 14};
    if (id >= 0 && id <= 5)
        npc->SetVisionMode(static_cast<uint32_t>(id));
    else if (id >= 6 && id <= 11)
        npc->SetVisionMode(kHigherModes[id - 6]);
    else if (id == 15)
        npc->SetVisionMode(16);
    else if (id == 12)
        npc->ClearLookState();
    else if (id == 13)
        npc->visionFactors[0] = kWideVisionFactor;
    else if (id == 14) {
        // Takes back the factor that id 13 sets, and also resets the second factor and raises
        // visionFactorFlag, both of which id 13 leaves alone.
        npc->visionFactors[0] = 1.0f;
        npc->visionFactors[1] = 1.0f;
        npc->visionFactorFlag = 1;
    } else {
        // The id is printed unsigned, so -1 shows up as 4294967295.
        ReportMessage(0, kScriptSource, __LINE__, "Script Error: Illegal ID %u for viewcone",
                      static_cast<unsigned>(id));
        return false;
    }
    return true;
}

void EnableViewCone(MWElementHandle element)
{
    MWEngine* engine = MWEngine::Instance();
    // 0 is a valid request to show no view cone, so it is handled before the NPC check.
    if (element == 0) {
        if (engine != nullptr) engine->viewConeElement = nullptr;
        return;
    }
    MWElementActorNPC* npc =
        ScriptNPC(element, "Script Error: Trying to enable view cone of invalid actor.",
                  "Script Error: Trying to enable view cone of non-NPC");
    // A refused handle leaves the element chosen earlier in place.
    if (npc != nullptr && engine != nullptr) engine->viewConeElement = npc;
}

// The checks run in a fixed order, actor, target, then the actor's kind, and the first that fails
// gives the only report.
void StareAtActor(MWElementHandle element, MWElementHandle other, bool turn)
{
    MWElement* actor = ResolveScriptActor(element);
    if (actor == nullptr) {
        ScriptError(
            "Script Error: Trying to get stare actor command for an invalid actor element.");
        return;
    }
    // Stricter than the lookup of the actor above: a mobile cannot be stared at and is reported as
    // an invalid target.
    MWElement* target = TableActor(other);
    if (target == nullptr) {
        ScriptError("Script Error: Trying to get stare actor command for an invalid target actor "
                    "element.");
        return;
    }
    if (!MWElementKind::IsNPC(actor->kind)) {
        ScriptError("Script Error: Trying to stare actor command for a non-NPC.");
        return;
    }
    // The cast relies on the IsNPC test just above.
    static_cast<MWElementActorNPC*>(actor)->FaceActor(target, turn);
}

// The last parameter has no name because it is ignored: FaceEventPoint gets true whatever the
// script passes.
void StareAtLocation(MWElementHandle element, MWLocationHandle location, bool)
{
    MWElementActorNPC* npc = ScriptNPC(
        element, "Script Error: Trying to get stare location command for an invalid actor element.",
        "Script Error: Trying to stare location command for a non-NPC.");
    if (npc == nullptr) return;
    const MWPointScript* point = ResolveScriptPoint(location);
    if (point == nullptr) {
        ScriptError("Script Error: You tried to stare at an illegal location type");
        return;
    }
    npc->FaceEventPoint(PointLocation(*point), true);
}

void SetPatrolPath(MWElementHandle element, int32_t path)
{
    MWElementActorNPC* npc =
        ScriptNPC(element, "Script Error: Trying to set patrol path for invalid actor element.",
                  "Script Error: Trying to set patrol path for non-NPC.");
    // The path number is cut to 16 bits, so -1 arrives as 65535.
    if (npc != nullptr) npc->SetPatrolPath(static_cast<uint16_t>(path));
}

void SetPost(MWElementHandle element, MWLocationHandle location, int32_t direction)
{
    MWElementActorNPC* npc =
        ScriptNPC(element, "Script Error: Trying to set post for invalid actor element.",
                  "Script Error: Trying to set post for non-NPC.");
    if (npc == nullptr) return;
    // Looked up only after the NPC has passed, so a call with both arguments wrong reports just
    // the NPC.
    const MWPointScript* point = ResolveScriptPoint(location);
    if (point == nullptr) {
        ScriptError("Script Error: You tried to set a post at an illegal location type");
        return;
    }
    npc->SetPost(PointLocation(*point), static_cast<uint16_t>(direction));
}

// An NPC is locked through its own method, which also receives the reason. An animal only has its
// scriptLock set and the reason is dropped. An actor of neither kind is reported and left alone.
void LockAI(MWElementHandle element, bool reason)
{
    MWElement* actor =
        ScriptElement(element, "Script Error: You tried to lock the AI of an illegal actor");
    if (actor == nullptr) return;
    if (MWElementKind::IsNPC(actor->kind))
        static_cast<MWElementActorNPC*>(actor)->LockAI(reason);
    else if (MWElementKind::IsAnimal(actor->kind))
        static_cast<MWElementActorAnimal*>(actor)->scriptLock = 1;
    else
        ScriptError("Script Error: You tried to lock the AI of a PC.");
}

void UnlockAI(MWElementHandle element)
{
    MWElement* actor =
        ScriptElement(element, "Script Error: You tried to unlock the AI of an illegal actor");
    if (actor == nullptr) return;
    if (MWElementKind::IsNPC(actor->kind)) {
        auto* npc = static_cast<MWElementActorNPC*>(actor);
        // An NPC must be locked before it can be unlocked, and a second unlock is reported. The
        // animal branch has no such test and runs in full each time.
        if (npc->locked != 0)
            npc->UnlockAI();
        else
            ScriptError("Script Error: You tried to unlock the AI a NPC which is not locked.");
    } else if (MWElementKind::IsAnimal(actor->kind)) {
        auto* animal = static_cast<MWElementActorAnimal*>(actor);
        // Cleared first, so that the new roam box and the reaction are handled with the lock
        // already off.
        animal->scriptLock = 0;
        animal->SetRoamBox();
        animal->React(6);
    } else {
        ScriptError("Script Error: You tried to unlock the AI of a PC.");
    }
}

bool SeesActor(MWElementHandle element, MWElementHandle other)
{
    MWElementActorNPC* npc = ScriptNPC(
        element, "Script Error: Trying to test if an invalid actor element sees another actor.",
        "Script Error: Trying to test if a non-NPC element sees another actor.");
    if (npc == nullptr) return false;
    MWElement* seen = ScriptElement(
        other, "Script Error: Trying to test if a NPC sees an invalid actor element.");
    if (seen == nullptr) return false;
    // This test must stay ahead of the cast to MWElementActor below.
    if (!MWElementKind::IsHuman(seen->kind)) {
        ScriptError("Script Error: Trying to test if a NPC sees an non-human.");
        return false;
    }
    // The rating call takes a place to write a score, but the score is not used: the answer is
    // whether the return value is nonzero.
    uint16_t score = 0;
    return npc->RateActorVisibility(static_cast<MWElementActor*>(seen), &score, nullptr, 0) != 0;
}

void SetCanTakeInBuildingEvenDead(MWElementHandle element)
{
    // Checked for validity first: a stale handle names no NPC.
    MWElement* actor = ResolveScriptActor(element);
    // An invalid handle and a wrong kind share one message here, so the lookup and the kind test
    // are done by hand.
    if (actor == nullptr || !MWElementKind::IsNPC(actor->kind)) {
        ScriptError(
            "Trying to give special 'can take in building even dead' authorization to non NPC");
        return;
    }
    static_cast<MWElementActorNPC*>(actor)->mayEnterBuildingDead = 1;
}

void DefineAnimalAlert(MWElementHandle animal, MWElementHandle master, int32_t value)
{
    // Both handles are resolved before either kind is tested, so an invalid handle is reported
    // ahead of a wrong kind, and a call makes one report at most.
    MWElement* beast = ScriptElement(
        animal, "Script Error: Trying to define animal alert for invalid animal actor.");
    if (beast == nullptr) return;
    MWElement* owner = ScriptElement(
        master, "Script Error: Trying to define animal alert for invalid master actor.");
    if (owner == nullptr) return;
    if (!MWElementKind::IsAnimal(beast->kind)) {
        ScriptError("Script Error: Trying to define animal alert with non-animal.");
        return;
    }
    // The roles are not interchangeable: the first element must be the animal and the second its
    // NPC master, so swapped arguments fail at the animal test above.
    if (!MWElementKind::IsNPC(owner->kind)) {
        ScriptError("Script Error: Trying to define animal alert with non-NPC master.");
        return;
    }
    MWEngine* engine = MWEngine::Instance();
    // Without an engine the alert is dropped quietly. The value is cut to 16 bits on its way in,
    // so 65537 arrives as 1.
    if (engine != nullptr)
        engine->AddAnimalAlert(static_cast<MWElementActor*>(beast),
                               static_cast<MWElementActor*>(owner), static_cast<uint16_t>(value));
}

} // namespace ScriptNatives
