// The sample pictures' canvas: rectangles are clipped to it, and those wholly outside it, on any
// side, leave it alone.
#include "SampleData/SampleCanvas.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(SampleCanvasTest, RectanglesAreClippedToTheCanvas)
{
    constexpr uint16_t kGround = 0x1111;
    constexpr uint16_t kInk = 0xF800;
    struct Case {
        const char* name;
        int x, y, w, h;
        int painted; // pixels of the 8 x 6 canvas that take the ink
    };
    const Case cases[] = {
        {"inside", 2, 1, 3, 2, 6},
        {"over the left and top edges", -2, -1, 4, 3, 4},
        {"over the right and bottom edges", 6, 4, 5, 5, 4},
        {"over every edge", -3, -3, 20, 20, 48},
        {"wholly left", -30, 1, 9, 2, 0},
        {"wholly right", 8, 1, 9, 2, 0},
        {"wholly above", 1, -9, 3, 4, 0},
        {"wholly below", 1, 6, 3, 4, 0},
        {"empty", 3, 3, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleCanvas canvas(8, 6, kGround);
        canvas.FillRect(c.x, c.y, c.w, c.h, kInk);
        int painted = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                EXPECT_EQ(canvas.At(x, y), inside ? kInk : kGround) << x << ", " << y;
                painted += canvas.At(x, y) == kInk;
            }
        EXPECT_EQ(painted, c.painted);
        EXPECT_EQ(canvas.Pixels().size(), size_t{48});
    }
}

} // namespace
