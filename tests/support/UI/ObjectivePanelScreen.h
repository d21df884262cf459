// The mission menu's objectives read off the screen: the menu opened in a mission over a plain
// grey screen (standing for the frozen mission), its picture taken and the menu left with the
// menu key; and the box of the pixels in which two such pictures differ, which tells where the
// menu drew what (an objective open in one picture and done in the other, drawn in the other
// font, changes the pixels of its own lines).
#pragma once

#include "Posse/GameInput.h"
#include "UI/MWMenu.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "support/UI/MenuScript.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace objectivepanel {

// The smallest box holding every pixel that differs between two screens; empty when none do.
struct ChangedPixels {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool Empty() const { return maxX < 0; }
};

inline ChangedPixels Changed(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b,
                             int width)
{
    ChangedPixels box;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        const int x = static_cast<int>(i % static_cast<size_t>(width));
        const int y = static_cast<int>(i / static_cast<size_t>(width));
        box.minX = std::min(box.minX, x);
        box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y);
        box.maxY = std::max(box.maxY, y);
    }
    return box;
}

// The screen while the mission menu lists the menu object's objectives (the menu's input must be
// the test's queue). The shell's quit flag must be clear, or the menu closes at once.
inline std::vector<uint16_t> MenuScreen(MWMenu& menu, VCDrawManager& draw)
{
    GameInput commands{};
    draw.Fill(kVCScreenSurfaceId, nullptr, 0x8410, 0);
    std::vector<uint16_t> pixels;
    MenuScript script;
    script.Keys("mission", {SDL_SCANCODE_ESCAPE}, 1, [&] {
        VCViewport view;
        if (!draw.LockViewport(kVCScreenSurfaceId, view, kVCLockRead)) return;
        for (uint16_t y = 0; y < view.height; ++y)
            for (uint16_t x = 0; x < view.width; ++x) pixels.push_back(view.GetPixel(x, y));
        draw.ReleaseViewport(view);
    });
    EXPECT_TRUE(menu.RunMissionMenu(1, &commands, 0));
    EXPECT_EQ(pixels.size(), static_cast<size_t>(draw.GetScreenWidth()) *
                                 static_cast<size_t>(draw.GetScreenHeight()));
    return pixels;
}

} // namespace objectivepanel
