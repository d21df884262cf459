// The settings store: refusal while unloaded, decimal values, the aligned file layout, and
// saving that unloads the store and never destroys the previous file on a failed write.
#include "VCLIBNG/Settings/VCSettings.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

class VCSettingsTest : public ScratchFolder {};

TEST_F(VCSettingsTest, UnloadedStoreRefusesValues)
{
    VCSettings store;
    EXPECT_FALSE(store.SetInt("Default Profile", 3));
    EXPECT_TRUE(store.GetPairs().empty());
    EXPECT_FALSE(store.IsChanged());
    EXPECT_TRUE(store.Save());

    // The program's own store is never loaded either.
    EXPECT_FALSE(gSettingsStore.IsLoaded());
    EXPECT_FALSE(gSettingsStore.SetInt("Default Profile", 3));
}

TEST_F(VCSettingsTest, ValuesAreDecimalText)
{
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"},
        {3, "3"},
        {-5, "-5"},
        {std::numeric_limits<int32_t>::max(), "2147483647"},
        {std::numeric_limits<int32_t>::min(), "-2147483648"},
    };
    for (const auto& [value, text] : cases) {
        VCSettings store;
        store.MarkLoaded("unused.cfg");
        EXPECT_TRUE(store.SetInt("Key", value));
        EXPECT_EQ(store.GetPairs().at("Key"), text);
    }

    VCSettings store;
    store.MarkLoaded("unused.cfg");
    EXPECT_TRUE(store.SetInt("Default Profile", 1));
    EXPECT_TRUE(store.SetInt("Default Profile", 2));
    ASSERT_EQ(store.GetPairs().size(), 1u);
    EXPECT_EQ(store.GetPairs().at("Default Profile"), "2");
}

// The key column is as wide as the longest key; lines come in key byte order.
TEST_F(VCSettingsTest, SavedLayoutIsAlignedByteForByte)
{
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, int32_t>> values;
        std::string expected;
    };
    const Case cases[] = {
        {"the profile example",
         {{"Sound", 7}, {"Default Profile", 3}},
         "Default Profile = 3\nSound           = 7\n"},
        {"one key", {{"A", -1}}, "A = -1\n"},
        {"byte order puts capitals first",
         {{"b", 1}, {"B", 2}, {"aa", 3}},
         "B  = 2\naa = 3\nb  = 1\n"},
        {"empty key", {{"", 4}, {"xyz", 5}}, "    = 4\nxyz = 5\n"},
    };
    for (const Case& c : cases) {
        {
            VCSettings store;
            store.MarkLoaded("settings.cfg");
            for (const auto& [key, value] : c.values) ASSERT_TRUE(store.SetInt(key, value));
            EXPECT_TRUE(store.Save());
            EXPECT_FALSE(store.IsLoaded());
            EXPECT_FALSE(store.IsChanged());
            EXPECT_TRUE(store.GetPairs().empty());
            EXPECT_FALSE(store.SetInt("Later", 1)); // unloaded by the save
        }
        EXPECT_EQ(Slurp("settings.cfg"), c.expected) << c.label;
        EXPECT_FALSE(std::filesystem::exists("settings.cfg.tmp")) << c.label;
    }
}

TEST_F(VCSettingsTest, DestructionSavesOnlyChangedStores)
{
    {
        VCSettings unchanged;
        unchanged.MarkLoaded("quiet.cfg");
    }
    EXPECT_FALSE(std::filesystem::exists("quiet.cfg"));
    {
        VCSettings unchanged;
        unchanged.MarkLoaded("quiet.cfg");
        EXPECT_TRUE(unchanged.Save());
    }
    EXPECT_FALSE(std::filesystem::exists("quiet.cfg"));
    {
        VCSettings changed;
        changed.MarkLoaded("loud.cfg");
        changed.SetInt("Default Profile", 2);
    }
    EXPECT_EQ(Slurp("loud.cfg"), "Default Profile = 2\n");
}

// A file that cannot be written leaves the previous file as it was; the store empties all the same.
TEST_F(VCSettingsTest, FailedWriteKeepsThePreviousFile)
{
    {
        std::ofstream old("kept.cfg", std::ios::binary);
        old << "Default Profile = 1\n";
    }
    std::filesystem::create_directories("kept.cfg.tmp"); // the aside copy cannot be created
    VCSettings store;
    store.MarkLoaded("kept.cfg");
    store.SetInt("Default Profile", 9);
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(store.GetPairs().empty());
    EXPECT_FALSE(store.IsLoaded());
    EXPECT_EQ(Slurp("kept.cfg"), "Default Profile = 1\n");
    EXPECT_TRUE(std::filesystem::is_directory("kept.cfg.tmp"));

    VCSettings nowhere;
    nowhere.MarkLoaded("no/such/folder/x.cfg");
    nowhere.SetInt("K", 1);
    EXPECT_TRUE(nowhere.Save());
    EXPECT_TRUE(nowhere.GetPairs().empty());
}
