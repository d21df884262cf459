/*
 * Checks how MWSoundCache turns bank files on disk into entries that can be fetched and aged. A
 * test writes small WAV tones and a bank, hands the cache the ids a level asks for through a file,
 * then looks at the groups, entries and reports that result. The banks have to be on disk before
 * the load call, because that call is what reads them. Lookups come last and give null for an id
 * the load did not register.
 */
#include "Sound/MWSoundCache.h"
#include "Sound/MWSoundRequest.h"
#include "VCLIBNG/File/VCFile.h"
#include "support/ReportCollector.h"
#include "support/Sound/SoundFiles.h"

#include <gtest/gtest.h>

using SoundFiles::FxBank;
using SoundFiles::FxGroup;

namespace {

class SoundCacheTest : public SoundFixture {
protected:
    // The level's list of effect ids, as the level hunk gives it, read through a file.
    bool CheckIds(MWSoundCache& cache, const std::vector<uint16_t>& ids)
    {
        Bytes hunk;
        hunk.U16(static_cast<uint16_t>(ids.size()));
        for (uint16_t id : ids) hunk.U16(id);
        return ReadThrough(hunk, [&](VCFile& file) { return cache.CheckLevelFxIds(file); });
    }
    // The same round trip for the sound bank, whose count and ids are 32 bits wide where the
    // effect list uses 16.
    bool SoundIds(MWSoundCache& cache, const std::vector<uint32_t>& ids)
    {
        Bytes hunk;
        hunk.U32(static_cast<uint32_t>(ids.size()));
        for (uint32_t id : ids) hunk.U32(id);
        return ReadThrough(hunk, [&](VCFile& file) { return cache.LoadSoundBank(file); });
    }
    template <typename F>
    bool ReadThrough(const Bytes& bytes, F read)
    {
        bytes.WriteTo("hunk.bin");
        VCFile file;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function
        // returns bool.
        EXPECT_EQ(file.Open("hunk.bin", VCFile::ModeRead), 0);
        return read(file);
    }
    // Collects for the whole test, so counts add up over several loads and a loop has to compare
    // with an earlier count.
    ReportCollector reports;
};

TEST_F(SoundCacheTest, RandomGroupDrawsSilenceByItsWeight)
{
    WriteTone("alpha.wav");
    WriteTone("bravo.wav");
    WriteTone("charlie.wav");
    // A record is given as kind, id, silence weight and names: here a random group with id 7 and
    // weight 1 beside three sounds.
    FxBank({{1, 7, 1, {"alpha", "bravo", "charlie"}}}).WriteTo("data/sounds/marshwind.fxg");
    MWSoundCache cache;
    ASSERT_TRUE(CheckIds(cache, {7}));
    ASSERT_EQ(cache.fxGroups.count(7), 1u);
    EXPECT_EQ(cache.fxGroups[7].silenceWeight, 1);
    EXPECT_EQ(cache.fxEntries[0].name, "alpha.wav");
    int silent = 0;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i)
        if (cache.GetFxEntry(7, 0) == nullptr) ++silent;
    // One silent share beside three sounds gives 1 / (3 + 1) = 0.25. Over 4000 draws the standard
    // deviation is about 0.007, so 0.03 leaves room for four of them.
    EXPECT_NEAR(silent / double(draws), 0.25, 0.03);
}

TEST_F(SoundCacheTest, TopOfTheRandomRangeIsSilentWithoutWeight)
{
    WriteTone("alpha.wav");
    FxBank({{1, 3, 0, {"alpha"}}}).WriteTo("data/sounds/marshwind.fxg");
    MWSoundCache cache;
    ASSERT_TRUE(CheckIds(cache, {3}));
    // Find where the sequence gives 32767 and stop just before it.
    ShellSeedRandom(5);
    uint32_t before = 0;
    while (ShellRand() != kShellRandMax) ++before;
    // Seeding again replays the same sequence, so after the counted draws the next one, taken
    // inside GetFxEntry, is 32767. The group is loaded before the seeding, so the load cannot
    // shift the sequence.
    ShellSeedRandom(5);
    for (uint32_t i = 0; i < before; ++i) ShellRand();
    EXPECT_EQ(cache.GetFxEntry(3, 0), nullptr);
    EXPECT_NE(cache.GetFxEntry(3, 0), nullptr);
}

TEST_F(SoundCacheTest, FixedSingleAndMissingIds)
{
    WriteTone("alpha.wav");
    WriteTone("bravo.wav");
    // Kind 0 picks by variant, kind 1 at random, and kind 2 holds a single sound.
    FxBank(
        {{0, 1, 0, {"alpha", "bravo"}}, {2, 2, 0, {"bravo"}}, {1, 9, 0, {"alpha"}}, {5, 4, 0, {}}})
        .WriteTo("data/sounds/marshwind.fxg");
    MWSoundCache cache;
    // Id 2 twice: the second stays requested and is reported missing; 9 is not requested.
    ASSERT_TRUE(CheckIds(cache, {1, 2, 2, 6}));
    EXPECT_EQ(cache.fxGroups.count(9), 0u);
    EXPECT_EQ(reports.Count("ID 2 requested by level doesn't exist in FX bank !"), 1);
    EXPECT_EQ(reports.Count("ID 6 requested by level doesn't exist in FX bank !"), 1);
    ASSERT_NE(cache.GetFxEntry(1, 1), nullptr);
    EXPECT_EQ(cache.GetFxEntry(1, 1)->name, "bravo.wav");
    EXPECT_EQ(cache.GetFxEntry(1, 2), nullptr) << "variant past the fixed list";
    // A single-sound group ignores the variant, so 200 finds an entry just as 0 does.
    ASSERT_NE(cache.GetFxEntry(2, 200), nullptr);
    EXPECT_EQ(cache.GetFxEntry(2, 0)->name, "bravo.wav");
}

TEST_F(SoundCacheTest, SoundBankScansForwardOnce)
{
    WriteTone("river.wav");
    WriteTone("mill.wav");
    WriteTone("bell.wav");
    SoundFiles::SoundBank({{10, "river"}, {20, "mill"}, {30, "bell"}})
        .WriteTo("data/sounds/marshwind.sbk");
    MWSoundCache cache;
    // 15 is absent (the entry read last, 20, registers under its own id); 10 comes too late.
    ASSERT_TRUE(SoundIds(cache, {15, 30, 10}));
    // The search for 30 goes on from where the one for 15 stopped. When 10 is asked for, its
    // record has been passed, so it is reported missing although the bank holds it.
    EXPECT_EQ(reports.Count("Unable to find ID 15 in sound bank !"), 1);
    EXPECT_EQ(reports.Count("Unable to find ID 10 in sound bank !"), 1);
    EXPECT_NE(cache.FindSourceEntry(20), nullptr);
    EXPECT_NE(cache.FindSourceEntry(30), nullptr);
    EXPECT_EQ(cache.FindSourceEntry(10), nullptr);
    EXPECT_EQ(cache.FindIdOfEntry(cache.FindSourceEntry(30)), 30u);
    EXPECT_EQ(cache.FindIdOfEntry(nullptr), 0u);
}

TEST_F(SoundCacheTest, UnopenableSoundBankStillConsumesTheLevelList)
{
    MWSoundCache cache;
    Bytes hunk;
    hunk.U32(2).U32(1).U32(2).U16(0xBEEF);
    hunk.WriteTo("hunk.bin");
    VCFile file;
    ASSERT_EQ(file.Open("hunk.bin", VCFile::ModeRead), 0);
    EXPECT_TRUE(cache.LoadSoundBank(file));
    // A count and two ids take 4 + 2 * 4 = 12 bytes: the list is read to its end and the 0xBEEF
    // marker is left for whatever reads next.
    EXPECT_EQ(file.Tell(), 12u);
    EXPECT_EQ(reports.Count("Unable to open sound bank"), 1);
}

TEST_F(SoundCacheTest, MenuGroupsRegisterTwoVariantsAndShortGroupsSkipNothing)
{
    WriteTone("menu/click0.wav");
    WriteTone("menu/click1.wav");
    WriteTone("menu/click2.wav");
    WriteTone("menu/solos.wav");
    FxBank({{0, 3, 0, {"click0", "click1", "click2"}},
            {0, 4, 0, {"solos"}},
            {0, 5, 0, {"click0", "click1"}}})
        .WriteTo("data/sounds/menu/menu.fxg");
    MWSoundCache cache;
    EXPECT_TRUE(cache.LoadMenuFxBank());
    // Two from the group of three, one from the short group and two from the last make 5. A key
    // holds the group id in its high 16 bits and the variant in the low ones.
    EXPECT_EQ(cache.menuEntries.size(), 5u);
    EXPECT_EQ(cache.menuEntries.count((3u << 16) | 2), 0u);
    ASSERT_EQ(cache.menuEntries.count(4u << 16), 1u);
    EXPECT_EQ(cache.menuEntries[4u << 16]->name, "\\Menu\\solos.wav");
    ASSERT_NE(cache.GetMenuEntry((5u << 16) | 1), nullptr) << "the group after a short one";
    EXPECT_EQ(cache.GetMenuEntry(99), nullptr);
}

TEST_F(SoundCacheTest, FolderWithATrailingSeparatorFindsItsFiles)
{
    WriteTone("menu/click0.wav");
    FxBank({{0, 3, 0, {"click0", "click0"}}}).WriteTo("data/sounds/menu/menu.fxg");
    GameSettings::Current().soundsFolder = "data\\sounds\\";
    MWSoundCache cache;
    ASSERT_TRUE(cache.LoadMenuFxBank());
    EXPECT_EQ(reports.Count("Unable to open menu sound bank"), 0);
    EXPECT_NE(cache.GetMenuEntry(3u << 16), nullptr);
}

TEST_F(SoundCacheTest, LifetimesOfUnusedSamples)
{
    WriteTone("alpha.wav");
    WriteTone("menu/mmenu.wav");
    FxBank({{2, 1, 0, {"alpha"}}}).WriteTo("data/sounds/marshwind.fxg");
    FxBank({{0, 1, 0, {"mmenu", "mmenu"}}}).WriteTo("data/sounds/menu/menu.fxg");
    MWSoundCache cache;
    ASSERT_TRUE(cache.LoadMenuFxBank());
    ASSERT_TRUE(CheckIds(cache, {1}));
    MWSoundCacheEntry* fx = cache.GetFxEntry(1, 0);
    MWSoundCacheEntry* menu = cache.GetMenuEntry(1u << 16);
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(menu, nullptr);
    // An age of 400 that runs out at call 80 works out at 5 a call; the menu sample goes after
    // half as many.
    EXPECT_EQ(fx->age, 400);
    for (int frame = 1; frame <= 80; ++frame) {
        cache.AgeEntries();
        EXPECT_EQ(menu->IsLoaded(), frame < 40) << frame;
        EXPECT_EQ(fx->IsLoaded(), frame < 80) << frame;
    }
    // A sample used every frame never unloads; each use adds 200.
    ASSERT_NE(cache.GetFxEntry(1, 0), nullptr);
    // Each pass ages the entry first and then uses it, and 300 passes go far beyond the 80 an
    // unused sample lasted.
    for (int frame = 0; frame < 300; ++frame) {
        cache.AgeEntries();
        ASSERT_NE(cache.GetFxEntry(1, 0), nullptr);
    }
    EXPECT_TRUE(fx->IsLoaded());
}

// A bank's sound names are joined to the sounds folder: one that leads out of it stops the bank
// with a report, and no entry takes it.
TEST_F(SoundCacheTest, BankNamesOutsideTheSoundsFolderAreRefused)
{
    WriteTone("alpha.wav");
    // Even a subfolder of the sounds folder is refused, as is a drive prefix.
    for (const std::string name : {"../alpha", "..\\..\\alpha", "menu/alpha", "C:alpha"}) {
        SCOPED_TRACE(name);
        const int before = reports.Count("Invalid sound name in bank : ");
        FxBank({{1, 1, 0, {name}}}).WriteTo("data/sounds/marshwind.fxg");
        FxBank({{0, 3, 0, {name, name}}}).WriteTo("data/sounds/menu/menu.fxg");
        SoundFiles::SoundBank({{1, name}}).WriteTo("data/sounds/marshwind.sbk");
        MWSoundCache cache;
        CheckIds(cache, {1});
        EXPECT_EQ(cache.GetFxEntry(1, 0), nullptr);
        cache.LoadMenuFxBank();
        EXPECT_TRUE(SoundIds(cache, {1}));
        EXPECT_EQ(cache.FindSourceEntry(1), nullptr);
        // One report for each of the three banks: the menu bank holds the name twice but stops at
        // the first.
        EXPECT_EQ(reports.Count("Invalid sound name in bank : ") - before, 3);
    }
}

TEST_F(SoundCacheTest, HostileBanksStopCleanly)
{
    WriteTone("alpha.wav");
    // A record count far beyond the records, and every truncation of a real bank.
    const Bytes bank = FxBank({{1, 1, 0, {"alpha", "alpha"}}, {2, 2, 0, {"alpha"}}}, 70000);
    // The last pass, with cut equal to the size, keeps every record and leaves only the count of
    // 70000 wrong.
    for (size_t cut = 0; cut <= bank.data.size(); ++cut) {
        Bytes part;
        part.Raw(bank.data.data(), cut);
        part.WriteTo("data/sounds/marshwind.fxg");
        part.WriteTo("data/sounds/menu/menu.fxg");
        MWSoundCache cache;
        EXPECT_TRUE(CheckIds(cache, {1, 2}));
        EXPECT_TRUE(cache.LoadMenuFxBank());
    }
    // A sound bank name of 64 bytes is outside the format: nothing further registers.
    SoundFiles::SoundBank({{1, std::string(64, 'x')}, {2, "alpha"}})
        .WriteTo("data/sounds/marshwind.sbk");
    MWSoundCache cache;
    EXPECT_TRUE(SoundIds(cache, {1, 2}));
    // The long name comes first, so id 2 behind it is not registered either.
    EXPECT_TRUE(cache.sourceEntries.empty());
}

} // namespace
