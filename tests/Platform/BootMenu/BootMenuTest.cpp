// The boot menu under Xvfb, driven by injected mouse events frame by frame: the hit-test
// edges, the language flags and language.dat, closing the window, and a screenshot.
#include "Platform/BootMenu.h"
#include "Platform/Mixer.h"
#include "Platform/Shell.h"
#include "support/GLTestFixture.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

namespace fs = std::filesystem;

// Every test starts from reset globals and an emptied scratch preferences folder, and the menu
// tests then feed synthetic SDL events through the queue and run the frames themselves. Outcomes
// are read from the shared globals, from language.dat or from the canvas pixels. Mouse motion is
// relative, so the helpers work it out from the cursor's current position, and a click needs two
// frames before its effect can be checked.
const char* const kPrefFolder = "./bootmenu_prefs/";

class BootMenuTest : public GLTestFixture {
protected:
    // This hides the base class's static function of the same name, so the base set-up runs only
    // because it is called here.
    static void SetUpTestSuite()
    {
        GLTestFixture::SetUpTestSuite();
        // The menu reads bootmenu/ and data/ from the working folder, as the game does.
        const char* source = std::getenv("MW_SOURCE_DIR");
        // The error_code overloads keep a failed link from throwing. With MW_SOURCE_DIR unset, the
        // null source is tested before a path is built from it.
        std::error_code error;
        for (const char* folder : {"bootmenu", "data"})
            if (source && !fs::exists(folder, error))
                fs::create_directory_symlink(fs::path(source) / folder, folder, error);
        MixerOpenWithoutDevice(nullptr, nullptr);
    }

    void SetUp() override
    {
        Edition = 0;
        QuitRequested = false;
        TextLanguage = 0;
        DemoLanguage = 0;
        PrefPath = kPrefFolder;
        fs::remove_all(kPrefFolder);
        fs::create_directories(kPrefFolder);
        // Events left in the queue by an earlier test would otherwise be polled by this test's
        // first frame.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void TearDown() override
    {
        QuitRequested = false;
        Edition = 0;
    }

    // A failed ASSERT returns from Push only; the calling helper or test runs on. SDL_PushEvent
    // gives 1 when the event was queued, 0 when filtered and a negative value on error.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

    // From the start position (960, 270), a move to (176, 164) queues (-784, -106). Run a frame
    // between two moves: queued together, both would be measured from the same old position and
    // add up.
    static void MoveTo(int32_t x, int32_t y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = x - BootCursorX;
        e.motion.yrel = y - BootCursorY;
        Push(e);
    }

    static void Release()
    {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        Push(e);
    }

    // The events are polled at the end of one frame and acted on in the next.
    static void ClickAt(BootMenu& menu, int32_t x, int32_t y)
    {
        // The move is queued ahead of the release, so the cursor is already at the target when the
        // release is polled.
        MoveTo(x, y);
        Release();
        menu.Frame();
        menu.Frame();
    }

    static bool LanguageFileExists() { return fs::exists(fs::path(kPrefFolder) / "language.dat"); }

    static std::vector<uint8_t> LanguageFile()
    {
        std::ifstream in(fs::path(kPrefFolder) / "language.dat", std::ios::binary);
        // A file that cannot be opened yields an empty vector, which fails the comparison with the
        // expected bytes instead of throwing.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// Both ends of a picture count as hits: the demo's x range is 176 to 176 + 300 = 476, and 477
// misses. For the full game the right end is 350 + 440 - 40 = 750.
TEST_F(BootMenuTest, ButtonEdgesHitOnePixelWider)
{
    struct Case {
        int32_t x, y;
        int32_t edition;
    };
    // The demo picture is 300 x 100 at (176, 164); the full-game picture is 440 wide and
    // counts 40 less from (350, 370); leave sits at (506, 956).
    const Case cases[] = {
        {176, 164, 2}, {476, 264, 2}, {477, 264, 0}, {175, 164, 0}, {176, 265, 0},  {750, 380, 1},
        {751, 380, 0}, {350, 470, 1}, {349, 380, 0}, {506, 956, 5}, {806, 1036, 5}, {807, 1000, 0},
    };
    for (const Case& c : cases) {
        // The previous pass left 5 here, which would let a missed click pass as a hit on leave.
        Edition = 0;
        BootMenu menu;
        menu.Start();
        ClickAt(menu, c.x, c.y);
        EXPECT_EQ(Edition, c.edition) << c.x << ", " << c.y;
        Edition = 5; // no click sound needed between cases
        menu.Finish();
    }
}

TEST_F(BootMenuTest, CursorStaysOnTheCanvas)
{
    BootMenu menu;
    menu.Start();
    EXPECT_EQ(BootCursorX, 960);
    EXPECT_EQ(BootCursorY, 270);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = -5000;
    e.motion.yrel = -5000;
    Push(e);
    // One frame is enough for motion, which takes effect as it is polled: 960 - 5000 is held at 0,
    // and later 0 + 9000 at 1919.
    menu.Frame();
    EXPECT_EQ(BootCursorX, 0);
    EXPECT_EQ(BootCursorY, 0);
    e.motion.xrel = 9000;
    e.motion.yrel = 9000;
    Push(e);
    menu.Frame();
    EXPECT_EQ(BootCursorX, 1919);
    EXPECT_EQ(BootCursorY, 1079);
    menu.Frame(); // the cursor drawn from (1894, 1054) still fits the frame
    QuitRequested = true;
    menu.Finish();
}

TEST_F(BootMenuTest, TextFlagThenFullGameWritesTheLanguage)
{
    // Taken before the click, because SaveLanguageChoice needs the old value to tell that the text
    // language changed, here from 0 to 2.
    const uint8_t previous = TextLanguage;
    BootMenu menu;
    menu.Start();
    const BootMenuRect german = BootMenu::TextFlagRect(2);
    ClickAt(menu, german.left + 10, german.top + 10);
    EXPECT_EQ(TextLanguage, 2);
    EXPECT_EQ(Edition, 0);
    ClickAt(menu, 500, 400);
    EXPECT_EQ(Edition, 1);
    menu.Finish();
    EXPECT_TRUE(SaveLanguageChoice(previous));
    EXPECT_EQ(LanguageFile(), (std::vector<uint8_t>{1, 2, 0}));
    EXPECT_FALSE(fs::exists(fs::path(kPrefFolder) / "language.dat.tmp"));
}

TEST_F(BootMenuTest, DemoFlagAloneWritesNothing)
{
    const uint8_t previous = TextLanguage;
    BootMenu menu;
    menu.Start();
    const BootMenuRect spanish = BootMenu::DemoFlagRect(3);
    ClickAt(menu, spanish.left + spanish.width,
            spanish.top + spanish.height); // the inclusive corner
    EXPECT_EQ(DemoLanguage, 3);
    ClickAt(menu, 200, 200);
    EXPECT_EQ(Edition, 2);
    menu.Finish();
    // The demo language went from 0 to 3, but the text language still equals the previous one, so
    // no write is due.
    EXPECT_FALSE(SaveLanguageChoice(previous));
    EXPECT_FALSE(LanguageFileExists());
}

TEST_F(BootMenuTest, FailedWriteKeepsThePreviousFile)
{
    {
        std::ofstream old(fs::path(kPrefFolder) / "language.dat", std::ios::binary);
        old.write("\x01\x05\x01", 3);
    }
    // The temporary file cannot be made when a folder holds its name.
    fs::create_directory(fs::path(kPrefFolder) / "language.dat.tmp");
    // This differs from the 0 passed below, so a save is really attempted and the false result
    // comes from the failed write.
    TextLanguage = 2;
    EXPECT_FALSE(SaveLanguageChoice(0));
    EXPECT_EQ(LanguageFile(), (std::vector<uint8_t>{1, 5, 1}));
    fs::remove(fs::path(kPrefFolder) / "language.dat.tmp");
    EXPECT_TRUE(SaveLanguageChoice(0));
    EXPECT_EQ(LanguageFile(), (std::vector<uint8_t>{1, 2, 0}));
}

TEST_F(BootMenuTest, ClosingTheWindowLeavesNoEdition)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Queued beforehand, since RunBootMenu runs its own frames and the test cannot inject anything
    // until it returns.
    Push(quit);
    RunBootMenu(TextLanguage);
    EXPECT_TRUE(QuitRequested);
    EXPECT_EQ(Edition, 0);
    EXPECT_FALSE(LanguageFileExists());
}

TEST_F(BootMenuTest, MissingOrNarrowPicturesAreNotClickable)
{
    BootMenuRect empty{350, 370, 0, 0};
    // With inclusive ends, a bare range check would accept the corner of an empty rectangle, as
    // 350 <= 350 + 0.
    EXPECT_FALSE(empty.Hits(350, 370));
    BootMenuRect one{350, 370, 1, 1};
    EXPECT_TRUE(one.Hits(351, 371));
    EXPECT_FALSE(one.Hits(352, 371));

    const PngTexture missing = LoadPngTexture("bootmenu/no_such_picture.png", true);
    EXPECT_EQ(missing.texture, 0u);
    EXPECT_EQ(missing.width, 0);
    // A file that opens but is no PNG counts as missing too.
    const PngTexture notPng = LoadPngTexture("data/sounds/fx_1023.wav", true);
    EXPECT_EQ(notPng.texture, 0u);
    EXPECT_EQ(notPng.height, 0);
}

struct Rgb {
    int r, g, b;
};

TEST_F(BootMenuTest, ScreenshotShowsButtonsAndFlags)
{
    TextLanguage = 1;
    BootMenu menu;
    menu.Start();
    MoveTo(200, 200); // hover the demo button
    menu.Frame();
    menu.Frame();

    const RenderTarget& canvas = menu.Canvas();
    // Rows are taken as tightly packed. A row of 1920 pixels is 5760 bytes, a multiple of GL's
    // default pack alignment of 4, so no padding appears.
    std::vector<uint8_t> rgb(static_cast<size_t>(canvas.width) * canvas.height * 3);
    glBindFramebuffer(GL_FRAMEBUFFER, canvas.framebuffer);
    glReadPixels(0, 0, canvas.width, canvas.height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gForceFramebufferBind = true;
    stbi_write_png("boot_menu_screenshot.png", canvas.width, canvas.height, 3, rgb.data(),
                   canvas.width * 3);

    // Rows are not flipped: y indexes them in the order glReadPixels returned them. At width 1920,
    // (186, 174) starts at byte (174 * 1920 + 186) * 3 = 1002798.
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * canvas.width + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    };
    struct Probe {
        const char* what;
        int x, y;
        Rgb expected;
    };
    // The button probes lie 10 pixels in from each picture's corner, such as (176 + 10, 164 + 10),
    // to sample the face and not its edge.
    const Probe probes[] = {
        {"hovered demo button face", 186, 174, {236, 180, 72}},
        {"plain full-game button face", 360, 380, {92, 58, 34}},
        {"plain leave button face", 516, 966, {92, 58, 34}},
        {"French demo flag, blue stripe", 850, 254, {0, 85, 164}},
        {"German demo flag, gold stripe", 810, 318, {255, 206, 0}},
        {"Italian text flag, green stripe", 232, 550, {0, 146, 70}},
        {"selection frame on the French text flag", 285, 431, {255, 220, 60}},
        {"cursor's white body", 205, 215, {255, 255, 255}},
    };
    for (const Probe& p : probes) {
        const Rgb got = at(p.x, p.y);
        EXPECT_NEAR(got.r, p.expected.r, 9) << p.what;
        EXPECT_NEAR(got.g, p.expected.g, 5) << p.what;
        EXPECT_NEAR(got.b, p.expected.b, 9) << p.what;
    }
    QuitRequested = true;
    menu.Finish();
}

} // namespace
