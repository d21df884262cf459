// The hostile shots on the shared hostile level: shots at people and objects, the shot aimed
// beside the target, the manned object's bursts and its running dry, the shots from behind a
// hot corner and in the open, and which villain in a building acts first.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "AI/MWSequenceManager.h"
#include "support/AI/HostileTestSupport.h"

using namespace hostiletest;

namespace {

class ShootingTest : public HostileFixture {
protected:
    void SetUp() override
    {
        HostileFixture::SetUp();
        // The corner's arm ends at its own place (350,150); the corner itself, where the NPC
        // steps out to look round it, lies 20 units on.
        corner->location2 = PlaceAt(370, 150);
        corner->facing = 4;
    }
    // Every step of the NPC handed over since the mark.
    std::vector<const MWSequenceElement*> Steps(const Gunman* npc) const
    {
        std::vector<const MWSequenceElement*> steps;
        const auto& sequences = engine->sequenceManager.sequences;
        for (size_t i = stepMark; i < sequences.size(); ++i)
            for (const auto& step : sequences[i]->elements)
                if (step->actor == npc) steps.push_back(step.get());
        return steps;
    }
    std::string StepLog(const Gunman* npc) const
    {
        std::string log;
        for (const MWSequenceElement* step : Steps(npc)) log += level->Describe(*step) + "\n";
        return log;
    }
    // A villain at the gun (700,300), able to operate it, in the gunner's behaviour.
    Gunman* Gunner()
    {
        Gunman* npc = Guard(690, 300);
        CanOperate(npc);
        npc->operatedObject = gun;
        npc->state = 10;
        npc->behaviourCode = 180;
        return npc;
    }
    // A villain standing in the house, entered there, with the building rank.
    Gunman* Inside(float x, uint16_t rank)
    {
        Gunman* npc = Guard(x, 260, house);
        npc->enteredSector = house;
        npc->buildingRank = rank;
        static_cast<MWSectorBuilding*>(house)->actorsInside.AddTail(npc);
        return npc;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Shots at people and objects.

TEST_F(ShootingTest, AboutOneShotInTwentyFiveMissesByTheMissPercentage)
{
    Gunman* npc = Guard(100, 100);
    PosseStandIn* member = Member(300, 100);
    npc->attitude = 4;
    Mark(npc);
    constexpr int kShots = 10000;
    for (int i = 0; i < kShots; ++i) npc->Hostile::ShootAt(member, 1);
    int beside = 0;
    std::set<int> directions;
    const std::vector<const MWSequenceElement*> steps = Steps(npc);
    ASSERT_EQ(steps.size(), static_cast<size_t>(kShots));
    for (const MWSequenceElement* step : steps) {
        EXPECT_EQ(step->command, 50);
        if (step->target == member) continue;
        ASSERT_EQ(step->target, nullptr);
        ++beside;
        // 1.2 units along one of the 16 directions, x squeezed for the isometric view.
        const float dx = (step->point.x - 300) / 0.57357645f;
        const float dy = step->point.y - 100;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 1.2f, 1e-3f);
        directions.insert(static_cast<int>(std::lround(std::atan2(dy, dx) / (M_PI / 8))) & 15);
    }
    // 400 expected; the binomial spread is about 20.
    EXPECT_GT(beside, 320);
    EXPECT_LT(beside, 480);
    EXPECT_EQ(directions.size(), 16u);

    // The first shots of the fixed seed, as a golden log.
    ShellSeedRandom(kSeed);
    Gunman* again = Guard(100, 100);
    again->attitude = 4;
    Mark(again);
    std::string first;
    int misses = 0;
    for (int i = 0; i < kShots && misses < 2; ++i) {
        again->Hostile::ShootAt(member, 1);
        const MWSequenceElement* step = Steps(again).back();
        if (step->target == nullptr) {
            ++misses;
            first += std::to_string(i) + ": " + level->Describe(*step) + "\n";
        }
    }
    // The first villain stands near and hears every sighting, drawing from the same generator.
    EXPECT_EQ(first, "20: 50 #1 a185/0 n0 f0/0 (299.513,100.849) v0 c-1 s:- r:- t:-\n"
                     "72: 50 #1 a185/0 n0 f0/0 (299.312,100) v0 c-1 s:- r:- t:-\n");

    Gunman* sure = Guard(100, 140);
    sure->attitude = 0;
    Mark(sure);
    for (int i = 0; i < 2000; ++i) sure->Hostile::ShootAt(member, 1);
    for (const MWSequenceElement* step : Steps(sure)) EXPECT_EQ(step->target, member);
}

TEST_F(ShootingTest, AShotUsesARoundAddsStressAndEasesTheTension)
{
    struct Case {
        const char* name;
        int8_t rounds;
        uint8_t tension;
        uint8_t floor;
        int8_t roundsAfter;
        uint8_t tensionAfter;
    };
    const Case cases[] = {
        {"tense", 6, 40, 20, 5, 35},
        {"eased to the floor", 3, 22, 20, 2, 20},
        {"too calm to ease", 1, 4, 1, 0, 4},
        {"raised to the floor", 0, 3, 30, -1, 30},
        {"wrapping below -128", -128, 50, 1, 127, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gunman* npc = Guard(100, 100);
        PosseStandIn* member = Member(300, 100);
        npc->attitude = 0;
        npc->rounds = c.rounds;
        npc->tension = c.tension;
        npc->attributes[5] = c.floor;
        npc->attributes[3] = 40;
        npc->stress = 10;
        npc->Hostile::ShootAt(member, 2);
        EXPECT_EQ(npc->rounds, c.roundsAfter);
        EXPECT_EQ(npc->tension, c.tensionAfter);
        // (100 - 40) × 0.05 = 3.
        EXPECT_EQ(npc->stress, 13);
        engine->posseList.RemoveAll();
    }
}

TEST_F(ShootingTest, AnObjectIsShotAtWhereItStandsOncePerShot)
{
    Gunman* npc = Guard(100, 100);
    auto* crate = new MWElementObject;
    crate->kind = MWElementKind::kObject;
    crate->sprite->SetPosition(VCGeoPoint2D(160, 120));
    crate->sprite->motionArea = yard;
    crate->sprite->Update();
    engine->elementList.push_back(crate);
    // Even a sure miss aims at the object itself.
    npc->attitude = 100;
    Mark(npc);
    npc->Hostile::ShootAt(crate, 3);
    EXPECT_EQ(StepLog(npc), "50 #1 a185/0 n0 f0/0 (160,120) v0 c-1 s:- r:- t:-\n"
                            "50 #2 a185/0 n0 f0/0 (160,120) v0 c-1 s:- r:- t:-\n"
                            "50 #3 a185/0 n0 f0/0 (160,120) v0 c-1 s:- r:- t:-\n");
    EXPECT_EQ(npc->rounds, Hostile::kRoundsAtStart - 1);

    // No shots: an empty chain is handed over all the same.
    Mark(npc);
    npc->Hostile::ShootAt(crate, 0);
    ASSERT_EQ(engine->sequenceManager.sequences.size(), stepMark + 1);
    EXPECT_TRUE(engine->sequenceManager.sequences.back()->elements.empty());
}

TEST_F(ShootingTest, NothingIsShotAtATargetThatIsGone)
{
    Gunman* npc = Guard(100, 100);
    Mark(npc);
    npc->Hostile::ShootAt(nullptr, 2);
    EXPECT_TRUE(Steps(npc).empty());
    EXPECT_EQ(npc->rounds, Hostile::kRoundsAtStart);
}

// ---------------------------------------------------------------------------------------------
// The manned object.

TEST_F(ShootingTest, AnOperatedObjectFiresThreeToFourteenShots)
{
    Gunman* npc = Gunner();
    PosseStandIn* member = Member(800, 300);
    npc->attitude = 0;
    ASSERT_TRUE(npc->IsOperatingMannedObject());
    std::set<size_t> counts;
    for (int i = 0; i < 400; ++i) {
        Mark(npc);
        npc->Hostile::ShootAt(member, 1);
        const std::vector<const MWSequenceElement*> steps = Steps(npc);
        counts.insert(steps.size());
        for (size_t k = 0; k < steps.size(); ++k) {
            EXPECT_EQ(steps[k]->command, 50);
            EXPECT_EQ(steps[k]->target, member);
            EXPECT_EQ(steps[k]->stepIndex, k + 1);
        }
    }
    EXPECT_EQ(*counts.begin(), 3u);
    EXPECT_EQ(*counts.rbegin(), 14u);
    EXPECT_EQ(counts.size(), 12u);
    // The object's shots are its own: the NPC keeps its rounds.
    EXPECT_EQ(npc->rounds, Hostile::kRoundsAtStart);

    // No more than the object holds.
    gun->quantity = 2;
    Mark(npc);
    npc->FireMannedObjectAtElement(member, 9);
    EXPECT_EQ(Steps(npc).size(), 2u);
}

TEST_F(ShootingTest, OperatingNeedsTheAnimationTheBehaviourAndTheObjectAtHand)
{
    Gunman* npc = Gunner();
    EXPECT_TRUE(npc->IsOperatingMannedObject());
    for (int32_t behaviour : {98, 139, 181, 182, 218, 223}) {
        npc->behaviourCode = behaviour;
        EXPECT_TRUE(npc->IsOperatingMannedObject()) << behaviour;
    }
    npc->behaviourCode = 152;
    EXPECT_FALSE(npc->IsOperatingMannedObject());
    npc->behaviourCode = 180;
    npc->sprite->SetPosition(VCGeoPoint2D(650, 300));
    npc->sprite->Update();
    EXPECT_FALSE(npc->IsOperatingMannedObject());
    Gunman* unskilled = Guard(695, 300);
    unskilled->operatedObject = gun;
    unskilled->behaviourCode = 180;
    EXPECT_FALSE(unskilled->IsOperatingMannedObject());
}

TEST_F(ShootingTest, AnEmptyMannedObjectIsLeftForCombatOutsideTheMountedWeaponState)
{
    PosseStandIn* member = Member(800, 300);
    gun->quantity = 0;
    Gunman* npc = Gunner();
    npc->knownTargets.AddTail(member);
    Mark(npc);
    npc->FireMannedObjectAtElement(member, 5);
    EXPECT_EQ(Joined(Effects(npc)), "state 10/167 alert 0 vision 4\n"
                                    "timer 6\n"
                                    "step 62 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n");

    Gunman* stayer = Gunner();
    stayer->state = 11;
    stayer->behaviourCode = 223;
    Mark(stayer);
    stayer->FireMannedObjectAtElement(member, 5);
    EXPECT_EQ(Joined(Effects(stayer)), "state 11/223 alert 0 vision 0\n"
                                       "step 62 #1 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n");

    // Without the animation nothing happens at all.
    Gunman* unskilled = Guard(695, 300);
    unskilled->operatedObject = gun;
    Mark(unskilled);
    unskilled->FireMannedObjectAtElement(member, 5);
    EXPECT_TRUE(Steps(unskilled).empty());
    EXPECT_EQ(unskilled->state, 2);
}

// ---------------------------------------------------------------------------------------------
// Shots from cover.

TEST_F(ShootingTest, AHotCornerFiresUpToItsRoundsAndStepsBack)
{
    struct Case {
        const char* name;
        int8_t rounds;
        int8_t roundsAfter;
        const char* log;
    };
    // Attribute 1 at 70 makes the draw 3. The member lies on the corner's right: out a
    // quarter turn (facing 4 to 0), back three steps the other way (7).
    const char* out = "23 #1 a214/0 n0 f0/0 (370,150) v0 c-1 s:- r:- t:-\n";
    const Case cases[] = {
        {"two rounds", 2, 0,
         "50 #2 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
         "50 #3 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
         "23 #4 a214/0 n0 f0/0 (350,150) v7 c-1 s:- r:- t:-\n"
         "164 #5 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"},
        {"twelve rounds count as one", 12, 0,
         "50 #2 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
         "23 #3 a214/0 n0 f0/0 (350,150) v7 c-1 s:- r:- t:-\n"
         "164 #4 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"},
        {"five rounds", 5, 2,
         "50 #2 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
         "50 #3 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
         "50 #4 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n"
         "23 #5 a214/0 n0 f0/0 (350,150) v7 c-1 s:- r:- t:-\n"
         "164 #6 a185/0 n0 f0/0 (0,0) v0 c0 s:- r:- t:-\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gunman* npc = Guard(350, 150);
        PosseStandIn* member = Member(400, 100);
        npc->combatPoint = corner;
        npc->targetActor = member;
        npc->attributes[1] = 70;
        npc->rounds = c.rounds;
        Mark(npc);
        npc->FireFromCover(PlaceAt(405, 95));
        EXPECT_EQ(StepLog(npc), std::string(out) + c.log);
        EXPECT_EQ(npc->rounds, c.roundsAfter);
        engine->posseList.RemoveAll();
    }
}

TEST_F(ShootingTest, InTheOpenOneShotTurnedAtOnce)
{
    Gunman* npc = Guard(100, 100);
    Member(100, 200);
    npc->combatPoint = hidePoint;
    npc->rounds = -128;
    Mark(npc);
    npc->FireFromCover(PlaceAt(105, 195));
    EXPECT_EQ(StepLog(npc), "50 #1 a0/0 n0 f0/0 (0,0) v0 c-1 s:- r:- t:pc0\n");
    EXPECT_EQ(npc->rounds, 127);
    const uint16_t south = static_cast<uint16_t>(VCGeoVector2D(0, 100).GetDirection16(0.57357645f));
    EXPECT_EQ(npc->sprite->direction, south);
    EXPECT_EQ(npc->sprite->targetDirection, south);

    // Nobody within 10 of the place: the place itself is fired at.
    Mark(npc);
    npc->FireFromCover(PlaceAt(300, 100));
    EXPECT_EQ(StepLog(npc), "50 #1 a185/0 n0 f0/0 (300,100) v0 c-1 s:- r:- t:-\n");
}

// ---------------------------------------------------------------------------------------------
// The order in a building.

TEST_F(ShootingTest, TheLowestRankInsideActsFirst)
{
    Gunman* first = Inside(300, 1);
    Gunman* second = Inside(320, 2);
    Gunman* fifth = Inside(340, 5);
    EXPECT_TRUE(first->IsFirstInBuilding());
    EXPECT_FALSE(second->IsFirstInBuilding());
    EXPECT_FALSE(fifth->IsFirstInBuilding());

    // One outside no longer counts.
    first->outsideFlag = 1;
    EXPECT_TRUE(first->IsFirstInBuilding());
    EXPECT_TRUE(second->IsFirstInBuilding());
    EXPECT_FALSE(fifth->IsFirstInBuilding());

    Gunman* zero = Inside(360, 0);
    EXPECT_TRUE(zero->IsFirstInBuilding());
    // Outside any building nobody is first.
    Gunman* yardGuard = Guard(100, 100);
    yardGuard->buildingRank = 0;
    EXPECT_FALSE(yardGuard->IsFirstInBuilding());
    yardGuard->outsideFlag = 1;
    EXPECT_FALSE(yardGuard->IsFirstInBuilding());
}
