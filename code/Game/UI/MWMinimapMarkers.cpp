// The minimap's marker for each element, and the order the markers are drawn in.
#include "UI/MWMinimap.h"

#include "Elements/MWElement.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"

#include <cmath>

namespace {

// Marker pictures of resource 186.
constexpr int32_t kMarkerHorse = 0;
constexpr int32_t kMarkerPosse = 1;
constexpr int32_t kMarkerPosseDown = 2;
constexpr int32_t kMarkerPosseStunned = 3;
constexpr int32_t kMarkerHostile = 4;
constexpr int32_t kMarkerHostileDead = 5;
constexpr int32_t kMarkerHostileStunned = 6;
constexpr int32_t kMarkerCivilian = 7;
constexpr int32_t kMarkerCivilianDead = 8;
constexpr int32_t kMarkerCivilianStunned = 9;
constexpr int32_t kMarkerAnimal = 10;
constexpr int32_t kMarkerObject = 11;

// Objects that show on the map only in some states: the snake until it is gone, the saddle
// while it lies on the ground, and Olmedo's item while he is in the level.
constexpr uint32_t kSnakeSubtype = 7;
constexpr uint32_t kSnakeGoneState = 33;
constexpr uint32_t kSaddleSubtype = 11;
constexpr uint32_t kOlmedoSubtype = 15;

// What a marker can show of an element's state. A flag stays false when the element lacks the
// sprite or the human part it is read from.
struct Looks {
    bool dead = false;
    bool lying = false;
    bool stunned = false;
};

Looks LooksOf(const MWElement& element)
{
    Looks looks;
    if (element.sprite != nullptr) {
        looks.dead = element.sprite->posture == MWPositionInterface::kPostureDead;
        looks.lying = element.sprite->posture == MWPositionInterface::kPostureLying;
    }
    // The stunned field belongs to the human class, so the cast is valid only behind this test.
    if (MWElementKind::IsHuman(element.kind))
        looks.stunned = static_cast<const MWElementActorHuman&>(element).stunned != 0;
    return looks;
}

int32_t PosseMarker(const Looks& l)
{
    // Death comes first: a member both dead and stunned gets the down marker.
    if (l.dead) return kMarkerPosseDown;
    return l.stunned ? kMarkerPosseStunned : kMarkerPosse;
}

int32_t CivilianMarker(const Looks& l)
{
    if (l.dead) return kMarkerCivilianDead;
    return l.stunned ? kMarkerCivilianStunned : kMarkerCivilian;
}

int32_t HostileMarker(const Looks& l)
{
    if (l.dead) return kMarkerHostileDead;
    return l.stunned ? kMarkerHostileStunned : kMarkerHostile;
}

int32_t ObjectMarker(const MWElementObject& object, bool olmedoInLevel)
{
    const uint32_t state = object.animationId;
    switch (object.subtype) {
    case kSnakeSubtype: return state != kSnakeGoneState ? kMarkerObject : MWMinimap::kNoMarker;
    case kSaddleSubtype:
        return state == 1 || state == 7 || state == 21 ? kMarkerObject : MWMinimap::kNoMarker;
    case kOlmedoSubtype: return olmedoInLevel ? kMarkerObject : MWMinimap::kNoMarker;
    default: return kMarkerObject;
    }
}

// Chooses by what the element is, for code 1. Any kind that gets as far as IsNPC and passes it is
// marked hostile, so civilians have to be picked out before it.
int32_t MarkerByKind(const MWElement& element, bool olmedoInLevel)
{
    using namespace MWElementKind;
    const uint32_t k = element.kind;
    const Looks looks = LooksOf(element);
    if (IsHorse(k)) return kMarkerHorse;
    if (IsPlayerCharacter(k)) {
        // Unlike PosseMarker, this also reads lying: a player character lying but not stunned
        // counts as down, while one lying and stunned gets the stunned marker.
        if (looks.dead || (looks.lying && !looks.stunned)) return kMarkerPosseDown;
        return looks.stunned ? kMarkerPosseStunned : kMarkerPosse;
    }
    if (IsCivilian(k)) return CivilianMarker(looks);
    if (IsNPC(k)) return HostileMarker(looks);
    if (IsAnimal(k)) return kMarkerAnimal;
    if (IsObject(k))
        return ObjectMarker(static_cast<const MWElementObject&>(element), olmedoInLevel);
    return MWMinimap::kNoMarker;
}

// Fixed markers of the codes the level script sets.
int32_t FixedMarker(uint16_t code)
{
    // These ignore posture and stun: 201 gives the stunned hostile marker whatever the element's
    // own state.
    switch (code) {
    case 100: return kMarkerPosse;
    case 101: return kMarkerPosseStunned;
    case 102: return kMarkerPosseDown;
    case 200: return kMarkerHostile;
    case 201: return kMarkerHostileStunned;
    case 202: return kMarkerHostileDead;
    case 300: return kMarkerCivilian;
    case 301: return kMarkerCivilianStunned;
    case 302: return kMarkerCivilianDead;
    case 400: return kMarkerAnimal;
    case 401: return kMarkerHorse;
    case 500: return kMarkerObject;
    // Unlisted codes, 0 among them, hide the element.
    default: return MWMinimap::kNoMarker;
    }
}

// Packs the groups into one number to compare: an object gives 65536, a player character 32768, a
// horse 4096 and an animal 2048. A villain sets two adjacent bits, which makes 24576, and a kind
// in none of these groups gets 0. The smaller key sorts first.
uint32_t MapKey(uint32_t k)
{
    using namespace MWElementKind;
    const uint32_t villain = IsVillain(k) ? 1 : 0;
    const uint32_t bits = (IsObject(k) ? 1u : 0u) << 5 | (IsPlayerCharacter(k) ? 1u : 0u) << 4 |
                          villain << 3 | villain << 2 | (IsHorse(k) ? 1u : 0u) << 1 |
                          (IsAnimal(k) ? 1u : 0u);
    return bits << 11;
}

} // namespace

// Codes 111, 222 and 333 put a human in the posse, hostile or civilian group whatever its kind,
// yet still follow its looks: with 111 a stunned human gets the stunned posse marker, and an
// element that is not human gets none.
int32_t MWMinimap::MarkerFor(const MWElement& element, bool olmedoInLevel)
{
    const uint16_t code = element.minimapCode;
    const bool human = MWElementKind::IsHuman(element.kind);
    switch (code) {
    case 1: return MarkerByKind(element, olmedoInLevel);
    case 111: return human ? PosseMarker(LooksOf(element)) : kNoMarker;
    case 222: return human ? HostileMarker(LooksOf(element)) : kNoMarker;
    case 333: return human ? CivilianMarker(LooksOf(element)) : kNoMarker;
    default: return FixedMarker(code);
    }
}

// The sort needs a strict order, so equal elements must give false. The group key decides first,
// then the depth, with 0 for an element without a sprite, then the id.
bool MWMinimap::CompareMapOrder(const MWElement* a, const MWElement* b)
{
    const uint32_t keyA = MapKey(a->kind);
    const uint32_t keyB = MapKey(b->kind);
    if (keyA != keyB) return keyA < keyB;
    const float depthA = a->sprite != nullptr ? a->sprite->depth : 0.0f;
    const float depthB = b->sprite != nullptr ? b->sprite->depth : 0.0f;
    // A NaN depth goes after every number, so that the order stays strict.
    const bool nanA = std::isnan(depthA);
    const bool nanB = std::isnan(depthB);
    if (nanA != nanB) return nanB;
    // Two NaN depths skip this test and go on to the id; a NaN differs even from itself, so
    // comparing them here would call neither one first.
    if (!nanA && depthA != depthB) return depthA < depthB;
    return a->id < b->id;
}
