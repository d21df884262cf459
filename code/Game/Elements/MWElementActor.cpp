/*
 * Lists an actor with the engine, ranks the steps it is given, picks its idle action from its
 * posture and answers questions about where it is and what it is doing. Position, posture and
 * motion area are read from the sprite, while the work in hand comes from currentStep and
 * currentOrder, which may both be null. AcceptSequence calls OrderPriority for a step without a
 * fixed class and sets the action code that lets ChooseIdleAction choose. The engine instance is
 * tested for null wherever it is used, so an actor can exist without one.
 */
#include "Elements/MWElementActor.h"

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Common/IsOneOf.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWOlmedo.h"
#include "Sound/MWSpeechEnded.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int32_t kDyingCodes[] = {210, 239};
// The zone's outline is measured with the vertical axis stretched back to the world's.
constexpr float kZoneYFactor = 1.7434468f;

// Commands by the class OrderPriority gives them.
constexpr int32_t kClass8Commands[] = {1, 10, 17, 23, 28, 29, 32, 33, 34, 36, 81};
constexpr int32_t kClass0Commands[] = {22, 26, 84};

} // namespace

// The speaker must not be null. The call is virtual, and the base class ignores the phrase.
void TellSpeechEnded(MWElementActor* speaker, int32_t phrase) { speaker->OnSpeechEnded(phrase); }

MWElementActor::MWElementActor()
{
    kind = MWElementKind::kActor;
    if (MWEngine* engine = MWEngine::Instance()) {
        pathFinder = engine->pathFinder.get();
        engine->actorList.push_back(this);
        engine->NoteActorListChanged();
    }
}

MWElementActor::~MWElementActor()
{
    bondPath.Clear();
    // The engine deletes its actors only when the mission ends: the whole list goes at once.
    MWEngine* engine = MWEngine::Instance();
    // The first actor destroyed empties the list for all; the later ones find it empty and skip
    // the notification.
    if (engine != nullptr && !engine->actorList.empty()) {
        engine->actorList.clear();
        engine->NoteActorListChanged();
    }
}

// Gives the sprite's world motion vector, not a position.
VCGeoVector2D MWElementActor::GetReferencePoint()
{
    return {sprite->worldMotionVector.x, sprite->worldMotionVector.y};
}

// A target at the default-constructed point counts as none, as does one the actor already stands
// on.
bool MWElementActor::HasDestination()
{
    const VCGeoPoint2D& target = sprite->targetPoint;
    return target != sprite->groundPoint && target != VCGeoPoint2D();
}

// The tests run top down and the first match wins. Command 41 brings its own class in count,
// returned as it stands: a count of 12 is stored as 12, and GetCurrentPriority later reads it as
// 10.
int32_t MWElementActor::OrderPriority(const MWSequenceElement* step)
{
    const int32_t command = step->command;
    if (IsOneOf(command, kClass8Commands)) return 8;
    if (IsOneOf(command, kClass0Commands)) return 0;
    if (command == MWStepCommand::kWait || command == 40) return 7;
    if (command == MWStepCommand::kStepAside) return 5;
    if (command == 41) return step->count;
    return 9;
}

int32_t MWElementActor::GetCurrentCommand() const
{
    // An actor without a step reports kWait, so callers can't tell it from one that is carrying
    // out a wait step.
    return currentStep != nullptr ? currentStep->command : MWStepCommand::kWait;
}

int32_t MWElementActor::GetCurrentPriority() const
{
    return currentStep != nullptr ? ClampPriority(currentStep->priority) : kIdlePriority;
}

void MWElementActor::SetPostureAndState(int32_t posture, int32_t state)
{
    SetPosture(posture);
    actorState = state;
}

// Any code outside the list is ignored and the old action code stays.
void MWElementActor::SetBasicActionCode(int32_t code)
{
    static constexpr int32_t kBasic[] = {1, 7, 22, 27, 30, 31, 32, 33, 84, 117, 211};
    if (IsOneOf(code, kBasic)) actionCode = code;
}

// Without force this acts only while the action code is kChooseIdle, so an action already chosen
// is kept. A posture with no case, such as 6 or 8, leaves the code untouched, and 187 then still
// stands at the next call. Example: a player character in posture 0 and state 4, with stanceKind 1
// and aimVariant 0, gets 143.
void MWElementActor::ChooseIdleAction(bool force)
{
    if (!force && actionCode != kChooseIdle) return;
    const auto* pc = dynamic_cast<const MWElementActorPC*>(this);
    const auto* human = dynamic_cast<const MWElementActorHuman*>(this);
    switch (sprite->posture) {
    case 0:
        if (actorState != 4)
            actionCode = 0;
        else if (pc != nullptr && pc->stanceKind == 1)
            actionCode = pc->aimVariant != 0 ? 144 : 143;
        else if (pc != nullptr && pc->stanceKind == 3)
            actionCode = 212;
        else if (pc != nullptr && pc->stanceKind == 4)
            actionCode = 68;
        else
            actionCode = 28;
        break;
    case 12: actionCode = 0; break;
    case 1: actionCode = 16; break;
    case 2:
        if (pc != nullptr)
            actionCode = human->stunned != 0 ? 211 : 7;
        else
            actionCode = actorState == 6 ? 139 : 211;
        break;
    case 3: actionCode = 99; break;
    case 4: actionCode = 11; break;
    case 5: actionCode = 84; break;
    case 7: actionCode = 1; break;
    case 9: actionCode = 45; break;
    case 10:
        // A player character in a state other than 0 or 4 keeps its present code here.
        if (pc == nullptr || actorState == 0)
            actionCode = 117;
        else if (actorState == 4)
            actionCode = 143;
        break;
    case 11: actionCode = 42; break;
    case 13: {
        const MWEngine* engine = MWEngine::Instance();
        // Set for the whole mission scene, not for this actor: while the engine has a main mobile,
        // everyone but Olmedo gets 213 in posture 13, whatever their state.
        const bool bigGun = engine != nullptr && engine->mainMobile != nullptr;
        if (dynamic_cast<const MWOlmedo*>(this) != nullptr)
            actionCode = 89;
        else
            actionCode = actorState == 4 || bigGun ? 213 : 67;
        break;
    }
    case 14: actionCode = 210; break;
    default: break;
    }
}

// The distance is cached by ground point, so an actor standing still costs one comparison. The
// zone is not part of the key: after a change of zone the old distance stays until the actor moves
// or zoneDistancePoint is reset to kNoZonePoint. A result of 0 can also mean that there is no
// zone.
float MWElementActor::GetDistanceToZone()
{
    if (zone == nullptr) return 0.0f;
    const VCGeoPoint2D& ground = sprite->groundPoint;
    if (ground != zoneDistancePoint) {
        zoneDistancePoint = ground;
        zoneDistance = zone->DistanceTo(ground, kZoneYFactor);
    }
    return zoneDistance;
}

bool MWElementActor::HasSecondCarried() const
{
    const auto* olmedo = dynamic_cast<const MWOlmedo*>(this);
    return sprite->posture == MWPositionInterface::kPostureCarrying && olmedo != nullptr &&
           olmedo->HasSecondBody();
}

bool MWElementActor::IsInPassage() const
{
    if (sprite->posture == 4 || sprite->posture == 8) return true;
    static constexpr int32_t kPassageCommands[] = {22, 51, 52, 54};
    return currentStep != nullptr && IsOneOf(currentStep->command, kPassageCommands);
}

// The motion area carries no upright flag of its own: the position's says it all.
bool MWElementActor::IsUpright() const { return sprite->upright != 0; }

// Being an NPC's targetActor is not enough: its behaviour code must be one of the targeting ones
// too. The scan covers the engine's whole NPC list in the worst case.
bool MWElement::IsTargetOfNPCBehaviour()
{
    static constexpr int32_t kTargetingCodes[] = {152, 156, 157, 175, 176, 178};
    const MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr) return false;
    return std::any_of(
        engine->npcList.begin(), engine->npcList.end(), [this](const MWElementActorNPC* npc) {
            return npc->targetActor == this && IsOneOf(npc->behaviourCode, kTargetingCodes);
        });
}

MWElementActor* MWElementActor::RiddenHorse() const
{
    // Asked every tick: the kind bits spare the casts for everyone but humans.
    if (!IsHuman()) return nullptr;
    const auto* human = dynamic_cast<const MWElementActorHuman*>(this);
    if (human == nullptr || human->horse == nullptr) return nullptr;
    return dynamic_cast<MWElementActor*>(human->horse);
}

// The horse is cancelled before its rider, and even when the rider has no step. The inner call
// goes no deeper for a horse, since RiddenHorse gives null for anything not human.
void MWElementActor::CancelSequence(int32_t priority, bool keepHorse)
{
    if (!keepHorse)
        if (MWElementActor* horse = RiddenHorse()) horse->CancelSequence(priority, false);
    if (currentStep != nullptr) currentStep->CancelFromPriority(priority);
}

// ---------------------------------------------------------------------------------------------
// Small accessors

int32_t MWElementActor::GetActionCode() const
{
    return currentOrder != nullptr ? currentOrder->kind : actionCode;
}

// A current order's kind hides the actor's own code, so the 210 that ChooseIdleAction sets for
// posture 14 counts only when no order is current.
bool MWElementActor::IsDying() const { return IsOneOf(GetActionCode(), kDyingCodes); }

// Tests the same postures and commands as IsInPassage, so the two agree only as long as both lists
// are changed together.
bool MWElementActor::IsInPauseState() const
{
    static constexpr int32_t kPauseStates[] = {4, 8};
    static constexpr int32_t kPauseCommands[] = {22, 51, 52, 54};
    return IsOneOf(sprite->posture, kPauseStates) ||
           (currentStep != nullptr && IsOneOf(currentStep->command, kPauseCommands));
}

VCGeoPoint2D MWElementActor::GetPosition2D() const
{
    return {sprite->worldPoint.x, sprite->worldPoint.y};
}

VCGeoVector2D MWElementActor::GetLastStep() const
{
    return sprite->groundPoint.VectorFrom(sprite->previousGroundPoint);
}

VCGeoPoint2D MWElementActor::GetPostureExtent(int32_t posture) const
{
    return sprite->GetPostureRect(posture).max;
}

VCGeoPoint2D MWElementActor::GetPostureBoxCorner() const { return sprite->GetPostureBoxCorner(); }

VCGeoBoundingBox2D MWElementActor::GetPosturePosition() const
{
    return sprite->GetCurrentPosturePosition();
}

VCGeoVector2D MWElementActor::GetFacingVector() const
{
    VCGeoVector2D facing;
    facing.SetDirection16(sprite->direction, 1.0f);
    return facing;
}

// GetLastStep measures from the ground point stored here, so this has to run before the move;
// called after it, the last step comes out as zero.
void MWElementActor::SavePreviousPosition()
{
    sprite->previousWorldPoint = sprite->worldPoint;
    sprite->previousGroundPoint = sprite->groundPoint;
}

bool MWElementActor::IsActiveOutsideBuilding() const
{
    // An actor without a motion area counts as outside.
    return active != 0 && (sprite->motionArea == nullptr ||
                           (sprite->motionArea->kindBits & MWSector::kKindBuilding) == 0);
}

// Only this actor's state is tested: a dead or stunned other actor can still be in range.
// Distances use world points, not ground points.
bool MWElementActor::IsWithinDistanceOf(MWElementActor* actor, float distance)
{
    if (actor == nullptr || sprite->posture == MWPositionInterface::kPostureDead) return false;
    if (sprite->motionArea != nullptr &&
        (sprite->motionArea->kindBits & MWSector::kKindBuilding) != 0)
        return false;
    if (const auto* human = dynamic_cast<const MWElementActorHuman*>(this))
        if (human->stunned != 0) return false;
    const VCGeoVector2D offset = actor->GetPosition2D().VectorFrom(GetPosition2D());
    // The coordinate test also rejects a negative distance, which squaring would turn positive.
    // Example: for a distance of 10 an offset of (8, 7) passes the first test, but 64 + 49 = 113
    // exceeds 100, so it is out of range.
    return std::max(std::fabs(offset.x), std::fabs(offset.y)) <= distance &&
           offset.x * offset.x + offset.y * offset.y <= distance * distance;
}

VCGeoPoint2D MWElementActor::GetDrawOrigin() const { return sprite->topLeft; }

VCGeoPoint2D MWElementActor::GetAttachPoint() const
{
    VCGeoPoint2D point;
    sprite->GetAttachPoint(point);
    return point;
}
