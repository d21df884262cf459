// The lines of a text read off a screen: the rows of a box that hold a pixel of the text's ink,
// gathered in runs, one run a line. Two lines that touch read as one run taller than a glyph;
// lines that stand apart leave rows of background between their runs.
#pragma once

#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Draw/VCViewport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace textlines {

// The screen's pixels, row after row.
inline std::vector<uint16_t> Screen(VCDrawManager& draw)
{
    std::vector<uint16_t> pixels;
    VCViewport view;
    if (!draw.LockViewport(kVCScreenSurfaceId, view, kVCLockRead)) return pixels;
    for (uint16_t y = 0; y < view.height; ++y)
        for (uint16_t x = 0; x < view.width; ++x) pixels.push_back(view.GetPixel(x, y));
    draw.ReleaseViewport(view);
    return pixels;
}

struct Run {
    int top = 0;
    int bottom = 0; // the last row with ink
    int Height() const { return bottom - top + 1; }
};

// The runs of rows in (x0, y0)-(x1, y1) (max exclusive) of a screen `width` pixels wide that hold
// the ink colour.
inline std::vector<Run> InkRuns(const std::vector<uint16_t>& screen, int width, int x0, int y0,
                                int x1, int y1, uint16_t ink)
{
    std::vector<Run> runs;
    bool inRun = false;
    for (int y = y0; y < y1; ++y) {
        bool inked = false;
        for (int x = x0; x < x1 && !inked; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) +
                              static_cast<size_t>(x);
            inked = at < screen.size() && screen[at] == ink;
        }
        if (inked && !inRun) runs.push_back({y, y});
        if (inked) runs.back().bottom = y;
        inRun = inked;
    }
    return runs;
}

// Every run is one line, no taller than a glyph, and each stands at least `gap` rows of
// background below the one before it: a gap narrower than a glyph's stroke reads as touching.
// `lines` is the count of lines the box must show (0: any).
inline void ExpectApart(const std::vector<Run>& runs, size_t lines, int glyphHeight, int gap)
{
    if (lines != 0) {
        EXPECT_EQ(runs.size(), lines) << "lines found";
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i) + " from row " + std::to_string(runs[i].top));
        EXPECT_LE(runs[i].Height(), glyphHeight) << "two lines touch";
        if (i > 0) {
            EXPECT_GE(runs[i].top - runs[i - 1].bottom - 1, gap);
        }
    }
}

} // namespace textlines
