// The slide-show player on a fake clock: three pictures built in code advance on a key, a click
// and the delay; Escape ends the show after the pause; a delay of 0 waits for any time to pass;
// an empty file shows nothing, an empty name touches nothing, and a cut record ends the show.
#include "Sound/MWSlideShowPlayer.h"

#include "Common/GameClock.h"
#include "Profile/MWCampaign.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "support/GLTestFixture.h"
#include "support/PictureTestSupport.h"
#include "support/ReportCollector.h"
#include "support/ScratchFolder.h"
#include "support/SdlEvents.h"

#include "Platform/Shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t kSlideColours[3] = {0xF800, 0x07E0, 0x001F};

// The fake clock: each reading moves it by the step and runs the test's hook first.
struct SlideClock {
    uint32_t now = 0;
    uint32_t step = 10;
    uint32_t reads = 0;
    uint32_t slept = 0;
    std::function<void()> onRead;
};
SlideClock gClock;

uint32_t ReadClock()
{
    ++gClock.reads;
    if (gClock.onRead) gClock.onRead();
    return gClock.now += gClock.step;
}
void Sleep(uint32_t milliseconds)
{
    gClock.slept += milliseconds;
    gClock.now += milliseconds;
}
const GameClock kSlideClock{ReadClock, Sleep};

std::vector<uint8_t> Slide(uint16_t colour)
{
    std::vector<uint8_t> body;
    for (int i = 0; i < 64 * 48; ++i) PutU16(body, colour);
    return SixteenRecord(64, 48, VCPictureSixteen::kCompressionNone,
                         static_cast<uint32_t>(body.size()), body);
}

class SlideShowPlayerTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        scratch = std::make_unique<ScratchDirectory>("slides_");
        std::filesystem::create_directories("data/interface");
        ClearSearchPaths();
        AddSearchPath("");
        draw = std::make_unique<VCDrawManager>();
        draw->Initialize(64, 48, 0);
        input = std::make_unique<VCThreadedInput>();
        QuitRequested = false;
        WindowFocused = true;
        gClock = SlideClock{};
        SetGameClock(&kSlideClock);
        std::vector<uint8_t> three;
        for (uint16_t colour : kSlideColours) {
            const std::vector<uint8_t> slide = Slide(colour);
            three.insert(three.end(), slide.begin(), slide.end());
        }
        Write("three.pic", three);
    }
    void TearDown() override
    {
        SetGameClock(nullptr);
        gClock = SlideClock{};
        input.reset();
        draw.reset();
        ClearSearchPaths();
        scratch.reset();
    }

    static void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream("data/interface/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    uint16_t ScreenPixel()
    {
        VCViewport view;
        EXPECT_TRUE(draw->LockViewport(kVCBackBufferSurfaceId, view, kVCLockRead));
        const uint16_t pixel = view.pixels[0];
        draw->ReleaseViewport(view);
        return pixel;
    }
    void Tap(const SDL_Event& down, const SDL_Event& up)
    {
        input->PushSdlEvent(down);
        input->PushSdlEvent(up);
    }
    bool Play(const std::string& name, uint16_t delay)
    {
        MWCampaign campaign;
        return campaign.PlaySlideShow(name, delay);
    }

    std::unique_ptr<ScratchDirectory> scratch;
    std::unique_ptr<VCDrawManager> draw;
    std::unique_ptr<VCThreadedInput> input;
};

} // namespace

TEST_F(SlideShowPlayerTest, PicturesAdvanceOnAKeyAClickAndTheDelay)
{
    // The first slide gets a key, the second a click, the third waits out its two seconds.
    std::vector<uint16_t> seen;
    std::vector<uint32_t> shownAt;
    size_t tapped = 0;
    gClock.onRead = [&] {
        const size_t slide = MWSlideShowPlayer::LastSlidesShown();
        if (slide > seen.size()) {
            seen.push_back(ScreenPixel());
            shownAt.push_back(gClock.now);
        }
        if (slide == 1 && tapped == 0) {
            Tap(Key(SDL_KEYDOWN, SDL_SCANCODE_A), Key(SDL_KEYUP, SDL_SCANCODE_A));
            tapped = 1;
        } else if (slide == 2 && tapped == 1) {
            Tap(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT),
                Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
            tapped = 2;
        }
    };
    EXPECT_TRUE(Play("three.pic", 2));
    EXPECT_EQ(MWSlideShowPlayer::LastSlidesShown(), 3u);
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(seen[i], kSlideColours[i]) << i;
    // The key and the click end their slides within a pass; the third waits over two seconds.
    EXPECT_LT(shownAt[1] - shownAt[0], 400u);
    EXPECT_LT(shownAt[2] - shownAt[1], 400u);
    EXPECT_GT(gClock.now - shownAt[2], 2000u);
    // The 250 ms pause after each.
    EXPECT_EQ(gClock.slept, 3 * MWSlideShowPlayer::kPauseMs);
}

TEST_F(SlideShowPlayerTest, EscapeEndsTheShowAfterThePause)
{
    gClock.onRead = [&] {
        if (MWSlideShowPlayer::LastSlidesShown() == 1 && gClock.reads == 2)
            Tap(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
    };
    EXPECT_TRUE(Play("three.pic", 100));
    EXPECT_EQ(MWSlideShowPlayer::LastSlidesShown(), 1u);
    EXPECT_EQ(gClock.slept, MWSlideShowPlayer::kPauseMs);
}

TEST_F(SlideShowPlayerTest, DelayZeroWaitsForAnyTimeToPass)
{
    // A clock that stands still: with a delay of 0 the slide stays until a key.
    gClock.step = 0;
    gClock.onRead = [&] {
        if (gClock.reads % 20 == 0)
            Tap(Key(SDL_KEYDOWN, SDL_SCANCODE_B), Key(SDL_KEYUP, SDL_SCANCODE_B));
    };
    EXPECT_TRUE(Play("three.pic", 0));
    EXPECT_EQ(MWSlideShowPlayer::LastSlidesShown(), 3u);
    EXPECT_GE(gClock.reads, 60u);
    // A clock that moves: each slide goes at its first pass.
    gClock = SlideClock{};
    EXPECT_TRUE(Play("three.pic", 0));
    EXPECT_EQ(MWSlideShowPlayer::LastSlidesShown(), 3u);
    EXPECT_EQ(gClock.reads, 6u);
}

TEST_F(SlideShowPlayerTest, EmptyMissingAndCutFiles)
{
    Write("empty.pic", {});
    EXPECT_TRUE(Play("empty.pic", 1));
    EXPECT_EQ(MWSlideShowPlayer::LastSlidesShown(), 0u);

    // An empty name: false, and the screen keeps what it showed.
    draw->Fill(kVCScreenSurfaceId, nullptr, 0x1234, 0);
    EXPECT_FALSE(Play("", 1));
    EXPECT_EQ(ScreenPixel(), 0x1234);
    EXPECT_EQ(gClock.reads, 0u);

    ReportCollector reports;
    EXPECT_TRUE(Play("missing.pic", 1));
    EXPECT_EQ(reports.Count("Unable to open the specified slide show file"), 1);
    EXPECT_EQ(MWSlideShowPlayer::LastSlidesShown(), 0u);

    // Two whole pictures and the start of a third: the show ends after the second.
    std::vector<uint8_t> cut = Slide(kSlideColours[0]);
    const std::vector<uint8_t> second = Slide(kSlideColours[1]);
    cut.insert(cut.end(), second.begin(), second.end());
    const std::vector<uint8_t> third = Slide(kSlideColours[2]);
    cut.insert(cut.end(), third.begin(), third.begin() + 100);
    Write("cut.pic", cut);
    EXPECT_TRUE(Play("cut.pic", 0));
    EXPECT_EQ(MWSlideShowPlayer::LastSlidesShown(), 2u);
}

// A record of an empty picture (no width, no height, or neither) has nothing to show and a blit
// of it would divide by its size: the show skips it and goes on to the next picture.
TEST_F(SlideShowPlayerTest, EmptySlidesAreSkipped)
{
    const struct {
        const char* name;
        uint16_t width;
        uint16_t height;
    } cases[] = {{"width 0", 0, 48}, {"height 0", 64, 0}, {"both 0", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> show = Slide(kSlideColours[0]);
        const std::vector<uint8_t> empty =
            SixteenRecord(c.width, c.height, VCPictureSixteen::kCompressionNone, 0, {});
        show.insert(show.end(), empty.begin(), empty.end());
        const std::vector<uint8_t> last = Slide(kSlideColours[2]);
        show.insert(show.end(), last.begin(), last.end());
        Write("gap.pic", show);
        EXPECT_TRUE(Play("gap.pic", 0));
        EXPECT_EQ(MWSlideShowPlayer::LastSlidesShown(), 2u);
        EXPECT_EQ(ScreenPixel(), kSlideColours[2]);
    }
}
