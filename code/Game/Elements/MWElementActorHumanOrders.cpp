// The human's orders: each kind plays one animation and, when it starts, reaches its action
// frame or ends, sets posture and state, picks the next idle action or carries the action out:
// climbing, horses, shooting on foot, from the saddle and at the guns, hits, falls, deaths,
// lying stunned, being held, lying down and getting up, and the fade.
#include "Elements/MWElementActorHuman.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWOrder.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWEngine.h"
#include "World/MWSectorLift.h"
#include "World/MWSectorMotionArea.h"

#include <algorithm>
#include <cmath>

namespace {

// Directions are taken with the vertical axis squeezed to the view's.
constexpr float kDirectionYFactor = 0.57357645f;
constexpr float kPushYFactor = 0.5735765f;
// Idle actions left behind by the orders.
constexpr int32_t kLieStunned = 211;
constexpr int32_t kDead = 210;
constexpr int32_t kKnockedOut = 271;
constexpr int32_t kLowerHands = 272;
// The target's action code while it keeps a person's hands up.
constexpr int32_t kHoldsUp = 112;
// A villain running this behaviour code does not give its shots away.
constexpr int32_t kQuietBehaviour = 112;
// The behaviour state of a fight, and the event a thrown NPC gets when it stays awake.
constexpr int32_t kFightState = 11;
constexpr uint16_t kThrownEvent = 6;
// Broadcast types of shots.
constexpr uint8_t kShotHeard = 0;
constexpr uint8_t kVillainShot = 2;
constexpr uint8_t kFightShot = 3;
// A burst fires on its first ticks only.
constexpr uint8_t kBurstShots = 5;
// The person steps this far off the big gun when thrown from it.
constexpr float kBigGunStepOff = 10.0f;
// A fall from a climbing area carries the person this far back.
constexpr float kFallLength = 40.0f;
// Reach of the strike of kind 233 (largest coordinate difference).
constexpr float kStrikeReach = 40.0f;
constexpr uint16_t kStrikeStrength = 20;
// The animation a projectile given back into the level shows.
constexpr uint16_t kLyingProjectileAnimation = 123;

uint16_t Turned(uint16_t direction, int32_t by) { return static_cast<uint16_t>((direction + by) & 15); }

uint16_t ViewDirection(VCGeoVector2D vector)
{
    vector.y *= kDirectionYFactor;
    return static_cast<uint16_t>(vector.GetDirection16(1.0f));
}

// The unit vector of a direction with the vertical axis scaled as the view shows it.
VCGeoVector2D PushVector(uint16_t direction)
{
    const float angle = static_cast<float>(direction & 15) * 3.14159265f / 8.0f;
    return {std::sin(angle), -std::cos(angle) * kPushYFactor};
}

bool IsBigGunKind(int32_t kind)
{
    return kind == 30 || kind == 32 || kind == 33 || kind == 201 || kind == 222;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared pieces of the firing kinds

void MWElementActorHuman::ReleaseBigGun(const MWOrder* order)
{
    MWEngine* engine = MWEngine::Instance();
    if (order == nullptr || newOrder == 0 || !IsBigGunKind(order->kind) || engine == nullptr ||
        engine->mainMobile == nullptr || sprite->posture != 13)
        return;
    engine->mainMobile->active = 1;
    sprite->SetPosition(sprite->groundPoint.Plus(VCGeoPoint2D(kBigGunStepOff, 0.0f)));
    sprite->direction = 1;
    sprite->targetDirection = 1;
    sprite->Update();
}

void MWElementActorHuman::BroadcastShot(const MWFirearm* firearm)
{
    uint8_t type = kShotHeard;
    if (MWElementKind::IsVillain(kind)) {
        const auto* npc = dynamic_cast<const MWElementActorNPC*>(this);
        if ((firearm != nullptr && firearm->IsCode42Pair()) ||
            (npc != nullptr && npc->behaviourCode == kQuietBehaviour))
            return;
        type = npc != nullptr && npc->behaviourState == kFightState ? kFightShot : kVillainShot;
    } else if (kind == MWElementKind::kFenwu) {
        return;
    }
    MWLocation location;
    sprite->GetLocation(location);
    BroadcastEventToNPCs(type, location.GetPoint(), 0, this);
}

void MWElementActorHuman::AddTrailMarks(const MWOrder& order)
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    MWVector3D from;
    GetBodyPoint(from);
    MWVector3D aim(order.point.x, order.point.y, 0.0f);
    if (MWElement* target = order.target) {
        if (target->IsHuman())
            static_cast<MWElementActor*>(target)->GetBodyPoint(aim);
        else
            aim = target->sprite->worldPoint;
    }
    const MWVector3D way = aim - from;
    engine->AddShotTrace(from + way * 0.3f, false);
    engine->AddShotTrace(from + way * 0.7f, true);
}

void MWElementActorHuman::FireAt(MWOrder& order, MWFirearm* firearm)
{
    if (order.target != nullptr)
        ShootAt(order.target, firearm, false);
    else
        FireWeapon(MWVector3D(order.point.x, order.point.y, 0.0f), firearm, false);
}

// ---------------------------------------------------------------------------------------------
// The dispatcher

int32_t MWElementActorHuman::ExecuteOrder(MWOrder* order)
{
    const int32_t kind = order != nullptr ? order->kind : actionCode;
    MWOrder* next = currentStep != nullptr ? currentStep->GetNextOrder() : nullptr;
    const auto play = [this, order](uint32_t animation, int32_t mode) {
        return sprite->PlayAnimation(order, animation, mode, false);
    };
    switch (kind) {
    case 4: {
        sprite->TurnStep();
        const int32_t status = sprite->PlayAnimationMoving(order, next, 4, 1, 0, false);
        if (status == kStatusStarted) SetPostureAndState(0, 1);
        if (status == kStatusDone) {
            SetPostureAndState(0, 0);
            FinishClimbStep(next);
        }
        return status;
    }
    case 11:
    case 12:
    case 14:
    case 194: return ExecuteClimbOrder(order, next, kind);
    case 15: return ExecuteMountOrder(order);
    case 16: {
        const int32_t status = play(16, 11);
        if (status == kStatusStarted) SetPostureAndState(1, 0);
        return status;
    }
    case 17:
    case 28:
        if (order == nullptr && kind == 28) return play(28, 11);
        if (order == nullptr) break;
        return ExecuteFireOrder(order, kind);
    case 18:
    case 19:
    case 20:
    case 21:
    case 114: return ExecuteRideOrder(order, kind);
    case 22: {
        const int32_t status = play(22, 0);
        if (status == kStatusStarted) {
            SayVoiceLine(8, 0, kNoVariant);
            SetPostureAndState(0, 3);
        }
        if (status == kStatusDone) actionCode = 24;
        return status;
    }
    case 23:
    case 67: {
        const int32_t status = play(static_cast<uint32_t>(kind), kind == 23 ? 0 : 8);
        if (status == kStatusStarted) SetPostureAndState(0, 0);
        return status;
    }
    case 24: {
        const int32_t status = play(22, 12);
        if (status == kStatusStarted) SetPostureAndState(0, 0);
        return status;
    }
    case 25: {
        const int32_t status = play(25, 0);
        if (status == kStatusStarted) {
            SetPostureAndState(0, 0);
            if (gun != nullptr && gun->active == 0) {
                gun->active = 1;
                gun->PlaceAtActor(this, false);
            }
            SayVoiceLine(2, 2, kNoVariant);
            SayPhrase(0, 2);
        }
        return status;
    }
    case 26: {
        const int32_t status = play(26, 0);
        if (status == kStatusStarted) {
            SetPostureAndState(2, 0);
            SayPhrase(0, 2);
            SayVoiceLine(2, 2, kNoVariant);
        }
        return status;
    }
    case 27: {
        const int32_t status = play(27, 0);
        if (status == kStatusStarted) SetPostureAndState(0, 4);
        if (status == kStatusDone) actionCode = 28;
        return status;
    }
    case 29:
        switch (sprite->posture) {
        case 0: {
            const int32_t status = play(29, 0);
            if (status == kStatusStarted) SetPostureAndState(0, 0);
            return status;
        }
        case 1:
            play(16, 11);
            SetPostureAndState(1, 0);
            return kStatusDone;
        case 2:
            play(9, 11);
            SetPostureAndState(2, 0);
            return kStatusDone;
        default: return ExecuteTurnInPlace(order);
        }
    case 30: {
        ReleaseBigGun(order);
        const int32_t status = play(30, 0);
        if (status == kStatusStarted) {
            SetPostureAndState(2, 0);
            SayPhrase(3, 2);
        }
        if (status == kStatusDone) {
            sprite->PreloadCurrentAnimation();
            actionCode = kKnockedOut;
            UpdateNearPointFlag();
            if (auto* npc = dynamic_cast<MWElementActorNPC*>(this)) npc->RegisterWithOtherNPCs();
        }
        return status;
    }
    case 31: {
        const int32_t status = play(31, 0);
        if (status == kStatusStarted) SetPostureAndState(2, 0);
        return status;
    }
    case 32: return ExecuteKnockBackOrder(order);
    case 33:
    case 201: {
        ReleaseBigGun(order);
        const int32_t status = play(33, 0);
        if (status == kStatusStarted) {
            SetPostureAndState(MWPositionInterface::kPostureDead, 0);
            const bool shot = kind == 201 ||
                              (currentStep != nullptr && currentStep->command == MWStepCommand::kHit + 3);
            SayPhrase(shot ? 2 : 1, 2);
            SayVoiceLine(7, 2, kNoVariant);
            if (kind == 33) OnDeath();
        }
        if (status == kStatusDone) {
            actionCode = kDead;
            if (kind == 201) OnDeath();
            UpdateNearPointFlag();
            if (kind == 33) sprite->SetDepthNear(nullptr, false);
        }
        return status;
    }
    case 34: {
        const int32_t status = play(34, 0);
        if (status == kStatusStarted) SetPostureAndState(0, 0);
        if (status == kStatusDone) sprite->PreloadCurrentAnimation();
        return status;
    }
    case 68:
    case 69: return ExecuteGunOrder(order, kind);
    case 82: {
        const int32_t status = play(82, 7);
        if (status == kStatusStarted) {
            StrikeAround(50, 20, 60);
            SetPostureAndState(0, 0);
        }
        if (status == kStatusDone) sprite->PreloadCurrentAnimation();
        return status;
    }
    case 83: {
        const int32_t status = play(83, 0);
        if (status == kStatusAtLoop) actionCode = 84;
        if (status == kStatusStarted) SetPostureAndState(5, 0);
        return status;
    }
    case 84: {
        const int32_t status = play(84, 0);
        if (status == kStatusStarted) SetPostureAndState(5, 0);
        // Staying low: an ended animation keeps the order running.
        return status == kStatusDone ? kStatusStarted : status;
    }
    case 85: {
        const int32_t status = play(85, 0);
        if (status == kStatusAtLoop) actionCode = 0;
        if (status == kStatusStarted) SetPostureAndState(0, 0);
        if (status == kStatusDone) sprite->PreloadCurrentAnimation();
        return status;
    }
    case 91:
        if (gun == nullptr) break;
        return ExecuteGunHitOrder(order);
    case 108:
    case 109:
    case 110: {
        if (kind == 110 && holder != nullptr) {
            const auto* pc = dynamic_cast<const MWElementActorPC*>(holder);
            const MWElement* carried = pc != nullptr ? pc->carriedElement : nullptr;
            if (carried != nullptr) sprite->depth = carried->sprite->depth + 0.001f;
        }
        const int32_t status = play(static_cast<uint32_t>(kind), 10);
        if (status == kStatusStarted) SetPosture(MWPositionInterface::kPostureHeld);
        return status;
    }
    case 139: {
        const int32_t status = play(139, 11);
        if (status == kStatusStarted) SetPostureAndState(2, 6);
        return status;
    }
    case 153: return ExecuteBigGunOrder(order);
    case kDead: {
        const int32_t status = play(33, 12);
        if (status == kStatusStarted) SetPostureAndState(MWPositionInterface::kPostureDead, 0);
        return status;
    }
    case kLieStunned: {
        // The lying animation is played facing the other way.
        sprite->direction = Turned(sprite->direction, 8);
        const int32_t status = play(32, 12);
        sprite->direction = Turned(sprite->direction, 8);
        if (status == kStatusStarted) SetPostureAndState(2, 0);
        return status;
    }
    case 213: {
        const int32_t status = play(69, 11);
        if (status == kStatusStarted) actorState = 4;
        return status;
    }
    case 216:
        if (order != nullptr) {
            fadeSeconds = order->value;
            fadeFalling = order->flagC;
            // A negative or non-finite length fades for no tick.
            const float ticks = fadeSeconds * 20.0f;
            fadeTicks = std::isfinite(ticks) && ticks > 0.0f
                            ? static_cast<int32_t>(std::min(ticks, 2.0e9f))
                            : 0;
            fadeTicksLeft = fadeTicks;
        }
        return kStatusDone;
    case 222:
    case 223: return ExecuteThrownBackOrder(order, kind);
    case 224: return ExecuteTurnInPlace(order);
    case 226:
    case 227: return ExecuteFallOrder(order, kind);
    case 229: {
        const int32_t status = play(68, 11);
        if (status == kStatusStarted) SetPostureAndState(13, 0);
        --moveState;
        return moveState <= 0 ? kStatusDone : status;
    }
    case 233: return ExecuteStrikeOrder(order);
    case 243: return ExecuteHandsUpOrder(order);
    case 266: {
        const int32_t status = play(26, 0);
        if (status == kStatusDone) actionCode = kLieStunned;
        return status;
    }
    case 268:
        play(33, 12);
        SetPostureAndState(MWPositionInterface::kPostureDead, 0);
        OnDeath();
        actionCode = kDead;
        UpdateNearPointFlag();
        return kStatusDone;
    case kKnockedOut: {
        const int32_t status = play(30, 12);
        if (status == kStatusStarted) SetPostureAndState(2, 0);
        return status;
    }
    case kLowerHands: {
        const int32_t status = play(34, 13);
        if (status == kStatusDone) {
            SetPostureAndState(2, 0);
            actionCode = kLieStunned;
        }
        return status;
    }
    default: break;
    }
    return MWElementActor::ExecuteOrder(order);
}
