// The damage of a hit under a fixed seed: lethal and out-of-range distances, the night, the
// table interpolation by band, blows, a profile without range, the draw order and the spread of
// many rolls.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Elements/MWFirearm.h"
#include "Platform/ShellRandom.h"
#include "Sound/MWSound.h"
#include "World/MWEngine.h"

namespace {

// Highest, mean and lowest damage at each distance point, all distinct.
std::unique_ptr<MWFirearm> Profile(int32_t range, int16_t lethalPercent)
{
    auto profile = std::make_unique<MWFirearm>();
    profile->range = range;
    profile->lethalPercent = lethalPercent;
    profile->maxDamage = {90, 70, 50, 30, 20};
    profile->meanDamage = {30, 25, 20, 15, 10};
    profile->minDamage = {10, 8, 6, 4, 2};
    return profile;
}

// A profile whose three tables are equal, so that a roll gives the interpolated value itself.
std::unique_ptr<MWFirearm> FlatProfile(std::array<uint16_t, 5> table)
{
    auto profile = Profile(100, 0);
    profile->maxDamage = profile->meanDamage = profile->minDamage = table;
    return profile;
}

// True when the generator is where a fresh seed leaves it: the roll drew nothing.
bool DrewNothing(uint32_t seed)
{
    const int32_t next = ShellRand();
    ShellSeedRandom(seed);
    const bool fresh = next == ShellRand();
    ShellSeedRandom(seed);
    return fresh;
}

class FirearmTest : public ::testing::Test {
protected:
    void SetUp() override { ShellSeedRandom(kSeed); }
    void Night()
    {
        engine = std::make_unique<MWEngine>(nullptr, &sound);
        engine->maskFlag = 1;
    }

    static constexpr uint32_t kSeed = 4711;
    MWSound sound;
    std::unique_ptr<MWEngine> engine;
};

TEST_F(FirearmTest, ConstructionValues)
{
    const MWFirearm profile;
    EXPECT_EQ(profile.range, 100);
    EXPECT_EQ(profile.lethalPercent, 10);
    EXPECT_EQ(profile.roundsPerLoad, 6);
    EXPECT_EQ(profile.pelletsPerShot, 1);
    EXPECT_EQ(profile.spreadFactor, 0);
    EXPECT_EQ(profile.id, 0);
    EXPECT_EQ(profile.dealsBlows, 0);
    EXPECT_EQ(profile.GetShotLoad(), 0);
    EXPECT_EQ(profile.GetLoadThreshold(), 0);
}

TEST_F(FirearmTest, LoadRecoveryIsNegatedAndTrailWeaponsAreTheFortyTwoPair)
{
    MWFirearm profile;
    profile.loadRecovery = 7;
    EXPECT_EQ(profile.GetLoadRecovery(), -7);
    profile.loadRecovery = -32768;
    EXPECT_EQ(profile.GetLoadRecovery(), -32768);

    EXPECT_FALSE(profile.IsCode42Pair());
    profile.maxDamage[0] = 42;
    EXPECT_FALSE(profile.IsCode42Pair());
    profile.minDamage[4] = 42;
    EXPECT_TRUE(profile.IsCode42Pair());
}

TEST_F(FirearmTest, LethalBelowTheLethalShareRolledUpToTheRangeNothingBeyond)
{
    auto profile = Profile(200, 10);
    for (int32_t distance = 0; distance < 20; ++distance) {
        EXPECT_EQ(profile->RollDamage(200, distance), MWFirearm::kLethalDamage) << distance;
        EXPECT_TRUE(DrewNothing(kSeed)) << distance;
    }
    for (int32_t distance = 20; distance <= 200; ++distance) {
        const uint16_t damage = profile->RollDamage(200, distance);
        EXPECT_GE(damage, 2) << distance;
        EXPECT_LE(damage, 90) << distance;
    }
    ShellSeedRandom(kSeed);
    EXPECT_EQ(profile->RollDamage(200, 201), 0);
    EXPECT_TRUE(DrewNothing(kSeed));
}

TEST_F(FirearmTest, AtNightTheDistanceCountsTwice)
{
    Night();
    auto profile = Profile(200, 10);
    EXPECT_EQ(profile->RollDamage(200, 9), MWFirearm::kLethalDamage);
    for (int32_t distance : {10, 55, 100}) {
        const uint16_t damage = profile->RollDamage(200, distance);
        EXPECT_NE(damage, MWFirearm::kLethalDamage) << distance;
        EXPECT_NE(damage, 0) << distance;
    }
    EXPECT_EQ(profile->RollDamage(200, 101), 0);
}

// Distance = percent on a range of 100; the interpolation steps by 0.01 of the table step per
// percent inside a band and jumps to the next point where the next band begins.
TEST_F(FirearmTest, TablesAreInterpolatedByBand)
{
    const auto profile = FlatProfile({100, 200, 40, 60, 160});
    struct Case {
        int32_t percent;
        uint16_t damage;
    };
    const Case cases[] = {
        {0, 100}, {24, 124}, {25, 200}, {49, 161}, {50, 40}, {75, 60}, {99, 84}, {100, 85},
    };
    for (const Case& c : cases)
        EXPECT_EQ(profile->RollDamage(100, c.percent), c.damage) << c.percent;
}

TEST_F(FirearmTest, EqualTablesGiveTheValueOrOne)
{
    EXPECT_EQ(FlatProfile({7, 7, 7, 7, 7})->RollDamage(100, 60), 7);
    EXPECT_EQ(FlatProfile({0, 0, 0, 0, 0})->RollDamage(100, 60), 1);
}

TEST_F(FirearmTest, BlowsNeverDraw)
{
    Night();
    auto profile = Profile(200, 10);
    profile->dealsBlows = 1;
    for (int32_t distance : {0, 100, 5000}) {
        EXPECT_EQ(profile->RollDamage(200, distance), 64870);
        EXPECT_TRUE(DrewNothing(kSeed));
    }
}

TEST_F(FirearmTest, WithoutRangeOnlyTheMuzzleRolls)
{
    const auto profile = FlatProfile({33, 0, 0, 0, 0});
    struct Case {
        int32_t range;
        int32_t distance;
        uint16_t damage;
    };
    const Case cases[] = {{0, 0, 33}, {0, 1, 0}, {-5, 0, 33}, {-5, -5, 0}, {-5, 3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(profile->RollDamage(c.range, c.distance), c.damage)
            << c.range << " " << c.distance;
}

// The draws of steps 8 and 9 in their order: a change of order or of scaling moves these.
TEST_F(FirearmTest, GoldenRollsPinTheDrawOrder)
{
    auto profile = Profile(200, 5);
    std::vector<uint16_t> rolls;
    for (int32_t i = 0; i < 20; ++i) rolls.push_back(profile->RollDamage(200, 10 + i * 9));
    const std::vector<uint16_t> golden = {30, 26, 11, 51, 22, 38, 11, 54, 23, 41,
                                          7,  8,  38, 45, 5,  17, 7,  24, 9,  27};
    EXPECT_EQ(rolls, golden);
}

TEST_F(FirearmTest, ManyRollsStayInsideTheTablesAroundTheMean)
{
    auto profile = Profile(200, 0);
    constexpr int kRolls = 10000;
    double sum = 0;
    for (int i = 0; i < kRolls; ++i) {
        const uint16_t damage = profile->RollDamage(200, 0);
        ASSERT_GE(damage, 10);
        ASSERT_LE(damage, 90);
        sum += damage;
    }
    EXPECT_NEAR(sum / kRolls, 30.0, 1.0);
}

} // namespace
