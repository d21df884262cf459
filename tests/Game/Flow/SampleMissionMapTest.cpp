// Our sample mission's map window and its scripted dialogue in the run loop, with keys and the
// mouse pushed through the input queue: the map key opens the minimap and a click on it moves
// the view; in the greeting's hour-glass period the level script starts the dialogue, whose
// voice plays on SDL's disk audio driver and whose end releases the script's step. A second
// press of a key is told from a new one by the game's clock.
#include "AI/MWSequence.h"
#include "BootMenuAssets/PixelFont.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElementActorHuman.h"
#include "Flow/MWGame.h"
#include "Platform/Mixer.h"
#include "Posse/GameInput.h"
#include "Posse/MWParson.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleCampScript.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleDialogue.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleMenus.h"
#include "SampleData/SampleTownLevel.h"
#include "SampleData/SampleTownScript.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "Sound/MWSound.h"
#include "UI/MWDialogue.h"
#include "UI/MWMenuPage.h"
#include "UI/MWMinimap.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Input/VCInput.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/UI/VCUIKeyboard.h"
#include "World/MWEngine.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/Flow/SampleMissionFixture.h"
#include "support/ReportCollector.h"
#include "support/SdlEvents.h"
#include "support/UI/MenuScript.h"
#include "support/UI/ObjectivePanelScreen.h"
#include "support/UI/TextLineRows.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace missionrun;

// The SDL scancode that gives the key index, or none.
SDL_Scancode ScancodeOf(uint16_t key)
{
    for (int code = 1; code < SDL_NUM_SCANCODES; ++code)
        if (ScancodeToKeyIndex(static_cast<uint32_t>(code)) == key)
            return static_cast<SDL_Scancode>(code);
    return SDL_SCANCODE_UNKNOWN;
}

class SampleMissionMapTest : public SampleMissionFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartSampleHudServices("samplemap_"));
        // The texts and voice names, as the launcher loads them.
        ASSERT_TRUE(resources->LoadResourceFile("data/interface/texts.res"));
    }
    void TearDown() override
    {
        MixerClose();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        MissionRunFixture::TearDown();
    }

    void Tap(SDL_Scancode key, bool down)
    {
        input->PushSdlEvent(Key(down ? SDL_KEYDOWN : SDL_KEYUP, key));
    }
    // Relative motion onto the screen point, then a left click there.
    void ClickAt(const VCGeoPoint2D& at)
    {
        const VCGeoPoint2D now = input->GetCursorPoint();
        input->PushSdlEvent(Motion(static_cast<int32_t>(std::lround(at.x - now.x)),
                                   static_cast<int32_t>(std::lround(at.y - now.y))));
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    }
};

struct MapRun {
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
    uint32_t openedAt = 0;
    uint32_t clickedAt = 0;
    VCGeoPoint2D before;
    VCGeoPoint2D after;
    VCGeoPoint2D centred;
};
MapRun gMap;

TEST_F(SampleMissionMapTest, TheMapKeyOpensTheMinimapAndAClickOnItMovesTheView)
{
    MWGame& g = Make(SampleLayout::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    ASSERT_EQ(g.ui.windows.front(), &g.minimap);
    ASSERT_EQ(g.ui.windows.back(), &g.engine->dialogue);
    gMap = MapRun{};
    gEachFrame = [this](MWGame& game) {
        MWMinimap& map = game.minimap;
        MWEngine& world = *game.engine;
        if (game.framesRun == 1) {
            ASSERT_NE(map.mapKey, 0);
            gMap.key = ScancodeOf(map.mapKey);
            ASSERT_NE(gMap.key, SDL_SCANCODE_UNKNOWN);
            world.CenterCameraOnPoint(VCGeoPoint2D(100.0f, 100.0f));
            Tap(gMap.key, true);
        }
        if (game.framesRun == 2) Tap(gMap.key, false);
        if (gMap.openedAt == 0 && map.expanded != 0 && map.animation == 0.0f) {
            gMap.openedAt = game.framesRun;
            gMap.before = world.cameraPosition;
            ClickAt(map.GetLargeBox().GetCenter());
        } else if (gMap.openedAt != 0 && gMap.clickedAt == 0 &&
                   world.cameraPosition != gMap.before) {
            gMap.clickedAt = game.framesRun;
            gMap.after = world.cameraPosition;
            world.CenterCameraOnPoint(
                VCGeoPoint2D(world.levelSize.x * 0.5f, world.levelSize.y * 0.5f));
            gMap.centred = world.cameraPosition;
        }
        if (game.framesRun >= 40) QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    // The key's release starts the roll; five drawn frames unroll it.
    EXPECT_GE(gMap.openedAt, 7u);
    EXPECT_LE(gMap.openedAt, 9u);
    EXPECT_EQ(gMap.clickedAt, gMap.openedAt + 1);
    // The centre of the map's inner box is the middle of the level.
    EXPECT_EQ(gMap.after, gMap.centred);
}

// The interface tells a second press of a key from a new one by the game's clock, as the frames
// are paced, not by the machine's: two presses of the map key three frames apart are a double
// press, unless the game's clock ran on a second between them (as a slow frame would take).
TEST_F(SampleMissionMapTest, ASecondPressOfAKeyIsTimedByTheGamesClock)
{
    struct Case {
        uint32_t clockJumpMs;
        std::vector<uint32_t> releases;
    };
    for (const Case& c : {Case{0, {VCUIKeyboard::kKeyReleased, VCUIKeyboard::kKeyReleasedAgain}},
                          Case{1000, {VCUIKeyboard::kKeyReleased, VCUIKeyboard::kKeyReleased}}}) {
        SCOPED_TRACE(c.clockJumpMs);
        game.reset();
        QuitRequested = false;
        MWGame& g = Make(SampleLayout::kLevelName);
        ASSERT_TRUE(g.levelLoaded);
        const uint16_t mapKey = g.minimap.mapKey;
        const SDL_Scancode key = ScancodeOf(mapKey);
        ASSERT_NE(key, SDL_SCANCODE_UNKNOWN);
        std::vector<uint32_t> releases;
        gEachFrame = [&](MWGame& game) {
            const uint32_t event = game.ui.keyboard.keyEvent[mapKey];
            if (event == VCUIKeyboard::kKeyReleased || event == VCUIKeyboard::kKeyReleasedAgain)
                releases.push_back(event);
            if (game.framesRun == 1 || game.framesRun == 4) Tap(key, true);
            if (game.framesRun == 2 || game.framesRun == 5) Tap(key, false);
            if (game.framesRun == 3) gNow += c.clockJumpMs;
            if (game.framesRun >= 8) QuitRequested = true;
        };
        EXPECT_EQ(g.Run(), MWGame::kQuit);
        gEachFrame = nullptr;
        EXPECT_EQ(releases, c.releases);
    }
}

// The ridge's victory page has its own title and text: the level's closing texts read back from
// the texts' file, and the script chose the victory's text at the mission's start, so the
// mission-end screen finds both.
TEST_F(SampleMissionMapTest, TheRidgesVictoryPageHasItsTitleAndText)
{
    MWGame& g = Make(SampleLayout::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    const MWEngine& world = *g.engine;
    EXPECT_EQ(world.defeatTextIndex, SampleDialogue::kVictoryText);
    const MWDialogue& dialogue = world.dialogue;
    EXPECT_EQ(dialogue.inGameFirstCount, SampleDialogue::kVictoryCount);
    ASSERT_EQ(dialogue.inGameTextIds.size(), 5u);
    for (uint32_t id : dialogue.inGameTextIds) {
        std::u16string text;
        EXPECT_TRUE(resources->GetText(dialogue.inGameTextResource, id, text)) << id;
        EXPECT_FALSE(text.empty()) << id;
    }
    ReportCollector reports;
    QuitRequested = true;
    EXPECT_TRUE(menu->RunMissionEndScreen(1));
    QuitRequested = false;
    EXPECT_EQ(reports.Count("Index is out of range for victory condition"), 0);
}

// Each mission opens on its briefing: the level script's "Briefing" plays the briefing dialogue
// in the first frames, its lines read from the texts' file; and each mission-end page has its
// title and text, the victory's chosen at the start.
struct MissionBriefing {
    const char* level;
    int32_t dialogue;
    int mission;
    size_t closingTexts;
};
const MissionBriefing kBriefings[] = {
    {SampleLayout::kLevelName, SampleDialogue::kRidgeBriefing, 0, 5},
    {SampleCampLevel::kLevelName, 0, 1, 6},
    {SampleTownLevel::kLevelName, 0, 2, 6},
};

TEST_F(SampleMissionMapTest, EachMissionOpensOnItsBriefingAndHasItsClosingTexts)
{
    gKeepBriefing = true;
    for (const MissionBriefing& c : kBriefings) {
        SCOPED_TRACE(c.level);
        // The mission before goes first: its engine's end would clear the new one's globals.
        game.reset();
        MWGame& g = Make(c.level);
        ASSERT_TRUE(g.levelLoaded);
        EXPECT_EQ(g.engine->defeatTextIndex, SampleDialogue::kVictoryText);
        int32_t played = -1;
        uint32_t lineTexts = 0;
        std::vector<std::u16string> shown;
        gEachFrame = [&](MWGame& game) {
            MWDialogue& dialogue = game.engine->dialogue;
            if (played < 0 && !dialogue.IsIdle()) played = dialogue.currentDialogue;
            if (game.framesRun >= 30) QuitRequested = true;
        };
        EXPECT_EQ(g.Run(), MWGame::kQuit);
        EXPECT_EQ(played, c.dialogue);
        const MWDialogue& dialogue = g.engine->dialogue;
        lineTexts = dialogue.textResource;
        const auto& lines = SampleDialogue::BriefingLines(c.mission);
        for (uint32_t line = 0; line < lines.size(); ++line) {
            std::u16string text;
            const uint32_t first = c.mission == 0 ? 1 : 0;
            EXPECT_TRUE(resources->GetText(lineTexts, first + line, text));
            EXPECT_EQ(text, lines[line]);
        }
        EXPECT_EQ(dialogue.inGameFirstCount, SampleDialogue::kVictoryCount);
        ASSERT_EQ(dialogue.inGameTextIds.size(), c.closingTexts);
        for (uint32_t id : dialogue.inGameTextIds) {
            std::u16string text;
            EXPECT_TRUE(resources->GetText(dialogue.inGameTextResource, id, text)) << id;
            EXPECT_FALSE(text.empty()) << id;
        }
        gEachFrame = nullptr;
        QuitRequested = false;
    }
}

// The camp's and the town's own defeats choose their closing texts: a member fallen, or the
// prisoner or Don Esteban dead.
TEST_F(SampleMissionMapTest, TheCampsAndTheTownsDefeatsChooseTheirClosingTexts)
{
    struct Case {
        const char* level;
        int32_t lost;
        uint16_t id;
    };
    for (const Case& c : {Case{SampleCampLevel::kLevelName, SampleCampScript::kLost,
                               SampleCampLevel::kPrisonerElement},
                          Case{SampleTownLevel::kLevelName, SampleTownScript::kLost,
                               SampleTownLevel::kVillainElement}}) {
        SCOPED_TRACE(c.level);
        game.reset();
        MWGame& g = Make(c.level);
        ASSERT_TRUE(g.levelLoaded);
        MWEngine& world = *g.engine;
        ASSERT_NE(world.parson, nullptr);
        const int16_t health = world.parson->health;
        world.parson->health = 0;
        EXPECT_EQ(world.RaiseCheckVictoryCondition(1), c.lost);
        EXPECT_EQ(world.defeatTextIndex, SampleDialogue::kFallenText);
        world.parson->health = health;
        // The one the mission is about: the actor the script fetches by its id.
        world.defeatTextIndex = SampleDialogue::kVictoryText;
        auto* actor = dynamic_cast<MWElementActorHuman*>(
            ResolveScriptActor(ScriptActorTable::Handles().at(c.id)));
        ASSERT_NE(actor, nullptr);
        actor->health = 0;
        EXPECT_EQ(world.RaiseCheckVictoryCondition(1), c.lost);
        EXPECT_EQ(world.defeatTextIndex, SampleDialogue::kOwnDefeatText);
    }
}

// Each mission's menu lists its objectives: the script's objectives name texts of the level's
// objective table, which the menu draws on its panel left of the buttons, in the open
// objective's font and, once the objective is done, in the other.
TEST_F(SampleMissionMapTest, TheMissionMenuListsEachMissionsObjectives)
{
    VCFont openFont;
    ASSERT_TRUE(openFont.Load(MWMenuPage::kListFonts[0]));
    VCFontRenderer open(&openFont, 0);
    VCDrawManager& draw = *drawManager;
    const int width = draw.GetScreenWidth();
    const int height = draw.GetScreenHeight();
    // The panel's right edge: 17 pixels left of the menu's own panel.
    const VCGeoBoundingBox2D menuPanel = MWMenuPage::Place(463, 265, 624, 480);
    const float panelRight = menuPanel.min.x - 17.0f;
    menu->input = input.get();
    const auto menuScreen = [&] { return objectivepanel::MenuScreen(*menu, draw); };
    for (const MissionBriefing& c : kBriefings) {
        SCOPED_TRACE(c.level);
        game.reset();
        // As the launcher starts each mission.
        menu->objectives.RemoveAll();
        MWGame& g = Make(c.level);
        ASSERT_TRUE(g.levelLoaded);
        const MWDialogue& dialogue = g.engine->dialogue;
        const std::vector<std::u16string> expected = SampleDialogue::Objectives(c.mission);
        ASSERT_FALSE(expected.empty());
        // The script's objectives, in order, each naming its text in the level's table.
        ASSERT_EQ(menu->objectives.GetCount(), expected.size());
        int32_t widest = 0;
        for (uint32_t i = 0; i < expected.size(); ++i) {
            const MWMenu::ObjectiveEntry* entry = menu->objectives.GetAt(static_cast<int32_t>(i));
            ASSERT_NE(entry, nullptr);
            ASSERT_GE(entry->id, 0);
            ASSERT_LT(static_cast<size_t>(entry->id), dialogue.menuTextIds.size());
            std::u16string text;
            EXPECT_TRUE(resources->GetText(dialogue.menuTextResource,
                                           dialogue.menuTextIds[static_cast<size_t>(entry->id)],
                                           text));
            EXPECT_EQ(text, expected[i]);
            widest = std::max(widest, open.MeasureText(text));
        }
        auto given = menu->objectives;
        menu->objectives.RemoveAll();
        const std::vector<uint16_t> none = menuScreen();
        menu->objectives = given;
        const std::vector<uint16_t> shown = menuScreen();
        for (uint32_t i = 0; i < given.GetCount(); ++i)
            menu->CompleteObjective(given.GetAt(static_cast<int32_t>(i))->id);
        const std::vector<uint16_t> done = menuScreen();
        menu->objectives = given;

        // Open: the texts drawn on the panel, as wide as the widest of them.
        const objectivepanel::ChangedPixels texts = objectivepanel::Changed(none, shown, width);
        ASSERT_FALSE(texts.Empty()) << "no objective drawn";
        EXPECT_GT(texts.minX, 16);
        EXPECT_GT(texts.minY, 9);
        EXPECT_LT(static_cast<float>(texts.maxX), panelRight);
        EXPECT_LT(texts.maxY, height - 70);
        // At most as wide as the widest text, which a long one wraps to.
        const int drawnWidth = texts.maxX - texts.minX + 1;
        EXPECT_LE(drawnWidth, widest + 2);
        EXPECT_GT(drawnWidth, widest / 2);
        // Done: the same texts in the same place, in the other font.
        const objectivepanel::ChangedPixels doneTexts = objectivepanel::Changed(shown, done, width);
        ASSERT_FALSE(doneTexts.Empty()) << "a done objective looks as an open one";
        EXPECT_EQ(doneTexts.minX, texts.minX);
        EXPECT_EQ(doneTexts.minY, texts.minY);
        EXPECT_EQ(doneTexts.maxX, texts.maxX);
        EXPECT_EQ(doneTexts.maxY, texts.maxY);
        // The lines stand apart, a wrapped objective's too ("... Don Esteban / must not die."):
        // rows of background between them, two of the font's pixels high at least.
        const SampleMenus::Font& list = SampleMenus::Fonts()[5];
        const auto runs = textlines::InkRuns(shown, width, texts.minX, texts.minY, texts.maxX + 1,
                                             texts.maxY + 1, list.ink);
        EXPECT_GE(runs.size(), expected.size());
        textlines::ExpectApart(runs, 0, PixelFont::kGlyphHeight * list.scale, 2 * list.scale);
        // The first button's label keeps clear of the frame above it.
        const SampleMenus::Font& button = SampleMenus::Fonts()[1];
        const auto labels =
            textlines::InkRuns(shown, width, static_cast<int>(menuPanel.min.x),
                               static_cast<int>(menuPanel.min.y), static_cast<int>(menuPanel.max.x),
                               static_cast<int>(menuPanel.max.y), button.ink);
        ASSERT_FALSE(labels.empty());
        EXPECT_GE(labels.front().top - static_cast<int>(menuPanel.min.y) - 1, 2 * button.scale);
        QuitRequested = false;
    }
}

struct DialogueRun {
    uint32_t startedAt = 0;
    uint32_t voicedAt = 0;
    uint32_t endedAt = 0;
    bool stepWaited = false;
    bool released = false;
    bool ticksHeld = true;
    uint32_t tickAtStart = 0;
};
DialogueRun gTalk;

TEST_F(SampleMissionMapTest, TheScriptedDialogueSpeaksItsVoiceAndReleasesItsStep)
{
    const std::string path =
        ::testing::TempDir() + "sample_dialogue_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(MixerOpen(nullptr, nullptr), 0) << SDL_GetError();
    ASSERT_TRUE(sound.ReloadProfileSettings());
    MWGame& g = Make(SampleLayout::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    // The greeting, and the briefing.
    ASSERT_EQ(g.engine->dialogue.GetDialogueCount(), 2);
    gTalk = DialogueRun{};
    gEachFrame = [this](MWGame& game) {
        MWEngine& world = *game.engine;
        MWDialogue& dialogue = world.dialogue;
        // Just before the greeting's period.
        if (game.framesRun == 1) world.tickCounter = SampleDialogue::kGreetingPeriod * 25 - 1;
        // The briefing (dialogue 1) plays first; the greeting is dialogue 0.
        if (gTalk.startedAt == 0 && !dialogue.IsIdle() && dialogue.currentDialogue == 0) {
            gTalk.startedAt = game.framesRun;
            gTalk.tickAtStart = world.tickCounter;
            gTalk.stepWaited = dialogue.waitingStep != nullptr;
        }
        if (gTalk.startedAt != 0 && gTalk.endedAt == 0) {
            if (world.tickCounter != gTalk.tickAtStart) gTalk.ticksHeld = false;
            if (gTalk.voicedAt == 0 && dialogue.voiceStarted != 0 && !sound.IsSpeechFinished())
                gTalk.voicedAt = game.framesRun;
            if (dialogue.IsIdle()) {
                gTalk.endedAt = game.framesRun;
                gTalk.released = dialogue.waitingStep == nullptr;
            }
        }
        // The disk driver mixes in real time: the voice needs its fifth of a second.
        SDL_Delay(10);
        if (game.framesRun >= 600 || (gTalk.endedAt != 0 && game.framesRun > gTalk.endedAt + 3))
            QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    std::remove(path.c_str());
    EXPECT_GT(gTalk.startedAt, 0u);
    EXPECT_TRUE(gTalk.stepWaited);
    EXPECT_GT(gTalk.voicedAt, gTalk.startedAt);
    EXPECT_GT(gTalk.endedAt, gTalk.voicedAt);
    // The world stood still while the dialogue was on screen.
    EXPECT_TRUE(gTalk.ticksHeld);
    EXPECT_TRUE(gTalk.released);
    // The script's sequences, the skipped briefing's and the greeting's, went on past their
    // steps and finished (they are deleted later).
    int dialogueSequences = 0;
    for (const auto& sequence : g.engine->sequenceManager.sequences) {
        if (sequence->GetElementCount() != 1 ||
            sequence->GetElementAt(0)->command != MWStepCommand::kDialogue)
            continue;
        ++dialogueSequences;
        EXPECT_TRUE(sequence->IsFinished());
    }
    EXPECT_EQ(dialogueSequences, 2);
}

} // namespace
