// The profile archive: three profiles written and read back, the first start of each edition,
// archives that are foreign, cut short or hostile, a failed write, and the manager's list.
#include "Profile/MWPlayerProfileManager.h"

#include "VCLIBNG/File/VCFile.h"
#include "support/Profile/ProfileTestSupport.h"
#include "support/RecordBytes.h"
#include "support/ReportCollector.h"

#include <gtest/gtest.h>

namespace {

class ProfileArchiveTest : public ProfileFolder {
protected:
    // Three profiles that differ in every stored field; the second one is active.
    static void MakeThreeProfiles()
    {
        const std::u16string names[] = {u"Ada", u"J\u00fcrgen \u00c9t\u00e9 \u20ac",
                                        u"\u6771\u4eac \U0001F40E"};
        for (uint32_t i = 0; i < 3; ++i) {
            MWPlayerProfile* p = Manager().AddProfile(names[i]);
            p->currentMission = 2 + i;
            p->highestMission = 4 + i;
            p->playTimeMs = 60000 * (i + 1) + 7;
            p->activeKeys.codes[0] = static_cast<uint16_t>(100 + i);
            p->activeKeys.setIndex = 1;
            p->customKeys.codes[30] = static_cast<uint16_t>(200 + i);
            p->soundConfig.SetVolumes(1, 2, static_cast<uint16_t>(3 + i), 4);
            p->soundConfig.SetChatterLevel(static_cast<uint16_t>(i));
            p->soundConfig.soundMode = static_cast<uint8_t>(i);
            p->graphicConfig.optionByte2 = static_cast<uint8_t>(i & 1);
            p->graphicConfig.SetResolution(VCGeoVector2D(1024.0f, i == 1 ? 576.0f : 640.0f));
            // Saves whose files exist, so that reading the registry keeps them.
            for (uint32_t save = 0; save <= i; ++save)
                WriteFile(p->GetFilePrefix() +
                              p->AddCustomSave(static_cast<int32_t>(save))->GetFileName(),
                          {0});
        }
        Manager().SetActiveProfileIndex(1);
    }

    // The header and counters of an archive, then the given profile records and active index.
    static Bytes Archive(uint32_t count, const Bytes& records, int32_t active,
                         const char* magic = "FORP", uint32_t version = 773)
    {
        Bytes b;
        b.Tag(magic).U32(version).U32(count).U32(count).Append(records).I32(active);
        return b;
    }

    // One profile record as the archive holds it, with an empty registry unless one is given.
    static Bytes Record(uint32_t number, const std::u16string& name, uint32_t nameLength,
                        const Bytes& registry = Bytes().U32(0).U32(0), uint32_t highest = 0)
    {
        Bytes b;
        b.U32(number).U32(0).U32(highest).U32(0);
        for (int set = 0; set < 2; ++set) {
            b.U16(31);
            for (int i = 0; i < 31; ++i) b.U16(0);
            b.U16(0x7777).U16(1);
        }
        b.Raw("\0\0", 2).U16(9).U16(9).U16(9).U16(9).U16(9);
        b.Raw("\1\1\1\0", 4);
        const float size[2] = {1024.0f, 768.0f};
        b.Raw(size, 8);
        b.U32(nameLength).Raw(name.data(), name.size() * 2);
        return b.Append(registry);
    }

    static void ExpectOnlyDefaultProfile()
    {
        ASSERT_EQ(Manager().GetProfileCount(), 1u);
        MWPlayerProfile* active = MWPlayerProfileManager::GetActiveProfile();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->name, u"Eli Brannock");
        EXPECT_EQ(active->number, 0u);
        EXPECT_EQ(Manager().nextProfileNumber, 1u);
    }
};

TEST_F(ProfileArchiveTest, ThreeProfilesRoundTrip)
{
    MakeThreeProfiles();
    Manager().nextProfileNumber = 9;
    ASSERT_TRUE(MWPlayerProfileManager::Save());
    const std::vector<uint8_t> written = FileBytes(Pref("Profiles"));
    ASSERT_GE(written.size(), 16u);
    EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "FORP");

    std::vector<std::unique_ptr<MWPlayerProfile>> kept = std::move(Manager().profiles);
    Empty();
    ASSERT_TRUE(MWPlayerProfileManager::Load());
    ASSERT_EQ(Manager().GetProfileCount(), 3u);
    EXPECT_EQ(Manager().nextProfileNumber, 9u);
    EXPECT_EQ(MWPlayerProfileManager::GetActiveProfile(), Manager().GetProfile(1));
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        MWPlayerProfile& a = *kept[i];
        MWPlayerProfile& b = *Manager().GetProfile(i);
        EXPECT_EQ(b.number, a.number);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.currentMission, a.currentMission);
        EXPECT_EQ(b.highestMission, a.highestMission);
        EXPECT_EQ(b.playTimeMs, a.playTimeMs);
        EXPECT_EQ(b.playMinutes, i + 1);
        EXPECT_EQ(b.activeKeys.codes, a.activeKeys.codes);
        EXPECT_EQ(b.activeKeys.setIndex, a.activeKeys.setIndex);
        EXPECT_EQ(b.customKeys.codes, a.customKeys.codes);
        EXPECT_EQ(b.soundConfig.speechLevel, a.soundConfig.speechLevel);
        EXPECT_EQ(b.soundConfig.chatterLevel, a.soundConfig.chatterLevel);
        EXPECT_EQ(b.soundConfig.soundMode, a.soundConfig.soundMode);
        EXPECT_EQ(b.graphicConfig.optionByte2, a.graphicConfig.optionByte2);
        EXPECT_EQ(b.graphicConfig.resolution, a.graphicConfig.resolution);
        EXPECT_EQ(b.GetSaveCounter(), i + 1);
        ASSERT_EQ(b.GetCustomSaves().GetCount(), i + 1);
        EXPECT_EQ((*b.GetCustomSaves().GetAt(static_cast<int32_t>(i)))->GetFileName(),
                  (*a.GetCustomSaves().GetAt(static_cast<int32_t>(i)))->GetFileName());
    }
    // Written again, the archive is the same byte for byte.
    ASSERT_TRUE(MWPlayerProfileManager::Save());
    EXPECT_EQ(FileBytes(Pref("Profiles")), written);
}

// The full game seeds the preferences folder from its data folder on a first start; the demo
// and the add-on start with the default profile alone.
TEST_F(ProfileArchiveTest, FirstStartByEdition)
{
    // The seed archive, from our own writer: profiles 0 to 3.
    std::filesystem::create_directories("data/savegame");
    GameSettings::Current().profilePath = "data/savegame/";
    for (const char16_t* name : {u"A", u"B", u"C", u"D"}) Manager().AddProfile(name);
    Manager().GetProfile(3)->AddCustomSave(1);
    Manager().GetProfile(3)->AddCustomSave(2);
    Manager().SetActiveProfileIndex(3);
    ASSERT_TRUE(MWPlayerProfileManager::Save());
    Empty();
    GameSettings::Current().profilePath = kPrefs;
    WriteFile("data/savegame/profile_03/save_000.dat", {1, 2, 3});
    WriteFile("data/savegame/profile_03/save_001.dat", {4});
    WriteFile("data/savegame/profile_03/notes.txt", {5});
    WriteFile("data/savegame/profile_03/quicksave", {6});
    WriteFile("data/savegame/elsewhere/save_002.dat", {7});

    const struct {
        int32_t edition;
        std::set<std::string> files;
        uint32_t profiles;
    } cases[] = {
        {1, {"Profiles", "Profile_03_Save_000.dat", "Profile_03_Save_001.dat"}, 4},
        {2, {"Profiles"}, 1},
        {3, {"Profiles"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        std::filesystem::remove_all(kPrefs);
        std::filesystem::create_directories(kPrefs);
        Edition = c.edition;
        Empty();
        ASSERT_TRUE(MWPlayerProfileManager::Load());
        EXPECT_EQ(PrefFiles(), c.files);
        ASSERT_EQ(Manager().GetProfileCount(), c.profiles);
        if (c.edition == 1) {
            EXPECT_EQ(FileBytes(Pref("Profile_03_Save_000.dat")), (std::vector<uint8_t>{1, 2, 3}));
            EXPECT_EQ(FileBytes(Pref("Profiles")), FileBytes("data/savegame/profiles"));
            // The copies are where the profile looks: both of its saves are still listed.
            MWPlayerProfile* seeded = MWPlayerProfileManager::GetActiveProfile();
            EXPECT_EQ(seeded->name, u"D");
            EXPECT_EQ(seeded->GetCustomSaves().GetCount(), 2u);
        } else {
            ExpectOnlyDefaultProfile();
        }
    }
}

// Whatever the archive holds, loading ends with a profile active, every read stays within the
// file, and an archive that could not be read is kept aside byte for byte.
TEST_F(ProfileArchiveTest, HostileArchivesEndWithAProfileActive)
{
    const Bytes two = Record(0, u"One", 3).Append(Record(1, u"Two", 3));
    const struct {
        const char* what;
        Bytes archive;
        bool keptAside;
        std::u16string active;
    } cases[] = {
        {"foreign magic", Archive(2, two, 0, "PROF"), true, u"Eli Brannock"},
        {"old version", Archive(2, two, 0, "FORP", 772), true, u"Eli Brannock"},
        {"empty file", Bytes(), true, u"Eli Brannock"},
        {"count 0xFFFFFFFF", Archive(0xFFFFFFFF, two, 0), true, u"Eli Brannock"},
        {"name length 2^31", Archive(1, Record(0, u"X", 0x80000000u), 0), true, u"Eli Brannock"},
        {"active 7 of 2", Archive(2, two, 7), false, u"One"},
        {"active -1 of 2", Archive(2, two, -1), false, u"One"},
        {"active 1 of 2", Archive(2, two, 1), false, u"Two"},
        {"no profiles", Archive(0, Bytes(), -1), false, u"Eli Brannock"},
        {"name cut at 0", Archive(1, Record(0, std::u16string(u"Ab\0cd", 5), 5), 0), false, u"Ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(kPrefs);
        std::filesystem::create_directories(kPrefs);
        c.archive.WriteTo(Pref("Profiles"));
        Empty();
        ReportCollector reports;
        ASSERT_TRUE(MWPlayerProfileManager::Load());
        MWPlayerProfile* active = MWPlayerProfileManager::GetActiveProfile();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->name, c.active);
        EXPECT_EQ(std::filesystem::exists(Pref("Profiles.bak")), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(FileBytes(Pref("Profiles.bak")), c.archive.data);
            EXPECT_EQ(reports.Count("Recreating the archive."), 1) << reports.Texts();
            ExpectOnlyDefaultProfile();
        }
    }
}

// A stored save name that climbs out of the profile's names is never removed, and a highest
// mission past the campaign makes no more start entries than the campaign has missions.
TEST_F(ProfileArchiveTest, HostileSaveNameAndHighestMission)
{
    const std::string climbing = "..\\..\\x";
    Bytes registry;
    registry.U32(1).U32(2);
    registry.I32(0)
        .U32(static_cast<uint32_t>(climbing.size()))
        .Raw(climbing.data(), climbing.size());
    registry.I32(0).U32(12).Raw("Save_000.dat", 12);
    // The climbing name resolves to a file that exists, so the registry keeps it.
    std::filesystem::create_directories(Pref("Profile_00_.."));
    WriteFile(Pref("x"), {1});
    WriteFile(Pref("Profile_00_Save_000.dat"), {2});
    Archive(1, Record(0, u"Eve", 3, registry, 0xFFFFFFFF), 0).WriteTo(Pref("Profiles"));
    ASSERT_TRUE(MWPlayerProfileManager::Load());
    MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->highestMission, 0xFFFFFFFFu);
    EXPECT_LE(profile->GetDefaultSaves().GetCount(), 1u);

    EXPECT_TRUE(Manager().DeleteProfile(profile));
    EXPECT_TRUE(std::filesystem::exists(Pref("x")));
    EXPECT_FALSE(std::filesystem::exists(Pref("Profile_00_Save_000.dat")));
}

TEST_F(ProfileArchiveTest, ArchiveCutAtEveryByte)
{
    MakeThreeProfiles();
    ASSERT_TRUE(MWPlayerProfileManager::Save());
    const std::vector<uint8_t> whole = FileBytes(Pref("Profiles"));
    ReportCollector reports;
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        WriteFile(Pref("Profiles"), std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
        ASSERT_TRUE(MWPlayerProfileManager::Load());
        ExpectOnlyDefaultProfile();
        if (HasFatalFailure()) return;
    }
}

// A save that cannot complete returns false and leaves the previous archive whole.
TEST_F(ProfileArchiveTest, FailedWriteKeepsTheOldArchive)
{
    MakeThreeProfiles();
    ASSERT_TRUE(MWPlayerProfileManager::Save());
    const std::vector<uint8_t> before = FileBytes(Pref("Profiles"));
    Manager().AddProfile(u"Lost");
    // The file a save goes to first cannot be made.
    std::filesystem::create_directories(Pref("Profiles.tmp"));
    ReportCollector reports;
    EXPECT_FALSE(MWPlayerProfileManager::Save());
    EXPECT_EQ(reports.Count("Unable to open the profile file"), 1);
    EXPECT_EQ(FileBytes(Pref("Profiles")), before);
}

TEST_F(ProfileArchiveTest, ProfileNumbersAreNeverGivenAgain)
{
    for (const char16_t* name : {u"0", u"1", u"2"}) Manager().AddProfile(name);
    EXPECT_TRUE(Manager().DeleteProfile(2u));
    EXPECT_EQ(Manager().AddProfile(u"3")->number, 3u);
    Manager().SetActiveProfileIndex(0);
    ASSERT_TRUE(MWPlayerProfileManager::Save());
    Empty();
    ASSERT_TRUE(MWPlayerProfileManager::Load());
    EXPECT_EQ(Manager().AddProfile(u"4")->number, 4u);
}

TEST_F(ProfileArchiveTest, DeletingProfiles)
{
    ASSERT_TRUE(MWPlayerProfileManager::Load());
    Empty();
    MWPlayerProfile* kept = Manager().AddProfile(u"Kept");
    MWPlayerProfile* gone = Manager().AddProfile(u"Gone");
    Manager().SetActiveProfileIndex(1);
    const std::string prefix = gone->GetFilePrefix();
    for (const char* file : {"Briefing_Current", "Briefing_Restart", "quicksave"})
        WriteFile(prefix + file, {1});
    WriteFile(kept->GetFilePrefix() + "Briefing_Current", {1});

    // A profile not in the list changes nothing.
    MWPlayerProfile stranger(1, u"Gone");
    EXPECT_TRUE(Manager().DeleteProfile(&stranger));
    EXPECT_TRUE(Manager().DeleteProfile(7u));
    EXPECT_EQ(Manager().GetProfileCount(), 2u);
    EXPECT_TRUE(std::filesystem::exists(prefix + "Briefing_Current"));

    EXPECT_TRUE(Manager().DeleteProfile(gone));
    EXPECT_EQ(Manager().GetProfileCount(), 1u);
    EXPECT_FALSE(std::filesystem::exists(prefix + "Briefing_Current"));
    EXPECT_FALSE(std::filesystem::exists(prefix + "Briefing_Restart"));
    EXPECT_TRUE(std::filesystem::exists(prefix + "quicksave"));
    EXPECT_TRUE(std::filesystem::exists(kept->GetFilePrefix() + "Briefing_Current"));

    // The deleted profile was active: none is now, and asking says so.
    ReportCollector reports;
    EXPECT_EQ(MWPlayerProfileManager::GetActiveProfile(), nullptr);
    EXPECT_EQ(reports.Count("There is no active player profile !"), 1);
    Manager().SetActiveProfileIndex(0);
    EXPECT_EQ(MWPlayerProfileManager::GetActiveProfile(), kept);
    Manager().SetActiveProfileIndex(1);
    EXPECT_EQ(Manager().activeProfile, nullptr);
    EXPECT_EQ(Manager().GetProfile(1), nullptr);
}

} // namespace
