// The UI pointer: clicks and double clicks counted in updates, held buttons, the middle press and
// the pointer kept inside its bounds.
#include "VCLIBNG/UI/VCUIMouse.h"
#include "VCLIBNG/UI/VCUI.h"
#include "support/UI/ScriptedInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

VCMouseInput Buttons(uint8_t left, uint8_t right = 0, uint8_t middle = 0)
{
    VCMouseInput record;
    record.left = left;
    record.right = right;
    record.middle = middle;
    return record;
}

uint16_t Step(VCUIMouse& mouse, const VCMouseInput& record)
{
    mouse.Update(record);
    return mouse.flags;
}

// The flags of the release updates of clicks whose releases lie the given numbers of updates
// apart (a press is the update before its release).
std::vector<uint16_t> Releases(VCUIMouse& mouse, int button, const std::vector<int>& gaps)
{
    const VCMouseInput down = Buttons(button == 0, button == 1, button == 2);
    std::vector<uint16_t> flags;
    Step(mouse, down);
    flags.push_back(Step(mouse, Buttons(0)));
    for (const int gap : gaps) {
        for (int i = 1; i < gap - 1; ++i) Step(mouse, Buttons(0));
        Step(mouse, down);
        flags.push_back(Step(mouse, Buttons(0)));
    }
    return flags;
}

TEST(VCUIMouseTest, ASecondReleaseWithin14UpdatesIsADoubleClick)
{
    struct Case {
        int button;
        uint16_t click, doubleClick;
    };
    for (const Case& c : {Case{0, VCUIMouse::kLeftClick, VCUIMouse::kLeftDoubleClick},
                          Case{1, VCUIMouse::kRightClick, VCUIMouse::kRightDoubleClick},
                          Case{2, VCUIMouse::kMiddleClick, VCUIMouse::kMiddleDoubleClick}}) {
        SCOPED_TRACE(c.button);
        VCUIMouse near;
        EXPECT_EQ(Releases(near, c.button, {14}), (std::vector<uint16_t>{c.click, c.doubleClick}));
        VCUIMouse far;
        EXPECT_EQ(Releases(far, c.button, {15}), (std::vector<uint16_t>{c.click, c.click}));
        // Releases 10 updates apart: click, double click, then a click again (the first
        // countdown ran out after 15 updates and the double click did not restart it).
        VCUIMouse three;
        EXPECT_EQ(Releases(three, c.button, {10, 10}),
                  (std::vector<uint16_t>{c.click, c.doubleClick, c.click}));
    }
}

TEST(VCUIMouseTest, HeldButtonsShowAndTheMiddleShowsItsPress)
{
    VCUIMouse mouse;
    EXPECT_EQ(Step(mouse, Buttons(1, 1)), VCUIMouse::kLeftHeld | VCUIMouse::kRightHeld);
    EXPECT_EQ(Step(mouse, Buttons(0, 0, 1)),
              VCUIMouse::kLeftClick | VCUIMouse::kRightClick | VCUIMouse::kMiddlePressed);
    // Held, the middle button shows nothing more.
    EXPECT_EQ(Step(mouse, Buttons(0, 0, 1)), 0);
    EXPECT_EQ(Step(mouse, Buttons(0)), VCUIMouse::kMiddleClick);
    // A reset ends the double-click windows: the next releases are clicks.
    Step(mouse, Buttons(1, 0, 0));
    mouse.Reset();
    EXPECT_EQ(mouse.flags, 0);
    EXPECT_EQ(Step(mouse, Buttons(0)), VCUIMouse::kLeftClick);
}

TEST(VCUIMouseTest, ThePointerStaysInsideItsBoundsMaximumsExcluded)
{
    VCUIMouse mouse;
    // Without bounds (no draw manager) the pointer goes where the motion takes it.
    mouse.SetDrawTarget(kVCScreenSurfaceId);
    VCMouseInput motion;
    motion.dx = -30;
    motion.dy = 40;
    mouse.Update(motion);
    EXPECT_EQ(mouse.point, VCGeoPoint2D(-30, 40));

    mouse.bounds = VCGeoBoundingBox2D(0, 0, 640, 480);
    mouse.SetPosition(VCGeoPoint2D(600, 10), VCGeoPoint2D(3, 4));
    EXPECT_EQ(mouse.hotSpot, VCGeoPoint2D(3, 4));
    struct Case {
        int16_t dx, dy;
        VCGeoPoint2D at;
    };
    for (const Case& c : {Case{39, 0, {639, 10}}, Case{1, 0, {639, 10}}, Case{-1, 0, {638, 10}},
                          Case{0, 500, {638, 479}}, Case{-700, -700, {0, 0}}}) {
        motion.dx = c.dx;
        motion.dy = c.dy;
        mouse.Update(motion);
        EXPECT_EQ(mouse.point, c.at) << c.dx << ", " << c.dy;
    }
}

TEST(VCUIMouseTest, ClicksFromTheInputQueueReachTheRoot)
{
    VCUI ui;
    ScriptedInput feed(ui);
    feed.Prime();
    // Press and release in one burst: one record per pass, the click on the release.
    feed.Down(SDL_BUTTON_LEFT).Up(SDL_BUTTON_LEFT);
    EXPECT_EQ(feed.Drain(), (std::vector<uint16_t>{VCUIMouse::kLeftHeld, VCUIMouse::kLeftClick}));
    feed.Idle(11);
    feed.Down(SDL_BUTTON_LEFT).Up(SDL_BUTTON_LEFT);
    EXPECT_EQ(feed.Drain(),
              (std::vector<uint16_t>{VCUIMouse::kLeftHeld, VCUIMouse::kLeftDoubleClick}));
    feed.Down(SDL_BUTTON_MIDDLE).Up(SDL_BUTTON_MIDDLE);
    EXPECT_EQ(feed.Drain(),
              (std::vector<uint16_t>{VCUIMouse::kMiddlePressed, VCUIMouse::kMiddleClick}));
    // Motion moves the root's pointer; the pass zeroes it after use.
    feed.Move(12, 7).Move(3, 1);
    feed.Drain();
    EXPECT_EQ(ui.GetPointerPoint(), VCGeoPoint2D(15, 8));
}

} // namespace
