// A mission scripted end to end, run by the mission's run loop on a level of our level writer
// with a script of our script builder calling the real natives: its victory check opens a
// dialogue, puts the camera on Brannock, fetches and plays the level's sound source and answers
// won, and the run loop ends with MWGame::kWon.
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Flow/MWGame.h"

#include "Common/GameSettings.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/SoundSourcesHunkWriter.h"
#include "Posse/MWBrannock.h"
#include "Profile/MWPlayerProfileManager.h"
#include "ScriptAPI/ComputeCameraOrigin.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"
#include "World/MWEngine.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/Posse/CharacterLevelSupport.h"
#include "support/ReportCollector.h"
#include "support/ScriptTestSupport.h"
#include "support/UI/MenuScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace missionrun;
using scripttest::Vol;

constexpr const char* kLevel = "scriptedlevel";

// The slots the script calls.
constexpr uint32_t kStartDialogue = 0;
constexpr uint32_t kSetCameraPosition = 3;
constexpr uint32_t kGetBrannock = 29;
constexpr uint32_t kGetLocation = 35;
constexpr uint32_t kGetSoundSource = 112;
constexpr uint32_t kActivateSoundSource = 113;

class ScriptedMissionRunTest : public MissionRunFixture {
protected:
    void SetUp() override
    {
        EnterScratchFolder("scriptedrun_");
        GameSettings::Current().levelsFolder = "levels";
        std::filesystem::create_directories("levels");
        ASSERT_TRUE(CatalogueWriter::WriteSampleCatalogueFiles("."));
        ASSERT_TRUE(charactertest::WriteCharacterSprite());
        HunkFile level;
        LevelBytes elements;
        elements.U32(28).U16(1);
        elements.U16(CharacterRecord::kBrannockTypeCode)
            .Append(charactertest::Character(700, 600).Write());
        level.Hunk("ELEM", elements);
        SoundSourceRecord hum;
        hum.soundId = 3;
        hum.global = 1;
        level.Hunk("SND ", SoundSourcesHunkWriter::Sources({hum}));
        ASSERT_TRUE(level.Save(std::string("levels/") + kLevel + ".mwd"));
        WriteScript();
        StartRunLoopServices();
    }

    // "CheckVictoryCondition": dialogue 0, the camera on Brannock, source 0 played, won.
    static void WriteScript()
    {
        scripttest::ProgramBuilder p;
        p.Class("StartUp", 4)
            .Function("CheckVictoryCondition", 16)
            .Op(Q_LOADI, Vol(0), 0, 0)
            .Op(Q_NATIVEPARAM, Vol(0))
            .Op(Q_NATIVECALL, kStartDialogue)
            .Op(Q_NATIVECALL, kGetBrannock)
            .Op(Q_NATIVEGETRETURN, Vol(4))
            .Op(Q_NATIVEPARAM, Vol(4))
            .Op(Q_NATIVECALL, kGetLocation)
            .Op(Q_NATIVEGETRETURN, Vol(8))
            .Op(Q_NATIVEPARAM, Vol(8))
            .Op(Q_NATIVECALL, kSetCameraPosition)
            .Op(Q_NATIVEPARAM, Vol(0))
            .Op(Q_NATIVECALL, kGetSoundSource)
            .Op(Q_NATIVEGETRETURN, Vol(12))
            .Op(Q_NATIVEPARAM, Vol(12))
            .Op(Q_NATIVECALL, kActivateSoundSource)
            .Op(Q_LOADI, Vol(0), 0, 1)
            .Op(Q_RETURNVALUE, Vol(0));
        ASSERT_TRUE(SCBWriter::SaveFile(std::string("levels/") + kLevel + ".scb", p.Write()));
    }
};

TEST_F(ScriptedMissionRunTest, TheScriptPlaysItsMissionToVictory)
{
    ReportCollector reports;
    MWGame& g = Make(kLevel);
    gEachFrame = [](MWGame& game) {
        if (game.framesRun > 400) QuitRequested = true; // never reached
    };
    MenuScript script;
    EXPECT_EQ(g.Run(), MWGame::kWon);
    EXPECT_EQ(script.opened, std::vector<std::string>{"victory"});
    // The level has no dialogues: the dialogue window refuses number 0, which shows the call.
    EXPECT_GE(reports.Count("Trying to play an invalid dialogue"), 1) << reports.Texts();
    ASSERT_NE(g.engine->brannock, nullptr);
    EXPECT_EQ(g.engine->cameraPosition,
              ComputeCameraOrigin(g.engine->brannock->sprite->groundPoint));
    EXPECT_EQ(reports.Count("Trying to get a sound source that has already been destroyed"), 0)
        << reports.Texts();
}

} // namespace
