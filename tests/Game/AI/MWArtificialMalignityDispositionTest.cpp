// The hostile NPC's fixed questions and its character values in the shared vote, on villains
// standing in a yard or a building hall of a level built in code, with profiles made here.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "AI/MWArtificialMalignity.h"
#include "Elements/MWCharacterProfile.h"
#include "Elements/MWElementKind.h"
#include "support/AI/TacticalLevelSupport.h"
#include "support/TestElement.h"

using namespace tacticaltest;

namespace {

using Vote = MWArtificialIntelligence::VoteAccumulator;

// All six fields are checked because a vote can leave its trace in one of them alone: a stress of
// 30 under a threshold of 40 adds no sum and no weight, just a count in forThresholdCast.
bool Empty(const Vote& v)
{
    return v.sum == 0 && v.weight == 0 && v.forThresholdCast == 0 &&
           v.againstThresholdCast == 0 && v.thresholdSum == 0 && v.thresholdWeight == 0;
}

// Votes gather in AI::gVote, which outlives a villain and a test, so it is emptied before and
// after each test. A test stands a villain with Sentry, changes the values it is about, then
// either asks a question through TestDisposition or casts a single trait vote through Cast or
// Value and reads what was added.
class DispositionTest : public TacticalFixture {
protected:
    void SetUp() override
    {
        TacticalFixture::SetUp();
        hall = level->Area("hall", MWSectorMotionArea::kKind | MWSector::kKindBuilding);
        level->Finish();
        AI::ClearVotesAndChain();
        // Traits 0 to 6 chosen so that each question's trait shows: 0 no, 1 yes, 2 no, 3 yes,
        // 4 yes, 5 no, 6 yes for questions 0 to 7 by their traits.
        profile.traits = {1, 0, 51, 50, 60, 10, 90, 0};
    }
    void TearDown() override
    {
        AI::ClearVotesAndChain();
        TacticalFixture::TearDown();
    }

    // A sober villain with the profile, trait 7 of 30, attribute 2 of 89, steady nerves (tension
    // 95), outdoors in the yard or inside the hall.
    Villain* Sentry(bool inside)
    {
        Villain* npc = Stand<Villain>(100, 100, inside ? hall : yard);
        // The villain points at the fixture's own profile and holds no copy, so a test may change
        // profile.traits after the villain stands, and two villains in one test share the change.
        npc->profile = &profile;
        npc->trait7 = 30;
        // With attribute 4 at 80, a vote against it is worth 100 - 80 = 20, too little for a yes
        // to question 15 once the tension no longer answers it.
        npc->attributes = {80, 50, 89, 50, 80, 50, 50};
        npc->tension = 95;
        // State 2 keeps question 16 a plain yes. In the table for that question the ranks can
        // refuse in states 3 and 4, while state 2 says yes even with 0 against 9.
        npc->state = 2;
        return npc;
    }
    // The accumulated vote after one trait vote; the vote is emptied again.
    static Vote Cast(MWArtificialMalignity& npc, int8_t code, uint8_t weight)
    {
        // Votes add up in the shared accumulator, so anything left from an earlier call would be
        // counted into this result.
        AI::ClearVotesAndChain();
        npc.AddTraitVote(code, weight);
        // The copy has to be taken before the clearing below, which empties the accumulator it
        // comes from.
        const Vote v = AI::gVote;
        AI::ClearVotesAndChain();
        return v;
    }
    // The value a plain trait vote added for the decision (weight 1).
    static int32_t Value(MWArtificialMalignity& npc, int8_t code)
    {
        // With a weight of 1 the weighted sum is the value itself.
        const Vote v = Cast(npc, code, 1);
        // A code that adds nothing would also give a sum of 0. The weight tells a true value of 0,
        // such as an empty suspicion list, from a vote that was not cast at all.
        EXPECT_EQ(v.weight, 1) << "code " << int{code};
        return v.sum;
    }

    MWSectorMotionArea* hall = nullptr;
    // GoogleTest builds a new fixture object for each test, so a test may rewrite the traits
    // without putting them back.
    MWCharacterProfile profile;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The questions.

TEST_F(DispositionTest, QuestionsByPlaceAndPersonalAsking)
{
    // Answers to questions 0 to 16 with exit turn 0 and no rank wait.
    using Row = std::array<bool, 17>;
    // Three of the five cases share this row: outdoors in both ways of asking, and inside when
    // asked personally. Trait 7 of 30 is behind the yes to question 8 and the no to question 10;
    // with 51 both would turn round.
    const Row character = {false, true, false, true, true, false, true, true, true,
                           true,  false, true, true, true, true, true, true};
    // Inside, asked impersonally: 8 leaves by rank, 13 stays, 15 votes without the tension
    // shortcut (attribute 4 of 80 votes against), 16 the ranks.
    const Row building = {false, false, false, false, false, false, false, false, true,
                          false, false, false, false, true, false, false, true};
    struct Case {
        const char* name;
        bool inside;
        bool active;
        bool personal;
        const Row& answers;
    } cases[] = {
        {"outdoors, impersonal", false, true, false, character},
        {"outdoors, personal", false, true, true, character},
        {"inside, personal", true, true, true, character},
        {"inside, impersonal", true, true, false, building},
        {"inactive outdoors, impersonal", false, false, false, building},
    };
    for (const Case& c : cases) {
        for (int32_t question = 0; question <= 16; ++question) {
            SCOPED_TRACE(testing::Message() << c.name << ", question " << question);
            // Each question gets a fresh villain because asking can change one: question 8 inside
            // arms a wait of 20 even when it says yes at rank 0, and a second asking would then
            // say no.
            Villain* npc = Sentry(c.inside);
            // An inactive villain answers an impersonal question as if it were inside, even out in
            // the yard, which is why the last case uses the building row.
            npc->active = c.active ? 1 : 0;
            EXPECT_EQ(npc->TestDisposition(question, c.personal), c.answers[question]);
            EXPECT_TRUE(Empty(AI::gVote)) << "a question leaves no vote behind";
        }
    }
}

TEST_F(DispositionTest, DrinkAboveFiftyAnswersOnlyThreeFourAndTen)
{
    // 50 and 51 stand on either side of the limit: at 50 the villain must still answer like the
    // sober one.
    for (uint8_t alcohol : {50, 51, 100}) {
        for (int32_t question = 0; question <= 16; ++question) {
            SCOPED_TRACE(testing::Message() << "alcohol " << int{alcohol} << ", question "
                                            << question);
            Villain* npc = Sentry(false);
            // Trait 0 says no and trait 3 yes: only the drink can turn the answers round.
            profile.traits[0] = 0;
            profile.traits[3] = 90;
            npc->bloodAlcohol = alcohol;
            Villain* sober = Sentry(false);
            // Question 16 stays out of reach of the drink, so its expected answer comes from the
            // sober villain at any level. Question 10 shows the turn to yes: trait 7 of 30 gives a
            // sober no, while 51 of alcohol gives a yes.
            const bool expected = alcohol > 50 && question < 16
                                      ? question == 3 || question == 4 || question == 10
                                      : sober->TestDisposition(question, true);
            EXPECT_EQ(npc->TestDisposition(question, true), expected);
        }
    }
}

// Inside, an impersonal question 8 does more than answer. With no wait running it lowers the rank
// by one and arms a wait of 20; at rank 0 it says yes and arms the wait again. While a wait runs
// it says no and changes neither value.
TEST_F(DispositionTest, InsideTheBuildingRankCountsDownOncePerWait)
{
    Villain* npc = Sentry(true);
    npc->buildingRank = 2;
    struct Step {
        uint16_t waitBefore;
        bool answer;
        // This is the expected buildingRank once the question has been asked.
        uint16_t exitTurnAfter;
        uint16_t waitAfter;
    } steps[] = {
        {0, false, 1, 20},  // the rank drops
        {20, false, 1, 20}, // the wait holds it
        {1, false, 1, 1},   // until it has run out
        {0, false, 0, 20},  // the last drop
        {0, true, 0, 20},   // the lowest rank leaves
        {5, false, 0, 5},   // but not during a wait
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "wait " << s.waitBefore);
        // The wait is set anew by each row, since asking does not count it down, but the rank
        // carries over from row to row. Starting from 2 it reads 1, 1, 1, 0, 0, 0 after the six
        // askings.
        npc->rankWait = s.waitBefore;
        EXPECT_EQ(npc->TestDisposition(8, false), s.answer);
        EXPECT_EQ(npc->buildingRank, s.exitTurnAfter);
        EXPECT_EQ(npc->rankWait, s.waitAfter);
    }
    // Outdoors the question is one of character, and the rank is left alone.
    Villain* outside = Sentry(false);
    outside->buildingRank = 3;
    EXPECT_TRUE(outside->TestDisposition(8, false));
    // One above the limit: outdoors question 8 follows trait 7, with 30 a yes and 51 a no.
    outside->trait7 = 51;
    EXPECT_FALSE(outside->TestDisposition(8, false));
    EXPECT_EQ(outside->buildingRank, 3);
    EXPECT_EQ(outside->rankWait, 0);
}

// Question 10 needs trait 7 above 50 and a start outside a building, and in each row question 13
// gives the opposite answer. Questions 11 and 12 share one column. They need trait 7 of 50 or
// less, and a projectile as target with attribute 2 at 20 turns them to no.
TEST_F(DispositionTest, TraitSevenAndTheStartBuildingDecideCallingAndTheObjectQuestions)
{
    TestElement object;
    object.kind = MWElementKind::kObject;
    TestElement projectile;
    projectile.kind = MWElementKind::kProjectile;
    // A person as target is the counterpart to the object and the projectile: attribute 2 of 90
    // leaves questions 11 and 12 at yes when the target is a comrade.
    Villain* comrade = Sentry(false);
    struct Case {
        uint8_t trait7;
        uint8_t startedInside;
        MWElement* target;
        uint8_t attribute2;
        bool q10, q11, q13;
    } cases[] = {
        {50, 0, nullptr, 10, false, true, true},
        {51, 0, nullptr, 10, true, false, false},
        {51, 1, nullptr, 10, false, false, true},
        {50, 0, &object, 19, false, true, true},
        {50, 0, &projectile, 20, false, false, true},
        {51, 0, &object, 10, true, false, false},
        {50, 0, comrade, 90, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "trait 7 " << int{c.trait7} << ", started inside "
                                        << int{c.startedInside} << ", attribute 2 "
                                        << int{c.attribute2});
        Villain* npc = Sentry(false);
        npc->trait7 = c.trait7;
        npc->inBuildingStart = c.startedInside;
        npc->targetActor = c.target;
        npc->attributes[2] = c.attribute2;
        EXPECT_EQ(npc->TestDisposition(10, true), c.q10);
        EXPECT_EQ(npc->TestDisposition(11, true), c.q11);
        EXPECT_EQ(npc->TestDisposition(12, true), c.q11);
        EXPECT_EQ(npc->TestDisposition(13, true), c.q13);
        // Question 14 looks at trait 7 alone. In the third row, with 51 and a start inside, it
        // says no although question 13 says yes.
        EXPECT_EQ(npc->TestDisposition(14, true), c.trait7 <= 50);
    }
}

TEST_F(DispositionTest, QuestionsBeyondSixteenAreQuestionTenAskedImpersonally)
{
    struct Case {
        bool inside;
        uint8_t trait7;
        uint8_t startedInside;
        uint8_t alcohol;
    } cases[] = {
        {false, 51, 0, 0}, {false, 51, 1, 0}, {false, 30, 0, 0},
        {true, 51, 0, 0},  {true, 51, 0, 60}, {false, 30, 0, 51},
    };
    for (const Case& c : cases) {
        // 17 is the first number past the table, 40 lies far beyond it, and -1 shows that a
        // negative number takes the same way.
        for (int32_t question : {17, 40, -1}) {
            for (bool personal : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "question " << question << (c.inside ? " inside" : " outdoors")
                             << ", trait 7 " << int{c.trait7} << ", alcohol " << int{c.alcohol});
                Villain* npc = Sentry(c.inside);
                npc->trait7 = c.trait7;
                npc->inBuildingStart = c.startedInside;
                npc->bloodAlcohol = c.alcohol;
                // The right side stays impersonal while the left side takes both values, so the
                // test also shows that a number out of range loses its personal asking.
                EXPECT_EQ(npc->TestDisposition(question, personal),
                          npc->TestDisposition(10, false));
            }
        }
    }
    // The answers differ, so the question is not simply no.
    Villain* caller = Sentry(false);
    caller->trait7 = 51;
    EXPECT_TRUE(caller->TestDisposition(17, false));
    Villain* inside = Sentry(true);
    inside->trait7 = 51;
    // The same villain says yes to question 10 when asked personally, so the no on the next line
    // comes from the dropped personal asking and not from its traits.
    EXPECT_TRUE(inside->TestDisposition(10, true));
    EXPECT_FALSE(inside->TestDisposition(17, true)) << "inside, impersonal";
}

TEST_F(DispositionTest, NerveQuestionVotesUnlessTheTensionIsNinety)
{
    // The votes: the stress over attribute 3 and attribute 4, both against.
    struct Case {
        uint8_t tension;
        uint8_t attribute4;
        uint8_t stress;
        uint8_t attribute3;
        bool outdoors; // asked personally
        bool inside;   // asked impersonally: the tension does not count
    } cases[] = {
        {90, 100, 100, 0, true, false}, // the tension alone; the vote is 0
        {95, 40, 10, 50, true, true},   // 100 - 40, the stress below its threshold
        {89, 40, 10, 50, true, true},
        {89, 60, 10, 50, false, false}, // 40
        {89, 50, 0, 0, true, true},     // a plain stress vote: (100 + 50) / 2
        {89, 40, 90, 10, false, false}, // (60 - 80 + 60) / 2
    };
    // Down the rows the votes work out at 0, 60, 60, 40, 75 and 20; 60 and 75 give a yes, 40 and
    // less a no. The first row alone separates the two places: its vote of 0 says no inside, while
    // outdoors a tension of 90 is enough by itself.
    for (const Case& c : cases) {
        for (bool inside : {false, true}) {
            SCOPED_TRACE(testing::Message() << "tension " << int{c.tension} << ", attribute 4 "
                                            << int{c.attribute4} << ", stress "
                                            << int{c.stress} << (inside ? " inside" : ""));
            Villain* npc = Sentry(inside);
            npc->tension = c.tension;
            npc->attributes[4] = c.attribute4;
            npc->attributes[3] = c.attribute3;
            npc->stress = c.stress;
            EXPECT_EQ(npc->TestDisposition(15, !inside), inside ? c.inside : c.outdoors);
            EXPECT_TRUE(Empty(AI::gVote)) << "the votes added are the votes used";
        }
    }
}

// In states 3 and 4 the incoming rank must at least equal the engaged one, so 5 against 5 passes
// and 4 against 5 does not. In the other states tried, 1, 2 and 10, even 0 against 9 is a yes.
TEST_F(DispositionTest, SixteenAsksWhetherTheRankLetsTheNPCBeTakenOff)
{
    struct Case {
        int32_t state;
        uint16_t incoming;
        uint16_t engaged;
        bool answer;
    } cases[] = {
        {3, 4, 5, false}, {4, 4, 5, false}, {3, 5, 5, true}, {4, 6, 5, true},
        {2, 0, 9, true},  {10, 0, 9, true}, {1, 0, 9, true},
    };
    for (const Case& c : cases) {
        for (bool inside : {false, true}) {
            // Place and drink are varied to show that they have no say here, unlike in the lower
            // questions.
            for (uint8_t alcohol : {0, 90}) {
                SCOPED_TRACE(testing::Message() << "state " << c.state << ", " << c.incoming
                                                << " against " << c.engaged);
                Villain* npc = Sentry(inside);
                npc->bloodAlcohol = alcohol;
                npc->state = c.state;
                npc->stimulusClass = c.incoming;
                npc->currentPriority = c.engaged;
                EXPECT_EQ(npc->TestDisposition(16, false), c.answer);
                EXPECT_EQ(npc->currentPriority, c.engaged) << "asking takes no rank";
            }
        }
    }
}

TEST_F(DispositionTest, WithoutAProfileTheTraitsSayNo)
{
    // A profile id the catalogue lacked leaves no profile.
    profile.traits = {100, 100, 100, 100, 100, 100, 100, 100};
    Villain* npc = Sentry(false);
    // Traits of 100 would give question 0 a yes, as the end of the test shows by putting the
    // profile back, so the no answers come from the missing profile and not from low traits.
    npc->profile = nullptr;
    for (int32_t question : {0, 1, 2, 3, 5, 6, 7}) {
        SCOPED_TRACE(question);
        EXPECT_FALSE(npc->TestDisposition(question, true));
    }
    EXPECT_TRUE(npc->TestDisposition(4, true)) << "the attributes are the NPC's own";
    npc->profile = &profile;
    EXPECT_TRUE(npc->TestDisposition(0, true));
}

// ---------------------------------------------------------------------------------------------
// The trait votes.

TEST_F(DispositionTest, EachMagnitudePicksItsValue)
{
    Villain* npc = Sentry(false);
    // Each source holds a different number, so a magnitude that read the wrong one would show. The
    // suspicion entries below add up to 36, the value expected for magnitude 30.
    npc->attributes = {80, 21, 12, 33, 44, 55, 66};
    npc->tension = 77;
    npc->bloodAlcohol = 88;
    npc->suspicion = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        int8_t magnitude;
        int32_t value;
    } cases[] = {
        {10, 12}, {20, 21}, {30, 36}, {40, 66}, {60, 44}, {61, 33}, {70, 77}, {80, 88}, {82, 88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.magnitude});
        const Vote in = Cast(*npc, c.magnitude, 3);
        EXPECT_EQ(in.sum, c.value * 3);
        EXPECT_EQ(in.weight, 3);
        // For magnitude 10 the value is attribute 2, which is 12: in favour with weight 3 it adds
        // 36, against with weight 2 it adds (100 - 12) * 2 = 176.
        const Vote against = Cast(*npc, static_cast<int8_t>(-c.magnitude), 2);
        EXPECT_EQ(against.sum, (100 - c.value) * 2) << "against counts the rest of 100";
        EXPECT_EQ(against.weight, 2);
    }
    // These are mostly neighbours of codes in use. 50, 81 and 100 are missing because they do add
    // votes and have tests of their own. The magnitude of -128 does not fit in an int8_t.
    for (int8_t other : {0, 1, 11, 50 + 1, 83, 90, 99, 101, 127, -128}) {
        SCOPED_TRACE(int{other});
        EXPECT_TRUE(Empty(Cast(*npc, other, 1))) << "any other magnitude adds nothing";
    }
}

// The rows reach the cap exactly with 100, pass it by one with 101, and go far beyond it with 8 *
// 255 = 2040, a sum that would wrap if it were kept in a byte.
TEST_F(DispositionTest, SuspicionSumIsCappedAtAHundred)
{
    Villain* npc = Sentry(false);
    struct Case {
        std::array<uint8_t, 8> suspicion;
        int32_t value;
    } cases[] = {
        {{}, 0},
        {{20, 20, 20, 20, 20, 0, 0, 0}, 100},
        {{20, 20, 20, 20, 20, 1, 0, 0}, 100},
        {{255, 255, 255, 255, 255, 255, 255, 255}, 100},
    };
    for (const Case& c : cases) {
        npc->suspicion = c.suspicion;
        EXPECT_EQ(Value(*npc, 30), c.value);
    }
}

TEST_F(DispositionTest, StressVotesOnlyItsExcessOverAttributeThree)
{
    Villain* npc = Sentry(false);
    npc->stress = 70;
    npc->attributes[3] = 40;
    // The excess is 70 - 40 = 30, doubled by the weight to 60. It goes into the threshold fields
    // and leaves the plain weight at 0.
    const Vote above = Cast(*npc, 50, 2);
    EXPECT_EQ(above.thresholdSum, 60);
    EXPECT_EQ(above.thresholdWeight, 2);
    EXPECT_EQ(above.forThresholdCast, 1);
    EXPECT_EQ(above.weight, 0);
    const Vote against = Cast(*npc, -50, 1);
    // Against, the excess itself is negated. It is not taken from 100 as the other magnitudes are.
    EXPECT_EQ(against.thresholdSum, -30);
    EXPECT_EQ(against.againstThresholdCast, 1);
    npc->stress = 30;
    const Vote below = Cast(*npc, 50, 1);
    EXPECT_EQ(below.thresholdWeight, 0) << "below its threshold only the casting counts";
    EXPECT_EQ(below.forThresholdCast, 1);
}

// From 1 to 19 each point of alcohol is worth 5, so 19 gives 95. A sober villain and one at 20 or
// more both give a neutral 50, which makes 19 to 20 a drop and not a step up.
TEST_F(DispositionTest, LightDrinkScalesTheFirstTwentyToAHundred)
{
    Villain* npc = Sentry(false);
    struct Case {
        uint8_t alcohol;
        int32_t value;
    } cases[] = {{0, 50}, {1, 5}, {5, 25}, {10, 50}, {19, 95}, {20, 50}, {100, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.alcohol});
        npc->bloodAlcohol = c.alcohol;
        EXPECT_EQ(Value(*npc, 81), c.value);
    }
}

TEST_F(DispositionTest, HealthVoteIsAPercentageOfAttributeZeroAtMostAHundred)
{
    Villain* npc = Sentry(false);
    struct Case {
        const char* name;
        // 40 of 80 gives 50 percent, and 120 of 80 would give 150 and is capped. From 100 upwards
        // no percentage is taken: 60 with a maximum of 150 stays 60. A maximum of 0 counts as 1,
        // which avoids a division by zero, and a health of 5 then ends at the cap.
        uint8_t maximum;
        int16_t health;
        int32_t value;
    } cases[] = {
        {"half", 80, 40, 50},
        {"full", 80, 80, 100},
        {"above full health", 80, 120, 100},
        {"a maximum of 100 or more counts the health itself", 150, 60, 60},
        {"and caps it", 150, 120, 100},
        {"maximum 0 as 1", 0, 5, 100},
        {"nothing of nothing", 0, 0, 0},
        {"negative health", 80, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        npc->attributes[0] = c.maximum;
        npc->health = c.health;
        EXPECT_EQ(Value(*npc, 100), c.value);
    }
}
