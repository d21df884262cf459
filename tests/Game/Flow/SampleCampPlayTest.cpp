// Our camp mission played from recorded input, the path finder answering in the frame it is asked
// (as a replay must): the defeat recording walks the knife thrower into the guard's view before
// the store; the guard shoots him down and the mission ends lost on the defeat screen, where the
// state it ended in is saved.
#include "AI/MWArtificialIntelligence.h"
#include "AI/MWPathFinder.h"
#include "Elements/MWSprite.h"
#include "Flow/MWGame.h"
#include "Flow/MWPlayerProfile.h"
#include "Flow/MWPlayerProfileManager.h"
#include "Platform/Shell.h"
#include "Posse/MWBrannock.h"
#include "SampleData/InputRecording.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleRecordings.h"
#include "World/MWEngine.h"
#include "World/MWSaveGameRows.h"
#include "support/Flow/FinalStateSupport.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/Flow/RecordedInputPlayer.h"
#include "support/UI/MenuScript.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace missionrun;
using Camp = SampleCampLevel;
using R = SampleRecordings;

void CampDate(SystemTime& date)
{
    date = SystemTime{};
    date.year = 2026;
    date.month = 12;
    date.day = 16;
}

class SampleCampPlayTest : public MissionRunFixture {
protected:
    void SetUp() override
    {
        EnterScratchFolder("sampleplaycamp_");
        std::string failed;
        ASSERT_TRUE(SampleData::Write(".", failed)) << failed;
        GameSettings::Current().hideCursor = 1;
        MWPlayerProfileManager::GetActiveProfile()->activeKeys.LoadKeySet(0);
        StartRunLoopServices();
        MWSaveGameRows::gDateSource = CampDate;
        MWArtificialIntelligence::gSeedClock = [] { return 1234u; };
        ScreenCentrePoint = VCGeoPoint2D(512.0f, 384.0f);
        prefix = MWPlayerProfileManager::GetActiveProfile()->GetFilePrefix();
    }
    void TearDown() override
    {
        MWSaveGameRows::gDateSource = LocalDateTime;
        MWArtificialIntelligence::gSeedClock = savedSeedClock;
        MissionRunFixture::TearDown();
    }

    // What one play of the camp came to.
    struct Play {
        uint32_t result = 0;
        bool recordingDone = false;
        std::vector<std::string> pages;
        // The frame the mission ended at, and the knife thrower's health then.
        uint32_t endFrame = 0;
        int16_t knifeThrowerHealth = -1;
        // The save written at the mission's last frame.
        std::vector<uint8_t> finalState;
    };

    // Plays the recording from the first frame to the mission-end screen `endPage` ("victory" or
    // "defeat"), where the state is saved and the screen left.
    Play PlayCamp(const std::string& text, const std::string& endPage)
    {
        Play play;
        InputRecording recording;
        std::string error;
        EXPECT_TRUE(recording.Read(text, error)) << error;
        // A fresh mission each play, as the launcher makes one for each start.
        game.reset();
        QuitRequested = false;
        MWGame& g = Make(Camp::kLevelName);
        EXPECT_TRUE(g.levelLoaded);
        if (g.engine == nullptr) return play;
        g.engine->pathFinder->SetSynchronous(true);
        RecordedInputPlayer player(recording, *input);
        gEachFrame = [&](MWGame& game) {
            MWEngine& world = *game.engine;
            player.Feed(world, game.framesRun);
            if (game.framesRun > R::kCampDefeatFrames) QuitRequested = true;
        };
        // At the mission-end screen: the state the mission ended in, saved; then the screen left.
        const auto atEnd = [&] {
            play.endFrame = g.framesRun;
            if (g.engine->brannock != nullptr) play.knifeThrowerHealth = g.engine->brannock->health;
            play.finalState = finalstate::SaveNow(g, "final", prefix + "final");
        };
        MenuScript script;
        if (endPage == "victory")
            script.Keys("victory", {SDL_SCANCODE_SPACE}, 2, atEnd);
        else
            script.Keys("defeat", {SDL_SCANCODE_ESCAPE}, 2, atEnd);
        play.result = g.Run();
        play.recordingDone = player.Done();
        play.pages = script.opened;
        gEachFrame = nullptr;
        return play;
    }

    std::string prefix;
    uint32_t (*savedSeedClock)() = MWArtificialIntelligence::gSeedClock;
};

TEST_F(SampleCampPlayTest, TheDefeatRecordingWalksIntoTheGuardsViewAndEndsLost)
{
    const Play play = PlayCamp(R::CampDefeat(), "defeat");
    EXPECT_TRUE(play.recordingDone);
    // Shot down: the defeat screen, left for the menu.
    EXPECT_EQ(play.pages, std::vector<std::string>{"defeat"});
    EXPECT_EQ(play.result, MWGame::kQuit);
    ASSERT_NE(play.endFrame, 0u);
    EXPECT_LT(play.endFrame, R::kCampDefeatFrames);
    EXPECT_LE(play.knifeThrowerHealth, 0);
    // The state it ended in could be saved at the end screen.
    EXPECT_FALSE(play.finalState.empty());
}

} // namespace
