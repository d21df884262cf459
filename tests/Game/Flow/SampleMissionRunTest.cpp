// Our sample mission in the mission's run loop, in process, with keys pushed through the input
// queue: the right arrow held for 30 frames moves the view's origin by the sum of the first 30
// entries of the scroll speed table and the screen still shows the level there, and the zoom-out
// key reaches zoom 0.5.
#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWSprite.h"
#include "Flow/Launcher.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Posse/MWGameInputTranslator.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleConfiguration.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleLayout.h"
#include "Sound/MWSound.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCInput.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/Flow/SampleMissionFixture.h"
#include "support/GLTestFixture.h"
#include "support/ScratchFolder.h"
#include "support/SdlEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace missionrun;

uint32_t CloseTheWindow(uint32_t, void*)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
}

class SampleMissionRunTest : public SampleMissionFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartSampleServices("samplerun_"));
        // The pointer starts at the screen's centre, away from the edges that scroll.
        ScreenCentrePoint = VCGeoPoint2D(512.0f, 384.0f);
    }

    MWGame& Make() { return MissionRunFixture::Make(SampleLayout::kLevelName); }
    void Push(uint32_t type, SDL_Scancode scancode) { input->PushSdlEvent(Key(type, scancode)); }

    // Pixels of the map area that differ from the level's background at the view's origin,
    // outside the effects' boxes and the people's frames (with their outline's margin).
    int DifferencesFromTheLevel(const MWEngine& world)
    {
        VCViewport view;
        EXPECT_TRUE(drawManager->LockViewport(kVCScreenSurfaceId, view, kVCLockRead));
        const int ox = static_cast<int>(world.cameraPosition.x);
        const int oy = static_cast<int>(world.cameraPosition.y);
        int differing = 0;
        for (int y = 0; y < view.height - static_cast<int>(MWEngine::kHudHeight); ++y)
            for (int x = 0; x < view.width; ++x) {
                bool inEffect = false;
                for (const SampleEffect& effect : SampleLayout::Effects())
                    inEffect = inEffect || effect.Box().Contains(ox + x, oy + y);
                for (const MWElement* element : world.elementList) {
                    if (dynamic_cast<const MWElementActor*>(element) == nullptr) continue;
                    const MWSprite& s = *element->sprite;
                    inEffect =
                        inEffect ||
                        (ox + x >= s.topLeft.x - 4 && ox + x < s.topLeft.x + s.frameWidth + 4 &&
                         oy + y >= s.topLeft.y - 4 && oy + y < s.topLeft.y + s.frameHeight + 4);
                }
                if (!inEffect &&
                    view.pixels[y * (view.pitch / 2) + x] != background.At(ox + x, oy + y))
                    ++differing;
            }
        drawManager->ReleaseViewport(view);
        return differing;
    }

    const SampleCanvas background = SampleBackground::Paint();
};

TEST_F(SampleMissionRunTest, ThirtyFramesOfTheRightArrowScrollByTheSpeedTablesSum)
{
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    MWEngine& world = *g.engine;
    float expected = 0.0f;
    for (uint16_t index = 1; index <= 30; ++index) expected += world.ScrollSpeed(0, index);
    constexpr float kStartY = SampleLayout::kStartY;
    float scrolled = -1.0f;
    int differing = -1;
    gEachFrame = [&](MWGame& game) {
        MWEngine& e = *game.engine;
        if (game.framesRun == 1) {
            // From the level's left edge, so that nothing clamps the scroll; the first scroll
            // frame draws the view there.
            e.PlaceCamera(VCGeoPoint2D(0.0f, kStartY));
            Push(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
        }
        if (game.framesRun == 31) {
            scrolled = e.cameraPosition.x;
            EXPECT_EQ(e.cameraPosition.y, kStartY);
            differing = DifferencesFromTheLevel(e);
            Push(SDL_KEYUP, SDL_SCANCODE_RIGHT);
            QuitRequested = true;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_EQ(expected, 618.0f);
    EXPECT_EQ(scrolled, expected);
    EXPECT_EQ(differing, 0);
}

TEST_F(SampleMissionRunTest, TheZoomOutKeyReachesHalfSize)
{
    const uint16_t zoomOutKey = SampleConfiguration::KeyCodes(0)[SampleConfiguration::kZoomOutSlot];
    ASSERT_EQ(zoomOutKey, ScancodeToKeyIndex(SDL_SCANCODE_KP_MINUS));
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    EXPECT_EQ(g.engine->zoom, 1.0f);
    uint32_t reachedAt = 0;
    gEachFrame = [&](MWGame& game) {
        if (game.framesRun == 1) Push(SDL_KEYDOWN, SDL_SCANCODE_KP_MINUS);
        if (reachedAt == 0 && game.engine->zoom == 0.5f && game.engine->transitionRunning == 0)
            reachedAt = game.framesRun;
        if (reachedAt != 0 || game.framesRun == 200) {
            Push(SDL_KEYUP, SDL_SCANCODE_KP_MINUS);
            QuitRequested = true;
        }
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_NE(reachedAt, 0u);
    EXPECT_EQ(g.engine->zoom, 0.5f);
}

// The keypad's minus as a keyboard sends it: through SDL's own queue, with the key code SDL gives
// that key and the text it types, so that the platform hands it on as it hands on a real key. It
// zooms the view out to half size and never counts as the menu key: the mission menu stays shut.
TEST_F(SampleMissionRunTest, TheKeypadMinusAsTheKeyboardSendsItZoomsOutAndOpensNoMenu)
{
    MWGame& g = Make();
    ASSERT_TRUE(g.levelLoaded);
    EXPECT_EQ(g.engine->zoom, 1.0f);
    // The platform hands its events to the input queue only once an edition runs.
    Edition = 1;
    SetLauncherInput(input.get());
    const auto keypad = [](uint32_t type) {
        SDL_Event event = Key(type, SDL_SCANCODE_KP_MINUS,
                              SDL_GetKeyFromScancode(SDL_SCANCODE_KP_MINUS), KMOD_NUM);
        SDL_PushEvent(&event);
        if (type != SDL_KEYDOWN) return;
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        text.text.text[0] = '-';
        SDL_PushEvent(&text);
    };
    uint32_t reachedAt = 0;
    uint32_t menuFrames = 0;
    gEachFrame = [&](MWGame& game) {
        const GameInput& record = game.translator->record;
        menuFrames += record.menuKeyHeld != 0 || record.menuRequested != 0 || menu->menuOpen;
        if (game.framesRun == 1) keypad(SDL_KEYDOWN);
        if (reachedAt == 0 && game.engine->zoom == 0.5f && game.engine->transitionRunning == 0)
            reachedAt = game.framesRun;
        if (reachedAt != 0 && game.framesRun == reachedAt + 1) keypad(SDL_KEYUP);
        // A few frames after the release, in which a menu key's release would ask for the menu.
        if ((reachedAt != 0 && game.framesRun == reachedAt + 10) || game.framesRun == 300)
            QuitRequested = true;
    };
    // A menu that opened would wait for its own input: the window is closed after ten seconds.
    const SDL_TimerID guard = SDL_AddTimer(10000, CloseTheWindow, nullptr);
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    SDL_RemoveTimer(guard);
    gEachFrame = nullptr;
    SetLauncherInput(nullptr);
    Edition = 0;
    EXPECT_NE(reachedAt, 0u);
    EXPECT_EQ(g.engine->zoom, 0.5f);
    EXPECT_EQ(menuFrames, 0u);
}

} // namespace
