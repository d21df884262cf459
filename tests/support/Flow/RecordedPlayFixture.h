// A mission of our sample data played from a recording: the sample written into the scratch
// folder, the interface's resources, the first key set, the cursor hidden, the run loop's
// services, and what must not vary between two runs held still (the saves' date, the seed the
// AI draws from the clock).
#pragma once

#include "AI/MWArtificialIntelligence.h"
#include "AI/MWPathFinder.h"
#include "Common/GameSettings.h"
#include "Elements/MWElementActorNPC.h"
#include "Flow/MWGame.h"
#include "Platform/Shell.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/InputRecording.h"
#include "SampleData/SampleData.h"
#include "World/MWEngine.h"
#include "World/MWSaveGameRows.h"
#include "support/Flow/FinalStateSupport.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/Flow/RecordedInputPlayer.h"
#include "support/SampleDataCopy.h"
#include "support/SdlEvents.h"
#include "support/UI/MenuScript.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace missionrun {

// A mission of our sample data: the sample written into the scratch folder named by `prefix`,
// the first key set, the cursor hidden, the run loop's services and the AI's seed held still.
class SampleMissionFixture : public MissionRunFixture {
protected:
    // Call from SetUp (ASSERT_NO_FATAL_FAILURE).
    void EnterSampleWorld(const char* prefix)
    {
        EnterScratchFolder(prefix);
        std::string failed;
        ASSERT_TRUE(sampledata::WriteForTest(".", failed)) << failed;
        GameSettings::Current().hideCursor = 1;
        MWPlayerProfileManager::GetActiveProfile()->activeKeys.LoadKeySet(0);
        StartRunLoopServices();
        MWArtificialIntelligence::gSeedClock = [] { return 1234u; };
        ScreenCentrePoint = VCGeoPoint2D(512.0f, 384.0f);
    }
    void TearDown() override
    {
        MWArtificialIntelligence::gSeedClock = savedSeedClock;
        MissionRunFixture::TearDown();
    }

    uint32_t (*savedSeedClock)() = MWArtificialIntelligence::gSeedClock;
};

class RecordedPlayFixture : public SampleMissionFixture {
protected:
    static void SampleDate(SystemTime& date)
    {
        date = SystemTime{};
        date.year = 2026;
        date.month = 12;
        date.day = 16;
    }

    // Call from SetUp (ASSERT_NO_FATAL_FAILURE): `prefix` names the scratch folder.
    void EnterSample(const char* prefix)
    {
        ASSERT_NO_FATAL_FAILURE(EnterSampleWorld(prefix));
        // The interface's pictures and texts, as the launcher loads them before any mission:
        // without them the head-up display's panel has no contents and passes no key on to
        // its action buttons.
        for (const char* file : {"Data\\Interface\\default.res", "Data\\Interface\\Texts.res"})
            ASSERT_TRUE(resources->LoadResourceFile(file)) << file;
        MWSaveGameRows::gDateSource = SampleDate;
    }
    void TearDown() override
    {
        MWSaveGameRows::gDateSource = LocalDateTime;
        SampleMissionFixture::TearDown();
    }

    // One play of a recording: the mission, the page it ends on and the key that leaves it, the
    // frame after which the run is stopped, and a quick save at frame `quickSave` when it is not
    // 0 (with a quick load in the same frame when `quickLoad`).
    struct RecordedRun {
        const char* level = "";
        std::string recording;
        std::string endPage = "victory";
        SDL_Scancode leaveKey = SDL_SCANCODE_SPACE;
        uint32_t lastFrame = 0;
        uint32_t quickSave = 0;
        bool quickLoad = false;
        // Routes found in the frame they are asked for, as a replay must have them; off, they
        // come from the path finder's own thread some frames later, as in the game.
        bool synchronousPaths = true;
    };

    // What every play comes to: the run's answer, whether the recording was fed to its end, the
    // pages opened, the frame the mission ended at, and the save written at the end page with
    // the world's facts then.
    struct RecordedOutcome {
        uint32_t result = 0;
        bool recordingDone = false;
        std::vector<std::string> pages;
        uint32_t endFrame = 0;
        std::vector<uint8_t> finalState;
        std::string facts;
    };

    // Plays `run` in a fresh mission, the routes found in the frame they are asked for, as a
    // replay must have them. `eachFrame` watches each frame after its input; `atEnd` looks at the
    // world on the end page before its state is saved.
    RecordedOutcome PlayRecorded(const RecordedRun& run,
                                 const std::function<void(MWGame&)>& eachFrame = {},
                                 const std::function<void(MWGame&)>& atEnd = {})
    {
        RecordedOutcome outcome;
        InputRecording recording;
        std::string error;
        EXPECT_TRUE(recording.Read(run.recording, error)) << error;
        // A fresh mission each play, as the launcher makes one for each start.
        game.reset();
        QuitRequested = false;
        MWGame& g = Make(run.level);
        EXPECT_TRUE(g.levelLoaded) << run.level;
        if (g.engine == nullptr) return outcome;
        g.engine->pathFinder->SetSynchronous(run.synchronousPaths);
        RecordedInputPlayer player(recording, *input);
        gEachFrame = [&](MWGame& game) {
            player.Feed(*game.engine, game.framesRun);
            if (eachFrame) eachFrame(game);
            // The quick save and load keys, each taken in the next frame's pass.
            if (run.quickSave != 0 && game.framesRun + 1 == run.quickSave) TapKey(SDL_SCANCODE_F5);
            if (run.quickSave != 0 && run.quickLoad &&
                game.framesRun + 1 == run.quickSave + finalstate::kLoadAfter)
                TapKey(SDL_SCANCODE_F9);
            if (game.framesRun > run.lastFrame) QuitRequested = true;
        };
        const std::string prefix = MWPlayerProfileManager::GetActiveProfile()->GetFilePrefix();
        MenuScript script;
        script.Keys(run.endPage, {run.leaveKey}, 2, [&] {
            outcome.endFrame = g.framesRun;
            if (atEnd) atEnd(g);
            outcome.finalState = finalstate::SaveNow(g, "final", prefix + "final");
            outcome.facts = finalstate::Facts(*g.engine);
        });
        outcome.result = g.Run();
        outcome.recordingDone = player.Done();
        outcome.pages = script.opened;
        gEachFrame = nullptr;
        return outcome;
    }

    void TapKey(SDL_Scancode key)
    {
        input->PushSdlEvent(Key(SDL_KEYDOWN, key));
        input->PushSdlEvent(Key(SDL_KEYUP, key));
    }

    // One event given now, whatever its tick, as the recordings give theirs.
    void GiveNow(const MWEngine& world, RecordedInput event)
    {
        event.tick = 0;
        InputRecording one;
        one.events = {event};
        RecordedInputPlayer(one, *input).Feed(world, 0);
    }

    // The NPC the level placed under the reserved word; null before the level has placed it.
    static MWElementActorNPC* PlacedNPC(MWEngine& world, uint16_t reservedWord)
    {
        for (MWElementActorNPC* npc : world.npcList)
            if (npc->reservedWord == reservedWord) return npc;
        return nullptr;
    }

    // A recording's input before frame `tick`: what a player did up to a point the play takes
    // over from.
    static std::string RecordingBefore(const std::string& text, uint32_t tick)
    {
        InputRecording recording;
        std::string error;
        EXPECT_TRUE(recording.Read(text, error)) << error;
        std::erase_if(recording.events,
                      [tick](const RecordedInput& event) { return event.tick >= tick; });
        return recording.Write();
    }
};

} // namespace missionrun
