// Our camp mission played with its sounds on a device-less mixer: the mission opens on the quiet
// pool's track, and once a member stands in the guard's sight the guard raises the alarm and
// the music leaves the quiet track for the track of the alarm's pool, as the files hold them.
#include "AI/MWArtificialIntelligence.h"
#include "Flow/MWGame.h"
#include "LevelWriter/LevelBytes.h"
#include "Platform/Mixer.h"
#include "Platform/Shell.h"
#include "Posse/MWParson.h"
#include "Profile/MWPlayerProfileManager.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleSounds.h"
#include "Sound/MWSound.h"
#include "World/MWEngine.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/SampleDataCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace missionrun;
using Camp = SampleCampLevel;

// Where Parson is put: below the guard, who faces down from his post before the door.
constexpr float kBelowGuard = 90.0f;
constexpr uint64_t kPlacedAtTick = 5;
constexpr uint64_t kLastTick = 600;

// The 16-bit samples of a track as the data writes it (a 44-byte WAV header).
std::vector<int16_t> Track(int pool)
{
    const std::vector<uint8_t> bytes =
        LevelBytes::ReadFile(std::string("data/musics/") + SampleSounds::kTracks[pool]);
    std::vector<int16_t> samples(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

class SampleCampMusicTest : public MissionRunFixture {
protected:
    void SetUp() override
    {
        EnterScratchFolder("samplecampmusic_");
        std::string failed;
        ASSERT_TRUE(sampledata::WriteForTest(".", failed)) << failed;
        MWPlayerProfileManager::GetActiveProfile()->activeKeys.LoadKeySet(0);
        StartRunLoopServices();
        MWArtificialIntelligence::gSeedClock = [] { return 1234u; };
        ASSERT_EQ(MixerOpenWithoutDevice(nullptr, nullptr), 0);
        ASSERT_TRUE(sound.ReloadProfileSettings());
        for (int pool = 0; pool < 3; ++pool) tracks[pool] = Track(pool);
    }
    void TearDown() override
    {
        game.reset();
        MixerClose();
        MixerFlushCommands();
        MWArtificialIntelligence::gSeedClock = savedSeedClock;
        MissionRunFixture::TearDown();
    }

    // The pool whose track the music voice plays now; -1 for none or another sample.
    int PlayingPool() const
    {
        const MixerSample* sample = sound.musicSample;
        if (sample == nullptr) return -1;
        for (int pool = 0; pool < 3; ++pool)
            if ((sample->length >> 8) == tracks[pool].size() &&
                std::equal(tracks[pool].begin(), tracks[pool].end(), sample->data))
                return pool;
        return -1;
    }

    std::vector<int16_t> tracks[3];
    uint32_t (*savedSeedClock)() = MWArtificialIntelligence::gSeedClock;
};

TEST_F(SampleCampMusicTest, AMemberInTheGuardsSightTurnsTheMusicFromQuietToTheAlarmsPool)
{
    MWGame& g = Make(Camp::kLevelName);
    ASSERT_TRUE(g.levelLoaded);
    int poolBeforeAlarm = -1;
    int alarm = 0;
    int poolAfterAlarm = -1;
    gEachFrame = [&](MWGame& game) {
        MWEngine& world = *game.engine;
        const uint64_t tick = world.tickCounter;
        if (tick == kPlacedAtTick && world.parson != nullptr) {
            poolBeforeAlarm = PlayingPool();
            world.parson->sprite->SetPosition(
                VCGeoPoint2D(Camp::kGuardPost.x, Camp::kGuardPost.y + kBelowGuard));
            world.parson->sprite->Update();
        }
        if (tick > kPlacedAtTick && alarm == 0)
            alarm = MWArtificialIntelligence::VillainsAlertMaximum();
        if (alarm > 0 && PlayingPool() > 0) poolAfterAlarm = PlayingPool();
        if (poolAfterAlarm > 0 || tick >= kLastTick) QuitRequested = true;
    };
    EXPECT_EQ(g.Run(), MWGame::kQuit);
    EXPECT_EQ(poolBeforeAlarm, 0);
    EXPECT_GT(alarm, 0) << "the guard never saw Parson";
    EXPECT_GE(poolAfterAlarm, 1);
    EXPECT_EQ(sound.musicPool, poolAfterAlarm);
}

} // namespace
