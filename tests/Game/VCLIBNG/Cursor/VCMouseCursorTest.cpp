// The mouse cursor over a known background, read back: the four draw modes, the menu cursor
// and its restore, clipping at the screen edge, frame stepping and progress with an injected
// clock, the pulse and the lens's motion level.
#include "VCLIBNG/Cursor/VCMouseCursor.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "support/GLTestFixture.h"
#include "support/RecordBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint16_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

constexpr uint16_t kGrey = Rgb(4, 8, 4);
constexpr uint16_t kRed = Rgb(31, 0, 0);
constexpr uint16_t kPureBlue = 31;
constexpr uint16_t kKey = 0x07C0;
constexpr uint16_t kMid = Rgb(8, 16, 8);

enum CursorIds : uint16_t {
    Opaque = 100,
    Tinted,
    Lens,
    Magnifier,
    Animated,
    Big,
    Clipped
};

// A frame of size w x h: red, with a pure-blue pixel at (1, 1), a colour-key pixel at (2, 1)
// and Mid at (5, 5); `fill` replaces red when given.
void Frame(Bytes& b, uint16_t w, uint16_t h, uint16_t fill = kRed)
{
    b.U16(w).U16(h).U32(0).U32(uint32_t(w) * h * 2);
    for (uint16_t y = 0; y < h; ++y)
        for (uint16_t x = 0; x < w; ++x) {
            uint16_t p = fill;
            if (x == 1 && y == 1)
                p = kPureBlue;
            else if (x == 2 && y == 1)
                p = kKey;
            else if (x == 5 && y == 5)
                p = kMid;
            b.U16(p);
        }
}

void Cursor(Bytes& b, uint16_t id, uint16_t mode, uint16_t hot, uint16_t frameTime, uint32_t frames,
            uint16_t size, uint16_t fill = kRed)
{
    b.Raw("CUR ", 4).U32(id).U32(0).U16(mode).U16(hot).U16(hot).U16(frameTime).U32(frames);
    for (uint32_t i = 0; i < frames; ++i) Frame(b, size, size, fill);
}

uint32_t gNow = 0;
uint32_t TestClock() { return gNow; }

class MouseCursorTest : public GLTestFixture {
protected:
    static void SetUpTestSuite()
    {
        GLTestFixture::SetUpTestSuite();
        ClearSearchPaths();
        AddSearchPath("");
        Bytes file;
        file.Raw("VRES", 4).U32(256).U32(7);
        Cursor(file, Opaque, 1, 0, 4, 1, 10);
        Cursor(file, Tinted, 0x12, 0, 4, 1, 10); // only the low 4 bits pick the mode
        Cursor(file, Lens, 3, 0, 4, 1, 12, kMid);
        Cursor(file, Magnifier, 4, 0, 4, 1, 10);
        Cursor(file, Animated, 1, 0, 4, 4, 4);
        Cursor(file, Big, 1, 0, 4, 1, 60);
        Cursor(file, Clipped, 1, 10, 4, 1, 20);
        file.WriteTo("cursor_fixture.res");
    }

    void SetUp() override
    {
        draw = std::make_unique<VCDrawManager>();
        draw->Initialize(200, 150, 0);
        resources = std::make_unique<VCResourceManager>();
        ASSERT_TRUE(resources->LoadResourceFile("cursor_fixture.res"));
        cursor = std::make_unique<VCMouseCursor>();
        cursor->SetClock(&TestClock);
        gNow = 1000;
        cursor->SetCursorTarget(0);
        ASSERT_TRUE(cursor->CreateCursorSurfaces());
        draw->Fill(1, nullptr, kGrey, 0);
    }

    void TearDown() override
    {
        cursor.reset();
        resources.reset();
        draw.reset();
    }

    void Show(uint16_t id, float x, float y)
    {
        cursor->SetCursor(id, 0);
        cursor->SetCursorPoint(VCGeoPoint2D(x, y), resources->GetCursorHotSpot(id));
    }

    uint16_t Pixel(VCSurfaceId id, uint16_t x, uint16_t y)
    {
        VCViewport view;
        EXPECT_TRUE(draw->LockViewport(id, view, kVCLockRead));
        const uint16_t p = view.GetPixel(x, y);
        draw->ReleaseViewport(view);
        return p;
    }

    std::unique_ptr<VCDrawManager> draw;
    std::unique_ptr<VCResourceManager> resources;
    std::unique_ptr<VCMouseCursor> cursor;
};

TEST_F(MouseCursorTest, OpaqueModeCopiesTheFrame)
{
    Show(Opaque, 50, 40);
    ASSERT_TRUE(cursor->DrawCursor());
    EXPECT_EQ(Pixel(1, 50, 40), kRed);
    EXPECT_EQ(Pixel(1, 51, 41), kPureBlue);
    EXPECT_EQ(Pixel(1, 52, 41), kKey); // mode 1 draws without a colour key
    EXPECT_EQ(Pixel(1, 59, 49), kRed);
    EXPECT_EQ(Pixel(1, 60, 49), kGrey);
    EXPECT_EQ(Pixel(1, 49, 40), kGrey);
    // What lay beneath is kept in work surface A.
    EXPECT_EQ(Pixel(cursor->GetWorkSurface(0), 3, 3), kGrey);
}

TEST_F(MouseCursorTest, HotSpotAndScreenEdgeClip)
{
    Show(Clipped, 5, 5); // hot spot (10, 10): drawn from (-5, -5), clipped to the screen
    ASSERT_TRUE(cursor->DrawCursor());
    EXPECT_EQ(Pixel(1, 0, 0), kMid); // frame pixel (5, 5)
    EXPECT_EQ(Pixel(1, 14, 14), kRed);
    EXPECT_EQ(Pixel(1, 15, 15), kGrey);
    EXPECT_EQ(Pixel(1, 15, 0), kGrey);
}

TEST_F(MouseCursorTest, FramesBiggerThanTheWorkSurfacesAreClamped)
{
    Show(Big, 20, 20);
    ASSERT_TRUE(cursor->DrawCursor());
    EXPECT_EQ(Pixel(1, 20 + 49, 20), kRed);
    EXPECT_EQ(Pixel(1, 20 + 50, 20), kGrey);
}

TEST_F(MouseCursorTest, TintedModeAndPulse)
{
    Show(Tinted, 50, 40);
    ASSERT_TRUE(cursor->DrawCursor());
    EXPECT_EQ(Pixel(1, 50, 40), kRed);
    EXPECT_EQ(Pixel(1, 52, 41), kGrey);     // colour-keyed
    EXPECT_NE(Pixel(1, 51, 41), kPureBlue); // the tint colour is drawn half transparent
    EXPECT_NE(Pixel(1, 51, 41), kGrey);

    cursor->pulseMode = 1;
    cursor->pulseShade = 0;
    cursor->pulseRising = 1;
    const uint16_t expected[21] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 90,
                                   80, 70, 60, 50, 40, 30, 20, 10, 0,  10};
    for (int i = 0; i < 21; ++i) {
        draw->Fill(1, nullptr, kGrey, 0);
        const uint16_t shadeUsed = cursor->pulseShade;
        ASSERT_TRUE(cursor->DrawCursor());
        EXPECT_EQ(cursor->pulseShade, expected[i]) << i;
        const uint32_t p = shadeUsed;
        const uint16_t lit = Rgb(31 * p / 100, 60 * p / 100, 19 * p / 100);
        EXPECT_EQ(Pixel(1, 51, 41), lit == kKey ? kGrey : lit) << i;
    }
}

TEST_F(MouseCursorTest, LensModeBlursAndMultiplies)
{
    static const uint16_t identity[5] = {0, 0, 1, 0, 0};
    static const uint16_t zero[5] = {0, 0, 0, 0, 0};
    Show(Lens, 50, 40);
    ASSERT_TRUE(cursor->DrawCursor());
    EXPECT_EQ(Pixel(1, 56, 46), kGrey); // no kernel: nothing drawn
    EXPECT_EQ(Pixel(cursor->GetWorkSurface(0), 6, 6), kGrey);

    for (const uint16_t* kernel : {identity, zero}) {
        draw->Fill(1, nullptr, kGrey, 0);
        cursor->lensKernel = kernel;
        ASSERT_TRUE(cursor->DrawCursor());
        EXPECT_EQ(Pixel(1, 56, 46), Rgb(8, 16, 8)); // Grey x Mid: (4*8/4, 8*16/8, 4*8/4)
        EXPECT_EQ(Pixel(1, 51, 41), kGrey); // a frame pixel with a low channel punches a hole
        EXPECT_EQ(Pixel(cursor->GetWorkSurface(2), 6, 6), 0); // C is cleared afterwards
    }
}

TEST_F(MouseCursorTest, MagnifierDrawsTheFrameOverTheZoom)
{
    Show(Magnifier, 50, 40);
    ASSERT_TRUE(cursor->DrawCursor());
    EXPECT_EQ(cursor->GetMotionLevel(), 6); // a jump from (0, 0) is a fast move
    EXPECT_EQ(Pixel(1, 50, 40), kRed);
    EXPECT_EQ(Pixel(1, 51, 41), kGrey); // pure blue shows the magnified picture beneath
    EXPECT_EQ(Pixel(1, 60, 40), kGrey);
}

TEST_F(MouseCursorTest, MotionLevelClimbsThenFallsEveryThirdDraw)
{
    cursor->SetCursorBounds(VCGeoBoundingBox2D(0, 0, 200, 150));
    cursor->SetCursorPoint(VCGeoPoint2D(10, 10), VCGeoPoint2D(0, 0));
    cursor->UpdateMotionLevel();
    cursor->SetCursorPoint(VCGeoPoint2D(14, 10), VCGeoPoint2D(0, 0));
    cursor->UpdateMotionLevel();
    EXPECT_EQ(cursor->GetMotionLevel(), 6);
    std::vector<int32_t> levels;
    for (int i = 0; i < 60; ++i) {
        cursor->UpdateMotionLevel();
        levels.push_back(cursor->GetMotionLevel());
    }
    // Settling takes a draw, then one step every third draw: 7 ... 11, 10, 9 ... 0.
    std::vector<int32_t> expected;
    for (int32_t level : {6, 7, 8, 9, 10, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0})
        for (int k = 0; k < 3; ++k) expected.push_back(level);
    expected.resize(levels.size(), 0);
    EXPECT_EQ(levels, expected);
    EXPECT_TRUE(cursor->IsCursorStill());

    // A resting level of 2 for a sharp lens is reached from below without leaving the table.
    VCMouseCursor sharp;
    sharp.lensValue = 600000.0f;
    for (int i = 0; i < 20; ++i) {
        sharp.UpdateMotionLevel();
        ASSERT_GE(sharp.GetMotionLevel(), 0);
        ASSERT_LE(sharp.GetMotionLevel(), 11);
    }
    EXPECT_EQ(sharp.GetMotionLevel(), 2);
    EXPECT_FALSE(sharp.IsCursorStill());
}

TEST_F(MouseCursorTest, FramesStepByTimeAndProgress)
{
    cursor->SetCursor(Animated, 1);
    EXPECT_EQ(cursor->GetFrameStart(), 1000u);
    cursor->SetCursorPoint(VCGeoPoint2D(20, 20), VCGeoPoint2D(0, 0));
    gNow = 1100;
    cursor->DrawCursor();
    EXPECT_EQ(cursor->GetFrame(), 0); // 100 ms is not more than 4 x 25
    gNow = 1101;
    cursor->DrawCursor();
    EXPECT_EQ(cursor->GetFrame(), 1);
    EXPECT_EQ(cursor->GetFrameStart(), 1101u);
    for (uint32_t i = 0; i < 3; ++i) {
        gNow += 101;
        cursor->DrawCursor();
    }
    EXPECT_EQ(cursor->GetFrame(), 0); // wrapped after the fourth frame

    // The same id keeps the frame and its start but takes the new animate flag.
    gNow = 5000;
    cursor->SetCursor(Animated, 0);
    EXPECT_EQ(cursor->GetFrameStart(), 1404u);
    EXPECT_EQ(cursor->GetAnimate(), 0);

    struct Case {
        float percent;
        uint16_t frame;
    };
    for (const Case c : {Case{50, 1}, Case{100, 3}, Case{0, 0}, Case{-20, 0}, Case{250, 3}}) {
        cursor->SetCursorProgress(c.percent);
        EXPECT_EQ(cursor->GetFrame(), c.frame) << c.percent;
    }
}

TEST_F(MouseCursorTest, BoundsClampThePoint)
{
    cursor->SetCursorPoint(VCGeoPoint2D(900, 700), VCGeoPoint2D(0, 0));
    cursor->SetCursorBounds(VCGeoBoundingBox2D(0, 0, 800, 600));
    EXPECT_EQ(cursor->GetCursorPoint(), VCGeoPoint2D(799, 599));
    cursor->MoveCursorPoint(-5000, 3);
    EXPECT_EQ(cursor->GetCursorPoint(), VCGeoPoint2D(0, 599));
}

TEST_F(MouseCursorTest, MenuCursorDrawsTintedAndRestores)
{
    Show(Opaque, 30, 30);
    cursor->DrawMenuCursor();
    EXPECT_EQ(Pixel(1, 30, 30), kRed);
    EXPECT_EQ(Pixel(1, 32, 31), kGrey); // colour key
    EXPECT_NE(Pixel(1, 31, 31), kGrey);
    cursor->RestoreUnderCursor();
    for (uint16_t y = 28; y < 42; ++y)
        for (uint16_t x = 28; x < 42; ++x) ASSERT_EQ(Pixel(1, x, y), kGrey) << x << "," << y;
    cursor->ResetCursorRects();
    draw->Fill(1, nullptr, kRed, 0);
    cursor->RestoreUnderCursor(); // forgotten: nothing is put back
    EXPECT_EQ(Pixel(1, 30, 30), kRed);
}

TEST_F(MouseCursorTest, MissingFrameOrInactiveInput)
{
    Show(999, 10, 10);
    EXPECT_FALSE(cursor->DrawCursor());
    const uint8_t inactive = 0;
    cursor->SetInputActiveFlag(&inactive);
    Show(Opaque, 10, 10);
    EXPECT_TRUE(cursor->DrawCursor());
    EXPECT_EQ(Pixel(1, 10, 10), kGrey);
}

TEST_F(MouseCursorTest, TheInputObjectIsTheCursor)
{
    cursor.reset();
    VCThreadedInput input;
    input.SetCursorTarget(0);
    ASSERT_TRUE(input.Start()); // makes the work surfaces
    EXPECT_NE(input.GetWorkSurface(3), 0u);
    input.SetCursor(Opaque, 0);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 30;
    motion.motion.yrel = 20;
    input.PushSdlEvent(motion);
    EXPECT_EQ(input.GetCursorPoint(), VCGeoPoint2D(30, 20));
    ASSERT_TRUE(input.DrawCursor());
    EXPECT_EQ(Pixel(1, 30, 20), kRed);

    draw->Fill(1, nullptr, kGrey, 0);
    input.SetInputActive(0);
    EXPECT_TRUE(input.DrawCursor()); // input off: nothing is drawn
    EXPECT_EQ(Pixel(1, 30, 20), kGrey);
    input.SetInputActive(1);
    input.Stop();
}

} // namespace
