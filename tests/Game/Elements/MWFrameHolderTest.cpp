// The frame cache's loader: pictures appended under a file key, a second load of the same file
// skipped over, picture checks against the data, and picture sizes by index.
#include <gtest/gtest.h>

#include <utility>

#include "support/Elements/SpriteTestSupport.h"

using namespace spritetest;

namespace {

// The picture block of a sprite file (without the header and the profiles).
std::vector<uint8_t> PictureBlock(const std::vector<SpriteFilePicture>& pictures)
{
    SpriteBytes out;
    for (const SpriteFilePicture& picture : pictures) {
        out.U32(static_cast<uint32_t>(picture.data.size())).U16(picture.width);
        out.U16(picture.height).U16(0).Append(picture.data);
    }
    out.U32(0xABCDEF01);
    return out.bytes;
}

TEST(FrameHolderTest, SecondLoadOfAFileKeepsItsIndexes)
{
    MWFrameHolder holder;
    const std::vector<SpriteFilePicture> pictures = {SolidSpritePicture(3, 2, 0x1111),
                                                     BlankSpritePicture(5, 4)};
    const std::vector<uint8_t> block = PictureBlock(pictures);
    const struct {
        const char* key;
        int32_t first;
    } loads[] = {{"Data\\Characters\\a.mwf", 0},
                 {"Data\\Characters\\b.mwf", 2},
                 {"Data\\Characters\\a.mwf", 0}};
    for (const auto& [key, expected] : loads) {
        LevelBytesFile in(block);
        EXPECT_EQ(holder.LoadFrames(in.file, 2, key, false, false), expected) << key;
        // The block is consumed either way.
        EXPECT_EQ(in.file.Tell(), block.size() - 4) << key;
    }
    // The same name in another folder is another file.
    {
        LevelBytesFile in(block);
        EXPECT_EQ(holder.LoadFrames(in.file, 2, "Data\\Animations\\a.mwf", false, true), 4);
    }
    ASSERT_EQ(holder.GetFrameCount(), 6u);
    EXPECT_EQ(holder.GetFrameWidth(1), 5);
    EXPECT_EQ(holder.GetFrameHeight(1), 4);
    EXPECT_EQ(holder.GetFrameWidth(6), 0);
    EXPECT_EQ(holder.GetFrame(0)->dataLength, pictures[0].data.size());
    EXPECT_EQ(holder.GetFrame(0)->pixels[4], 0x11);
    // A cached file whose picture count differs is not the same file.
    LevelBytesFile in(block);
    EXPECT_EQ(holder.LoadFrames(in.file, 1, "Data\\Characters\\a.mwf", false, false), -1);
}

TEST(FrameHolderTest, PictureLinesAreCheckedAgainstDataAndWidth)
{
    struct Case {
        const char* what;
        std::vector<uint16_t> words;
        uint16_t width;
        uint16_t height;
        bool wellFormed;
    } cases[] = {
        {"an empty line", {0xFFFF, 0xFFFF}, 4, 1, true},
        {"a pair whose last lies before its first", {3, 1}, 4, 1, true},
        {"pixels 1 to 3", {1, 3, 7, 7, 7}, 4, 1, true},
        {"last at the width", {0, 4, 7, 7, 7, 7, 7}, 4, 1, false},
        {"pixels past the data", {0, 3, 7, 7}, 4, 1, false},
        {"a line header cut", {0xFFFF}, 4, 1, false},
        {"fewer lines than the height", {0xFFFF, 0xFFFF}, 4, 2, false},
        {"height 0", {}, 4, 0, true},
    };
    for (const Case& c : cases) {
        SpriteBytes bytes;
        for (uint16_t w : c.words) bytes.U16(w);
        EXPECT_EQ(MWFrameHolder::IsPictureWellFormed(
                      bytes.bytes.data(), static_cast<uint32_t>(bytes.Size()), c.width, c.height),
                  c.wellFormed)
            << c.what;
    }
}

TEST(FrameHolderTest, RefusedBlocksLeaveTheCacheAsItWas)
{
    MWFrameHolder holder;
    SpriteFilePicture bad = SolidSpritePicture(3, 2, 0x2222);
    bad.width = 2;
    const std::vector<uint8_t> block = PictureBlock({SolidSpritePicture(3, 2, 1), bad});
    {
        LevelBytesFile in(block);
        EXPECT_EQ(holder.LoadFrames(in.file, 2, "x", false, false), -1);
    }
    {
        // More pictures than the bytes could hold: refused before any allocation.
        LevelBytesFile in(block);
        EXPECT_EQ(holder.LoadFrames(in.file, 0xFFFFFFFF, "y", false, false), -1);
    }
    EXPECT_EQ(holder.GetFrameCount(), 0u);
    EXPECT_TRUE(holder.fileIndex.empty());
}

TEST(FrameHolderTest, SpritesBuiltFromCachePicturesAndCopiedProfiles)
{
    MWFrameHolder holder;
    const std::vector<uint8_t> block = PictureBlock(
        {SolidSpritePicture(3, 2, 1), SolidSpritePicture(7, 1, 2), SolidSpritePicture(4, 9, 3)});
    LevelBytesFile in(block);
    ASSERT_EQ(holder.LoadFrames(in.file, 3, "marks", true, true), 0);

    MWSprite sprite;
    sprite.rows.PushBack(CodeRow({1}));
    sprite.rows.PushBack(CodeRow({1}));
    const std::vector<VCGeoPoint2D> offsets = {{1, 2}, {3, 4}};
    EXPECT_TRUE(sprite.BuildFromFrames(1, 2, 5, 6, offsets));
    ASSERT_EQ(sprite.rows.Size(), 1u);
    const MWSpriteRow& row = *sprite.rows[0];
    ASSERT_EQ(row.frames.Size(), 2u);
    EXPECT_EQ(row.frames[1].frameIndex, 2u);
    EXPECT_EQ(row.frames[1].offset.x, 3.0f);
    EXPECT_EQ(row.frames[0].duration, 5);
    EXPECT_EQ(row.frames[0].step, 6);
    EXPECT_EQ(row.loopFrame, 0);
    // The frame size is the largest picture's.
    EXPECT_EQ(sprite.frameWidth, 7);
    EXPECT_EQ(sprite.frameHeight, 9);
    EXPECT_TRUE(sprite.SetRowFromFrames(3, 0, 1, 1, 0, {}));
    EXPECT_EQ(sprite.rows.Size(), 4u);
    EXPECT_EQ(sprite.rows[2]->frames.Size(), 0u);
    sprite.currentRow = 3;
    EXPECT_EQ(sprite.GetFrameWidth(), 3);
    VCGeoBoundingBox2D extent;
    sprite.GetFramesExtent(extent);
    EXPECT_EQ(extent.min.x, 0.0f);
    EXPECT_EQ(extent.max.x, 8.0f);  // offset 1 + width 7
    EXPECT_EQ(extent.max.y, 13.0f); // offset 4 + height 9

    // A copy of the main rows (shared until either sprite writes them), tables, name, size, hot
    // point and posture box.
    sprite.firstRows[4] = 3;
    sprite.fileName = "marks.mwf";
    sprite.hotPoint = VCGeoVector2D(5, 6);
    sprite.standingBox = VCGeoBoundingBox2D(-1, -2, 1, 2);
    MWSprite copy;
    EXPECT_TRUE(copy.CopyProfileFrom(sprite));
    EXPECT_TRUE(copy.rows.SharesWith(sprite.rows));
    ASSERT_EQ(copy.rows.Size(), 4u);
    EXPECT_NE(copy.rows[0].Get(), sprite.rows[0].Get());
    EXPECT_EQ(copy.rows[0]->frames[1].frameIndex, 2u);
    EXPECT_EQ(copy.firstRows[4], 3);
    EXPECT_EQ(copy.fileName, "marks.mwf");
    EXPECT_EQ(copy.frameWidth, 7);
    EXPECT_EQ(copy.hotPoint.y, 6.0f);
    EXPECT_EQ(copy.standingBox.min.y, -2.0f);
    // Writes through the copy, a row at a time or all of them, leave the original alone.
    MWSprite other;
    EXPECT_TRUE(other.CopyProfileFrom(sprite));
    for (MWSpriteRow& row : other.rows) row.loopFrame = 7;
    EXPECT_TRUE(other.SetRowFromFrames(0, 9, 1, 1, 0, {}));
    EXPECT_FALSE(other.rows.SharesWith(sprite.rows));
    EXPECT_EQ(std::as_const(other.rows)[1]->loopFrame, 7);
    EXPECT_EQ(std::as_const(sprite.rows)[0]->frames.Size(), 2u);
    EXPECT_EQ(std::as_const(sprite.rows)[1]->loopFrame, 0);
}

} // namespace
