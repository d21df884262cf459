// The loading screen on a 640 x 480 draw manager: the reveal at both ends of a load and a
// hand-worked blend, a picture larger than the screen, the mask's stretch and grey, a total of
// 0, missing, cut and hostile loading files, and the wait while the window is inactive.
#include "UI/MWLoadingScreen.h"

#include "Common/GameClock.h"
#include "Platform/Shell.h"
#include "SampleData/SampleLoading.h"
#include "support/RecordBytes.h"
#include "support/ReportCollector.h"
#include "support/UI/RendererGLFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kPak = "data/interface/loading.pak";
constexpr size_t kScreenPixels = size_t(640) * 480;

class LoadingScreenTest : public RendererGLFixture {
protected:
    void SetUp() override
    {
        RendererGLFixture::SetUp();
        std::filesystem::create_directories("data/interface");
    }
    void TearDown() override
    {
        screen.Finish();
        std::filesystem::remove(kPak);
        WindowFocused = true;
        QuitRequested = false;
        SetGameClock(nullptr);
        RendererGLFixture::TearDown();
    }
    static void WritePak(const std::vector<uint8_t>& bytes)
    {
        Bytes b;
        b.Raw(bytes.data(), bytes.size());
        b.WriteTo(kPak);
    }
    // The fixture's Pixel reads its own target for id 0; the loading screen draws on surface 0.
    uint16_t ScreenAt(int x, int y) { return Read(0)[size_t(y) * 640 + size_t(x)]; }
    void Put(VCSurfaceId id, uint16_t colour) { draw->Fill(id, nullptr, colour, 0); }

    MWLoadingScreen& screen = MWLoadingScreen::gInstance;
};

TEST_F(LoadingScreenTest, StartAndEndOfALoadFollowTheMask)
{
    WritePak(SampleLoading::LoadingFile(640, 480, "loading_scratch.pic"));
    ASSERT_TRUE(screen.Open(12.0f));
    ASSERT_NE(screen.emptyPicture, kVCInvalidSurfaceId);
    ASSERT_NE(screen.fullPicture, kVCInvalidSurfaceId);
    ASSERT_EQ(MWLoadingScreen::gMask.size(), kScreenPixels);
    const std::vector<uint8_t> mask = MWLoadingScreen::gMask;
    EXPECT_EQ(*std::min_element(mask.begin(), mask.end()), 0);
    EXPECT_EQ(*std::max_element(mask.begin(), mask.end()), 255);
    const std::vector<uint16_t> empty = Read(screen.emptyPicture);
    const std::vector<uint16_t> full = Read(screen.fullPicture);

    struct Case {
        float done;
        int32_t threshold;
    };
    for (const Case c : {Case{0.0f, 256}, Case{12.0f, 0}, Case{6.0f, 64}}) {
        screen.done = c.done;
        EXPECT_EQ(MWLoadingScreen::ThresholdFor(c.done / screen.total), c.threshold);
        EXPECT_EQ(screen.Refresh(), 1);
        const std::vector<uint16_t> shown = Read(0);
        ASSERT_EQ(shown.size(), kScreenPixels);
        size_t wrong = 0;
        // The texts lie in the bottom and top rows; the reveal is checked between them.
        for (size_t i = size_t(640) * 20; i < size_t(640) * 400; ++i) {
            if (mask[i] <= std::max(c.threshold - 4, 0))
                wrong += shown[i] != empty[i];
            else if (mask[i] > std::min(c.threshold + 4, 255))
                wrong += shown[i] != full[i];
        }
        EXPECT_EQ(wrong, 0u) << c.done;
    }
}

TEST_F(LoadingScreenTest, BandBlendsTheTwoPictures)
{
    WritePak(SampleLoading::LoadingFile(640, 480, "loading_scratch.pic"));
    ASSERT_TRUE(screen.Open(1.0f));
    Put(screen.emptyPicture, 0x0000);
    Put(screen.fullPicture, 0xFFFF);
    MWLoadingScreen::gMask.assign(kScreenPixels, 100);
    MWLoadingScreen::gMask[1] = 96;  // at the band's low end: empty
    MWLoadingScreen::gMask[2] = 104; // at its high end: the last blend step
    MWLoadingScreen::gMask[3] = 105; // above: full
    ASSERT_TRUE(screen.RevealByMask(100));
    const std::vector<uint16_t> shown = Read(0);
    // o = 128: red 124 -> 15, green 126 -> 31, blue (0 * 4 + 31 * 4) >> 3 = 15.
    EXPECT_EQ(shown[0], 0x7BEF);
    EXPECT_EQ(shown[1], 0x0000);
    // o = 256: red 248 -> 31, green 252 -> 63, blue 31.
    EXPECT_EQ(shown[2], 0xFFFF);
    EXPECT_EQ(shown[3], 0xFFFF);
}

TEST_F(LoadingScreenTest, LargerPictureIsCentredAndCropped)
{
    // Pixel i of each picture is i, so a surface pixel tells where it came from.
    Bytes pak;
    pak.Picture(644, 484, 0, 1).Picture(644, 484, 0, 1).Picture(643, 481, 0x8410);
    pak.WriteTo(kPak);
    ASSERT_TRUE(screen.Open(1.0f));
    ASSERT_NE(screen.emptyPicture, kVCInvalidSurfaceId);
    const std::vector<uint16_t> empty = Read(screen.emptyPicture);
    ASSERT_EQ(empty.size(), kScreenPixels);
    // Offsets ((644 - 640 + 1) >> 1, (484 - 480 + 1) >> 1) = (2, 2).
    EXPECT_EQ(empty[0], 2 * 644 + 2);
    EXPECT_EQ(empty[kScreenPixels - 1], uint16_t(481 * 644 + 641));
    EXPECT_EQ(empty[640 + 5], uint16_t(3 * 644 + 7));
}

TEST_F(LoadingScreenTest, MaskStretchAndGrey)
{
    struct Case {
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> want;
    };
    const Case cases[] = {
        {{10, 15, 20}, {0, 127, 255}},
        {{0, 128, 255}, {0, 128, 255}},
        {{7, 7, 7}, {255, 255, 255}}, // one grey: everything at once
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> mask = c.bytes;
        MWLoadingScreen::StretchMask(mask);
        EXPECT_EQ(mask, c.want);
    }
    EXPECT_EQ(MWLoadingScreen::GreyOf(0xFFFF, true), 250);
    EXPECT_EQ(MWLoadingScreen::GreyOf(0x7FFF, false), 248);
    EXPECT_EQ(MWLoadingScreen::GreyOf(0xF800, true), 96); // 248 x 39 / 100
    EXPECT_EQ(MWLoadingScreen::GreyOf(0x001F, true), 27); // 31 x 88 / 100
}

TEST_F(LoadingScreenTest, TotalOfZeroAndSingleGreyShowTheFullPicture)
{
    Bytes pak;
    pak.Picture(640, 480, 0x1111).Picture(640, 480, 0x2222).Picture(640, 480, 0x8410);
    pak.WriteTo(kPak);
    ASSERT_TRUE(screen.Open(0.0f));
    EXPECT_EQ(MWLoadingScreen::gMask, std::vector<uint8_t>(kScreenPixels, 255));
    screen.Refresh();
    EXPECT_EQ(ScreenAt(320, 240), 0x2222);
    EXPECT_EQ(ScreenAt(0, 479), 0x2222);
}

// A mask of one grey has no order to reveal in: the whole picture shows at once, from the first
// refresh of a load (its threshold of 256 would blend a mask stretched to 255) to the last.
TEST_F(LoadingScreenTest, ASingleGreyMaskShowsTheFullPictureFromTheStart)
{
    Bytes pak;
    pak.Picture(640, 480, 0x1111).Picture(640, 480, 0x2222).Picture(640, 480, 0x8410);
    pak.WriteTo(kPak);
    const struct {
        float total;
        float done;
    } cases[] = {{4.0f, 0.0f}, {4.0f, 0.01f}, {4.0f, 2.0f}, {4.0f, 4.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(screen.Open(c.total));
        screen.done = c.done;
        screen.Refresh();
        EXPECT_EQ(ScreenAt(320, 240), 0x2222) << c.done << " of " << c.total;
        EXPECT_EQ(ScreenAt(639, 0), 0x2222) << c.done << " of " << c.total;
        EXPECT_TRUE(screen.Finish());
    }
}

TEST_F(LoadingScreenTest, MissingCutAndHostileFilesDrawOnlyTheTexts)
{
    ReportCollector reports;
    Bytes whole;
    whole.Picture(640, 480, 0x1111).Picture(640, 480, 0x2222).Picture(640, 480, 0x8410);
    Bytes hostile;
    hostile.U16(0xFFFF).U16(0xFFFF).U32(0).U32(0xFFFFFFF0u);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool present;
    };
    const Case cases[] = {
        {"missing", {}, false},
        {"cut in the first", {whole.data.begin(), whole.data.begin() + 1000}, true},
        {"cut in the mask", {whole.data.begin(), whole.data.end() - 2}, true},
        {"hostile size", hostile.data, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(kPak);
        if (c.present) WritePak(c.bytes);
        ASSERT_TRUE(screen.Open(4.0f)) << c.name;
        EXPECT_EQ(screen.emptyPicture, kVCInvalidSurfaceId) << c.name;
        EXPECT_EQ(screen.fullPicture, kVCInvalidSurfaceId) << c.name;
        EXPECT_TRUE(MWLoadingScreen::gMask.empty()) << c.name;
        screen.done = 2.0f;
        EXPECT_EQ(screen.Refresh(), 1) << c.name;
        EXPECT_EQ(ScreenAt(320, 240), 0x0000) << c.name;
        EXPECT_TRUE(reports.Count("Unable to load picture from pak file") > 0) << c.name;
        EXPECT_TRUE(screen.Finish()) << c.name;
        reports.Clear();
    }
}

int gSleeps = 0;
uint32_t gNow = 0;
uint32_t Now() { return gNow; }
void CountSleep(uint32_t ms)
{
    gNow += ms;
    // The window stays away; the player closes it on the third tenth.
    if (++gSleeps == 3) QuitRequested = true;
}

TEST_F(LoadingScreenTest, InactiveWindowWaitsUntilTheQuitFlag)
{
    const GameClock clock{&Now, &CountSleep};
    SetGameClock(&clock);
    ASSERT_TRUE(screen.Open(2.0f));
    Put(0, 0x1234);
    WindowFocused = false;
    gSleeps = 0;
    EXPECT_EQ(screen.Refresh(), 1);
    EXPECT_EQ(gSleeps, 3);
    // Nothing was drawn while it waited.
    EXPECT_EQ(ScreenAt(10, 10), 0x1234);
}

} // namespace
