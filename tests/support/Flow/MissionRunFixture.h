// What a mission's run loop needs around it in a test: a scratch working folder with the
// shaders, the settings and the active profile's key set (restored after the test), the draw
// manager, resources, threaded input and the menu, an injected clock, and an observer called
// after each frame. A test sets up its level and keys, then calls StartRunLoopServices.
#pragma once

#include "AI/MWSequenceElement.h"
#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Flow/Launcher.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Profile/MWPlayerProfileManager.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "Sound/MWSound.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "support/GLTestFixture.h"
#include "support/ScratchFolder.h"
#include "support/SdlEvents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace missionrun {

// The test's clock: every reading moves it on by a millisecond, so that the pacing's spin ends.
inline uint32_t gNow = 0;
inline uint32_t gTenthSleeps = 0;
inline std::function<void(uint32_t)> gOnSleep;
inline uint32_t FakeNow() { return gNow++; }
inline void FakeSleep(uint32_t ms)
{
    gNow += ms;
    if (ms == 100) ++gTenthSleeps;
    if (gOnSleep) gOnSleep(ms);
}
inline const GameClock kFakeClock{FakeNow, FakeSleep};

inline std::function<void(MWGame&)> gEachFrame;

// The screen's pixels in a box, row by row, the part of the box on the screen only (a figure at
// its edge runs off it); empty when the screen cannot be read.
inline std::vector<uint16_t> ScreenPixels(VCDrawManager& draw, const VCGeoBoundingBox2D& box)
{
    std::vector<uint16_t> pixels;
    VCViewport screen;
    if (!draw.LockViewport(kVCScreenSurfaceId, screen, kVCLockRead)) return pixels;
    const auto onScreen = [](float v, uint16_t size) {
        return static_cast<uint16_t>(std::clamp(v, 0.0f, float(size)));
    };
    const uint16_t x0 = onScreen(box.min.x, screen.width), x1 = onScreen(box.max.x, screen.width);
    const uint16_t y0 = onScreen(box.min.y, screen.height), y1 = onScreen(box.max.y, screen.height);
    for (uint16_t y = y0; y < y1; ++y)
        for (uint16_t x = x0; x < x1; ++x) pixels.push_back(screen.GetPixel(x, y));
    draw.ReleaseViewport(screen);
    return pixels;
}
// Each mission's script starts its briefing, a dialogue that holds the world; the runs and the
// recordings of the tests skip it at the end of the first frame, as a player who skips it at
// once, unless a test keeps it.
inline bool gKeepBriefing = false;
inline void SkipBriefing(MWEngine& engine)
{
    // As the dialogue's own end: its step is done and the briefing's sequence goes on.
    MWSequenceElement* step = engine.dialogue.waitingStep;
    engine.dialogue.Stop();
    if (step != nullptr)
        step->SetState(MWSequenceElement::kDone, MWSequenceElement::kCarryToNextGroup);
}
inline void OnFrame(MWGame& game)
{
    if (!gKeepBriefing && game.framesRun <= 1 && game.engine != nullptr) SkipBriefing(*game.engine);
    if (gEachFrame) gEachFrame(game);
}

class MissionRunFixture : public GLTestFixture {
protected:
    // A scratch folder named after the test, the shaders linked in, the working folder as the
    // only search path, the start settings and the profiles loaded.
    void EnterScratchFolder(const char* prefix)
    {
        scratch = std::make_unique<ScratchDirectory>(prefix);
        LinkShaderFolder();
        ClearSearchPaths();
        AddSearchPath("");
        GameSettings::Current().StoreStartValues(1, "");
        MWPlayerProfileManager::Load();
        savedKeys = MWPlayerProfileManager::GetActiveProfile()->activeKeys.codes;
    }
    void StartRunLoopServices()
    {
        drawManager = std::make_unique<VCDrawManager>();
        drawManager->Initialize(1024, 768, 1);
        resources = std::make_unique<VCResourceManager>();
        input = std::make_unique<VCThreadedInput>();
        input->Start();
        menu = std::make_unique<MWMenu>();
        SetGameClock(&kFakeClock);
        MWGame::SetFrameObserver(OnFrame);
        gNow = 1000;
        gTenthSleeps = 0;
        QuitRequested = false;
        WindowFocused = true;
    }
    void TearDown() override
    {
        game.reset();
        gEachFrame = nullptr;
        gKeepBriefing = false;
        gOnSleep = nullptr;
        MWGame::SetFrameObserver(nullptr);
        SetGameClock(nullptr);
        VMCoreCustom::SetNativeBinder(nullptr);
        menu.reset();
        input.reset();
        resources.reset();
        drawManager.reset();
        MWPlayerProfileManager::GetActiveProfile()->activeKeys.codes = savedKeys;
        GameSettings::Current() = GameSettings{};
        QuitRequested = false;
        WindowFocused = true;
        ClearSearchPaths();
        scratch.reset();
    }

    MWGame& Make(const char* level)
    {
        game = std::make_unique<MWGame>(level, input.get(), &sound, resources.get());
        return *game;
    }

    // Moves the pointer onto the world point (zoom 1) with relative motion, as the mouse does.
    void PointAt(const MWEngine& world, const VCGeoPoint2D& at)
    {
        const VCGeoPoint2D now = input->GetCursorPoint();
        input->PushSdlEvent(
            Motion(static_cast<int32_t>(std::lround(at.x - world.cameraPosition.x - now.x)),
                   static_cast<int32_t>(std::lround(at.y - world.cameraPosition.y - now.y))));
    }
    void Click()
    {
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
        input->PushSdlEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    }

    std::unique_ptr<ScratchDirectory> scratch;
    std::array<uint16_t, 31> savedKeys{};
    std::unique_ptr<VCDrawManager> drawManager;
    std::unique_ptr<VCResourceManager> resources;
    std::unique_ptr<VCThreadedInput> input;
    std::unique_ptr<MWMenu> menu;
    MWSound sound;
    std::unique_ptr<MWGame> game;
};

} // namespace missionrun
