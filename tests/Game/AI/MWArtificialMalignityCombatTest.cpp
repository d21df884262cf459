// The hostile fight: the planner's arithmetic (strengths, the 16-bit ratio, courage), the kept
// plans, each plan carried out, the hold at gunpoint with its events to comrades, the attack,
// the objects the NPC notices, the firing spot under a seed, the machine gun's bursts and its
// take-over, on villains of the tactical test level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "AI/MWArtificialMalignity.h"
#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSpeechStimulus.h"
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWBrannock.h"
#include "support/AI/TacticalLevelSupport.h"

using namespace tacticaltest;

namespace {

using Hostile = MWArtificialMalignity;

// The draws of the solo fight under seed 2024, after the target pick's: the advance and the
// phrase.
constexpr int32_t kPinnedAdvance = 46;
constexpr int32_t kPinnedPhrase = 48;

// A villain whose engagement the test sets and that counts its returns to the routine.
class Soldier : public Villain {
public:
    Soldier() { kind = MWElementKind::kVillain; }
    bool IsEngaged() override { return engaged; }
    void ResumeRoutine() override { ++resumes; }
    void SeekHidingPlace(const MWLocation& location) override
    {
        hides.push_back(location);
        Villain::SeekHidingPlace(location);
    }
    bool engaged = true;
    int resumes = 0;
    std::vector<MWLocation> hides;
};

// A posse member whose front test the test sets.
class Member : public MWBrannock {
public:
    bool IsElementInFront(MWElement* other) override
    {
        (void)other;
        return facing;
    }
    bool facing = false;
};

class CombatTest : public TacticalFixture {
protected:
    void SetUp() override
    {
        TacticalFixture::SetUp();
        engine->tickCounter = 900;
        AI::gVote = AI::VoteAccumulator();
        AI::gAlertTimeBase = 200;
        MWSpeechStimulus::gRecords.RemoveAll();
        ShellSeedRandom(4321);
    }
    Soldier* Enlist(float x, float y)
    {
        auto* npc = Stand<Soldier>(x, y);
        npc->stepManager = &engine->sequenceManager;
        npc->attributes.fill(50);
        npc->attributes[0] = 100;
        npc->health = 100;
        npc->state = 10;
        npc->behaviourCode = 168;
        return npc;
    }
    Member* Join(float x, float y, int16_t health = 100)
    {
        auto* member = Stand<Member>(x, y);
        member->health = health;
        engine->posseList.AddTail(member);
        return member;
    }
    MWElementObject* Thing(uint32_t subtype, float x, float y)
    {
        auto* object = new MWElementObject;
        object->kind = MWElementKind::kObject;
        object->subtype = subtype;
        object->active = 1;
        object->sprite->SetPosition(VCGeoPoint2D(x, y));
        object->sprite->motionArea = yard;
        object->sprite->Update();
        engine->elementList.push_back(object);
        return object;
    }
    static void GiveGunAnimation(MWElement& element, bool has)
    {
        element.sprite->firstRows.assign(70, MWSprite::kNoRow);
        if (has) element.sprite->firstRows[68] = 3;
    }
    // The newest sequence's steps as (index, command) pairs.
    std::vector<std::pair<int, int>> LastSteps()
    {
        std::vector<std::pair<int, int>> steps;
        if (Manager().sequences.empty()) return steps;
        for (const auto& step : Manager().sequences.back()->elements)
            steps.push_back({step->stepIndex, step->command});
        return steps;
    }
    size_t SequenceCount() { return Manager().sequences.size(); }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The arithmetic.

TEST_F(CombatTest, CourageFollowsTheRatioWithTheCornerBonusAndTheCaps)
{
    struct Case {
        uint16_t ratio;
        bool corner;
        uint16_t courage;
    };
    const Case cases[] = {
        {0, false, 0},     {32, false, 0},   {33, false, 0},    {99, false, 49},
        {100, false, 50},  {100, true, 80},  {300, false, 100}, {299, false, 99},
        {500, false, 100}, {500, true, 100}, {180, true, 100},  {5000, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " corner " << c.corner);
        EXPECT_EQ(Hostile::CourageForRatio(c.ratio, c.corner), c.courage);
    }
}

TEST_F(CombatTest, TheRatioIsSixteenBitAndWrapsWithALargeSquad)
{
    // One healthy member against one healthy enemy (strength 1).
    EXPECT_EQ(Hostile::StrengthRatio(100, 1), 5000);
    // Seven members: 700 × 100 wraps to 4464 before the division.
    EXPECT_EQ(Hostile::StrengthRatio(700, 1), 2232);
    EXPECT_EQ(Hostile::StrengthRatio(100, 0), 10000);
    // An enemy strength of 0xFFFF wraps the divisor to 0: no division, no courage.
    EXPECT_EQ(Hostile::StrengthRatio(100, 0xFFFF), 0);
}

TEST_F(CombatTest, EnemiesAreWeighedByHealthAndMachineGunAndHarmlessOnesBecomeTheTarget)
{
    auto* npc = Enlist(100, 100);
    auto* healthy = Join(150, 100);
    {
        npc->knownTargets.AddTail(healthy);
        const Hostile::EnemyReview review = npc->ReviewEnemies();
        EXPECT_EQ(review.strength, 1);
        EXPECT_FALSE(review.allHelpless);
    }
    auto* wounded = Join(160, 100, 50);
    {
        npc->knownTargets.RemoveAll();
        npc->knownTargets.AddTail(wounded);
        EXPECT_EQ(npc->ReviewEnemies().strength, 0);
    }
    {
        auto* gun = Thing(12, 170, 100);
        healthy->heldObject = gun;
        healthy->facing = true;
        npc->knownTargets.RemoveAll();
        npc->knownTargets.AddTail(healthy);
        const Hostile::EnemyReview review = npc->ReviewEnemies();
        EXPECT_EQ(review.strength, 301);
        EXPECT_TRUE(review.facesMe);
        healthy->heldObject = nullptr;
    }
    {
        // Hands up: no threat, but the target; empty entries and the dead leave.
        auto* surrendering = Join(180, 100);
        surrendering->actionCode = 211;
        auto* dead = Join(190, 100);
        dead->sprite->posture = MWPositionInterface::kPostureDead;
        npc->knownTargets.RemoveAll();
        npc->knownTargets.AddTail(nullptr);
        npc->knownTargets.AddTail(surrendering);
        npc->knownTargets.AddTail(dead);
        const Hostile::EnemyReview review = npc->ReviewEnemies();
        EXPECT_EQ(npc->targetActor, surrendering);
        EXPECT_EQ(npc->knownTargets.GetCount(), 1u);
        EXPECT_EQ(review.strength, 1);
        EXPECT_FALSE(review.allHelpless);
        EXPECT_EQ(npc->prisonerNoticeFlag, 1);
    }
}

TEST_F(CombatTest, TheSquadTakesEngagedComradesInTheGroupingBoxAndTheirTargets)
{
    auto* npc = Enlist(100, 100);
    auto* near = Enlist(250, 180);   // inside: 150 across, 80 down (box 200 × 114.7)
    auto* tooLow = Enlist(120, 230); // 130 down: outside
    auto* idle = Enlist(140, 100);
    idle->engaged = false;
    idle->state = 6;
    auto* gunner = Enlist(60, 60);
    gunner->operatedObject = Thing(12, 60, 70);
    auto* member = Join(400, 100);
    near->behaviourCode = 152;
    near->targetActor = member;
    gunner->behaviourCode = 158; // not a sharing behaviour
    gunner->targetActor = Join(420, 100);

    const Hostile::SquadReview review = npc->RebuildSquad();
    std::vector<MWElementActor*> squad;
    for (uint32_t i = 0; i < npc->groupLists[0].GetCount(); ++i)
        squad.push_back(*npc->groupLists[0].GetAt(static_cast<int32_t>(i)));
    EXPECT_EQ(squad, (std::vector<MWElementActor*>{npc, near, gunner}));
    EXPECT_TRUE(review.comradeAtCombatPoint);
    EXPECT_TRUE(review.comradeWithGun);
    ASSERT_EQ(npc->knownTargets.GetCount(), 1u);
    EXPECT_EQ(*npc->knownTargets.GetAt(0), member);
    (void)tooLow;
}

// ---------------------------------------------------------------------------------------------
// The planner's early ends and the kept plans.

TEST_F(CombatTest, AHeldPrisonerOnlyFacesItsCaptor)
{
    auto* npc = Enlist(100, 100);
    auto* captor = Join(130, 100);
    npc->linkedActor = captor;
    npc->waitForAction = 1;
    npc->PlanCombat();
    EXPECT_EQ(npc->state, 9);
    EXPECT_EQ(npc->behaviourCode, 216);
    EXPECT_EQ(npc->reactionTimerOn, 1);
    EXPECT_EQ(npc->reactionDeadline, engine->tickCounter + 200);
    EXPECT_EQ(npc->visionMode, 8);
}

TEST_F(CombatTest, WithoutKnownEnemiesTheNPCWaitsOrGoesToAComradesTarget)
{
    {
        auto* npc = Enlist(100, 100);
        npc->behaviourCode = 168;
        npc->PlanCombat();
        EXPECT_EQ(npc->state, 10);
        EXPECT_EQ(npc->behaviourCode, 172);
        EXPECT_TRUE(npc->knownTargets.IsEmpty());
    }
    {
        auto* npc = Enlist(300, 300);
        auto* comrade = Enlist(330, 300);
        auto* member = Join(360, 300);
        comrade->behaviourCode = 152;
        comrade->targetActor = member;
        npc->PlanCombat();
        EXPECT_EQ(npc->state, 3);
        EXPECT_EQ(npc->behaviourCode, 14);
        EXPECT_EQ(npc->alertState, 1);
        EXPECT_FLOAT_EQ(npc->pointOfInterest.x, 360);
    }
}

TEST_F(CombatTest, AStoredRallyPlanOutlivesAndTenBecomesNineUnlessAComradeHoldsACombatPoint)
{
    auto* npc = Enlist(100, 100);
    auto* member = Join(300, 100);
    npc->knownTargets.AddTail(member);
    npc->pendingCombatDecision = 10;
    npc->PlanCombat();
    // Without a rally point plan 9 hides at the NPC's own place.
    EXPECT_EQ(npc->pendingCombatDecision, 9);
    ASSERT_EQ(npc->hides.size(), 1u);
    EXPECT_FLOAT_EQ(npc->hides[0].x, 100);

    auto* other = Enlist(500, 500);
    other->knownTargets.AddTail(member);
    other->pendingCombatDecision = 10;
    auto* holder = Enlist(520, 500);
    holder->engaged = false;
    holder->state = 6;
    other->PlanCombat();
    EXPECT_NE(other->pendingCombatDecision, 10);
    EXPECT_NE(other->pendingCombatDecision, 0);
}

// ---------------------------------------------------------------------------------------------
// The plans carried out.

TEST_F(CombatTest, EachPlanIsCarriedOutAndStored)
{
    struct Case {
        int32_t plan;
        int32_t state, behaviour;
    };
    const Case cases[] = {
        {4, 10, 152},
        {6, 10, 161},
        {7, 9, 216},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plan " << c.plan);
        auto* npc = Enlist(100, 100);
        auto* member = Join(200, 100);
        member->facing = true;
        npc->awareness[0] = 2;
        npc->knownTargets.AddTail(member);
        npc->targetActor = member;
        MWCombatPoint* cover = c.plan == 6 ? AddCombatPoint(60, 100) : nullptr;
        npc->CarryOutPlan(c.plan, 60, cover, nullptr);
        EXPECT_EQ(npc->pendingCombatDecision, c.plan);
        EXPECT_EQ(npc->state, c.state);
        EXPECT_EQ(npc->behaviourCode, c.behaviour);
        if (c.plan == 6) {
            EXPECT_EQ(npc->combatPoint, cover);
            EXPECT_EQ(cover->inUse, 1);
        }
        Manager().sequences.clear();
    }
}

TEST_F(CombatTest, HidingSeeksAPlaceFromTheTarget)
{
    auto* npc = Enlist(100, 100);
    auto* member = Join(200, 120);
    npc->targetActor = member;
    npc->CarryOutPlan(3, 10, nullptr, nullptr);
    ASSERT_EQ(npc->hides.size(), 1u);
    EXPECT_FLOAT_EQ(npc->hides[0].x, 200);
    EXPECT_EQ(npc->pendingCombatDecision, 3);
}

TEST_F(CombatTest, WithoutRoundsTheFighterReloads)
{
    auto* npc = Enlist(100, 100);
    npc->targetActor = Join(200, 100);
    npc->rounds = 0;
    npc->CarryOutPlan(4, 60, nullptr, nullptr);
    EXPECT_EQ(npc->behaviourCode, 155);
    EXPECT_EQ(npc->alertState, 2);
    EXPECT_EQ(npc->visionMode, 7);
    EXPECT_EQ(LastSteps(), (std::vector<std::pair<int, int>>{{1, 68}}));

    auto* corner = Enlist(300, 100);
    corner->targetActor = Join(400, 100);
    corner->behaviourCode = 164;
    corner->rounds = 0;
    corner->CarryOutPlan(4, 60, nullptr, nullptr);
    EXPECT_EQ(corner->behaviourCode, 165);
}

TEST_F(CombatTest, SurrenderRaisesTheHandsOnlyOnce)
{
    auto* npc = Enlist(100, 100);
    npc->targetActor = Join(150, 100);
    npc->CarryOutPlan(7, 0, nullptr, nullptr);
    EXPECT_EQ(LastSteps(), (std::vector<std::pair<int, int>>{{1, 56}}));
    const size_t sequences = SequenceCount();
    npc->CarryOutPlan(7, 0, nullptr, nullptr);
    EXPECT_EQ(SequenceCount(), sequences);
    EXPECT_EQ(npc->state, 9);
}

TEST_F(CombatTest, AHoldAtGunpointHandsEnemiesToComradesAndCallsThemOffWhenIncomplete)
{
    for (bool complete : {true, false}) {
        SCOPED_TRACE(complete ? "complete" : "incomplete");
        auto* npc = Enlist(100, 100);
        auto* comrade = Enlist(300, 100);
        comrade->unfiltered = true;
        // Each sees only what stands within 50 of it.
        for (Soldier* s : {npc, comrade}) {
            s->vision.finalRange = 50;
            s->vision.effectiveRange = 50;
        }
        auto* first = Join(120, 100);
        auto* second = Join(320, 100);
        npc->groupLists[0].AddTail(npc);
        npc->groupLists[0].AddTail(comrade);
        npc->knownTargets.AddTail(first);
        npc->knownTargets.AddTail(second);
        if (!complete) npc->knownTargets.AddTail(Join(600, 100));
        npc->targetActor = first;
        std::fill(std::begin(npc->awareness), std::end(npc->awareness), 2);
        npc->CarryOutPlan(8, 0, nullptr, nullptr);

        EXPECT_EQ(npc->pendingCombatDecision, 8);
        ASSERT_FALSE(comrade->handed.empty());
        EXPECT_EQ(comrade->handed[0].code, 37);
        EXPECT_EQ(comrade->handed[0].sourceKind, MWAIEvent::kSourcePlayerCharacter);
        EXPECT_EQ(comrade->handed[0].element, second);
        EXPECT_EQ(comrade->callerForHelp, npc);
        EXPECT_EQ(npc->callerForHelp, npc);
        EXPECT_EQ(npc->callerForHelpByte, 1);
        if (complete) {
            EXPECT_EQ(comrade->handed.size(), 1u);
            // The first member is 20 away: the NPC guards it close by.
            EXPECT_EQ(npc->state, 5);
            EXPECT_EQ(npc->behaviourCode, 194);
            EXPECT_EQ(npc->reactionDeadline, engine->tickCounter + 100);
            EXPECT_EQ(first->captiveTaken, 1);
        } else {
            ASSERT_EQ(comrade->handed.size(), 2u);
            EXPECT_EQ(comrade->handed[1].code, 38);
            // The renewed attack goes for its target, held up as it is.
            EXPECT_EQ(npc->state, 10);
            EXPECT_EQ(npc->behaviourCode, 154);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The attack.

TEST_F(CombatTest, AnAttackOnAnUnperceivedTargetEndsInTheAssessment)
{
    auto* npc = Enlist(100, 100);
    auto* member = Join(200, 100);
    npc->targetActor = member;
    npc->awareness[0] = 0;
    npc->AttackTarget(false, true);
    EXPECT_EQ(npc->reactionDeadline == engine->tickCounter + 20 && npc->behaviourCode == 152,
              false);

    npc->awareness[0] = 2;
    npc->AttackTarget(false, true);
    EXPECT_EQ(npc->behaviourCode, 152);
    EXPECT_EQ(npc->visionMode, 11);
    EXPECT_EQ(npc->reactionDeadline, engine->tickCounter + 20);

    npc->combatOffset = 40;
    npc->AttackTarget(true, true);
    EXPECT_EQ(npc->behaviourCode, 154);
    EXPECT_EQ(npc->combatOffset, 0);
}

// A held-up target: the first attack leaves it be and assesses the enemies; a renewed one (the
// guard giving up his hold) goes for it.
TEST_F(CombatTest, ARenewedAttackGoesForAHeldUpTargetTheFirstDoesNot)
{
    for (bool renew : {false, true}) {
        SCOPED_TRACE(renew ? "renewed" : "first");
        auto* npc = Enlist(100, 100);
        auto* member = Join(150, 100);
        std::fill(std::begin(npc->awareness), std::end(npc->awareness), 2);
        npc->HoldAtGunpoint(member);
        ASSERT_EQ(member->captiveTaken, 1);
        ASSERT_EQ(npc->targetActor, member);
        npc->AttackTarget(renew, true);
        EXPECT_EQ(npc->state, 10);
        EXPECT_EQ(npc->behaviourCode, renew ? 154 : 167);
    }
}

// ---------------------------------------------------------------------------------------------
// The machine gun.

TEST_F(CombatTest, ABurstQueuesAsManyShotsAsTheGunHasUpToTheAsked)
{
    auto* npc = Enlist(100, 100);
    GiveGunAnimation(*npc, true);
    auto* gun = Thing(12, 110, 100);
    gun->quantity = 5;
    npc->operatedObject = gun;
    npc->FireBurst(VCGeoPoint2D(300, 100), 2);
    EXPECT_EQ(LastSteps(), (std::vector<std::pair<int, int>>{{0, 50}, {1, 50}}));
    gun->quantity = 1;
    npc->FireBurst(VCGeoPoint2D(300, 100), 4);
    EXPECT_EQ(LastSteps(), (std::vector<std::pair<int, int>>{{0, 50}}));
}

TEST_F(CombatTest, AnEmptyGunIsLeftAndWithoutAGunOrItsAnimationNothingIsFired)
{
    auto* npc = Enlist(100, 100);
    GiveGunAnimation(*npc, true);
    npc->FireBurst(VCGeoPoint2D(300, 100), 3);
    EXPECT_EQ(SequenceCount(), 0u);

    auto* gun = Thing(12, 110, 100);
    npc->operatedObject = gun;
    GiveGunAnimation(*npc, false);
    gun->quantity = 4;
    npc->FireBurst(VCGeoPoint2D(300, 100), 3);
    EXPECT_EQ(SequenceCount(), 0u);

    GiveGunAnimation(*npc, true);
    gun->quantity = 0;
    npc->FireBurst(VCGeoPoint2D(300, 100), 3);
    EXPECT_EQ(LastSteps(), (std::vector<std::pair<int, int>>{{1, 62}}));
    EXPECT_EQ(npc->operatedObject, nullptr);
}

TEST_F(CombatTest, TakingOverAGunKeepsTheFormerGunner)
{
    auto* npc = Enlist(100, 100);
    auto* former = Enlist(120, 100);
    auto* gun = Thing(12, 110, 100);
    gun->user = former;
    npc->TakeOverObject(gun);
    EXPECT_EQ(npc->operatedObject, gun);
    EXPECT_EQ(gun->user, npc);
    EXPECT_EQ(gun->previousUser, former);
    // Taking it again keeps the former gunner.
    npc->TakeOverObject(gun);
    EXPECT_EQ(gun->previousUser, former);
}

// ---------------------------------------------------------------------------------------------
// Objects noticed.

TEST_F(CombatTest, DynamiteExactlyAtTheSafeDistanceIsWatchedFromAfar)
{
    for (float offset : {0.0f, -1.0f}) {
        SCOPED_TRACE(offset);
        auto* npc = Enlist(100, 100);
        npc->attributes[1] = 40; // (100 − 40) × 2 + 120 = 240
        auto* dynamite = Thing(6, 100 + 240 + offset, 100);
        npc->OnObjectNoticed(dynamite);
        if (offset == 0.0f) {
            EXPECT_EQ(npc->state, 4);
            EXPECT_EQ(npc->behaviourCode, 80);
            EXPECT_EQ(npc->reactionDeadline, engine->tickCounter + 150);
        } else {
            EXPECT_EQ(npc->state, 8);
            EXPECT_EQ(npc->behaviourCode, 199);
            EXPECT_EQ(npc->threeElements[0], dynamite);
        }
        EXPECT_FLOAT_EQ(npc->searchPoint.x, 100 + 240 + offset);
        EXPECT_EQ(npc->endOfSearchPhrase, 0);
    }
}

TEST_F(CombatTest, AGunWithoutTheAnimationIsOnlyGlancedAt)
{
    auto* npc = Enlist(100, 100);
    GiveGunAnimation(*npc, false);
    auto* gun = Thing(12, 140, 100);
    npc->OnObjectNoticed(gun);
    EXPECT_EQ(npc->operatedObject, nullptr);
    EXPECT_EQ(npc->glanceTimerOn, 1);

    auto* gunner = Enlist(100, 300);
    GiveGunAnimation(*gunner, true);
    gunner->state = 2;
    gunner->OnObjectNoticed(gun);
    EXPECT_EQ(gunner->operatedObject, gun);
    EXPECT_EQ(gun->user, gunner);
    EXPECT_EQ(gunner->behaviourCode, 55);
}

TEST_F(CombatTest, CardsJoinTheOrderedListOnlyBeforeTheCurrentOne)
{
    auto* npc = Enlist(100, 100);
    npc->state = 3;
    npc->behaviourCode = 30;
    auto* current = Thing(4, 150, 100);
    current->chainKey = 5.0f;
    npc->threeElements[0] = current;
    auto* later = Thing(4, 160, 100);
    later->chainKey = 9.0f;
    auto* earlier = Thing(4, 170, 100);
    earlier->chainKey = 2.0f;
    npc->OnObjectNoticed(later);
    EXPECT_TRUE(npc->orderedElements.IsEmpty());
    npc->OnObjectNoticed(earlier);
    EXPECT_EQ(npc->orderedElements.GetCount(), 1u);

    auto* other = Enlist(300, 300);
    other->state = 2;
    other->behaviourCode = 122;
    other->OnObjectNoticed(later);
    EXPECT_EQ(other->state, 3);
    EXPECT_EQ(other->behaviourCode, 28);
    EXPECT_EQ(other->suspicion[4], 20);
}

// ---------------------------------------------------------------------------------------------
// Firing spots.

TEST_F(CombatTest, AFiringSpotIsTheNearestFreeCandidateUnderTheSeed)
{
    auto* npc = Enlist(100, 100);
    MWLocation around;
    around.x = 200;
    around.y = 100;
    around.area = yard;
    ShellSeedRandom(77);
    MWLocation spot;
    ASSERT_TRUE(npc->FindFiringSpot(around, spot));
    // The same seed gives the same spot, within the ±32 box.
    ShellSeedRandom(77);
    MWLocation again;
    ASSERT_TRUE(npc->FindFiringSpot(around, again));
    EXPECT_FLOAT_EQ(spot.x, again.x);
    EXPECT_FLOAT_EQ(spot.y, again.y);
    EXPECT_LE(std::fabs(spot.x - 200), 32.0f);
    EXPECT_LE(std::fabs(spot.y - 100), 32.0f);
}

// ---------------------------------------------------------------------------------------------
// Whole plans under a seed.

TEST_F(CombatTest, ASoloFighterAgainstOneEnemyAttacksWithPinnedDraws)
{
    auto* npc = Enlist(100, 100);
    auto* member = Join(300, 100);
    std::fill(std::begin(npc->awareness), std::end(npc->awareness), 2);
    npc->knownTargets.AddTail(member);
    ShellSeedRandom(2024);
    npc->PlanCombat();
    EXPECT_EQ(npc->pendingCombatDecision, 4);
    // Ratio 5000: courage 100.
    EXPECT_EQ(npc->combatDecisionWord, 100);
    EXPECT_EQ(npc->targetActor, member);
    EXPECT_EQ(npc->state, 10);
    EXPECT_EQ(npc->behaviourCode, 152);
    EXPECT_EQ(npc->alertState, 2);
    size_t shots = 0;
    for (const auto& sequence : Manager().sequences)
        for (const auto& step : sequence->elements)
            if (step->command == 50 && step->actor == npc) ++shots;
    EXPECT_EQ(shots, 1u);
    EXPECT_EQ(npc->reactionDeadline, engine->tickCounter + 20);
    EXPECT_EQ(npc->combatOffset, kPinnedAdvance);
    EXPECT_EQ(npc->currentPhrase, kPinnedPhrase);
}

// Alone against a member who walks up close and faces him, a villain fights unless he has no
// nerve (attribute 1 at most 5), when he gives himself up. The riflemen of the sample missions,
// the camp's guard among them, come from the sample catalogue and must fight: a guard who gives
// himself up to a member walking past his post neither shoots nor comes to look.
TEST_F(CombatTest, ALoneVillainFacedCloseFightsUnlessOfNoNerveAsTheSampleRiflemanDoes)
{
    constexpr int32_t kRiflemanProfile = 100;
    uint8_t rifleman = 0;
    for (const CatalogueWriter::CharacterRecord& character :
         CatalogueWriter::SampleCatalogue().characters)
        if (character.id == kRiflemanProfile)
            rifleman = std::max<uint8_t>(character.attributes[1], 1);
    ASSERT_NE(rifleman, 0) << "no rifleman in the sample catalogue";
    struct Case {
        const char* what;
        uint8_t nerve;
        int32_t plan;
    };
    const Case cases[] = {
        {"no nerve", 5, 7}, {"the least nerve", 6, 4}, {"the sample rifleman", rifleman, 4}};
    float x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each far from the others, out of their grouping boxes.
        x += 600;
        auto* npc = Enlist(x, 100);
        npc->attributes[1] = c.nerve;
        auto* member = Join(x + 60, 100);
        member->facing = true;
        member->actionCode = 3;
        npc->knownTargets.AddTail(member);
        npc->PlanCombat();
        EXPECT_EQ(npc->pendingCombatDecision, c.plan);
        EXPECT_EQ(npc->state, c.plan == 7 ? 9 : 10);
    }
}

TEST_F(CombatTest, OnlyHelplessEnemiesAreHeldAtGunpoint)
{
    auto* npc = Enlist(100, 100);
    auto* member = Join(130, 100);
    member->actionCode = 211;
    npc->knownTargets.AddTail(member);
    npc->PlanCombat();
    EXPECT_EQ(npc->pendingCombatDecision, 8);
    EXPECT_EQ(npc->state, 5);
    EXPECT_EQ(npc->callerForHelpByte, 1);
}

TEST_F(CombatTest, AnEnemyInViewOfTheCornerSendsTheNPCToLook)
{
    for (int exposure : {1, 0}) {
        SCOPED_TRACE(exposure);
        auto* npc = Enlist(100 + 300.0f * exposure, 300);
        npc->behaviourCode = 163;
        auto* corner = AddCombatPoint<Corner>(npc->sprite->GetPosition().x, 300, exposure);
        npc->combatPoint = corner;
        auto* member = Join(npc->sprite->GetPosition().x + 150, 300);
        npc->lastKnownPlaces[0] = MWLocation();
        npc->knownTargets.AddTail(member);
        npc->PlanCombat();
        ASSERT_EQ(corner->eyes.size(), 1u);
        const MWVector3D ground = AI::GetElevatedPoint(npc->GetPlaceOf(member));
        EXPECT_FLOAT_EQ(corner->eyes[0].z, ground.z + 15);
        if (exposure == 1) {
            EXPECT_EQ(npc->state, 3);
            EXPECT_EQ(npc->behaviourCode, 14);
            EXPECT_EQ(npc->pendingCombatDecision, 0);
        } else {
            EXPECT_NE(npc->pendingCombatDecision, 0);
        }
    }
}

TEST_F(CombatTest, ASurrenderedNPCWithNoEnemyNearestInItsListFallsBackToTheChosenTarget)
{
    // Too far for the nearest-item search (54321 and more): its 0xFFFF is no index.
    auto* npc = Enlist(100, 100);
    auto* member = Join(60000, 100);
    member->facing = true;
    npc->knownTargets.AddTail(member);
    npc->state = 9;
    npc->behaviourCode = 216;
    npc->attributes[1] = 5;
    npc->PlanCombat();
    // Nobody close: not surrender but the rally plan, which without a rally point hides.
    EXPECT_EQ(npc->pendingCombatDecision, 9);
    EXPECT_EQ(npc->hides.size(), 1u);
}

TEST_F(CombatTest, TheRallyPlanRunsToARallyPointWithTwoCompanions)
{
    LoadTactical({Rally(400, 100, 30)});
    auto* npc = Enlist(100, 100);
    Enlist(372, 100);
    Enlist(372, 110);
    auto* member = Join(200, 300);
    npc->targetActor = member;
    npc->CarryOutPlan(9, 0, nullptr, nullptr);
    EXPECT_EQ(npc->pendingCombatDecision, 9);
    EXPECT_TRUE(npc->hides.empty());
    EXPECT_EQ(npc->state, 6);
    EXPECT_EQ(npc->behaviourCode, 208);
    EXPECT_EQ(npc->buildingSearchFlag, 1);
    EXPECT_EQ(npc->visionMode, 2);
    EXPECT_FLOAT_EQ(npc->pointOfInterest.x, 200);
    EXPECT_FLOAT_EQ(npc->goToTarget.x, 400);
    EXPECT_EQ(npc->goToFlags & 0xFF, 193);
}

TEST_F(CombatTest, AFiringSpotKeepsClearOfAComradeAtThePlaceAndDrawsTwicePerCandidate)
{
    auto* npc = Enlist(100, 100);
    auto* comrade = Enlist(200, 100);
    npc->groupLists[0].AddTail(npc);
    npc->groupLists[0].AddTail(comrade);
    MWLocation around;
    around.x = 200;
    around.y = 100;
    around.area = yard;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        // Five candidates of two draws each, then the draw after them.
        ShellSeedRandom(seed);
        for (int i = 0; i < 10; ++i) ShellRand();
        const int32_t following = ShellRand();
        ShellSeedRandom(seed);
        MWLocation spot;
        if (npc->FindFiringSpot(around, spot)) {
            EXPECT_GT(std::max(std::fabs(spot.x - 200), std::fabs(spot.y - 100)), 10.0f);
        }
        EXPECT_EQ(ShellRand(), following);
    }
}

TEST_F(CombatTest, AFighterInACornerWaitsByTheVoteAndAMountedOneDismountsFirst)
{
    auto* corner = Enlist(100, 100);
    corner->behaviourCode = 163;
    corner->targetActor = Join(300, 100);
    corner->CarryOutPlan(4, 70, nullptr, nullptr);
    EXPECT_EQ(corner->behaviourCode, 162);
    EXPECT_EQ(corner->visionMode, 10);
    // No advance is drawn in a corner.
    EXPECT_EQ(corner->combatOffset, 0);
    ASSERT_EQ(corner->reactionTimerOn, 1);
    EXPECT_GE(corner->reactionDeadline, engine->tickCounter + 3);
    EXPECT_LE(corner->reactionDeadline, engine->tickCounter + 20);

    auto* rider = Enlist(100, 300);
    rider->horse = Join(100, 310);
    rider->targetActor = Join(300, 300);
    rider->knownTargets.AddTail(rider->targetActor);
    std::fill(std::begin(rider->awareness), std::end(rider->awareness), 2);
    rider->CarryOutPlan(4, 70, nullptr, nullptr);
    ASSERT_GE(rider->states.size(), 2u);
    EXPECT_EQ(rider->states[0].behaviourCode, 169);
    EXPECT_EQ(rider->states.back().behaviourCode, 152);
    // Standing firm, the rider stays in the saddle.
    auto* firm = Enlist(100, 500);
    firm->horse = Join(100, 510);
    firm->targetActor = Join(300, 500);
    firm->combatEntryFlag = 1;
    firm->CarryOutPlan(4, 70, nullptr, nullptr);
    EXPECT_EQ(firm->states.front().behaviourCode, 152);
}

// ---------------------------------------------------------------------------------------------
// Shared object targets, turning to what is noticed, the dynamite's launch place, the fall-back
// route and the planner's pauses.

TEST_F(CombatTest, AComradesObjectTargetIsSharedUntilTheVillainsAlarmReachedThisNPC)
{
    struct Case {
        const char* name;
        uint16_t ownWord;
        uint16_t comradeWord;
        bool shared;
    };
    const Case cases[] = {
        {"nobody alarmed", 0, 0, true},
        {"only the comrade alarmed", 0, 8192, true},
        {"this NPC alarmed", 8192, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Enlist(100 + 400.0f * static_cast<float>(&c - cases), 400);
        const VCGeoPoint2D here = npc->sprite->GetPosition();
        auto* comrade = Enlist(here.x + 30, here.y);
        auto* shooter = Enlist(here.x - 30, here.y);
        comrade->behaviourCode = 152;
        comrade->targetActor = Thing(5, here.x + 60, here.y);
        comrade->alertWords[2] = c.comradeWord;
        // A player character is shared whatever the words say.
        shooter->behaviourCode = 152;
        shooter->targetActor = Join(here.x - 60, here.y);
        shooter->alertWords[2] = c.comradeWord;
        npc->alertWords[2] = c.ownWord;
        npc->RebuildSquad();
        EXPECT_EQ(npc->knownTargets.IndexOf(comrade->targetActor, true) >= 0, c.shared);
        EXPECT_GE(npc->knownTargets.IndexOf(shooter->targetActor, true), 0);
    }
}

TEST_F(CombatTest, ANoticedObjectIsTurnedToAndFacedExceptTheDynamiteAtTheGun)
{
    // Whether a turn of the NPC went to the manager.
    const auto turned = [this](MWElement* npc) {
        for (const auto& sequence : Manager().sequences)
            for (const auto& step : sequence->elements)
                if (step->command == 29 && step->actor == npc) return true;
        return false;
    };
    struct Case {
        const char* name;
        uint32_t subtype;
        int32_t behaviour;
    };
    const Case cases[] = {{"bottle", 1, 105},
                          {"cards", 4, 28},
                          {"dynamite", 6, 80},
                          {"snake", 7, 50},
                          {"machine gun", 12, 55}};
    float y = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* npc = Enlist(100, y);
        npc->state = 2;
        npc->behaviourCode = 128;
        GiveGunAnimation(*npc, true);
        // West of the NPC, which faces its default way: a turn is due.
        npc->OnObjectNoticed(Thing(c.subtype, 100 - 300, y));
        EXPECT_EQ(npc->behaviourCode, c.behaviour);
        EXPECT_TRUE(turned(npc));
        EXPECT_EQ(npc->visionMode, 11);
        y += 100;
    }
    auto* gunner = Enlist(100, y);
    GiveGunAnimation(*gunner, true);
    gunner->operatedObject = Thing(12, 110, y);
    gunner->OnObjectNoticed(Thing(6, 100 - 300, y));
    EXPECT_EQ(gunner->visionMode, 11);
    EXPECT_FALSE(turned(gunner)) << "at the gun the NPC only faces the dynamite";
}

TEST_F(CombatTest, OnlyThrownDynamiteGivesAPlaceItCameFrom)
{
    for (bool thrown : {true, false}) {
        SCOPED_TRACE(thrown);
        auto* npc = Enlist(100, 100);
        // Attribute 2 at its top: the vote to look where it came from passes.
        npc->attributes[2] = 100;
        npc->pointOfInterest.x = 77;
        MWElementObject* dynamite = nullptr;
        if (thrown) {
            auto* stick = new MWElementProjectile;
            stick->subtype = 6;
            stick->sprite->SetPosition(VCGeoPoint2D(400, 100));
            stick->sprite->motionArea = yard;
            stick->sprite->Update();
            stick->startPoint = MWVector3D(600, 150, 0);
            engine->elementList.push_back(stick);
            dynamite = stick;
        } else {
            dynamite = Thing(6, 400, 100);
        }
        npc->OnObjectNoticed(dynamite);
        EXPECT_EQ(npc->behaviourCode, 80);
        EXPECT_EQ(npc->specialPlaceFlag, thrown ? 1 : 0);
        EXPECT_FLOAT_EQ(npc->pointOfInterest.x, thrown ? 600 : 77);
        EXPECT_EQ(AI::gVote.weight, 0);
    }
}

TEST_F(CombatTest, AFallBackRouteIsCopiedAndWalkedWithoutTouchingTheSurroundsPlaces)
{
    auto* npc = Enlist(100, 100);
    npc->routePoints.AddTail(new MWLocation);
    // The surround's places: the route list only points at them.
    std::vector<MWLocation> ring(3);
    for (size_t i = 0; i < ring.size(); ++i) {
        ring[i].x = 200.0f + 50.0f * static_cast<float>(i);
        ring[i].y = 100;
        ring[i].area = yard;
    }
    auto* route = new CursorList<MWLocation*>;
    for (MWLocation& place : ring) route->AddTail(&place);
    npc->WalkFallBackRoute(route);
    ASSERT_EQ(npc->routePoints.GetCount(), 2u) << "the first place is walked to and dropped";
    EXPECT_FLOAT_EQ((*npc->routePoints.GetAt(0))->x, 250);
    EXPECT_NE(*npc->routePoints.GetAt(0), &ring[1]);
    EXPECT_EQ(npc->routeStartDelay, 1);
    EXPECT_FLOAT_EQ(npc->goToTarget.x, 200);
    EXPECT_EQ(ring[2].x, 300) << "the surround's places are left alone";
    npc->WalkFallBackRoute(nullptr);
    EXPECT_EQ(npc->routePoints.GetCount(), 2u);
}

TEST_F(CombatTest, ThePlannersWaitWithoutEnemiesIsAPauseOf10DrawnUnderTheSeed)
{
    auto* npc = Enlist(100, 100);
    auto* twin = Enlist(100, 300);
    ShellSeedRandom(99);
    npc->PlanCombat();
    ASSERT_EQ(npc->behaviourCode, 172);
    const uint32_t pause = npc->reactionDeadline - engine->tickCounter;
    const uint32_t nextDraw = ShellRand();
    ShellSeedRandom(99);
    twin->WaitReaction(10, 0);
    EXPECT_EQ(pause, twin->reactionDeadline - engine->tickCounter);
    EXPECT_EQ(nextDraw, ShellRand());
    EXPECT_EQ(pause, 3u);

    // In a corner the NPC takes its position and waits for no timer.
    auto* cornered = Enlist(100, 500);
    cornered->behaviourCode = 163;
    cornered->PlanCombat();
    EXPECT_EQ(cornered->behaviourCode, 166);
    EXPECT_EQ(cornered->reactionTimerOn, 0);
    // Its firing sequence went to the manager.
    const auto& sequences = Manager().sequences;
    EXPECT_TRUE(std::any_of(sequences.begin(), sequences.end(), [cornered](const auto& sequence) {
        return std::any_of(sequence->elements.begin(), sequence->elements.end(),
                           [cornered](const auto& step) {
                               return step->actor == cornered && step->command == 150;
                           });
    }));
}
