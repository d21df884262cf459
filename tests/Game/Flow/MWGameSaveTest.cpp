// The mission object's block of a save game: written and read back, the layouts of versions
// 270 and 271, an older save that kept only minutes, the script option, and a selection that
// names a member the level does not have.
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Flow/MWGame.h"

#include "Common/GameSettings.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "World/MWEngine.h"
#include "support/RecordBytes.h"
#include "support/ReportCollector.h"
#include "support/WorkingFolder.h"
#include "support/Posse/CharacterLevelSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class GameSaveTest : public WorkingFolder {
protected:
    void SetUp() override
    {
        WorkingFolder::SetUp();
        GameSettings::Current() = GameSettings{};
        GameSettings::Current().levelsFolder = "levels";
        GameSettings::Current().scriptOptions = 1;
        std::filesystem::create_directories("levels");
        ASSERT_TRUE(CatalogueWriter::WriteSampleCatalogueFiles("."));
        // Brannock and Parson only.
        HunkFile level;
        LevelBytes elements;
        ASSERT_TRUE(charactertest::WriteCharacterSprite());
        elements.U32(28).U16(2);
        elements.U16(CharacterRecord::kBrannockTypeCode).Append(charactertest::Character(100, 100).Write());
        elements.U16(CharacterRecord::kParsonTypeCode).Append(charactertest::Character(150, 100).Write());
        level.Hunk("ELEM", elements);
        ASSERT_TRUE(level.Save("levels/twomembers.mwd"));
        engine = std::make_unique<MWEngine>(nullptr, &sound);
        ASSERT_TRUE(engine->LoadLevel("twomembers"));
    }
    void TearDown() override
    {
        engine.reset();
        GameSettings::Current() = GameSettings{};
        WorkingFolder::TearDown();
    }

    static std::vector<uint8_t> Write(MWGame& game, GameInput* input)
    {
        {
            VCFile file;
            EXPECT_EQ(file.Open("block.bin", VCFile::ModeWrite), 0);
            EXPECT_TRUE(game.Serialize(file, input));
        }
        std::ifstream in("block.bin", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static bool Read(MWGame& game, const std::vector<uint8_t>& bytes, uint32_t version)
    {
        std::ofstream("read.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        VCFile file;
        EXPECT_EQ(file.Open("read.bin", VCFile::ModeRead), 0);
        file.version = version;
        return game.Serialize(file, nullptr);
    }

    MWSound sound;
    std::unique_ptr<MWEngine> engine;
};

// Five flags, two floats and ten words.
constexpr size_t kPanelBytes = 49;

void Fill(MWGame& game)
{
    game.hoverPanelPicture = 11;
    game.hoverReloadPicture = 12;
    // Parson's fourth mode: the load rebuilds the same words from the type.
    game.actionType = 9;
    game.panelPicture = 16;
    game.selectionMask = MWEngine::kBitParson;
    game.panelMember = 2;
    game.reloadPicture = 8;
    game.blinkFrames = 18;
    game.blinkCount = 19;
    for (uint16_t i = 0; i < 6; ++i) {
        game.quickBlinkFrames[i] = static_cast<uint16_t>(20 + i);
        game.quickBlinkCount[i] = static_cast<uint16_t>(30 + i);
    }
    game.quickStart.SetEnabled(false);
    game.playTimeMs = 3 * 60000 + 5;
    game.panel.SetSpeakerLevel(17, 0.1f, 2);
    game.panel.SetItemsShown(true, false);
}

TEST_F(GameSaveTest, WriteReadWriteGivesTheSameBytes)
{
    MWGame writer;
    Fill(writer);
    GameSettings::Current().saveOption = 1;
    const std::vector<uint8_t> bytes = Write(writer, nullptr);
    // 9 words, 12 blink words, 3 option bytes, 6 pending bytes, marker, time, then the
    // portrait panel's block.
    EXPECT_EQ(bytes.size(), 18u + 24u + 3u + 6u + 2u + 4u + kPanelBytes);

    MWGame reader;
    GameSettings::Current().saveOption = 0;
    ASSERT_TRUE(Read(reader, bytes, 295));
    EXPECT_EQ(reader.actionType, 9);
    EXPECT_EQ(reader.panelPicture, 16);
    EXPECT_TRUE(reader.actionButtons[3].IsChecked());
    EXPECT_EQ(reader.selectionMask, MWEngine::kBitParson);
    EXPECT_EQ(reader.quickBlinkCount[5], 35);
    EXPECT_FALSE(reader.quickStart.IsEnabled());
    EXPECT_EQ(reader.playTimeMs, 3u * 60000 + 5);
    EXPECT_EQ(reader.playTimeMinutes, 3);
    EXPECT_EQ(GameSettings::Current().saveOption, 1);
    EXPECT_EQ(reader.panel.speaker, 17u);
    EXPECT_EQ(reader.panel.mouthFrame, 4u);
    EXPECT_TRUE(reader.panel.AreItemsShown());
    // One member selected: the world selects it.
    ASSERT_EQ(engine->selection.GetCount(), 1u);
    EXPECT_EQ(Write(reader, nullptr), bytes);

    // The default mode held writes the action type as 0.
    GameInput input;
    input.defaultModeHeld = 1;
    const std::vector<uint8_t> held = Write(writer, &input);
    EXPECT_EQ(held[4] | held[5] << 8, 0);
}

TEST_F(GameSaveTest, OlderLayouts)
{
    MWGame writer;
    Fill(writer);
    const std::vector<uint8_t> bytes = Write(writer, nullptr);
    // Version 270 has no blink words: cut them out.
    std::vector<uint8_t> v270(bytes.begin(), bytes.begin() + 18);
    v270.insert(v270.end(), bytes.begin() + 42, bytes.end());
    MWGame reader;
    reader.quickBlinkCount.fill(7);
    ASSERT_TRUE(Read(reader, v270, 270));
    EXPECT_EQ(reader.quickBlinkCount[0], 7);
    EXPECT_EQ(reader.playTimeMs, 3u * 60000 + 5);
    ASSERT_TRUE(Read(reader, bytes, 271));
    EXPECT_EQ(reader.quickBlinkCount[0], 30);

    // An older save: its minutes in place of the marker, and no milliseconds.
    std::vector<uint8_t> minutes(bytes.begin(), bytes.end() - 6 - kPanelBytes);
    minutes.insert(minutes.end(), {42, 0});
    minutes.insert(minutes.end(), bytes.end() - kPanelBytes, bytes.end());
    ASSERT_TRUE(Read(reader, minutes, 295));
    EXPECT_EQ(reader.playTimeMinutes, 42);
    EXPECT_EQ(reader.playTimeMs, 42u * 60000);
}

TEST_F(GameSaveTest, AbsentMemberClearsTheSelectionAndOtherScriptOptionRefuses)
{
    MWGame writer;
    Fill(writer);
    writer.selectionMask = MWEngine::kBitParson | MWEngine::kBitHollis;
    const std::vector<uint8_t> bytes = Write(writer, nullptr);
    MWGame reader;
    ASSERT_TRUE(Read(reader, bytes, 295));
    EXPECT_EQ(reader.selectionMask, 0);
    EXPECT_EQ(engine->selection.GetCount(), 0u);

    ReportCollector reports;
    GameSettings::Current().scriptOptions = 0;
    EXPECT_FALSE(Read(reader, bytes, 295));
    EXPECT_EQ(reports.Count("Inconsistent global options (script)"), 1);

    // Cut anywhere: false, never a read past the end.
    GameSettings::Current().scriptOptions = 1;
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        EXPECT_FALSE(Read(reader, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), 295))
            << cut;
    }

    // The portrait panel's block closes the game's: a mouth frame no face has fails it all.
    std::vector<uint8_t> hostile = bytes;
    hostile[bytes.size() - kPanelBytes + 29] = 9;
    EXPECT_FALSE(Read(reader, hostile, 295));
}

} // namespace
