/*
 * Carries out the script natives that activate, place, turn, stop, freeze and hurt elements, and
 * that set abilities and minimap marks. A native given an element handle resolves it first, then
 * narrows the element by its kind or a dynamic_cast, and gives up with a neutral answer when
 * either step fails. GetLocation and SetLocation work through points: the first stores a new point
 * in a list shared by the whole file and answers its handle, the second places an element on a
 * point. ForgetScriptMadePoints empties that list.
 */
#include "ScriptAPI/MWScriptActorState.h"

#include <memory>
#include <vector>

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "Common/MWRunningMission.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementTarget.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Posse/MWElementActorPC.h"
#include "ScriptAPI/CurrentScriptElement.h"
#include "ScriptAPI/MWScriptLookup.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptBehaviourChecks.h"
#include "ScriptAPI/ScriptReport.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"
#include "World/MWPointScript.h"
#include "World/MWSectorMotionArea.h"

namespace {

// The points GetLocation made, alive until the end of the mission.
std::vector<std::unique_ptr<MWPointScript>>& MadePoints()
{
    // The list holds owning pointers, so a point stays at its address when the vector grows.
    static std::vector<std::unique_ptr<MWPointScript>> points;
    return points;
}

// Both motion-area bits of an area record.
constexpr uint32_t kMotionAreaBits = MWSector::kKindWalkable | MWSector::kKindRepulsiveEdges;

bool IsMotionArea(const MWSector* area)
{
    // Both bits must be set; an area with just one of them, or no area, is not a motion area.
    return area != nullptr && (area->kindBits & kMotionAreaBits) == kMotionAreaBits;
}

// The action that counts for an actor: its current order's, else its own.
int32_t CurrentAction(const MWElementActor& actor)
{
    return actor.currentOrder != nullptr ? actor.currentOrder->kind : actor.actionCode;
}

// Takes the element off the level; false when the element must not go (a player character in
// the posse, an NPC whose behaviour runs).
bool TakeOffLevel(MWElement& element)
{
    element.active = 0;
    element.offLevel = 1;
    const auto* character = dynamic_cast<const MWElementActorPC*>(&element);
    if (character != nullptr && character->actorActive != 0) {
        ScriptError("Script Error: Trying to send an enabled PC to Honolulu, this is VERBOTEN!");
        return false;
    }
    const auto* npc = dynamic_cast<const MWElementActorNPC*>(&element);
    if (npc != nullptr && npc->locked == 0) {
        ScriptError(
            "Script Error: Trying to send an NPC with unlocked AI to Honolulu, this is VERBOTEN!");
        return false;
    }
    // The saddle is an element of its own, so it has to be switched off along with its horse.
    if (auto* horse = dynamic_cast<MWElementActorHorse*>(&element);
        horse != nullptr && horse->saddleElement != nullptr)
        horse->saddleElement->active = 0;
    return true;
}

// Reverses the flags that TakeOffLevel sets, saddle included; placing the element is left to the
// caller.
void BringBack(MWElement& element)
{
    element.active = 1;
    element.offLevel = 0;
    if (auto* horse = dynamic_cast<MWElementActorHorse*>(&element);
        horse != nullptr && horse->saddleElement != nullptr)
        horse->saddleElement->active = 1;
}

// Puts an actor or an object on the point, following the sight obstacle under it.
void PlaceOnPoint(MWElement& element, const MWPointScript& point)
{
    // Position, layer and areas are set first, because the update, the display layer and the depth
    // that follow work on the sprite as placed.
    MWSprite& sprite = *element.sprite;
    sprite.SetPosition(point);
    sprite.layer = point.layer;
    sprite.motionArea = point.area;
    // A bad area is reported but does not stop the placement.
    if (!IsMotionArea(point.area))
        ReportMessage(0, kScriptSource, __LINE__,
                      "VERBOTEN SCRIPT : Character not lying on motion area (%f,%f) !",
                      double{point.x}, double{point.y});
    // With no area, or a sector of another type, the cast gives null and SetViewArea is not
    // called.
    if (auto* area = dynamic_cast<MWSectorMotionArea*>(point.area))
        sprite.SetViewArea(area->FindObstacleAt(point));
    sprite.Update();
    sprite.ComputeDisplayLayer(0);
    sprite.SetDepthNear(nullptr, false);
}

} // namespace

// Destroys the points that GetLocation made, so their handles must not be used after this.
// PlaceOnPoint copies layer and area out of a point.
void ForgetScriptMadePoints() { MadePoints().clear(); }

namespace ScriptNatives {

// ---------------------------------------------------------------------------------------------
// Activation and placement

bool ActivateActor(MWElementHandle element)
{
    MWElement* target =
        ScriptElement(element, "Script Error: You tried to activate an illegal actor");
    if (target == nullptr) return false;
    // Actors are switched by actorActive, other elements by active. For an actor that was taken
    // off the level this does not bring it back, since active and offLevel stay as they are;
    // SetLocation does that.
    if (auto* actor = dynamic_cast<MWElementActor*>(target))
        actor->actorActive = 1;
    else
        target->active = 1;
    return true;
}

bool DeactivateActor(MWElementHandle element)
{
    MWElement* target =
        ScriptElement(element, "Script Error: You tried to deactivate an illegal actor");
    if (target == nullptr) return false;
    auto* actor = dynamic_cast<MWElementActor*>(target);
    if (actor == nullptr) {
        target->active = 0;
        return true;
    }
    actor->actorActive = 0;
    // A player character also loses its planned action, so none is left waiting while it is
    // inactive.
    if (auto* character = dynamic_cast<MWElementActorPC*>(actor))
        character->SetPlannedAction(nullptr);
    // Reached for any actor, not just player characters; other elements have returned above.
    ResetRunningMissionQuickActions();
    return true;
}

// Takes a snapshot: the point keeps the place the element had at the call and does not follow it
// later. Each successful call adds a point to the list, even for the same element at the same
// place.
MWLocationHandle GetLocation(MWElementHandle element)
{
    const MWElement* target =
        ScriptElement(element, "Script Error: Trying to get the location of an invalid actor.");
    if (target == nullptr) return 0;
    // Elements of other kinds are turned away before their sprite is read.
    if (!MWElementKind::IsActor(target->kind) && !MWElementKind::IsObject(target->kind)) {
        ScriptError("Script Error: Unable to retrieve location information, trying to query an "
                    "uncompatible object (ask Orrick)");
        return 0;
    }
    auto point = std::make_unique<MWPointScript>();
    point->x = target->sprite->groundPoint.x;
    point->y = target->sprite->groundPoint.y;
    point->layer = target->sprite->layer;
    point->area = target->sprite->motionArea;
    MadePoints().push_back(std::move(point));
    // The move left `point` empty, so the handle is read from the stored element.
    return MadePoints().back()->GetHandle();
}

bool SetLocation(MWElementHandle element, MWLocationHandle location)
{
    MWElement* target =
        ScriptElement(element, "Script Error: Trying to set the location of an invalid actor.");
    if (target == nullptr) return false;
    // Location 0 stands for off the level, and the answer tells whether the element was allowed to
    // go.
    if (location == 0) return TakeOffLevel(*target);
    bool broughtBack = false;
    // Giving a location to an element that is off the level also brings it back.
    if (target->offLevel != 0) {
        BringBack(*target);
        broughtBack = true;
    }
    const MWPointScript* point = ResolveScriptPoint(location);
    if (point == nullptr) {
        ScriptError("Script Error: Trying to set the actor position using a wrong location type.");
        return false;
    }
    if (MWElementKind::IsActor(target->kind) || MWElementKind::IsObject(target->kind)) {
        PlaceOnPoint(*target, *point);
        return true;
    }
    // An element that is neither actor nor object cannot be placed, but bringing it back counts as
    // success. The error is kept for one that was on the level already.
    if (!broughtBack)
        ScriptError("Script Error: Unable to set a location, trying to use an uncompatible object "
                    "(ask Orrick)");
    return broughtBack;
}

int32_t GetDirection(MWElementHandle element)
{
    const MWElement* target =
        ScriptElement(element, "Script Error: Trying to get the direction of an invalid actor.");
    if (target == nullptr) return 0;
    // The value is read as a signed 16-bit number, so a stored 65535 would be answered as -1.
    return static_cast<int16_t>(target->sprite->direction);
}

bool SetDirection(MWElementHandle element, int32_t direction)
{
    MWElement* target =
        ScriptElement(element, "Script Error: Trying to set the direction of an invalid actor.");
    if (target == nullptr) return false;
    // Keeps the low four bits, so the direction wraps into 0 to 15: 17 becomes 1 and -1 becomes
    // 15.
    const auto turned = static_cast<uint16_t>(direction & 15);
    // Mobile elements turn through their own setter. For the rest both sprite directions are
    // written here, so that current and target direction agree.
    if (auto* mobile = dynamic_cast<MWElementMobile*>(target)) {
        mobile->SetDirection(turned);
        return true;
    }
    target->sprite->direction = turned;
    target->sprite->targetDirection = turned;
    if (auto* scripted = dynamic_cast<MWElementTarget*>(target)) scripted->directionChanged = 1;
    return true;
}

bool SelectCharacters(int32_t mask)
{
    MWEngine* engine = MWEngine::Instance();
    // Just the low 16 bits of the mask count: 0x10001 selects the same as 1. The answer is true
    // even without a running world.
    if (engine != nullptr) engine->SelectByMask(static_cast<uint16_t>(mask));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Actions, movement and freezing

int32_t GetAction(MWElementHandle element)
{
    const MWElement* target = ScriptElement(
        element, "Script Error: Trying to get animation of an invalid actor element.");
    if (target == nullptr) return 0;
    // The meaning of the answer depends on the element: an object gives its animation id, an actor
    // the kind of its current order or else its own action code.
    if (const auto* object = dynamic_cast<const MWElementObject*>(target))
        return static_cast<int32_t>(object->animationId);
    if (const auto* actor = dynamic_cast<const MWElementActor*>(target))
        return CurrentAction(*actor);
    ScriptError("Script Error: GetAction only available for real actors.");
    return 0;
}

int32_t GetMovementStyle(MWElementHandle element)
{
    const MWElement* target = ScriptElement(
        element, "Script Error: Trying to get the movement style of an invalid actor.");
    if (target == nullptr) return 0;
    const auto* actor = dynamic_cast<const MWElementActor*>(target);
    // The answer is 1 for actor state 2 and 0 for any other state; an element that is not an actor
    // gives 0 without an error.
    return actor != nullptr && actor->actorState == 2 ? 1 : 0;
}

bool SwitchProfile(MWElementHandle element)
{
    MWElement* target =
        ScriptElement(element, "Script Error: Trying to switch a profile for a non actor.");
    if (target == nullptr) return false;
    target->sprite->SwitchProfile();
    return true;
}

bool StopActor(MWElementHandle element)
{
    MWElement* target = ScriptElement(element, "Script Error: Trying to stop an invalid actor.");
    if (target == nullptr) return false;
    auto* actor = dynamic_cast<MWElementActor*>(target);
    // Class and kind must both say actor; failing either one gives the same error.
    if (actor == nullptr || !MWElementKind::IsActor(target->kind)) {
        ScriptError("Script Error: Trying to stop an 'actor' who has no legs.");
        return false;
    }
    actor->CancelSequence(8);
    return true;
}

void FreezeActor(MWElementHandle element, bool frozen)
{
    MWElementActorHuman* human =
        ScriptHuman(element, "Script Error: Trying to freeze invalid actor element.",
                    "Script Error: Trying to freeze a non-human. (Fried chicken not allowed)");
    if (human == nullptr) return;
    // NPCs and player characters are frozen through separate fields, so each needs its own cast. A
    // human of neither class is left unchanged.
    if (auto* npc = dynamic_cast<MWElementActorNPC*>(human))
        npc->frozen = frozen ? 1 : 0;
    else if (auto* character = dynamic_cast<MWElementActorPC*>(human))
        character->frozen = frozen ? 1 : 0;
}

void FreezeAllActors(bool frozen)
{
    // A copy: nothing here changes the table, but the walk must not depend on that.
    const std::vector<MWElementHandle> handles = ScriptActorTable::Handles();
    // FreezeActor checks each handle again, so an entry that is not human is skipped and the walk
    // goes on.
    for (MWElementHandle handle : handles) FreezeActor(handle, frozen);
}

void InflictPain(MWElementHandle element, int32_t amount, bool heavy)
{
    // Both a handle that does not resolve and an element that is not an actor end as null here, so
    // one message covers them.
    MWElement* target = ResolveScriptActor(element);
    auto* actor = target != nullptr && MWElementKind::IsActor(target->kind)
                      ? dynamic_cast<MWElementActor*>(target)
                      : nullptr;
    if (actor == nullptr) {
        ScriptError("Script Error: You can only inflict pain to actor");
        return;
    }
    MWEngine* engine = MWEngine::Instance();
    // Tested before the step is allocated, since without a world there is no sequence manager to
    // hand it to.
    if (engine == nullptr) return;
    auto* step = new MWSequenceElement;
    // The pain is not applied here but queued as a step on the actor at its ground point, with
    // code 45 for heavy and 47 otherwise. The amount is cut to 16 bits, so it should stay within 0
    // to 65535: 65537 would arrive as 1.
    step->SetPointTargetParams4(1, heavy ? 45 : 47, actor, actor->sprite->groundPoint, nullptr,
                                static_cast<uint16_t>(amount), 0, 0, 0);
    engine->sequenceManager.AddSingleStep(step);
}

bool IsActionAvailable(MWElementHandle element, int32_t action)
{
    MWElement* target = ResolveScriptActor(element);
    auto* character = target != nullptr ? dynamic_cast<MWElementActorPC*>(target) : nullptr;
    if (character == nullptr) {
        ScriptError("Script Error: Trying to set the availability of an actor who is not a "
                    "playable one");
        return false;
    }
    // An unknown action is simply unavailable, without the error that SetActionAvailability
    // reports. The test for negative values must come before the cast, which would turn -1 into a
    // huge index.
    if (action < 0 || action >= static_cast<int32_t>(character->abilityAvailable.size()))
        return false;
    return character->abilityAvailable[static_cast<size_t>(action)] != 0;
}

bool SetActionAvailability(MWElementHandle element, int32_t action, bool available)
{
    MWElement* target = ResolveScriptActor(element);
    auto* character = target != nullptr ? dynamic_cast<MWElementActorPC*>(target) : nullptr;
    if (character == nullptr) {
        ScriptError("Script Error: Trying to set the availability of an actor who is not a "
                    "playable one");
        return false;
    }
    if (action < 0 || action >= static_cast<int32_t>(character->abilityAvailable.size())) {
        ScriptError("Script Error: Trying to set the availability of an action that doesn't exist");
        return false;
    }
    character->abilityAvailable[static_cast<size_t>(action)] = available ? 1 : 0;
    // The flag is set after the ability has changed; without a running world the change still
    // stands.
    if (MWEngine* engine = MWEngine::Instance()) engine->recheckModePending = 1;
    return true;
}

bool SendFilterEvent(MWElementHandle element, int32_t event, int32_t value)
{
    // Only a valid NPC has a script of its own to ask; anything else answers no.
    MWElement* target = ResolveScriptActor(element);
    auto* npc = target != nullptr && MWElementKind::IsNPC(target->kind)
                    ? dynamic_cast<MWElementActorNPC*>(target)
                    : nullptr;
    // The qualified name picks the machine of the NPC's event interface, as other event interfaces
    // have a `script` member too.
    if (npc == nullptr || npc->IActorNPCScript::script == nullptr) return false;
    // Must live until the script has returned, so that ThisElement answers this NPC during the
    // call; the previous element is put back on leaving.
    CurrentScriptElement::Scope scope(npc);
    return npc->IActorNPCScript::RaiseFilterEvent(event, value) != 0;
}

void SetPCAsUnwantedFor(MWElementHandle element, MWElementHandle character)
{
    MWElement* first = ResolveScriptActor(element);
    auto* target = first != nullptr ? dynamic_cast<MWElementTarget*>(first) : nullptr;
    if (target == nullptr) {
        ScriptError("Script Error: The first parameter of SetPCAsUnwantedFor must be a target.");
        return;
    }
    // The second handle is looked at only when the first is a target, so one call reports at most
    // one of the two errors.
    MWElement* second = ResolveScriptActor(character);
    auto* member = second != nullptr ? dynamic_cast<MWElementActorPC*>(second) : nullptr;
    if (member == nullptr) {
        ScriptError("Script Error: The second parameter of SetPCAsUnwantedFor must be a valid PC.");
        return;
    }
    target->SetUnwantedPC(member);
}

void CustomizeMinimapDisplay(MWElementHandle element, int32_t code)
{
    MWElement* target = ScriptElement(
        element, "Script Error: Trying to customize minimap display of invalid actor.");
    if (target == nullptr) return;
    const bool plain = code == 0 || code == 1 || (code >= 100 && code <= 102) ||
                       (code >= 200 && code <= 202) || (code >= 300 && code <= 302) ||
                       code == 400 || code == 401 || code == 500;
    const bool humansOnly = code == 111 || code == 222 || code == 333;
    // Both checks come before the first write, so a refused code leaves the element's minimap code
    // and colours as they were.
    if (!plain && !humansOnly) {
        ScriptError("Script Error: Trying to customize minimap display with illegal dot ID.");
        return;
    }
    if (humansOnly && !MWElementKind::IsHuman(target->kind)) {
        ScriptError("Script Error: Minimap display codes 111, 222, 333 only valid for humans.");
        return;
    }
    target->minimapCode = static_cast<uint16_t>(code);
    const int32_t family = code / 100;
    // Picks the accepted codes of families 1 to 3, such as 100, 202 or 333. Codes 0, 1, 400, 401
    // and 500 store their number and leave the colours alone.
    const bool coloured = (code >= 100 && code <= 302 && code % 100 <= 2) || humansOnly;
    if (!coloured) return;
    static constexpr uint8_t kColours[3][3] = {{165, 255, 82}, {255, 0, 0}, {0, 190, 255}};
    // Only families 1 to 3 get here, so the row is within the table: 201 and 222 both give family
    // 2, row 1, which is red.
    const uint8_t* rgb = kColours[family - 1];
    const uint16_t colour = VCDrawManager::MakeColor(rgb[0], rgb[1], rgb[2]);
    target->colour1 = colour;
    target->colour2 = colour;
    target->colour3 = colour;
}

} // namespace ScriptNatives
