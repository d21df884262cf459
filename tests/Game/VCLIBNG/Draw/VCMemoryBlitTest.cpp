// The in-memory blits' clipping and row copies, without GL.
#include "VCLIBNG/Draw/VCMemoryBlit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Clip has three outcomes: false refuses the blit, true with nothing set means no pixel is left to
// copy, and true alone leaves both rectangles trimmed by equal amounts. A destination of {50, 40,
// 70, 60} on 64 x 48 keeps 14 columns and 8 rows, so the source {5, 5, 25, 25} shrinks to {5, 5,
// 19, 13}.
TEST(VCMemoryBlitTest, ClipMovesTheSourceWithTheDestinationOrRefuses)
{
    struct Case {
        const char* name;
        // Right and bottom are exclusive: a destination starting at x = 64 or ending at y = 0
        // holds no pixel of the surface.
        VCBlitRect source, destination;
        bool drawn, nothing;
        VCBlitRect clippedSource, clippedDestination;
    };
    // A 40 x 30 source onto a 64 x 48 destination.
    const Case cases[] = {
        {"inside", {2, 3, 12, 8}, {20, 10, 30, 15}, true, false, {2, 3, 12, 8}, {20, 10, 30, 15}},
        {"over the left and top edges",
         {0, 0, 10, 10},
         {-4, -6, 6, 4},
         true,
         false,
         {4, 6, 10, 10},
         {0, 0, 6, 4}},
        {"over the right and bottom edges",
         {5, 5, 25, 25},
         {50, 40, 70, 60},
         true,
         false,
         {5, 5, 19, 13},
         {50, 40, 64, 48}},
        {"wholly outside", {0, 0, 10, 10}, {64, 0, 74, 10}, true, true, {}, {}},
        {"wholly above", {0, 0, 10, 10}, {0, -10, 10, 0}, true, true, {}, {}},
        {"scaled", {0, 0, 10, 10}, {0, 0, 20, 20}, false, false, {}, {}},
        {"source past its right edge", {35, 0, 45, 10}, {0, 0, 10, 10}, false, false, {}, {}},
        {"source above its top", {0, -1, 10, 9}, {0, 0, 10, 10}, false, false, {}, {}},
        {"mirrored", {10, 0, 0, 10}, {10, 0, 0, 10}, false, false, {}, {}},
        {"empty", {3, 3, 3, 9}, {3, 3, 3, 9}, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        // Clip trims its arguments in place, so it works on copies.
        VCBlitRect source = c.source, destination = c.destination;
        bool nothing = false;
        ASSERT_EQ(VCMemoryBlit::Clip(source, 40, 30, destination, 64, 48, nothing), c.drawn)
            << c.name;
        EXPECT_EQ(nothing, c.nothing) << c.name;
        // The rectangles are compared only when something remains to be copied; their values after
        // the other two outcomes are left open.
        if (!c.drawn || c.nothing) continue;
        EXPECT_EQ(source, c.clippedSource) << c.name;
        EXPECT_EQ(destination, c.clippedDestination) << c.name;
    }
}

TEST(VCMemoryBlitTest, KeyedRowsKeepTheDestinationUnderKeyPixelsAtEveryWidth)
{
    constexpr std::uint16_t kKey = 0x07C0;
    constexpr std::uint32_t kPitch = 40;
    // Widths around the eight-pixel steps, rows with no key, all key and mixed runs.
    for (std::int32_t width = 1; width <= 35; ++width) {
        std::vector<std::uint16_t> from(kPitch * 3), to(kPitch * 3), want;
        for (std::uint32_t i = 0; i < from.size(); ++i) {
            const std::uint32_t row = i / kPitch, column = i % kPitch;
            // Row 0 has no key, row 1 is all key, and row 2 has it in the first two of every five
            // columns, so the runs fall differently within each group of eight. The other values
            // stop at 120 and cannot equal the key 0x07C0.
            from[i] =
                row == 1 || (row == 2 && column % 5 < 2) ? kKey : static_cast<std::uint16_t>(i + 1);
            to[i] = static_cast<std::uint16_t>(0x8000 + i);
        }
        want = to;
        for (std::uint32_t row = 0; row < 3; ++row)
            for (std::int32_t x = 0; x < width; ++x)
                if (from[row * kPitch + x] != kKey) want[row * kPitch + x] = from[row * kPitch + x];
        VCMemoryBlit::CopyKeyed(from.data(), kPitch, to.data(), kPitch, width, 3, kKey);
        // Whole buffers are compared, including the columns from width to the pitch of 40, so a
        // copy that runs past the row's width fails as well.
        ASSERT_EQ(to, want) << "width " << width;
    }
}

} // namespace
