// A profile's save registry on files in a scratch folder: the lists by mission and their order,
// the quick save's mission and place, the most recent save, file numbers that are never given
// twice, the mission-start entries, the stored record (round trips, vanished files, names that
// could leave the folder, hostile counts and lengths) and the header read behind each entry.
#include "support/Profile/SaveGameTestSupport.h"
#include "support/ReportCollector.h"
#include "support/ScratchFolder.h"

#include "Profile/MWCampaign.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using savetest::At;
using savetest::Header;
using savetest::Registry;

namespace {

// The clock the registry sees: the fixture installs Now as the date source, and a test moves time
// by assigning gNow.
SystemTime gNow = At(2026, 3, 2, 10);
void Now(SystemTime& out) { out = gNow; }

// Turns a list into file names in list order, so that contents and order are checked in one
// comparison. It walks a copy, which leaves the caller's list as it was.
std::vector<std::string> Names(const CursorList<MWDynamicSaveGame*>& list)
{
    std::vector<std::string> names;
    CursorList<MWDynamicSaveGame*> copy(list);
    for (int32_t i = 0; i < int32_t(copy.GetCount()); ++i)
        names.push_back((*copy.GetAt(i))->fileName);
    return names;
}

// Returns the bytes the registry stores. The inner block ends the VCFile before the same path is
// opened for reading, so the bytes come from a finished file. Load overwrites registry.bin too,
// which is why the record is handed back by value.
std::vector<uint8_t> Record(MWSaveGameManager& registry)
{
    {
        VCFile file;
        EXPECT_EQ(file.Open("registry.bin", VCFile::ModeWrite), 0);
        EXPECT_TRUE(registry.Serialize(file));
    }
    Bytes b;
    std::ifstream in("registry.bin", std::ios::binary);
    b.data.assign(std::istreambuf_iterator<char>(in), {});
    return b.data;
}

// Serialize works both ways, and the mode the file was opened in decides which. Its result is
// passed on unchecked, because the tests with broken records expect false here.
bool Load(MWSaveGameManager& registry, const std::vector<uint8_t>& bytes)
{
    Bytes b;
    b.data = bytes;
    b.WriteTo("registry.bin");
    VCFile file;
    EXPECT_EQ(file.Open("registry.bin", VCFile::ModeRead), 0);
    return registry.Serialize(file);
}

class SaveRegistryTest : public ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        ClearSearchPaths();
        AddSearchPath("");
        // The date source is a global hook, so TearDown has to put LocalDateTime back or later
        // tests would run on this fixed clock.
        MWSaveGameRows::gDateSource = Now;
        // Reset for each test, as SaveAt leaves gNow at the last time it was given.
        gNow = At(2026, 3, 2, 10);
    }
    void TearDown() override
    {
        MWSaveGameRows::gDateSource = LocalDateTime;
        ClearSearchPaths();
        ScratchFolder::TearDown();
    }

    // A custom save made at the given time whose file the engine then wrote.
    MWCustomSaveGame* SaveAt(Registry& registry, int32_t mission, const SystemTime& when)
    {
        // Set before the save is added, because the new entry takes its date from the source at
        // that moment. The header then gets the same date, so reading the file back does not
        // change the order.
        gNow = when;
        MWCustomSaveGame* save = registry.AddCustomSave(mission);
        Header header;
        header.date = when;
        header.WriteAs(registry, save->fileName);
        // The registry keeps ownership; the pointer holds until the save is deleted or the
        // registry ends.
        return save;
    }

    ReportCollector reports;
};

} // namespace

TEST_F(SaveRegistryTest, AMissionListsItsSavesNewestFirstAndAnEqualDateGoesFirst)
{
    Registry registry;
    // Numbers follow the order of creation, not the dates: 10:00 becomes Save_000, 12:00 Save_001,
    // 11:00 Save_002, and the save of mission 1 Save_003. Mission 2 sorted by date therefore reads
    // 001, 002, 000.
    SaveAt(registry, 2, At(2026, 3, 2, 10));
    SaveAt(registry, 2, At(2026, 3, 2, 12));
    SaveAt(registry, 2, At(2026, 3, 2, 11));
    SaveAt(registry, 1, At(2026, 3, 2, 13));
    EXPECT_EQ(Names(*registry.FindMissionList(2)),
              (std::vector<std::string>{"Save_001.dat", "Save_002.dat", "Save_000.dat"}));
    // Same time as Save_001 but added later, so it is placed in front of it.
    SaveAt(registry, 2, At(2026, 3, 2, 12));
    EXPECT_EQ(
        Names(registry.GetMissionList(2)),
        (std::vector<std::string>{"Save_004.dat", "Save_001.dat", "Save_002.dat", "Save_000.dat"}));
    EXPECT_EQ(Names(*registry.FindMissionList(1)), (std::vector<std::string>{"Save_003.dat"}));
    // Looking up a mission without saves yields null and creates nothing, while GetMissionList
    // adds an empty list. That is why the same lookup succeeds two lines further down.
    EXPECT_EQ(registry.FindMissionList(5), nullptr);
    EXPECT_TRUE(registry.GetMissionList(5).IsEmpty());
    EXPECT_NE(registry.FindMissionList(5), nullptr);
}

TEST_F(SaveRegistryTest, TheQuickSaveLeadsOnlyTheListOfItsOwnMission)
{
    Registry registry;
    SaveAt(registry, 2, At(2026, 3, 2, 10));
    SaveAt(registry, 2, At(2026, 3, 2, 11));
    SaveAt(registry, 4, At(2026, 3, 2, 12));
    EXPECT_EQ(Names(registry.GetSavesForMission(2)),
              (std::vector<std::string>{"Save_001.dat", "Save_000.dat"}))
        << "no quick save file yet";

    Header quick; // level "mission_03": mission 2
    // The file is the only sign of a quick save: once it exists, the registry offers the entry
    // without being told. On disk it is called profile_07_quicksave.
    quick.WriteAs(registry, "quicksave");
    EXPECT_EQ(Names(registry.GetSavesForMission(2)),
              (std::vector<std::string>{"quicksave", "Save_001.dat", "Save_000.dat"}));
    EXPECT_EQ(Names(registry.GetSavesForMission(4)), (std::vector<std::string>{"Save_002.dat"}));
    EXPECT_TRUE(registry.GetSavesForMission(7).IsEmpty());

    // Gone since its header was read: no longer offered.
    std::filesystem::remove("profile_07_quicksave");
    // The header is already loaded at this point, so the result shows that the file's presence is
    // checked again on each request.
    EXPECT_EQ(Names(registry.GetSavesForMission(2)),
              (std::vector<std::string>{"Save_001.dat", "Save_000.dat"}));
}

TEST_F(SaveRegistryTest, TheQuickSaveTakesItsMissionFromTheLevelName)
{
    // Letters, an underscore and up to two digits make a mission number, stored less one:
    // "mission_05" gives 4. "mission_00" stops at 0 instead of going to -1, and "m_123" reads only
    // 12 and gives 11. No digits after the underscore, nothing before it, a sign, or a digit in
    // the prefix gives -1.
    const struct {
        const char* level;
        int32_t mission;
    } cases[] = {
        {"mission_05", 4}, {"Mission_01", 0}, {"mission_00", 0}, {"m_123", 11}, {"mission_", -1},
        {"mission", -1},   {"", -1},          {"_05", -1},       {"ab_-5", -1}, {"ab5_05", -1},
    };
    for (const auto& c : cases) {
        // A new registry for each case, so that no header loaded for an earlier level is carried
        // over.
        Registry registry;
        Header header;
        header.level = c.level;
        header.WriteAs(registry, "quicksave");
        MWQuickSaveGame& quick = *registry.GetQuickSave();
        quick.LoadHeader();
        // A level name without a usable number is still a good header: it counts as loaded, and
        // the name is kept with mission -1.
        EXPECT_EQ(quick.headerLoaded, 1) << c.level;
        EXPECT_EQ(quick.levelName, c.level);
        EXPECT_EQ(quick.missionIndex, c.mission) << c.level;
    }
}

TEST_F(SaveRegistryTest, TheMostRecentSaveIsTheNewerOfQuickAndCustomWithTheQuickOnATie)
{
    Registry registry;
    EXPECT_EQ(registry.GetMostRecentSave(), nullptr);
    EXPECT_EQ(registry.GetNewestCustomSave(), nullptr);

    MWCustomSaveGame* first = SaveAt(registry, 0, At(2026, 3, 2, 12));
    SaveAt(registry, 3, At(2026, 3, 2, 11));
    // As new as the first save but in another mission, so the order of the lists decides between
    // them, not the date.
    MWCustomSaveGame* tie = SaveAt(registry, 1, At(2026, 3, 2, 12));
    EXPECT_EQ(registry.GetNewestCustomSave(), first) << "the first in list order on a tie";
    EXPECT_NE(registry.GetNewestCustomSave(), tie);
    EXPECT_EQ(registry.GetMostRecentSave(), first) << "no quick save file";

    const struct {
        SystemTime quickDate;
        bool quickWins;
    } cases[] = {
        {At(2026, 3, 2, 12), true},
        {At(2026, 3, 2, 11, 59, 59), false},
        {At(2026, 3, 2, 12, 0, 1), true},
    };
    for (const auto& c : cases) {
        // The quick save file is rewritten in each round while the registry stays the same, so a
        // new header has to be picked up on the next request.
        Header quick;
        quick.date = c.quickDate;
        quick.WriteAs(registry, "quicksave");
        // The cast gives both branches a common base pointer; the quick and custom types do not
        // convert to each other.
        MWDynamicSaveGame* expected =
            c.quickWins ? static_cast<MWDynamicSaveGame*>(registry.GetQuickSave()) : first;
        EXPECT_EQ(registry.GetMostRecentSave(), expected) << c.quickDate.minute;
    }
}

TEST_F(SaveRegistryTest, FileNumbersAreNeverGivenTwice)
{
    Registry registry;
    MWCustomSaveGame* first = SaveAt(registry, 0, At(2026, 3, 2, 10));
    EXPECT_EQ(first->GetFileName(), "Save_000.dat");
    // The file on disk carries the profile's prefix and a lower-case name, while GetFileName
    // returns the bare "Save_000.dat".
    EXPECT_TRUE(std::filesystem::exists("profile_07_save_000.dat"));
    // Removes the entry from both lists and its file from disk; the pointer must not be used after
    // this.
    registry.DeleteSave(first);
    EXPECT_FALSE(std::filesystem::exists("profile_07_save_000.dat"));
    EXPECT_TRUE(registry.GetCustomSaves().IsEmpty());
    // The mission's list stays behind when its last save goes, so the lookup is not null here.
    EXPECT_TRUE(registry.FindMissionList(0)->IsEmpty());
    EXPECT_EQ(SaveAt(registry, 0, At(2026, 3, 2, 11))->GetFileName(), "Save_001.dat");
    // A file the registry does not know is not overwritten either.
    Header().WriteAs(registry, "Save_002.dat");
    // The counter stood at 2, but Save_002.dat is already on disk, so that number is skipped and
    // the counter moves on to 4, the value the reloaded registry continues from.
    EXPECT_EQ(SaveAt(registry, 0, At(2026, 3, 2, 11))->GetFileName(), "Save_003.dat");

    // The counter travels with the record ...
    Registry reloaded;
    EXPECT_TRUE(Load(reloaded, Record(registry)));
    EXPECT_EQ(reloaded.AddCustomSave(0)->GetFileName(), "Save_004.dat");

    // ... and one stored behind a save's number is moved past it, so no file is overwritten.
    Bytes stale;
    // A record with counter 0 and one save: mission 0, name length 12, then the name without a
    // terminator.
    stale.U32(0).U32(1).I32(0).U32(12).Raw("Save_041.dat", 12);
    // The file has to exist, or loading would drop the entry and its number 41 would not push the
    // counter to 42.
    Header().WriteAs(registry, "Save_041.dat");
    Registry behind;
    EXPECT_TRUE(Load(behind, stale.data));
    EXPECT_EQ(behind.AddCustomSave(0)->GetFileName(), "Save_042.dat");
}

TEST_F(SaveRegistryTest, DeleteRemovesOnlyCustomSavesOfThisRegistry)
{
    Registry registry, other;
    SaveAt(registry, 2, At(2026, 3, 2, 10));
    MWCustomSaveGame* foreign = SaveAt(other, 2, At(2026, 3, 2, 10));
    Header().WriteAs(registry, "quicksave");
    CursorList<MWSaveGame*> starts = registry.GetDefaultSaves(0);

    // Four requests that must change nothing: the quick save, a start entry, a custom save
    // belonging to another registry, and null.
    registry.DeleteSave(registry.GetQuickSave());
    registry.DeleteSave(*starts.GetAt(0));
    registry.DeleteSave(foreign);
    registry.DeleteSave(nullptr);
    EXPECT_TRUE(std::filesystem::exists("profile_07_quicksave"));
    EXPECT_EQ(registry.GetCustomSaves().GetCount(), 1u);
    EXPECT_EQ(other.GetCustomSaves().GetCount(), 1u);
}

TEST_F(SaveRegistryTest, StartEntriesAreMadeOnDemandAndNeverPastTheCampaign)
{
    MWCampaign campaign;
    campaign.missions.resize(3);
    campaign.missions[0].sectionName = "Dry Creek";
    campaign.missions[1].sectionName = std::string(64, 'x'); // too long for a title
    campaign.missions[2].sectionName = "Mesa";

    Registry registry;
    // The argument is the highest mission index, so 1 gives the entries 0 and 1.
    CursorList<MWSaveGame*> starts = registry.GetDefaultSaves(1);
    EXPECT_EQ(starts.GetCount(), 2u);
    starts = registry.GetDefaultSaves(0);
    EXPECT_EQ(starts.GetCount(), 2u) << "those made before stay listed";

    starts = registry.GetDefaultSaves(0xFFFFFFFFu); // a hostile highest mission
    ASSERT_EQ(starts.GetCount(), 4u) << "one past the last mission at most";
    // The 64-character section name yields an empty title, not a shortened one. The fourth entry
    // lies past the campaign and has no section name, so it falls back to "Level" and its index
    // plus one.
    const std::u16string titles[] = {u"Dry Creek", u"", u"Mesa", u"Level 4"};
    for (int32_t i = 0; i < 4; ++i) {
        MWSaveGame* start = *starts.GetAt(i);
        EXPECT_EQ(start->missionIndex, i);
        EXPECT_EQ(start->title, titles[i]);
        // A start entry has no file behind it: its name is empty and it cannot be deleted, yet it
        // counts as valid.
        EXPECT_TRUE(start->IsValid());
        EXPECT_FALSE(start->IsDeletable());
        EXPECT_EQ(start->GetFileName(), "");
    }
    EXPECT_EQ(registry.GetDefaultSaves(-5).GetCount(), 4u);
}

TEST_F(SaveRegistryTest, DatesCompareInCalendarOrderAndPrintDayFirst)
{
    Registry registry;
    // Built directly with a mission and a file number, so they are in none of the registry's
    // lists; only their own date and mission take part in the comparisons.
    MWCustomSaveGame january(&registry, 1, 0), february(&registry, 1, 1), later(&registry, 2, 2);
    january.date = At(2026, 1, 31, 9, 5, 7);
    february.date = At(2026, 2, 1, 8);
    later.date = At(2025, 1, 1, 0);
    // The key is in seconds, with months of 32 days (2764800) and years of 13 such months
    // (35942400). No real day can run into the next month: 31 January lands on day 63 and 1
    // February on day 65. The final 307 is 5 minutes and 7 seconds.
    EXPECT_EQ(january.GetTimeKey(), 2026 * 35942400.0 + 31 * 86400 + 1 * 2764800 + 9 * 3600 + 307);
    EXPECT_TRUE(january.IsLessThan(february));
    EXPECT_FALSE(february.IsLessThan(january));
    EXPECT_TRUE(february.IsLessThan(later)) << "the mission comes first";
    EXPECT_FALSE(later.IsLessThan(january));
    EXPECT_EQ(january.GetDateText(), u"31/01/2026 09:05:07");
    // Six fields of five digits and five separators would need 35 characters, so the text has to
    // be held to 30.
    later.date = SystemTime{0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0};
    EXPECT_LE(later.GetDateText().size(), 30u);
}

TEST_F(SaveRegistryTest, TheRecordRoundTripsAndDropsSavesWhoseFileIsGoneOrOutOfReach)
{
    Registry registry;
    SaveAt(registry, 0, At(2026, 3, 2, 10));
    SaveAt(registry, 3, At(2026, 3, 2, 12));
    SaveAt(registry, 3, At(2026, 3, 2, 11));
    // A save without a mission, at index -1, is stored and restored like the others.
    SaveAt(registry, -1, At(2026, 3, 2, 9));
    const std::vector<uint8_t> record = Record(registry);

    Bytes expected;
    // The counter comes first, then the number of saves. Each save follows in order of creation
    // with its mission, name length and name; titles and dates are not part of the record.
    expected.U32(4).U32(4);
    for (auto [mission, name] : {std::pair{0, "Save_000.dat"}, std::pair{3, "Save_001.dat"},
                                 std::pair{3, "Save_002.dat"}, std::pair{-1, "Save_003.dat"}})
        expected.I32(mission).U32(12).Raw(name, 12);
    EXPECT_EQ(record, expected.data);

    Registry reloaded;
    ASSERT_TRUE(Load(reloaded, record));
    EXPECT_EQ(reloaded.GetSaveCounter(), 4u);
    EXPECT_EQ(Names(*reloaded.FindMissionList(3)),
              (std::vector<std::string>{"Save_001.dat", "Save_002.dat"}));
    EXPECT_EQ((*reloaded.FindMissionList(3)->GetAt(0))->title, u"Before the bridge")
        << "titles and dates come from the files";
    // Writing the reloaded registry gives the same bytes, so loading keeps the counter, the order
    // and the missions.
    EXPECT_EQ(Record(reloaded), record);

    // A file deleted outside the program and names that could reach outside the folder are
    // dropped; the files those names point at stay.
    std::filesystem::remove("profile_07_save_001.dat");
    std::filesystem::create_directories("sub");
    Header().Write().WriteTo("x");
    Header().Write().WriteTo("sub/save_005.dat");
    // Five entries, of which one survives: Save_001.dat has just been deleted, and the other three
    // contain path separators. Dropping them is not an error, so Load still returns true.
    Bytes hostile;
    hostile.U32(9).U32(5);
    for (const std::string name :
         {"Save_000.dat", "Save_001.dat", "..\\..\\x", "../x", "sub/Save_005.dat"})
        hostile.I32(3).U32(uint32_t(name.size())).Raw(name.data(), name.size());
    Registry dropped;
    ASSERT_TRUE(Load(dropped, hostile.data));
    EXPECT_EQ(dropped.GetCustomSaves().GetCount(), 1u);
    EXPECT_EQ((*dropped.GetCustomSaves().GetAt(0))->fileName, "Save_000.dat");
    // Deletes the one survivor. Files x and sub/save_005.dat would be at risk here if their
    // entries had been accepted.
    dropped.DeleteSave(*dropped.GetCustomSaves().GetAt(0));
    EXPECT_TRUE(std::filesystem::exists("x"));
    EXPECT_TRUE(std::filesystem::exists("sub/save_005.dat"));

    // A second reading is reported and adds to what is there.
    ASSERT_TRUE(Load(reloaded, record));
    EXPECT_EQ(reports.Count("A savegame manager cannot be loaded twice !"), 1);
    // Four were there already. Of the record's four files Save_000 and Save_001 have been deleted
    // by now, so the second reading adds two.
    EXPECT_EQ(reloaded.GetCustomSaves().GetCount(), 6u);
}

TEST_F(SaveRegistryTest, HostileRecordsFailWithoutHugeAllocationsOrStrayEntries)
{
    Registry registry;
    SaveAt(registry, 1, At(2026, 3, 2, 10));
    SaveAt(registry, 2, At(2026, 3, 2, 11));
    const std::vector<uint8_t> record = Record(registry);
    // The record is 48 bytes: 8 for counter and count, then 20 for each save. From a cut of 28 on
    // the first save is whole and may stay in the list, but the second is incomplete, so the load
    // fails with one entry at most.
    for (size_t cut = 0; cut < record.size(); ++cut) {
        Registry truncated;
        EXPECT_FALSE(Load(truncated, {record.begin(), record.begin() + std::ptrdiff_t(cut)}))
            << cut;
        EXPECT_LE(truncated.GetCustomSaves().GetCount(), 1u);
    }
    Bytes hugeCount, hugeName;
    // Save_000.dat exists and its entry is readable, yet the registry must end up empty: the
    // impossible count is refused before an entry is taken.
    hugeCount.U32(0).U32(0xFFFFFFFF).I32(0).U32(12).Raw("Save_000.dat", 12);
    // A name length of 2^31 with only 12 bytes behind it has to be refused on the length, not
    // after an attempt to make room for it.
    hugeName.U32(0).U32(1).I32(0).U32(0x80000000u).Raw("Save_000.dat", 12);
    for (const Bytes* hostile : {&hugeCount, &hugeName}) {
        Registry refused;
        EXPECT_FALSE(Load(refused, hostile->data));
        EXPECT_TRUE(refused.GetCustomSaves().IsEmpty());
    }
}

TEST_F(SaveRegistryTest, TheHeaderGivesTitleDateAndLevelOnlyWhenWhole)
{
    Registry registry;
    MWCustomSaveGame save(&registry, 2, 7);
    Header header;
    // The explicit length carries the text past the inner null into the file; without it the
    // literal would end at the null. The reader must stop there, as it must for the level name
    // below.
    header.title = std::u16string(u"Gl\u00FCck\0ignored", 14);
    header.level = std::string("mission_03\0tail", 15);
    header.date = At(2027, 5, 6, 7, 8, 9);
    const std::vector<uint8_t> whole = header.Write().data;
    // Up to the end of the title: the rest of the save is not needed.
    const size_t headerEnd = whole.size() - 6;
    Bytes cut;
    // Cuts from an empty file up to one byte short of the title's end. Each must leave
    // headerLoaded at 0 and the title empty, so no part of an incomplete header is taken over.
    for (size_t size :
         {size_t(0), size_t(3), size_t(9), size_t(20), headerEnd - 40, headerEnd - 1}) {
        cut.data.assign(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        cut.WriteTo("profile_07_save_007.dat");
        // The collector adds up, so it is emptied for each size to make the count of one hold per
        // attempt.
        reports.Clear();
        save.LoadHeader();
        EXPECT_EQ(save.headerLoaded, 0) << size;
        EXPECT_TRUE(save.title.empty()) << size;
        EXPECT_EQ(reports.Count("'Profile_07_Save_007.dat' is not a valid savegame file"), 1)
            << size;
    }
    cut.data.assign(whole.begin(), whole.begin() + std::ptrdiff_t(headerEnd));
    cut.WriteTo("profile_07_save_007.dat");
    save.LoadHeader();
    EXPECT_EQ(save.headerLoaded, 1);
    EXPECT_EQ(save.title, u"Gl\u00FCck");
    EXPECT_EQ(save.levelName, "mission_03");
    EXPECT_EQ(save.GetDateText(), u"06/05/2027 07:08:09");

    // A wrong magic leaves what was read before; a missing file changes nothing, silently.
    Bytes wrong;
    wrong.data = whole;
    wrong.data[0] = 'X';
    wrong.WriteTo("profile_07_save_007.dat");
    reports.Clear();
    save.LoadHeader();
    EXPECT_EQ(save.title, u"Gl\u00FCck");
    EXPECT_EQ(reports.Count("is not a valid savegame file"), 1);
    std::filesystem::remove("profile_07_save_007.dat");
    reports.Clear();
    save.LoadHeader();
    // The save object still holds its old title, but without a file it is no longer valid.
    EXPECT_FALSE(save.IsValid());
    EXPECT_EQ(reports.Reports().size(), 0u);
}
