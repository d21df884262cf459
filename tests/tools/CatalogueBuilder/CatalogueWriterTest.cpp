// Our catalogue table: what the sample holds, and lines the reader refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CatalogueBuilder/CatalogueWriter.h"

namespace {

using namespace CatalogueWriter;

// Scans the weapons in order and stops at the first match, so an empty list gives false and a
// repeated id still gives true.
bool HasWeapon(const Catalogue& c, int32_t id)
{
    return std::any_of(c.weapons.begin(), c.weapons.end(),
                       [id](const WeaponRecord& r) { return r.id == id; });
}

TEST(CatalogueWriterTest, TheSampleHoldsTheSpecialWeaponsThePosseAndTwoVillains)
{
    std::string error;
    Catalogue sample;
    ASSERT_TRUE(ParseCatalogueTable(SampleCatalogueTable(), sample, error)) << error;
    // The first weapon is the fallback, no special one.
    EXPECT_GT(sample.weapons.front().id, 0);
    for (int32_t id : {-2, -3, -4}) EXPECT_TRUE(HasWeapon(sample, id)) << id;
    // This must stop the test on a mismatch, because the next loop indexes the first six
    // characters directly.
    ASSERT_EQ(sample.characters.size(), 8u);
    // The order counts as well as the ids: index 0 must hold -2 and index 5 must hold -7.
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(sample.characters[i].id, -2 - i);
    for (const CharacterRecord& character : sample.characters)
        EXPECT_TRUE(HasWeapon(sample, character.weaponId)) << character.id;
    // Each file must be exactly one header plus fixed-size records, so padding or a trailer would
    // fail here.
    EXPECT_EQ(WeaponsFileBytes(sample.weapons).Size(),
              kHeaderBytes + sample.weapons.size() * kWeaponRecordBytes);
    EXPECT_EQ(CharactersFileBytes(sample.characters).Size(),
              kHeaderBytes + sample.characters.size() * kCharacterRecordBytes);
}

TEST(CatalogueWriterTest, TheReaderRefusesLinesThatAreNotRecords)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"gun 1 2\n", "line 1: not a weapon or character record"},
        {"# fine\nweapon 1 200\n", "line 2: not a weapon or character record"},
        {"character -2 1 1 2 3 4 5 6 7 1 2 3 4 5 6 7 8 9\n",
         "line 1: not a weapon or character record"},
        {"character -2 1 256 2 3 4 5 6 7 1 2 3 4 5 6 7 8\n",
         "line 1: not a weapon or character record"},
        {"weapon 1 70000 10 6 1 0 0 0 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n",
         "line 1: not a weapon or character record"},
    };
    for (const Case& c : cases) {
        // Fresh objects for each row keep an earlier message from satisfying a later comparison.
        Catalogue catalogue;
        std::string error;
        EXPECT_FALSE(ParseCatalogueTable(c.text, catalogue, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    Catalogue catalogue;
    std::string error;
    EXPECT_TRUE(ParseCatalogueTable(
        "\n# comment\ncharacter -2 1 1 2 3 4 5 6 7 1 2 3 4 5 6 7 8 # trailing\n", catalogue, error))
        << error;
    ASSERT_EQ(catalogue.characters.size(), 1u);
    // The last of the 17 numbers lands in the eighth trait, so the trailing comment neither shifts
    // nor replaces a value.
    EXPECT_EQ(catalogue.characters[0].traits[7], 8);
}

} // namespace
