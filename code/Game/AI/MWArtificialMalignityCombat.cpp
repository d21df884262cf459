// The hostile behaviour's fight: the planner that weighs the squad against the enemies it knows
// and picks a plan (hide, fight, fall back, take a combat point, surrender, hold the enemies at
// gunpoint, run to a rally point), the attack on the target, the reactions to objects the NPC
// notices, the search for a free firing spot and the machine gun's bursts.
#include "AI/MWArtificialMalignity.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWPositionInterface.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWCombatPoint.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWRallyPoint.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Behaviour states the planner moves between.
constexpr int32_t kStateSearching = 3;
constexpr int32_t kStateLooking = 4;
constexpr int32_t kStateGuarding = 5;
constexpr int32_t kStateRallying = 6;
constexpr int32_t kStateWatching = 8;
constexpr int32_t kStatePrisoner = 9;
constexpr int32_t kStateFighting = 10;
// Surrender is this behaviour together with kStatePrisoner, set both by FaceCaptor and by plan 7.
// ChoosePlan and CarryOutPlan test the state to tell a fresh surrender from one that goes on.
constexpr int32_t kBehaviourPrisoner = 216;

// Fighting behaviours whose target a comrade shares as a known enemy.
constexpr int32_t kSharedTargetBehaviours[] = {151, 152, 154, 155, 156, 157, 159, 160,
                                               161, 162, 163, 164, 165, 166, 169, 170,
                                               171, 175, 176, 177, 178, 180, 181, 182};
// A comrade's target that is no player character is shared only while this NPC's third alert
// word is below this (it fills when the villains' alarm reaches the NPC).
constexpr uint16_t kSharedTargetAlertWord = 8192;
// What a machine gun adds to either side's strength.
constexpr uint16_t kMachineGunStrength = 300;
// Action codes in which an enemy is harmless (hands up and the like).
constexpr int32_t kHarmlessActions[] = {32, 211, 271};
// The grouping box's height for its width.
constexpr float kGroupingBoxRatio = 0.57357645f;
// The subtypes the NPC reacts to.
constexpr uint32_t kSubtypeBottle = 1;
constexpr uint32_t kSubtypeCards = 4;
constexpr uint32_t kSubtypeExplosive = 5;
constexpr uint32_t kSubtypeDynamite = 6;
constexpr uint32_t kSubtypeSnake = 7;
constexpr uint32_t kSubtypeMachineGun = 12;
// The machine gun's rest animation, in which it is not taken over.
constexpr uint32_t kGunRestAnimation = 7;
// The sprite animation of operating a machine gun.
constexpr uint32_t kGunAnimation = 68;
// Step commands and the action of single steps.
constexpr int32_t kCommandGunShot = 50;
constexpr int32_t kCommandHandsUp = 56;
constexpr int32_t kCommandLeaveGun = 62;
constexpr int32_t kCommandReload = 68;
constexpr int32_t kStepAction = 185;
// Events to comrades in a hold at gunpoint.
constexpr int32_t kEventGuardEnemy = 37;
constexpr int32_t kEventHoldIncomplete = 38;
// Beyond this a prisoner's guard keeps its distance; nearer an enemy may force surrender.
constexpr float kCloseDistance = 100.0f;
// Members nearer the target than this count for a fall-back.
constexpr float kFallBackDistance = 150.0f;
// A previous gunner this near the gun (largest coordinate difference) keeps it.
constexpr float kGunnerReach = 50.0f;
// A firing spot keeps this far from any comrade (largest coordinate difference).
constexpr float kSpotClearance = 10.0f;
constexpr float kSpotBox = 32.0f;
// Glances, pauses and timers.
constexpr uint32_t kGlance = 20;

bool IsOneOf(const int32_t* begin, const int32_t* end, int32_t code)
{
    return std::find(begin, end, code) != end;
}

// The larger of the two coordinate differences, a square distance: between (0, 0) and (3, 4) it
// gives 4, where Straight gives 5. The limits for gunners and firing spots are meant for this
// measure.
float Chebyshev(const VCGeoPoint2D& a, const VCGeoPoint2D& b)
{
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

float Straight(const VCGeoPoint2D& a, const VCGeoPoint2D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// This helper and the three after it test the kind before the static cast and pass null through,
// so a caller can hand in any element and check just the result.
MWElementActor* AsActor(MWElement* element)
{
    return element != nullptr && MWElementKind::IsActor(element->kind)
               ? static_cast<MWElementActor*>(element)
               : nullptr;
}

MWElementActorHuman* AsHuman(MWElement* element)
{
    return element != nullptr && MWElementKind::IsHuman(element->kind)
               ? static_cast<MWElementActorHuman*>(element)
               : nullptr;
}

MWElementActorNPC* AsNPC(MWElement* element)
{
    return element != nullptr && MWElementKind::IsNPC(element->kind)
               ? static_cast<MWElementActorNPC*>(element)
               : nullptr;
}

MWElementObject* AsObject(MWElement* element)
{
    return element != nullptr && MWElementKind::IsObject(element->kind)
               ? static_cast<MWElementObject*>(element)
               : nullptr;
}

// Null and an element without a sprite count as not dead, so a false answer does not mean that the
// element or its sprite may be used.
bool IsDead(MWElement* element)
{
    return element != nullptr && element->sprite != nullptr &&
           element->sprite->posture == MWPositionInterface::kPostureDead;
}

bool IsCaptive(MWElement* element)
{
    const MWElementActor* actor = AsActor(element);
    return actor != nullptr && actor->IsHeld();
}

bool IsMachineGun(MWElement* element)
{
    const MWElementObject* object = AsObject(element);
    return object != nullptr && object->subtype == kSubtypeMachineGun;
}

// An NPC operates a gun through its behaviour; anyone else holds it.
bool OperatesMachineGun(MWElement* element)
{
    if (MWElementActorNPC* npc = AsNPC(element)) return npc->operatedObject != nullptr;
    const MWElementActor* actor = AsActor(element);
    return actor != nullptr && IsMachineGun(actor->heldObject);
}

// The size is tested before the row is read, because a sprite may have fewer rows than 69; a row
// marked kNoRow counts as missing too.
bool HasGunAnimation(const MWElement* element)
{
    if (element == nullptr || element->sprite == nullptr) return false;
    const std::vector<uint16_t>& rows = element->sprite->firstRows;
    return rows.size() > kGunAnimation && rows[kGunAnimation] != MWSprite::kNoRow;
}

std::vector<MWElementActorNPC*> NPCsNow()
{
    // A copy: the receivers' handlers run inside the calls and may change the list.
    MWEngine* engine = MWEngine::Instance();
    return engine != nullptr ? engine->npcList : std::vector<MWElementActorNPC*>();
}

// The step is a bare allocation whose ownership passes to the step manager. Callers therefore test
// stepManager before they build one, or the step would leak.
MWSequenceElement* NewStep(uint16_t index, int32_t command, MWElement* actor)
{
    auto* step = new MWSequenceElement;
    step->SetCodes(index, command, actor, 0, 0, kStepAction, 0);
    return step;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The planner's arithmetic.

uint8_t MWArtificialMalignity::HealthPercent(MWElementActorNPC& npc)
{
    // A maximum below 100 is scaled: 60 of 80 gives 75. From 100 upwards the health is returned as
    // it stands, so the result can exceed 100, and a maximum of 0 is kept away from the division.
    const auto health = static_cast<uint8_t>(npc.health);
    const uint8_t maximum = npc.GetMaxHealth();
    if (maximum < 100 && maximum != 0) return static_cast<uint8_t>(health * 100 / maximum);
    return health;
}

// Turns a strength ratio in percent into courage from 0 to 100. Even sides (100) give 50; 200
// gives 100 * 50 / 200 + 50 = 75, and 300 reaches the cap. Below even, 67 gives 34 * 50 / 67 = 25,
// and 33 or less gives 0. The corner's 30 is added from a ratio of 100 on, so an outnumbered NPC
// gains nothing from it.
uint16_t MWArtificialMalignity::CourageForRatio(uint16_t ratio, bool corner)
{
    // The formulas are the design's 16-bit ones, wrap included.
    if (ratio >= 100) {
        const auto excess = static_cast<uint16_t>(static_cast<uint16_t>(ratio - 100) * 50);
        auto courage = static_cast<uint16_t>(excess / 200 + 50);
        if (corner) courage = static_cast<uint16_t>(courage + 30);
        return std::min<uint16_t>(courage, 100);
    }
    const int32_t courage = (static_cast<int32_t>(ratio) - 33) * 50 / 67;
    return static_cast<uint16_t>(std::max(courage, 0));
}

uint16_t MWArtificialMalignity::StrengthRatio(uint16_t members, uint16_t enemies)
{
    // One is added to the enemies so that a strength of 0 can be divided by: members of 200
    // against 99 give 20000 / 100 = 200, twice as strong.
    const auto scaled = static_cast<uint16_t>(members * 100);
    const auto divisor = static_cast<uint16_t>(enemies + 1);
    // The strongest enemy side wraps the divisor to 0: no heart at all against it.
    if (divisor == 0) return 0;
    return static_cast<uint16_t>(scaled / divisor);
}

// ---------------------------------------------------------------------------------------------
// The planner.

void MWArtificialMalignity::PlanCombat()
{
    if (owner == nullptr) return;
    // A held NPC plans nothing: it keeps facing its captor until waitForAction is cleared.
    if (waitForAction != 0) {
        FaceCaptor();
        return;
    }
    // Read before anything below sets a new state, since the answer depends on the present
    // behaviour.
    const bool corner = IsBehaviour129Or162To165();
    const bool enemyInView = corner && IsEnemyInViewOfCorner();
    // Taken before RebuildSquad, which can add the targets of comrades to the list. An NPC that
    // knew no one on entry then goes searching for the first shared enemy instead of planning a
    // fight at once.
    const bool noEnemiesKnown = knownTargets.IsEmpty();
    const SquadReview squad = RebuildSquad();
    if (noEnemiesKnown || enemyInView) {
        GoAfterEnemyOrHoldCorner(corner);
        return;
    }
    const uint16_t memberStrength = MemberStrength(squad);
    const EnemyReview enemies = ReviewEnemies();
    // The review strikes null, held and dead entries, so a list that was filled above can be empty
    // here; with nobody left the NPC goes back to its routine.
    if (knownTargets.IsEmpty()) {
        ResumeRoutine();
        return;
    }

    // Replaces the target that ReviewEnemies left behind, which may be a held or dead one. The
    // plan checks that follow, such as the cover search and the fall-back zone, work on this
    // target.
    targetActor = PickTarget(0);
    const uint16_t ratio = StrengthRatio(memberStrength, enemies.strength);
    uint16_t courage = CourageForRatio(ratio, corner);
    int32_t plan = pendingCombatDecision;
    MWCombatPoint* cover = nullptr;
    MWRallyPoint* rally = nullptr;
    // A stored plan that still holds is carried on, even against helpless enemies. Without one,
    // helpless enemies are held at gunpoint and others are weighed by ChoosePlan, which may lower
    // courage through its reference before it reaches CarryOutPlan.
    const bool kept = KeepStoredPlan(plan, squad, cover);
    if (enemies.allHelpless) {
        if (!kept) plan = 8;
    } else if (!kept) {
        plan = ChoosePlan(courage, enemies, squad, cover, rally);
    }
    CarryOutPlan(plan, courage, cover, rally);
}

// Held prisoner: nothing but facing the captor.
void MWArtificialMalignity::FaceCaptor()
{
    MWElementActorNPC& npc = *owner;
    // The link is the one a captor writes in HoldAtGunpoint; without it the NPC keeps its facing
    // but still enters the prisoner state.
    if (npc.linkedActor != nullptr) npc.FaceActor(npc.linkedActor, false);
    npc.SetVisionMode(8);
    SetState(kStatePrisoner, kBehaviourPrisoner);
    StartReactionTimer(200);
}

// Whether the combat point in use is exposed to the eyes of a known enemy.
bool MWArtificialMalignity::IsEnemyInViewOfCorner()
{
    // Without a combat point in use or a grid to test against, no exposure can be shown and the
    // corner counts as unseen.
    if (combatPoint == nullptr || MWFastFindGrid::gInstance == nullptr) return false;
    bool enemyInView = false;
    for (uint32_t i = 0; i < knownTargets.GetCount() && !enemyInView; ++i) {
        MWElement* enemy = *knownTargets.GetAt(static_cast<int32_t>(i));
        if (enemy == nullptr) continue;
        MWVector3D eye = GetElevatedPoint(GetPlaceOf(enemy));
        // Raised by the eye's height like the elevation itself: (x, y + h, h).
        eye.y += 15.0f;
        eye.z += 15.0f;
        enemyInView = combatPoint->TestExposure(eye, *MWFastFindGrid::gInstance) == 1;
    }
    return enemyInView;
}

// No enemy was known, or one sees the corner: after the first known enemy, else hold the
// corner or wait.
void MWArtificialMalignity::GoAfterEnemyOrHoldCorner(bool corner)
{
    MWElementActorNPC& npc = *owner;
    if (!knownTargets.IsEmpty() && *knownTargets.GetAt(0) != nullptr) {
        // The NPC leaves for the place where the enemy is now; the place is copied, so it does not
        // follow the enemy's later movement.
        pointOfInterest = GetElementLocation(*knownTargets.GetAt(0), false);
        SetAlertState(1, false);
        SetState(kStateSearching, 14);
        npc.SetVisionMode(2);
        GoTo(pointOfInterest, 1);
        return;
    }
    knownTargets.RemoveAll();
    // In a corner the firing sequence is built before behaviour 166 is set; elsewhere the NPC
    // faces its old target, if it has one, and waits 10 before reacting again.
    if (corner) {
        BuildFiringSequence();
        SetState(kStateFighting, 166);
        npc.FaceEventPoint(pointOfInterest, true);
        npc.SetVisionMode(8);
        SetAlertState(1, false);
    } else {
        SetState(kStateFighting, 172);
        if (targetActor != nullptr) npc.FaceEventPoint(GetPlaceOf(targetActor), true);
        WaitReaction(10, false);
    }
}

// Member strength: health percentages, and a comrade's machine gun once.
uint16_t MWArtificialMalignity::MemberStrength(const SquadReview& squad)
{
    // Members at 100, 80 and 50 percent make 230, and 530 with a comrade's machine gun, which
    // counts once however many comrades have one. The 300 below equals kMachineGunStrength, so a
    // change to one belongs in both.
    uint16_t memberStrength = 0;
    for (uint32_t i = 0; i < groupLists[0].GetCount(); ++i) {
        MWElementActorNPC* member = AsNPC(*groupLists[0].GetAt(static_cast<int32_t>(i)));
        if (member != nullptr)
            memberStrength = static_cast<uint16_t>(memberStrength + HealthPercent(*member));
    }
    if (squad.comradeWithGun) memberStrength = static_cast<uint16_t>(memberStrength + 300);
    return memberStrength;
}

// The stored plan, when it still holds; a stored rally plan turns into the plain one when no
// comrade holds a combat point.
bool MWArtificialMalignity::KeepStoredPlan(int32_t& plan, const SquadReview& squad,
                                           MWCombatPoint*& cover)
{
    // Plan 5 holds while the target stands in a fall-back zone. Plan 6 searches for cover anew and
    // hands it back through the reference, since the point itself is not stored with the plan. Any
    // number not listed makes the planner choose again.
    switch (plan) {
    case 3:
    case 4:
    case 7:
    case 8:
    case 9: return true;
    case 5: return targetActor != nullptr && FallBackZoneHolds(targetActor);
    case 6: cover = FindCoverFromTarget(); return cover != nullptr;
    case 10:
        // ChoosePlan does not return 10 itself. With a comrade in the rallying state the plan is
        // rejected and chosen anew; without one it goes on as 9.
        if (squad.comradeAtCombatPoint) return false;
        plan = 9;
        return true;
    default: return false;
    }
}

// Rebuilds the squad from nothing on each planning run and, on the way, adds the targets of
// engaged comrades to the known enemies. Those extra entries are why PlanCombat reads the list's
// emptiness before the call.
MWArtificialMalignity::SquadReview MWArtificialMalignity::RebuildSquad()
{
    SquadReview review;
    CursorList<MWElementActor*>& squad = groupLists[0];
    squad.RemoveAll();
    // The owner has to be the first entry: TriesFallingBack starts counting at index 1 to leave
    // him out.
    squad.AddTail(owner);
    // The box lies around the owner and is flatter than wide: a half width of 400 would give a
    // half height of about 229.
    const float halfWidth = static_cast<float>(gAlertTimeBase);
    const float halfHeight = halfWidth * kGroupingBoxRatio;
    const VCGeoPoint2D here = owner->sprite->GetPosition();
    for (MWElementActorNPC* other : NPCsNow()) {
        if (other == nullptr || other == owner || other->sprite == nullptr) continue;
        const VCGeoPoint2D there = other->sprite->GetPosition();
        if (std::fabs(there.x - here.x) > halfWidth || std::fabs(there.y - here.y) > halfHeight)
            continue;
        // Tested before IsEngaged, so a rallying villain inside the box is noted even when he does
        // not join the squad.
        if (MWElementKind::IsVillain(other->kind) && other->state == kStateRallying)
            review.comradeAtCombatPoint = true;
        if (!other->IsEngaged()) continue;
        squad.AddTail(other);
        if (other->operatedObject != nullptr) review.comradeWithGun = true;
        // Being engaged is enough to join the squad, but a target is shared just from the listed
        // behaviours.
        if (!IsOneOf(std::begin(kSharedTargetBehaviours), std::end(kSharedTargetBehaviours),
                     other->behaviourCode))
            continue;
        MWElement* target = other->targetActor;
        if (target == nullptr) continue;
        // Once this NPC has had the villains' alarm, a comrade's object target is not shared.
        if (MWElementKind::IsPlayerCharacter(target->kind) ||
            alertWords[2] < kSharedTargetAlertWord) {
            // Known once: a second entry would count the same enemy twice.
            if (knownTargets.IndexOf(target, true) < 0) knownTargets.AddTail(target);
        }
    }
    return review;
}

MWArtificialMalignity::EnemyReview MWArtificialMalignity::ReviewEnemies()
{
    EnemyReview review;
    targetActor = nullptr;
    // The index moves on only where an entry stays. After RemoveAt the next enemy has slid into
    // the same place, and stepping on would skip him; the count is read again on each pass for the
    // same reason.
    for (int32_t i = 0; i < static_cast<int32_t>(knownTargets.GetCount());) {
        MWElement* enemy = *knownTargets.GetAt(i);
        if (enemy == nullptr) {
            knownTargets.RemoveAt(i);
            continue;
        }
        // An enemy with any action code, or one that an NPC's behaviour is aimed at, raises the
        // flag that rules out plan 8 in ChooseFightingPlan.
        MWElementActor* actor = AsActor(enemy);
        if ((actor != nullptr && actor->actionCode != 0) || enemy->IsTargetOfNPCBehaviour())
            prisonerNoticeFlag = 1;
        if (actor != nullptr &&
            IsOneOf(std::begin(kHarmlessActions), std::end(kHarmlessActions), actor->actionCode)) {
            targetActor = enemy;
            ++i;
            continue;
        }
        // Lowered before the tests below, so an object, a held enemy or a dead one also ends the
        // case where everyone is helpless; the harmless actions above are what leaves it standing.
        review.allHelpless = false;
        // An object stays on the list as a target but adds nothing to the strength, and its flag
        // keeps plan 8 from being chosen.
        if (MWElementKind::IsObject(enemy->kind)) {
            review.objectEnemy = true;
            ++i;
            continue;
        }
        if (IsCaptive(enemy)) {
            // A held enemy leaves the list yet becomes the target whatever was there before, while
            // a dead one below becomes it just when there is no other.
            knownTargets.RemoveAt(i);
            targetActor = enemy;
            continue;
        }
        if (IsDead(enemy)) {
            knownTargets.RemoveAt(i);
            if (targetActor == nullptr) targetActor = enemy;
            continue;
        }
        const MWElementActorHuman* human = AsHuman(enemy);
        const int32_t health = human != nullptr ? human->health : 100;
        review.strength = static_cast<uint16_t>(review.strength * health / 100);
        if (owner != nullptr && enemy->IsElementInFront(owner)) review.facesMe = true;
        if (OperatesMachineGun(enemy))
            review.strength = static_cast<uint16_t>(review.strength + kMachineGunStrength);
        ++i;
    }
    return review;
}

bool MWArtificialMalignity::FallBackZoneHolds(MWElement* target)
{
    // The target and its sprite are checked here, and TriesFallingBack relies on that when it
    // reads the target's position afterwards.
    return target != nullptr && target->sprite != nullptr &&
           FindSurroundAt(target->sprite->GetPosition()) != nullptr;
}

int32_t MWArtificialMalignity::ChoosePlan(uint16_t& courage, const EnemyReview& enemies,
                                          const SquadReview& squad, MWCombatPoint*& cover,
                                          MWRallyPoint*& rally)
{
    // WillFight has to run first, as it lowers courage for wounds before the comparison. An NPC
    // that has surrendered fights again only with more courage than it had at its last decision:
    // after 40, another 40 is not enough but 41 is.
    if (WillFight(courage, enemies) && !(state == kStatePrisoner && courage <= combatDecisionWord))
        return ChooseFightingPlan(courage, enemies, squad, cover, rally);
    return ChooseRetreatPlan(courage, enemies);
}

// A wounded NPC has less heart; the courage is voted with its character.
bool MWArtificialMalignity::WillFight(uint16_t& courage, const EnemyReview& enemies)
{
    MWElementActorNPC& npc = *owner;
    const uint8_t fullHealth = attributes[0];
    // With 50 of 100 health a courage of 80 becomes 40. Health below the full value and not
    // negative also means that the divisor is above 0.
    if (npc.health < fullHealth && npc.health >= 0)
        courage = static_cast<uint16_t>(courage * npc.health / fullHealth);
    // Clamped before the cast so that a value above 255 could not wrap to a small vote.
    AddVote(true, static_cast<uint8_t>(std::min<uint16_t>(courage, 255)), 2, 0);
    AddTraitVote(20, 1);
    const bool fight = VoteAtLeast(20);
    // Even a vote for fighting is overruled for an NPC that is alone, has an attribute 1 of 5 or
    // less and faces enemies of any strength.
    return fight && !(attributes[1] <= 5 && groupLists[0].GetCount() == 1 && enemies.strength != 0);
}

int32_t MWArtificialMalignity::ChooseFightingPlan(uint16_t courage, const EnemyReview& enemies,
                                                  const SquadReview& squad, MWCombatPoint*& cover,
                                                  MWRallyPoint*& rally)
{
    MWElementActorNPC& npc = *owner;
    const uint32_t members = groupLists[0].GetCount();
    const uint32_t seeing = CountMembersSeeingTarget();
    // Plan 8 needs as many members seeing the target as there are known enemies: three enemies ask
    // for three. A horse, a comrade's machine gun, an object among the enemies or a raised
    // prisonerNoticeFlag each rule it out.
    if (combatEntryFlag != 0 && seeing >= knownTargets.GetCount() && prisonerNoticeFlag == 0 &&
        !enemies.objectEnemy && npc.horse == nullptr && !squad.comradeWithGun && charmRated == 0) {
        // Kept for ChoosePlan, which measures a surrendered NPC's later courage against it; the
        // other ways out of the choice store it too.
        combatDecisionWord = courage;
        return 8;
    }
    int32_t plan = 4;
    // Below 85 and outside a corner the NPC looks for cover first. The rally point is a second
    // choice for one who is alone and out of rounds; with comrades, or with rounds left, he stays
    // with plan 4.
    if (!IsBehaviour129Or162To165() && charmRated == 0 && courage < 85) {
        cover = FindCoverFromTarget();
        if (cover != nullptr) {
            plan = 6;
        } else if (rounds <= 0 && members == 1 &&
                   !(npc.weapon != nullptr && npc.weapon->IsCode42Pair())) {
            bool atPlace = false;
            rally = FindRallyPoint(atPlace, false, 2);
            if (rally != nullptr) plan = 9;
        }
    }
    // Falling back replaces plain fighting alone. The flag is set with it, so while it stays up no
    // further fall-back is chosen; it is tested first, which spares the vote and the roll.
    if (plan == 4 && combatDecisionFlag == 0 && TriesFallingBack(members)) {
        plan = 5;
        combatDecisionFlag = 1;
    }
    combatDecisionWord = courage;
    return plan;
}

// The hold at gunpoint needs a member for every enemy, each seeing the target.
uint32_t MWArtificialMalignity::CountMembersSeeingTarget()
{
    uint32_t seeing = 0;
    MWElementActor* target = AsActor(targetActor);
    // A target that is no player character gives 0. As PlanCombat has already left when no enemy
    // is known, 0 is always too few for plan 8. Members already guarding someone are left out
    // below.
    if (target == nullptr || !MWElementKind::IsPlayerCharacter(target->kind)) return 0;
    for (uint32_t i = 0; i < groupLists[0].GetCount(); ++i) {
        MWElementActorNPC* member = AsNPC(*groupLists[0].GetAt(static_cast<int32_t>(i)));
        if (member != nullptr && member->state != kStateGuarding && member->CanSeeActor(target))
            ++seeing;
    }
    return seeing;
}

// On the roll, when a fall-back zone holds the target and two comrades stand nearer to it.
bool MWArtificialMalignity::TriesFallingBack(uint32_t members)
{
    AddTraitVote(10, 1);
    if (!RollByVote(0, 0, 50, 100, 100) || !FallBackZoneHolds(targetActor)) return false;
    const VCGeoPoint2D aim = targetActor->sprite->GetPosition();
    const float own = Straight(owner->sprite->GetPosition(), aim);
    uint32_t nearer = 0;
    // Comrades must be both nearer than the owner and within 150. With the owner at 200 and
    // comrades at 120, 140 and 160, the first two count and the answer is true.
    for (uint32_t i = 1; i < members; ++i) {
        MWElementActor* member = *groupLists[0].GetAt(static_cast<int32_t>(i));
        if (member == nullptr || member->sprite == nullptr) continue;
        const float distance = Straight(member->sprite->GetPosition(), aim);
        if (distance < own && distance < kFallBackDistance) ++nearer;
    }
    return nearer >= 2;
}

// Not fighting: close, on foot and faced, the NPC gives up; else it hides or runs.
int32_t MWArtificialMalignity::ChooseRetreatPlan(uint16_t courage, const EnemyReview& enemies)
{
    MWElementActorNPC& npc = *owner;
    // One who has surrendered and is faced gives himself up to the nearest known enemy. The index
    // is checked against 0xFFFF and the count before use, with the ordinary pick as the way out.
    if (state == kStatePrisoner && enemies.facesMe) {
        const uint16_t index = FindNearestInList(knownTargets, owner, 4);
        if (index != 0xFFFF && index < knownTargets.GetCount())
            targetActor = *knownTargets.GetAt(index);
        else
            targetActor = PickTarget(0);
    } else {
        targetActor = PickTarget(0);
    }
    // No target, or one without a sprite, counts as far, so plan 7 always has a target to
    // surrender to. A distance of exactly 100 is far as well.
    const bool far =
        targetActor == nullptr || targetActor->sprite == nullptr ||
        Straight(targetActor->sprite->GetPosition(), npc.sprite->GetPosition()) >= kCloseDistance;
    combatDecisionWord = courage;
    if (far || npc.horse != nullptr || !enemies.facesMe) return calledForHelp != 0 ? 3 : 9;
    return 7;
}

void MWArtificialMalignity::CarryOutPlan(int32_t plan, uint16_t courage, MWCombatPoint* cover,
                                         MWRallyPoint* rally)
{
    MWElementActorNPC& npc = *owner;
    // Stored before it is carried out, so the next planning run can offer it to KeepStoredPlan.
    pendingCombatDecision = plan;
    // Copied before the plan runs, because Fight and the hold at gunpoint can change the target.
    const MWLocation targetPlace =
        targetActor != nullptr ? GetElementLocation(targetActor, false) : MWLocation();
    switch (plan) {
    case 3: SeekHidingPlace(targetPlace); break;
    case 4: Fight(courage); break;
    case 5: FallBack(targetPlace); break;
    case 6: {
        // PlanCombat hands in a cover with plan 6 both when the plan is kept and when it is new;
        // the search here serves a call that brings none.
        if (cover == nullptr) cover = FindCoverFromTarget();
        npc.SetVisionMode(1);
        pointOfInterest = targetPlace;
        SetState(kStateFighting, 161);
        if (cover == nullptr) break;
        // The point is marked as taken before the NPC sets off, not on arrival.
        cover->inUse = 1;
        combatPoint = cover;
        GoTo(cover->GetLocation(), 1);
        break;
    }
    case 7:
        if (targetActor != nullptr) npc.FaceActor(targetActor, true);
        npc.SetVisionMode(8);
        // The phrase and the raised hands belong to the moment of surrender. When plan 7 is kept
        // on later runs the state already matches, so only the facing, the vision and the timer
        // are renewed; the test has to come before SetState.
        if (state != kStatePrisoner) {
            Say(45, 0);
            if (stepManager != nullptr)
                stepManager->AddSingleStep(NewStep(1, kCommandHandsUp, owner));
        }
        SetState(kStatePrisoner, kBehaviourPrisoner);
        StartReactionTimer(200);
        break;
    case 8: HoldEnemiesAtGunpoint(); break;
    case 9: {
        // A kept plan 9, or one from ChooseRetreatPlan, arrives without a point, so it is looked
        // up here. If there is none, the NPC hides from the place where it stands itself.
        if (rally == nullptr) {
            bool atPlace = false;
            rally = FindRallyPoint(atPlace, false, 2);
        }
        if (rally == nullptr) {
            SeekHidingPlace(GetElementLocation(owner, false));
            break;
        }
        pointOfInterest = targetPlace;
        npc.SetVisionMode(2);
        buildingSearchFlag = 1;
        SetState(kStateRallying, 208);
        GoToLocation(rally->location, static_cast<uint16_t>(rally->value), 193);
        break;
    }
    default: break;
    }
}

void MWArtificialMalignity::Fight(uint16_t courage)
{
    MWElementActorNPC& npc = *owner;
    // Read once at the start, since the states set further down change what it would answer.
    const bool corner = IsBehaviour129Or162To165();
    const bool fullHealth = HealthPercent(npc) >= 100;
    // At full health three of four draws give phrase 48 and the fourth gives 50; a wounded NPC
    // says 50 without a draw.
    Say(fullHealth && (ShellRand() % 4) != 0 ? 48 : 50, 0);
    targetActor = PickTarget(0);
    const auto courageVote = static_cast<uint8_t>(std::min<uint16_t>(courage, 255));
    if (!corner) {
        AddTraitVote(20, 1);
        AddVote(true, courageVote, 1, 0);
        // The offset is drawn from -100 to 100 and a backward one is halved, so -60 becomes -30.
        int32_t advance = RandomByVote(1, -100, 100);
        if (advance < 0) advance /= 2;
        if (targetActor != nullptr && targetActor->sprite != nullptr) {
            const float distance =
                Straight(targetActor->sprite->GetPosition(), npc.sprite->GetPosition());
            // Caps the advance so that it ends about 60 short of the target: at 140 away it is at
            // most 81, while at 30 away it is at most -29, which sends the NPC backwards.
            advance = std::min(advance, static_cast<int32_t>(distance + 1.0f - 60.0f));
        }
        combatOffsetFlag = 0;
        // Steps shorter than 10 either way become 10 with the flag raised: at 65 away the cap is
        // 6, so the offset is 10 and the flag 1.
        if (std::abs(advance) < 10) {
            advance = 10;
            combatOffsetFlag = 1;
        }
        combatOffset = advance;
    }
    if (combatEntryFlag == 0 && npc.horse != nullptr) {
        SetState(kStateFighting, 169);
        Dismount();
    }
    // With rounds left a corner fighter waits for a timer drawn from 3 to 20, while one in the
    // open attacks at once. Without rounds both go on to reloading, in behaviour 165 for the
    // corner and 155 elsewhere.
    if (rounds > 0) {
        SetAlertState(2, false);
        if (corner) {
            SetState(kStateFighting, 162);
            npc.SetVisionMode(10);
            AddTraitVote(20, 1);
            AddVote(true, courageVote, 1, 0);
            StartReactionTimer(static_cast<uint16_t>(RandomByVote(1, 3, 20)));
        } else {
            SetState(kStateFighting, 152);
            if (targetActor != nullptr) npc.FaceActor(targetActor, true);
            npc.SetVisionMode(11);
            AttackTarget(false, true);
        }
        return;
    }
    SetState(kStateFighting, corner ? 165 : 155);
    SetAlertState(2, false);
    npc.SetVisionMode(7);
    if (stepManager != nullptr) stepManager->AddSingleStep(NewStep(1, kCommandReload, owner));
}

void MWArtificialMalignity::FallBack(const MWLocation& targetPlace)
{
    MWElementActorNPC& npc = *owner;
    if (targetActor == nullptr || targetActor->sprite == nullptr) return;
    MWSectorSurround* zone = FindSurroundAt(targetActor->sprite->GetPosition());
    uint16_t exit = 0;
    uint16_t mark = 0;
    // Without a zone or its ends the method returns before vision and state are touched, so the
    // NPC keeps its present behaviour.
    if (zone == nullptr || !FindSurroundEnds(zone, exit, mark)) return;
    npc.SetVisionMode(1);
    pointOfInterest = targetPlace;
    SetState(kStateFighting, 187);
    uint16_t length = 0;
    WalkFallBackRoute(BuildSurroundRoute(zone, exit, mark, length));
}

void MWArtificialMalignity::WalkFallBackRoute(CursorList<MWLocation*>* route)
{
    // The list is handed over, its places stay the surround's: the route keeps copies.
    std::unique_ptr<CursorList<MWLocation*>> list(route);
    if (list == nullptr) return;
    CopyLocationList(*list, 1);
    if (routePoints.IsEmpty()) return;
    // The first point is given to GoTo before it is deleted; the route then holds just the points
    // still to come.
    GoTo(**routePoints.GetAt(0), 0x41);
    DeleteFirstRoutePoint();
}

// Gives each enemy in list order the nearest free member who sees him, the owner included, one
// guard to an enemy. If even one enemy stays without a guard the hold is given up: the comrades
// already sent are told and the owner attacks.
void MWArtificialMalignity::HoldEnemiesAtGunpoint()
{
    MWElementActorNPC& npc = *owner;
    SetState(kStateGuarding, 194);
    callerForHelpByte = 1;
    // Copied: the comrades' handlers run inside the calls.
    std::vector<MWElementActorNPC*> members;
    std::vector<bool> free;
    for (uint32_t i = 0; i < groupLists[0].GetCount(); ++i) {
        MWElementActorNPC* member = AsNPC(*groupLists[0].GetAt(static_cast<int32_t>(i)));
        if (member == nullptr) continue;
        members.push_back(member);
        // Kept in step with members by index. The owner is free in spite of his state, because the
        // call above has just put him into guarding.
        free.push_back(member == owner || member->state != kStateGuarding);
    }
    std::vector<MWElement*> enemies;
    for (uint32_t i = 0; i < knownTargets.GetCount(); ++i)
        enemies.push_back(*knownTargets.GetAt(static_cast<int32_t>(i)));

    bool incomplete = false;
    std::vector<MWElementActorNPC*> guards;
    for (MWElement* enemy : enemies) {
        if (enemy == nullptr || enemy->sprite == nullptr) continue;
        MWElementActor* actor = AsActor(enemy);
        int32_t best = -1;
        float bestDistance = 0.0f;
        for (size_t m = 0; m < members.size(); ++m) {
            if (!free[m]) continue;
            // An actor and any other element have separate sight tests, since CanSeeActor takes
            // actors alone.
            const bool sees = actor != nullptr ? members[m]->CanSeeActor(actor)
                                               : members[m]->CanSeeElementPosition(enemy);
            if (!sees) continue;
            const float d =
                Straight(members[m]->sprite->GetPosition(), enemy->sprite->GetPosition());
            // Equal distances keep the earlier member, and the owner stands first in the squad, so
            // he wins a tie.
            if (best < 0 || d < bestDistance) {
                best = static_cast<int32_t>(m);
                bestDistance = d;
            }
        }
        if (best < 0) {
            incomplete = true;
            continue;
        }
        // Taken before the next enemy is looked at. With members at 60 and 80 the first enemy gets
        // the one at 60, and the second is left with the other, if that one sees him.
        free[static_cast<size_t>(best)] = false;
        MWElementActorNPC* guard = members[static_cast<size_t>(best)];
        // The owner acts directly instead of sending himself an event. For an actor HoldAtGunpoint
        // has just made this enemy the target, so the distance below is measured to him.
        if (guard == owner) {
            HoldAtGunpoint(enemy);
            callerForHelp = owner;
            callerForHelpByte = 1;
            const bool far = targetActor == nullptr || targetActor->sprite == nullptr ||
                             Straight(targetActor->sprite->GetPosition(),
                                      npc.sprite->GetPosition()) > kCloseDistance;
            SetState(kStateGuarding, far ? 190 : 194);
            StartReactionTimer(far ? 50 : 100);
            continue;
        }
        guards.push_back(guard);
        // The guard learns who called him before the event is handled, because HandleEvent runs
        // his reaction within the call.
        guard->callerForHelp = owner;
        guard->callerForHelpByte = 0;
        MWAIEvent event = MWAIEvent::Bare(kEventGuardEnemy);
        event.sourceKind = MWAIEvent::kSourcePlayerCharacter;
        event.element = enemy;
        guard->HandleEvent(event);
    }
    if (!incomplete) {
        StartReactionTimer(100);
        return;
    }
    for (MWElementActorNPC* guard : guards)
        guard->HandleEvent(MWAIEvent::Bare(kEventHoldIncomplete));
    AttackTarget(true, true);
}

// ---------------------------------------------------------------------------------------------
// The attack.

void MWArtificialMalignity::AttackTarget(bool renew, bool standFirm)
{
    if (owner == nullptr) return;
    MWElementActorNPC& npc = *owner;
    // The old timer is stopped before anything is decided, so it cannot fire into the new attack;
    // an attack that goes through starts its own at the end.
    npc.StopAITimer(false);
    MWElement* target = targetActor;
    if (target == nullptr) {
        EnterCombat(standFirm);
        return;
    }
    if (!renew) {
        // An object target skips these tests and also keeps the present behaviour. Others must be
        // free, alive, noticed and met with rounds left, or the NPC enters combat afresh.
        if (!MWElementKind::IsObject(target->kind)) {
            if (IsCaptive(target) || IsDead(target) || !IsNoticed(target) || rounds <= 0) {
                EnterCombat(standFirm);
                return;
            }
            SetState(kStateFighting, 152);
        }
    } else {
        // A renewed attack is made without the advance that Fight had worked out. Of the tests
        // above it keeps just those for a dead or unnoticed target, so an empty weapon does not
        // stop it either.
        combatOffset = 0;
        combatOffsetFlag = 0;
        // A renewed attack spares no prisoner: a guard who gives up his hold shoots him.
        if (IsDead(target) || !IsNoticed(target)) {
            EnterCombat(standFirm);
            return;
        }
        npc.InterruptActions();
        SetState(kStateFighting, 154);
        Say(23, 0);
    }
    npc.FaceActor(target, true);
    npc.SetVisionMode(11);
    ShootAt(target, 1);
    StartReactionTimer(20);
}

// ---------------------------------------------------------------------------------------------
// Objects the NPC notices.

void MWArtificialMalignity::OnObjectNoticed(MWElement* element)
{
    MWElementObject* object = AsObject(element);
    if (owner == nullptr || object == nullptr || object->sprite == nullptr) return;
    const MWLocation place = GetElementLocation(object, false);
    // At a usable target the NPC lets other objects pass and reacts to dynamite alone, before the
    // reaction gate is asked.
    if (IsAtUsableTarget()) {
        if (object->subtype == kSubtypeDynamite) NoticeDynamiteAtUsableTarget(object, place);
        return;
    }

    if (!PassReactionGate(place)) return;
    // The cards compare with the object of interest that the NPC had before it moved on.
    MWElement* interest = threeElements[0];
    // The earlier object is put on a list rather than lost, and the slot is cleared for the
    // handlers below to fill.
    if (threeElements[0] != nullptr) {
        attentionList2.AddTail(threeElements[0]);
        threeElements[0] = nullptr;
    }

    switch (object->subtype) {
    case kSubtypeBottle: NoticeBottle(object, place); break;
    case kSubtypeCards: NoticeCards(object, interest); break;
    case kSubtypeExplosive: NoticeExplosive(object, place); break;
    case kSubtypeDynamite: NoticeDynamite(object, place); break;
    case kSubtypeSnake: NoticeSnake(object, place); break;
    case kSubtypeMachineGun: NoticeMachineGun(object, place); break;
    default: break;
    }
}

uint16_t MWArtificialMalignity::DynamiteSafeDistance() const
{
    // Falls as attribute 1 rises: 100 gives 120, 50 gives 220 and 0 gives 320.
    return static_cast<uint16_t>((100 - attributes[1]) * 2 + 120);
}

// The search point becomes where the dynamite will land; answers how far that is.
float MWArtificialMalignity::AimAtDynamite(MWElementObject* object, const MWLocation& place)
{
    MWVector3D aim;
    if (MWElementKind::IsProjectile(object->kind))
        static_cast<MWElementProjectile*>(object)->GetAimPoint(aim);
    else
        aim = MWVector3D(place.x, place.y, 0.0f);
    searchPoint = VCGeoPoint2D(aim.x, aim.y);
    // Cleared on each sighting; NoticeDynamite may raise it again afterwards, so this has to run
    // before that step.
    specialPlaceFlag = 0;
    return Straight(searchPoint, owner->sprite->GetPosition());
}

// Turns its body towards the object and keeps its eyes on it.
void MWArtificialMalignity::TurnAndFace(MWElementObject* object, const MWLocation& place)
{
    TurnTowards(place, false);
    owner->FaceActor(object, true);
}

void MWArtificialMalignity::WatchDynamite(MWElementObject* object)
{
    threeElements[0] = object;
    SetState(kStateWatching, 199);
    WaitReaction(30, false);
}

void MWArtificialMalignity::NoticeDynamiteAtUsableTarget(MWElementObject* object,
                                                         const MWLocation& place)
{
    StopReaction();
    endOfSearchPhrase = 0;
    owner->FaceActor(object, true);
    owner->SetVisionMode(11);
    // An alert state of 2 is left alone, as setting 1 would lower it.
    if (alertState != 2) SetAlertState(1, false);
    // Beyond the distance the NPC stays at its place and just faces the dynamite; nearer, it goes
    // over to watching it.
    if (AimAtDynamite(object, place) < DynamiteSafeDistance()) WatchDynamite(object);
}

void MWArtificialMalignity::NoticeBottle(MWElementObject* object, const MWLocation& place)
{
    StopReaction();
    Say(8, 0);
    TurnAndFace(object, place);
    owner->SetVisionMode(11);
    SetState(kStateLooking, 105);
    threeElements[0] = object;
    investigationKind = 0;
    StartReactionTimer(30);
}

void MWArtificialMalignity::NoticeExplosive(MWElementObject* object, const MWLocation& place)
{
    StopReaction();
    endOfSearchPhrase = 0;
    const MWEngine* engine = MWEngine::Instance();
    // Asks whether there are powder marks anywhere, not whether one leads to this object; it
    // decides the phrase alone.
    const bool trail = engine != nullptr && engine->powderMarks.GetDotCount() != 0;
    Say(trail ? 53 : 8, 0);
    TurnTowards(place, false);
    owner->SetVisionMode(2);
    threeElements[0] = object;
    SetAlertState(1, false);
    SetState(kStateSearching, 75);
    WaitReaction(20, false);
}

void MWArtificialMalignity::NoticeDynamite(MWElementObject* object, const MWLocation& place)
{
    StopReaction();
    endOfSearchPhrase = 0;
    TurnAndFace(object, place);
    owner->SetVisionMode(11);
    if (alertState != 2) SetAlertState(1, false);
    // A stick landing at exactly the limit counts as far enough, and the NPC looks on with a timer
    // of 150.
    if (AimAtDynamite(object, place) >= DynamiteSafeDistance()) {
        SetState(kStateLooking, 80);
        investigationKind = 0;
        StartReactionTimer(150);
    } else {
        WatchDynamite(object);
    }
    AddTraitVote(10, 1);
    // Only a thrown stick has a place it came from; one lying about leaves the point as it is.
    if (VoteResult() >= 70 && MWElementKind::IsProjectile(object->kind)) {
        // Where the stick was thrown from becomes the point of interest. The start point gives
        // just x and y, so area and layer are taken from the place where the stick was noticed.
        const MWVector3D from = static_cast<MWElementProjectile*>(object)->startPoint;
        pointOfInterest.x = from.x;
        pointOfInterest.y = from.y;
        pointOfInterest.area = place.area;
        pointOfInterest.layer = place.layer;
        specialPlaceFlag = 1;
    }
}

void MWArtificialMalignity::NoticeSnake(MWElementObject* object, const MWLocation& place)
{
    StopReaction();
    Say(8, 0);
    TurnAndFace(object, place);
    owner->SetVisionMode(11);
    SetAlertState(1, false);
    SetState(kStateSearching, 50);
    threeElements[0] = object;
    pointOfInterest = place;
    AddTraitVote(10, 1);
    // Held to 1 or more before the cast: the draw is signed, and a negative result would turn into
    // a very long timer.
    StartReactionTimer(static_cast<uint16_t>(std::max<int16_t>(RandomByVote(3, 1, 100), 1)));
}

void MWArtificialMalignity::NoticeCards(MWElementObject* cards, MWElement* interest)
{
    MWElementActorNPC& npc = *owner;
    // Behaviour 28 is the one set at the end of this method, so further cards found during it are
    // added to the order without starting the reaction again.
    if (behaviourCode == 28) {
        AddOrdered(cards);
        return;
    }
    static constexpr int32_t kFollowing[] = {29, 30, 33, 103, 104};
    if (IsOneOf(std::begin(kFollowing), std::end(kFollowing), behaviourCode)) {
        // The comparison uses the object passed in, because OnObjectNoticed has already emptied
        // the slot. With a current key of 5 and direction 0 a card with key 3 counts and one with
        // 7 does not; another direction turns this round.
        const MWElementObject* current = AsObject(interest);
        // Only cards that come before the current one in the list's order count.
        bool before = current == nullptr;
        if (current != nullptr)
            before = orderDirection == 0 ? cards->chainKey < current->chainKey
                                         : cards->chainKey > current->chainKey;
        if (!before) return;
        AddOrdered(cards);
        if (behaviourCode == 33) {
            // The new card may now head the order. If so, the NPC in behaviour 33 changes its goal
            // and walks to that one.
            MWElement* next = GetOrderedStart();
            if (next != nullptr && next != interest) {
                threeElements[0] = next;
                GoTo(GetElementLocation(next, false), 1);
            }
        } else if (behaviourCode == 104 && investigationKind > 2) {
            investigationKind = 2;
        }
        return;
    }
    StopReaction();
    Say(8, 0);
    threeElements[0] = cards;
    TurnTowards(GetElementLocation(cards, false), false);
    npc.FaceActor(cards, true);
    npc.SetVisionMode(11);
    SetAlertState(1, false);
    suspicion[4] = static_cast<uint8_t>(std::min(suspicion[4] + 20, 20));
    SetState(kStateSearching, 28);
    StartReactionTimer(30);
}

void MWArtificialMalignity::NoticeMachineGun(MWElementObject* gun, const MWLocation& place)
{
    MWElementActorNPC& npc = *owner;
    // A gun that is inactive or at rest is passed over before any reaction is stopped, so the
    // NPC's present doings go on.
    if (gun->active == 0 || gun->animationId == kGunRestAnimation) return;
    if (!HasGunAnimation(owner)) {
        // Only a gunner who has just stepped away keeps the NPC off the gun; anyone else's
        // gun is glanced at.
        MWElementActorNPC* previous = AsNPC(gun->previousUser);
        const bool gunnerNear =
            previous != nullptr && !IsDead(previous) && previous->state == 0 &&
            previous->sprite != nullptr &&
            Chebyshev(previous->sprite->GetPosition(), gun->sprite->GetPosition()) < kGunnerReach;
        if (!gunnerNear) {
            npc.AlertToEvent(place, kGlance);
            return;
        }
    }
    StopReaction();
    TurnTowards(place, false);
    npc.FaceActor(gun, true);
    npc.SetVisionMode(11);
    if (alertState == 0) SetAlertState(1, false);
    SetState(kStateSearching, 55);
    threeElements[0] = gun;
    // The gun is claimed before the walk begins, not when the NPC reaches it.
    TakeOverObject(gun);
    // Behind the gun, as the NPC faces it now.
    const VCGeoVector2D facing = npc.GetFacingVector();
    pointOfInterest = place;
    pointOfInterest.x -= facing.x;
    pointOfInterest.y -= facing.y;
    GoTo(pointOfInterest, 1);
}

// ---------------------------------------------------------------------------------------------
// Firing spots, the machine gun.

bool MWArtificialMalignity::FindFiringSpot(const MWLocation& location, MWLocation& out)
{
    if (owner == nullptr || owner->sprite == nullptr) return false;
    const MWElementActorNPC& npc = *owner;
    const auto members = static_cast<int32_t>(groupLists[0].GetCount());
    std::vector<VCGeoPoint2D> candidates;
    // Draws two candidates for each member and one more, so seven for a squad of three. The mask
    // gives 0 to 63, which puts the offsets between -32 and 31 on either axis.
    for (int32_t i = 0; i < 2 * members + 1; ++i) {
        const float dx = static_cast<float>((ShellRand() & 63) - 32);
        const float dy = static_cast<float>((ShellRand() & 63) - 32);
        candidates.emplace_back(location.x + dx, location.y + dy);
    }
    const VCGeoPoint2D centre = location.GetPoint();
    for (int32_t i = 0; i < members; ++i) {
        MWElementActor* member = *groupLists[0].GetAt(i);
        if (member == nullptr || member == owner || member->sprite == nullptr) continue;
        const VCGeoPoint2D there = member->sprite->GetPosition();
        if (Chebyshev(there, centre) > kSpotBox) continue;
        // Candidates at 10 or nearer to this comrade are struck out, so squad members do not crowd
        // onto one spot.
        std::erase_if(candidates,
                      [&](const VCGeoPoint2D& c) { return Chebyshev(c, there) <= kSpotClearance; });
    }
    const MWFastFindGrid* grid = MWFastFindGrid::gInstance;
    const VCGeoPoint2D here = npc.sprite->GetPosition();
    const uint16_t layer = npc.sprite->GetLayer();
    const VCGeoBoundingBox2D body = npc.sprite->GetCurrentPosturePosition();
    bool found = false;
    float best = 0.0f;
    for (const VCGeoPoint2D& c : candidates) {
        if (grid == nullptr) break;
        // The body box is moved to the candidate and must be free there. An invalid box skips this
        // test, but the way to the spot is still checked.
        if (body.IsValid() && !grid->IsBoxFree(body.Plus(c), layer)) continue;
        if (!grid->IsPlaceReachable(here, c, layer, body)) continue;
        const float d = Straight(c, here);
        // Of the spots that pass, the one nearest to the NPC wins, not the one nearest to the
        // given location; on a tie the first drawn stays.
        if (found && d >= best) continue;
        found = true;
        best = d;
        // Copies the whole location first, so area and layer stay those of the request and just x
        // and y change. When nothing is found, out is left untouched.
        out = location;
        out.x = c.x;
        out.y = c.y;
    }
    return found;
}

void MWArtificialMalignity::FireBurst(const VCGeoPoint2D& point, uint16_t shots)
{
    if (owner == nullptr || !HasGunAnimation(owner)) return;
    // Without a gun there is nothing to fire.
    MWElementObject* gun = AsObject(operatedObject);
    if (gun == nullptr) return;
    // An empty gun is given up: the NPC lets go of it, gets the step for leaving it and enters
    // combat.
    if (gun->quantity == 0) {
        owner->ReleaseHeldElement(false);
        if (stepManager != nullptr) stepManager->AddSingleStep(NewStep(1, kCommandLeaveGun, owner));
        EnterCombat(true);
        return;
    }
    // No more shots than the gun has left: 3 left and 5 asked for gives 3. The quantity itself is
    // not reduced here.
    const uint16_t count = std::min(gun->quantity, shots);
    if (count == 0 || stepManager == nullptr) return;
    auto sequence = std::make_unique<MWSequence>();
    // The shots are numbered from 0 upwards, so each step has an index of its own, unlike the two
    // steps in HoldAtGunpoint that share 1.
    for (uint16_t i = 0; i < count; ++i) {
        auto* step = new MWSequenceElement;
        step->SetPointAction(i, kCommandGunShot, owner, point, kStepAction, nullptr, 0.0f, 0, 0);
        step->AppendTo(*sequence);
    }
    // Until this point the sequence is owned here and freed on any way out; release hands it to
    // the step manager.
    stepManager->AddSequence(sequence.release());
}

// Links the NPC and the object both ways: operatedObject on this side, user on the other. An
// element that is no object gets the first link alone.
void MWArtificialMalignity::TakeOverObject(MWElement* object)
{
    operatedObject = object;
    RemoveElementFromNPCs(object);
    MWElementObject* taken = AsObject(object);
    if (taken == nullptr) return;
    // A previous user is recorded only when somebody else had the object, so taking it over a
    // second time does not make the owner his own predecessor. This has to be done before user is
    // overwritten.
    if (taken->user != nullptr && taken->user != owner) taken->previousUser = taken->user;
    taken->user = owner;
}
