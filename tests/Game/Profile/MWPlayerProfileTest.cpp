// One player profile: its file prefix, campaign progress, the two names that open every
// mission, the play-time clock and the files it removes when deleted.
#include "Profile/MWPlayerProfile.h"

#include "Profile/MWCampaign.h"
#include "support/Profile/ProfileTestSupport.h"

#include <gtest/gtest.h>

namespace {

using PlayerProfileTest = ProfileFolder;

TEST_F(PlayerProfileTest, NewProfileAndFilePrefix)
{
    MWPlayerProfile plain;
    EXPECT_EQ(plain.number, 0u);
    EXPECT_TRUE(plain.name.empty());
    EXPECT_EQ(plain.GetFilePrefix(), Pref("Profile_00_"));

    // Taken as it is: no name check on construction.
    MWPlayerProfile named(123, u"mild fogs");
    EXPECT_EQ(named.name, u"mild fogs");
    EXPECT_EQ(named.highestMission, 0u);
    EXPECT_EQ(named.GetFilePrefix(), Pref("Profile_123_"));
    EXPECT_EQ(MWPlayerProfile(3, u"").GetFilePrefix(), Pref("Profile_03_"));
    EXPECT_EQ(named.soundConfig.GetChatterLevel(), 9);
    EXPECT_EQ(named.graphicConfig.optionByte3, 1);
    EXPECT_FALSE(named.playClockRunning);
}

TEST_F(PlayerProfileTest, CampaignProgress)
{
    const struct {
        uint32_t current, highest, nextCurrent, nextHighest;
    } advances[] = {{3, 5, 4, 5}, {5, 5, 6, 6}, {0, 0, 1, 1}};
    for (const auto& c : advances) {
        MWPlayerProfile profile;
        profile.currentMission = c.current;
        profile.highestMission = c.highest;
        profile.AdvanceMission();
        EXPECT_EQ(profile.currentMission, c.nextCurrent) << c.current << "/" << c.highest;
        EXPECT_EQ(profile.highestMission, c.nextHighest) << c.current << "/" << c.highest;
    }

    MWPlayerProfile chosen;
    chosen.highestMission = 2;
    chosen.SetCurrentMission(7);
    EXPECT_EQ(chosen.currentMission, 7u);
    EXPECT_EQ(chosen.highestMission, 2u);
    chosen.SetCurrentMission(0);
    EXPECT_EQ(chosen.highestMission, 2u);
}

TEST_F(PlayerProfileTest, TwoNamesOpenEveryMission)
{
    const struct {
        std::u16string name;
        uint32_t highestBefore, highestAfter;
    } cases[] = {
        {u"mild fogs", 3, 24}, {u"mossyhuckleby", 30, 24}, {u"Mild fogs", 3, 3},
        {u"mild fogs ", 3, 3}, {u"mossy", 3, 3},
    };
    for (const auto& c : cases) {
        MWPlayerProfile profile;
        profile.highestMission = c.highestBefore;
        profile.currentMission = 1;
        profile.SetName(c.name);
        EXPECT_EQ(profile.name, c.name);
        EXPECT_EQ(profile.highestMission, c.highestAfter);
        EXPECT_EQ(profile.currentMission, 1u);
        // Renaming back lowers nothing.
        profile.SetName(u"Eli");
        EXPECT_EQ(profile.highestMission, c.highestAfter);
    }
}

TEST_F(PlayerProfileTest, PlayTimeCountsOnlyWhileRunning)
{
    MWPlayerProfile profile;
    gNow = 500;
    profile.StopPlayTime(); // not running: nothing changes
    EXPECT_EQ(profile.playTimeMs, 0u);

    profile.StartPlayTime();
    gNow = 500 + 119999; // just under two minutes
    profile.StopPlayTime();
    EXPECT_EQ(profile.playTimeMs, 119999u);
    EXPECT_EQ(profile.playMinutes, 1u);
    EXPECT_FALSE(profile.playClockRunning);

    gNow = 900000; // stopped: the pause does not count
    profile.StopPlayTime();
    EXPECT_EQ(profile.playTimeMs, 119999u);

    // The tick counter wraps between start and stop.
    gNow = 0xFFFFFFF0u;
    profile.StartPlayTime();
    gNow = 0x10;
    profile.StopPlayTime();
    EXPECT_EQ(profile.playTimeMs, 119999u + 0x20);
    EXPECT_EQ(profile.playMinutes, 2u);
}

// The load page's start entries: up to the highest mission, one fewer once the campaign is
// finished, and never past the campaign whatever the archive said.
TEST_F(PlayerProfileTest, DefaultSavesStopAtTheCampaign)
{
    std::ofstream("three.cpg", std::ios::binary) << "[M1]\r\nlevel=L1\r\n[M2]\r\nlevel=L2\r\n"
                                                    "[M3]\r\nlevel=L3\r\n";
    MWCampaign campaign;
    ASSERT_TRUE(campaign.Load("three.cpg"));
    ASSERT_EQ(campaign.missions.size(), 3u);
    const struct {
        uint32_t highest, entries;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 3}, {24, 3}, {0xFFFFFFFF, 3}};
    for (const auto& c : cases) {
        MWPlayerProfile profile;
        profile.highestMission = c.highest;
        CursorList<MWSaveGame*> saves = profile.GetDefaultSaves();
        ASSERT_EQ(saves.GetCount(), c.entries) << c.highest;
        for (uint32_t i = 0; i < c.entries; ++i)
            EXPECT_EQ((*saves.GetAt(static_cast<int32_t>(i)))->missionIndex,
                      static_cast<int32_t>(i));
    }
}

} // namespace
