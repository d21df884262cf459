// Paths of the key, sound and save pages that no other test draws: the key page names the set
// it shows (and forgets the name once a binding changes), the sound page's three labels of each
// row sit where the layout puts them, and the save page deletes a selected save after the
// confirmation and shows a hovered save's thumbnail. Played by a scripted player on the sample
// interface data; what is drawn is read back from the screen.
#include "UI/MWMenu.h"

#include "Common/MWKeyConfig.h"
#include "Posse/GameInput.h"
#include "Profile/MWSaveGame.h"
#include "Sound/MWSound.h"
#include "UI/MWMenuPage.h"
#include "UI/MWSaveListRows.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "World/MWEngine.h"
#include "support/UI/MenuPagesFixture.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The smallest box of the pixels that differ between two screens inside a box; empty when none.
struct DiffBox {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool Empty() const { return maxX < 0; }
};

class PagePathsTest : public MenuPagesFixture {
protected:
    std::vector<uint16_t> Pixels(VCSurfaceId surface)
    {
        std::vector<uint16_t> pixels;
        VCViewport view;
        if (!draw.LockViewport(surface, view, kVCLockRead)) return pixels;
        for (uint16_t y = 0; y < view.height; ++y)
            for (uint16_t x = 0; x < view.width; ++x) pixels.push_back(view.GetPixel(x, y));
        width = view.width;
        draw.ReleaseViewport(view);
        return pixels;
    }
    std::function<void()> Grab(std::vector<uint16_t>& into)
    {
        return [this, &into] { into = Pixels(kVCScreenSurfaceId); };
    }
    DiffBox Diff(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b,
                 const VCGeoBoundingBox2D& within) const
    {
        DiffBox box;
        if (a.size() != b.size() || width == 0) return box;
        const int height = static_cast<int>(a.size()) / width;
        for (int y = std::max(0, int(within.min.y)); y < std::min(height, int(within.max.y)); ++y)
            for (int x = std::max(0, int(within.min.x)); x < std::min(width, int(within.max.x));
                 ++x)
                if (a[size_t(y) * width + x] != b[size_t(y) * width + x]) {
                    box.minX = std::min(box.minX, x);
                    box.maxX = std::max(box.maxX, x);
                    box.minY = std::min(box.minY, y);
                    box.maxY = std::max(box.maxY, y);
                }
        return box;
    }
    void PointAt(float x, float y)
    {
        const VCGeoBoundingBox2D at = MWMenuPage::Place(x, y, x, y);
        const VCGeoPoint2D now = input->GetCursorPoint();
        input->PushSdlEvent(
            Motion(static_cast<int32_t>(at.min.x - now.x), static_cast<int32_t>(at.min.y - now.y)));
    }
    std::function<void()> Away()
    {
        return [this] {
            const VCGeoPoint2D now = input->GetCursorPoint();
            input->PushSdlEvent(
                Motion(static_cast<int32_t>(2.0f - now.x), static_cast<int32_t>(2.0f - now.y)));
        };
    }
    int width = 0;
};

// ---------------------------------------------------------------------------------------------
// Key page

TEST_F(PagePathsTest, TheKeyPageNamesTheSetItShows)
{
    // The same keys under each set index: only the name differs.
    profile->customKeys.LoadKeySet(0);
    const VCGeoBoundingBox2D message = MWMenuPage::Place(460, 12, 630, 400);
    const VCGeoBoundingBox2D rightColumn = MWMenuPage::Place(452, 0, 640, 480);
    std::vector<std::vector<uint16_t>> screens(4);
    for (uint16_t index = 0; index < 4; ++index) {
        profile->activeKeys.LoadKeySet(0);
        profile->activeKeys.setIndex = index;
        script->Keys("keys", {}, 2, Grab(screens[index]));
        script->Keys("keys", {SDL_SCANCODE_UP, SDL_SCANCODE_RETURN}, 3, Away());
        EXPECT_FALSE(menu->RunKeyConfigPage());
        ASSERT_FALSE(screens[index].empty());
    }
    // Sets 1, 2 and 3 each draw a name of their own in the message area, set 0 none.
    for (uint16_t index = 1; index < 4; ++index) {
        SCOPED_TRACE(index);
        const DiffBox named = Diff(screens[0], screens[index], rightColumn);
        ASSERT_FALSE(named.Empty());
        EXPECT_GE(named.minX, message.min.x);
        EXPECT_LT(named.maxX, message.max.x);
        EXPECT_GE(named.minY, message.min.y);
        EXPECT_LT(named.maxY, message.max.y);
        for (uint16_t other = index + 1; other < 4; ++other)
            EXPECT_FALSE(Diff(screens[index], screens[other], message).Empty()) << other;
    }

    // A binding changed on the page: the name goes.
    profile->activeKeys.setIndex = 2;
    std::vector<uint16_t> changed;
    script->Keys("keys", {SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN, SDL_SCANCODE_3}, 0, Away());
    script->Keys("keys", {SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP, SDL_SCANCODE_RETURN}, 4,
                 Grab(changed));
    EXPECT_FALSE(menu->RunKeyConfigPage());
    ASSERT_FALSE(changed.empty());
    EXPECT_TRUE(Diff(screens[0], changed, message).Empty());
    EXPECT_EQ(profile->activeKeys.setIndex, 2) << "left without applying";
}

// ---------------------------------------------------------------------------------------------
// Sound page

TEST_F(PagePathsTest, EachSoundRowHasItsCaptionAndBothEnds)
{
    const VCSurfaceId background = menu->LoadBackgroundResource(243);
    ASSERT_NE(background, 0u);
    const std::vector<uint16_t> plain = Pixels(background);
    draw.DeleteSurface(background);
    std::vector<uint16_t> page;
    script->Keys("sound", {SDL_SCANCODE_UP, SDL_SCANCODE_RETURN}, 2, Grab(page));
    EXPECT_TRUE(menu->RunSoundPage());
    ASSERT_EQ(page.size(), plain.size());
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        // The labels' line: 26 above the row's slider, from x 20 to 436.
        const float top = 270 + 45.5f * row - 26;
        // Left of the buttons' column.
        const VCGeoBoundingBox2D band = MWMenuPage::Place(0, top, 452, top + 20);
        const VCGeoBoundingBox2D left = MWMenuPage::Place(20, top, 20, top);
        const VCGeoBoundingBox2D right = MWMenuPage::Place(436, top, 436, top);
        const DiffBox labels = Diff(plain, page, band);
        ASSERT_FALSE(labels.Empty());
        // The left label starts at 20, the right one ends at 436.
        EXPECT_GE(labels.minX, left.min.x);
        EXPECT_LT(labels.minX, left.min.x + 6);
        EXPECT_LE(labels.maxX, right.min.x);
        EXPECT_GT(labels.maxX, right.min.x - 6);
        EXPECT_GE(labels.minY, band.min.y);
        // The caption centred on 228.
        const VCGeoBoundingBox2D middle = MWMenuPage::Place(218, top, 238, top + 20);
        EXPECT_FALSE(Diff(plain, page, middle).Empty());
    }
    // Each row's caption is its own text.
    std::vector<std::vector<uint16_t>> captions;
    for (int row = 0; row < 5; ++row) {
        const float top = 270 + 45.5f * row - 26;
        const VCGeoBoundingBox2D middle = MWMenuPage::Place(120, top, 336, top + 20);
        std::vector<uint16_t> cut;
        for (int y = int(middle.min.y); y < int(middle.max.y); ++y)
            for (int x = int(middle.min.x); x < int(middle.max.x); ++x)
                cut.push_back(page[size_t(y) * width + x]);
        captions.push_back(cut);
    }
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b) EXPECT_NE(captions[a], captions[b]) << a << " " << b;
}

// ---------------------------------------------------------------------------------------------
// Save page

class SavePagePathsTest : public PagePathsTest {
protected:
    void SetUp() override
    {
        PagePathsTest::SetUp();
        engine = std::make_unique<MWEngine>(&draw, &sound);
        engine->levelName = "sample_01";
        ASSERT_TRUE(MWPlayerProfileManager::Save());
    }
    void TearDown() override
    {
        engine.reset();
        PagePathsTest::TearDown();
    }
    // The running game's picture, one colour.
    void Thumbnail(uint16_t colour)
    {
        const VCSurfaceId plain = draw.CreateSurface(160, 120, 0);
        draw.Fill(plain, nullptr, colour, 0);
        ASSERT_TRUE(engine->thumbnail.GrabSurface(draw, plain));
        draw.DeleteSurface(plain);
    }
    // A save of the current mission written by the world with the running game's picture.
    MWCustomSaveGame* Made(const std::u16string& title)
    {
        MWCustomSaveGame* save = profile->AddCustomSave(0);
        menu->pendingTitle = title;
        menu->request = MenuRequestNamedSave;
        EXPECT_TRUE(engine->SaveOrLoadGame(save->GetFileName(), nullptr, true));
        save->LoadHeader();
        return save;
    }
    // The thumbnail area's middle pixel on the screen.
    uint16_t Middle()
    {
        const VCGeoBoundingBox2D area = MWMenuPage::Place(465, 12, 625, 132);
        const std::vector<uint16_t> screen = Pixels(kVCScreenSurfaceId);
        const size_t at = size_t(area.min.y + 60) * width + size_t(area.min.x + 80);
        return at < screen.size() ? screen[at] : 0;
    }
    size_t Saves() { return MWSaveListRows::ForSaving(*profile).size(); }

    MWSound sound;
    std::unique_ptr<MWEngine> engine;
    GameInput commands;
};

TEST_F(SavePagePathsTest, AHoveredSaveShowsItsThumbnail)
{
    Thumbnail(0xF800);
    Made(u"Red camp");
    // The running game is green now.
    Thumbnail(0x07E0);
    uint16_t hovered = 0, away = 0;
    script->Keys("save", {}, 0, [&] { PointAt(120, 22); });
    script->Keys("save", {}, 3, [&] {
        hovered = Middle();
        Away()();
    });
    script->Keys("save", {}, 6, [&] { away = Middle(); });
    script->Close("save", 7);
    EXPECT_FALSE(menu->RunSavePage(&commands));
    EXPECT_EQ(hovered, 0xF800) << "the hovered save's picture";
    EXPECT_EQ(away, 0x07E0) << "the running game's picture again";
}

TEST_F(SavePagePathsTest, DeleteRemovesTheSelectedSaveAfterConfirmation)
{
    Made(u"First camp");
    Made(u"Second camp");
    ASSERT_EQ(Saves(), 2u);
    // The first row (the newest) selected; Down twice reaches delete, the name being there.
    const auto selectAndDelete = [&](SDL_Scancode answer) {
        script->Keys("save", {}, 0, [&] { PointAt(120, 22); });
        script->Keys("save", {}, 1, [&] {
            input->PushSdlEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
            input->PushSdlEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
        });
        script->Keys("save", {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 4,
                     Away());
        script->Keys("confirm", {answer, SDL_SCANCODE_RETURN});
    };
    // "No" keeps it; the page is then left with back (Up from no highlight).
    selectAndDelete(SDL_SCANCODE_LEFT);
    script->Keys("save", {SDL_SCANCODE_UP, SDL_SCANCODE_RETURN}, 7);
    EXPECT_FALSE(menu->RunSavePage(&commands));
    EXPECT_EQ(Saves(), 2u);

    // "Yes" deletes the newest, empties the name and switches save and delete off: Enter in
    // the empty field saves nothing, and Down reaches back.
    selectAndDelete(SDL_SCANCODE_RIGHT);
    script->Keys("save", {SDL_SCANCODE_RETURN}, 7);
    script->Keys("save", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 9);
    EXPECT_FALSE(menu->RunSavePage(&commands));
    const auto rows = MWSaveListRows::ForSaving(*profile);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].save->title, u"First camp");
    EXPECT_EQ(menu->request, MenuRequestNone);
}

} // namespace
