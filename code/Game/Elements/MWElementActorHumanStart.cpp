// How a human takes a step: what state and posture the step needs first, how its priority
// competes with the step being carried out, and the orders it becomes. Hits land here too: the
// victim's health, the damage number, the reaction and the witnesses.
#include "Elements/MWElementActorHuman.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Common/IsOneOf.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

using S = MWSequenceElement;
namespace Cmd = MWStepCommand;

// Tags the requirement codes carry; the checks read the low 13 bits.
constexpr uint32_t kStateTag = 0x2000;
constexpr uint32_t kPostureTag = 0x4000;
constexpr uint32_t kStanceTag = 0x8000;
// Bits of the masked requirement codes.
constexpr uint32_t kNeeded = 0x001;
// Shares its value with kMayStayCarrying. This one is read from the state code and the other from
// the posture code, so the two must not be mixed.
constexpr uint32_t kStateKeepsStance = 0x002;
constexpr uint32_t kMayStayCarrying = 0x002;
constexpr uint32_t kMayStayMounted = 0x008;
constexpr uint32_t kMayStayAtGun = 0x040;
constexpr uint32_t kMayStayInPassage = 0x100;
constexpr uint32_t kMayStayInPosture5 = 0x200;
// Does not decide whether the body is put down, only which of the two put-down orders is used.
constexpr uint32_t kPutDownDead = 0x400;

// The damage of a hit that only grazes (the blow marker), and the first damage a shot hit
// cannot deal.
constexpr uint32_t kBlowMarker = 64870;
// The blow marker 64870 also lies above this limit, so code that handles both has to test for the
// marker first.
constexpr uint32_t kNoDamageFrom = 32768;

// Behaviour events, their source kind, broadcast and voice lines.
constexpr uint16_t kEventAttacked = 32;
constexpr uint16_t kEventAttackSeen = 47;
constexpr uint8_t kBroadcastHit = 20;
constexpr uint8_t kAttitudeHostile = 4;
constexpr uint16_t kLineBlowDealt = 10;
constexpr uint16_t kLineKillingShot = 3;
constexpr uint8_t kVoiceVolume = 255;

// Order kinds the starts build.
constexpr int32_t kOrderStrike = 36;
constexpr int32_t kOrderStrikeLying = 112;
constexpr int32_t kOrderHitReaction = 32;
constexpr int32_t kOrderStunned = 30;
constexpr int32_t kOrderDie = 33;
constexpr int32_t kOrderShotStanding = 25;
constexpr int32_t kOrderShotAtGun = 91;
constexpr int32_t kOrderShotLying = 26;
constexpr int32_t kOrderShotStunned = 266;
constexpr int32_t kOrderPassageHit = 226;
constexpr int32_t kOrderPassageDeath = 227;
constexpr int32_t kOrderThrownBack = 222;
constexpr int32_t kOrderThrownBackDead = 223;
constexpr int32_t kOrderLeavePosture5 = 85;
constexpr int32_t kOrderPutBodyDown = 43;
constexpr int32_t kOrderPutDeadBodyDown = 269;
// The action code of a person stunned where it lies.
constexpr int32_t kLyingStunned = 271;

// A step with this value lets the actor work out the priority from the command; any other value is
// taken as it stands.
constexpr int32_t kNoPriorityChange = S::kPriorityByActor;

// Both ends belong to the range.
bool IsIn(int32_t value, int32_t first, int32_t last) { return value >= first && value <= last; }

// A new order of the kind appended to the step; the second mode byte 0 when asked.
MWOrder* AddOrder(S* step, int32_t kind, bool byteZero)
{
    // The order is handed to the step, and the returned pointer lets the caller fill in a target,
    // point or direction afterwards. Nothing here deletes it.
    auto* order = new MWOrder;
    order->kind = kind;
    if (byteZero) order->flagC = 0;
    step->AddOrder(order);
    return order;
}

MWOrder* AddPointOrder(S* step, int32_t kind, bool byteZero)
{
    MWOrder* order = AddOrder(step, kind, byteZero);
    order->point = step->point;
    return order;
}

// The kind is checked before the cast. The result is null for no element and for other kinds, so
// callers test it instead of the kind.
MWElementActorNPC* AsNPC(MWElement* element)
{
    return element != nullptr && MWElementKind::IsNPC(element->kind)
               ? dynamic_cast<MWElementActorNPC*>(element)
               : nullptr;
}

MWElementActorHuman* AsHuman(MWElement* element)
{
    return element != nullptr && MWElementKind::IsHuman(element->kind)
               ? dynamic_cast<MWElementActorHuman*>(element)
               : nullptr;
}

void SayLine(MWElement* speaker, uint16_t line)
{
    if (MWElementActorHuman* human = AsHuman(speaker)) human->SayVoiceLine(line, 0, kVoiceVolume);
}

// For steps with nothing to carry out: it ends the step as done without giving it an order.
void Release(S* step) { step->SetState(S::kDone, 0); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Requirements

void MWElementActorHuman::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                               uint32_t& postureCode, uint32_t& stanceCode)
{
    // Only the codes a command cares about are written; the others keep what the caller put in.
    // Shooting, for example, sets posture and stance but leaves the state code alone.
    switch (step->command) {
    case Cmd::kCloseCombatStrike:
    case Cmd::kMount:
    case Cmd::kRaiseHands:
    case Cmd::kBodyFound:
    case Cmd::kHumanAction67:
    case Cmd::kReload:
    case Cmd::kOlmedoOneStepAction:
    case Cmd::kActOnTarget:
        stateCode = kStateTag | kNeeded;
        postureCode = kPostureTag | kNeeded;
        break;
    case Cmd::kHit:
    case Cmd::kHit46:
    case Cmd::kHitWithoutBlow:
    case Cmd::kHit48:
    case Cmd::kHitWithoutBlow49:
    case Cmd::kThrownOffHorse:
    case Cmd::kFallOffHorse:
    case Cmd::kDeathOnTheSpot:
    case Cmd::kChangeHealth:
    case Cmd::kFallingOffHit:
    // 0x4319 holds the needed bit and the bits for staying mounted, in a passage and in posture 5.
    // The carrying and gun bits are absent, so a carrier first puts the body down and a gunner
    // first leaves the gun.
    case Cmd::kWarning: postureCode = 0x4319; break;
    case Cmd::kShoot:
        // 0x4059 allows shooting from a horse (0x008) and from a gun (0x040), but not while
        // carrying, in a passage or in posture 5.
        postureCode = 0x4059;
        stanceCode = 0x8080;
        break;
    case Cmd::kDismount: stateCode = kStateTag | kNeeded; break;
    case Cmd::kNoAction:
    case Cmd::kLowerHands:
    case Cmd::kLeaveMannedObject:
    case Cmd::kLastingActionEnd:
    case Cmd::kGetUp: break;
    case Cmd::kTakeMachineGun:
        stateCode = kStateTag | kNeeded;
        // 0x4041 allows only the gun posture, so a rider dismounts and a carrier puts the body
        // down before taking a gun.
        postureCode = 0x4041;
        break;
    case Cmd::kLastingActionStart:
        stateCode = kStateTag | kNeeded;
        // In posture 5 the lasting action is already under way, so no posture is asked for; asking
        // would first make the person leave it.
        if (sprite->posture != 5) postureCode = kPostureTag | kNeeded;
        break;
    case Cmd::kLeaveWeaponStance: stanceCode = kStanceTag | 0x200; break;
    default: MWElementActor::GetOrderRequirements(step, stateCode, postureCode, stanceCode); break;
    }
}

// Handles states 3 and 4 and leaves the rest to the base class. A missing state is not refused:
// the step gets the orders that lead out of the present state placed before its own, and
// acceptState becomes 0 to match.
bool MWElementActorHuman::CheckStateRequirement(uint32_t code, MWSequenceElement* step)
{
    if (actorState == 3) {
        if ((code & kNeeded) != 0) {
            // Passing an explicit code adds that action's order to this step while the step keeps
            // its own command for later.
            StartAction(step, Cmd::kLowerHands);
            step->acceptState = 0;
        }
        return true;
    }
    if (actorState == 4) {
        // The stance is left only when all of this holds: the step needs the state, lacks the keep
        // bit, is no stance change itself, and the person is in posture 0.
        const bool keeps = step->command == Cmd::kStanceChange || (code & kNeeded) == 0 ||
                           (code & kStateKeepsStance) != 0 || sprite->posture != 0;
        if (!keeps) {
            StartAction(step, Cmd::kLeaveWeaponStance);
            step->acceptState = 0;
        }
        return true;
    }
    return MWElementActor::CheckStateRequirement(code, step);
}

// Works like the state check: the order that leaves the present posture goes in first and
// acceptPosture becomes 0. Starts that read acceptPosture then react as for posture 0 and not for
// the posture just left.
bool MWElementActorHuman::CheckPostureRequirement(uint32_t code, MWSequenceElement* step)
{
    const bool needed = (code & kNeeded) != 0;
    switch (sprite->posture) {
    case MWPositionInterface::kPostureMounted:
        if (needed && (code & kMayStayMounted) == 0) {
            StartAction(step, Cmd::kDismount);
            step->acceptPosture = 0;
        }
        return true;
    case 4:
    // In these two postures no leaving order is added. A step that needs a posture and lacks the
    // passage bit gets false here, the one refusal this override gives itself.
    case 9: return !needed || (code & kMayStayInPassage) != 0;
    case 5:
        if (needed && (code & kMayStayInPosture5) == 0) {
            AddOrder(step, kOrderLeavePosture5, true);
            step->acceptPosture = 0;
        }
        return true;
    case MWPositionInterface::kPostureCarrying:
        if (needed && (code & kMayStayCarrying) == 0) {
            AddOrder(step, (code & kPutDownDead) != 0 ? kOrderPutDeadBodyDown : kOrderPutBodyDown,
                     true);
            step->acceptPosture = 0;
        }
        return true;
    case 13:
        if (needed && (code & kMayStayAtGun) == 0) {
            StartAction(step, Cmd::kLeaveMannedObject);
            step->acceptPosture = 0;
        }
        return true;
    default: return MWElementActor::CheckPostureRequirement(code, step);
    }
}

// ---------------------------------------------------------------------------------------------
// Priority

int32_t MWElementActorHuman::OrderPriority(const MWSequenceElement* step)
{
    // A priority set on the step wins over everything below, including the comparison of health
    // and damage.
    if (step->priority != kNoPriorityChange) return step->priority;
    const int32_t command = step->command;
    // Damage and health compare in 32 bits: a damage of 32,768 or more is never below a health.
    const int32_t damage = step->valueA;
    if (IsOneOf(command, {44, 50, 75, 128, 169}) || IsIn(command, 55, 58) || IsIn(command, 61, 68))
        return 8;
    // Health must exceed the damage to survive: with health 30, a damage of 29 gives 3 and a
    // damage of 30 gives 2.
    if (IsOneOf(command, {45, 46, 48, 69})) return health > damage ? 3 : 2;
    if (command == Cmd::kHitWithoutBlow || command == Cmd::kHitWithoutBlow49) {
        // The marker needs its own test, because its large value would otherwise look fatal
        // against any health. A person with the setting flag also counts as surviving, since
        // ReduceHealth takes nothing from it.
        if (GetSettingFlag() || step->valueA == kBlowMarker || health > damage) return 5;
        MWElement* attacker = step->target;
        // Working out the priority has an effect here: a player character whose shot will kill
        // speaks its line, so each further call for the same step can make it speak again.
        if (attacker != nullptr && MWElementKind::IsPlayerCharacter(attacker->kind))
            SayLine(attacker, kLineKillingShot);
        return 2;
    }
    if (IsIn(command, 51, 54)) return 0;
    if (command == Cmd::kDeathOnTheSpot) return 2;
    if (command == Cmd::kChangeHealth) return 3;
    if (command == Cmd::kWarning) return 4;
    return MWElementActor::OrderPriority(step);
}

// ---------------------------------------------------------------------------------------------
// Health, damage number, witnesses

int32_t MWElementActorHuman::ReduceHealth(uint32_t damage)
{
    // With the setting flag health stays as it is, yet the full damage is returned, so callers
    // still show a number and pass on a blow.
    if (GetSettingFlag()) return static_cast<int32_t>(damage);
    const int32_t had = health;
    // The comparison is made in 64 bits so that a large unsigned damage cannot turn negative.
    // Health 50 with damage 20 leaves 30 and returns 20; with damage 80 it leaves 0 and returns
    // 50, the part really lost.
    if (static_cast<int64_t>(damage) < had) {
        health = static_cast<int16_t>(had - static_cast<int32_t>(damage));
        return static_cast<int32_t>(damage);
    }
    health = 0;
    return had;
}

bool MWElementActorHuman::AddHealth(int32_t amount)
{
    // The sum is made in 32 bits and limited before it is narrowed, so it cannot wrap. Health 90
    // plus 25 ends at 100; a negative amount may take health below zero.
    const int32_t raised = std::clamp<int32_t>(health + amount, INT16_MIN, 100);
    health = static_cast<int16_t>(raised);
    return true;
}

void MWElementActorHuman::ShowDamage(int32_t value)
{
    // The number is passed on in 16 unsigned bits, so values from 32,768 to 65,535 still arrive as
    // positive numbers.
    if (MWEngine* engine = MWEngine::Instance())
        engine->titBits.Add(sprite->worldPoint, sprite->layer, 3, this,
                            static_cast<uint16_t>(value), nullptr, false, 0);
}

void MWElementActorHuman::AlertWitnessesOfAttack(MWElement* attacker, MWElement* victim)
{
    if (victim == nullptr) return;
    MWEngine* engine = MWEngine::Instance();
    // Only an attack by a player character on a civilian stirs the witnesses, and only civilians
    // among them.
    if (engine != nullptr && MWElementKind::IsCivilian(victim->kind) && attacker != nullptr &&
        MWElementKind::IsPlayerCharacter(attacker->kind)) {
        for (MWElementActorNPC* npc : engine->npcList) {
            if (npc == nullptr || !MWElementKind::IsCivilian(npc->kind)) continue;
            // What counts is seeing the attacker; whether the witness sees the victim is not
            // asked. The attitude is set before the event, so the handler already finds it
            // hostile.
            if (!npc->CanSeeElement(attacker)) continue;
            npc->attitude = kAttitudeHostile;
            npc->HandleEvent(MWAIEvent::FromElement(kEventAttackSeen,
                                                    MWAIEvent::kSourcePlayerCharacter, attacker));
        }
    }
    // Stands apart from the witnesses: an NPC victim turns hostile whatever its kind and whoever
    // attacked, even when no attacker is known.
    if (MWElementActorNPC* npc = AsNPC(victim)) npc->attitude = kAttitudeHostile;
}

// ---------------------------------------------------------------------------------------------
// Hits

namespace {

using Human = MWElementActorHuman;

void BroadcastHit(Human& human)
{
    MWLocation location;
    human.sprite->GetLocation(location);
    BroadcastEventToNPCs(kBroadcastHit, location, 0.0f, &human);
}

void FaceElement(Human& human, const MWElement* element)
{
    if (element != nullptr) human.TurnTowards(nullptr, element->sprite->groundPoint);
}

// The blow of commands 45, 46 and 48, by the posture given.
void StartBlow(Human& human, S* step, int32_t command, int32_t posture)
{
    MWElement* attacker = step->target;
    const uint32_t damage = step->valueA;
    // Command 46 differs from 45 and 48 in several ways below: it is given the posture at
    // acceptance, ignores a blow without damage, has its own speaker and does not set the
    // marked-kill flag.
    const bool byAcceptance = command == Cmd::kHit46;
    if (byAcceptance && damage == 0) return;
    Human::AlertWitnessesOfAttack(attacker, &human);
    // Witnesses have been told by now. A blow without damage still goes on when there is an
    // attacker, so it can bring a reaction without any loss.
    if (damage == 0 && attacker == nullptr) return;
    const uint32_t speaker = byAcceptance ? MWElementKind::kOpal : MWElementKind::kBrannock;
    if (attacker != nullptr && attacker->kind == speaker) SayLine(attacker, kLineBlowDealt);

    const int32_t loss = human.ReduceHealth(damage);
    // Must follow the loss of health, because it asks whether this blow left the person dead. The
    // flag is kept in the save record.
    if (!byAcceptance && human.health < 1 && step->flagA != 0) human.killedByMarkedHit = 1;
    // Shows the health really lost: a blow of 80 against health 50 shows 50.
    human.ShowDamage(loss);

    // Under command 46 a lying person goes through the same reactions as one in the listed
    // postures; under the other two it reaches the lying branch below.
    const bool sharesLying = byAcceptance && posture == MWPositionInterface::kPostureLying;
    if (IsOneOf(posture, {0, 5, 7, 10, 13}) || sharesLying) {
        if (human.health < 1) {
            // Command 48 gives the same reaction but is not broadcast to the NPCs, whether the
            // person lives or dies.
            if (command != Cmd::kHit48) BroadcastHit(human);
            FaceElement(human, attacker);
            AddOrder(step, kOrderDie, true);
            return;
        }
        if (command != Cmd::kHit48) BroadcastHit(human);
        const bool character = MWElementKind::IsPlayerCharacter(human.kind);
        // Only a player character struck by command 46 is stunned; all others play the ordinary
        // hit reaction.
        AddOrder(step, byAcceptance && character ? kOrderStunned : kOrderHitReaction, true);
        FaceElement(human, attacker);
        human.ReceiveBlow(loss, attacker, 0);
        return;
    }
    if (posture == MWPositionInterface::kPostureLying) {
        // A person already lying has no fall to play, so death is applied at once without an
        // order. A half turn is 8 of the 16 directions, so 13 becomes 5; setting both directions
        // alike leaves nothing to turn.
        if (human.health < 1) {
            human.OnDeath();
            human.SetPostureAndState(MWPositionInterface::kPostureDead, 0);
            const auto turned = static_cast<uint16_t>((human.sprite->direction + 8) & 15);
            human.sprite->direction = turned;
            human.sprite->targetDirection = turned;
        } else {
            human.ReceiveBlow(loss, attacker, 0);
        }
        return;
    }
    // In the passage the fitting order is added without a turn or a broadcast. Postures not
    // handled by any branch lose their health and get no order.
    if (posture == 4) {
        if (human.health > 0) {
            AddOrder(step, kOrderPassageHit, false);
            human.ReceiveBlow(loss, attacker, 0);
        } else {
            AddOrder(step, kOrderPassageDeath, false);
        }
    }
}

// The shot hit of commands 47 and 49, by the posture at acceptance.
void StartShotHit(Human& human, S* step)
{
    MWElement* attacker = step->target;
    const uint32_t damage = step->valueA;
    // The person turns to the step's point, not to the attacker, so this works for a shot whose
    // attacker is unknown.
    human.TurnTowards(nullptr, step->point);
    Human::AlertWitnessesOfAttack(attacker, &human);
    const bool marker = damage == kBlowMarker;
    // A graze costs one point directly and not through ReduceHealth, which would take the marker's
    // large value as damage. The lower limit keeps the 16-bit health from wrapping, and 1 is shown
    // even when the setting flag spares the health.
    if (marker) {
        if (!human.GetSettingFlag() && human.health > INT16_MIN)
            human.health = static_cast<int16_t>(human.health - 1);
        human.ShowDamage(1);
    } else {
        // A damage of 32,768 or more, a wrapped sum, deals nothing.
        human.ShowDamage(damage >= kNoDamageFrom ? static_cast<int32_t>(damage)
                                                 : human.ReduceHealth(damage));
    }

    MWElementActorNPC* npc = AsNPC(&human);
    const auto tellAttacked = [&] {
        if (npc != nullptr && attacker != nullptr)
            npc->HandleEvent(MWAIEvent::FromElement(kEventAttacked,
                                                    MWAIEvent::kSourcePlayerCharacter, attacker));
    };
    // Read after the damage has been applied, so it tells whether this shot killed.
    const bool alive = human.health >= 1;
    const int32_t posture = step->acceptPosture;
    bool reacted = false;
    // The order of the tests matters: a dead person falls and the NPCs hear of the hit, but the
    // event for being attacked goes only to one that lives.
    if (IsOneOf(posture, {0, 7, 10, 11, 12, 13})) {
        if (!alive) {
            AddOrder(step, kOrderDie, true);
            BroadcastHit(human);
            return;
        }
        BroadcastHit(human);
        tellAttacked();
        const MWEngine* engine = MWEngine::Instance();
        // The broadcast and the event have gone out by now, so the crew still notices the shot;
        // only the body's reaction is dropped and the step ends at once.
        if (posture == 13 && engine != nullptr && engine->mainMobile != nullptr) {
            // The big mounted gun's crew is not thrown out of it.
            Release(step);
        } else {
            // This kind reacts as if standing even at the gun; others in posture 13 get the order
            // made for it.
            const bool atGun = posture == 13 && human.kind != MWElementKind::kOlmedo;
            AddPointOrder(step, atGun ? kOrderShotAtGun : kOrderShotStanding, false);
        }
        reacted = true;
    } else if (IsOneOf(posture, {2, 5, 6})) {
        // For these postures death is not broadcast, unlike the group above; a survivor's hit is.
        if (!alive) {
            AddOrder(step, kOrderDie, false);
            return;
        }
        // A person stunned while down gets its own order, so the reaction starts from the stunned
        // pose.
        AddPointOrder(step, human.stunned != 0 ? kOrderShotStunned : kOrderShotLying, false);
        BroadcastHit(human);
        tellAttacked();
        reacted = true;
    } else if (posture == 4 || posture == 9) {
        if (alive) {
            AddOrder(step, kOrderPassageHit, false);
            human.ReceiveBlow(static_cast<int32_t>(damage), attacker, 0);
        } else {
            AddOrder(step, kOrderPassageDeath, false);
        }
    }
    // Only a surviving NPC outside the passage looks toward the point, and only after a graze; a
    // full hit leaves this to the events sent above.
    if (reacted && marker && npc != nullptr) npc->LookAt(step->point);
}

// The stun blow of command 60, by the posture at acceptance.
void StartStunBlow(Human& human, S* step)
{
    // Each handled posture shows the stun in its own way, and all of them reach AddStun at the
    // end. Any other posture returns early and gains no stun.
    const int32_t posture = step->acceptPosture;
    if (IsOneOf(posture, {0, 7, 8, 10, 11, 12, 13}))
        AddOrder(step, kOrderStunned, true);
    else if (posture == 2 || posture == 5)
        human.actionCode = kLyingStunned;
    else if (posture == 4 || posture == 9)
        AddOrder(step, kOrderPassageHit, true);
    else
        return;
    human.AddStun(step->count);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shooting, blasts

namespace {

constexpr int32_t kOrderShootRiding = 17;
constexpr int32_t kOrderShootLying = 8;
constexpr int32_t kOrderShoot = 28;
constexpr int32_t kOrderShootBigGun = 153;
constexpr int32_t kOrderShootMachineGun = 69;
// The horse's steps from this class on give way to its rider's.
constexpr int32_t kHorseStepsFrom = 8;
// How far a scattering weapon's aim is lowered on the screen before the pick, and raised after.
constexpr float kScatterLift = 16.0f;
constexpr uint32_t kPickKinds = 8;

// Null both without a horse and when the linked element is no actor, so callers need only one
// test.
MWElementActor* HorseOf(const Human& human)
{
    return human.horse != nullptr ? dynamic_cast<MWElementActor*>(human.horse) : nullptr;
}

bool HasBigGun()
{
    const MWEngine* engine = MWEngine::Instance();
    return engine != nullptr && engine->mainMobile != nullptr;
}

void StartShoot(Human& human, S* step)
{
    int32_t kind = kOrderShoot;
    switch (human.sprite->posture) {
    case MWPositionInterface::kPostureMounted:
        // The horse's own steps of class 8 and above are dropped before the rider's order is
        // added, so both do not act at once.
        if (MWElementActor* mount = HorseOf(human)) mount->CancelSequence(kHorseStepsFrom);
        kind = kOrderShootRiding;
        break;
    case MWPositionInterface::kPostureLying: kind = kOrderShootLying; break;
    // In posture 10 an NPC uses the lying shot, while a player character uses the standing one.
    case 10: kind = MWElementKind::IsNPC(human.kind) ? kOrderShootLying : kOrderShoot; break;
    case 13: kind = HasBigGun() ? kOrderShootBigGun : kOrderShootMachineGun; break;
    default: break;
    }
    auto* order = new MWOrder;
    order->kind = kind;
    order->target = step->target;
    // With a target the order carries only that target. Without one the aim is a screen point,
    // which has to be turned into a place in the world first.
    if (step->target == nullptr) {
        const bool scatters = human.weapon != nullptr && human.weapon->spreadFactor > 0;
        VCGeoPoint2D screen = step->point;
        // Screen y grows downward, so 200 is picked at 216, and the height taken away is given
        // back below: a pick at z 0 ends at z 16.
        if (scatters) screen.y += kScatterLift;
        // Starts as the screen point at height 0, which is what the order gets if no engine is
        // there to pick.
        MWVector3D picked(screen.x, screen.y, 0.0f);
        if (const MWEngine* engine = MWEngine::Instance())
            engine->grid.PickScreenPoint(picked, screen, kPickKinds);
        if (scatters) picked.z += kScatterLift;
        order->position = picked;
        order->point = VCGeoPoint2D(picked.x, picked.y);
    }
    step->AddOrder(order);
}

// The share of a blast's damage and push at the person's distance: 1 at the centre, 0 at the
// radius and beyond, and 0 for a blast without a radius.
float BlastShare(uint16_t radius, uint16_t distance)
{
    if (radius == 0) return 0.0f;
    // A radius of 100 and a distance of 25 give 0.75. A distance of 150 gives -0.5, which the
    // limit turns into 0, so damage and push cannot become negative.
    const float share = 1.0f - static_cast<float>(distance) / static_cast<float>(radius);
    return std::clamp(share, 0.0f, 1.0f);
}

void StartBlast(Human& human, S* step)
{
    const float share = BlastShare(step->valueC, step->valueD);
    // The fraction is cut off: 50 at a share of 0.75 is 37.5 and deals 37.
    const auto damage = static_cast<uint32_t>(static_cast<float>(step->valueA) * share);
    VCGeoVector2D push(0.0f, 0.0f);
    const VCGeoPoint2D& at = human.sprite->groundPoint;
    const float dx = at.x - step->point.x;
    const float dy = at.y - step->point.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // At the centre there is no way to push: the person stays as it faces.
    const bool pushed = length > 0.0f && std::isfinite(length);
    if (pushed) {
        // The direction is brought to length 1 and then scaled. With an offset of (3, 4) and a
        // strength of 10 the push is (6, 8).
        const float strength = static_cast<float>(step->valueB) * share;
        push = VCGeoVector2D(dx / length * strength, dy / length * strength);
    }

    MWElement* attacker = step->target;
    const int32_t loss = human.ReduceHealth(damage);
    human.ShowDamage(loss);
    const int32_t posture = step->acceptPosture;
    const bool alive = human.health >= 1;
    // The order is added for a share of 0 as well: a person at or beyond the radius is still
    // thrown back, with no damage and no push.
    if (IsOneOf(posture, {0, 2, 5, 7, 10, 13, 14})) {
        MWOrder* order = AddOrder(step, alive ? kOrderThrownBack : kOrderThrownBackDead, false);
        if (alive) human.ReceiveBlow(loss, attacker, 0);
        // Set after the order has joined the step. It stays (0, 0) when the person stood at the
        // blast's centre.
        order->direction = push;
        if (pushed) {
            // Faces the blast: away from the direction it is thrown.
            human.TurnTowards(nullptr, VCGeoPoint2D(at.x + dx, at.y + dy));
            // With the blast at x 0 and the person at x 10 it first turns toward x 20, away from
            // the blast, and the half turn then makes it face the blast. Writing both directions
            // makes this immediate instead of a turn during the flight.
            const auto facing = static_cast<uint16_t>((human.sprite->targetDirection + 8) & 15);
            human.sprite->direction = facing;
            human.sprite->targetDirection = facing;
        }
    } else if (posture == 4) {
        // In posture 4 the person loses health and reacts, but the push is not used.
        AddOrder(step, alive ? kOrderPassageHit : kOrderPassageDeath, false);
        if (alive) human.ReceiveBlow(loss, attacker, 0);
    }
}

void StartTakeGun(Human& human, S* step)
{
    MWElement* machineGun = step->target;
    if (machineGun == nullptr) {
        // Nothing to take: the step has nothing to do.
        Release(step);
        return;
    }
    // The link is kept for as long as the gun is manned and goes into the save record with the
    // person.
    human.gun = machineGun;
    machineGun->active = 0;
    // The person is placed on the gun's own ground point. The update comes after the move and
    // before the depth is set, so the depth is worked out from the new place.
    human.sprite->SetPosition(machineGun->sprite->groundPoint);
    human.sprite->Update();
    human.sprite->SetDepthNear(nullptr, false);
    AddOrder(step, 68, true);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Starting a step

void MWElementActorHuman::StartAction(MWSequenceElement* step, int32_t code)
{
    // kStepCommand means the step's own command. The requirement checks pass another code to put
    // an action in front of the step, and some cases below must then not end the step.
    const bool ownCommand = code == kStepCommand;
    if (ownCommand) code = step->command;
    const int32_t posture = sprite->posture;
    switch (code) {
    case Cmd::kCloseCombatStrike: {
        const MWElement* target = step->target;
        // The target's posture is read when the strike starts, so a victim that went down in the
        // meantime gets the strike at a lying person.
        const bool lying =
            target != nullptr && (target->sprite->posture == 2 || target->sprite->posture == 5);
        AddOrder(step, lying ? kOrderStrikeLying : kOrderStrike, true)->target = step->target;
        break;
    }
    // Commands 45 and 48 react by the posture the person has now, command 46 by the one stored
    // when the step was accepted.
    case Cmd::kHit:
    case Cmd::kHit48: StartBlow(*this, step, code, posture); break;
    case Cmd::kHit46: StartBlow(*this, step, code, step->acceptPosture); break;
    case Cmd::kHitWithoutBlow:
    case Cmd::kHitWithoutBlow49: StartShotHit(*this, step); break;
    case Cmd::kShoot: StartShoot(*this, step); break;
    case Cmd::kMount:
        // Only the value 1 allows mounting. Otherwise the step ends as cancelled and not as done,
        // so it does not pass for a completed mount.
        if (mayUseHorses == 1)
            AddPointOrder(step, 15, true);
        else
            step->SetState(S::kCancelled, 0);
        break;
    case Cmd::kDismount:
        if (MWElementActor* mount = HorseOf(*this)) {
            // The horse's steps are dropped before the order to get off, as when shooting from its
            // back, but here with false as the second argument.
            mount->CancelSequence(kHorseStepsFrom, false);
            AddOrder(step, 20, false)->target = horse;
        } else {
            Release(step);
        }
        break;
    case Cmd::kThrownOffHorse: AddPointOrder(step, 21, false); break;
    case Cmd::kFallOffHorse: AddPointOrder(step, 114, false); break;
    // Adds no order and leaves the step's state alone.
    case Cmd::kNoAction: break;
    case Cmd::kRaiseHands: AddOrder(step, 22, true); break;
    case Cmd::kLowerHands: AddOrder(step, 23, true); break;
    case Cmd::kDeathOnTheSpot:
        if (posture == 4 || posture == 9) {
            AddOrder(step, kOrderPassageDeath, false);
        } else {
            AddOrder(step, 201, true);
            // A quarter turn is 4 of the 16 directions: 14 becomes 2. Only the target direction
            // changes, so the present direction is kept at the start.
            sprite->targetDirection = static_cast<uint16_t>((sprite->direction + 4) & 15);
        }
        // Set directly and not through ReduceHealth, so the setting flag does not prevent this
        // death and no damage number appears.
        health = 0;
        break;
    case Cmd::kChangeHealth: StartStunBlow(*this, step); break;
    case Cmd::kTakeMachineGun: StartTakeGun(*this, step); break;
    case Cmd::kLeaveMannedObject: AddOrder(step, 90, false); break;
    case Cmd::kLastingActionStart:
    case Cmd::kLastingActionEnd:
        // Start and end act only from the fitting posture: 5 must not be entered twice nor left
        // when not in it. If nothing is to be done the step ends only when this is its own
        // command; as an action put in front, ending it would drop the real one.
        if (code == Cmd::kLastingActionStart && posture != 5)
            AddOrder(step, 83, true);
        else if (code == Cmd::kLastingActionEnd && posture == 5)
            AddOrder(step, kOrderLeavePosture5, true);
        else if (ownCommand)
            Release(step);
        break;
    case Cmd::kGetUp:
        if (posture == 2 || posture == 5) {
            // Cleared on getting up, so UpdateNearPointFlag looks for a marker again at the
            // person's next place.
            nearMarker = 0;
            AddOrder(step, 34, true);
        } else {
            Release(step);
        }
        break;
    case Cmd::kBodyFound: AddOrder(step, 87, true); break;
    case Cmd::kFallingOffHit: StartBlast(*this, step); break;
    case Cmd::kOlmedoOneStepAction: AddOrder(step, 82, true); break;
    case Cmd::kActOnTarget: AddOrder(step, 233, true)->target = step->target; break;
    case Cmd::kWarning:
        AddOrder(step, 243, true);
        // Notes in the step whether the person was lying when the warning began. The blow commands
        // read the same field as their mark for a kill, so its meaning depends on the command.
        step->flagA = posture == MWPositionInterface::kPostureLying ? 1 : 0;
        break;
    // The base class receives the command already looked up and not the placeholder, so it sees
    // the same code as the cases above.
    default: MWElementActor::StartAction(step, code); break;
    }
}
