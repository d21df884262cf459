// Frame presentation (letter-boxing, the event polling that goes with it) and the shell's
// first-stage event handling.
#include "support/GLTestFixture.h"
#include "support/SdlEvents.h"

#include "Platform/FramePresentation.h"
#include "Platform/RenderTarget.h"
#include "Platform/ShaderRegistry.h"
#include "Platform/Shell.h"

#include <GL/glew.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<SDL_Event> gSunk;
void Sink(const SDL_Event& event) { gSunk.push_back(event); }
int gFocusCalls = 0;
bool gMenuOpen = false;
bool FocusHook()
{
    ++gFocusCalls;
    return gMenuOpen;
}

class PresentFrameTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        gSunk.clear();
        gFocusCalls = 0;
        gMenuOpen = false;
        ShellSetInputSink(Sink);
        ShellSetFocusHook(FocusHook);
        Edition = 1;
        QuitRequested = false;
        WindowFocused = true;
    }
    void TearDown() override
    {
        ShellSetInputSink(nullptr);
        ShellSetFocusHook(nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Edition = 0;
        QuitRequested = false;
    }
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
    // The scancodes of the key events that reached the input queue.
    static std::vector<int> SunkKeys()
    {
        std::vector<int> keys;
        for (const SDL_Event& e : gSunk) {
            if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP)
                keys.push_back((e.type == SDL_KEYDOWN ? 1000 : 2000) + e.key.keysym.scancode);
        }
        return keys;
    }
};

TEST(LetterBoxTest, Table)
{
    struct Case {
        uint32_t windowW, windowH, pictureW, pictureH;
        LetterBox box;
    } cases[] = {
        {2048, 1152, 1920, 1080, {0, 0, 2048, 1152}},
        {1920, 1200, 1920, 1080, {0, 60, 1920, 1080}},
        {1600, 1200, 1920, 1080, {0, 150, 1600, 900}},
        {1920, 1080, 640, 480, {240, 0, 1440, 1080}},
        {641, 480, 640, 480, {0, 0, 640, 480}}, // one pixel too wide: pillar-boxed, rounded down
        {100000, 100000, 100000, 1, {0, 49999, 100000, 1}}, // products past 32 bits
        {640, 480, 0, 0, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        const LetterBox box = ComputeLetterBox(c.windowW, c.windowH, c.pictureW, c.pictureH);
        EXPECT_EQ(box.x, c.box.x) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(box.y, c.box.y) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(box.width, c.box.width) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(box.height, c.box.height) << c.windowW << "x" << c.windowH;
    }
}

TEST_F(PresentFrameTest, KnownFrameIsLetterBoxedWithBlackBars)
{
    // A 16 × 9 picture in four colours, rows top first, into a 320 × 240 window. The drawing
    // step is read back before the swap: the front buffer of a test window cannot be read.
    SDL_SetWindowSize(Window(), 320, 240);
    ResetWindowTarget();
    ASSERT_EQ(WindowSize.width, 320);
    ASSERT_EQ(WindowSize.height, 240);
    std::vector<uint16_t> frame(16 * 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 16; ++x)
            frame[y * 16 + x] = y < 4 ? (x < 8 ? 0xF800 : 0x07E0) : (x < 8 ? 0x001F : 0xFFFF);
    const GLuint texture = CreateTexture565(16, 9, GL_NEAREST, frame.data());
    const RenderTarget target{0, texture, 16, 9};

    DrawLetterBoxed(target, nullptr);
    std::vector<uint8_t> rgb(320 * 240 * 3);
    glReadPixels(0, 0, 320, 240, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    // GL rows are bottom first; the picture is 320 × 180 at y 30, upright on the window.
    auto at = [&](int x, int topY) {
        const uint8_t* p = &rgb[((239 - topY) * 320 + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    struct Probe {
        int x, y, colour;
    } probes[] = {
        {160, 0, 0x000000},   {160, 29, 0x000000},  // top bar
        {160, 210, 0x000000}, {160, 239, 0x000000}, // bottom bar
        {0, 30, 0xFF0000},    {159, 109, 0xFF0000}, // picture rows 0 to 3 span 80 window rows
        {160, 30, 0x00FF00},  {319, 109, 0x00FF00}, {0, 110, 0x0000FF},
        {159, 209, 0x0000FF}, {160, 110, 0xFFFFFF}, {319, 209, 0xFFFFFF},
    };
    for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y), p.colour) << p.x << "," << p.y;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 240);

    // Without presentation nothing is drawn, swapped or cleared.
    EXPECT_TRUE(PresentFrame(target, nullptr, false));
    uint8_t pixel[3] = {};
    glReadPixels(0, 239 - 30, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);

    // A presentation ends with the window bound, its viewport whole and its back buffer black.
    BindRenderTarget(CreateRenderTarget(4, 4, 0));
    EXPECT_TRUE(PresentFrame(target, nullptr, true));
    EXPECT_EQ(CurrentFramebuffer, 0u);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 240);
    glReadPixels(0, 239 - 30, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 0);
    glDeleteTextures(1, &texture);
    SDL_SetWindowSize(Window(), 640, 480);
    ResetWindowTarget();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The observer is told once a presentation has drawn its picture and before the swap: the
// window's pixels are the picture's then. A poll without presentation tells it nothing.
std::vector<uint32_t> gObservedCorners;
void ObserveCorner()
{
    uint8_t pixel[3] = {};
    glReadPixels(1, 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    gObservedCorners.push_back((pixel[0] << 16) | (pixel[1] << 8) | pixel[2]);
}

TEST_F(PresentFrameTest, ThePresentObserverSeesThePictureBeforeTheSwap)
{
    gObservedCorners.clear();
    // A picture of the window's shape fills it.
    ResetWindowTarget();
    ASSERT_EQ(WindowSize.width * 3, WindowSize.height * 4);
    const std::vector<uint16_t> red(4 * 3, 0xF800);
    const GLuint texture = CreateTexture565(4, 3, GL_NEAREST, red.data());
    ShellSetPresentObserver(ObserveCorner);
    EXPECT_TRUE(PresentFrame(RenderTarget{0, texture, 4, 3}, nullptr, false));
    EXPECT_TRUE(gObservedCorners.empty());
    EXPECT_TRUE(PresentFrame(RenderTarget{0, texture, 4, 3}, nullptr, true));
    EXPECT_EQ(gObservedCorners, std::vector<uint32_t>{0xFF0000u});
    ShellSetPresentObserver(nullptr);
    EXPECT_TRUE(PresentFrame(RenderTarget{0, texture, 4, 3}, nullptr, true));
    EXPECT_EQ(gObservedCorners.size(), 1u);
    glDeleteTextures(1, &texture);
}

TEST_F(PresentFrameTest, QuitStopsThePollAndLeavesTheRestQueued)
{
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_B));
    EXPECT_FALSE(PresentFrame(RenderTarget{}, nullptr, false));
    EXPECT_TRUE(QuitRequested);
    EXPECT_EQ(SunkKeys(), std::vector<int>({1000 + SDL_SCANCODE_A}));
    QuitRequested = false;
    EXPECT_TRUE(PresentFrame(RenderTarget{}, nullptr, false));
    EXPECT_EQ(SunkKeys(), std::vector<int>({1000 + SDL_SCANCODE_A, 1000 + SDL_SCANCODE_B}));
}

TEST_F(PresentFrameTest, AltReturnTogglesOnlyWhenPresenting)
{
    const Uint32 before = SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    Push(Key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_UNKNOWN, KMOD_LALT));
    EXPECT_TRUE(PresentFrame(RenderTarget{}, nullptr, false));
    EXPECT_EQ(SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, before);
    // The release still reaches the input queue.
    EXPECT_EQ(SunkKeys(), std::vector<int>({2000 + SDL_SCANCODE_RETURN}));
}

TEST_F(PresentFrameTest, BootMenuTakesOnlyTheMouse)
{
    Edition = 0;
    BootCursorX = 960;
    BootCursorY = 270;
    BootMenuClick = false;
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
    Push(Motion(-5000, 5000));
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(PresentFrame(RenderTarget{}, nullptr, false));
    EXPECT_TRUE(gSunk.empty());
    EXPECT_TRUE(WindowFocused);
    EXPECT_EQ(BootCursorX, 0);
    EXPECT_EQ(BootCursorY, 1079);
    EXPECT_FALSE(BootMenuClick);

    Push(Motion(100000, -2147483000));
    SDL_Event release{};
    release.type = SDL_MOUSEBUTTONUP;
    release.button.button = SDL_BUTTON_RIGHT;
    Push(release);
    EXPECT_TRUE(PresentFrame(RenderTarget{}, nullptr, false));
    EXPECT_EQ(BootCursorX, 1919);
    EXPECT_EQ(BootCursorY, 0);
    EXPECT_TRUE(BootMenuClick);
}

TEST_F(PresentFrameTest, RegainedFocusPressesEscapeOnceUnlessAMenuIsOpen)
{
    // The window has never lost the focus: SDL's report of its first focus is no regain.
    ASSERT_TRUE(WindowFocused);
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(PresentFrame(RenderTarget{}, nullptr, false));
    EXPECT_TRUE(PresentFrame(RenderTarget{}, nullptr, false));
    EXPECT_TRUE(SunkKeys().empty());
    EXPECT_EQ(gFocusCalls, 1);
    gFocusCalls = 0;

    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(PresentFrame(RenderTarget{}, nullptr, false));
    EXPECT_FALSE(WindowFocused);
    EXPECT_TRUE(gSunk.empty()); // window events never reach the input queue

    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(PresentFrame(RenderTarget{}, nullptr, false));
    EXPECT_TRUE(WindowFocused);
    EXPECT_EQ(gFocusCalls, 1);
    // SDL ends a poll at the events queued when it began, so the synthetic pair reaches the
    // input queue at the next presentation at the latest.
    EXPECT_TRUE(PresentFrame(RenderTarget{}, nullptr, false));
    EXPECT_EQ(SunkKeys(),
              std::vector<int>({1000 + SDL_SCANCODE_ESCAPE, 2000 + SDL_SCANCODE_ESCAPE}));

    gSunk.clear();
    gMenuOpen = true;
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(PresentFrame(RenderTarget{}, nullptr, false));
    EXPECT_TRUE(PresentFrame(RenderTarget{}, nullptr, false));
    EXPECT_EQ(gFocusCalls, 2);
    EXPECT_TRUE(SunkKeys().empty());
}

} // namespace
