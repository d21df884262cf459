// The character catalogue: the record layout, lookups, the version warning and hostile files,
// each of which leaves the catalogue empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "CatalogueBuilder/CatalogueWriter.h"
#include "Elements/MWCharacterProfile.h"
#include "Elements/MWPsychoanalyst.h"
#include "support/ReportCollector.h"
#include "support/WorkingFolder.h"

namespace {

using CatalogueWriter::CharacterRecord;

// Leaves every other field at the writer's defaults, so two records sharing an id can still be
// told apart by weaponId.
CharacterRecord Character(int32_t id, int32_t weaponId = 1)
{
    CharacterRecord r;
    r.id = id;
    r.weaponId = weaponId;
    return r;
}

class PsychoanalystTest : public WorkingFolder {
protected:
    void SetUp() override
    {
        WorkingFolder::SetUp();
        std::filesystem::create_directories("data/configuration");
    }
    static void Put(const LevelBytes& bytes)
    {
        // A fatal assertion returns only from the function it stands in, so a failed write marks
        // the test as failed but the caller still carries on after Put.
        ASSERT_TRUE(bytes.WriteFile(CatalogueWriter::kCharactersPath));
    }
    static void Put(const std::vector<CharacterRecord>& records)
    {
        Put(CatalogueWriter::CharactersFileBytes(records));
    }

    // Declared before the catalogue, so it is constructed first and destroyed last, and is there
    // for the catalogue's whole lifetime.
    ReportCollector reports;
    MWPsychoanalyst catalogue;
};

TEST_F(PsychoanalystTest, TheGlobalCatalogueIsClearedOnlyByItsOwnDestructor)
{
    EXPECT_EQ(MWPsychoanalyst::Instance(), &catalogue);
    {
        MWPsychoanalyst inner;
        EXPECT_EQ(MWPsychoanalyst::Instance(), &inner);
    }
    // The newest catalogue takes over the global pointer, and its destruction leaves null rather
    // than handing the pointer back to the outer catalogue, which is still alive.
    EXPECT_EQ(MWPsychoanalyst::Instance(), nullptr);
}

TEST_F(PsychoanalystTest, ConstructionValues)
{
    const MWCharacterProfile profile;
    EXPECT_EQ(profile.weaponId, -1);
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(profile.GetAttribute(i), 0);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(profile.GetBehaviourTrait(i), 0);
}

TEST_F(PsychoanalystTest, ARecordReadsEveryFieldInItsPlace)
{
    CharacterRecord r;
    // The bytes within each wide value differ, so a wrong byte order or a shifted field changes
    // what is read back. The negative id also checks the sign, and the trait 250 would not survive
    // a signed 8-bit read.
    r.id = -0x01020304;
    r.attributes = {80, 0, 0, 0, 0, 0, 65};
    r.reserved = 0xBEEF;
    r.weaponId = 0x0A0B0C0D;
    r.traits = {1, 2, 3, 4, 5, 6, 7, 250};
    EXPECT_EQ(CatalogueWriter::CharacterRecordBytes(r).Size(), MWCharacterProfile::kRecordBytes);
    Put({r});

    ASSERT_TRUE(catalogue.LoadProfiles());
    const MWCharacterProfile* p = catalogue.FindProfile(-0x01020304);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetAttribute(MWCharacterProfile::kHealthAttribute), 80);
    EXPECT_EQ(p->GetAttribute(MWCharacterProfile::kAccuracyAttribute), 65);
    EXPECT_EQ(p->attributes, r.attributes);
    EXPECT_EQ(p->reserved, 0xBEEF);
    EXPECT_EQ(p->weaponId, 0x0A0B0C0D);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(p->GetBehaviourTrait(i), r.traits[i]) << i;
    EXPECT_EQ(reports.Reports().size(), 0u) << reports.Texts();
}

TEST_F(PsychoanalystTest, LookupsFindTheFirstAndAMissingIdAnswersNull)
{
    // The two records with id -3 carry weapons 11 and 12, so the weapon found shows which one the
    // lookup chose.
    Put({Character(-2, 10), Character(-3, 11), Character(-3, 12)});
    ASSERT_TRUE(catalogue.LoadProfiles());
    EXPECT_EQ(catalogue.FindProfile(-3)->weaponId, 11);
    EXPECT_EQ(reports.Count("Character could not be found in catalog."), 0);
    EXPECT_EQ(catalogue.FindProfile(-7), nullptr);
    EXPECT_EQ(reports.Count("Character could not be found in catalog."), 1);
}

TEST_F(PsychoanalystTest, AnotherVersionWarnsAndLoads)
{
    // The second argument is the file's version: 3 here, where the loader expects 4. A mismatch is
    // reported but does not stop the load.
    Put(CatalogueWriter::CharactersFileBytes({Character(-2)}, 3));
    ASSERT_TRUE(catalogue.LoadProfiles());
    EXPECT_NE(catalogue.FindProfile(-2), nullptr);
    EXPECT_EQ(reports.Count("Version Check Failed on character profiles (file version 3, "
                            "expected version 4)."),
              1);
    EXPECT_EQ(reports.Reports().size(), 1u) << reports.Texts();
}

TEST_F(PsychoanalystTest, AnEmptyCatalogueLoadsAndFindsNothing)
{
    // Naming the vector type selects the record overload of Put. The result is a well-formed file
    // with no records, unlike a file of zero bytes, which fails to load.
    Put(std::vector<CharacterRecord>{});
    ASSERT_TRUE(catalogue.LoadProfiles());
    EXPECT_EQ(catalogue.FindProfile(-2), nullptr);
}

TEST_F(PsychoanalystTest, AMissingFileWarnsFailsAndEmpties)
{
    Put({Character(-2)});
    // Loading a record first gives the failed load something to drop; otherwise the count of 0
    // below would prove nothing.
    ASSERT_TRUE(catalogue.LoadProfiles());
    std::filesystem::remove(CatalogueWriter::kCharactersPath);
    EXPECT_FALSE(catalogue.LoadProfiles());
    EXPECT_EQ(catalogue.GetProfiles().GetCount(), 0u);
    EXPECT_EQ(reports.Count("Unable to locate character profile file"), 1);
    EXPECT_EQ(catalogue.FindProfile(-2), nullptr);
}

TEST_F(PsychoanalystTest, EveryCutOfAThreeRecordFileFailsAndEmpties)
{
    const LevelBytes whole =
        CatalogueWriter::CharactersFileBytes({Character(-2), Character(-3), Character(9)});
    // Runs from an empty file to one byte short of the whole. Each round first loads one good
    // record, so a count of 0 afterwards shows that the failed load cleared it.
    for (size_t size = 0; size < whole.Size(); ++size) {
        Put({Character(-4)});
        ASSERT_TRUE(catalogue.LoadProfiles());
        ASSERT_TRUE(LevelBytes::WriteFile(CatalogueWriter::kCharactersPath, whole.Prefix(size)));
        EXPECT_FALSE(catalogue.LoadProfiles()) << size;
        EXPECT_EQ(catalogue.GetProfiles().GetCount(), 0u) << size;
    }
    // The uncut bytes load all three records, so the failures above come from the cuts alone.
    Put(whole);
    EXPECT_TRUE(catalogue.LoadProfiles());
    EXPECT_EQ(catalogue.GetProfiles().GetCount(), 3u);
}

TEST_F(PsychoanalystTest, ACountPastTheBytesLeftFailsWithoutReadingOn)
{
    // Version 4 is the expected one, so only the count is wrong: it claims 65535 records where one
    // was written. The zero padding leaves some bytes after that record, but far too few for the
    // claim.
    LevelBytes bytes = CatalogueWriter::CharactersFileBytes({Character(1)}, 4, 65535);
    while (bytes.Size() < 60) bytes.U8(0);
    Put(bytes);
    EXPECT_FALSE(catalogue.LoadProfiles());
    EXPECT_EQ(catalogue.GetProfiles().GetCount(), 0u);
}

} // namespace
