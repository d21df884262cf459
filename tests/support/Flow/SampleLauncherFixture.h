// The launcher as the program runs it, on our sample data written into a scratch folder: its
// steps and each frame of its missions seen by the test's observers, the game's clock and the
// AI's seed held still, the profile's mission index put back at the end.
#pragma once

#include "AI/MWArtificialIntelligence.h"
#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Flow/Launcher.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleData.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/GLTestFixture.h"
#include "support/SampleDataCopy.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace missionrun {

inline MWGame::FrameObserver gLauncherFrame = nullptr;

class SampleLauncherFixture : public GLTestFixture {
protected:
    // Call from SetUp (ASSERT_NO_FATAL_FAILURE): `prefix` names the scratch folder.
    void EnterLauncher(const char* prefix, LauncherObserver observeStep,
                       MWGame::FrameObserver eachFrame)
    {
        scratch = std::make_unique<ScratchDirectory>(prefix);
        LinkShaderFolder();
        ClearSearchPaths();
        std::string failed;
        ASSERT_TRUE(sampledata::WriteForTest(".", failed)) << failed;
        SetLauncherObserver(observeStep);
        // Each mission's briefing is skipped as in the mission runs (MissionRunFixture.h).
        gLauncherFrame = eachFrame;
        MWGame::SetFrameObserver([](MWGame& game) {
            if (!gKeepBriefing && game.framesRun <= 1 && game.engine != nullptr)
                SkipBriefing(*game.engine);
            if (gLauncherFrame != nullptr) gLauncherFrame(game);
        });
        SetGameClock(&kFakeClock);
        gNow = 1000;
        MWArtificialIntelligence::gSeedClock = [] { return 1234u; };
        Edition = 1;
        QuitRequested = false;
        WindowFocused = true;
    }
    void TearDown() override
    {
        SetLauncherObserver(nullptr);
        MWGame::SetFrameObserver(nullptr);
        gLauncherFrame = nullptr;
        SetGameClock(nullptr);
        MWArtificialIntelligence::gSeedClock = savedSeedClock;
        ClearSearchPaths();
        GameSettings::Current() = GameSettings{};
        MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile();
        profile->currentMission = profile->highestMission = 0;
        Edition = 0;
        QuitRequested = false;
        scratch.reset();
    }

    std::unique_ptr<ScratchDirectory> scratch;
    uint32_t (*savedSeedClock)() = MWArtificialIntelligence::gSeedClock;
};

} // namespace missionrun
