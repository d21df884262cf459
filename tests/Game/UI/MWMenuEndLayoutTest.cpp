// Where the mission-end screen draws over the tinted game: the debriefing picture with its
// bottom edge at y 174 and centred, the title centred at y 180, the closing text inside its box
// (shorter when the mission was lost) and the mission-time line at the top right. Each element
// is found as the pixels that change when only that element changes between two screens.
#include "UI/MWMenu.h"

#include "BootMenuAssets/PixelFont.h"
#include "Common/MWRunningMission.h"
#include "SampleData/SampleDialogue.h"
#include "SampleData/SampleFont.h"
#include "Sound/MWSound.h"
#include "UI/MWDialogue.h"
#include "UI/MWMenuPage.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "World/MWEngine.h"
#include "support/UI/MenuPagesFixture.h"
#include "support/UI/TextLineRows.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

uint16_t gPlayMinutes = 0;
uint16_t PlayMinutes() { return gPlayMinutes; }

// The smallest box holding every pixel that differs between two screens; empty when none do.
struct DiffBox {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool Empty() const { return maxX < 0; }
    int Width() const { return maxX - minX + 1; }
    int Height() const { return maxY - minY + 1; }
    float CentreX() const { return (minX + maxX + 1) / 2.0f; }
};

class EndLayoutTest : public MenuPagesFixture {
protected:
    void SetUp() override
    {
        MenuPagesFixture::SetUp();
        sound = std::make_unique<MWSound>();
        engine = std::make_unique<MWEngine>(&draw, sound.get());
        ASSERT_NE(engine->titBits.GetFontRenderer(), nullptr) << "the tooltip font";
        MWDialogue& dialogue = *MWDialogue::Instance();
        dialogue.inGameTextResource = MWMenuPage::kTextGroup;
        // One victory text (a title and a closing text), then the defeat title and text.
        dialogue.inGameTextIds = {153, 154, 155, 156};
        dialogue.inGameFirstCount = 2;
        engine->defeatTextIndex = 1;
        SetRunningMissionHooks({PlayMinutes, nullptr});
        gPlayMinutes = 0;
        width = draw.GetScreenWidth();
        height = draw.GetScreenHeight();
    }
    void TearDown() override
    {
        SetRunningMissionHooks({});
        engine.reset();
        sound.reset();
        MenuPagesFixture::TearDown();
    }

    // The screen as the mission-end screen of the mode shows it, over a plain grey game.
    std::vector<uint16_t> Screen(uint32_t won)
    {
        draw.Fill(kVCScreenSurfaceId, nullptr, 0x8410, 0);
        std::vector<uint16_t> pixels;
        const auto grab = [&] {
            VCViewport view;
            if (!draw.LockViewport(kVCScreenSurfaceId, view, kVCLockRead)) return;
            for (uint16_t y = 0; y < view.height; ++y)
                for (uint16_t x = 0; x < view.width; ++x) pixels.push_back(view.GetPixel(x, y));
            draw.ReleaseViewport(view);
        };
        if (won != 0) {
            script->Keys("victory", {SDL_SCANCODE_SPACE}, 1, grab);
            EXPECT_TRUE(menu->RunMissionEndScreen(1));
        } else {
            script->Choose("defeat", 2, 1, grab);
            EXPECT_FALSE(menu->RunMissionEndScreen(0));
        }
        EXPECT_EQ(pixels.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
        return pixels;
    }
    // The screens of the mode before and after the change.
    DiffBox Changed(uint32_t won, const std::function<void()>& change)
    {
        const std::vector<uint16_t> before = Screen(won);
        change();
        const std::vector<uint16_t> after = Screen(won);
        DiffBox box;
        if (before.size() != after.size()) return box;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (before[size_t(y) * width + x] != after[size_t(y) * width + x]) {
                    box.minX = std::min(box.minX, x);
                    box.maxX = std::max(box.maxX, x);
                    box.minY = std::min(box.minY, y);
                    box.maxY = std::max(box.maxY, y);
                }
        return box;
    }

    std::unique_ptr<MWSound> sound;
    std::unique_ptr<MWEngine> engine;
    int width = 0;
    int height = 0;
};

TEST_F(EndLayoutTest, TheDebriefingPictureStandsCentredOnLine174)
{
    for (uint32_t won : {1u, 0u}) {
        SCOPED_TRACE(won);
        MWCampaign* saved = menu->campaign;
        ASSERT_NE(saved, nullptr);
        ASSERT_FALSE(
            (won ? saved->GetCurrentVictoryFile() : saved->GetCurrentDefeatFile()).empty());
        // The sample debriefings are 320 x 150.
        menu->campaign = nullptr;
        const DiffBox box = Changed(won, [&] { menu->campaign = saved; });
        ASSERT_FALSE(box.Empty());
        EXPECT_EQ(box.maxY, 173) << "its bottom edge on y 174";
        EXPECT_GE(box.minY, 174 - 150);
        EXPECT_LE(box.Width(), 320);
        EXPECT_GE(box.minX, (width - 320) / 2);
        EXPECT_LE(box.maxX, (width - 320) / 2 + 319);
        EXPECT_NEAR(box.CentreX(), width / 2.0f, 2.0f);
    }
}

TEST_F(EndLayoutTest, TheTitleIsCentredUnderThePicture)
{
    MWDialogue& dialogue = *MWDialogue::Instance();
    const int32_t line = engine->titBits.GetFontRenderer()->GetLineHeight();
    // Entry 0 is the victory title, entry N (here 2) the defeat title.
    for (const auto& [won, title] : {std::pair{1u, size_t{0}}, std::pair{0u, size_t{2}}}) {
        SCOPED_TRACE(won);
        // A lambda may not capture a structured binding before C++20's later compilers.
        const size_t entry = title;
        dialogue.inGameTextIds[entry] = 0xFFFFFFFFu;
        const DiffBox box = Changed(won, [&] { dialogue.inGameTextIds[entry] = 153; });
        ASSERT_FALSE(box.Empty());
        EXPECT_GE(box.minY, 180);
        EXPECT_LT(box.maxY, 180 + line);
        EXPECT_NEAR(box.CentreX(), width / 2.0f, 8.0f);
    }
}

TEST_F(EndLayoutTest, TheClosingTextStaysInItsBox)
{
    // The closing text is entry 1; made long, it wraps over several centred lines.
    MWDialogue& dialogue = *MWDialogue::Instance();
    const int32_t line = engine->titBits.GetFontRenderer()->GetLineHeight();
    for (const auto& [won, bottom] : {std::pair{1u, 370}, std::pair{0u, 350}}) {
        SCOPED_TRACE(won);
        engine->defeatTextIndex = 9;
        const DiffBox box = Changed(won, [&] { engine->defeatTextIndex = 1; });
        ASSERT_FALSE(box.Empty());
        EXPECT_GE(box.minY, 210);
        EXPECT_LE(box.maxY, bottom);
        EXPECT_LT(box.minY, 210 + line) << "from the top of the box";
        EXPECT_GE(box.minX, 30);
        EXPECT_LT(box.maxX, width - 30);
        EXPECT_NEAR(box.CentreX(), width / 2.0f, 8.0f);
    }
    (void)dialogue;
}

// The camp's victory on the smallest screen: its closing text wraps, and the title's line and
// the text's lines stand apart, rows of background between them two of the font's pixels high
// at least.
TEST_F(EndLayoutTest, TheTitleAndTheWrappedClosingLinesStandApart)
{
    draw.ResizeBackBuffer(640, 480);
    width = draw.GetScreenWidth();
    height = draw.GetScreenHeight();
    MWDialogue& dialogue = *MWDialogue::Instance();
    dialogue.inGameTextResource = SampleDialogue::kCampClosingTexts;
    dialogue.inGameTextIds = {0, 1, 2, 3};
    const std::vector<uint16_t> screen = Screen(1);
    draw.ResizeBackBuffer(1024, 768);
    // Under the picture: the title, then the closing text's lines.
    const auto runs = textlines::InkRuns(screen, width, 0, 175, width, 370, 0xFFFF);
    EXPECT_GE(runs.size(), 3u) << "the title and two lines of text";
    textlines::ExpectApart(runs, 0, PixelFont::kGlyphHeight * SampleFont::kScale,
                           2 * SampleFont::kScale);
}

TEST_F(EndLayoutTest, TheTimeLineShowsTheMinutesAtTheTopRight)
{
    const int32_t line = engine->titBits.GetFontRenderer()->GetLineHeight();
    for (uint32_t won : {1u, 0u}) {
        SCOPED_TRACE(won);
        gPlayMinutes = 3;
        const DiffBox box = Changed(won, [] { gPlayMinutes = 47; });
        ASSERT_FALSE(box.Empty());
        EXPECT_LT(box.maxY, line);
        // Right-aligned: what moves lies right of the centre, short of the right edge (the
        // word after the number keeps its place).
        EXPECT_LT(box.maxX, width);
        EXPECT_GT(box.minX, width / 2);
    }
}

} // namespace
