// The UI root: its windows' chains, input capture, the update-only pass, the pointer before and
// after it exists, and the frame's drawing without a background surface.
#include "VCLIBNG/UI/VCUI.h"

#include "VCLIBNG/UI/VCUIEvent.h"
#include "support/UI/FakeClock.h"
#include "support/UI/TestWindows.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

std::vector<uint32_t> Kinds(const VCUIEvent* chain)
{
    std::vector<uint32_t> kinds;
    for (; chain != nullptr; chain = chain->next) kinds.push_back(chain->kind);
    return kinds;
}

class VCUITest : public ::testing::Test {
protected:
    VCUIEvent* Pass(int16_t dx = 0, int16_t dy = 0)
    {
        record.dx = dx;
        record.dy = dy;
        VCUIEvent* chain = ui.ProcessInput(record, keys.data(), false);
        record.dx = record.dy = 0;
        return chain;
    }

    VCUI ui;
    VCMouseInput record;
    std::array<uint8_t, 256> keys{};
};

TEST_F(VCUITest, TheWindowsChainsJoinInWindowOrder)
{
    TestWindow first(1, 2), silent(2, 0), inactive(3, 1), last(4, 2);
    for (VCFrameWnd* window : {&first, &silent, &inactive, &last})
        EXPECT_TRUE(ui.AddWindow(window));
    ui.activeFlags[2] = 0;
    EXPECT_EQ(Kinds(Pass()), (std::vector<uint32_t>{110, 111, 140, 141}));
    // The chains are joined anew on every pass, never growing.
    EXPECT_EQ(Kinds(Pass()), (std::vector<uint32_t>{110, 111, 140, 141}));
    EXPECT_EQ(inactive.passes, 0);
    EXPECT_EQ(silent.passes, 2);
    // The state each window saw: this root, its keyboard, the pointer and the flags.
    record.left = 1;
    record.wheel = -120;
    Pass(5, 6);
    EXPECT_EQ(first.seen.root, &ui);
    EXPECT_EQ(first.seen.keyboard, &ui.keyboard);
    EXPECT_EQ(first.seen.point, VCGeoPoint2D(5, 6));
    EXPECT_EQ(first.seen.mouseFlags, VCUIMouse::kLeftHeld);
    EXPECT_EQ(first.seen.wheel, -120);

    TestWindow alone(5, 0);
    VCUI quiet;
    quiet.AddWindow(&alone);
    EXPECT_EQ(quiet.ProcessInput(record, keys.data(), false), nullptr);
}

TEST_F(VCUITest, ACapturingWidgetAloneTakesTheInput)
{
    TestWindow window(1, 2);
    ui.AddWindow(&window);
    TestWidget dragged;
    ui.capturedWidget = &dragged;
    // Inside the window's box or not, the window hears nothing while the capture holds.
    const VCUIEvent* chain = Pass(10, 10);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->source, &dragged);
    EXPECT_EQ(chain->next, nullptr);
    EXPECT_EQ(window.passes, 0);
    EXPECT_EQ(dragged.seen.point, VCGeoPoint2D(10, 10));
    // The widget gives the capture back through the state's root; the windows hear again.
    dragged.releaseCapture = true;
    Pass();
    EXPECT_EQ(ui.capturedWidget, nullptr);
    EXPECT_EQ(Kinds(Pass()), (std::vector<uint32_t>{110, 111}));
    EXPECT_EQ(dragged.passes, 2);
}

TEST_F(VCUITest, AnUpdateOnlyPassMovesThePointerAndTakesTheKeysButAsksNoWindow)
{
    TestWindow window(1, 2);
    ui.AddWindow(&window);
    TestWidget dragged;
    ui.capturedWidget = &dragged;
    // Before the first pass there is no pointer to put anywhere.
    EXPECT_FALSE(ui.SetPointerPoint(VCGeoPoint2D(5, 5)));
    EXPECT_EQ(ui.GetPointerPoint(), VCGeoPoint2D(0, 0));

    keys[30] = 1;
    record.dx = 7;
    record.dy = 9;
    EXPECT_EQ(ui.ProcessInput(record, keys.data(), true), nullptr);
    EXPECT_EQ(window.passes + dragged.passes, 0);
    EXPECT_EQ(ui.GetPointerPoint(), VCGeoPoint2D(7, 9));
    // The key was down in the first snapshot: holding it on fires no press.
    EXPECT_EQ(ui.ProcessInput(record, keys.data(), true), nullptr);
    EXPECT_EQ(ui.keyboard.GetKeyState(30), VCUIKeyboard::kKeyNone);
    EXPECT_EQ(ui.keyboard.repeatState[30], VCUIKeyboard::kRepeatHeld);
    EXPECT_EQ(ui.GetPointerPoint(), VCGeoPoint2D(14, 18));

    EXPECT_TRUE(ui.SetPointerPoint(VCGeoPoint2D(100, 50)));
    EXPECT_EQ(ui.GetPointerPoint(), VCGeoPoint2D(100, 50));
}

TEST_F(VCUITest, ResetInputForgetsClicksAndReleases)
{
    FakeClock::Set(5000);
    ui.keyboard.SetClock(&FakeClock::Read);
    ui.ResetInput(); // no pointer yet: only the keyboard
    Pass();
    record.left = 1;
    keys[2] = 1;
    Pass();
    record.left = 0;
    keys[2] = 0;
    Pass();
    EXPECT_EQ(ui.mouse->flags, VCUIMouse::kLeftClick);
    EXPECT_EQ(ui.keyboard.GetKeyState(2), VCUIKeyboard::kKeyReleased);
    record.left = 1;
    keys[2] = 1;
    Pass();
    ui.ResetInput();
    EXPECT_EQ(ui.mouse->flags, 0);
    record.left = 0;
    keys[2] = 0;
    Pass();
    // Both would have been second halves without the reset.
    EXPECT_EQ(ui.mouse->flags, VCUIMouse::kLeftClick);
    EXPECT_EQ(ui.keyboard.GetKeyState(2), VCUIKeyboard::kKeyReleased);
}

TEST_F(VCUITest, WindowsComeAndGoInOrderAndFollowTheDrawTarget)
{
    TestWindow a(1, 1), b(2, 1), c(3, 1), d(4, 1), e(5, 1), stranger(6, 1);
    ui.SetDrawTarget(7);
    for (VCFrameWnd* window : {&a, &b, &c, &d, &e}) ui.AddWindow(window);
    EXPECT_EQ(a.targets, (std::vector<VCSurfaceId>{7}));
    EXPECT_TRUE(ui.RemoveWindow(&c));
    EXPECT_FALSE(ui.RemoveWindow(&c));
    EXPECT_FALSE(ui.RemoveWindow(&stranger));
    ui.activeFlags[2] = 0; // d's flag moved with it
    EXPECT_EQ(Kinds(Pass()), (std::vector<uint32_t>{110, 120, 150}));
    ui.SetDrawTarget(0);
    EXPECT_EQ(e.targets, (std::vector<VCSurfaceId>{7, 0}));
    EXPECT_EQ(c.targets, (std::vector<VCSurfaceId>{7}));
    EXPECT_TRUE(ui.RemoveWindow(nullptr));
    EXPECT_TRUE(ui.windows.empty());
    EXPECT_TRUE(ui.activeFlags.empty());
    EXPECT_EQ(Pass(), nullptr);
}

TEST_F(VCUITest, WithoutABackgroundEveryWindowDrawsWholeAndDrawEventsAreIgnored)
{
    TestWindow first(1, 0), second(2, 0);
    TestWidget widget;
    first.drawEvents.resize(2);
    first.drawEvents[0].kind = VCUIDrawEvent::kDraw;
    first.drawEvents[0].target = &widget;
    first.drawEvents[1].kind = VCUIDrawEvent::kRestoreAndDraw;
    first.drawEvents[1].target = &widget;
    ui.AddWindow(&first);
    ui.AddWindow(&second);
    ui.Update(0);
    ui.Update(1);
    EXPECT_EQ(first.draws, 2);
    EXPECT_EQ(second.draws, 2);
    EXPECT_TRUE(first.frames.empty());
    EXPECT_EQ(widget.draws, 0);

    // With a background each draw event is carried out instead (here without a draw manager,
    // so only the draws show), for the frame counter given.
    ui.backgroundSurface = 5;
    ui.Update(6);
    EXPECT_EQ(first.draws, 2);
    EXPECT_EQ(first.frames, (std::vector<uint32_t>{6}));
    EXPECT_EQ(second.frames, (std::vector<uint32_t>{6}));
    EXPECT_EQ(widget.draws, 2);
    // A repaint forgets what every window drew.
    ui.Redraw();
    EXPECT_EQ(first.invalidations + second.invalidations, 2);
}

} // namespace
