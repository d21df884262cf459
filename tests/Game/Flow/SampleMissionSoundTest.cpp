// Our sample mission heard through SDL's disk audio driver: the level's placed sources play on
// the mixer's real device, the captured output is not silent, and the hearth under the chimney
// is heard on the side it lies from the listener.
#include "Flow/MWGame.h"
#include "Platform/Mixer.h"
#include "SampleData/SampleData.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleSounds.h"
#include "Sound/MWSound.h"
#include "World/MWEngine.h"
#include "support/Flow/MissionRunFixture.h"
#include "support/SampleDataCopy.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace missionrun;

// Frames played for each listening; each waits a little real time so the device keeps mixing.
constexpr uint32_t kFrames = 40;
constexpr uint32_t kFrameDelayMs = 10;

VCGeoPoint2D gCentre;

struct Energy {
    double left = 0.0;
    double right = 0.0;
};

// The captured stream's energy per side, after the start-up buffers before the level's sounds.
Energy Measure(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    Energy energy;
    const size_t frames = bytes.size() / 4;
    for (size_t i = kMixerBufferFrames * 2; i < frames; ++i) {
        int16_t left = 0;
        int16_t right = 0;
        std::memcpy(&left, &bytes[i * 4], 2);
        std::memcpy(&right, &bytes[i * 4 + 2], 2);
        energy.left += static_cast<double>(left) * left;
        energy.right += static_cast<double>(right) * right;
    }
    return energy;
}

class SampleMissionSoundTest : public MissionRunFixture {
protected:
    void SetUp() override
    {
        EnterScratchFolder("samplesound_");
        std::string failed;
        ASSERT_TRUE(sampledata::WriteForTest(".", failed)) << failed;
        StartRunLoopServices();
    }
    void TearDown() override
    {
        MixerClose();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        MissionRunFixture::TearDown();
    }

    // Plays the sample level with the view centred on `at`, its mixed output captured in
    // `path`; answers where the sound system's listener stood.
    VCGeoPoint2D Listen(const VCGeoPoint2D& at, const std::string& path)
    {
        std::remove(path.c_str());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        EXPECT_EQ(MixerOpen(nullptr, nullptr), 0) << SDL_GetError();
        EXPECT_TRUE(sound.ReloadProfileSettings());
        MWGame& g = Make(SampleLayout::kLevelName);
        EXPECT_TRUE(g.levelLoaded);
        gCentre = at;
        gEachFrame = [](MWGame& game) {
            game.engine->CenterCameraOnPoint(gCentre);
            SDL_Delay(kFrameDelayMs);
            if (game.framesRun >= kFrames) QuitRequested = true;
        };
        EXPECT_EQ(g.Run(), MWGame::kQuit);
        const VCGeoPoint2D listener = sound.geometry.listener;
        EXPECT_NE(sound.sourceManager, nullptr);
        game.reset();
        MixerClose();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        QuitRequested = false;
        return listener;
    }
};

TEST_F(SampleMissionSoundTest, TheHearthIsHeardOnItsSideOfTheListener)
{
    const float hearthX = SampleSounds::kHearthX;
    const float hearthY = SampleSounds::kHearthY;
    const std::string base = ::testing::TempDir() + "sample_sound_" + std::to_string(getpid());
    struct Side {
        float dx;
        const char* file;
    };
    Energy heard[2];
    float listenerX[2] = {};
    const Side sides[2] = {{-300.0f, "_left.raw"}, {300.0f, "_right.raw"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(sides[i].file);
        const std::string path = base + sides[i].file;
        listenerX[i] = Listen(VCGeoPoint2D(hearthX + sides[i].dx, hearthY), path).x;
        heard[i] = Measure(path);
        std::remove(path.c_str());
        // Not silent: well above rounding noise over the captured stretch.
        EXPECT_GT(heard[i].left + heard[i].right, 1e9);
    }
    // The view may stop at the level's edge, but the listener stays on the asked side.
    ASSERT_LT(listenerX[0], hearthX - SampleSounds::kHearthInner);
    ASSERT_GT(listenerX[1], hearthX + SampleSounds::kHearthInner);
    // Listener on the left: the hearth is on the right, and the other way round.
    EXPECT_GT(heard[0].right, 1.2 * heard[0].left);
    EXPECT_GT(heard[1].left, 1.1 * heard[1].right);
}

} // namespace
