// A row's frames: a view of a profile's block of frames reads it in place, and every way of
// writing gives the row frames of its own and leaves the block as it was.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "Elements/MWSpriteRow.h"
#include "Elements/MWSpriteRowTable.h"

namespace {

MWSpriteFrame Frame(uint32_t index, uint16_t duration, uint16_t step = 0)
{
    MWSpriteFrame frame;
    frame.frameIndex = index;
    frame.duration = duration;
    frame.step = step;
    return frame;
}

std::vector<uint32_t> Indexes(const MWSpriteFrames& frames)
{
    std::vector<uint32_t> out;
    for (const MWSpriteFrame& frame : frames) out.push_back(frame.frameIndex);
    return out;
}

} // namespace

TEST(SpriteRowTest, WritesThroughAViewGiveTheRowItsOwnFramesAndLeaveTheBlock)
{
    struct Case {
        const char* name;
        std::function<void(MWSpriteFrames&)> write;
        std::vector<uint32_t> after;
    };
    const std::vector<Case> cases = {
        {"element", [](MWSpriteFrames& f) { f[1].frameIndex = 9; }, {1, 9}},
        {"loop",
         [](MWSpriteFrames& f) {
             for (MWSpriteFrame& frame : f) frame.frameIndex += 10;
         },
         {11, 12}},
        // Its own first frame again, while the frames move to storage of their own and grow.
        {"PushBack", [](MWSpriteFrames& f) { f.PushBack(std::as_const(f)[0]); }, {1, 2, 1}},
        {"Resize up", [](MWSpriteFrames& f) { f.Resize(4); }, {1, 2, 0, 0}},
        {"Resize down", [](MWSpriteFrames& f) { f.Resize(1); }, {1}},
        {"Clear then PushBack",
         [](MWSpriteFrames& f) {
             f.Clear();
             f.PushBack(Frame(5, 1));
         },
         {5}},
        {"assign", [](MWSpriteFrames& f) { f = MWSpriteFrames(); }, {}},
    };
    for (const Case& c : cases) {
        // The block of a profile: this row looks at its frames 1 and 2.
        const std::vector<MWSpriteFrame> block = {Frame(0, 1), Frame(1, 1), Frame(2, 1),
                                                  Frame(3, 1)};
        MWSpriteFrames frames = MWSpriteFrames::InBlock(block.data() + 1, 2);
        ASSERT_TRUE(frames.IsInBlock());
        EXPECT_EQ(std::as_const(frames).begin(), block.data() + 1);
        c.write(frames);
        EXPECT_FALSE(frames.IsInBlock()) << c.name;
        EXPECT_EQ(Indexes(frames), c.after) << c.name;
        std::vector<uint32_t> unchanged;
        for (const MWSpriteFrame& frame : block) unchanged.push_back(frame.frameIndex);
        EXPECT_EQ(unchanged, (std::vector<uint32_t>{0, 1, 2, 3})) << c.name;
    }
}

TEST(SpriteRowTest, CopiesOwnTheirFramesAndMovesHandThemOver)
{
    const std::vector<MWSpriteFrame> block = {Frame(4, 2, 3), Frame(5, 0, 1), Frame(6, 3, 2)};
    MWSpriteRow row;
    row.frames = MWSpriteFrames::InBlock(block.data(), 3);
    row.ComputeStepLength();

    // A copy reads the same frames from storage of its own.
    MWSpriteRow copy = row;
    EXPECT_FALSE(copy.frames.IsInBlock());
    EXPECT_NE(std::as_const(copy.frames).begin(), block.data());
    EXPECT_EQ(Indexes(copy.frames), (std::vector<uint32_t>{4, 5, 6}));
    const MWSpriteRow& same = copy;
    copy = same;
    EXPECT_EQ(Indexes(copy.frames), (std::vector<uint32_t>{4, 5, 6}));

    // A move keeps looking at the block; the moved-from row has no frames.
    MWSpriteRow moved = std::move(row);
    EXPECT_TRUE(moved.frames.IsInBlock());
    EXPECT_EQ(std::as_const(moved.frames).begin(), block.data());
    EXPECT_TRUE(row.frames.Empty());

    // Frames of its own grow past any first size and keep their order.
    MWSpriteRow built;
    for (uint32_t i = 0; i < 20; ++i) built.frames.PushBack(Frame(i, 1));
    MWSpriteRow taken = std::move(built);
    ASSERT_EQ(taken.frames.Size(), 20u);
    EXPECT_EQ(taken.frames[19].frameIndex, 19u);
    EXPECT_TRUE(built.frames.Empty());

    // Reading a view in a row that is not const leaves it a view: six steps over six ticks (a
    // duration of 0 counts as 1).
    EXPECT_FLOAT_EQ(moved.stepLength, 1.0f);
    moved.ComputeStepLength();
    EXPECT_TRUE(moved.frames.IsInBlock());
}
