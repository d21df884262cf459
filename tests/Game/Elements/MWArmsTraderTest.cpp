// The weapon catalogue: the record layout field by field, the special slots, lookups, the
// version warning, and hostile files (missing, cut at every byte, a count past the end, a reload
// that lacks a special id), each of which leaves the catalogue empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "CatalogueBuilder/CatalogueWriter.h"
#include "Elements/MWArmsTrader.h"
#include "Elements/MWFirearm.h"
#include "support/ReportCollector.h"
#include "support/WorkingFolder.h"

namespace {

using CatalogueWriter::WeaponRecord;

// The default range of 300 differs from the precise weapon's 1,500, so a test can tell a range the
// loader replaced from one it left alone. Fields not set here keep the writer's defaults.
WeaponRecord Weapon(int32_t id, uint16_t range = 300)
{
    WeaponRecord r;
    r.id = id;
    r.range = range;
    return r;
}

// Members are built in order, so the report collector exists before the catalogue and outlives it.
// Each test therefore starts with a fresh catalogue that is also the current global one.
class ArmsTraderTest : public WorkingFolder {
protected:
    void SetUp() override
    {
        WorkingFolder::SetUp();
        std::filesystem::create_directories("data/configuration");
    }
    static void Put(const LevelBytes& bytes)
    {
        // A failed ASSERT leaves only this helper, not the test that called it: the failure is
        // recorded and the test body runs on.
        ASSERT_TRUE(bytes.WriteFile(CatalogueWriter::kWeaponsPath));
    }
    static void Put(const std::vector<WeaponRecord>& records)
    {
        Put(CatalogueWriter::WeaponsFileBytes(records));
    }
    // The list and the special slots are checked apart, because a slot could still hold a pointer
    // after the profiles themselves have gone.
    void ExpectEmpty()
    {
        EXPECT_EQ(trader.GetProfiles().GetCount(), 0u);
        for (int32_t id : {-2, -3, -4, -5}) EXPECT_EQ(trader.GetSpecialFirearm(id), nullptr) << id;
    }

    ReportCollector reports;
    MWArmsTrader trader;
};

// An older catalogue's destructor must not clear the pointer of a newer one.
TEST_F(ArmsTraderTest, TheGlobalCatalogueIsClearedOnlyByItsOwnDestructor)
{
    EXPECT_EQ(MWArmsTrader::Instance(), &trader);
    auto older = std::make_unique<MWArmsTrader>();
    auto newer = std::make_unique<MWArmsTrader>();
    older.reset();
    EXPECT_EQ(MWArmsTrader::Instance(), newer.get());
    newer.reset();
    // The fixture's own catalogue is still alive here, yet the global is null: destroying the
    // current catalogue does not bring an earlier one back.
    EXPECT_EQ(MWArmsTrader::Instance(), nullptr);
}

TEST_F(ArmsTraderTest, ARecordReadsEveryFieldInItsPlace)
{
    WeaponRecord r;
    // Four different bytes, so a wrong byte order or offset changes the id.
    r.id = 0x01020304;
    // Above 32,767, so a signed 16-bit read would turn it negative.
    r.range = 60000;
    r.lethalPercent = -7;
    r.roundsPerLoad = 12;
    r.pelletsPerShot = 9;
    r.spreadFactor = -300;
    r.loadThreshold = 13200; // x 5 wraps in 16 bits: 66,000 - 65,536
    r.shotLoad = 11;
    r.loadRecovery = -4;
    // Each triple is written as minimum, maximum, mean. The mean of 100 is not the midpoint of 10
    // and 200, which is 105, so the test also shows that it is read from the record and not
    // computed.
    for (uint8_t i = 0; i < 5; ++i)
        r.damage[i] = {uint8_t(10 + i), uint8_t(200 + i), uint8_t(100 + i)};
    // Ties the writer's record length to the reader's; the cut-record test below relies on both
    // being the same.
    EXPECT_EQ(CatalogueWriter::WeaponRecordBytes(r).Size(), MWFirearm::kRecordBytes);
    Put({r});

    ASSERT_TRUE(trader.LoadWeaponProfiles());
    const MWFirearm* p = trader.FindFirearm(0x01020304);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->range, 60000);
    EXPECT_EQ(p->lethalPercent, -7);
    EXPECT_EQ(p->roundsPerLoad, 12);
    EXPECT_EQ(p->pelletsPerShot, 9);
    EXPECT_EQ(p->spreadFactor, -300);
    EXPECT_EQ(p->GetLoadThreshold(), 464);
    // The shot load is scaled by five like the threshold: 11 x 5 = 55. The recovery after it loses
    // its sign, so -4 is answered as 4.
    EXPECT_EQ(p->GetShotLoad(), 55);
    EXPECT_EQ(p->GetLoadRecovery(), 4);
    EXPECT_EQ(p->minDamage, (std::array<uint16_t, 5>{10, 11, 12, 13, 14}));
    EXPECT_EQ(p->maxDamage, (std::array<uint16_t, 5>{200, 201, 202, 203, 204}));
    EXPECT_EQ(p->meanDamage, (std::array<uint16_t, 5>{100, 101, 102, 103, 104}));
    EXPECT_EQ(p->dealsBlows, 0);
    EXPECT_EQ(reports.Reports().size(), 0u) << reports.Texts();
}

TEST_F(ArmsTraderTest, SpecialIdsFillTheirSlotsAndThePreciseWeaponReachesFifteenHundred)
{
    // 65534 is -2 in 16 bits (0xFFFE) and must fill the same slot. -6 lies one past the last
    // special id.
    Put({Weapon(7), Weapon(65534, 90), Weapon(-3), Weapon(-4), Weapon(-5), Weapon(-6)});
    ASSERT_TRUE(trader.LoadWeaponProfiles());
    ASSERT_EQ(trader.GetProfiles().GetCount(), 6u);

    MWFirearm* precise = trader.GetSpecialFirearm(-2);
    ASSERT_NE(precise, nullptr);
    // The id stays as the file gave it; only the range changes, from 90 to the precise range.
    EXPECT_EQ(precise->id, 65534);
    EXPECT_EQ(precise->range, MWArmsTrader::kPreciseRange);
    EXPECT_EQ(trader.GetSpecialFirearm(65534), precise);
    for (int32_t id : {-3, -4, -5}) {
        ASSERT_NE(trader.GetSpecialFirearm(id), nullptr) << id;
        EXPECT_EQ(trader.GetSpecialFirearm(id)->id, id);
        EXPECT_EQ(trader.GetSpecialFirearm(id)->range, 300);
    }
    // 7 and -6 were loaded as ordinary profiles, so a null here means they have no slot, not that
    // they are absent.
    for (int32_t id : {-6, -1, 0, 7}) EXPECT_EQ(trader.GetSpecialFirearm(id), nullptr) << id;
}

TEST_F(ArmsTraderTest, LookupsFindTheFirstAndAMissingIdGivesTheFirstProfile)
{
    // Id 6 occurs twice with different ranges, which shows which record a lookup returns.
    Put({Weapon(5, 100), Weapon(6, 200), Weapon(6, 300)});
    ASSERT_TRUE(trader.LoadWeaponProfiles());
    EXPECT_EQ(trader.FindFirearm(6)->range, 200);
    EXPECT_EQ(reports.Count("Firearm could not be found in catalog."), 0);

    // The fallback is the first record of the file, with range 100, and it is reported once.
    EXPECT_EQ(trader.FindFirearm(99)->range, 100);
    EXPECT_EQ(reports.Count("Firearm could not be found in catalog."), 1);
}

TEST_F(ArmsTraderTest, AnotherVersionWarnsAndLoads)
{
    Put(CatalogueWriter::WeaponsFileBytes({Weapon(5)}, 3));
    ASSERT_TRUE(trader.LoadWeaponProfiles());
    EXPECT_EQ(trader.FindFirearm(5)->id, 5);
    EXPECT_EQ(reports.Count("Version Check Failed on weapon profiles (file version 3, expected "
                            "version 4)."),
              1);
}

TEST_F(ArmsTraderTest, AnEmptyCatalogueLoadsAndFindsNothing)
{
    Put(std::vector<WeaponRecord>{});
    ASSERT_TRUE(trader.LoadWeaponProfiles());
    ExpectEmpty();
    // With no first profile to fall back on, the lookup answers null, so callers must allow for
    // that.
    EXPECT_EQ(trader.FindFirearm(1), nullptr);
    EXPECT_EQ(reports.Count("Firearm could not be found in catalog."), 1);
}

TEST_F(ArmsTraderTest, AMissingFileWarnsFailsAndEmpties)
{
    // A good load comes first; otherwise the catalogue would be empty anyway and the check after
    // the failure would prove nothing.
    Put({Weapon(-3), Weapon(1)});
    ASSERT_TRUE(trader.LoadWeaponProfiles());
    std::filesystem::remove(CatalogueWriter::kWeaponsPath);

    EXPECT_FALSE(trader.LoadWeaponProfiles());
    ExpectEmpty();
    EXPECT_EQ(reports.Count("Unable to locate weapon profile file"), 1);
    EXPECT_EQ(reports.Count("Serialize failed reason is"), 1);
}

TEST_F(ArmsTraderTest, EveryCutOfAThreeRecordFileFailsAndEmpties)
{
    const LevelBytes whole = CatalogueWriter::WeaponsFileBytes({Weapon(-2), Weapon(-3), Weapon(8)});
    for (size_t size = 0; size < whole.Size(); ++size) {
        // Every round refills the catalogue and the -4 slot, so each cut has to empty it anew.
        Put({Weapon(-4)});
        ASSERT_TRUE(trader.LoadWeaponProfiles());
        ASSERT_TRUE(LevelBytes::WriteFile(CatalogueWriter::kWeaponsPath, whole.Prefix(size)));
        EXPECT_FALSE(trader.LoadWeaponProfiles()) << size;
        ExpectEmpty();
    }
    Put(whole);
    EXPECT_TRUE(trader.LoadWeaponProfiles());
    EXPECT_EQ(trader.GetProfiles().GetCount(), 3u);
}

TEST_F(ArmsTraderTest, ACountPastTheBytesLeftFailsWithoutReadingOn)
{
    // One record is present while the count claims 65,535. The zero padding leaves some bytes to
    // read on into, but far fewer than the count needs.
    LevelBytes bytes = CatalogueWriter::WeaponsFileBytes({Weapon(1)}, 4, 65535);
    while (bytes.Size() < 60) bytes.U8(0);
    Put(bytes);
    EXPECT_FALSE(trader.LoadWeaponProfiles());
    ExpectEmpty();
    EXPECT_EQ(reports.Count("Serialize failed reason is"), 1);
}

TEST_F(ArmsTraderTest, ACutRecordEndsTheLoad)
{
    // The count of two is honest about the first record, but the second stops one byte short. It
    // carries a special id, so its slot must stay empty too.
    LevelBytes bytes = CatalogueWriter::WeaponsFileBytes({Weapon(1)}, 4, 2);
    bytes.Append(
        CatalogueWriter::WeaponRecordBytes(Weapon(-3)).Prefix(MWFirearm::kRecordBytes - 1));
    Put(bytes);
    EXPECT_FALSE(trader.LoadWeaponProfiles());
    ExpectEmpty();
}

TEST_F(ArmsTraderTest, AReloadWithoutASpecialIdLeavesItsSlotEmpty)
{
    Put({Weapon(-2), Weapon(-3), Weapon(-4)});
    ASSERT_TRUE(trader.LoadWeaponProfiles());
    ASSERT_NE(trader.GetSpecialFirearm(-3), nullptr);

    // The second file lacks -3, so a slot that is not reset would keep pointing at a profile of
    // the first load.
    Put({Weapon(-2), Weapon(-4)});
    ASSERT_TRUE(trader.LoadWeaponProfiles());
    EXPECT_EQ(trader.GetSpecialFirearm(-3), nullptr);
    EXPECT_EQ(trader.GetSpecialFirearm(-2)->id, -2);
    EXPECT_EQ(trader.GetSpecialFirearm(-4)->id, -4);
}

} // namespace
