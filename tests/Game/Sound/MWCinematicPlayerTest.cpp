// The cinematic player on clips our movie builder encodes at test time, with SDL's dummy audio
// driver as the sound clock: a clip ends by itself, Escape or a click skip it and other keys do
// not, silent and short-sound clips end with bounded memory, a missing file is reported, the
// campaign name becomes the file's path, and a shown picture matches the clip's frame.
#include "Sound/MWCinematicPlayer.h"

#include "Common/GameClock.h"
#include "MovieBuilder/MovieBuilder.h"
#include "Profile/MWCampaign.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "support/GLTestFixture.h"
#include "support/ReportCollector.h"
#include "support/ScratchFolder.h"
#include "support/SdlEvents.h"

#include "Platform/FramePresentation.h"
#include "Platform/Mixer.h"
#include "Platform/Shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

std::function<void(const oggdecoder::Packet&, ShaderProgram&, const RenderTarget&)> gOnFrame;

void OnFrame(const oggdecoder::Packet& frame, ShaderProgram& program, const RenderTarget& target)
{
    if (gOnFrame) gOnFrame(frame, program, target);
}

// A clock that moves 10 ms at every reading: the silent parts of a clip run at once.
uint32_t gFakeNow = 0;
uint32_t FakeNow() { return gFakeNow += 10; }
void FakeSleep(uint32_t milliseconds) { gFakeNow += milliseconds; }
const GameClock kFakeClock{FakeNow, FakeSleep};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A clip ends within its length and this: the sound clock runs in real time while a busy machine
// decodes and refills the ring late (seen 1.6 s late in the optimised build beside a full test
// run and four spinning cores), the sanitizer's build later still. A player that waited for a key
// would never end.
constexpr double kSlack = kSanitized ? 5.0 : 4.0;

// The process's resident memory in kB.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

class CinematicPlayerTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        scratch = std::make_unique<ScratchDirectory>("cinematic_");
        LinkShaderFolder();
        std::filesystem::create_directories("data/cinematics");
        ClearSearchPaths();
        AddSearchPath("");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(MixerOpen(nullptr, nullptr), 0) << SDL_GetError();
        draw = std::make_unique<VCDrawManager>();
        draw->Initialize(64, 48, 0);
        input = std::make_unique<VCThreadedInput>();
        QuitRequested = false;
        WindowFocused = true;
        MWCinematicPlayer::SetFrameObserver(OnFrame);
    }
    void TearDown() override
    {
        MWCinematicPlayer::SetFrameObserver(nullptr);
        gOnFrame = nullptr;
        SetGameClock(nullptr);
        input.reset();
        draw.reset();
        MixerClose();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ClearSearchPaths();
        scratch.reset();
    }

    static void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream("data/cinematics/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Plays through the campaign; the seconds it took.
    double Play(const std::string& name, bool& played)
    {
        MWCampaign campaign;
        const auto start = Clock::now();
        played = campaign.PlayCinematic(name, 0);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    void Tap(const SDL_Event& down, const SDL_Event& up)
    {
        input->PushSdlEvent(down);
        input->PushSdlEvent(up);
    }

    std::unique_ptr<ScratchDirectory> scratch;
    std::unique_ptr<VCDrawManager> draw;
    std::unique_ptr<VCThreadedInput> input;
};

} // namespace

TEST_F(CinematicPlayerTest, NamesBecomePathsUnderTheCinematicsFolder)
{
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"intro.bik", "Data\\Cinematics\\intro.ogv"},
        {"intro.ogv", "Data\\Cinematics\\intro.ogv"},
        {"logo", "Data\\Cinematics\\logo"},
        {"a.bik.bik", "Data\\Cinematics\\a.ogv.bik"},
    };
    for (const auto& c : cases) EXPECT_EQ(MWCinematicPlayer::CinematicPath(c.name), c.path);

    ReportCollector reports;
    bool played = true;
    Play("missing.bik", played);
    EXPECT_FALSE(played);
    EXPECT_EQ(reports.Count("Unable to access cinematic Data\\Cinematics\\missing.ogv"), 1);
    // An empty name plays nothing.
    Play("", played);
    EXPECT_TRUE(played);
}

TEST_F(CinematicPlayerTest, AClipEndsByItselfWithinItsLength)
{
    // Two seconds; named without ".bik", so used as it stands.
    Write("plain", MovieBuilder::Encode(MovieBuilder::Standard(50)).bytes);
    bool played = false;
    const double seconds = Play("plain", played);
    EXPECT_TRUE(played);
    EXPECT_LT(seconds, 2.0 + kSlack);
    EXPECT_GT(seconds, 1.0);
    EXPECT_GT(MWCinematicPlayer::LastFramesShown(), 10u);
    EXPECT_LE(MWCinematicPlayer::LastFramesShown(), 50u);
}

TEST_F(CinematicPlayerTest, EscapeOrAClickSkipsAtOnceOtherKeysDoNot)
{
    // Ten seconds of clip.
    Write("long.ogv", MovieBuilder::Encode(MovieBuilder::Standard(250)).bytes);
    const struct {
        const char* name;
        SDL_Event down, up;
    } skips[] = {
        {"escape", Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE)},
        {"click", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT),
         Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT)},
    };
    for (const auto& skip : skips) {
        SCOPED_TRACE(skip.name);
        size_t frames = 0;
        Clock::time_point skipped;
        gOnFrame = [&](const oggdecoder::Packet&, ShaderProgram&, const RenderTarget&) {
            ++frames;
            // Other keys and the right button at the first pictures, the skip at the tenth.
            if (frames == 2) Tap(Key(SDL_KEYDOWN, SDL_SCANCODE_A), Key(SDL_KEYUP, SDL_SCANCODE_A));
            if (frames == 3)
                Tap(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), Key(SDL_KEYUP, SDL_SCANCODE_SPACE));
            if (frames == 4)
                Tap(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT),
                    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT));
            if (frames == 10) {
                Tap(skip.down, skip.up);
                skipped = Clock::now();
            }
        };
        bool played = false;
        Play("long.bik", played);
        EXPECT_TRUE(played);
        // No picture after the skip, and back at once.
        EXPECT_EQ(frames, 10u);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - skipped).count(), 0.5);
    }
}

TEST_F(CinematicPlayerTest, SilentAndShortSoundClipsEndWithBoundedMemory)
{
    // Thirty seconds of 320 × 240 pictures without sound: all of it held would be 86 MB.
    MoviePlan silent = MovieBuilder::VideoOnly();
    silent.pictureWidth = 320;
    silent.pictureHeight = 240;
    silent.frames = 750;
    silent.quality = 16;
    Write("silent.ogv", MovieBuilder::Encode(silent).bytes);
    // Pictures large enough that a page holds only a few of them.
    MoviePlan shortSound = MovieBuilder::ShortSound();
    shortSound.pictureWidth = 160;
    shortSound.pictureHeight = 120;
    shortSound.quality = 16;
    Write("short.ogv", MovieBuilder::Encode(shortSound).bytes);
    SetGameClock(&kFakeClock);
    const long before = ResidentKb();
    bool played = false;
    Play("silent.bik", played);
    EXPECT_TRUE(played);
    // Two seconds of pictures ahead of the clock at most.
    EXPECT_LE(MWCinematicPlayer::LastMostFramesHeld(), 55u);
    EXPECT_GT(MWCinematicPlayer::LastFramesShown(), 0u);
    // The address sanitizer keeps freed memory in quarantine, so only a plain build can tell.
    if (!kSanitized) {
        EXPECT_LT(ResidentKb() - before, 40 * 1024) << "kB more resident";
    }

    // One second of sound under three of pictures: the clock goes on after the sound and shows
    // the pictures past it.
    Play("short.bik", played);
    EXPECT_TRUE(played);
    EXPECT_GT(MWCinematicPlayer::LastFramesShown(), 25u);
}

TEST_F(CinematicPlayerTest, AShownPictureMatchesTheClipsFrame)
{
    const MoviePlan plan = MovieBuilder::Standard(25);
    Write("frames.ogv", MovieBuilder::Encode(plan).bytes);
    int checked = 0;
    gOnFrame = [&](const oggdecoder::Packet& frame, ShaderProgram& program,
                   const RenderTarget& target) {
        if (checked > 0 || frame.time < 400000) return;
        ++checked;
        // The frame whose display ends at the packet's time.
        const uint32_t index = static_cast<uint32_t>(frame.time * plan.fps / 1000000) - 1;
        const MoviePicture picture = MovieBuilder::Picture(plan, index);
        EXPECT_EQ(target.width, plan.pictureWidth);
        EXPECT_EQ(target.height, plan.pictureHeight);
        // What the presentation draws, read back before the swap: 64 × 48 on 640 × 480 is ten
        // window pixels to a picture pixel.
        ResetWindowTarget();
        DrawLetterBoxed(target, &program);
        std::vector<uint8_t> rgb(640 * 480 * 3);
        glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        int points = 0;
        for (uint32_t y = 14; y < 44; y += 3) {
            if (y >= 21 && y <= 27) continue; // the red step
            for (uint32_t x = 2; x < 62; ++x) {
                const uint32_t inBar = (x + index * 4) % 16;
                if (inBar < 4 || inBar > 11) continue;
                const double luma = 1.164 * (picture.y[y * picture.width + x] - 16.0);
                const size_t c = (y / 2) * picture.chromaWidth + x / 2;
                const double u = picture.cb[c] - 128.0;
                const double v = picture.cr[c] - 128.0;
                const double want[3] = {luma + 1.596 * v, luma - 0.392 * u - 0.813 * v,
                                        luma + 2.017 * u};
                const uint8_t* got = &rgb[((479 - (y * 10 + 5)) * 640 + x * 10 + 5) * 3];
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(got[k], std::clamp(want[k], 0.0, 255.0), 24.0)
                        << "at " << x << "," << y << " channel " << k;
                ++points;
            }
        }
        EXPECT_GT(points, 50);
    };
    bool played = false;
    Play("frames.bik", played);
    EXPECT_TRUE(played);
    EXPECT_EQ(checked, 1);
}

namespace {

int gAwaySleeps = 0;
bool gHeldWhileAway = true;

// The ring's voice, paused or not, as of the last flush.
bool RingVoicePaused()
{
    for (int i = 0; i < kMixerVoiceCount; ++i) {
        const MixerVoice* voice = MixerGetVoice(i);
        const MixerSample* sample = MixerGetVoiceSample(voice);
        if ((voice->flags & MixerVoiceAllocated) != 0 && sample != nullptr &&
            sample->length >> 8 == MWCinematicPlayer::kRingFrames)
            return (voice->flags & MixerVoicePaused) != 0;
    }
    return false;
}

uint32_t RealNow() { return SDL_GetTicks(); }
// Sleeps only come while the window is away: three of them, then it is back.
void AwaySleep(uint32_t)
{
    MixerFlushCommands();
    if (!RingVoicePaused()) gHeldWhileAway = false;
    if (++gAwaySleeps == 3) WindowFocused = true;
}
const GameClock kAwayClock{RealNow, AwaySleep};

} // namespace

TEST_F(CinematicPlayerTest, AWindowAwayHoldsTheSoundAndThePlayGoesOnAfter)
{
    Write("away.ogv", MovieBuilder::Encode(MovieBuilder::Standard(50)).bytes);
    SetGameClock(&kAwayClock);
    gAwaySleeps = 0;
    gHeldWhileAway = true;
    size_t frames = 0;
    gOnFrame = [&](const oggdecoder::Packet&, ShaderProgram&, const RenderTarget&) {
        if (++frames == 5) WindowFocused = false;
    };
    bool played = false;
    // Back in the window the screen is cleared once: cleared at every pass, the loop waited on
    // the GPU so long that the ring's refills fell behind and the two seconds took five.
    const double seconds = Play("away.bik", played);
    EXPECT_TRUE(played);
    EXPECT_LT(seconds, 2.0 + kSlack);
    EXPECT_EQ(gAwaySleeps, 3);
    EXPECT_TRUE(gHeldWhileAway);
    EXPECT_GT(frames, 10u);
}

TEST_F(CinematicPlayerTest, MonoAndOtherRatesPlayInTheirOwnTime)
{
    // One second each: mono sound is doubled into the ring, 22,050 Hz sound gets a ring of its
    // own rate (taken for 44.1 kHz it would be over in half the time).
    const struct {
        const char* name;
        MoviePlan plan;
    } cases[] = {{"mono.ogv", MovieBuilder::Mono()}, {"slow.ogv", MovieBuilder::LowRate()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, MovieBuilder::Encode(c.plan).bytes);
        bool played = false;
        const double seconds = Play(c.name, played);
        EXPECT_TRUE(played);
        EXPECT_GT(seconds, 0.8);
        EXPECT_LT(seconds, 1.0 + kSlack);
        EXPECT_GT(MWCinematicPlayer::LastFramesShown(), 2u);
    }
}
