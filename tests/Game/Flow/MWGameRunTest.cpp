// The mission's run loop on a level of our level writer with a compiled script of our script
// builder, under an injected clock, with keys pushed through the input queue: the restart save,
// quick save and load and when they are refused (in the pause too), screenshots, focus loss,
// the ways a mission ends, and the path finder stopped on every return.
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Flow/MWGame.h"

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWPathFinder.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWSequenceManager.h"
#include "AI/MWStepCommands.h"
#include "BootMenuAssets/PixelFont.h"
#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Common/MakeBriefingPrefix.h"
#include "Flow/Launcher.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/ScriptStringsWriter.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWGameInputTranslator.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleFont.h"
#include "ScriptAPI/MWScriptMission.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"
#include "Sound/MWSound.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCInput.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/GLTestFixture.h"
#include "support/Posse/CharacterLevelSupport.h"
#include "support/ReportCollector.h"
#include "support/ScratchFolder.h"
#include "support/ScriptTestSupport.h"
#include "support/SdlEvents.h"
#include "support/Sound/SoundStage.h"
#include "support/UI/MenuScript.h"

#include "Platform/Mixer.h"
#include "Platform/Shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace missionrun;

constexpr const char* kLevel = "runlevel";

int32_t gVictoryAnswer = 0;
uint8_t KeyIndex(SDL_Scancode scancode) { return ScancodeToKeyIndex(scancode); }

class GameRunTest : public MissionRunFixture {
protected:
    void SetUp() override
    {
        EnterScratchFolder("gamerun_");
        GameSettings::Current().levelsFolder = "levels";
        MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
        profile->activeKeys.codes.fill(0);
        profile->activeKeys.codes[27] = KeyIndex(SDL_SCANCODE_F5);
        profile->activeKeys.codes[28] = KeyIndex(SDL_SCANCODE_F9);
        profile->activeKeys.codes[22] = KeyIndex(SDL_SCANCODE_LCTRL);
        std::filesystem::create_directories("levels");
        ASSERT_TRUE(CatalogueWriter::WriteSampleCatalogueFiles("."));
        HunkFile level;
        LevelBytes elements;
        ASSERT_TRUE(charactertest::WriteCharacterSprite());
        elements.U32(28).U16(2);
        elements.U16(CharacterRecord::kBrannockTypeCode)
            .Append(charactertest::Character(100, 100).Write());
        elements.U16(CharacterRecord::kParsonTypeCode)
            .Append(charactertest::Character(150, 100).Write());
        level.Hunk("ELEM", elements);
        ASSERT_TRUE(level.Save(std::string("levels/") + kLevel + ".mwd"));
        WriteScript();
        StartRunLoopServices();
        gVictoryAnswer = 0;
    }

    // A "StartUp" class whose "CheckVictoryCondition" answers gVictoryAnswer.
    static void WriteScript()
    {
        using namespace scripttest;
        VMCoreCustom::SetNativeBinder([](ScriptNative* table, int32_t) {
            table[0] = [](const NativeArgumentBlock&) { return gVictoryAnswer; };
        });
        ProgramBuilder p;
        ClassBuilder& c = p.Class("StartUp", 4);
        c.Function("CheckVictoryCondition", 4);
        c.Op(Q_NATIVECALL, 0).Op(Q_NATIVEGETRETURN, Vol(0)).Op(Q_RETURNVALUE, Vol(0));
        ASSERT_TRUE(SCBWriter::SaveFile(std::string("levels/") + kLevel + ".scb", p.Write()));
    }

    MWGame& Make(const char* level = kLevel) { return MissionRunFixture::Make(level); }

    // A press and release of the key in the input queue (read in the next frame).
    void Tap(SDL_Scancode scancode, SDL_Scancode held = SDL_SCANCODE_UNKNOWN)
    {
        if (held != SDL_SCANCODE_UNKNOWN) input->PushSdlEvent(Key(SDL_KEYDOWN, held));
        input->PushSdlEvent(Key(SDL_KEYDOWN, scancode));
        input->PushSdlEvent(Key(SDL_KEYUP, scancode));
        if (held != SDL_SCANCODE_UNKNOWN) input->PushSdlEvent(Key(SDL_KEYUP, held));
    }
};

TEST_F(GameRunTest, RestartSaveAtStartThenTheQuitFlagEndsWith5)
{
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    gEachFrame = [](MWGame& game) {
        if (game.framesRun == 2) QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_EQ(g.framesRun, 3u);
    EXPECT_TRUE(std::filesystem::exists("profile_00_briefing_restart"));
    EXPECT_FALSE(g.engine->pathFinder->running);
    EXPECT_EQ(g.engine->framesDrawn, 3u);
    // Frames are paced to 40 ms on the injected clock.
    EXPECT_GE(gNow - 1000, 3 * 40u);
}

// Each pass the orders give the cursor's gauge, and the run loop hands it to the cursor as its
// tint strength; off the shooting cursors it is the level's first setting (40 without one).
TEST_F(GameRunTest, TheCursorTakesItsTintStrengthFromTheOrders)
{
    ASSERT_EQ(input->tintPercent, 50);
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    static std::vector<uint16_t> tints;
    tints.clear();
    gEachFrame = [](MWGame& game) {
        tints.push_back(game.input->tintPercent);
        if (game.framesRun == 2) QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    ASSERT_EQ(tints.size(), 3u);
    EXPECT_EQ(g.engine->frameHolder.cacheSetting, 40);
    for (const uint16_t tint : tints) EXPECT_EQ(tint, g.engine->frameHolder.cacheSetting);
}

TEST_F(GameRunTest, TheBehaviourStartsTheLevelBeforeTheRestartSave)
{
    using AI = MWArtificialIntelligence;
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    AI::gAlertMaximumAll = 2;
    gEachFrame = [](MWGame& game) {
        if (game.framesRun == 1) QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    // The level start reset the maximum and numbered the posse.
    EXPECT_EQ(AI::gAlertMaximumAll, 0);
    ASSERT_EQ(g.engine->posseList.GetCount(), 2u);
    EXPECT_EQ(g.engine->GetPlayerCharacter(0)->GetIndex(), 0);
    EXPECT_EQ(g.engine->GetPlayerCharacter(1)->GetIndex(), 1);
    // The restart save was written after it.
    AI::gAlertMaximumAll = 2;
    EXPECT_TRUE(g.engine->SaveOrLoadGame(MakeBriefingPrefix() + "Restart", nullptr, false));
    EXPECT_EQ(AI::gAlertMaximumAll, 0);
}

// The run with the sound switch on and a voice of its own playing from the first frame, so
// that pausing and resuming the game's sound shows on the mixer.
class HeardGameRunTest : public GameRunTest {
protected:
    void SetUp() override
    {
        GameRunTest::SetUp();
        stage.Start(sound);
        static const int16_t kHum[256] = {1000, -1000};
        gHum = MixerCreateSample(true, kHum, 256, false, 22050);
        ASSERT_NE(gHum, nullptr);
    }
    // A voice that loops on until the level's sounds stop.
    static MixerVoice* StartHum()
    {
        MixerVoice* voice = MixerPlaySample(gHum);
        MixerSetVoiceLoopCount(voice, -1);
        MixerFlushCommands();
        return voice;
    }
    static bool Paused(MixerVoice* voice)
    {
        MixerFlushCommands();
        return (voice->flags & MixerVoicePaused) != 0;
    }

    SoundStage stage;
    static inline MixerSample* gHum = nullptr;
    static inline MixerVoice* gVoice = nullptr;
};

TEST_F(HeardGameRunTest, VictoryEndsWith2AndDefeatWith5)
{
    for (int32_t answer : {1, 2}) {
        SCOPED_TRACE(answer);
        game.reset();
        gVictoryAnswer = answer;
        MWGame& g = Make();
        gVoice = StartHum();
        gEachFrame = [](MWGame& game) {
            if (game.framesRun > 400) QuitRequested = true; // never reached
        };
        // The mission-end screen finds no step for it and sees the window closed: a won
        // mission goes on, a lost one quits.
        MenuScript script;
        EXPECT_EQ(g.Run(), answer == 1 ? MWGame::kWon : MWGame::kQuit);
        EXPECT_EQ(script.opened, std::vector<std::string>{answer == 1 ? "victory" : "defeat"});
        QuitRequested = false;
        EXPECT_LT(g.framesRun, 100u);
        EXPECT_FALSE(g.engine->pathFinder->running);
        ASSERT_NE(gVoice, nullptr);
        EXPECT_TRUE(Paused(gVoice)) << "the mission's end pauses its sound";
    }
}

// Left Shift + F11 opens the command line; while it is open the mission does not tick, and each
// frame hands the line one typed character, or 0 when none is left. The screen is black but for
// the line, written in the tooltip font at the top left. "vesko" and Enter win.
TEST_F(GameRunTest, TheCommandLineTakesOneTypedCharacterAFrameAndWins)
{
    std::filesystem::create_directories("data/interface/fonts");
    ASSERT_TRUE(SampleFont::Write("data/interface/fonts/tooltips.fnt"));
    MWGame& g = Make();
    struct Frame {
        uint8_t open;
        uint32_t tick;
        std::string line;
    };
    static std::vector<Frame> frames;
    frames.clear();
    // Lit pixels of the screen: in the line's band at the top left, and in the rows below it.
    static int lineInk = -1, inkBelow = -1;
    lineInk = inkBelow = -1;
    gEachFrame = [this](MWGame& game) {
        frames.push_back({game.translator->record.commandLineOpen, game.engine->tickCounter,
                          drawManager->GetPrintPage().GetLine()});
        if (frames.back().line == "VESKO" && lineInk < 0) {
            VCViewport view;
            ASSERT_TRUE(drawManager->LockViewport(kVCScreenSurfaceId, view, kVCLockRead));
            lineInk = inkBelow = 0;
            // The pointer rests at the screen's centre: only its left half is read.
            for (int y = 0; y < 300; ++y)
                for (int x = 0; x < 400; ++x)
                    (y < 40 ? lineInk : inkBelow) += view.pixels[y * (view.pitch / 2) + x] != 0;
            drawManager->ReleaseViewport(view);
        }
        if (game.framesRun == 1) Tap(SDL_SCANCODE_F11, SDL_SCANCODE_LSHIFT);
        if (game.framesRun == 4) input->PushSdlEvent(TextInput("vesko"));
        if (game.framesRun == 14) input->PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN));
        if (game.framesRun > 100) QuitRequested = true; // never reached
    };
    MenuScript script;
    EXPECT_EQ(g.Run(), MWGame::kWon);
    EXPECT_EQ(script.opened, std::vector<std::string>{"victory"});
    EXPECT_EQ(g.engine->wonFlag, 1);
    // One character a frame: V, VE, ... VESKO, then nothing more until Enter.
    const auto first =
        std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.line == "V"; });
    ASSERT_NE(first, frames.end());
    const size_t v = static_cast<size_t>(first - frames.begin());
    ASSERT_GT(frames.size(), v + 8);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(frames[v + i].line, std::string("VESKO", i + 1));
    EXPECT_EQ(frames[v + 8].line, "VESKO");
    EXPECT_GT(lineInk, 50);
    EXPECT_EQ(inkBelow, 0);
    // The world stood still while the line was open.
    const auto opened =
        std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.open != 0; });
    ASSERT_NE(opened, frames.end());
    for (auto f = opened; f != frames.end() && f->open != 0; ++f) EXPECT_EQ(f->tick, opened->tick);
    // The line closed, and with it the text input: nothing typed is kept now.
    EXPECT_EQ(frames.back().open, 0);
    input->PushSdlEvent(TextInput("x"));
    EXPECT_EQ(g.NextTypedCharacter(), 0);
}

// The open command line shows its prompt and, after the typed text, its cursor: lit pixels in
// the line's band before anything is typed, and the last of them one character further right
// once a character is typed.
TEST_F(GameRunTest, TheCommandLineShowsItsPromptAndCursor)
{
    std::filesystem::create_directories("data/interface/fonts");
    ASSERT_TRUE(SampleFont::Write("data/interface/fonts/tooltips.fnt"));
    MWGame& g = Make();
    struct Band {
        int ink = -1;
        int lastColumn = -1;
    };
    Band empty, typed;
    // The lit pixels of the line's band at the top left (the pointer rests at the screen's
    // centre, right of it), and the rightmost column that holds one.
    const auto read = [this](Band& band) {
        VCViewport view;
        ASSERT_TRUE(drawManager->LockViewport(kVCScreenSurfaceId, view, kVCLockRead));
        band = Band{0, -1};
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 400; ++x)
                if (view.pixels[y * (view.pitch / 2) + x] != 0) {
                    ++band.ink;
                    band.lastColumn = std::max(band.lastColumn, x);
                }
        drawManager->ReleaseViewport(view);
    };
    gEachFrame = [&](MWGame& game) {
        if (game.framesRun == 1) Tap(SDL_SCANCODE_F11, SDL_SCANCODE_LSHIFT);
        if (game.framesRun == 4) {
            ASSERT_NE(game.translator->record.commandLineOpen, 0);
            read(empty);
            input->PushSdlEvent(TextInput("v"));
        }
        if (game.framesRun == 8) {
            ASSERT_EQ(drawManager->GetPrintPage().GetLine(), "V");
            read(typed);
            QuitRequested = true;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_GT(empty.ink, 20) << "no prompt or cursor";
    // One character of the tooltip font further: its glyph and the gap after it.
    EXPECT_EQ(typed.lastColumn - empty.lastColumn,
              (PixelFont::kGlyphWidth + 1) * SampleFont::kScale);
    EXPECT_GT(typed.ink, empty.ink);
}

TEST_F(GameRunTest, LevelThatDidNotLoadIsNotPlayed)
{
    MWGame& g = Make("nosuchlevel");
    EXPECT_FALSE(g.levelLoaded);
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_EQ(g.framesRun, 0u);
    EXPECT_FALSE(std::filesystem::exists("profile_00_briefing_restart"));
    EXPECT_FALSE(g.engine->pathFinder->running);
}

// The level's script strings: its skip save's name, "skip" (string 0).
void WriteSkipString()
{
    ASSERT_TRUE(ScriptStringsWriter::Write(std::string("levels/") + kLevel + ".stf", {"skip"}));
}

// A step of the briefing's cut-scene, carried out by the world at its next tick.
void QueueCutSceneStep(MWEngine& engine, int32_t command)
{
    auto* step = new MWSequenceElement;
    step->command = command;
    engine.sequenceManager.AddSingleStep(step);
}

// The cut-scene's end ends the briefing: the next frame drops the skip save's name and, when
// the run was only for the briefing, quits.
TEST_F(GameRunTest, QuitAfterBriefingStopsThePathFinderToo)
{
    WriteSkipString();
    MWGame& g = Make();
    GameSettings::Current().quitAfterBriefing = 1;
    gEachFrame = [](MWGame& game) {
        if (game.framesRun == 1) {
            ScriptNatives::SetSkipData(0);
            QueueCutSceneStep(*game.engine, MWStepCommand::kCutSceneStart);
        }
        if (game.framesRun == 3) {
            EXPECT_EQ(game.engine->skipSaveName, "Data\\Levels\\Briefing\\skip")
                << "the briefing runs on";
            QueueCutSceneStep(*game.engine, MWStepCommand::kCutSceneEnd);
        }
        if (game.framesRun > 20) QuitRequested = true; // never reached
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_LT(g.framesRun, 10u);
    EXPECT_FALSE(g.engine->pathFinder->running);
    EXPECT_TRUE(g.engine->skipSaveName.empty());
}

// While the briefing's cut-scene runs the mission menu is the briefing's: its third button
// skips the briefing, loading the skip save (here a copy of a quick save made just before it, so
// the world goes back to it); in the mission the same button is the save page.
TEST_F(GameRunTest, TheMenuDuringTheBriefingSkipsIt)
{
    WriteSkipString();
    MWGame& g = Make();
    // The world's tick at the end of each frame.
    static std::vector<uint32_t> ticks;
    ticks.clear();
    gEachFrame = [this](MWGame& game) {
        ticks.push_back(game.engine->tickCounter);
        // Saved in the next frame's event pass, before its tick (the cut-scene takes the keys).
        if (game.framesRun == 1) Tap(SDL_SCANCODE_F5);
        if (game.framesRun == 2) {
            ScriptNatives::SetSkipData(0);
            QueueCutSceneStep(*game.engine, MWStepCommand::kCutSceneStart);
        }
        if (game.framesRun == 4) {
            ASSERT_EQ(game.engine->savedCutSceneByte, 1);
            std::filesystem::create_directories("data/levels/briefing");
            std::filesystem::copy_file("profile_00_quicksave", "data/levels/briefing/skip");
            game.translator->SetCommandState(MWGameInputTranslator::kSetMenuRequested);
        }
        if (game.framesRun == 20) QuitRequested = true;
    };
    // The menu reads the player's keys.
    menu->input = input.get();
    MenuScript script;
    script.Choose("mission", 2);
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_EQ(script.opened, std::vector<std::string>{"mission"});
    EXPECT_TRUE(script.unscripted.empty());
    EXPECT_EQ(g.framesRun, 21u);
    // The world went back once, after the menu, to the quick save's tick, and ticked on from
    // there in the menu's frame.
    ASSERT_EQ(ticks.size(), 21u);
    std::vector<size_t> back;
    for (size_t i = 1; i < ticks.size(); ++i)
        if (ticks[i] < ticks[i - 1]) back.push_back(i);
    ASSERT_EQ(back.size(), 1u) << ::testing::PrintToString(ticks);
    EXPECT_GT(back[0], 4u);
    EXPECT_EQ(ticks[back[0]], ticks[2]) << ::testing::PrintToString(ticks);
}

// Escape held down on the mission menu goes back to the mission once: the key, still down as the
// mission takes input again, is no press of the mission's, so neither its repeat nor its release
// opens the menu again; a fresh tap then does.
TEST_F(GameRunTest, AHeldEscapeOnTheMissionMenuGoesBackOnceAndItsReleaseOpensNoMenu)
{
    MWPlayerProfileManager::GetActiveProfile()->activeKeys.codes[26] =
        KeyIndex(SDL_SCANCODE_ESCAPE);
    MWGame& g = Make();
    const auto escape = [this](uint32_t type) {
        input->PushSdlEvent(Key(type, SDL_SCANCODE_ESCAPE));
    };
    // The mission's frame when the menu went back, when the fresh tap was given and when the
    // menu opened the second time (0: not yet).
    static uint32_t resumedAt = 0, tappedAt = 0, reopenedAt = 0;
    static bool back = false;
    resumedAt = tappedAt = reopenedAt = 0;
    back = false;
    gEachFrame = [&](MWGame& game) {
        const uint32_t frame = game.framesRun;
        if (frame > 400) QuitRequested = true; // never reached
        if (frame == 1) Tap(SDL_SCANCODE_ESCAPE); // opens the menu on its release
        if (back && resumedAt == 0) resumedAt = frame;
        if (resumedAt == 0) return;
        // The held key's repeat in the mission's first passes after the menu, then its release.
        if (frame < resumedAt + 3) escape(SDL_KEYDOWN);
        if (frame == resumedAt + 3) escape(SDL_KEYUP);
        if (frame == resumedAt + 20) {
            tappedAt = frame;
            Tap(SDL_SCANCODE_ESCAPE);
        }
        if (frame > resumedAt + 60) QuitRequested = true; // never reached
    };
    menu->input = input.get();
    MenuScript script;
    // Pressed and held on the menu: its key-down goes back.
    script.Keys("mission", {}, 1, [&] {
        escape(SDL_KEYDOWN);
        back = true;
    });
    script.Close("mission", 0, [this] { reopenedAt = game->framesRun; });
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_TRUE(script.steps.empty());
    EXPECT_EQ(script.opened, (std::vector<std::string>{"mission", "mission"}));
    ASSERT_NE(resumedAt, 0u);
    ASSERT_NE(tappedAt, 0u) << "the menu opened again before the fresh tap, at frame "
                            << reopenedAt << " (back at " << resumedAt << ")";
    EXPECT_GE(reopenedAt, tappedAt);
}

TEST_F(GameRunTest, QuickSaveIsRefusedDuringDialoguesAndInStates11And12)
{
    struct Case {
        const char* what;
        std::function<void(MWEngine&)> hold;
        bool saved;
    } cases[] = {
        {"free to save", [](MWEngine&) {}, true},
        // A voice-less line stays on screen for 76 frames, past the quick save.
        {"a dialogue is shown",
         [](MWEngine& e) {
             e.dialogue.dialogues = {{{1}, {10}, {MWDialogue::kNoVoice}}};
             e.dialogue.playing = 1;
         },
         false},
        {"a dialogue is about to open",
         [](MWEngine& e) {
             e.dialogue.dialogues = {{{1}, {10}, {MWDialogue::kNoVoice}}};
             e.dialogue.Play(0);
         },
         false},
        {"state 11", [](MWEngine& e) { e.viewState.zoomPending[0] = 1; }, false},
    };
    // The dialogues set here are no briefing: the fixture must not skip them.
    gKeepBriefing = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("profile_00_quicksave");
        game.reset();
        MWGame& g = Make();
        c.hold(*g.engine);
        gEachFrame = [this](MWGame& game) {
            if (game.framesRun == 1) Tap(SDL_SCANCODE_F5);
            if (game.framesRun == 4) QuitRequested = true;
        };
        EXPECT_EQ(g.Run(), MWGame::kQuit);
        EXPECT_EQ(std::filesystem::exists("profile_00_quicksave"), c.saved);
        QuitRequested = false;
    }
}

TEST_F(GameRunTest, QuickLoadWithoutFileDoesNothingAndASaveComesBack)
{
    MWGame& g = Make();
    static uint32_t savedTick = 0;
    static uint32_t tickAfterLoad = 0;
    static uint32_t tickBeforeFirstLoad = 0;
    gEachFrame = [this](MWGame& game) {
        MWEngine& e = *game.engine;
        switch (game.framesRun) {
        case 1:
            tickBeforeFirstLoad = e.tickCounter;
            Tap(SDL_SCANCODE_F9); // no quick save yet
            break;
        case 2:
            // Nothing was loaded: the tick went on.
            EXPECT_EQ(e.tickCounter, tickBeforeFirstLoad + 1);
            savedTick = e.tickCounter;
            Tap(SDL_SCANCODE_F5);
            break;
        case 8: Tap(SDL_SCANCODE_F9); break;
        case 9:
            tickAfterLoad = e.tickCounter;
            QuitRequested = true;
            break;
        default: break;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_TRUE(std::filesystem::exists("profile_00_quicksave"));
    // Loaded in the event pass, before that frame's tick.
    EXPECT_EQ(tickAfterLoad, savedTick + 1);
}

TEST_F(GameRunTest, ScreenshotsTakeTheFirstFreeNumber)
{
    for (int i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "screen%03d.tga", i);
        std::ofstream(name) << "taken";
    }
    MWGame& g = Make();
    gEachFrame = [this](MWGame& game) {
        if (game.framesRun == 1) Tap(SDL_SCANCODE_SYSREQ);
        if (game.framesRun == 3) QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_TRUE(std::filesystem::exists("screen003.tga"));
    EXPECT_GT(std::filesystem::file_size("screen003.tga"), 1024u * 768u * 2u);
    EXPECT_FALSE(std::filesystem::exists("screen004.tga"));
    // Once every number up to 997 is taken, 998 is written again and again.
    for (int i = 3; i <= 998; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "screen%03d.tga", i);
        std::ofstream(name) << "taken";
    }
    game.reset();
    QuitRequested = false;
    MWGame& again = Make();
    EXPECT_EQ(again.Run(), MWGame::kQuit);
    EXPECT_GT(std::filesystem::file_size("screen998.tga"), 1024u * 768u * 2u);
    EXPECT_FALSE(std::filesystem::exists("screen999.tga"));
}

TEST_F(HeardGameRunTest, FocusLossPausesSoundAndRegainingForgetsKeys)
{
    MWGame& g = Make();
    gVoice = StartHum();
    static bool pausedWhileAway = false;
    pausedWhileAway = false;
    gOnSleep = [](uint32_t ms) {
        if (ms == 100 && gTenthSleeps == 1) pausedWhileAway = Paused(gVoice);
        if (ms == 100 && gTenthSleeps == 3) WindowFocused = true;
    };
    gEachFrame = [](MWGame& game) {
        if (game.framesRun == 1) {
            game.translator->previousKeys[0x30] = 1;
            WindowFocused = false;
        }
        if (game.framesRun == 2) {
            EXPECT_EQ(game.translator->previousKeys[0x30], 0);
            EXPECT_FALSE(Paused(gVoice)) << "focus back, sound back";
            QuitRequested = true;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_EQ(gTenthSleeps, 3u);
    EXPECT_TRUE(pausedWhileAway);
    EXPECT_FALSE(g.engine->pathFinder->running);
}

TEST_F(GameRunTest, TheBriefingSaveReadsBackWithTheMenuObjectives)
{
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    gEachFrame = [](MWGame& game) {
        if (game.framesRun == 1) QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    menu->AddObjective(4);
    menu->AddObjective(6);
    menu->CompleteObjective(6);
    ASSERT_TRUE(g.engine->SaveBriefingGame());
    menu->CompleteObjective(4);
    menu->AddObjective(9);
    ASSERT_TRUE(g.engine->LoadBriefingGame());
    ASSERT_EQ(menu->objectives.GetCount(), 2u);
    EXPECT_EQ(*menu->objectives.GetAt(0), (MWMenu::ObjectiveEntry{0, 4}));
    EXPECT_EQ(*menu->objectives.GetAt(1), (MWMenu::ObjectiveEntry{1, 6}));
    // Without the file nothing is read and nothing changes.
    std::filesystem::remove("profile_00_briefing_current");
    menu->AddObjective(9);
    EXPECT_FALSE(g.engine->LoadBriefingGame());
    EXPECT_EQ(menu->objectives.GetCount(), 3u);
}

// Where the second tap of the pause key falls against the pause's wait.
enum class SecondTap {
    // Queued with the first, in the frame's pass, before the wait starts.
    kSamePass,
    // Its press queued with the first tap, its release arriving in the wait's first flip.
    kStraddlingTheFirstPass,
    // Press and release both arriving once the wait runs.
    kInTheWait,
};
SecondTap gSecondTap = SecondTap::kSamePass;
MWGame* gPausedGame = nullptr;
bool gCountingPauses = false;
bool gInPause = false;
int gPauses = 0;

// Into SDL's own queue: the platform polls it at the next flip.
void PushToPlatform(SDL_Event event) { SDL_PushEvent(&event); }

// The test's clock, which notices each pause begin (input off, the mission clock stopped: the
// pause's wait comes next) and then pushes the events that reach the wait.
uint32_t PauseWatchingNow()
{
    const bool inPause = gCountingPauses && gInputActive == 0 && gPausedGame->clockStart == -1;
    if (inPause && !gInPause && ++gPauses == 1) {
        if (gSecondTap == SecondTap::kStraddlingTheFirstPass)
            PushToPlatform(Key(SDL_KEYUP, SDL_SCANCODE_P));
        if (gSecondTap == SecondTap::kInTheWait) {
            PushToPlatform(Key(SDL_KEYDOWN, SDL_SCANCODE_P));
            PushToPlatform(Key(SDL_KEYUP, SDL_SCANCODE_P));
        }
    }
    gInPause = inPause;
    return gNow++;
}
const GameClock kPauseWatchingClock{PauseWatchingNow, FakeSleep};

uint32_t CloseTheWindowLater(uint32_t, void*)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
}

// Runs the mission to its quit, the window closed after ten seconds should a pause's wait miss
// its key; true when the frame observer saw the last frame.
bool RunThroughThePause(MWGame& g, const bool& lastFrameReached)
{
    const SDL_TimerID guard = SDL_AddTimer(10000, CloseTheWindowLater, nullptr);
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    SDL_RemoveTimer(guard);
    return lastFrameReached;
}

// Two quick taps of the pause key pause the game and end the pause, wherever the second falls:
// the pause's wait takes it, the game goes on and pauses no more. A wait that missed it would
// run until the guard closes the window.
TEST_F(GameRunTest, ASecondTapOfThePauseKeyEndsThePauseWhereverItFalls)
{
    constexpr uint32_t kTapFrame = 2, kLastFrame = 8;
    MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    profile->activeKeys.codes[30] = KeyIndex(SDL_SCANCODE_P);
    // The platform hands its events to the input queue only once an edition runs.
    Edition = 1;
    SetLauncherInput(input.get());
    SetGameClock(&kPauseWatchingClock);
    profile->StartPlayTime();
    for (const auto& [where, name] :
         {std::pair{SecondTap::kSamePass, "queued in the same pass"},
          std::pair{SecondTap::kStraddlingTheFirstPass, "straddling the wait's first pass"},
          std::pair{SecondTap::kInTheWait, "within the wait"}}) {
        SCOPED_TRACE(name);
        // Named apart from the binding: clang's lambdas cannot capture a structured binding.
        const SecondTap second = where;
        game.reset();
        QuitRequested = false;
        MWGame& g = Make();
        ASSERT_TRUE(g.levelLoaded);
        gSecondTap = second;
        gPausedGame = &g;
        gCountingPauses = gInPause = false;
        gPauses = 0;
        bool lastFrameReached = false;
        gEachFrame = [&](MWGame& game) {
            if (game.framesRun == kTapFrame) {
                gCountingPauses = true;
                Tap(SDL_SCANCODE_P);
                if (second == SecondTap::kSamePass) Tap(SDL_SCANCODE_P);
                if (second == SecondTap::kStraddlingTheFirstPass)
                    input->PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_P));
            }
            if (game.framesRun == kLastFrame) {
                lastFrameReached = true;
                QuitRequested = true;
            }
        };
        EXPECT_TRUE(RunThroughThePause(g, lastFrameReached)) << "the pause did not end";
        EXPECT_EQ(gPauses, 1);
        // Nothing of the taps is left for the frames after the pause.
        EXPECT_EQ(g.translator->previousKeys[KeyIndex(SDL_SCANCODE_P)], 0);
    }
    profile->StopPlayTime();
    SetLauncherInput(nullptr);
    Edition = 0;
    gPausedGame = nullptr;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

VCThreadedInput* gPauseQueue = nullptr;

// The clock of the test below: once the pause begins, a tap of the quick save key is queued for
// the pause's wait to read in its first pass, and a tap of the pause key reaches it only at its
// first flip, once the quick save's tap has been read.
uint32_t QuickSaveInThePauseNow()
{
    const bool inPause = gCountingPauses && gInputActive == 0 && gPausedGame->clockStart == -1;
    if (inPause && !gInPause && ++gPauses == 1) {
        gPauseQueue->PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_F5));
        gPauseQueue->PushSdlEvent(Key(SDL_KEYUP, SDL_SCANCODE_F5));
        PushToPlatform(Key(SDL_KEYDOWN, SDL_SCANCODE_P));
        PushToPlatform(Key(SDL_KEYUP, SDL_SCANCODE_P));
    }
    gInPause = inPause;
    return gNow++;
}
const GameClock kQuickSaveInThePauseClock{QuickSaveInThePauseNow, FakeSleep};

// While paused only the pause key is taken: the quick save key pressed in the pause saves nothing,
// neither then nor once the pause is over, and the pause ends on the pause key; pressed after the
// pause, it saves.
TEST_F(GameRunTest, TheQuickSaveKeyPressedWhilePausedSavesNothing)
{
    constexpr uint32_t kTapFrame = 2, kSaveFrame = 5, kLastFrame = 8;
    MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
    profile->activeKeys.codes[30] = KeyIndex(SDL_SCANCODE_P);
    std::filesystem::remove("profile_00_quicksave");
    Edition = 1;
    SetLauncherInput(input.get());
    SetGameClock(&kQuickSaveInThePauseClock);
    profile->StartPlayTime();
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    gPauseQueue = input.get();
    gPausedGame = &g;
    gCountingPauses = gInPause = false;
    gPauses = 0;
    bool savedBeforeItsKey = true;
    bool lastFrameReached = false;
    gEachFrame = [&](MWGame& game) {
        if (game.framesRun == kTapFrame) {
            gCountingPauses = true;
            Tap(SDL_SCANCODE_P);
        }
        if (game.framesRun == kSaveFrame) {
            savedBeforeItsKey = std::filesystem::exists("profile_00_quicksave");
            Tap(SDL_SCANCODE_F5);
        }
        if (game.framesRun == kLastFrame) {
            lastFrameReached = true;
            QuitRequested = true;
        }
    };
    EXPECT_TRUE(RunThroughThePause(g, lastFrameReached))
        << "the pause did not end on the pause key";
    EXPECT_EQ(gPauses, 1);
    EXPECT_FALSE(savedBeforeItsKey) << "the quick save key pressed in the pause saved";
    EXPECT_TRUE(std::filesystem::exists("profile_00_quicksave"))
        << "the quick save key after the pause did not save";
    profile->StopPlayTime();
    SetLauncherInput(nullptr);
    Edition = 0;
    gPausedGame = nullptr;
    gPauseQueue = nullptr;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Each pass of the run loop hands the record to the test overlay's tuning: a held arrow key moves
// its eye point by one unit a pass, in frames without input too, and nothing once released. The
// save carries none of the overlay, so a quick load leaves the eye where it was last moved.
TEST_F(GameRunTest, HeldArrowKeysMoveTheTestOverlaysEyeAndAQuickLoadLeavesIt)
{
    std::filesystem::remove("profile_00_quicksave");
    // The pointer rests at the screen's centre, as the launcher puts it, off the scrolling edges.
    const VCGeoPoint2D launcherCentre = ScreenCentrePoint;
    ScreenCentrePoint = VCGeoPoint2D(512.0f, 384.0f);
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    std::vector<MWVector3D> eyes;
    bool saved = false;
    uint32_t loadedTick = 0;
    gEachFrame = [&](MWGame& game) {
        eyes.push_back(game.engine->viewOverlay.eye);
        switch (game.framesRun) {
        case 1: input->PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT)); break;
        case 3: input->PushSdlEvent(Key(SDL_KEYUP, SDL_SCANCODE_RIGHT)); break;
        case 4: Tap(SDL_SCANCODE_F5); break;
        case 5:
            saved = std::filesystem::exists("profile_00_quicksave");
            input->PushSdlEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_UP));
            break;
        case 6: input->PushSdlEvent(Key(SDL_KEYUP, SDL_SCANCODE_UP)); break;
        case 7:
            loadedTick = game.engine->tickCounter;
            Tap(SDL_SCANCODE_F9);
            break;
        case 8:
            // Loaded in this frame's event pass: the tick went back.
            EXPECT_LT(game.engine->tickCounter, loadedTick);
            QuitRequested = true;
            break;
        default: break;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    ScreenCentrePoint = launcherCentre;
    ASSERT_TRUE(saved);
    const std::vector<MWVector3D> expected = {
        {1716, 534, 100}, {1716, 534, 100}, // before the key
        {1717, 534, 100}, {1718, 534, 100}, // right held: x + 1 a pass
        {1718, 534, 100}, {1718, 534, 100}, // released, then the quick save
        {1718, 533, 100}, {1718, 533, 100}, // up for one pass: y − 1
        {1718, 533, 100},                   // the quick load
    };
    ASSERT_EQ(eyes.size(), expected.size());
    for (size_t i = 0; i < eyes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(eyes[i].x, expected[i].x);
        EXPECT_EQ(eyes[i].y, expected[i].y);
        EXPECT_EQ(eyes[i].z, expected[i].z);
    }
}

// The mouse pushed against the screen's right edge scrolls as the right arrow does: the pass that
// brings it there moves the pointer after the translator has read it, and from the next pass on
// the test overlay's eye moves one unit right each pass.
TEST_F(GameRunTest, TheMouseAtTheRightEdgeMovesTheTestOverlaysEye)
{
    const VCGeoPoint2D launcherCentre = ScreenCentrePoint;
    ScreenCentrePoint = VCGeoPoint2D(512.0f, 384.0f);
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    std::vector<MWVector3D> eyes;
    gEachFrame = [&](MWGame& game) {
        eyes.push_back(game.engine->viewOverlay.eye);
        if (game.framesRun == 1) input->PushSdlEvent(Motion(2000, 0));
        if (game.framesRun == 4) QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    ScreenCentrePoint = launcherCentre;
    const std::vector<float> expectedX = {1716, 1716, 1716, 1717, 1718};
    ASSERT_EQ(eyes.size(), expectedX.size());
    for (size_t i = 0; i < eyes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(eyes[i].x, expectedX[i]);
        EXPECT_EQ(eyes[i].y, 534.0f);
        EXPECT_EQ(eyes[i].z, 100.0f);
    }
}

} // namespace
