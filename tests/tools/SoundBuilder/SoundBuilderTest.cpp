// Our sound builder's menu bank and expression tables read back by the game's sound cache: the
// menu keys and their files, the level hunk's three table lists with their speaker kinds and the
// voices the tables name through the expressions resource file; hostile variants (counts past
// the records, cuts, an index past the names, another version) stop cleanly.
#include "SoundBuilder/SoundBuilder.h"
#include "ResourceBuilder/ResourceFileWriter.h"
#include "Sound/MWSoundCache.h"
#include "Sound/MWSoundRequest.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "support/ReportCollector.h"
#include "support/Sound/SoundFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kNames = 40;

uint32_t Key(uint8_t speakerKind, uint8_t table, uint16_t expression)
{
    return MWSoundRequest::ExpressionKey(speakerKind, table, expression);
}

class SoundBuilderTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        std::filesystem::create_directories("data/sounds/expressions/enemy");
        std::filesystem::create_directories("data/sounds/expressions/posse");
    }

    static void Write(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(SoundBuilder::WriteFile(path, bytes)) << path;
    }

    // The expressions resource file: three voices under kNames, each a tone on disk.
    void WriteVoices()
    {
        ResourceFileWriter writer;
        ASSERT_TRUE(writer.AddSounds(
            kNames, {"\\enemy\\halt.wav", "\\enemy\\there.wav", "\\posse\\go.wav"}));
        ASSERT_TRUE(writer.WriteFile("data/sounds/expressions/expressions.res"));
        ASSERT_TRUE(resources.LoadResourceFile("data/sounds/expressions/expressions.res"));
        for (const char* voice : {"enemy/halt.wav", "enemy/there.wav", "posse/go.wav"})
            WriteTone(std::string("expressions/") + voice);
    }

    static std::string TablePath(uint8_t speakerKind, uint16_t table)
    {
        return "data/sounds/expressions/" + SoundBuilder::ExpressionTableName(speakerKind, table);
    }

    VCResourceManager resources;
    ReportCollector reports;
};

TEST_F(SoundBuilderTest, MenuBankGivesEachGroupItsFirstTwoVariants)
{
    for (const char* name : {"press", "hover", "third"})
        WriteTone(std::string("menu/") + name + ".wav");
    // A group of three (the third is skipped), an empty one, then a pair after it.
    const std::vector<SoundBuilder::MenuGroup> groups = {
        {2, {"press", "hover", "third"}}, {5, {}}, {11, {"press.wav", "hover"}}};
    Write("data/sounds/menu/menu.fxg", SoundBuilder::MenuBank(groups));
    MWSoundCache cache;
    ASSERT_TRUE(cache.LoadMenuFxBank());
    ASSERT_EQ(cache.menuEntries.size(), 4u);
    EXPECT_EQ(cache.menuEntries.count((2u << 16) | 2), 0u);
    EXPECT_EQ(cache.menuEntries[(2u << 16) | 1]->name, "\\Menu\\hover.wav");
    EXPECT_EQ(cache.menuEntries[11u << 16]->name, "\\Menu\\press.wav");
    for (uint32_t key : {2u << 16, (2u << 16) | 1, 11u << 16, (11u << 16) | 1}) {
        MWSoundCacheEntry* entry = cache.GetMenuEntry(key);
        ASSERT_NE(entry, nullptr) << std::hex << key;
        EXPECT_TRUE(entry->IsLoaded());
    }
    EXPECT_EQ(reports.Count("Invalid"), 0);

    // A count of 70,000 over the same records, and every cut of it: the complete groups
    // register, the reader stops at the end.
    const std::vector<uint8_t> hostile = SoundBuilder::MenuBank(groups, 70000);
    for (size_t cut = 0; cut <= hostile.size(); ++cut) {
        Write("data/sounds/menu/menu.fxg",
              std::vector<uint8_t>(hostile.begin(), hostile.begin() + cut));
        MWSoundCache cutCache;
        EXPECT_TRUE(cutCache.LoadMenuFxBank());
        // Only the whole file holds all four entries.
        EXPECT_EQ(cutCache.menuEntries.size() == 4u, cut == hostile.size()) << cut;
    }
}

TEST_F(SoundBuilderTest, LevelHunkLoadsEachSpeakersTablesWithTheirVoices)
{
    WriteVoices();
    // Enemy table 7: expression 0 draws halt or there, 1 says there. Civilian table 0 is never
    // loaded; player table 0 is: expression 0 says go.
    Write(TablePath(SoundBuilder::kEnemySpeaker, 7),
          SoundBuilder::ExpressionTable(kNames, {{0, 1}, {1}}));
    Write(TablePath(SoundBuilder::kCivilianSpeaker, 0),
          SoundBuilder::ExpressionTable(kNames, {{0}}));
    Write(TablePath(SoundBuilder::kPlayerSpeaker, 0), SoundBuilder::ExpressionTable(kNames, {{2}}));
    const std::vector<uint8_t> hunk = SoundBuilder::LevelSoundHunk({}, {}, {7, 0}, {0}, {0});
    Write("hunk.bin", hunk);
    VCFile file;
    ASSERT_EQ(file.Open("hunk.bin", VCFile::ModeRead), 0);
    uint32_t version = 0;
    ASSERT_EQ(file.Serialize(&version, 4), 0);
    EXPECT_EQ(version, 3u);
    MWSoundCache cache;
    ASSERT_TRUE(cache.CheckLevelFxIds(file));
    ASSERT_TRUE(cache.LoadSoundBank(file));
    ASSERT_TRUE(cache.LoadExpressionTables(file));
    EXPECT_EQ(file.Tell(), hunk.size());
    EXPECT_EQ(reports.Count("Missing exclamation file"), 0);

    ASSERT_EQ(cache.expressionGroups.size(), 3u);
    const MWSoundFxGroup& halt = cache.expressionGroups[Key(1, 7, 0)];
    EXPECT_EQ(halt.kind, MWSoundFxGroup::kRandom);
    ASSERT_EQ(halt.variants.size(), 2u);
    EXPECT_EQ(cache.expressionEntries[halt.variants[0]].name, "Expressions\\enemy\\halt.wav");
    EXPECT_EQ(cache.expressionEntries[halt.variants[1]].name, "Expressions\\enemy\\there.wav");
    EXPECT_EQ(cache.expressionGroups.count(Key(2, 0, 0)), 0u);
    for (const auto& [key, variant] :
         std::vector<std::pair<uint32_t, uint16_t>>{{Key(1, 7, 0), 1}, {Key(1, 7, 1), 0}}) {
        MWSoundCacheEntry* entry = cache.GetExpressionVariant(key, variant);
        ASSERT_NE(entry, nullptr) << std::hex << key;
        EXPECT_TRUE(entry->IsLoaded());
    }
    MWSoundCacheEntry* go = cache.GetExpressionEntry(Key(0, 0, 0));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name, "Expressions\\posse\\go.wav");
}

TEST_F(SoundBuilderTest, HostileExpressionTablesStopCleanly)
{
    WriteVoices();
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;
        size_t variants; // of expression 0
        const char* report;
    } cases[] = {
        {"count past the expressions", SoundBuilder::ExpressionTable(kNames, {{0, 1}}, 70000),
         false, 2, nullptr},
        {"index past the names", SoundBuilder::ExpressionTable(kNames, {{900}}), true, 1,
         "Invalid exclamation resource index"},
        {"other version", SoundBuilder::ExpressionTable(kNames, {{0}}, -1, 2), true, 1,
         "Invalid file version"},
        {"unknown resource", SoundBuilder::ExpressionTable(kNames + 1, {{0}}), true, 1,
         "Invalid exclamation resource index"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.Clear();
        Write(TablePath(SoundBuilder::kEnemySpeaker, 3), c.bytes);
        MWSoundCache cache;
        EXPECT_EQ(cache.LoadExpressionTable("XET03.dat", 1, 3), c.read);
        ASSERT_EQ(cache.expressionGroups.count(Key(1, 3, 0)), 1u);
        EXPECT_EQ(cache.expressionGroups[Key(1, 3, 0)].variants.size(), c.variants);
        if (c.report != nullptr) {
            EXPECT_EQ(reports.Count(c.report), 1);
            // A variant without a name plays nothing.
            EXPECT_EQ(cache.GetExpressionVariant(Key(1, 3, 0), 0) == nullptr,
                      std::string(c.report) != "Invalid file version");
        }
    }
    // Every cut of a real table fails before its end and keeps what it read.
    const std::vector<uint8_t> table = SoundBuilder::ExpressionTable(kNames, {{0, 1}, {2}});
    for (size_t cut = 0; cut < table.size(); ++cut) {
        Write(TablePath(SoundBuilder::kEnemySpeaker, 3),
              std::vector<uint8_t>(table.begin(), table.begin() + cut));
        MWSoundCache cache;
        EXPECT_FALSE(cache.LoadExpressionTable("XET03.dat", 1, 3)) << cut;
        EXPECT_LE(cache.expressionCount, 3u);
    }
}

} // namespace
