// What the other members do with a player character (the cursor over it, carrying, reviving and
// healing it), its reactions to blows, knock-outs and death, how a carrier finds a place for a
// body and lays it down, and the one-sixteenth turn the preview and the orders use.
#include "Posse/MWElementActorPC.h"

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSector.h"

namespace {

// Cursors over a member: Parson over a body he can revive, any other member over a body, and
// the plain one.
constexpr uint16_t kCursorRevive = MWCursorIds::kRevive;
constexpr uint16_t kCursorBody = MWCursorIds::kBody;
constexpr uint16_t kCursorPlain = MWCursorIds::kMember;
// Action codes while another member carries the character.
constexpr int32_t kCarriedFirst = 108;
constexpr int32_t kCarriedLast = 110;
// The action code of a character that has come to and still lies.
constexpr int32_t kLyingAwake = 7;
// Movement styles of the approach, and the mouse flag of a left double click.
constexpr int32_t kWalkStyle = 3;
constexpr int32_t kRunStyle = 5;
constexpr uint32_t kDoubleClick = 0x8;
// The animations whose hot point tells how near the actor stands to act.
constexpr uint32_t kReviveAnimation = 80;
constexpr uint32_t kLiftAnimation = 41;
// The tooltip icons of a planned revival and a planned lift.
constexpr uint32_t kTooltipKind = 2;
constexpr uint16_t kIconRevive = 31;
constexpr uint16_t kIconLift = 22;
// The awareness an NPC keeps of a member it knew when the member died.
constexpr int32_t kAwarenessFixed = 3;
// Animations of a body laid down.
constexpr uint32_t kLyingAnimation = 2;
constexpr uint32_t kDeadAnimation = 14;
// The rider's horse turns with this action code.
constexpr int32_t kHorseTurnAction = 185;

// What another member is allowed to do on the character, by pick type.
enum PickType : int {
    PickPoint = 0,
    PickCarry = 1,
    PickCarryOther = 2,
    PickCommand = 8,
    PickHeal = 10,
    PickRevive = 13,
    PickPointOther = 15,
    PickInspect = 16,
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The cursor and the actions of another member

MWElementEvent* MWElementActorPC::GetCursorEvent(MWElementActor* actor)
{
    const bool dead = sprite->posture == MWPositionInterface::kPostureDead;
    if (actor != nullptr && (stunned != 0 || dead)) {
        const uint16_t cursor = actor->kind == MWElementKind::kParson ? kCursorRevive : kCursorBody;
        cursorEvent.SetCursor(cursor, this, nullptr);
        return &cursorEvent;
    }
    if (fading != 0) return nullptr;
    cursorEvent.SetCursor(kCursorPlain, this, nullptr);
    return &cursorEvent;
}

bool MWElementActorPC::IsHitAt(const VCGeoPoint2D& point)
{
    if (pictureSurface == kNoSurface) return false;
    return sprite->IsOpaqueAt(point, static_cast<VCSurfaceId>(pictureSurface));
}

bool MWElementActorPC::IsHeldByCarrier() const
{
    const int32_t action = GetActionCode();
    return action >= kCarriedFirst && action <= kCarriedLast;
}

bool MWElementActorPC::CanPerformAction(const VCGeoPoint2D& point, MWElementActor* actor, int type)
{
    if (active == 0) return false;
    const bool dead = sprite->posture == MWPositionInterface::kPostureDead;
    const bool knockedOut = stunned != 0;
    switch (type) {
    case PickPoint:
    case PickPointOther: return IsHitAt(point);
    case PickCarry:
    case PickCarryOther:
        if (actor == nullptr) return false;
        if (actor->kind == MWElementKind::kParson)
            return knockedOut && !dead && !IsHeldByCarrier() && IsHitAt(point);
        if (!dead && !knockedOut) return false;
        if ((actor->kind == MWElementKind::kBrannock && !actor->IsCarrying()) ||
            (actor->kind == MWElementKind::kOlmedo && !actor->ReservedQuery5()))
            return IsHitAt(point);
        return false;
    case PickCommand:
        if (fading != 0 || health < 1 || actorActive == 0 || knockedOut) return false;
        return IsHitAt(point);
    case PickHeal:
        if (horse != nullptr || dead) return false;
        return health >= 1 && health <= 99 && !IsHeldByCarrier() && IsHitAt(point);
    case PickRevive:
        return !dead && knockedOut && actor != nullptr && actor->kind == MWElementKind::kParson &&
               !IsHeldByCarrier() && IsHitAt(point);
    case PickInspect:
        if (dead || health < 1) return false;
        return IsHitAt(point);
    default: return false;
    }
}

void MWElementActorPC::PerformAction(uint16_t, const VCGeoPoint2D& point, uint32_t flags,
                                     MWElementActor* actor)
{
    GameInput now;
    PerformAction(now, point, flags, actor);
}

void MWElementActorPC::PerformAction(GameInput& record, const VCGeoPoint2D&, uint32_t mouseEvents,
                                     MWElementActor* actor)
{
    if (actor == nullptr || !MWElementKind::IsPlayerCharacter(actor->kind)) return;
    auto* character = static_cast<MWElementActorPC*>(actor);
    const bool planning = record.planMode != 0;
    int32_t style = kWalkStyle;
    if ((mouseEvents & kDoubleClick) != 0) {
        if (!planning) {
            character->SwitchToRunning();
            return;
        }
        style = kRunStyle;
    }

    const bool revive = actor->kind == MWElementKind::kParson;
    const bool lift = (actor->kind == MWElementKind::kBrannock && !actor->IsCarrying()) ||
                      (actor->kind == MWElementKind::kOlmedo && !actor->ReservedQuery5());
    if (!revive && !lift) return;
    const int32_t command = revive ? MWStepCommand::kParsonRevive : MWStepCommand::kLiftBody;
    const float reach =
        actor->sprite->DistanceToHotPoint(revive ? kReviveAnimation : kLiftAnimation);

    if (!planning) {
        character->WalkUpTo(*this, style, reach, [&](MWSequence& sequence, uint16_t next) {
            auto* act = new MWSequenceElement;
            act->SetTargetParams3(next, command, actor, this, 0, 0, 0);
            act->AppendTo(sequence);
            if (!revive) return;
            // Once revived the character gets up on its own.
            auto* standUp = new MWSequenceElement;
            standUp->SetTargetParams3(static_cast<uint16_t>(next + 1), MWStepCommand::kStandUp,
                                      this, nullptr, 0, 0, 0);
            standUp->AppendTo(sequence);
        });
        return;
    }

    auto* plan = new MWSequence;
    auto* approach = new MWSequenceElement;
    approach->SetPointArea(1, MWStepCommand::kApproach, actor, sprite->groundPoint, sprite->layer,
                           sprite->motionArea, style, reach);
    approach->AppendTo(*plan);
    character->SetPlannedAction(plan);
    auto* joint = new MWSequence;
    auto* act = new MWSequenceElement;
    act->SetTargetParams3(1, command, actor, this, 0, 0, 0);
    act->AppendTo(*joint);
    character->SetPlannedJointAction(joint);
    if (MWEngine* engine = MWEngine::Instance())
        engine->titBits.Add(sprite->worldPoint, sprite->layer, kTooltipKind, this,
                            revive ? kIconRevive : kIconLift, character, style == kRunStyle,
                            sprite->displayLayer);
    record.planMode = 0;
}

// ---------------------------------------------------------------------------------------------
// Death, blows and stun

void MWElementActorPC::OnDeath()
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return;
    // A character outside the posse list has no awareness slot to raise.
    const int32_t index = engine->posseList.IndexOf(this, true);
    if (index < 0) return;
    for (MWElementActorNPC* npc : engine->npcList)
        if (npc != nullptr) npc->OnPCEnteredBuilding(index);
}

void MWElementActorPC::ReceiveBlow(int32_t strength, MWElement*, int32_t)
{
    // No resistance left (health and strength adding up to nothing or less): the blow stuns no
    // more, rather than dividing by zero or turning the stun round.
    const int64_t resistance = int64_t{health} + strength;
    if (resistance <= 0) return;
    const int64_t increase = int64_t{strength} * 1000 / resistance;
    SetStunLevel(static_cast<uint16_t>(stunLevel + increase), false);
}

void MWElementActorPC::SetStunLevel(uint16_t value, bool keep)
{
    const bool wasKnockedOut = stunned != 0;
    MWElementActorHuman::SetStunLevel(value, keep);
    if (stunned != 0) {
        MWEngine* engine = MWEngine::Instance();
        // Only a selected member leaves; the recovery ticks do not touch the selection again.
        if (engine != nullptr && engine->selection.IndexOf(this, true) >= 0)
            engine->DeselectMember(this);
    } else if (wasKnockedOut) {
        actionCode = kLyingAwake;
    }
}

// ---------------------------------------------------------------------------------------------
// Bodies

bool MWElementActorPC::FindDropPlace(MWElementActorHuman& body, VCGeoPoint2D& point)
{
    const MWSprite& carrier = *sprite;
    if (carrier.motionArea != nullptr &&
        (carrier.motionArea->kindBits & MWSector::kKindBuilding) != 0)
        return true;
    MWSprite& bodySprite = *body.sprite;
    const auto fits = [&](const VCGeoBoundingBox2D& shape, VCGeoPoint2D& centre) {
        if (!shape.IsValid()) return false;
        VCGeoBoundingBox2D box = shape.Plus(point);
        if (grid != nullptr && !grid->PushBoxOutOfLines(box, carrier.layer)) return false;
        centre = box.GetCenter();
        return grid == nullptr || grid->IsSegmentFree(centre, carrier.groundPoint, carrier.layer);
    };
    VCGeoPoint2D centre;
    // The lying box at full length, whatever the body's narrow-place flag says now.
    const uint8_t upright = bodySprite.upright;
    bodySprite.upright = 0;
    const bool lying = fits(bodySprite.GetPostureRect(MWPositionInterface::kPostureLying), centre);
    bodySprite.upright = upright;
    if (lying) {
        point = centre;
        return true;
    }
    if (fits(bodySprite.GetPostureRect(MWPositionInterface::kPostureStanding), centre)) {
        // No room to lie at full length: the body points are placed as for an upright body.
        bodySprite.upright = 1;
        point = centre;
        return true;
    }
    point = carrier.groundPoint;
    return false;
}

void MWElementActorPC::PutDownHeldActor(MWElementActorHuman& body, const VCGeoPoint2D& dropPoint,
                                        int32_t directionOffset)
{
    MWSprite& own = *body.sprite;
    body.PlaceAtActor(this, true);
    own.SetPosition(sprite->groundPoint);
    const auto direction = static_cast<uint16_t>((sprite->direction + directionOffset) & 15);
    own.direction = direction;
    own.targetDirection = direction;
    own.Update();
    own.SetDepthNear(nullptr, false);
    body.relocationPoint = dropPoint;
    body.relocationPending = 1;
    body.SetHeldBy(nullptr);
    // Letting go turns the body after its holder; it keeps the way it was laid down.
    own.direction = direction;
    own.targetDirection = direction;
    own.PlayAnimation(nullptr, body.health > 0 ? kLyingAnimation : kDeadAnimation, 0, false);
    body.UpdateNearPointFlag();
}

// ---------------------------------------------------------------------------------------------
// Turning

bool MWElementActorPC::TurnTowards(const VCGeoPoint2D& point)
{
    // A point at the feet gives no way to face.
    if (point == sprite->groundPoint) return true;
    auto wanted = DirectionTo(sprite->groundPoint, point);
    if (kind != MWElementKind::kOlmedo)
        if (const MWElementObject* object = MWElementObject::FromElement(gun))
            object->IsDirectionAllowed(wanted);
    wanted &= 15;
    if (horse != nullptr) {
        if (wanted != sprite->direction && MWSequenceManager::gInstance != nullptr) {
            auto* turn = new MWSequenceElement;
            turn->SetCodes(1, MWStepCommand::kTurn, horse, wanted, 0, kHorseTurnAction, 0);
            MWSequenceManager::gInstance->AddSingleStep(turn);
        }
        return true;
    }
    const uint16_t current = sprite->direction & 15;
    if (wanted == current) return true;
    const uint16_t clockwise = (wanted - current) & 15;
    const uint16_t anticlockwise = (current - wanted) & 15;
    const auto turned =
        static_cast<uint16_t>((clockwise < anticlockwise ? current + 1 : current + 15) & 15);
    sprite->direction = turned;
    sprite->targetDirection = turned;
    return true;
}
