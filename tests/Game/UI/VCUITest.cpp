// The interface root's mouse flags: clicks, double clicks and held buttons, with the double-click
// window counted in input passes.
#include <gtest/gtest.h>

#include <vector>

#include "VCLIBNG/UI/VCUI.h"
#include "VCLIBNG/Input/VCMouseInput.h"

namespace {

// Passes with the buttons as given; answers each pass's flags.
std::vector<uint16_t> Passes(VCUI& ui, const std::vector<VCMouseInput>& records)
{
    std::vector<uint16_t> flags;
    for (const VCMouseInput& record : records) {
        ui.ProcessInput(record, nullptr, 0);
        flags.push_back(ui.mouse->flags);
    }
    return flags;
}

VCMouseInput Buttons(uint8_t left, uint8_t right = 0, uint8_t middle = 0)
{
    VCMouseInput record;
    record.left = left;
    record.right = right;
    record.middle = middle;
    return record;
}

// Flags of the release passes of two clicks whose releases lie `gap` passes apart.
std::vector<uint16_t> TwoReleases(VCUI& ui, int gap, int button)
{
    auto down = [button] { return Buttons(button == 0, button == 1, button == 2); };
    std::vector<uint16_t> releases;
    Passes(ui, {down()});
    releases.push_back(Passes(ui, {Buttons(0)}).back());
    for (int i = 1; i < gap - 1; ++i) Passes(ui, {Buttons(0)});
    Passes(ui, {down()});
    releases.push_back(Passes(ui, {Buttons(0)}).back());
    return releases;
}

TEST(VCUIMouseTest, ReleasesWithinTheWindowMakeADoubleClick)
{
    struct Case {
        int button;
        uint16_t click, doubleClick;
    };
    for (const Case& c : {Case{0, VCUIMouse::kLeftClick, VCUIMouse::kLeftDoubleClick},
                          Case{1, VCUIMouse::kRightClick, VCUIMouse::kRightDoubleClick},
                          Case{2, VCUIMouse::kMiddleClick, VCUIMouse::kMiddleDoubleClick}}) {
        SCOPED_TRACE(c.button);
        VCUI near;
        EXPECT_EQ(TwoReleases(near, 14, c.button), (std::vector<uint16_t>{c.click, c.doubleClick}));
        VCUI far;
        EXPECT_EQ(TwoReleases(far, 15, c.button), (std::vector<uint16_t>{c.click, c.click}));
    }
}

TEST(VCUIMouseTest, ADoubleClickOpensNoWindowAndHeldButtonsShow)
{
    VCUI ui;
    // Releases 10 passes apart: click, double click, then a click again (the first window ran
    // out after 15 passes and the double click did not restart it).
    std::vector<uint16_t> releases = TwoReleases(ui, 10, 0);
    for (int i = 1; i < 9; ++i) Passes(ui, {Buttons(0)});
    Passes(ui, {Buttons(1)});
    releases.push_back(Passes(ui, {Buttons(0)}).back());
    EXPECT_EQ(releases, (std::vector<uint16_t>{VCUIMouse::kLeftClick, VCUIMouse::kLeftDoubleClick,
                                               VCUIMouse::kLeftClick}));
    EXPECT_EQ(Passes(ui, {Buttons(1, 1)}).back(), VCUIMouse::kLeftHeld | VCUIMouse::kRightHeld);
    // A reset closes the windows: the next release is a click.
    ui.ResetInput();
    EXPECT_EQ(Passes(ui, {Buttons(0)}).back(), VCUIMouse::kLeftClick | VCUIMouse::kRightClick);
}

} // namespace
