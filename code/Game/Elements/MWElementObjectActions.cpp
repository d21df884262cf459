// What the player characters do with an object: who may act on it, the walk to it and the act
// step it asks for, now or planned; and the steps addressed to the object itself.
#include "Elements/MWElementObject.h"

#include <memory>

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Common/IsOneOf.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementProjectile.h"
#include "Platform/Shell.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWOlmedo.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSightObstacle.h"

namespace {

constexpr const char* kActionsSource = "code/Game/Elements/MWElementObjectActions.cpp";
constexpr const char* kGunUnreachable = "HALT STEHENBLEIBEN ! Gattling is not reachable (%f,%f) !";

constexpr int32_t kWalkStyle = 3;
constexpr int32_t kRunStyle = 5;
constexpr uint32_t kDoubleClick = 0x8;
constexpr uint16_t kNoLayer = 0xFFFF;
// Boxes smaller than this on a side are grown by the margin for the hit test.
constexpr float kSmallBox = 20.0f;
constexpr float kSmallBoxMargin = 5.0f;
// Voice lines: on my way; no way there.
constexpr uint16_t kLineOnMyWay = 1;
constexpr uint16_t kLineNoWay = 5;
// The planned action's tit-bit: its kind and the icons of a use and of the barrel.
constexpr uint32_t kPlanIconKind = 2;
constexpr uint16_t kIconUse = 22;
constexpr uint16_t kIconBarrel = 33;

// Step commands that the object sends or answers.
constexpr int32_t kBite = 17;
constexpr int32_t kSetOff = 47;
constexpr int32_t kSetOffToo = 49;
constexpr int32_t kGunForHollis = 61;
constexpr int32_t kGunForOthers = 129;
constexpr int32_t kEnterBarrel = 145;
constexpr int32_t kLeaveBarrel = 146;

// Animations.
constexpr uint32_t kIdle = 123;
constexpr uint32_t kExploding = 122;
constexpr uint32_t kSnakeBite = 125;
constexpr uint32_t kSnakeDying = 33;
constexpr uint32_t kFalling = 129;
constexpr uint32_t kGunRow = 0;
constexpr uint32_t kSaddleOnGround = 1;
constexpr uint32_t kBarrelEntry = 99;
constexpr int32_t kDeadPosture = 14;

// Step states: released to the element, finished.
constexpr int32_t kStateReleased = 0;
constexpr int32_t kStateFinished = 5;

// What a use of the subtype asks: the act step's command and the actor animation whose hot
// point gives the stop distance (none: no stop distance, or a special case).
struct Use {
    int32_t command;
    int32_t stopAnimation;
};
constexpr int32_t kNoAnimation = -1;

bool UseOf(uint32_t subtype, Use& use)
{
    switch (subtype) {
    case 1: use = {66, 87}; return true;
    case 2: use = {91, 38}; return true;
    case 3: use = {121, 52}; return true;
    case 4: use = {109, 41}; return true;
    case 5: use = {104, 63}; return true;
    case 7: use = {101, 61}; return true;
    case 8: use = {95, 40}; return true;
    case 11: use = {96, 40}; return true;
    case 12: use = {kGunForOthers, kNoAnimation}; return true;
    case 15: use = {130, 87}; return true;
    case 16: use = {124, 41}; return true;
    case 17: use = {106, 61}; return true;
    case 18: use = {kEnterBarrel, kNoAnimation}; return true;
    case 19: use = {143, 39}; return true;
    case 20: use = {125, 41}; return true;
    case 21: use = {144, 39}; return true;
    case 22: use = {126, 41}; return true;
    case 23: use = {132, 87}; return true;
    default: return false;
    }
}

MWSequenceElement* TargetStep(uint16_t index, int32_t command, MWElementActor* actor,
                              MWElement* target)
{
    auto* step = new MWSequenceElement;
    step->SetTargetAction(index, command, actor, target, 0, 0.0f);
    return step;
}

void Queue(MWSequence* sequence)
{
    if (MWSequenceManager::gInstance != nullptr)
        MWSequenceManager::gInstance->AddSequence(sequence);
    else
        delete sequence;
}

bool OnLayer(const MWSprite& sprite) { return sprite.layer != kNoLayer; }

} // namespace

bool MWElementObject::CanPerformAction(const VCGeoPoint2D& point, MWElementActor* actor,
                                       int actionType)
{
    if (active == 0 || actor == nullptr) return false;
    const uint32_t who = actor->kind;
    bool allowed = false;
    switch (actionType) {
    case 1:
    case 2:
        switch (subtype) {
        case 1:
        case 23: allowed = who == MWElementKind::kOlmedo; break;
        case 2: allowed = who == MWElementKind::kBrannock; break;
        case 3:
        case 16:
        case 20:
        case 22: allowed = who == MWElementKind::kParson; break;
        case 4: allowed = who == MWElementKind::kOpal && OnLayer(*sprite); break;
        case 5: allowed = who == MWElementKind::kHollis && animationId == kIdle; break;
        case 7: allowed = who == MWElementKind::kHollis && sprite->posture != kDeadPosture; break;
        case 8: allowed = who == MWElementKind::kBrannock && animationId == kIdle; break;
        case 11:
            allowed = who == MWElementKind::kBrannock && IsOneOf(animationId, {1u, 7u, 21u});
            break;
        case 12:
            allowed = (who == MWElementKind::kHollis && animationId == 0) ||
                      (who == MWElementKind::kOlmedo && IsOneOf(animationId, {0u, 7u}));
            break;
        case 15: allowed = who == MWElementKind::kOlmedo && OnLayer(*sprite); break;
        case 17: allowed = who == MWElementKind::kHollis; break;
        case 18:
        case 19: allowed = who == MWElementKind::kFenwu; break;
        case 21: allowed = who == MWElementKind::kFenwu && OnLayer(*sprite); break;
        default: break;
        }
        break;
    case 3: allowed = (subtype == 5 && armed != 0) || subtype == 10; break;
    case 12: allowed = subtype == 13; break;
    default: break;
    }
    if (!allowed) return false;
    VCGeoBoundingBox2D box = GetSpriteBounds();
    // Small items are hard to hit: their box is grown on every side.
    if (box.max.x - box.min.x < kSmallBox || box.max.y - box.min.y < kSmallBox)
        box = VCGeoBoundingBox2D(
            VCGeoPoint2D(box.min.x - kSmallBoxMargin, box.min.y - kSmallBoxMargin),
            VCGeoPoint2D(box.max.x + kSmallBoxMargin, box.max.y + kSmallBoxMargin));
    return box.Contains(point);
}

void MWElementObject::PerformAction(uint16_t, const VCGeoPoint2D& point, uint32_t flags,
                                    MWElementActor* actor)
{
    GameInput now;
    PerformAction(now, point, flags, actor);
}

namespace {

// The planned action's icon over the object; the plan mode ends with it.
void MarkObjectPlan(MWElementObject& object, GameInput& input, MWElementActorPC* character,
                    uint16_t icon, bool running)
{
    if (MWEngine* engine = MWEngine::Instance())
        engine->titBits.Add(object.sprite->worldPoint, object.sprite->layer, kPlanIconKind, &object,
                            icon, character, running, object.sprite->displayLayer);
    input.planMode = 0;
}

// Where the character stands to use the object: its body box at the object's place, pushed
// clear of the walls. False when the object is off the layers or no clear place exists.
bool FindUsePlace(const MWElementObject& object, MWElementActorPC* character,
                  VCGeoPoint2D& approach)
{
    const MWSprite& own = *object.sprite;
    VCGeoBoundingBox2D box = character->GetPosturePosition();
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (!OnLayer(own) || grid == nullptr || !box.IsValid()) return false;
    box = box.Plus(own.groundPoint);
    if (!grid->PushBoxOutOfLines(box, own.layer)) return false;
    approach = box.GetCenter();
    return true;
}

// How near the character stops, now and in a plan, and the plan's icon: the barrel by its
// entry, a saddle on the ground from where its lying row puts it, anything else by the use's
// animation.
struct UseStop {
    float stop = 0.0f;
    float planStop = 0.0f;
    uint16_t icon = kIconUse;
};

UseStop StopForUse(const MWElementObject& object, const Use& use, const MWSprite& body,
                   VCGeoPoint2D& approach)
{
    const MWSprite& own = *object.sprite;
    UseStop at;
    if (object.subtype == 18) {
        at.stop = at.planStop = body.GetAnimationDistance(kBarrelEntry);
        at.icon = kIconBarrel;
    } else if (object.subtype == 11 && object.animationId == kSaddleOnGround) {
        const VCGeoPoint2D row = own.GetRowHotPoint(kSaddleOnGround, own.direction);
        const VCGeoPoint2D current = own.GetCurrentRowHotPoint(own.currentRow);
        approach = VCGeoPoint2D(approach.x - (row.x - current.x), approach.y - (row.y - current.y));
        const VCGeoVector2D reach(own.topLeft.x - own.groundPoint.x - row.x,
                                  own.topLeft.y - own.groundPoint.y - row.y);
        at.planStop = reach.Length();
    } else {
        at.stop = at.planStop = body.DistanceToHotPoint(static_cast<uint32_t>(use.stopAnimation));
        if (object.subtype == 19 || object.subtype == 21) at.planStop = 0.0f;
    }
    return at;
}

// At once: the way there and the use, or the character's word that there is no way.
void OrderUse(MWElementObject& object, MWElementActorPC* character, const Use& use, int32_t style,
              const VCGeoPoint2D& approach, float stop)
{
    const MWSprite& own = *object.sprite;
    const MWSprite& body = *character->sprite;
    auto sequence = std::make_unique<MWSequence>();
    uint16_t counter = 1;
    if (!sequence->BuildGoTo(&counter, character, style, body.groundPoint, body.motionArea,
                             body.layer, approach, own.motionArea, own.layer, &object, stop, 0,
                             0)) {
        character->SayVoiceLine(kLineNoWay, 0, MWElementActorHuman::kNoVariant);
        return;
    }
    TargetStep(counter, use.command, character, &object)->AppendTo(*sequence);
    Queue(sequence.release());
    character->SayVoiceLine(kLineOnMyWay, 0, MWElementActorHuman::kNoVariant);
}

} // namespace

void MWElementObject::PerformAction(GameInput& input, const VCGeoPoint2D&, uint32_t flags,
                                    MWElementActor* actor)
{
    auto* character = dynamic_cast<MWElementActorPC*>(actor);
    Use use{};
    if (character == nullptr || !UseOf(subtype, use)) return;
    const bool planning = input.planMode != 0;
    int32_t style = kWalkStyle;
    if ((flags & kDoubleClick) != 0) {
        if (!planning) {
            character->SwitchToRunning();
            return;
        }
        style = kRunStyle;
    }
    // Fenwu inside this barrel only climbs out.
    const auto* fenwu = dynamic_cast<const MWFenwu*>(character);
    if (subtype == 18 && fenwu != nullptr && fenwu->barrel == this) {
        MWSequence* leave = MWSequence::WithStep(TargetStep(1, kLeaveBarrel, character, this));
        if (!planning) {
            Queue(leave);
            return;
        }
        character->SetPlannedAction(leave);
        MarkObjectPlan(*this, input, character, kIconBarrel, false);
        return;
    }
    if (subtype == 12) {
        PerformOnMachineGun(input, style, character);
        return;
    }

    VCGeoPoint2D approach;
    if (!FindUsePlace(*this, character, approach)) return;
    const UseStop at = StopForUse(*this, use, *character->sprite, approach);
    if (!planning) {
        OrderUse(*this, character, use, style, approach, at.stop);
        return;
    }
    auto* go = new MWSequenceElement;
    go->SetTargetAction(1, MWStepCommand::kApproach, character, this, style, at.planStop);
    character->SetPlannedAction(MWSequence::WithStep(go));
    character->SetPlannedJointAction(
        MWSequence::WithStep(TargetStep(1, use.command, character, this)));
    MarkObjectPlan(*this, input, character, at.icon, style == kRunStyle);
}

void MWElementObject::PerformOnMachineGun(GameInput& input, int32_t style,
                                          MWElementActorPC* character)
{
    const bool planning = input.planMode != 0;
    auto* olmedo = dynamic_cast<MWOlmedo*>(character);
    if (!planning && olmedo != nullptr && olmedo->firstBody != nullptr) return;
    const int32_t command =
        character->kind == MWElementKind::kHollis ? kGunForHollis : kGunForOthers;
    const MWSprite& own = *sprite;
    const MWSprite& body = *character->sprite;
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;

    // The gunner stands at the gun's firing point in its current direction; when the body does
    // not fit there, at the one of the direction the gun was placed in.
    const auto firingPoint = [&own](uint16_t direction) {
        const VCGeoPoint2D row = own.GetRowHotPoint(kGunRow, direction);
        return VCGeoPoint2D(own.topLeft.x + row.x, own.topLeft.y + row.y);
    };
    VCGeoPoint2D point = firingPoint(own.direction);
    bool home = false;
    const VCGeoBoundingBox2D posture = character->GetPosturePosition();
    if (grid != nullptr && posture.IsValid() && !grid->IsBoxFree(posture.Plus(point), own.layer)) {
        point = firingPoint(homeDirection);
        home = true;
    }

    if (!planning) {
        auto sequence = std::make_unique<MWSequence>();
        uint16_t counter = 1;
        if (!sequence->BuildGoTo(&counter, character, style, body.groundPoint, body.motionArea,
                                 body.layer, point, own.motionArea, own.layer, nullptr, 0.0f, 0,
                                 0)) {
            if (home)
                ReportMessage(0, kActionsSource, __LINE__, kGunUnreachable,
                              static_cast<double>(own.groundPoint.x),
                              static_cast<double>(own.groundPoint.y));
            character->SayVoiceLine(kLineNoWay, 0, MWElementActorHuman::kNoVariant);
            return;
        }
        TargetStep(counter, command, character, this)->AppendTo(*sequence);
        Queue(sequence.release());
        character->SayVoiceLine(kLineOnMyWay, 0, MWElementActorHuman::kNoVariant);
        return;
    }
    auto* go = new MWSequenceElement;
    go->SetPointArea(1, MWStepCommand::kApproach, character, point, own.layer, own.motionArea,
                     style, 0.0f);
    character->SetPlannedAction(MWSequence::WithStep(go));
    character->SetPlannedJointAction(MWSequence::WithStep(TargetStep(1, command, character, this)));
    MarkObjectPlan(*this, input, character, kIconUse, style == kRunStyle);
}

bool MWElementObject::AcceptSequence(MWSequenceElement* step)
{
    if (step == nullptr) return false;
    bool accepted = false;
    if (step->command == kBite) {
        SetAnimationId(kSnakeBite);
        accepted = true;
    } else if (step->command == kSetOff || step->command == kSetOffToo) {
        switch (subtype) {
        case 5:
            if (armed != 0 && animationId != kExploding) Explode();
            accepted = true;
            break;
        case 7:
            SetAnimationId(kSnakeDying);
            RemoveElementFromNPCs(this);
            accepted = true;
            break;
        case 10:
            Fall();
            accepted = true;
            break;
        default: break;
        }
    }
    step->SetState(accepted ? kStateReleased : kStateFinished, 0);
    return accepted;
}

void MWElementObject::Fall()
{
    SetAnimationId(kFalling);
    sprite->SetAnimationRow(kFalling, 0);
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    if (grid == nullptr) return;
    // Down to height 0 the search always answers a floor: an obstacle's top or the ground.
    MWVector3D landing(sprite->worldPoint.x, sprite->worldPoint.y, 0.0f);
    MWSightObstacle* obstacle = nullptr;
    grid->FindFloorBelow(sprite->worldPoint, 0.0f, landing, obstacle);
    sprite->destinationWorldPoint = landing;
    sprite->Update();
    sprite->ComputeDisplayLayer(0);
    if (auto* projectile = dynamic_cast<MWElementProjectile*>(this))
        if (MWElementProjectile::IsOnWater(landing, obstacle)) projectile->splash = 1;
}
