// Sprite drawing without a window: blit rectangles at the three zooms, the outline edge table,
// and level masks cutting a picture in memory, erased or reduced to the figure's contour.
#include "Elements/MWSprite.h"
#include "LevelWriter/MaskRecord.h"
#include "World/MWMask.h"
#include "support/Elements/MemoryViewportSupport.h"
#include "support/Elements/SpriteDrawSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

using frametest::kKey;
using frametest::MemoryViewport;

// Calls the sprite's geometry, outline and masking methods directly and compares the results with
// worked values. The rectangle tests add a picture to the shared frame holder and show it through
// the sprite, while the outline and mask tests hand over pixels in a memory viewport. The derived
// mask fixture sets the frame size itself and checks erased pixels against a second, plain reading
// of the mask rows. The last test feeds in random masks, sizes and positions and asserts nothing.
class SpriteDrawingTest : public ::testing::Test {
protected:
    MWFrameHolder holder;
    MWSprite sprite;
};

// Sources count in picture pixels, destinations in view pixels from the view's corner. With the
// view starting at x 105 and zoom 1, the picture's columns 102 to 112 lose three: source 3 to 10,
// destination 0 to 7. At zoom 2 from x 100 the left edge lands on (102 - 100) * 2 = 4. In the
// visible zoom 0.5 cases the source is exactly twice the destination in both directions; the first
// uses 8 of the 10 columns for 4 view pixels.
TEST_F(SpriteDrawingTest, BlitRectTable)
{
    // A 10 x 8 picture at top-left (100, 50) + offset (2, 3): map rectangle (102, 53)-(112, 61).
    const uint32_t picture = frametest::AddPicture(holder, 10, 8, std::vector<uint16_t>(80, 1));
    frametest::ShowPictures(sprite, holder, {picture}, {2, 3}, {100, 50});
    struct Case {
        const char* name;
        VCGeoBoundingBox2D view;
        float zoom;
        bool visible;
        VCGeoBoundingBox2D source, destination;
    };
    const Case cases[] = {
        {"zoom 1, inside", {0, 0, 640, 480}, 1.0f, true, {0, 0, 10, 8}, {102, 53, 112, 61}},
        {"zoom 1, cut left", {105, 0, 640, 480}, 1.0f, true, {3, 0, 10, 8}, {0, 53, 7, 61}},
        {"zoom 1, cut right", {0, 0, 108, 480}, 1.0f, true, {0, 0, 6, 8}, {102, 53, 108, 61}},
        {"zoom 1, cut top", {0, 57, 640, 480}, 1.0f, true, {0, 4, 10, 8}, {102, 0, 112, 4}},
        {"zoom 1, cut bottom", {0, 0, 640, 55}, 1.0f, true, {0, 0, 10, 2}, {102, 53, 112, 55}},
        {"zoom 1, outside", {200, 200, 300, 300}, 1.0f, false, {}, {}},
        {"zoom 1, touching only", {112, 0, 200, 480}, 1.0f, false, {}, {}},
        {"zoom 2", {100, 50, 400, 300}, 2.0f, true, {0, 0, 10, 8}, {4, 6, 24, 22}},
        {"zoom 2, cut left", {105, 50, 400, 300}, 2.0f, true, {3, 0, 10, 8}, {0, 6, 14, 22}},
        // Even start across, odd start down: the source starts one picture line later.
        {"zoom 0.5", {100, 50, 400, 300}, 0.5f, true, {0, 1, 8, 7}, {1, 2, 5, 5}},
        {"zoom 0.5, odd start across", {101, 50, 400, 300}, 0.5f, true, {1, 1, 9, 7}, {1, 2, 5, 5}},
        {"zoom 0.5, cut left", {105, 50, 400, 300}, 0.5f, true, {3, 1, 9, 7}, {0, 2, 3, 5}},
        {"zoom 0.5, outside", {0, 0, 50, 50}, 0.5f, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VCGeoBoundingBox2D source, destination;
        ASSERT_EQ(sprite.ComputeBlitRects(c.view, c.zoom, source, destination), c.visible);
        // For a picture out of view only the false result counts; the empty rectangles in the
        // table are fillers.
        if (!c.visible) continue;
        EXPECT_EQ(source.min, c.source.min);
        EXPECT_EQ(source.max, c.source.max);
        EXPECT_EQ(destination.min, c.destination.min);
        EXPECT_EQ(destination.max, c.destination.max);
    }

    // The outline surface: shifted left by the offset, wider by the offset and one column.
    VCGeoBoundingBox2D source, destination;
    ASSERT_TRUE(sprite.ComputeBlitRectsAt({0, 0, 640, 480}, 1.0f, source, destination, {2, 0}));
    EXPECT_EQ(source.max, VCGeoPoint2D(13, 8));
    EXPECT_EQ(destination.min, VCGeoPoint2D(100, 53));
    EXPECT_EQ(destination.max, VCGeoPoint2D(113, 61));
    // The widened surface starts at map column 100, so a view from 101 cuts one column of it, not
    // of the picture.
    ASSERT_TRUE(sprite.ComputeBlitRectsAt({101, 0, 640, 480}, 1.0f, source, destination, {2, 0}));
    EXPECT_EQ(source.min, VCGeoPoint2D(1, 0));
}

// The bounds are position plus offset, then plus the picture's size: (10 - 1, 20 + 2) = (9, 22)
// and (9 + 4, 22 + 6) = (13, 28). The result tells whether they meet the given view, so a view
// starting at (50, 50) gives false.
TEST_F(SpriteDrawingTest, FrameRectFollowsTheShownPicture)
{
    const uint32_t picture = frametest::AddPicture(holder, 4, 6, std::vector<uint16_t>(24, 1));
    frametest::ShowPictures(sprite, holder, {picture}, {-1, 2}, {10, 20});
    EXPECT_TRUE(sprite.UpdateFrameRect({0, 0, 100, 100}));
    EXPECT_EQ(sprite.bounds.min, VCGeoPoint2D(9, 22));
    EXPECT_EQ(sprite.bounds.max, VCGeoPoint2D(13, 28));
    EXPECT_FALSE(sprite.UpdateFrameRect({50, 50, 100, 100}));
}

// The table holds the line count, the number of words used, and then for each line an edge count
// followed by its edges. A run of two or more pixels leaves its first and last column, but one
// that reaches the picture's last column leaves only its first. Single pixels leave nothing unless
// a one-column gap joins them to a neighbouring run.
TEST_F(SpriteDrawingTest, OutlineRunsTable)
{
    constexpr uint16_t X = 0x4444, P = 0x001F;
    // One case a line, 7 columns wide: the line's pixels and the edges it leaves.
    const struct {
        const char* name;
        std::vector<uint16_t> line;
        std::vector<uint16_t> edges;
    } lines[] = {
        {"empty", {kKey, kKey, kKey, kKey, kKey, kKey, kKey}, {}},
        {"one-pixel runs", {X, kKey, kKey, X, kKey, kKey, kKey}, {}},
        {"one-column gap merged", {X, X, kKey, X, X, kKey, kKey}, {0, 4}},
        {"to the last column", {kKey, kKey, kKey, kKey, X, X, X}, {4}},
        {"placeholders are clear", {kKey, X, X, P, P, X, X}, {1, 2, 5}},
        {"merged into a single pixel", {kKey, X, X, kKey, X, kKey, kKey}, {1, 4}},
        {"whole line", {X, X, X, X, X, X, X}, {0}},
    };
    std::vector<uint16_t> pixels;
    // All cases become the lines of one picture, so a wrong edge count in one line would also
    // shift the lines after it.
    for (const auto& l : lines) pixels.insert(pixels.end(), l.line.begin(), l.line.end());
    // The pitch of 9 is wider than the 7 columns, so stepping from line to line by the width would
    // read the wrong pixels.
    MemoryViewport view(7, 7, 9);
    for (size_t y = 0; y < 7; ++y)
        for (size_t x = 0; x < 7; ++x) view.At(x, y) = pixels[y * 7 + x];
    sprite.BuildOutlineRuns(view.viewport, 7, 7);
    ASSERT_NE(sprite.outlineRuns, nullptr);
    const uint16_t* table = sprite.outlineRuns.get();
    EXPECT_EQ(table[0], 7);
    size_t at = 2;
    for (const auto& l : lines) {
        SCOPED_TRACE(l.name);
        // This has to stop the test on a mismatch, because the next check copies that many words
        // out of the table and the walk advances by the same number.
        ASSERT_EQ(table[at], l.edges.size());
        EXPECT_EQ(std::vector<uint16_t>(table + at + 1, table + at + 1 + l.edges.size()), l.edges);
        at += 1 + l.edges.size();
    }
    // The second word counts the whole table including the two leading words: 2 + 7 edge counts +
    // 9 edges = 18.
    EXPECT_EQ(table[1], at);
    EXPECT_EQ(sprite.outlineValid, 1);
    EXPECT_EQ(sprite.outlineLeft, 0);
    // The rightmost value is the greatest run end in the table. Column 5 in the placeholder line
    // is a start without an end, so it does not raise it.
    EXPECT_EQ(sprite.outlineRight, 4);
}

// Both builds use the same sprite, so the second must not be limited by the room the first one
// needed. The small picture has one single-pixel run and needs 3 words; the striped one needs
// 1322.
TEST_F(SpriteDrawingTest, OutlineRunsGrowForLargerPictures)
{
    // A small picture first, then a striped one with far more edges a line.
    MemoryViewport small(2, 1);
    small.At(0, 0) = 1;
    small.At(1, 0) = kKey;
    sprite.BuildOutlineRuns(small.viewport, 2, 1);
    MemoryViewport stripes(64, 40);
    for (size_t y = 0; y < 40; ++y)
        for (size_t x = 0; x < 64; ++x) stripes.At(x, y) = (x / 2) % 2 == 0 ? 7 : kKey;
    sprite.BuildOutlineRuns(stripes.viewport, 64, 40);
    // Fetched after the second build, so the checks do not depend on whether the table moved when
    // it grew.
    const uint16_t* table = sprite.outlineRuns.get();
    EXPECT_EQ(table[0], 40);
    // Runs of two with gaps of two: 16 runs, each a start and an end.
    EXPECT_EQ(table[2], 32);
    // Each line takes its edge count and 32 edges, 33 words. The last stripe ends at column 61,
    // short of the last column, so it keeps its end edge.
    EXPECT_EQ(table[1], 2 + 40 * 33);
}

// Masks over a 16 x 4 picture at map position (10, 20).
class SpriteMaskTest : public SpriteDrawingTest {
protected:
    static constexpr uint16_t C = 0x1234;
    static constexpr float kX = 10, kY = 20;

    // These tests never show a picture, so the frame size that rendering would set is given by
    // hand.
    void SetUp() override
    {
        sprite.frameWidth = 16;
        sprite.frameHeight = 4;
    }

    // The box height follows from the number of rows, but the width is free and may disagree with
    // the bytes in a row, which the part-byte and short-row cases rely on.
    std::unique_ptr<MWMask> Mask(float x, float y, float width,
                                 const std::vector<std::vector<uint8_t>>& rows)
    {
        auto mask = std::make_unique<MWMask>();
        mask->box = VCGeoBoundingBox2D(x, y, x + width, y + float(rows.size()));
        const std::vector<uint8_t> data = MaskRecord::EncodeRows(rows);
        mask->dataSize = static_cast<uint16_t>(data.size());
        mask->data = std::make_unique<uint8_t[]>(data.size());
        std::copy(data.begin(), data.end(), mask->data.get());
        return mask;
    }

    // Whether the mask's plain rows hide picture pixel (px, py): the independent reading of
    // what the coded rows say.
    static bool Hidden(float maskX, float maskY, float width,
                       const std::vector<std::vector<uint8_t>>& rows, int px, int py)
    {
        // Moves the picture pixel into mask coordinates. With the box at x 2, picture column 0 is
        // mask column 10 + 0 - 2 = 8.
        const int mx = int(kX) + px - int(maskX), my = int(kY) + py - int(maskY);
        // Only whole bytes of the width count: a width of 12 covers 8 columns.
        const int covered = int(width) / 8 * 8;
        if (mx < 0 || my < 0 || mx >= covered || my >= int(rows.size())) return false;
        const std::vector<uint8_t>& row = rows[size_t(my)];
        // The highest bit is the leftmost pixel. Bytes a short row lacks hide nothing, and the
        // size is tested before the byte is read.
        return size_t(mx / 8) < row.size() && (row[size_t(mx / 8)] & (0x80 >> (mx % 8))) != 0;
    }
};

TEST_F(SpriteMaskTest, EraseTable)
{
    const std::vector<uint8_t> full(2, 0xFF), wide(4, 0xFF);
    const struct {
        const char* name;
        float x, y, width;
        std::vector<std::vector<uint8_t>> rows;
    } cases[] = {
        {"inside, literal bits", 10, 20, 16, {{0xF0, 0x0F}, {0x81, 0x18}, {}, {0x55, 0xAA}}},
        {"box left of the picture", 2, 20, 16, {full, full, full, full}},
        {"box above", 10, 18, 16, {full, full, full, full}},
        {"box right", 18, 20, 16, {full, full, full, full}},
        {"box below", 10, 22, 16, {full, full, full, full}},
        {"box around the picture", 2, 17, 32, {wide, wide, wide, wide, wide, wide, wide, wide}},
        {"part byte of the width is not covered", 10, 20, 12, {full, full, full, full}},
        {"short rows", 10, 20, 16, {{0xFF}, {}, {0x0F}, {0xFF}}},
        {"box beside the picture", 40, 20, 16, {full}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new viewport for each case, filled with a colour other than the key, so no erased
        // pixel carries over from the case before.
        MemoryViewport view(16, 4, 20, C);
        const std::unique_ptr<MWMask> mask = Mask(c.x, c.y, c.width, c.rows);
        sprite.EraseMaskedPixels(*mask, view.viewport, {kX, kY});
        for (int py = 0; py < 4; ++py)
            for (int px = 0; px < 16; ++px)
                ASSERT_EQ(view.At(px, py), Hidden(c.x, c.y, c.width, c.rows, px, py) ? kKey : C)
                    << px << "," << py;
        // The pitch's spare columns stay untouched.
        EXPECT_EQ(view.At(17, 0), C);
    }
}

// On the first line the figure covers columns 2 to 5, so the contour falls on column 1, whose
// right neighbour is the first opaque pixel, and on column 5, whose right neighbour is clear.
// Placeholders count as clear, which gives the second line edges at columns 2 and 3. The fully
// opaque third line has no edge and is cleared whole.
TEST_F(SpriteMaskTest, OutlineLeavesTheFigureContour)
{
    constexpr uint16_t A = 0x5555, O = 0x0F0F, P = 0x001F;
    // Figure rows; the mask hides the first three rows and, on the last, columns 8 to 15.
    const std::vector<std::vector<uint16_t>> figure = {
        {kKey, kKey, A, A, A, A, kKey, kKey, kKey, kKey, kKey, kKey, kKey, kKey, A, A},
        {kKey, A, A, P, A, A, A, kKey, kKey, kKey, kKey, kKey, kKey, kKey, kKey, kKey},
        {A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A},
        {A, A, A, A, A, A, A, A, kKey, A, A, kKey, A, A, A, A},
    };
    const std::vector<std::vector<uint16_t>> want = {
        // An edge where exactly one of a pixel and its right neighbour is clear; the span's
        // last column always becomes the key.
        {kKey, O, kKey, kKey, kKey, O, kKey, kKey, kKey, kKey, kKey, kKey, kKey, O, kKey, kKey},
        {O, kKey, O, O, kKey, kKey, O, kKey, kKey, kKey, kKey, kKey, kKey, kKey, kKey, kKey},
        {kKey, kKey, kKey, kKey, kKey, kKey, kKey, kKey, kKey, kKey, kKey, kKey, kKey, kKey, kKey,
         kKey},
        {A, A, A, A, A, A, A, A, O, kKey, O, O, kKey, kKey, kKey, kKey},
    };
    MemoryViewport view(16, 4);
    for (size_t y = 0; y < 4; ++y)
        for (size_t x = 0; x < 16; ++x) view.At(x, y) = figure[y][x];
    // The zero byte on the last row keeps columns 0 to 7 as they were, so no contour appears at
    // column 7 although its neighbour is clear.
    const std::unique_ptr<MWMask> mask =
        Mask(kX, kY, 16, {{0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFF}, {0x00, 0xFF}});
    sprite.OutlineMaskedPixels(*mask, view.viewport, {kX, kY}, O);
    for (size_t y = 0; y < 4; ++y) {
        SCOPED_TRACE(y);
        std::vector<uint16_t> row;
        for (size_t x = 0; x < 16; ++x) row.push_back(view.At(x, y));
        EXPECT_EQ(row, want[y]);
    }
}

// The fixed seed makes each run repeat the same 300 rounds. With no expectations, the test fails
// only through a crash or a memory checker's report.
TEST_F(SpriteMaskTest, HostileMasksAndPositions)
{
    std::mt19937 random(9);
    for (int round = 0; round < 300; ++round) {
        auto mask = std::make_unique<MWMask>();
        // The cast to int comes before the subtraction, since the generator's values are unsigned
        // and a small one minus 40 would wrap to a huge number.
        const float x = float(int(random() % 80) - 40), y = float(int(random() % 40) - 20);
        mask->box = VCGeoBoundingBox2D(x, y, x + float(random() % 200), y + float(random() % 30));
        std::vector<uint8_t> data(random() % 30);
        for (uint8_t& b : data) b = static_cast<uint8_t>(random());
        mask->dataSize = static_cast<uint16_t>(data.size());
        // Empty data leaves the pointer null with size 0, so masks without rows are tried too.
        if (!data.empty()) {
            mask->data = std::make_unique<uint8_t[]>(data.size());
            std::copy(data.begin(), data.end(), mask->data.get());
        }
        // Chosen independently of the viewport, so the frame may be larger than the pixels behind
        // it, and either may have a zero side.
        sprite.frameWidth = static_cast<uint16_t>(random() % 40);
        sprite.frameHeight = static_cast<uint16_t>(random() % 20);
        MemoryViewport view(static_cast<uint16_t>(random() % 24),
                            static_cast<uint16_t>(random() % 12));
        const VCGeoPoint2D at(float(int(random() % 60) - 30), float(int(random() % 30) - 15));
        sprite.EraseMaskedPixels(*mask, view.viewport, at);
        sprite.OutlineMaskedPixels(*mask, view.viewport, at, 1);
    }
}

} // namespace
