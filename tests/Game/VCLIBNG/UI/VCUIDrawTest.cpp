// The UI root on a real draw manager: the pointer kept on the screen, regions restored from the
// background surface, and the repaint of both buffers.
#include "VCLIBNG/UI/VCUI.h"

#include "support/DrawTestSupport.h"
#include "support/UI/TestWindows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Runs a VCUI against a 64 by 48 screen surface and checks where its pointer ends up and which
// pixels its drawing changes. The screen and the background surface are filled with two different
// plain colours, so a pixel read back tells whether its region was restored. One update works
// through a window's draw events region by region, and Redraw then covers the whole screen.
constexpr uint16_t kScreenColor = 0x001F;
constexpr uint16_t kBackgroundColor = 0xF800;

class VCUIDrawTest : public DrawManagerTest {};

TEST_F(VCUIDrawTest, ThePointerStopsOnePixelInsideTheScreensEdges)
{
    VCUI ui;
    VCMouseInput record;
    record.dx = 1000;
    record.dy = 1000;
    ui.ProcessInput(record, nullptr, true);
    EXPECT_EQ(ui.GetPointerPoint(), VCGeoPoint2D(63, 47));
    // Only dx changes, so dy still pushes down by 1000 and y stays at 47.
    record.dx = -1000;
    ui.ProcessInput(record, nullptr, false);
    EXPECT_EQ(ui.GetPointerPoint(), VCGeoPoint2D(0, 47));
}

TEST_F(VCUIDrawTest, DrawEventsRestoreTheirRegionsFromTheBackground)
{
    VCUI ui;
    ui.SetDrawTarget(kVCScreenSurfaceId);
    ui.backgroundSurface = MakeFilled(64, 48, kBackgroundColor);
    manager->Fill(kVCScreenSurfaceId, nullptr, kScreenColor, 0);

    TestWindow window(1, 0);
    TestWidget restored, drawn, idle;
    window.drawEvents.resize(4);
    const struct {
        uint32_t kind;
        VCGeoBoundingBox2D region;
        TestWidget* widget;
    } events[] = {
        {VCUIDrawEvent::kRestore, {0, 0, 8, 8}, &restored},
        {VCUIDrawEvent::kRestoreAndDraw, {16, 16, 24, 20}, &drawn},
        {VCUIDrawEvent::kNothing, {32, 0, 40, 8}, &idle},
        {VCUIDrawEvent::kDraw, {48, 0, 56, 8}, &idle},
    };
    for (size_t i = 0; i < 4; ++i) {
        window.drawEvents[i].kind = events[i].kind;
        window.drawEvents[i].region = events[i].region;
        window.drawEvents[i].target = events[i].widget;
    }
    ui.AddWindow(&window);
    ui.Update(3);
    EXPECT_EQ(window.frames, (std::vector<uint32_t>{3}));
    // The events draw their target widgets, not the window that holds them.
    EXPECT_EQ(window.draws, 0);
    EXPECT_EQ(restored.draws, 0);
    EXPECT_EQ(drawn.draws, 1);
    // Two events share this widget, so a count of 1 means that kDraw drew it and kNothing did not.
    EXPECT_EQ(idle.draws, 1);

    const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    ASSERT_EQ(screen.size(), 64u * 48u);
    auto at = [&](int x, int y) { return screen[static_cast<size_t>(y) * 64 + x]; };
    EXPECT_EQ(at(0, 0), kBackgroundColor);
    EXPECT_EQ(at(7, 7), kBackgroundColor);
    // Region maximums are excluded: the box 0 to 8 restores pixels 0 to 7 and leaves 8 alone.
    EXPECT_EQ(at(8, 8), kScreenColor);
    EXPECT_EQ(at(16, 16), kBackgroundColor);
    EXPECT_EQ(at(23, 19), kBackgroundColor);
    EXPECT_EQ(at(16, 20), kScreenColor);
    EXPECT_EQ(at(32, 0), kScreenColor);
    // kDraw calls the widget but restores nothing under it.
    EXPECT_EQ(at(48, 0), kScreenColor);

    // A repaint puts the background over the whole screen and makes every window draw anew.
    ui.Redraw();
    EXPECT_EQ(window.invalidations, 1);
    for (const uint16_t pixel : Read(kVCScreenSurfaceId)) ASSERT_EQ(pixel, kBackgroundColor);
}

} // namespace
