// The decision vote (its result, the chance, the roll with five anchors and the random value
// between bounds, each against the project's seeded generator) and the chain of cards on the
// ground with its keys and gap choice, emptied with every world.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWElementProjectile.h"
#include "Platform/ShellRandom.h"
#include "Sound/MWSound.h"
#include "World/MWEngine.h"
#include "support/Elements/ActorTestSupport.h"

using namespace actortest;

namespace {

using AI = MWArtificialIntelligence;

// One call of AddVote with its arguments in order. Value and threshold share one scale of 0 to
// 100. A threshold of 0 makes a plain vote, which enters the weighted mean; with any other
// threshold the vote pulls the mean up or down by what its value has above the threshold.
struct Vote {
    bool inFavour;
    uint8_t value, weight, threshold;
};

void Cast(const std::vector<Vote>& votes)
{
    // The votes add up in static state of the AI until a result is read, so votes left over from
    // an earlier cast would count here too.
    for (const Vote& v : votes) AI::AddVote(v.inFavour, v.value, v.weight, v.threshold);
}

// A vote whose result is the value.
void CastResult(uint8_t value) { AI::AddVote(true, value, 1, 0); }

// Over many seeds, whether each draw succeeds exactly when the generator's next percentage is
// below the chance.
void ExpectChance(const std::function<bool()>& draw, int32_t chance)
{
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        // The same seed is set twice: the first pass takes the percentage the draw should see, the
        // second hands that same number to the draw. Without the second seeding the draw would get
        // the generator's next value, and the comparison would mean nothing.
        ShellSeedRandom(seed);
        const bool expected = ShellRand() % 100 < chance;
        ShellSeedRandom(seed);
        ASSERT_EQ(draw(), expected) << "seed " << seed << ", chance " << chance;
    }
}

class VotesTest : public ActorFixture {
protected:
    void TearDown() override
    {
        // The vote and the chain are static and outlast a test. The chain also holds plain
        // pointers to cards of the engine's list, so it is emptied before the base class takes the
        // world down.
        AI::ClearVotesAndChain();
        ActorFixture::TearDown();
    }
};

// ---------------------------------------------------------------------------------------------
// The result.

TEST_F(VotesTest, TheResultOfTheVotes)
{
    // Plain votes give a weighted mean, as in (3 x 80 + 1 x 40) / 4 = 70. That mean is then
    // counted again with the weight of the threshold votes. Where there are no plain votes, a
    // threshold vote in favour starts from 0 and one against from 100, which is also the result
    // when its value stays below the threshold.
    struct Case {
        const char* name;
        std::vector<Vote> votes;
        int32_t result;
    } cases[] = {
        {"no votes", {}, 50},
        {"threshold for, below it", {{true, 30, 5, 50}}, 0},
        {"threshold against, below it", {{false, 30, 5, 50}}, 100},
        {"threshold both ways, below", {{true, 30, 5, 50}, {false, 30, 5, 50}}, 50},
        {"80 for and 80 against", {{true, 80, 1, 0}, {false, 80, 1, 0}}, 50},
        {"weighted mean", {{true, 80, 3, 0}, {true, 40, 1, 0}}, 70},
        // (60 + 40 + 60) / 2
        {"threshold for pulls up", {{true, 60, 1, 0}, {true, 90, 1, 50}}, 80},
        // (0 + 2 x 40 + 0) / 2: without plain votes a vote in favour starts from 0
        {"threshold for alone, above it", {{true, 90, 2, 50}}, 40},
        // (0 - 40 + 100) / 1
        {"threshold against alone, above it", {{false, 90, 1, 50}}, 60},
        // (10 - 270 + 30) / 4 is below 0
        {"pulled below 0", {{true, 10, 1, 0}, {false, 100, 3, 10}}, 0},
        // 3 x 25500 wraps to 10964 in 16 bits, over a weight of 765
        {"the sum wraps at 16 bits",
         {{true, 100, 255, 0}, {true, 100, 255, 0}, {true, 100, 255, 0}},
         14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cast(c.votes);
        EXPECT_EQ(AI::VoteResult(), c.result);
        // A second read gives the 50 of an empty vote, so reading clears the sums. This also lets
        // the cases share the static state without touching each other.
        EXPECT_EQ(AI::VoteResult(), 50) << "the result ends the vote";
    }
}

TEST_F(VotesTest, WeightsThatWrapTo0In16BitsStillDivide)
{
    // 256 plain votes of weight 255 and threshold votes of weight 256 together weigh 65536.
    for (int i = 0; i < 256; ++i) AI::AddVote(true, 0, 255, 0);
    Cast({{true, 100, 255, 99}, {true, 100, 1, 99}});
    // Each of the two 16-bit weights fits by itself, 65280 and 256, and just their sum wraps. The
    // assertion makes sure the test really reaches a divisor that is 0 in 16 bits.
    ASSERT_EQ(static_cast<uint16_t>(AI::gVote.weight + AI::gVote.thresholdWeight), 0);
    EXPECT_EQ(AI::VoteResult(), 0);
}

TEST_F(VotesTest, VoteAtLeastEndsTheVote)
{
    CastResult(60);
    EXPECT_TRUE(AI::VoteAtLeast(60));
    CastResult(59);
    EXPECT_FALSE(AI::VoteAtLeast(60));
    // Were the 59 of the last vote still standing, 51 would be reached. False shows that a failed
    // comparison ends the vote as well.
    EXPECT_FALSE(AI::VoteAtLeast(51)) << "no votes: 50";
}

// ---------------------------------------------------------------------------------------------
// Chances and random values.

TEST_F(VotesTest, TheChanceLiesBetweenItsBoundsByTheVote)
{
    // The chance moves from the first bound to the second by the vote: 20 + 40 x 50 / 100 = 40.
    // The bounds may come in falling order. In the last case -750 / 100 gives -7 and so 3;
    // rounding down would give 2.
    struct Case {
        int16_t a, b;
        uint8_t vote;
        int32_t chance;
    } cases[] = {
        {20, 60, 50, 40},
        {60, 20, 50, 40},
        {0, 100, 100, 100},
        {0, 0, 100, 0},
        // 10 + (-10 x 75) / 100, truncated towards 0
        {10, 0, 75, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " to " << c.b << " at " << int{c.vote});
        ExpectChance(
            [&] {
                // The vote is cast inside the draw because each draw ends it. Cast once outside,
                // it would serve the first seed, and the other 199 would run on the default of 50.
                CastResult(c.vote);
                return AI::ChanceByVote(c.a, c.b);
            },
            c.chance);
    }
}

TEST_F(VotesTest, TheRollFollowsItsAnchors)
{
    // The anchors are the chances at votes 0, 25, 50, 75 and 100, with straight lines between
    // them. Vote 60 lies 10 of 25 past the middle: 50 + 50 x 10 / 25 = 70. Vote 10 with a first
    // anchor of 80 gives 80 - 80 x 10 / 25 = 48. Vote 100 must land on the last anchor itself.
    struct Case {
        std::array<int16_t, 5> anchors;
        uint8_t vote;
        int32_t chance;
    } cases[] = {
        {{0, 0, 50, 100, 100}, 0, 0},    {{0, 0, 50, 100, 100}, 24, 0},
        {{0, 0, 50, 100, 100}, 75, 100}, {{0, 0, 50, 100, 100}, 100, 100},
        {{0, 0, 50, 100, 100}, 60, 70},  {{0, 0, 50, 100, 100}, 30, 10},
        {{80, 0, 0, 0, 0}, 10, 48},      {{0, 0, 0, 0, 37}, 100, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vote " << int{c.vote} << ", a0 " << c.anchors[0]
                                        << ", a100 " << c.anchors[4]);
        const auto& a = c.anchors;
        ExpectChance(
            [&] {
                CastResult(c.vote);
                return AI::RollByVote(a[0], a[1], a[2], a[3], a[4]);
            },
            c.chance);
    }
}

TEST_F(VotesTest, RandomValuesByForm)
{
    // Form 0 with equal bounds draws nothing; its vote is ended all the same.
    ShellSeedRandom(7);
    const int32_t first = ShellRand();
    ShellSeedRandom(7);
    CastResult(90);
    EXPECT_EQ(AI::RandomByVote(0, 5, 5), 5);
    // The generator still yields its first value after the seed, which proves that the call took
    // none.
    EXPECT_EQ(ShellRand(), first);
    EXPECT_EQ(AI::VoteResult(), 50);

    std::set<int16_t> seen;
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        ShellSeedRandom(seed);
        // Form 0 leaves out its upper bound: 0 to 2 yields 0 and 1.
        seen.insert(AI::RandomByVote(0, 0, 2));
    }
    EXPECT_EQ(seen, (std::set<int16_t>{0, 1}));

    CastResult(30);
    // Form 3 is the voted point itself, without chance: 10 + 30 x 100 / 100 = 40.
    EXPECT_EQ(AI::RandomByVote(3, 10, 110), 40);
    CastResult(30);
    // The 0 of an unknown form lies outside the bounds of 10 and 110, so it is a fixed answer and
    // no lower bound.
    EXPECT_EQ(AI::RandomByVote(4, 10, 110), 0);
    EXPECT_EQ(AI::VoteResult(), 50) << "an unknown form ends the vote too";

    // Forms 1 and 2 scatter around the voted point, within the bounds; a value beyond a bound
    // is brought back to it.
    struct Case {
        int32_t form;
        uint8_t vote;
        // The value in the last column is one that must turn up often: the middle of the scatter,
        // or the bound on which values beyond it pile up.
        int16_t lowest, highest, often;
    } cases[] = {
        // 50 - 25 + three rolls of 0 to 15
        {1, 50, 25, 70, 47},
        // 50 - 50 + three rolls of 0 to 32
        {2, 50, 0, 96, 48},
        // 100 - 25 + up to 45, lowered to 100
        {1, 100, 75, 100, 100},
        // 0 - 50 + up to 96, raised to 0
        {2, 0, 0, 46, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "form " << c.form << ", vote " << int{c.vote});
        std::multiset<int16_t> values;
        for (uint32_t seed = 1; seed <= 2000; ++seed) {
            ShellSeedRandom(seed);
            CastResult(c.vote);
            values.insert(AI::RandomByVote(c.form, 0, 100));
        }
        // The extremes are checked as limits, not as values reached: three rolls of 0 out of 16
        // come once in 4096 tries, and there are 2000 seeds.
        EXPECT_GE(*values.begin(), c.lowest);
        EXPECT_LE(*values.rbegin(), c.highest);
        // With even rolls, 47 comes up in 192 of 4096 combinations, about 94 times in 2000 seeds,
        // and 48 in form 2 about 45 times. A floor of 20 leaves room for chance.
        EXPECT_GT(values.count(c.often), 20u);
    }
    // A range too narrow for a step draws nothing.
    ShellSeedRandom(7);
    CastResult(50);
    // The voted point is 5 x 50 / 100, cut to 2. A quarter of the range, cut to 1, comes off, and
    // no roll is added.
    EXPECT_EQ(AI::RandomByVote(1, 0, 5), 1);
    EXPECT_EQ(ShellRand(), first);
}

// ---------------------------------------------------------------------------------------------
// The chain of cards.

class ChainTest : public VotesTest {
protected:
    MWElementObject* Card(float x, float y)
    {
        auto* card = new MWElementObject;
        card->sprite->SetPosition(VCGeoPoint2D(x, y));
        // The card enters the engine's list but not the chain; a test chains it by its own call,
        // or leaves it out on purpose.
        engine->elementList.push_back(card);
        return card;
    }
    static std::vector<float> Keys()
    {
        std::vector<float> keys;
        for (uint32_t i = 0; i < AI::gProjectileChain.GetCount(); ++i)
            keys.push_back(
                static_cast<MWElementObject*>(*AI::gProjectileChain.GetAt(static_cast<int32_t>(i)))
                    ->chainKey);
        return keys;
    }
};

TEST_F(ChainTest, KeysFollowTheRouteAndNeverChange)
{
    // A card at the end gets the last key plus 10, one at the front the first key minus 10, and
    // one in a gap the mean of its neighbours, as 5 between 0 and 10. So no card already chained
    // needs a new key.
    struct Step {
        float x, y;
        float key;
        std::vector<float> keys;
    } steps[] = {
        {0, 0, 0, {0}},
        // Wherever it lies.
        {-500, 300, 10, {0, 10}},
        // Beyond the second end.
        {-800, 500, 20, {0, 10, 20}},
        // Before the first.
        {300, -200, -10, {-10, 0, 10, 20}},
        // Between the first two.
        {-250, 150, 5, {-10, 0, 5, 10, 20}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "card at " << s.x << ", " << s.y);
        MWElementObject* card = Card(s.x, s.y);
        // The flag is cleared before each step, so that it can be set by this insertion alone.
        AI::gProjectileChain.ClearChanged();
        AI::InsertIntoProjectileChain(card);
        EXPECT_EQ(card->chainKey, s.key);
        EXPECT_EQ(Keys(), s.keys);
        EXPECT_TRUE(AI::gProjectileChain.IsChanged());
    }
}

TEST_F(ChainTest, TheCheapestGapWinsAndTiesKeepTheEarlierOne)
{
    for (float x : {0.0f, 100.0f, 200.0f}) AI::InsertIntoProjectileChain(Card(x, 0));
    // The chain holds keys 0, 10 and 20 at x 0, 100 and 200. The card at (160, 30) is about 67 and
    // 50 units from the ends of the second gap, but 163 and 67 from those of the first, so it gets
    // 15.
    struct Case {
        const char* name;
        float x, y;
        float key;
    } cases[] = {
        // Equally far from both gaps: the first gap.
        {"tie", 100, 50, 5},
        {"the second gap", 160, 30, 15},
        {"after the end", 260, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The chain is built anew for each case, since the card of the case before would have
        // split a gap.
        AI::gProjectileChain.RemoveAll();
        for (float x : {0.0f, 100.0f, 200.0f}) AI::InsertIntoProjectileChain(Card(x, 0));
        MWElementObject* card = Card(c.x, c.y);
        AI::InsertIntoProjectileChain(card);
        EXPECT_EQ(card->chainKey, c.key);
        const std::vector<float> keys = Keys();
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    }
}

TEST_F(ChainTest, RemovingACardKeepsTheOthers)
{
    MWElementObject* a = Card(0, 0);
    auto* thrown = new MWElementProjectile;
    thrown->sprite->SetPosition(VCGeoPoint2D(50, 0));
    engine->elementList.push_back(thrown);
    MWElementObject* c = Card(100, 0);
    // The projectile is chained last although it lies in the middle, so its key of 5 comes from
    // its place and not from the order of insertion.
    for (MWElement* card :
         {static_cast<MWElement*>(a), static_cast<MWElement*>(c), static_cast<MWElement*>(thrown)})
        AI::InsertIntoProjectileChain(card);
    EXPECT_EQ(Keys(), (std::vector<float>{0, 5, 10}));
    AI::gProjectileChain.ClearChanged();
    // This new card lies exactly where the first one does. Removal goes by the card itself and not
    // by its position, so the chain stays as it is.
    AI::RemoveFromProjectileChain(Card(0, 0));
    EXPECT_FALSE(AI::gProjectileChain.IsChanged()) << "not chained: nothing";
    AI::RemoveFromProjectileChain(thrown);
    EXPECT_EQ(Keys(), (std::vector<float>{0, 10}));
    EXPECT_TRUE(AI::gProjectileChain.IsChanged());
    // Only objects and projectiles are chained.
    AI::InsertIntoProjectileChain(NewActor());
    AI::InsertIntoProjectileChain(nullptr);
    EXPECT_EQ(AI::gProjectileChain.GetCount(), 2u);
}

TEST_F(ChainTest, AWorldBeginsAndEndsWithNoVoteAndNoCards)
{
    // The card belongs to the test and not to the engine, so the pointer in the chain stays valid
    // while the engine is destroyed and made again.
    auto card = std::make_unique<MWElementObject>();
    const auto fill = [&] {
        AI::gProjectileChain.AddTail(card.get());
        CastResult(90);
    };
    fill();
    engine.reset();
    EXPECT_EQ(AI::gProjectileChain.GetCount(), 0u);
    EXPECT_EQ(AI::VoteResult(), 50);
    // The chain and the vote are filled again while there is no engine, so it must be the
    // construction that empties them here; the first half tests the destruction.
    fill();
    engine = std::make_unique<MWEngine>(nullptr, sound.get());
    EXPECT_EQ(AI::gProjectileChain.GetCount(), 0u);
    EXPECT_EQ(AI::VoteResult(), 50);
}

} // namespace
