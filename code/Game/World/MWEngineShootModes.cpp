// The shooting mode, in which every selected member fires at the person or the point under the
// pointer, and the mounted-gun modes of Hollis and Olmedo: their cursors, the shots queued or
// planned (up to three chained ones for Brannock), and raising and lowering the weapons.
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Common/MWCursorIds.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Posse/GameInput.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "World/MWEngine.h"
#include "World/MWEngineModeShares.h"

#include <cstdint>
#include <vector>

namespace {

// Cursors: planning, nobody can fire, someone must step aside first, a shot is possible.
constexpr uint16_t kCursorPlanShot = MWCursorIds::kPlanShot;
constexpr uint16_t kCursorCannotFire = MWCursorIds::kCannotFire;
constexpr uint16_t kCursorFiringSpot = MWCursorIds::kFiringSpot;
constexpr uint16_t kCursorFire = MWCursorIds::kFire;

constexpr int kShootType = 3;
constexpr size_t kShootAbility = 1;
constexpr uint16_t kLineOrdered = 1;
constexpr uint8_t kNoVariant = 255;
constexpr uint32_t kPickAny = 8;

// Stances: aiming (the extra lowering step), a mounted gun.
constexpr uint32_t kStanceAiming = 1;
constexpr uint16_t kStanceMountedGun = 4;
// Postures in which a member does not raise its weapon, and which keep it from shooting.
constexpr int32_t kPostureLow = 2;
constexpr int32_t kPostureNoShot = 4;
constexpr int32_t kPostureAtGun = 13;
constexpr int32_t kStateBusy = 4;
constexpr int32_t kCancelPriority = 8;
// Planned-shot markers: a shot; Brannock's chain counts on from it.
constexpr uint16_t kMarkerShot = 26;
// A flying item that a shot can bring down gets the hit marker.
constexpr uint32_t kShootableProjectileSubtype = 10;
// The gun's arc is judged on the screen's squeezed ground for the cursor, unsqueezed for a shot.
constexpr float kGunCursorFactor = 0.5735764f;
constexpr float kGunShotFactor = 1.0f;

// What a shot aims at: the person under the pointer, else the 3-D point there.
struct ShotTarget {
    // Null means that the shot goes to the 3-D point. When it is set, the point is not picked, so
    // code must test this field before it reads the other.
    MWElement* element = nullptr;
    MWVector3D point;
    // The pointer's position, filled in either case; ShotStep passes it on together with the
    // element.
    VCGeoPoint2D at;
};

// The click's way of finding a target. The first selected member is handed to the search and may
// be null when nobody is selected. The ground is picked only when no element was found.
ShotTarget FindShotTarget(MWEngine& engine, const VCGeoPoint2D& point, MWElementActor* first)
{
    ShotTarget target;
    target.at = point;
    target.element = engine.FindTopmostTarget(point, first, kShootType);
    if (target.element == nullptr) engine.grid.PickScreenPoint(target.point, point, kPickAny);
    return target;
}

// Returns a copy of the selection without null entries. Callers can therefore change the selection
// while they loop, as EnterShootMode does when it deselects a member.
std::vector<MWElementActorPC*> Selected(MWEngine& engine)
{
    std::vector<MWElementActorPC*> members;
    for (uint32_t i = 0; i < engine.selection.GetCount(); ++i)
        if (MWElementActorPC* member = *engine.selection.GetAt(int32_t(i)))
            members.push_back(member);
    return members;
}

// The range comes from the caller: the member's own weapon range in the shooting mode, GunRange
// for a mounted gun.
bool Sees(MWElementActorPC& member, const ShotTarget& target, float range)
{
    return target.element != nullptr ? member.HasLineOfSightToElement(target.element, range)
                                     : member.HasLineOfSightToPoint(target.point, range);
}

float GunRange()
{
    const MWArmsTrader* catalogue = MWArmsTrader::Instance();
    const MWFirearm* firearm =
        catalogue != nullptr ? catalogue->GetSpecialFirearm(MWArmsTrader::kMachineGunId) : nullptr;
    // With no catalogue, or no such firearm in it, the range is 0, and callers pass that on to the
    // sight test unchanged.
    return firearm != nullptr ? static_cast<float>(firearm->range) : 0.0f;
}

// Whether the member's gun turns towards the target (Olmedo turns his anywhere).
bool GunAllows(const MWElementActorPC& member, const ShotTarget& target, float factor)
{
    if (member.kind == MWElementKind::kOlmedo) return true;
    // A member without a gun fails here as well, because the cast of a null pointer gives null.
    const auto* gun = dynamic_cast<const MWElementObject*>(member.gun);
    if (gun == nullptr) return false;
    // The direction runs from the member, not from the gun, to the person's position or else to
    // the pointer. It is reduced to one of 16 directions before the gun is asked.
    const VCGeoPoint2D to = target.element != nullptr ? target.element->GetPosition() : target.at;
    auto direction =
        static_cast<uint16_t>(to.VectorFrom(member.GetPosition()).GetDirection16(factor));
    return gun->IsDirectionAllowed(direction);
}

// A person shown to be hit is flashed; a flying item gets its hit marker.
void MarkSeenTarget(MWElement* element)
{
    // Null is the ordinary case of a shot at a point, where there is nobody to mark.
    if (element == nullptr) return;
    if (auto* npc = dynamic_cast<MWElementActorNPC*>(element); npc != nullptr && npc->IsHuman())
        npc->RequestFlash();
    auto* projectile = dynamic_cast<MWElementProjectile*>(element);
    if (projectile != nullptr && projectile->subtype == kShootableProjectileSubtype)
        projectile->highlight = 1;
}

// The hover's target: the shootable person picked at the point, else the 3-D point there.
ShotTarget HoverTarget(MWEngine& engine, const VCGeoPoint2D& point)
{
    ShotTarget target;
    target.at = point;
    // The pick may have written to the element even when it fails, so it is reset to null before
    // the ground is picked; the other functions read null as a shot at the point.
    if (!engine.PickElementType3(point, &target.element)) {
        target.element = nullptr;
        engine.grid.PickScreenPoint(target.point, point, kPickAny);
    }
    return target;
}

// A held press over a new person: it becomes the held target. False over nobody (the held
// target is forgotten) and over the one already held.
bool TakeNewHeldTarget(MWEngine& engine, const VCGeoPoint2D& point,
                       const std::vector<MWElementActorPC*>& members, ShotTarget& shot)
{
    MWElement* target =
        engine.FindTopmostTarget(point, members.empty() ? nullptr : members.front(), kShootType);
    if (target == nullptr) {
        // Forgetting the person makes a return to them count as new. Dragging over A, A, nobody, A
        // gives true, false, false, true.
        engine.heldTarget = nullptr;
        return false;
    }
    if (target == engine.heldTarget) return false;
    engine.heldTarget = target;
    // The 3-D point is left unset, as a true answer always comes with an element.
    shot.element = target;
    shot.at = point;
    return true;
}

// The shot step (index, 50, member, target or point, stance).
MWSequenceElement* ShotStep(uint16_t index, MWElementActorPC* member, const ShotTarget& target,
                            uint16_t stance)
{
    // The caller takes over the new step and hands it to a sequence or to the manager. The index
    // is its place in the sequence: 1 for a shot alone, 2 behind the aiming step.
    auto* step = new MWSequenceElement;
    step->SetPointTargetParams4(index, MWStepCommand::kShoot, member, target.at, target.element,
                                stance, 0, 0, 0);
    return step;
}

// The index stays 1 for a step on its own and is 2 when the step follows another, as in
// LeaveShootMode.
MWSequenceElement* DefaultStep(int32_t command, MWElementActorPC* member, uint16_t index = 1)
{
    auto* step = new MWSequenceElement;
    step->SetCodes(index, command, member, 0, 0, MWActionCode::kFromCommand, 0);
    return step;
}

// The member can fire at the target now, or after stepping aside: queues the order.
void QueueShot(MWEngine& engine, const GameInput& record, MWElementActorPC* member,
               const ShotTarget& target)
{
    if (!member->CanShoot()) return;
    const auto stance = static_cast<uint16_t>(member->stanceKind);
    // A clear line needs no movement, so a single step is enough, with or without the modifier.
    if (Sees(*member, target, member->GetWeaponRange())) {
        engine.sequenceManager.AddSingleStep(ShotStep(1, member, target, stance));
        return;
    }
    // Stepping aside is done only on request, with the modifier held, and not by a member who is
    // already aiming.
    if (member->stanceKind == kStanceAiming || record.modifierHeld == 0) return;
    VCGeoPoint2D spot;
    uint16_t direction = 0;
    uint8_t side = 0;
    // The finder fills in the spot, the direction and the side, which the aiming step below
    // carries along.
    const bool found =
        target.element != nullptr
            ? engine.FindFiringSpotForElement(spot, direction, side, member, target.element)
            : engine.FindFiringSpotForPoint(spot, direction, side, member, target.point);
    if (!found) return;
    auto* sequence = new MWSequence;
    auto* aim = new MWSequenceElement;
    // Side 0 takes the second aiming command and any other side the first. The move to the spot is
    // step 1 and the shot step 2, both in one sequence so that the shot follows the aiming.
    aim->SetPointTargetParams4(1,
                               side == 0 ? MWStepCommand::kTakeAimSecond : MWStepCommand::kTakeAim,
                               member, spot, nullptr, direction, side, 0, 0);
    aim->AppendTo(*sequence);
    // The stance was read before the aiming step was queued, so the shot carries the member's
    // stance from before the move.
    ShotStep(2, member, target, stance)->AppendTo(*sequence);
    engine.sequenceManager.AddSequence(sequence);
}

// A planned shot with its marker: Brannock's chained shots count 27 to 29 (a stored chain
// step). Answers whether the plan is complete.
bool PlanShot(MWEngine& engine, const GameInput& record, MWElementActorPC* member,
              const ShotTarget& target, uint16_t stance)
{
    MWEngine::PlanMarker marker;
    marker.picture = kMarkerShot;
    marker.over = target.element;
    marker.point = target.point;
    MWSequence* plan = MWSequence::WithStep(ShotStep(1, member, target, stance));
    // Everyone but Brannock has a single planned action, and StorePlan handles both the plan and
    // its marker.
    if (member->kind != MWElementKind::kBrannock)
        return engine.StorePlan(record, member, plan, marker);
    // The plan is stored before the marker is numbered, because plannedStepCount has to include
    // this shot: a count of 1 gives 26 + 1 = 27, a count of 3 gives 29.
    const bool complete = member->SetPlannedAction(plan);
    marker.picture = static_cast<uint16_t>(kMarkerShot + member->plannedStepCount);
    const MWVector3D at = target.element != nullptr && target.element->sprite != nullptr
                              ? target.element->sprite->worldPoint
                              : target.point;
    // A negative layer becomes 0; cast directly to 16 bits, -1 would turn into 65535.
    const auto layer = static_cast<uint16_t>(engine.pickedLayer < 0 ? 0 : engine.pickedLayer);
    engine.titBits.Add(at, layer, 2, target.element, marker.picture, member, false, 0);
    return complete;
}

// The end of a planning shot: locks for those who planned in a busy state, weapons lowered.
void FinishShotPlanning(MWEngine& engine, GameInput& record, const VCGeoPoint2D& point)
{
    // The locks come first and planMode is cleared last, since LeaveShootMode still reads it.
    // LeaveShootMode can also return early with planMode untouched, so it is cleared here in any
    // case.
    for (MWElementActorPC* member : Selected(engine)) engine.ApplyPlanLock(record, member);
    engine.LeaveShootMode(record, point);
    record.planMode = 0;
}

} // namespace

void MWEngine::HoverShootMode(GameInput& record, const VCGeoPoint2D& point)
{
    // While planning, the cursor is fixed and no lines of sight are tested; just the person under
    // the pointer is highlighted.
    if (record.planMode != 0) {
        cursorId = kCursorPlanShot;
        MWEngineShared::HighlightPickedNpc(*this, point, kShootType);
        return;
    }
    const ShotTarget target = HoverTarget(*this, point);
    bool direct = false;
    bool stepAside = false;
    for (MWElementActorPC* member : Selected(*this)) {
        if (member->abilityAvailable[kShootAbility] == 0) continue;
        VCGeoPoint2D spot;
        uint16_t direction = 0;
        uint8_t side = 0;
        // A firing spot is looked for only in posture 0. In other postures the search is skipped
        // and the member is judged by direct sight.
        const bool found =
            member->sprite->posture == 0 &&
            (target.element != nullptr
                 ? FindFiringSpotForElement(spot, direction, side, member, target.element)
                 : FindFiringSpotForPoint(spot, direction, side, member, target.point));
        if (found) {
            stepAside = true;
            // With the modifier held, the spot is shown as the member's planned target, matching
            // the order that QueueShot gives under the same key.
            if (record.modifierHeld != 0) {
                member->SetPlannedTarget(spot, direction, side);
                if (target.element != nullptr && target.element->IsHuman())
                    if (auto* npc = dynamic_cast<MWElementActorNPC*>(target.element))
                        npc->RequestFlash();
            }
            continue;
        }
        // One member with a clear shot is enough, so later ones skip the sight test. The loop
        // still runs on, because a later member may have a firing spot and that changes the
        // cursor.
        if (direct || !Sees(*member, target, member->GetWeaponRange())) continue;
        direct = true;
        MarkSeenTarget(target.element);
    }
    // Stepping aside outranks a direct shot: if one member can fire now and another has a firing
    // spot, the firing-spot cursor is shown.
    cursorId = stepAside ? kCursorFiringSpot : direct ? kCursorFire : kCursorCannotFire;
}

void MWEngine::EnterShootMode(GameInput& record, const VCGeoPoint2D&)
{
    if (record.planMode != 0) return;
    for (MWElementActorPC* member : Selected(*this)) {
        // A member who can't shoot leaves the selection, so the mode's later orders don't reach
        // them.
        if (member->abilityAvailable[kShootAbility] == 0) {
            DeselectMember(member);
            continue;
        }
        const int32_t posture = member->sprite->posture;
        // These members stay selected but get no order to raise the weapon.
        if (member->actorState == kStateBusy || posture == kPostureLow || posture == kPostureNoShot)
            continue;
        auto* raise = new MWSequenceElement;
        raise->SetPointAction(1, MWStepCommand::kStanceChange, member, VCGeoPoint2D(-1, -1),
                              MWActionCode::kFromCommand, nullptr, 0.0f, 0, 0);
        sequenceManager.AddSingleStep(raise);
        member->stanceKind = 0;
        member->SayVoiceLine(kLineOrdered, 0, kNoVariant);
    }
}

void MWEngine::ShootAtPointer(GameInput& record, const VCGeoPoint2D& point)
{
    const bool planning = record.planMode != 0;
    const std::vector<MWElementActorPC*> members = Selected(*this);
    // At least one member needs loaded rounds and an empty gauge, or the click ends here. The
    // others speak up but are not dropped from the list; CanShoot decides about them in QueueShot.
    // A planned shot skips this test.
    if (!planning) {
        bool ready = false;
        for (MWElementActorPC* member : members) {
            if (member->abilityAvailable[kShootAbility] == 0) continue;
            if (member->roundsLoaded != 0 && member->gaugeFull == 0)
                ready = true;
            else
                member->SayCharacterLine();
        }
        if (!ready) return;
    }
    // PlanShotWhileHeld has already planned a shot during this press, so the click that follows is
    // used up here instead of planning it again.
    if (planTargetAdded != 0) {
        planTargetAdded = 0;
        return;
    }
    const ShotTarget target =
        FindShotTarget(*this, point, members.empty() ? nullptr : members.front());
    bool complete = true;
    for (MWElementActorPC* member : members) {
        // This posture skips the member but leaves complete as it was, so they don't hold up the
        // end of planning.
        if (member->sprite->posture == kPostureNoShot) continue;
        // Gunners fire their guns at a person; at a point they shoot too.
        if (member->gun != nullptr && target.element != nullptr) continue;
        // PlanShot stands left of the && so that it runs for each member; the other way round, one
        // unfinished plan would keep the rest from planning.
        if (planning)
            complete = PlanShot(*this, record, member, target,
                                static_cast<uint16_t>(member->stanceKind)) &&
                       complete;
        else
            QueueShot(*this, record, member, target);
    }
    // With several members, one click ends the planning. A single member goes on until the plan is
    // complete, which lets Brannock alone chain shots over several clicks.
    if (planning && (members.size() > 1 || complete)) FinishShotPlanning(*this, record, point);
}

void MWEngine::PlanShotWhileHeld(GameInput& record, const VCGeoPoint2D& point)
{
    const std::vector<MWElementActorPC*> members = Selected(*this);
    ShotTarget shot;
    // This stops a held press from planning again and again on the same person; each newly touched
    // one passes once.
    if (!TakeNewHeldTarget(*this, point, members, shot)) return;
    bool complete = true;
    for (MWElementActorPC* member : members) {
        // The press already planned this one.
        if (planTargetAdded != 0 && member->plannedAction != nullptr &&
            member->plannedAction->HasActiveStepOn(shot.element))
            continue;
        complete =
            PlanShot(*this, record, member, shot, static_cast<uint16_t>(member->stanceKind)) &&
            complete;
    }
    // When the press began outside planning, or a lone member's chain still has room, the mode
    // goes on and the press can add another person.
    if (record.planMode != 0 && (members.size() > 1 || complete)) {
        // Planning ends while the button is still down, so the click that its release brings must
        // not count as a new order.
        swallowNextClick = 1;
        holdCommitted = 1;
        LeaveShootMode(record, point);
        record.planMode = 0;
    }
    // Tells ShootAtPointer that the press has planned a shot, and makes the next pass here check
    // for plans already on the same person.
    planTargetAdded = 1;
}

// Leaving goes in stages, one for each call: a running reload is cancelled first, then a group
// that is aiming throughout lowers its aim, and only after that are the weapons put away and the
// mode ended.
void MWEngine::LeaveShootMode(GameInput& record, const VCGeoPoint2D&)
{
    const std::vector<MWElementActorPC*> members = Selected(*this);
    bool reloading = false;
    for (MWElementActorPC* member : members)
        if (member->GetCurrentCommand() == MWStepCommand::kReload) {
            member->CancelSequence(kCancelPriority);
            reloading = true;
        }
    // The mode stays on after a cancelled reload; another call is needed to leave it.
    if (reloading) return;

    // An empty selection must not count as all aiming, or the return below would keep the mode
    // from ever ending with nobody selected.
    bool allAiming = !members.empty();
    for (const MWElementActorPC* member : members)
        allAiming = allAiming && member->stanceKind == kStanceAiming;
    if (allAiming) {
        for (MWElementActorPC* member : members)
            sequenceManager.AddSingleStep(DefaultStep(MWStepCommand::kLeaveAim, member));
        // Returns before the action mode is cleared, so the members are still in the shooting mode
        // after they stop aiming.
        return;
    }
    for (MWElementActorPC* member : members) {
        // In a mixed group an aiming member needs two steps in order, out of the aim as step 1 and
        // out of the weapon stance as step 2. The others need just the second, and those at a gun
        // get none.
        if (member->stanceKind == kStanceAiming) {
            auto* sequence = MWSequence::WithStep(DefaultStep(MWStepCommand::kLeaveAim, member));
            DefaultStep(MWStepCommand::kLeaveWeaponStance, member, 2)->AppendTo(*sequence);
            sequenceManager.AddSequence(sequence);
        } else if (member->gun == nullptr) {
            sequenceManager.AddSingleStep(DefaultStep(MWStepCommand::kLeaveWeaponStance, member));
        }
    }
    currentActionMode = 0;
    record.actionMode = 0;
    // The rest concerns Brannock planning alone: if he leaves the mode before his chain is full,
    // the shots planned so far are kept as the finished plan.
    if (record.planMode == 0 || members.size() != 1) return;
    MWElementActorPC* only = members.front();
    if (only->kind != MWElementKind::kBrannock) return;
    const MWSequenceElement* first =
        only->plannedAction != nullptr ? only->plannedAction->GetElementAt(0) : nullptr;
    // Only a plan that opens with a shot, or a planned special, is locked. With anything else
    // planning stays on, so he can still choose another action.
    if ((first != nullptr && first->command == MWStepCommand::kShoot) ||
        only->plannedSpecial != 0) {
        ApplyPlanLock(record, only);
        record.planMode = 0;
    }
}

void MWEngine::FireMountedGun(GameInput& record, const VCGeoPoint2D& point)
{
    // Planned gun shots are taken by PlanMountedGunShot during the press, so a click while
    // planning does nothing here.
    if (record.planMode != 0) return;
    const std::vector<MWElementActorPC*> members = Selected(*this);
    const ShotTarget target =
        FindShotTarget(*this, point, members.empty() ? nullptr : members.front());
    const float range = GunRange();
    for (MWElementActorPC* member : members) {
        if (member->gun == nullptr || !member->CanShoot()) continue;
        // Both the gun's arc and the line of sight must allow the shot; a member who fails either
        // is passed over silently and the others still fire.
        if (!GunAllows(*member, target, kGunShotFactor) || !Sees(*member, target, range)) continue;
        // The stance is given outright instead of being read from the member as in QueueShot.
        sequenceManager.AddSingleStep(ShotStep(1, member, target, kStanceMountedGun));
        record.distanceShown = 1;
    }
}

void MWEngine::PlanMountedGunShot(GameInput& record, const VCGeoPoint2D& point)
{
    const std::vector<MWElementActorPC*> members = Selected(*this);
    ShotTarget shot;
    if (!TakeNewHeldTarget(*this, point, members, shot)) return;
    for (MWElementActorPC* member : members) {
        // Tested before the gun, so a selected member who can't shoot speaks up even when not at a
        // gun.
        if (!member->CanShoot()) {
            member->SayCharacterLine();
            continue;
        }
        if (member->gun == nullptr) continue;
        PlanMarker marker;
        marker.picture = kMarkerShot;
        // The marker needs no point of its own, because TakeNewHeldTarget has made sure of a
        // person to put it over.
        marker.over = shot.element;
        StorePlan(record, member,
                  MWSequence::WithStep(ShotStep(1, member, shot, kStanceMountedGun)), marker);
    }
    // One person is enough for a gun plan: planning ends here whatever StorePlan answered, and the
    // click from the release is swallowed.
    swallowNextClick = 1;
    holdCommitted = 1;
    record.planMode = 0;
}

void MWEngine::HoverMountedGunMode(GameInput& record, const VCGeoPoint2D& point)
{
    if (record.planMode != 0) {
        cursorId = kCursorPlanShot;
        MWEngineShared::HighlightPickedNpc(*this, point, kShootType);
        return;
    }
    // Set first, so it remains when no gunner passes the tests below.
    cursorId = kCursorCannotFire;
    const ShotTarget target = HoverTarget(*this, point);
    const float range = GunRange();
    for (MWElementActorPC* member : Selected(*this)) {
        // The cursor goes by the posture at the gun, whereas firing checks the member's gun
        // pointer.
        if (member->sprite->posture != kPostureAtGun) continue;
        if (!GunAllows(*member, target, kGunCursorFactor) || !Sees(*member, target, range))
            continue;
        cursorId = kCursorFire;
        MarkSeenTarget(target.element);
        // The first gunner who can hit settles the cursor and marks the target, so the rest need
        // no test.
        return;
    }
}

void MWEngine::LeaveMountedGunMode(GameInput& record, const VCGeoPoint2D&)
{
    // Both gunners are looked up directly, so they leave their guns even if they are no longer
    // selected. Hollis gets a step to leave his, while Olmedo just has his state reset.
    if (hollis != nullptr && hollis->gun != nullptr)
        sequenceManager.AddSingleStep(DefaultStep(MWStepCommand::kLeaveMannedObject, hollis));
    if (olmedo != nullptr && olmedo->gun != nullptr) olmedo->actorState = 0;
    currentActionMode = 0;
    record.actionMode = 0;
}
