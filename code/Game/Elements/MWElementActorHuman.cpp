// The human's construction, its per-tick update, the slots it forwards to the actor's until its
// own code for them exists, holding, riding, the machine gun and the building it stands in.
#include "Elements/MWElementActorHuman.h"

#include "Common/IsOneOf.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWEngine.h"
#include "World/MWRepulsivePoint.h"
#include "World/MWSectorBuilding.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr float kBodyRadius = 4.0f;
constexpr float kRepulsiveWidth = 15.0f;
// The action code that lies stunned, and the one that is dead.
constexpr int32_t kLieStunned = 211;
constexpr int32_t kDead = 210;
// The step that mounts a horse, and the horse's action that throws its rider off.
constexpr int32_t kMountCommand = 51;
constexpr int32_t kThrowsRider = 130;
constexpr float kMountReach = 40.0f;
// How far in front of the element below a mounted element is drawn.
constexpr float kDepthStep = 0.001f;
// The passage step, during which a building entry waits.
constexpr int32_t kPassageCommand = 22;
// The behaviour code of villains waiting for a player character to leave, and the event they
// receive then.
constexpr int32_t kWaitsForLeaving = 185;
constexpr uint16_t kLeftSectorEvent = 2;

} // namespace

MWElementActorHuman::MWElementActorHuman() : repulsivePoint(std::make_unique<MWRepulsivePoint>())
{
    kind = MWElementKind::kHuman;
    sprite->radius = kBodyRadius;
    sprite->defaultRadius = kBodyRadius;
    repulsivePoint->SetRadii(kBodyRadius, kRepulsiveWidth);
}

MWElementActorHuman::~MWElementActorHuman() = default;

bool MWElementActorHuman::Update()
{
    // Set before the actor's update runs, so that update already sees the lying code. It applies
    // only while the person is stunned with neither an order nor an action; any other action code
    // is left alone.
    if (stunned != 0 && currentOrder == nullptr && actionCode == 0) actionCode = kLieStunned;
    if (!MWElementActor::Update()) return false;
    const MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || stunLevel == 0) return true;
    // Only the low five bits of the id pick the tick: no recovery in the second half of each
    // 64-tick period.
    if ((engine->tickCounter & 63u) != (id & 31u)) return true;
    // A recovery of 1 to 3 takes off one level per turn; from 4 up, a quarter of it in whole
    // numbers. The default 4 takes 1, as does 7, and 8 takes 2. A recovery of 0 leaves the level
    // as it is but still passes it through SetStunLevel.
    if (stunRecovery >= 1 && stunRecovery <= 3)
        AddStun(-1);
    else
        SetStunLevel(static_cast<uint16_t>(stunLevel - stunRecovery / 4), false);
    return true;
}

float MWElementActorHuman::GetFrameStep()
{
    // In posture 1 the horse sets the pace, so rider and horse move by the same step. Without a
    // horse link the person's own row and frame decide.
    if (sprite->posture == 1 && horse != nullptr) return horse->GetFrameStep();
    return sprite->GetFrameStepLength(sprite->currentRow, sprite->currentFrame);
}

// ---------------------------------------------------------------------------------------------
// Overrides that keep the actor's handling.

void MWElementActorHuman::OnSequenceEnded(MWSequenceElement* step)
{
    MWElementActor::OnSequenceEnded(step);
}

void MWElementActorHuman::HandleSequenceCommand(MWSequenceElement* step)
{
    MWElementActor::HandleSequenceCommand(step);
}

int32_t MWElementActorHuman::AnimateMove(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    return MWElementActor::AnimateMove(order, nextOrder, moveCode);
}

int32_t MWElementActorHuman::AnimateStand(MWOrder* order, MWOrder* nextOrder, int32_t moveCode)
{
    return MWElementActor::AnimateStand(order, nextOrder, moveCode);
}

// ---------------------------------------------------------------------------------------------
// Small answers.

bool MWElementActorHuman::HasDestination()
{
    // A mounted person has no destination of its own: the horse is asked instead. If the link is
    // empty or no actor the answer is false, not the person's own destination as it would be on
    // foot.
    if (sprite->posture == 1) {
        auto* mount = dynamic_cast<MWElementActor*>(horse);
        return mount != nullptr && mount->HasDestination();
    }
    return MWElementActor::HasDestination();
}

bool MWElementActorHuman::IsElementInFront(MWElement* other)
{
    // Outside these action codes nothing counts as in front, wherever it stands.
    if (other == nullptr || !IsOneOf(GetActionCode(), {0, 3, 16, 18, 27, 28, 29})) return false;
    const VCGeoVector2D facing = GetFacingVector();
    const VCGeoPoint2D& from = sprite->groundPoint;
    const VCGeoPoint2D& to = other->sprite->groundPoint;
    // The dot product of the facing and the way to the other is positive in the half-plane ahead.
    // Facing (1, 0), an element 3 to the right and 40 down gives 3 and is in front; one exactly to
    // the side, or on the same point, gives 0 and is not.
    return facing.x * (to.x - from.x) + facing.y * (to.y - from.y) > 0.0f;
}

bool MWElementActorHuman::IsInVisibleAction() const
{
    const int32_t code = GetActionCode();
    if (IsOneOf(code, {26, 84, 99, 211, 243, 266, 271})) return true;
    // These are the codes SetHeldBy gives a held person; they do not count while the actor state
    // is 6.
    return IsOneOf(code, {108, 109, 110}) && actorState != 6;
}

bool MWElementActorHuman::CanActOnTarget(MWSequenceElement* step, bool checkDistance)
{
    // Only the mounting step is tested here. Every other command passes, and so does a missing
    // step.
    if (step == nullptr || step->command != kMountCommand) return true;
    if (step->target == nullptr || !MWElementKind::IsHorse(step->target->kind)) return false;
    auto* mount = static_cast<MWElementActorHorse*>(step->target);
    if (checkDistance) {
        const VCGeoPoint2D& a = sprite->groundPoint;
        const VCGeoPoint2D& b = mount->sprite->groundPoint;
        // The larger of the two axis distances counts, so the reach is a square: a horse 40 away
        // on both axes still passes, one 41 away on a single axis does not.
        if (std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) > kMountReach) return false;
    }
    // The horse must not be throwing a rider off, must have a saddle and no rider, and must not be
    // booked by someone else. A booking by this same person is no obstacle, so the test can be
    // repeated.
    if (mount->GetActionCode() == kThrowsRider || mount->saddleElement == nullptr ||
        mount->rider != nullptr || mount->IsBookedByOther(this))
        return false;
    // A passed test also books the horse, so this is no pure question: calling it changes the
    // horse even when the distance was not checked.
    mount->reservedRider = this;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Weapon and voice.

uint16_t MWElementActorHuman::GetWeaponRange() const
{
    const MWFirearm* firearm = weapon;
    if (gun != nullptr) {
        // At the machine gun the gun's own weapon counts.
        const MWArmsTrader* catalogue = MWArmsTrader::Instance();
        // The person's own weapon never counts at the gun: without a catalogue the pointer becomes
        // null and the range 0.
        firearm = catalogue != nullptr ? catalogue->GetSpecialFirearm(MWArmsTrader::kMachineGunId)
                                       : nullptr;
    }
    return firearm != nullptr ? static_cast<uint16_t>(firearm->range) : 0;
}

void MWElementActorHuman::SayCharacterLine()
{
    // Kinds without a case stay silent. The line goes through the virtual SayVoiceLine, which does
    // nothing unless a derived class overrides it.
    switch (kind) {
    case MWElementKind::kBrannock:
    case MWElementKind::kOlmedo: SayVoiceLine(11, 2, kNoVariant); break;
    case MWElementKind::kParson: SayVoiceLine(13, 2, kNoVariant); break;
    case MWElementKind::kOpal: SayVoiceLine(12, 2, kNoVariant); break;
    case MWElementKind::kHollis: SayVoiceLine(10, 2, kNoVariant); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Holding, riding, the machine gun.

void MWElementActorHuman::SetHeldBy(MWElementActor* pc)
{
    // The dead keep their posture both when taken hold of and when let go.
    const bool dead = sprite->posture == MWPositionInterface::kPostureDead;
    if (pc != nullptr) {
        if (!dead) SetPosture(6);
        holder = pc;
        nearMarker = 0;
        // The code chosen here matters again on release: 110 alone makes the person turn.
        if (pc->kind == MWElementKind::kBrannock)
            actionCode = 108;
        else
            actionCode = pc->ReservedQuery5() ? 110 : 109;
        return;
    }
    if (!dead) SetPosture(2);
    if (holder != nullptr) {
        sprite->targetDirection = holder->sprite->direction;
        if (actionCode == 110) {
            // Directions run from 0 to 15, and the mask wraps the turn by three: 14 becomes 1.
            // This also replaces the target direction just taken from the holder.
            const auto turned = static_cast<uint16_t>((sprite->direction + 3) & 15);
            sprite->direction = turned;
            sprite->targetDirection = turned;
        }
        // This code stands only while SetPostureAndState runs below; each of the three branches
        // then sets the final one.
        actionCode = 33;
    }
    holder = nullptr;
    // The order decides: no health left means dead even in state 6, and only a living person
    // outside state 6 ends up lying stunned.
    if (health <= 0) {
        SetPostureAndState(MWPositionInterface::kPostureDead, 0);
        actionCode = kDead;
    } else if (actorState == 6) {
        SetPostureAndState(2, 6);
        actionCode = 139;
    } else {
        SetPostureAndState(2, 0);
        actionCode = kLieStunned;
    }
}

void MWElementActorHuman::MountHorse(MWElementActorHorse* mount)
{
    if (mount == nullptr) return;
    horse = mount;
    // Both links are set together. The horse's rider link is what makes CanActOnTarget refuse the
    // horse to others.
    mount->rider = this;
    actionCode = 16;
    sprite->direction = mount->sprite->direction;
    sprite->targetDirection = mount->sprite->direction;
    PlaceAtActor(mount, false);
    // The horse's depth has to be settled first, since saddle and rider are derived from it: a
    // horse at 0.5 puts the saddle at 0.501 and the rider at 0.502.
    mount->sprite->SetDepthNear(nullptr, true);
    if (MWElement* saddle = mount->saddleElement) {
        // Saddle just in front of the horse, the rider just in front of the saddle.
        saddle->sprite->depth = mount->sprite->depth + kDepthStep;
        sprite->depth = saddle->sprite->depth + kDepthStep;
    } else {
        sprite->SetDepthNear(mount, false);
    }
}

bool MWElementActorHuman::SyncRiderFrame(uint32_t animation, const MWSprite& horseSprite)
{
    // Tested before anything is touched: without a row for this animation and direction the rider
    // keeps the frame it shows.
    if (sprite->GetAnimationRowIndex(animation, sprite->direction) == MWSprite::kNoRow)
        return false;
    SyncAnimationFrame(animation, horseSprite);
    // The rider's animation may be shorter than the horse's: it holds its last frame.
    const uint16_t count = sprite->GetRowFrameCount(sprite->currentRow);
    // A row with no frames gives 0 here instead of wrapping round to 65535. With five frames the
    // last is 4, so a horse at frame 7 leaves the rider on 4.
    const auto last = static_cast<uint16_t>(count != 0 ? count - 1 : 0);
    sprite->currentFrame = std::min(horseSprite.currentFrame, last);
    return horseSprite.tick == 0 && horseSprite.currentFrame > 1;
}

void MWElementActorHuman::LeaveGun()
{
    if (gun != nullptr) {
        // The gun is turned to the person's direction before its attach point is read, and the
        // person is then placed on that point.
        gun->sprite->direction = sprite->direction;
        gun->sprite->targetDirection = sprite->direction;
        VCGeoPoint2D attach;
        gun->sprite->GetAttachPoint(attach);
        sprite->SetPosition(attach);
        sprite->Update();
        gun->active = 1;
    }
    // From here on the steps run without a gun too, so a call always ends with posture, state and
    // action at 0.
    gun = nullptr;
    SetPostureAndState(0, 0);
    actionCode = 0;
}

// ---------------------------------------------------------------------------------------------
// The building the person stands in.

void MWElementActorHuman::SetEnteredSector(MWSector* sector)
{
    enteredSector = sector;
    // Clearing the flag arms UpdateSectorEntry for one handling of this entry. Setting the same
    // sector again arms it again.
    sectorHandled = 0;
}

void MWElementActorHuman::OnSectorLeft()
{
    // The building bit is what makes the static cast below valid. For NPCs, and in sectors of
    // other kinds, nobody is told.
    if (MWElementKind::IsPlayerCharacter(kind) && enteredSector != nullptr &&
        (enteredSector->kindBits & MWSector::kKindBuilding) != 0) {
        auto& inside = static_cast<MWSectorBuilding*>(enteredSector)->actorsInside;
        for (uint32_t i = 0; i < inside.GetCount(); ++i) {
            MWElement* other = *inside.GetAt(static_cast<int32_t>(i));
            if (other == nullptr || !MWElementKind::IsVillain(other->kind)) continue;
            auto* npc = dynamic_cast<MWElementActorNPC*>(other);
            if (npc != nullptr && npc->behaviourCode == kWaitsForLeaving)
                npc->HandleEvent(MWAIEvent::FromElement(kLeftSectorEvent,
                                                        MWAIEvent::kSourcePlayerCharacter, this));
        }
    }
    // Cleared last, because the loop reads the list through it. This happens for every kind of
    // person, and UpdateSectorEntry then has nothing to do.
    enteredSector = nullptr;
}

void MWElementActorHuman::UpdateSectorEntry()
{
    if (enteredSector == nullptr || sectorHandled != 0) return;
    // The flag stays 0 while the passage step runs, so the entry is only put off and a later call
    // handles it. HandleSectorEntry sets the flag itself.
    if (currentStep != nullptr && currentStep->command == kPassageCommand) return;
    HandleSectorEntry();
}
