// The campaign file: line ends, sections, keys and their defaults, the mission cursor, and
// hostile bytes that must end in the reader's own paths.
#include "Profile/MWCampaign.h"

#include "VCLIBNG/File/VCSearchPath.h"
#include "support/ReportCollector.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Checks how MWCampaign turns the text of a campaign file into missions, final-section fields and
// a mission cursor. Most tests hand literal text to the fixture's Load, which writes it to disk
// and parses it into a new campaign, then read the public fields. The two tests that expect
// refusal build their own MWCampaign, because the helper counts a false result as a failure. The
// fixture keeps only the newest campaign, so a reference from an earlier Load dies with the next
// one.
class CampaignTest : public WorkingFolder {
protected:
    // Writes the text as it stands (line ends included) and loads it into a fresh campaign.
    MWCampaign& Load(const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the campaign opens the file. Binary mode keeps CR and LF exactly as the test
        // spells them.
        std::ofstream("campaign.cpg", std::ios::binary) << text;
        campaign = std::make_unique<MWCampaign>();
        EXPECT_TRUE(campaign->Load("campaign.cpg"));
        return *campaign;
    }

    std::unique_ptr<MWCampaign> campaign;
};

TEST_F(CampaignTest, MissionSectionsTakeTheirKeysOverTheDefaults)
{
    // The value starts after the whole run of blanks, tabs and equals signs, so "level\t==
    // =Level_02  " gives "Level_02  ". Keys are case-sensitive: the later "Level=" line leaves
    // levelFile alone.
    MWCampaign& c = Load(";comment\r\n"
                         "level=ignored before any section\r\n"
                         "\r\n"
                         "[Mission1]\r\n"
                         "level = Level_01\r\n"
                         "victory = Win01\r\n"
                         "[Mission2]\r\n"
                         "level\t== =Level_02  \r\n"
                         "cinematic=intro.ogv\r\n"
                         "slide=slides1\r\n"
                         "slidedelay=7\r\n"
                         "title=The Ridge\r\n"
                         "map=map2.jpg\r\n"
                         "Xposition=12\r\n"
                         "text=bottom\r\n"
                         "defeat=Lost\r\n"
                         "Level=case matters\r\n"
                         "no equals sign here\r\n"
                         "[Mission3]\r\n"
                         "text=Bottom\r\n"
                         "Yposition=-40\r\n"
                         "slidedelay=abc\r\n"
                         "title=first\r\n"
                         "title=last");
    ASSERT_EQ(c.missions.size(), 3u);
    const MWCampaignLevel& first = c.missions[0];
    EXPECT_EQ(first.sectionName, "Mission1");
    EXPECT_EQ(first.levelFile, "Level_01");
    EXPECT_EQ(first.victoryFile, "Data\\Interface\\Debriefing\\Win01.sxt");
    // Mission1 names no defeat file, so the default GameOver1 appears, with the same folder and
    // extension that are put around a given name such as Win01.
    EXPECT_EQ(first.defeatFile, "Data\\Interface\\Debriefing\\GameOver1.sxt");
    EXPECT_EQ(first.slideDelay, 5);
    EXPECT_EQ(first.mapPosition, VCGeoPoint2D(-1.0f, -1.0f));
    EXPECT_TRUE(first.cinematic.empty() && first.title.empty() && first.slideShow.empty());

    const MWCampaignLevel& second = c.missions[1];
    EXPECT_EQ(second.levelFile, "Level_02  "); // trailing blanks of a value stay
    EXPECT_EQ(second.cinematic, "intro.ogv");
    EXPECT_EQ(second.slideShow, "slides1");
    EXPECT_EQ(second.slideDelay, 7);
    EXPECT_EQ(second.title, "The Ridge");
    EXPECT_EQ(second.mapPicture, "map2.jpg");
    // Each axis has its own default: only Xposition was given, so y stays at -1.
    EXPECT_EQ(second.mapPosition, VCGeoPoint2D(12.0f, -1.0f));
    EXPECT_EQ(second.textAtBottom, 1);
    EXPECT_EQ(second.defeatFile, "Data\\Interface\\Debriefing\\Lost.sxt");

    const MWCampaignLevel& third = c.missions[2];
    // Only the exact lower-case "bottom" sets the flag; "Bottom" does not.
    EXPECT_EQ(third.textAtBottom, 0);
    EXPECT_EQ(third.mapPosition, VCGeoPoint2D(-1.0f, -40.0f));
    // A value that is no number still replaces the default: "abc" gives 0, not 5.
    EXPECT_EQ(third.slideDelay, 0);
    EXPECT_EQ(third.title, "last"); // the last line has no LF and is taken whole
}

TEST_F(CampaignTest, LineEndsAndSectionHeaders)
{
    // A line ended by LF loses the character before it, whether or not that is a CR. A header then
    // drops its first and last characters: "[Alpha]]\n" becomes "[Alpha]" and names "Alpha", while
    // "[Beta]" at the end of the file is whole already.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> sections;
        std::string firstLevel;
    } cases[] = {
        {"LF only: every line but the last loses its last character",
         "[Alpha]]\nlevel=L1x\n[Beta]",
         {"Alpha", "Beta"},
         "L1"},
        {"a header of one character names an empty section", "[\r\nlevel=A\r\n", {""}, "A"},
        {"\"Final\" with a blank is an ordinary mission",
         "[Final ]\r\nlevel=F\r\n",
         {"Final "},
         "F"},
        {"a lone LF is an empty line", "\n[One]\r\nlevel=X\r\n", {"One"}, "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MWCampaign& campaign = Load(c.text);
        ASSERT_EQ(campaign.missions.size(), c.sections.size());
        for (size_t i = 0; i < c.sections.size(); ++i)
            EXPECT_EQ(campaign.missions[i].sectionName, c.sections[i]);
        EXPECT_EQ(campaign.missions[0].levelFile, c.firstLevel);
    }
}

TEST_F(CampaignTest, FinalSectionResetsItsNamesButNotItsDelay)
{
    // The second [Final] clears every name the first one set, then stores its own outro. The delay
    // of 3 survives, and neither [Final] counts as a mission.
    MWCampaign& c = Load("[Final]\r\noutro=out.ogv\r\ncredits=cr.ogv\r\ntitle=T\r\n"
                         "halverdane=pub.ogv\r\nvellichord=dev.ogv\r\ndemo=d.ogv\r\n"
                         "slideexit=bye\r\nslidewin=win\r\nslidedelay=3\r\n"
                         "[M1]\r\nlevel=L1\r\n"
                         "[Final]\r\noutro=second.ogv\r\n");
    ASSERT_EQ(c.missions.size(), 1u);
    EXPECT_EQ(c.outro, "second.ogv");
    for (const std::string* name : {&c.credits, &c.title, &c.publisherLogo, &c.developerLogo,
                                    &c.demo, &c.slideExit, &c.slideWin})
        EXPECT_TRUE(name->empty()) << *name;
    EXPECT_EQ(c.finalSlideDelay, 3u);
}

TEST_F(CampaignTest, MissionCursor)
{
    MWCampaign& c = Load("[A]\r\nlevel=LA\r\n[B]\r\nlevel=LB\r\n");
    std::string level = "unchanged";
    // Mode 2 past the end answers false and keeps the cursor; the index is taken as 16 bits.
    EXPECT_FALSE(c.SelectMission(MWCampaign::kMissionAt, level, 2));
    EXPECT_EQ(level, "unchanged");
    // 0x10001 cut to 16 bits is 1, the second mission.
    EXPECT_TRUE(c.SelectMission(MWCampaign::kMissionAt, level, 0x10001));
    EXPECT_EQ(level, "LB");
    EXPECT_EQ(c.currentMission, 1u);
    EXPECT_TRUE(c.SelectMission(MWCampaign::kFirstMission, level));
    EXPECT_EQ(level, "LA");
    EXPECT_TRUE(c.SelectMission(MWCampaign::kNextMission, level));
    EXPECT_EQ(level, "LB");
    level = "kept";
    // Unlike a refused kMissionAt, stepping past the end does move the cursor, from 1 to 2, though
    // the caller's string is untouched.
    EXPECT_FALSE(c.SelectMission(MWCampaign::kNextMission, level));
    EXPECT_EQ(level, "kept");
    EXPECT_EQ(c.currentMission, 2u); // one past the last
    EXPECT_TRUE(c.GetCurrentVictoryFile().empty());

    // This destroys the campaign behind c, which must not be used from here on.
    MWCampaign& empty = Load("; nothing\r\n");
    EXPECT_FALSE(empty.SelectMission(MWCampaign::kFirstMission, level));
    EXPECT_EQ(empty.currentMission, 0u);
    // The new campaign is constructed before the old one is destroyed, so the old one's
    // destruction must leave Instance() pointing at the new one.
    EXPECT_EQ(MWCampaign::Instance(), &empty);
}

TEST_F(CampaignTest, MissingFileIsReportedAndLeavesTheCampaignEmpty)
{
    ReportCollector reports;
    MWCampaign c;
    EXPECT_FALSE(c.Load("Data\\Configuration\\Ridge.cpg"));
    EXPECT_TRUE(c.missions.empty());
    EXPECT_EQ(reports.Count("Unable to open campaign file Data\\Configuration\\Ridge.cpg"), 1);
}

// A file named by the campaign is joined to its folder: a name that leads out is refused with
// a report; titles and positions are no file names.
TEST_F(CampaignTest, FileNamesThatLeaveTheirFolderAreRefused)
{
    // The flag is the expected result of Load. A title is a file name in [Final], so ".." is
    // refused there, but free text in a mission; the value of an unknown key is not checked.
    const std::pair<std::string, bool> cases[] = {
        {"[M]\r\nlevel=..\\..\\x\r\n", false},
        {"[M]\r\nlevel=levels/x\r\n", false},
        {"[M]\r\ncinematic=C:intro.ogv\r\n", false},
        {"[M]\r\nmap=../map\r\n", false},
        {"[M]\r\nvictory=..\\Win\r\n", false},
        {"[M]\r\nslide=/tmp/s\r\n", false},
        {"[Final]\r\ntitle=..\r\n", false},
        {"[Final]\r\ndemo=x/../y\r\n", false},
        {"[M]\r\ntitle=A/B: the ..\r\nlevel=sample_01\r\n", true},
        {"[M]\r\nunknown=../x\r\n", true},
    };
    for (const auto& [text, plain] : cases) {
        SCOPED_TRACE(text);
        std::ofstream("campaign.cpg", std::ios::binary) << text;
        ReportCollector reports;
        MWCampaign c;
        EXPECT_EQ(c.Load("campaign.cpg"), plain);
        EXPECT_EQ(reports.Count("is not a plain name"), plain ? 0 : 1);
    }
}

TEST_F(CampaignTest, HostileBytesNeverStopTheReader)
{
    std::string hostile = "[";
    hostile += std::string(100000, '[') + "\n" + std::string(3, '\0') + "=\xFF\xFE\r\n";
    hostile += "[M]\r\nslidedelay=99999999999999999999\r\nXposition=-99999999999999999\r\n";
    hostile += "Yposition=2147483648\r\n=\r\n==\r\n[]\r\n]\r\n";
    MWCampaign& c = Load(hostile);
    ASSERT_EQ(c.missions.size(), 3u);
    // The header is 100001 brackets long: the bare LF takes one, and dropping the first and last
    // characters leaves 99998.
    EXPECT_EQ(c.missions[0].sectionName, std::string(99998, '['));
    // The number stops at INT32_MAX and then keeps its low 16 bits, which gives 65535.
    EXPECT_EQ(c.missions[1].slideDelay, static_cast<uint16_t>(INT32_MAX));
    EXPECT_EQ(c.missions[1].mapPosition.x, static_cast<float>(INT32_MIN));
    EXPECT_EQ(c.missions[1].mapPosition.y, static_cast<float>(INT32_MAX));
    EXPECT_EQ(c.missions[2].sectionName, "");
}

} // namespace
