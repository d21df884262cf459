// The behaviour's alert state: its five words by old and new state, the level's two maxima with
// their recomputation, the alarm raiser and the music that follows the villains, and the fitting
// of the countdown words.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Sound/MWSound.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"

using namespace actortest;

namespace {

using AI = MWArtificialIntelligence;
using Civilian = RecordingNPC<>;
using Villain = RecordingNPC<MWElementActorNPCVillain>;
using Words = std::array<uint16_t, 5>;

class BehaviourAlertTest : public ActorFixture {
protected:
    void SetUp() override
    {
        ActorFixture::SetUp();
        AI::gAlertMaximumAll = 0;
        AI::gAlertMaximumVillains = 0;
    }
    void TearDown() override
    {
        AI::gAlertMaximumAll = 0;
        AI::gAlertMaximumVillains = 0;
        ActorFixture::TearDown();
    }
    static Words WordsOf(const AI& behaviour)
    {
        return {behaviour.alertWords[0], behaviour.alertWords[1], behaviour.alertWords[2],
                behaviour.alertWords[3], behaviour.alertWords[4]};
    }
    // The music's pressure towards each mode (quiet, alert, fight): a request raises its mode's
    // counter, forcing a mode leaves it alone at 128 with the others at 0. Tests preset the
    // counters so that either shows.
    using Counters = std::array<uint32_t, 3>;
    Counters Music() const
    {
        return {sound->musicCounters[0], sound->musicCounters[1], sound->musicCounters[2]};
    }
    void PresetMusic()
    {
        sound->musicCounters[0] = 10;
        sound->musicCounters[1] = 20;
        sound->musicCounters[2] = 30;
    }
};

TEST_F(BehaviourAlertTest, TheWordsFollowTheOldAndTheNewState)
{
    const Words before = {100, 2000, 300, 1500, 500};
    struct Case {
        int32_t from;
        int32_t to;
        Words after;
        Words start = {100, 2000, 300, 1500, 500};
    } cases[] = {
        // The same state, and states above 5, leave the words.
        {0, 0, before},
        {1, 1, before},
        {2, 7, before},
        {1, 0, {8191, 0, 300, 0, 500}},
        {0, 1, {8192, 0, 300, 0, 0}},
        {2, 1, {8192, 8191, 300, 0, 0}},
        {5, 1, {8192, 6691, 300, 1499, 0}},
        {3, 1, {8192, 2000, 300, 1500, 500}},
        {4, 1, {8192, 2000, 300, 1500, 500}},
        {0, 2, {8192, 8192, 300, 0, 0}},
        {5, 2, {8192, 8192, 300, 0, 0}},
        {0, 3, {8192, 0, 300, 0, 0}},
        {1, 3, {8192, 8191, 300, 0, 0}},
        {1, 4, before},
        {1, 5, {8192, 2000, 300, 6191, 0}},
        // From 5 with a full or an empty fourth word: no word wraps past empty.
        {5, 1, {8192, 0, 300, 8191, 0}, {100, 2000, 300, 8192, 500}},
        {5, 1, {8192, 8191, 300, 0, 0}, {100, 2000, 300, 0, 500}},
        {4, 5, {8192, 8192, 300, 0, 0}, {100, 8192, 300, 1500, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        auto* npc = NewActor<Civilian>();
        npc->alertState = c.from;
        for (size_t i = 0; i < 5; ++i) npc->alertWords[i] = c.start[i];
        npc->composure = 0;
        npc->SetAlertState(c.to, false);
        EXPECT_EQ(WordsOf(*npc), c.after);
        EXPECT_EQ(npc->alertState, c.to);
        EXPECT_EQ(npc->vision.alertCopy, static_cast<uint32_t>(c.to));
        // Calm again restores the NPC's composure.
        EXPECT_EQ(npc->composure != 0, c.to == 0 && c.from != 0);
    }
}

TEST_F(BehaviourAlertTest, SettingTheSameStateTwiceKeepsTheFirstWords)
{
    auto* npc = NewActor<Civilian>();
    npc->SetAlertState(1, false);
    const Words first = WordsOf(*npc);
    // The perception advances the words in between.
    npc->alertWords[1] = 4000;
    npc->alertWords[3] = 700;
    npc->SetAlertState(1, false);
    EXPECT_EQ(WordsOf(*npc), (Words{first[0], 4000, first[2], 700, first[4]}));
}

TEST_F(BehaviourAlertTest, ACivilianRaisesTheVillainsMaximumAndLoweringItLooksAtVillainsOnly)
{
    auto* villain = NewActor<Villain>();
    auto* civilian = NewActor<Civilian>();
    auto* other = NewActor<Civilian>();
    villain->SetAlertState(1, false);
    ASSERT_EQ(AI::gAlertMaximumVillains, 1);
    PresetMusic();

    civilian->SetAlertState(2, false);
    EXPECT_EQ(AI::gAlertMaximumVillains, 2);
    EXPECT_EQ(AI::gAlertMaximumAll, 2);
    EXPECT_EQ(Music(), (Counters{10, 20, 158})) << "the fight music is asked for";

    // Another civilian alarmed as well does not count for the villains' recomputation.
    PresetMusic();
    other->SetAlertState(2, false);
    EXPECT_EQ(Music(), (Counters{10, 20, 30})) << "the maximum stays: nothing asked";
    civilian->SetAlertState(0, true);
    EXPECT_EQ(AI::gAlertMaximumVillains, 1);
    EXPECT_EQ(AI::gAlertMaximumAll, 2);
    EXPECT_EQ(Music(), (Counters{10, 148, 30})) << "asked, not forced";

    PresetMusic();
    other->SetAlertState(3, false);
    EXPECT_EQ(AI::gAlertMaximumAll, 1);
    EXPECT_EQ(Music(), (Counters{10, 20, 30}));

    // The last villain calming down at once switches the music to quiet at once; without at
    // once the quiet music is only asked for.
    villain->SetAlertState(0, true);
    EXPECT_EQ(AI::gAlertMaximumVillains, 0);
    EXPECT_EQ(AI::gAlertMaximumAll, 1);
    EXPECT_EQ(Music(), (Counters{128, 0, 0})) << "forced";
    villain->SetAlertState(3, false);
    PresetMusic();
    villain->SetAlertState(4, false);
    EXPECT_EQ(Music(), (Counters{138, 20, 30}));
}

TEST_F(BehaviourAlertTest, OnlyAnAttitudeAboveOneRaisesTheAlarm)
{
    for (int32_t attitude : {0, 1, 2, 4}) {
        SCOPED_TRACE(attitude);
        AI::gAlertMaximumAll = 0;
        engine->alarmRaiser = nullptr;
        auto* npc = NewActor<Civilian>();
        npc->attitude = attitude;
        npc->SetAlertState(3, false);
        EXPECT_EQ(engine->alarmRaiser, attitude > 1 ? npc : nullptr);
    }
    // Only raising the level-wide maximum does.
    auto* raiser = NewActor<Villain>();
    raiser->attitude = 2;
    raiser->SetAlertState(2, false);
    auto* second = NewActor<Villain>();
    second->attitude = 4;
    second->SetAlertState(2, false);
    EXPECT_EQ(engine->alarmRaiser, raiser);
}

TEST_F(BehaviourAlertTest, TheFourthCountdownIsFittedToTheSecond)
{
    struct Case {
        int32_t alert;
        uint16_t second, fourth;
        uint16_t fourthAfter;
    } cases[] = {
        {1, 5000, 4000, 3191},
        {5, 5000, 4000, 3192},
        {1, 5000, 3000, 3000},
        {5, 5000, 3192, 3192},
        {0, 5000, 4000, 4000},
        {2, 9000, 9000, 9000},
        // A second word past the scale leaves the fourth empty rather than wrapped.
        {1, 9000, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alert << ": " << c.second << ", " << c.fourth);
        auto* npc = NewActor<Civilian>();
        npc->alertState = c.alert;
        npc->SetAlertCountdowns(c.second, c.fourth);
        EXPECT_EQ(npc->alertWords[1], c.second);
        EXPECT_EQ(npc->alertWords[3], c.fourthAfter);
    }
}

} // namespace
