// The hostile behaviour's shots: what it shoots at and how often, the shot aimed beside the
// target, the shots from behind a hot corner, the manned object's bursts, and which of the
// villains in a building acts first.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWCombatPoint.h"
#include "World/MWEngine.h"
#include "World/MWHotCorner.h"
#include "World/MWSector.h"
#include "World/MWSectorBuilding.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int32_t kCommandWalk = 23;
constexpr int32_t kCommandLeaveObject = 62;
constexpr int32_t kCommandLookRound = 164;
constexpr int32_t kActionStep = 185;
// Stepping out of a hot corner and back.
constexpr int32_t kActionCornerWalk = 214;
// The state in which the NPC stays at its mounted weapon whatever happens to it.
constexpr int32_t kStateMannedWeapon = 11;
// The sprite animation of operating an object.
constexpr size_t kOperateAnimation = 68;
// The behaviours in which an NPC at its manned object operates it.
constexpr int32_t kOperatingBehaviours[] = {98, 139, 180, 181, 182, 218, 223};
// A miss lands this far beside the target per point of miss percentage.
constexpr float kMissSpread = 0.3f;
// A posse member this near the place (larger coordinate difference) is the one fired at.
constexpr float kCoverTargetReach = 10.0f;
// The rounds a hot corner trusts; any other count is taken as one.
constexpr int8_t kMostRoundsAtCorner = 10;
// Shots a manned object fires when it is operated: 3 to 14.
constexpr int16_t kFewestBurstShots = 3;
constexpr int16_t kBurstShotsBound = 15;
// Stress a shot adds (damped by attribute 3), and the tension it eases.
constexpr uint8_t kShotStress = 5;
constexpr uint8_t kShotCalm = 5;

bool HasOperateAnimation(const MWElement* element)
{
    if (element == nullptr || element->sprite == nullptr) return false;
    const std::vector<uint16_t>& rows = element->sprite->firstRows;
    return rows.size() > kOperateAnimation && rows[kOperateAnimation] != MWSprite::kNoRow;
}

VCGeoPoint2D MapPointOf(const MWElement* element) { return element->sprite->GetPosition(); }

// A shoot step at the element, or at the point when there is no element.
MWSequenceElement* NewShot(uint16_t index, MWElement* actor, MWElement* target,
                           const VCGeoPoint2D& point)
{
    auto* step = new MWSequenceElement;
    if (target != nullptr)
        step->SetTargetParams3(index, MWStepCommand::kShoot, actor, target, 0, 0, 0);
    else
        step->SetPointAction(index, MWStepCommand::kShoot, actor, point, kActionStep, nullptr, 0.0f,
                             0, 0);
    return step;
}

// The area of the building the NPC is inside: the one it entered, else the area it stands in
// when that is a building; null outside.
MWSector* BuildingOf(const MWElementActorNPC* npc)
{
    if (npc == nullptr) return nullptr;
    MWSector* area = npc->enteredSector;
    if (area == nullptr && npc->sprite != nullptr) area = npc->sprite->motionArea;
    if (area == nullptr || (area->kindBits & MWSector::kKindBuilding) == 0) return nullptr;
    return area;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shots at a target.

bool MWArtificialMalignity::IsOperatingMannedObject()
{
    if (!HasOperateAnimation(owner)) return false;
    if (std::find(std::begin(kOperatingBehaviours), std::end(kOperatingBehaviours),
                  behaviourCode) == std::end(kOperatingBehaviours))
        return false;
    return IsAtUsableTarget();
}

void MWArtificialMalignity::UseRound()
{
    // The count may go below -128 when nothing reloads; it wraps as the byte does.
    rounds = static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint8_t>(rounds) - 1u));
}

void MWArtificialMalignity::ShootAt(MWElement* target, uint16_t count)
{
    if (owner == nullptr || target == nullptr || target->sprite == nullptr) return;
    const bool operating = IsOperatingMannedObject();
    if (operating)
        count = static_cast<uint16_t>(RandomByVote(0, kFewestBurstShots, kBurstShotsBound));
    BroadcastSighting(target);

    if (MWElementKind::IsObject(target->kind)) {
        // An object is shot at where it stands, once per shot.
        auto sequence = std::make_unique<MWSequence>();
        const VCGeoPoint2D point = MapPointOf(target);
        for (uint16_t i = 0; i < count; ++i)
            NewShot(static_cast<uint16_t>(i + 1), owner, nullptr, point)->AppendTo(*sequence);
        if (stepManager != nullptr) stepManager->AddSequence(sequence.release());
    } else {
        const int32_t missPercentage = attitude;
        if (missPercentage != 0 && ShellRand() % 100 < missPercentage) {
            VCGeoVector2D beside;
            beside.SetDirection16(ShellRand() & 15, MWHotCorner::kIsometricX);
            const float length = static_cast<float>(missPercentage) * kMissSpread;
            const VCGeoPoint2D aim =
                MapPointOf(target).Plus(VCGeoPoint2D(beside.x * length, beside.y * length));
            if (operating)
                FireBurst(aim, count);
            else if (stepManager != nullptr)
                stepManager->AddSingleStep(NewShot(1, owner, nullptr, aim));
        } else if (operating) {
            FireMannedObjectAtElement(target, count);
        } else if (stepManager != nullptr) {
            stepManager->AddSingleStep(NewShot(1, owner, target, VCGeoPoint2D()));
        }
    }

    if (!operating) UseRound();
    RaiseStress(kShotStress);
    if (tension >= kShotCalm) tension = static_cast<uint8_t>(tension - kShotCalm);
    tension = std::max(tension, attributes[5]);
}

void MWArtificialMalignity::FireMannedObjectAtElement(MWElement* target, uint16_t count)
{
    if (owner == nullptr || !HasOperateAnimation(owner)) return;
    // A manned object or target that is gone is not fired at.
    MWElementObject* object = MWElementObject::FromElement(operatedObject);
    if (object == nullptr) return;
    if (object->quantity == 0) {
        owner->ReleaseHeldElement(false);
        if (stepManager != nullptr) {
            auto* leave = new MWSequenceElement;
            leave->SetCodes(1, kCommandLeaveObject, owner, 0, 0, kActionStep, 0);
            stepManager->AddSingleStep(leave);
        }
        if (state != kStateMannedWeapon) EnterCombat(1);
        return;
    }
    if (target == nullptr || stepManager == nullptr) return;
    const uint16_t shots = std::min(count, object->quantity);
    auto sequence = std::make_unique<MWSequence>();
    for (uint16_t i = 0; i < shots; ++i)
        NewShot(static_cast<uint16_t>(i + 1), owner, target, VCGeoPoint2D())->AppendTo(*sequence);
    stepManager->AddSequence(sequence.release());
}

// ---------------------------------------------------------------------------------------------
// Shots from cover.

void MWArtificialMalignity::FireFromCover(const MWLocation& place)
{
    if (owner == nullptr || owner->sprite == nullptr) return;
    const VCGeoPoint2D at = place.GetPoint();
    // The posse member standing at the place, if any, is fired at; else the place itself.
    MWElement* member = nullptr;
    if (MWEngine* engine = MWEngine::Instance()) {
        float nearest = kCoverTargetReach;
        const auto count = static_cast<int32_t>(engine->posseList.GetCount());
        for (int32_t i = 0; i < count; ++i) {
            MWElement* candidate = *engine->posseList.GetAt(i);
            if (candidate == nullptr || candidate->sprite == nullptr) continue;
            const float d = MapPointOf(candidate).VectorFrom(at).MaxNorm();
            if (d < nearest) {
                nearest = d;
                member = candidate;
            }
        }
    }
    const VCGeoPoint2D aim = member != nullptr ? MapPointOf(member) : at;

    if (combatPoint != nullptr && combatPoint->IsHotCorner()) {
        const auto* corner = static_cast<const MWHotCorner*>(combatPoint);
        AddTraitVote(20, 1);
        const auto draw = static_cast<int8_t>(RandomByVote(1, 1, 4));
        if (rounds < 0 || rounds > kMostRoundsAtCorner) rounds = 1;
        int8_t shots = draw;
        if (draw > rounds) {
            shots = rounds;
            rounds = 0;
        } else {
            rounds = static_cast<int8_t>(rounds - draw);
        }
        // The corner turns towards the target the NPC fights; without one, towards the aim.
        const VCGeoPoint2D towards = targetActor != nullptr && targetActor->sprite != nullptr
                                         ? MapPointOf(targetActor)
                                         : aim;
        auto sequence = std::make_unique<MWSequence>();
        uint16_t index = 1;
        auto* out = new MWSequenceElement;
        out->SetPointAction(index++, kCommandWalk, owner, corner->location2.GetPoint(),
                            kActionCornerWalk, nullptr, 0.0f, 0, 0);
        out->valueA = corner->TurnQuarter(towards);
        out->AppendTo(*sequence);
        for (int8_t i = 0; i < shots; ++i) NewShot(index++, owner, member, at)->AppendTo(*sequence);
        auto* back = new MWSequenceElement;
        back->SetPointAction(index++, kCommandWalk, owner, corner->GetLocation().GetPoint(),
                             kActionCornerWalk, nullptr, 0.0f, 0, 0);
        back->valueA = corner->TurnThreeSteps(towards);
        back->AppendTo(*sequence);
        auto* look = new MWSequenceElement;
        look->SetCodes(index, kCommandLookRound, owner, 0, 0, kActionStep, 0);
        look->AppendTo(*sequence);
        if (stepManager != nullptr) stepManager->AddSequence(sequence.release());
        return;
    }

    UseRound();
    const VCGeoVector2D towards = aim.VectorFrom(MapPointOf(owner));
    const auto direction =
        static_cast<uint16_t>(towards.GetDirection16(MWHotCorner::kIsometricX) & 15);
    owner->sprite->direction = direction;
    owner->sprite->targetDirection = direction;
    if (stepManager != nullptr) stepManager->AddSingleStep(NewShot(1, owner, member, at));
}

// ---------------------------------------------------------------------------------------------
// The order in which the villains inside a building act.

bool MWArtificialMalignity::IsFirstInBuilding()
{
    MWSector* area = BuildingOf(owner);
    if (area == nullptr) return false;
    if (outsideFlag != 0 || buildingRank == 0) return true;
    // An area marked as a building but kept as a plain one lists no occupants.
    auto* building = dynamic_cast<MWSectorBuilding*>(area);
    if (building == nullptr) return true;
    const auto count = static_cast<int32_t>(building->actorsInside.GetCount());
    for (int32_t i = 0; i < count; ++i) {
        MWElement* occupant = *building->actorsInside.GetAt(i);
        if (occupant == nullptr || occupant == owner) continue;
        const auto* other = dynamic_cast<MWArtificialMalignity*>(occupant);
        if (other == nullptr) continue;
        if (other->outsideFlag == 0 && other->buildingRank < buildingRank) return false;
    }
    return true;
}
