// The natives of the posse's numbered properties and special items, and of horses and riders.
#include "ScriptAPI/MWScriptActorState.h"

#include "AI/MWOrder.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "ScriptAPI/MWScriptLookup.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "ScriptAPI/ScriptBehaviourChecks.h"
#include "ScriptAPI/ScriptReport.h"
#include "World/MWEngine.h"
#include "World/MWPointScript.h"

namespace {

// The object subtype of a gatling.
constexpr uint32_t kGatlingSubtype = 12;

// Gives the element as the asked class when its kind tag matches and the cast succeeds; otherwise
// reports the caller's refusal text and returns null. The tag is compared first, so the cast runs
// only on a match.
template <class Member>
Member* PosseMemberOf(MWElement& element, uint32_t kind, const char* refusal)
{
    auto* member = element.kind == kind ? dynamic_cast<Member*>(&element) : nullptr;
    if (member == nullptr) ScriptError(refusal);
    return member;
}

// A human's field for properties 10 and 12, with the get or set refusal.
MWElementActorHuman* PropertyHuman(MWElement& element, bool setting, int32_t property)
{
    // The kind test and the cast must both pass. A failed cast and a foreign kind end the same
    // way, as null followed by a refusal.
    auto* human = MWElementKind::IsHuman(element.kind)
                      ? dynamic_cast<MWElementActorHuman*>(&element)
                      : nullptr;
    if (human != nullptr) return human;
    // The callers send only 10 or 12, so the else branch stands for 12. A further property routed
    // here would get the concussion texts.
    if (property == 10)
        ScriptError(setting ? "Script Error: Trying to set life points of a non-human."
                            : "Script Error: Trying to get life points of a non-human.");
    else
        ScriptError(setting ? "Script Error: Trying to set concussion healing of a non-human."
                            : "Script Error: Trying to get concussion healing of a non-human.");
    return nullptr;
}

// A posse item count (properties 0 to 8) of the element; null after the refusal.
int16_t* ItemCount(MWElement& element, int32_t property)
{
    // Callers must let through only 0 to 3 and 5 to 8. The default branch serves 8, so a stray 4
    // or 9 would land there and be answered with the tequila bottle count.
    switch (property) {
    case 0:
        // The result points into the element itself: GetProperty reads through it and SetProperty
        // writes through it. It is used at once and not kept, since it is good only as long as the
        // element lives.
        if (auto* teague = PosseMemberOf<MWHollis>(
                element, MWElementKind::kHollis,
                "Script Error: Trying to set the number of dynamite of a non Teague character."))
            return &teague->throwCount;
        return nullptr;
    case 1:
        if (auto* parson = PosseMemberOf<MWParson>(
                element, MWElementKind::kParson,
                "Script Error: Trying to set the number of bullets of a non Parson character."))
            return &parson->secondFirearmRounds;
        return nullptr;
    case 2:
        if (auto* parson = PosseMemberOf<MWParson>(element, MWElementKind::kParson,
                                                   "Script Error: Trying to set the number of "
                                                   "healing dose of a non Parson character."))
            return &parson->healCount;
        return nullptr;
    case 3:
        if (auto* parson = PosseMemberOf<MWParson>(
                element, MWElementKind::kParson,
                "Script Error: Trying to set the number of flasks of a non Parson character."))
            return &parson->throwCount;
        return nullptr;
    case 5:
        if (auto* yelka = PosseMemberOf<MWFenwu>(element, MWElementKind::kFenwu,
                                                 "Script Error: Trying to set the number of "
                                                 "lumina dose of a non Yelka character."))
            return &yelka->luminaDoseCount;
        return nullptr;
    case 6:
        if (auto* yelka = PosseMemberOf<MWFenwu>(
                element, MWElementKind::kFenwu,
                "Script Error: Trying to set the number of peanuts of a non Yelka character."))
            return &yelka->peanutCount;
        return nullptr;
    case 7:
        if (auto* olmedo = PosseMemberOf<MWOlmedo>(
                element, MWElementKind::kOlmedo,
                "Script Error: Trying to set the number of stones of a non Olmedo character."))
            return &olmedo->throwCount;
        return nullptr;
    default:
        if (auto* olmedo = PosseMemberOf<MWOlmedo>(element, MWElementKind::kOlmedo,
                                                   "Script Error: Trying to set the number of "
                                                   "tequila bottle of a non Olmedo character."))
            return &olmedo->placeCount;
        return nullptr;
    }
}

// Lottie's cards.
int16_t* CardCount(MWElement& element)
{
    auto* lottie = PosseMemberOf<MWOpal>(
        element, MWElementKind::kOpal,
        "Script Error: Trying to set the number of cards of a non Lottie character.");
    // PosseMemberOf has already reported the refusal when this gives null, so callers just return
    // their failure value.
    return lottie != nullptr ? &lottie->throwItemCount : nullptr;
}

// Accepts an element only if it is an object by class and by kind and has the gatling subtype. The
// setting flag changes nothing but the wording of the refusal.
MWElementObject* Gatling(MWElement& element, bool setting)
{
    // The null test comes first in the condition below, because subtype can be read only after the
    // cast has succeeded.
    auto* object = dynamic_cast<MWElementObject*>(&element);
    if (object != nullptr && MWElementKind::IsObject(element.kind) &&
        object->subtype == kGatlingSubtype)
        return object;
    ScriptError(setting
                    ? "Script Error: Trying to set the number of gattling ammo of a nongattling."
                    : "Script Error: Trying to get the number of gattling ammo of a nongattling.");
    return nullptr;
}

// Puts a posse member's item on the point and makes it active.
void PutItemOnPoint(MWElement& item, const MWPointScript& point)
{
    // The layer and area come from the same point as the position, so the three agree. The item
    // turns active last, when its place is complete.
    item.sprite->SetPosition(point);
    item.sprite->Update();
    item.sprite->layer = point.layer;
    item.sprite->motionArea = point.area;
    item.active = 1;
}

// Getting on or off a horse.
bool IsMounting(const MWElementActor& actor)
{
    // A current order decides alone; the action code counts only when there is no order. With an
    // order of kind 20 the answer is true whatever the action code, while an order of kind 3 gives
    // false even if the action code is 15.
    const int32_t action =
        actor.currentOrder != nullptr ? actor.currentOrder->kind : actor.actionCode;
    return action == 15 || action == 20 || action == 21;
}

// Resolves a handle to a horse with two separate reports: the first text for a handle that
// resolves to nothing, the second for an element that is no horse. Null means a report has been
// made, so callers add none.
MWElementActorHorse* ScriptHorse(MWElementHandle handle, const char* invalid, const char* notHorse)
{
    MWElement* element = ResolveScriptActor(handle);
    if (element == nullptr) {
        ScriptError(invalid);
        return nullptr;
    }
    // The element is known to exist here, so a null from this point on means the wrong type and
    // gets the second text.
    auto* horse = MWElementKind::IsHorse(element->kind)
                      ? dynamic_cast<MWElementActorHorse*>(element)
                      : nullptr;
    if (horse == nullptr) ScriptError(notHorse);
    return horse;
}

// Turns a null element into 0, the value the horse and rider natives give a script for "none".
MWElementHandle HandleOf(const MWElement* element)
{
    return element != nullptr ? element->GetHandle() : 0;
}

} // namespace

namespace ScriptNatives {

// ---------------------------------------------------------------------------------------------
// Numbered properties

int32_t GetProperty(MWElementHandle element, int32_t property)
{
    // Failure of any sort comes back as -1. The counts read through ItemCount are widened as
    // unsigned, so they lie between 0 and 65535 and can't be mistaken for it.
    MWElement* target =
        ScriptElement(element, "Script Error: Trying to set the property of an invalid actor.");
    if (target == nullptr) return -1;
    // These numbers share ItemCount. The gap at 4 is deliberate in the range test, as the cards
    // have their own function, and the numbers from 10 up are sorted out in the switch below.
    if ((property >= 0 && property <= 3) || (property >= 5 && property <= 8)) {
        // Yelka's lumina doses and peanuts are read through her own methods instead of the raw
        // fields. When the element is not Yelka, both tests fall through to ItemCount, which makes
        // the refusal and leads to -1.
        if (property == 5)
            if (auto* yelka = dynamic_cast<MWFenwu*>(target);
                yelka != nullptr && target->kind == MWElementKind::kFenwu)
                return yelka->GetLuminaDoseCount();
        if (property == 6)
            if (auto* yelka = dynamic_cast<MWFenwu*>(target);
                yelka != nullptr && target->kind == MWElementKind::kFenwu)
                return yelka->GetPeanutCount();
        const int16_t* count = ItemCount(*target, property);
        // The cast to unsigned keeps the upper half of the 16 bits positive: a count set to 40000
        // is held as -25536 and reads back as 40000. Without it a stored -1 would look like the
        // failure value.
        return count != nullptr ? static_cast<uint16_t>(*count) : -1;
    }
    switch (property) {
    case 4: {
        const int16_t* cards = CardCount(*target);
        return cards != nullptr ? static_cast<uint16_t>(*cards) : -1;
    }
    case 10:
    case 12: {
        // The false picks the "get" wording of the refusal; SetProperty passes true for the same
        // check.
        const MWElementActorHuman* human = PropertyHuman(*target, false, property);
        if (human == nullptr) return -1;
        return property == 10 ? human->health : human->stunRecovery;
    }
    case 11: {
        const MWElementObject* gatling = Gatling(*target, false);
        return gatling != nullptr ? gatling->quantity : -1;
    }
    // The loaded rounds are open to every element that casts to MWElementActorPC, with no test of
    // a particular posse member. This number can be read but not set: SetProperty has no case for
    // it.
    case 13: {
        const auto* character = dynamic_cast<const MWElementActorPC*>(target);
        if (character == nullptr) {
            ScriptError("Script Error: unable to retrieve the amount of bullet from a non NPC.");
            return -1;
        }
        return static_cast<uint16_t>(character->roundsLoaded);
    }
    // Numbers without a case, such as 9 or 14, give -1 with no report, unlike a known number asked
    // of the wrong element.
    default: return -1;
    }
}

// True means that a value was written. False covers an element that can't be found, one of the
// wrong type and a number with no setter. Values are cut to 16 bits without a range check, so
// 65541 is stored as 5.
bool SetProperty(MWElementHandle element, int32_t property, int32_t value)
{
    MWElement* target =
        ScriptElement(element, "Script Error: Trying to set the property of an invalid actor.");
    if (target == nullptr) return false;
    // The split must match the one in GetProperty, as ItemCount depends on both callers to keep 4
    // and the higher numbers away from it.
    if ((property >= 0 && property <= 3) || (property >= 5 && property <= 8)) {
        int16_t* count = ItemCount(*target, property);
        if (count == nullptr) return false;
        *count = static_cast<int16_t>(value);
        return true;
    }
    switch (property) {
    case 4: {
        int16_t* cards = CardCount(*target);
        if (cards == nullptr) return false;
        *cards = static_cast<int16_t>(value);
        return true;
    }
    case 10:
    case 12: {
        MWElementActorHuman* human = PropertyHuman(*target, true, property);
        if (human == nullptr) return false;
        // The two fields are cut differently. Life points keep their sign, so -1 stays -1, while
        // the concussion healing is cast to unsigned and -1 becomes 65535.
        if (property == 10)
            human->health = static_cast<int16_t>(value);
        else
            human->stunRecovery = static_cast<uint16_t>(value);
        return true;
    }
    case 11: {
        MWElementObject* gatling = Gatling(*target, true);
        if (gatling == nullptr) return false;
        // The ammunition wraps at 65536: a value of 70000 is stored as 4464.
        gatling->quantity = static_cast<uint16_t>(value);
        return true;
    }
    // Property 13 ends here along with the unknown numbers, and none of them is reported.
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The posse's special items

bool PutSnakeOnMap(MWLocationHandle location)
{
    // Only a bad location is reported. A missing engine, posse member or item returns false in
    // silence, and in each of these cases nothing has been changed yet.
    const MWPointScript* point = ResolveScriptPoint(location);
    if (point == nullptr) {
        ScriptError("Script Error: In PutSnakeOnMap you supplied a wrong kind of location");
        return false;
    }
    const MWEngine* engine = MWEngine::Instance();
    MWHollis* teague = engine != nullptr ? engine->hollis : nullptr;
    if (teague == nullptr || teague->personalObject == nullptr) return false;
    // The held flag and the item's place on the map change together. If the flag stayed set,
    // Teague would count as holding an item that also lies active on the map.
    teague->holdsPersonalObject = 0;
    PutItemOnPoint(*teague->personalObject, *point);
    return true;
}

// Follows the steps of PutSnakeOnMap for Brannock's watch: location first, then owner and item,
// and only then the changes, so that a false return leaves the watch where it was.
bool PutWatchOnMap(MWLocationHandle location)
{
    const MWPointScript* point = ResolveScriptPoint(location);
    if (point == nullptr) {
        ScriptError("Script Error: In PutWatchOnMap you supplied a wrong kind of location");
        return false;
    }
    const MWEngine* engine = MWEngine::Instance();
    MWBrannock* brannock = engine != nullptr ? engine->brannock : nullptr;
    if (brannock == nullptr || brannock->watch == nullptr) return false;
    // Cleared in step with the item becoming active, so the watch is not both held and lying on
    // the point.
    brannock->holdsWatch = 0;
    PutItemOnPoint(*brannock->watch, *point);
    return true;
}

// The reverse of putting an item on the map: the dagger turns inactive and the held flag is set
// again. There is no handle to check, so false means only that the engine, Brannock or the dagger
// is absent, and it is not reported.
bool RecallBrannockItem()
{
    const MWEngine* engine = MWEngine::Instance();
    MWBrannock* brannock = engine != nullptr ? engine->brannock : nullptr;
    if (brannock == nullptr || brannock->dagger == nullptr) return false;
    brannock->dagger->active = 0;
    brannock->holdsDagger = 1;
    // The engine needs no test here, because brannock could be found only through it. Null entries
    // in the list are skipped, and NPCs with nothing attached are left untouched.
    for (MWElementActorNPC* npc : engine->npcList)
        if (npc != nullptr && npc->attachedProjectile != nullptr) npc->AttachProjectile(nullptr);
    return true;
}

// The actor is checked before the barrel, so when both are wrong only the question about Yelka is
// reported. With no return value, a script learns of a failure from the report alone.
void PutActorInBarrel(MWElementHandle actor, MWElementHandle barrel)
{
    // Both are checked for validity first: a stale handle names neither Yelka nor a barrel.
    MWElement* first = ResolveScriptActor(actor);
    auto* yelka = first != nullptr && first->kind == MWElementKind::kFenwu
                      ? dynamic_cast<MWFenwu*>(first)
                      : nullptr;
    if (yelka == nullptr) {
        ScriptError("Script Error: In PutActorInBarrel, where is Yelka ?");
        return;
    }
    // Looked up only once Yelka is known. A handle that resolves to nothing and an element that is
    // no object share one message.
    MWElement* second = ResolveScriptActor(barrel);
    auto* object = second != nullptr && MWElementKind::IsObject(second->kind)
                       ? dynamic_cast<MWElementObject*>(second)
                       : nullptr;
    if (object == nullptr) {
        ScriptError("Script Error: In PutActorInBarrel, the barrel is not valid");
        return;
    }
    yelka->PutInBarrel(object);
}

// ---------------------------------------------------------------------------------------------
// Horses and riders

MWElementHandle GetHorse(MWElementHandle element)
{
    const MWElementActorHuman* human =
        ScriptHuman(element, "Script Error: Trying to get horse of an invalid actor.",
                    "Script Error: You can only get horse of a non-human.");
    // While the human is getting on or off, the answer is 0 even if the horse field is already or
    // still filled. A script thus sees a horse only outside that transition.
    if (human == nullptr || IsMounting(*human)) return 0;
    return HandleOf(human->horse);
}

// Answers 0 for a refused element, a horse without a rider and a rider still getting on or off.
// Only the first of these is reported.
MWElementHandle GetRider(MWElementHandle element)
{
    const MWElementActorHorse* horse =
        ScriptHorse(element, "Script Error: Trying to get rider of an invalid actor.",
                    "Script Error: You can only get rider of a non-horse.");
    // The rider's own order or action is examined, not the horse's. The null test must stay ahead
    // of it, since IsMounting takes a reference.
    if (horse == nullptr || horse->rider == nullptr || IsMounting(*horse->rider)) return 0;
    return horse->rider->GetHandle();
}

// Uses the same conditions as GetRider, so a horse being mounted or left does not count as used.
// The two should be changed together.
bool IsHorseUsed(MWElementHandle element)
{
    const MWElementActorHorse* horse =
        ScriptHorse(element, "Script Error: Trying to get the location of an invalid actor.",
                    "Script Error: You made a IsHorseUsed on a non-horse.");
    return horse != nullptr && horse->rider != nullptr && !IsMounting(*horse->rider);
}

// The permission is kept on the human and so concerns that one person. ForbidHorse is the
// counterpart that marks the horse instead.
bool EnableHorseUseFor(MWElementHandle element, bool allowed)
{
    MWElement* target = ResolveScriptActor(element);
    auto* human = target != nullptr ? dynamic_cast<MWElementActorHuman*>(target) : nullptr;
    // An unresolved handle and an element that is not human both arrive here as null and share one
    // message.
    if (human == nullptr) {
        ScriptError("Script Error: EnableHorseUseFor, wrong parameters");
        return false;
    }
    human->mayUseHorses = allowed ? 1 : 0;
    return true;
}

// Sets or lifts a mark on the horse itself, whoever might want to ride it. False means that
// ScriptHorse refused the element and has already said so.
bool ForbidHorse(MWElementHandle element, bool forbidden)
{
    MWElementActorHorse* horse =
        ScriptHorse(element, "Script Error: Trying to forbid horse which is an invalid actor.",
                    "Script Error: You can only forbid a horse which is really a horse.");
    if (horse == nullptr) return false;
    horse->forbidden = forbidden ? 1 : 0;
    return true;
}

bool SetHorseWill(MWElementHandle element, bool will)
{
    MWElementActorHorse* horse =
        ScriptHorse(element, "Script Error: Trying to set the will of an invalid actor.",
                    "Script Error: You can only set the will of a horse.");
    if (horse == nullptr) return false;
    // Goes through the horse's method, unlike the neighbouring natives that write a flag field
    // directly.
    horse->SetWill(will ? 1 : 0);
    return true;
}

// Does its own lookup instead of calling ScriptHorse because it has a single text for both
// failures. Nothing is returned, so the report is the only sign of a refusal.
void SetHorseUserInput(MWElementHandle element, bool input)
{
    // Checked for validity first: a stale handle names no horse.
    MWElement* target = ResolveScriptActor(element);
    auto* horse = target != nullptr && MWElementKind::IsHorse(target->kind)
                      ? dynamic_cast<MWElementActorHorse*>(target)
                      : nullptr;
    if (horse == nullptr) {
        ScriptError("Script Error : trying to change user input for horse on something that is "
                    "not an horse");
        return;
    }
    horse->takesUserInput = input ? 1 : 0;
}

} // namespace ScriptNatives
