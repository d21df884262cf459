// What the player's characters do with a horse: the cursor over it, which actions it allows,
// and the steps of leading, saddling, jumping on, mounting and dismounting, now or planned.
#include "Elements/MWElementActorHorse.h"

#include <memory>

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementEvent.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWElementActorPC.h"
#include "World/MWEngine.h"

namespace {

constexpr int32_t kWalkStyle = 3;
constexpr int32_t kRunStyle = 5;
// Outside plan mode this flag starts no horse action at all: PerformAction switches the character
// to running and returns. In plan mode it selects kRunStyle for the approach and for the running
// mark on the icon.
constexpr uint32_t kDoubleClick = 0x8;
// Approach distances: to lead the horse, and to mount or saddle it.
constexpr float kLeadDistance = 30.0f;
constexpr float kMountDistance = 5.0f;
// The stand step before a jump faces the horse with this parameter.
constexpr uint16_t kJumpCheckRadius = 10;
constexpr int32_t kDismountAction = 185;
// Voice lines: on my way; no way there.
constexpr uint16_t kLineOnMyWay = 1;
constexpr uint16_t kLineNoWay = 5;
// The planned action's tit-bit and its icons.
constexpr uint32_t kPlanIconKind = 2;
constexpr uint16_t kIconLead = 18;
constexpr uint16_t kIconSaddle = 32;
constexpr uint16_t kIconRide = 38;

// Returns a new one-step sequence that the caller owns until it passes it to Queue or to the
// character as a planned action.
MWSequence* Approach(MWElementActor* character, MWElement* horse, int32_t style, float distance)
{
    auto* step = new MWSequenceElement;
    step->SetTargetAction(1, MWStepCommand::kApproach, character, horse, style, distance);
    return MWSequence::WithStep(step);
}

// Style and distance are both 0 because the character is expected to stand at the horse already;
// the approach that brings it there is a separate sequence.
MWSequence* TargetStep(int32_t command, MWElementActor* character, MWElement* horse)
{
    auto* step = new MWSequenceElement;
    step->SetTargetAction(1, command, character, horse, 0, 0.0f);
    return MWSequence::WithStep(step);
}

// Takes the sequence over in every case: the manager receives it, or it is deleted here when there
// is no manager. Callers must not touch the pointer afterwards.
void Queue(MWSequence* sequence)
{
    if (MWSequenceManager::gInstance != nullptr)
        MWSequenceManager::gInstance->AddSequence(sequence);
    else
        delete sequence;
}

// Any carried object counts, whatever its type. A null actor gives false, since dynamic_cast on
// null yields null.
bool CarriesSaddle(const MWElementActor* actor)
{
    const auto* brannock = dynamic_cast<const MWBrannock*>(actor);
    return brannock != nullptr && brannock->carriedObject != nullptr;
}

// The horse the actor rides; null for an actor that is no human or rides none.
const MWElement* RiddenBy(const MWElementActor* actor)
{
    const auto* human = dynamic_cast<const MWElementActorHuman*>(actor);
    return human != nullptr ? human->horse : nullptr;
}

} // namespace

// The record is static and so shared by all horses: the next call, on whichever horse, overwrites
// it, and the caller must read it before then. Riding another horse is tested before carrying a
// saddle, the same precedence that PerformAction uses.
MWElementEvent* MWElementActorHorse::GetCursorEvent(MWElementActor* actor)
{
    static MWElementEvent record;
    if (actor == nullptr) return nullptr;
    const MWElement* ridden = RiddenBy(actor);
    uint16_t cursor = kCursorUse;
    if (ridden != nullptr && ridden != this)
        cursor = kCursorLead;
    else if (CarriesSaddle(actor) && saddleElement == nullptr)
        cursor = kCursorSaddle;
    record.SetCursor(cursor, this, nullptr);
    return &record;
}

bool MWElementActorHorse::AllowsAction(const MWElementActor* actor, int actionType) const
{
    // These gates apply to every action type, so a horse that is inactive or closed to user input
    // refuses the saddle action as well.
    if (active == 0 || takesUserInput == 0 || actor == nullptr) return false;
    const auto* human = dynamic_cast<const MWElementActorHuman*>(actor);
    const MWElement* ridden = human != nullptr ? human->horse : nullptr;
    switch (actionType) {
    case 1:
    case 2:
        if (human == nullptr || human->mayUseHorses == 0) return false;
        // One of four cases must hold: the actor rides another horse; the horse is saddled and
        // free and the actor is on foot; the actor sits on this very horse; or the actor brings a
        // saddle to a bare one. For example, an actor on foot and carrying nothing is refused at a
        // saddled horse with a rider: the first and third cases need a ridden horse, the second a
        // free one, the fourth a bare one.
        return (ridden != nullptr && ridden != this) ||
               (saddleElement != nullptr && rider == nullptr && ridden == nullptr) ||
               (saddleElement != nullptr && rider != nullptr && ridden == this) ||
               (CarriesSaddle(actor) && saddleElement == nullptr);
    case 5: {
        const auto* saddle = dynamic_cast<const MWElementObject*>(saddleElement);
        // A worn element that is not an MWElementObject has no loosened state to read and passes
        // that test. A rider blocks the action unless the rider is the actor itself.
        return actor->kind == MWElementKind::kBrannock && saddleElement != nullptr &&
               (saddle == nullptr || saddle->loosened == 0) && (rider == nullptr || rider == actor);
    }
    default: return false;
    }
}

bool MWElementActorHorse::CanPerformAction(const VCGeoPoint2D& point, MWElementActor* actor,
                                           int actionType)
{
    // The surface is compared with kNoSurface before it is cast and handed to the hit test, so the
    // order of these operands matters.
    return AllowsAction(actor, actionType) && pictureSurface != kNoSurface &&
           sprite->IsOpaqueAt(point, static_cast<VCSurfaceId>(pictureSurface));
}

void MWElementActorHorse::PerformAction(uint16_t, const VCGeoPoint2D& point, uint32_t flags,
                                        MWElementActor* actor)
{
    // The order code is ignored. The default record lives only for this call, so a change to its
    // planning byte reaches nobody.
    GameInput now;
    PerformAction(now, point, flags, actor);
}

namespace {

// Leading and saddling: an approach, then the step the character does at the horse; queued at
// once, or planned.
void ApproachThenAct(MWElementActorHorse& horse, MWElementActorPC& character, bool planning,
                     int32_t style, float distance, int32_t command)
{
    // Both sequences are built before the branch, and each branch hands both of them over, so
    // neither is left without an owner.
    MWSequence* approach = Approach(&character, &horse, style, distance);
    MWSequence* then = TargetStep(command, &character, &horse);
    if (!planning) {
        // Parking the horse keeps it from wandering off while the character walks up. A planned
        // action leaves this field alone, because nobody is on the way yet.
        horse.parked = 1;
        // The second half is stored before the approach is queued, so it is already in place when
        // the approach starts to run.
        character.SetRecordedSequence(then);
        Queue(approach);
        character.SayVoiceLine(kLineOnMyWay, 0, MWElementActorHuman::kNoVariant);
        return;
    }
    character.SetPlannedAction(approach);
    character.SetPlannedJointAction(then);
}

// The way to the landing place, the stand facing the horse and the leap onto it; false when
// there is no way there.
bool JumpOntoHorse(MWElementActorHorse& horse, MWElementActorPC& character,
                   const VCGeoPoint2D& landing, const MWVector3D& apex)
{
    horse.parked = 1;
    horse.reservedRider = &character;
    // The unique_ptr owns the unfinished sequence, so the early return for a missing path frees
    // it. Ownership passes on only through release().
    auto jump = std::make_unique<MWSequence>();
    // BuildGoTo gets the counter by pointer and the later steps continue from the value it leaves.
    // If it leaves 3, the stand becomes step 3 and the leap step 4.
    uint16_t counter = 1;
    const MWSprite& from = *character.sprite;
    // Start and goal both use the character's own motion area and layer: the run stays on its
    // side, and only the leap crosses over to the horse.
    if (!jump->BuildGoTo(&counter, &character, kRunStyle, from.groundPoint, from.motionArea,
                         from.layer, landing, from.motionArea, from.layer, nullptr, 0.0f, 0, 0)) {
        character.SayVoiceLine(kLineNoWay, 0, MWElementActorHuman::kNoVariant);
        return false;
    }
    auto* stand = new MWSequenceElement;
    stand->SetPointTargetParams4(counter++, MWStepCommand::kCheck, &character,
                                 horse.sprite->groundPoint, &horse, kJumpCheckRadius, 0, 0, 0);
    stand->AppendTo(*jump);
    auto* leap = new MWSequenceElement;
    leap->SetTargetLocation(counter++, MWStepCommand::kJumpOntoHorse, &character, &horse, apex);
    leap->AppendTo(*jump);
    Queue(jump.release());
    character.SayVoiceLine(kLineOnMyWay, 0, MWElementActorHuman::kNoVariant);
    return true;
}

MWSequenceElement* DismountStep(MWElementActorHorse& horse, MWElementActorPC& character)
{
    auto* dismount = new MWSequenceElement;
    dismount->SetTargetAction(1, MWStepCommand::kDismount, &character, &horse, kDismountAction,
                              0.0f);
    return dismount;
}

MWSequenceElement* MountStep(MWElementActorHorse& horse, MWElementActorPC& character)
{
    auto* mount = new MWSequenceElement;
    // The horse's direction is read when the step is built, not when the character arrives.
    mount->SetTargetParams3(1, MWStepCommand::kMount, &character, &horse, horse.sprite->direction,
                            0, 0);
    return mount;
}

// At once: a jump onto a horse in another area, or the rider off and the character on.
void RideAtOnce(MWElementActorHorse& horse, MWElementActorPC& character, int32_t style,
                bool ridesOther)
{
    VCGeoPoint2D landing;
    MWVector3D apex;
    // FindJumpTo fills in landing and apex and is asked only when the motion areas differ. Once a
    // jump is possible the function ends here, so a missing path to the landing place does not
    // fall back to an ordinary mount.
    if (horse.sprite->motionArea != character.sprite->motionArea &&
        horse.FindJumpTo(&character, landing, apex)) {
        JumpOntoHorse(horse, character, landing, apex);
        return;
    }
    // Reached by the rider of another horse only when this horse has its own will, as
    // PerformAction otherwise chooses leading. Such a rider may jump across but cannot mount from
    // the saddle.
    if (ridesOther) return;
    // Under the rules of AllowsAction a rider here is the character itself, so the click means
    // getting off and no approach is needed.
    if (horse.rider != nullptr) {
        MWSequenceElement* dismount = DismountStep(horse, character);
        horse.reservedRider = &character;
        Queue(MWSequence::WithStep(dismount));
        character.SayVoiceLine(kLineOnMyWay, 0, MWElementActorHuman::kNoVariant);
        return;
    }
    horse.parked = 1;
    horse.reservedRider = &character;
    MWSequenceElement* mount = MountStep(horse, character);
    // The mount waits as the recorded sequence while the approach is queued, the same split that
    // ApproachThenAct makes.
    character.SetRecordedSequence(MWSequence::WithStep(mount));
    Queue(Approach(&character, &horse, style, kMountDistance));
    character.SayVoiceLine(kLineOnMyWay, 0, MWElementActorHuman::kNoVariant);
}

// Planned: the rider off (walking), or the approach and the mount.
void PlanRide(MWElementActorHorse& horse, MWElementActorPC& character, int32_t style, bool& running)
{
    if (horse.rider != nullptr) {
        character.SetPlannedAction(MWSequence::WithStep(DismountStep(horse, character)));
        // A dismount involves no run, so the caller's flag is cleared before it reaches the plan
        // icon.
        running = false;
        return;
    }
    MWSequenceElement* mount = MountStep(horse, character);
    character.SetPlannedAction(Approach(&character, &horse, style, kMountDistance));
    character.SetPlannedJointAction(MWSequence::WithStep(mount));
}

} // namespace

void MWElementActorHorse::PerformAction(GameInput& input, const VCGeoPoint2D&, uint32_t flags,
                                        MWElementActor* actor)
{
    // The kind test is what makes the static_cast below valid; it must stay in front of it.
    if (actor == nullptr || !MWElementKind::IsPlayerCharacter(actor->kind)) return;
    auto* character = static_cast<MWElementActorPC*>(actor);
    const bool planning = input.planMode != 0;
    int32_t style = kWalkStyle;
    if ((flags & kDoubleClick) != 0) {
        if (!planning) {
            character->SwitchToRunning();
            return;
        }
        style = kRunStyle;
    }
    bool running = style == kRunStyle;
    const bool ridesOther = character->horse != nullptr && character->horse != this;
    uint16_t icon = kIconRide;
    // Leading comes first, then saddling, then riding. A character on another horse who clicks a
    // horse with its own will skips this branch and can still saddle it or, outside planning, jump
    // onto it.
    if (ridesOther && ownWill == 0) {
        ApproachThenAct(*this, *character, planning, style, kLeadDistance,
                        MWStepCommand::kTowHorse);
        if (!planning) return;
        icon = kIconLead;
    } else if (CarriesSaddle(character) && saddleElement == nullptr) {
        ApproachThenAct(*this, *character, planning, style, kMountDistance,
                        MWStepCommand::kBrannockPutCarriedDown);
        if (!planning) return;
        icon = kIconSaddle;
    } else if (!planning) {
        RideAtOnce(*this, *character, style, ridesOther);
        return;
    } else {
        if (ridesOther) return;
        PlanRide(*this, *character, style, running);
    }

    // Only a plan that was really made gets here, since each immediate branch has returned. The
    // icon is tied to this horse and to the character who holds the plan.
    if (MWEngine* engine = MWEngine::Instance())
        engine->titBits.Add(sprite->worldPoint, sprite->layer, kPlanIconKind, this, icon, character,
                            running, sprite->displayLayer);
    input.planMode = 0;
}
