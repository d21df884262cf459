// The mission-end screen and the pause screen over a picture of the game, played by a scripted
// player on the sample interface data: what each choice leaves for the run loop, the quick load
// that needs its file, and the victory that any key ends.
#include "UI/MWMenu.h"

#include "Posse/MWGameInputTranslator.h"
#include "Profile/MWSaveGame.h"
#include "Sound/MWSound.h"
#include "UI/MWDialogue.h"
#include "UI/MWMenuPage.h"
#include "VCLIBNG/Input/VCInput.h"
#include "World/MWEngine.h"
#include "support/ReportCollector.h"
#include "support/UI/MenuPagesFixture.h"

#include <cctype>
#include <fstream>
#include <string>

namespace {

class EndScreensTest : public MenuPagesFixture {
protected:
    void SetUp() override
    {
        MenuPagesFixture::SetUp();
        // The quick-load key the run loop reads: action 15 of the profile's key set.
        translator = std::make_unique<MWGameInputTranslator>();
        const uint16_t key = translator->GetActionKey(15);
        for (uint32_t code = 1; code < SDL_NUM_SCANCODES; ++code)
            if (ScancodeToKeyIndex(code) == key) quickLoad = static_cast<SDL_Scancode>(code);
    }
    void TearDown() override
    {
        translator.reset();
        MenuPagesFixture::TearDown();
    }
    void WriteQuickSave()
    {
        // Where the file layer looks for it: the name lower case below the preferences folder.
        std::string name = profile->GetFilePrefix() + MWQuickSaveGame::kFileName;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::ofstream(name) << "save";
        ASSERT_TRUE(FileExists(profile->GetFilePrefix() + MWQuickSaveGame::kFileName));
    }

    std::unique_ptr<MWGameInputTranslator> translator;
    SDL_Scancode quickLoad = SDL_SCANCODE_UNKNOWN;
};

TEST_F(EndScreensTest, VictoryEndsOnAnyKeyOrClick)
{
    script->Keys("victory", {SDL_SCANCODE_A}, 2);
    EXPECT_TRUE(menu->RunMissionEndScreen(1));
    EXPECT_FALSE(QuitRequested);
    EXPECT_EQ(menu->request, MenuRequestNone);
    script->Keys("victory", {}, 2, [&] {
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    });
    EXPECT_TRUE(menu->RunMissionEndScreen(1));
    EXPECT_TRUE(script->unscripted.empty());
    EXPECT_FALSE(QuitRequested) << "ended by the player, not by the closed window";
}

TEST_F(EndScreensTest, DefeatButtons)
{
    profile->currentMission = 0;
    // Restart leaves its request for the run loop, which reads the restart save.
    menu->requestSaveName = "stale";
    script->Choose("defeat", 1);
    EXPECT_TRUE(menu->RunMissionEndScreen(0));
    EXPECT_EQ(menu->request, MenuRequestRestart);
    EXPECT_EQ(menu->requestMission, 0);
    EXPECT_TRUE(menu->requestSaveName.empty());
    // Quit.
    menu->request = MenuRequestNone;
    script->Choose("defeat", 2);
    EXPECT_FALSE(menu->RunMissionEndScreen(0));
    EXPECT_EQ(menu->request, MenuRequestNone);
    // Load, back from the load page, and the screen is there again until the window closes.
    script->Choose("defeat", 0);
    script->Leave("load");
    script->Close("defeat", 3);
    EXPECT_FALSE(menu->RunMissionEndScreen(0));
    EXPECT_EQ(script->opened, (std::vector<std::string>{"defeat", "defeat", "defeat", "load"}));
}

// The quick-load key does nothing without the quick save the run loop writes; with it the screen
// asks for that save.
TEST_F(EndScreensTest, QuickLoadNeedsTheQuickSave)
{
    ASSERT_NE(quickLoad, SDL_SCANCODE_UNKNOWN);
    script->Keys("defeat", {quickLoad}, 2);
    script->Close("defeat", 6);
    EXPECT_FALSE(menu->RunMissionEndScreen(0));
    EXPECT_EQ(menu->request, MenuRequestNone);

    QuitRequested = false;
    WriteQuickSave();
    script->Keys("defeat", {quickLoad}, 2);
    EXPECT_TRUE(menu->RunMissionEndScreen(0));
    EXPECT_EQ(menu->request, MenuRequestLoad);
    EXPECT_EQ(menu->requestSaveName, "quicksave");
    EXPECT_EQ(menu->requestMission, profile->currentMission);
}

// Without closing texts the screen reports the index it could not show and draws the rest.
TEST_F(EndScreensTest, MissingClosingTextIsReported)
{
    ReportCollector reports;
    script->Keys("victory", {SDL_SCANCODE_SPACE}, 1);
    EXPECT_TRUE(menu->RunMissionEndScreen(1));
    EXPECT_EQ(reports.Count("Index is out of range for victory condition"), 1);
}

// The closing text is the in-game list's entry at the game-over index; an index past the list
// or an entry of -1 shows none and is reported.
TEST_F(EndScreensTest, ClosingTextByTheGameOverIndex)
{
    MWSound sound;
    MWEngine engine(&draw, &sound);
    MWDialogue& dialogue = *MWDialogue::Instance();
    dialogue.inGameTextResource = MWMenuPage::kTextGroup;
    dialogue.inGameTextIds = {153, 154, 0xFFFFFFFFu, 155};
    dialogue.inGameFirstCount = 1;
    struct Case {
        int32_t index;
        int reports;
    } cases[] = {{0, 0}, {3, 0}, {2, 1}, {4, 1}, {-1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ReportCollector reports;
        engine.defeatTextIndex = c.index;
        script->Choose("defeat", 2);
        EXPECT_FALSE(menu->RunMissionEndScreen(0));
        EXPECT_EQ(reports.Count("Index is out of range for victory condition"), c.reports);
    }
}

// The pause screen tints the picture and waits for the pause key (here the closed window).
TEST_F(EndScreensTest, PauseTintsTheScreen)
{
    draw.Fill(kVCScreenSurfaceId, nullptr, 0xFFFF, 0);
    QuitRequested = true;
    EXPECT_TRUE(menu->RunPauseScreen(SDL_SCANCODE_P));
    VCViewport view;
    ASSERT_TRUE(draw.LockViewport(kVCScreenSurfaceId, view, kVCLockRead));
    const uint16_t corner = view.pixels[0];
    draw.ReleaseViewport(view);
    EXPECT_NE(corner, 0xFFFF);
}

} // namespace
