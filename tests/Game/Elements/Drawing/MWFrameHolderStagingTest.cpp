// The frame cache of a world: staging and paging of sprite-file pictures, resident pictures,
// the load transforms, hits and misses, and the statistics line. Picture blocks come from our
// sprite builder's encoder; decoding goes to memory viewports.
#include "Elements/MWFrameHolder.h"
#include "SpriteBuilder/SpritePictureEncoder.h"
#include "World/MWEngine.h"
#include "support/Elements/MemoryViewportSupport.h"
#include "support/World/LevelBytesFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using frametest::kKey;
using frametest::MemoryViewport;
// The tint placeholder. A load replaces it with the engine's tint, so a picture that holds it does
// not decode back to its source pixels.
constexpr uint16_t P = 0x001F;

struct Picture {
    uint16_t width, height;
    std::vector<uint16_t> pixels;
};

// Three pictures of different sizes, one with a placeholder, one holding the tint 0x8410.
std::vector<Picture> SamplePictures()
{
    // Picture 1 holds the placeholder and a pixel equal to the default tint, and both change on
    // load. Tests that compare a decoded picture with its source therefore use pictures 0 and 2.
    return {
        {3, 2, {kKey, 0x1234, 0x5678, 0x9ABC, kKey, kKey}},
        {2, 2, {P, 0x8410, kKey, 0xF800}},
        {4, 1, {0x0001, 0x0002, 0x0003, 0x0004}},
    };
}

// Joins the pictures end to end, each behind its own header. The block holds no count, so
// LoadFrames has to be told how many pictures to read.
std::vector<uint8_t> PictureBlock(const std::vector<Picture>& pictures)
{
    std::vector<uint8_t> block;
    for (const Picture& p : pictures) {
        const std::vector<uint8_t> one =
            SpritePictureEncoder::EncodeWithHeader(p.width, p.height, p.pixels);
        block.insert(block.end(), one.begin(), one.end());
    }
    return block;
}

class FrameHolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = std::make_unique<MWEngine>(nullptr, nullptr);
        engine->tint = 0x8410;
    }
    MWFrameHolder& Holder() { return engine->frameHolder; }

    // Returns the index of the first picture, or -1 if the load fails. The file object ends with
    // this call, so pictures paged in later must come from what the holder has staged.
    int32_t Load(const std::vector<Picture>& pictures, const std::string& name, bool resident,
                 bool skipDarkening = false)
    {
        LevelBytesFile file(PictureBlock(pictures));
        EXPECT_TRUE(file.opened);
        return Holder().LoadFrames(file.file, static_cast<uint32_t>(pictures.size()), name,
                                   resident, skipDarkening);
    }

    // What a picture decodes to.
    std::vector<uint16_t> Decoded(uint32_t index)
    {
        // Drawing goes through the cache: each call counts a hit or a miss and may page the
        // picture in, which matters to tests that check the counters.
        MemoryViewport view(Holder().GetFrameWidth(index), Holder().GetFrameHeight(index));
        Holder().DrawFrame(view.viewport, index);
        return view.Visible();
    }

    std::unique_ptr<MWEngine> engine;
};

TEST_F(FrameHolderTest, StagedPicturesPageInOnDrawAndOutOnRequest)
{
    MWFrameHolder& holder = Holder();
    EXPECT_FALSE(holder.BeginStaging());
    const std::vector<Picture> pictures = SamplePictures();
    ASSERT_EQ(Load(pictures, "walker.mwf", false), 0);
    uint32_t staged = 0;
    // While the window is open, stagingLocation is an offset: the sum of the dataLength values of
    // the pictures before it, with no padding between them.
    for (uint32_t i = 0; i < 3; ++i) {
        const MWFrameRecord* frame = holder.GetFrame(i);
        EXPECT_EQ(frame->paged, 1);
        EXPECT_EQ(frame->pixels, nullptr);
        EXPECT_EQ(frame->stagingLocation, staged);
        staged += frame->dataLength;
    }
    EXPECT_EQ(holder.stagingTotal, static_cast<int32_t>(staged));
    // A second sprite naming the same file gets the same pictures.
    EXPECT_EQ(Load(pictures, "walker.mwf", false), 0);
    EXPECT_EQ(holder.GetFrameCount(), 3u);
    holder.EndStaging();
    // EndStaging turns the offsets into addresses. Picture 1 starts right behind the dataLength
    // bytes of picture 0.
    EXPECT_EQ(
        holder.GetFrame(1)->stagingLocation,
        reinterpret_cast<uintptr_t>(holder.stagingBuffer.data() + holder.GetFrame(0)->dataLength));

    // The first draw finds no pixels, counts a miss and pages the picture in; the second one below
    // finds them and counts a hit.
    EXPECT_EQ(Decoded(0), pictures[0].pixels);
    EXPECT_EQ(holder.misses, 1);
    EXPECT_EQ(holder.hits, 0);
    // Copied because PageOut gives the block back; the bytes are compared again after the next
    // PageIn.
    const std::vector<uint8_t> firstCopy(
        holder.GetFrame(0)->pixels, holder.GetFrame(0)->pixels + holder.GetFrame(0)->dataLength);
    EXPECT_EQ(Decoded(0), pictures[0].pixels);
    EXPECT_EQ(holder.hits, 1);
    EXPECT_EQ(holder.pageAllocator.GetUsedBlockCount(), 1u);

    // Paging out frees the block and clears the pointer, but the staged bytes stay, so PageIn can
    // restore the same data.
    holder.PageOut(0);
    EXPECT_EQ(holder.GetFrame(0)->pixels, nullptr);
    EXPECT_EQ(holder.pageAllocator.GetUsedBlockCount(), 0u);
    ASSERT_TRUE(holder.PageIn(0));
    EXPECT_EQ(std::vector<uint8_t>(holder.GetFrame(0)->pixels,
                                   holder.GetFrame(0)->pixels + holder.GetFrame(0)->dataLength),
              firstCopy);
    EXPECT_EQ(holder.GetFrame(0)->idleCount, 0);

    MWFrameHolder::Statistics statistics;
    holder.GatherStatistics(statistics);
    // Pictures 1 and 2 have not been drawn, so they count as paged out; only picture 0 is in
    // memory.
    EXPECT_EQ(statistics.pagedOutFrames, 2);
    EXPECT_EQ(statistics.pagedOutBytes,
              int32_t(holder.GetFrame(1)->dataLength + holder.GetFrame(2)->dataLength));
    EXPECT_EQ(statistics.inMemoryFrames, 1);
    EXPECT_EQ(statistics.inMemoryBytes, int32_t(holder.GetFrame(0)->dataLength));

    const std::string name = "cache_" + std::to_string(::getpid()) + ".csv";
    {
        // The inner scope ends the writer before the file is read back.
        VCFile out;
        ASSERT_EQ(out.Open(name, VCFile::ModeWrite), VCFileNoError);
        EXPECT_TRUE(holder.WriteStatistics(out));
    }
    std::ifstream in(name);
    std::string line;
    std::getline(in, line);
    // The fields are paged-out frames, paged-out bytes, in-memory frames and in-memory bytes,
    // parted by semicolons.
    EXPECT_EQ(line, std::to_string(statistics.pagedOutFrames) + ";" +
                        std::to_string(statistics.pagedOutBytes) + ";1;" +
                        std::to_string(statistics.inMemoryBytes));
    std::remove(name.c_str());
}

TEST_F(FrameHolderTest, ResidentPicturesKeepTheirData)
{
    MWFrameHolder& holder = Holder();
    const std::vector<Picture> pictures = SamplePictures();
    // Asked for resident pictures, and paged ones with no staging window open.
    ASSERT_EQ(Load(pictures, "marks.mwf", true), 0);
    // The first load took indexes 0 to 2, so this one starts at 3.
    ASSERT_EQ(Load(pictures, "beacon.mwf", false), 3);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(holder.GetFrame(i)->paged, 0) << i;
        // PageOut must leave a resident picture alone: it has no staged copy to come back from.
        holder.PageOut(i);
        ASSERT_NE(holder.GetFrame(i)->pixels, nullptr) << i;
    }
    // Index 5 is the third picture of the second load. Drawing a resident picture counts as a hit.
    EXPECT_EQ(Decoded(5), pictures[2].pixels);
    EXPECT_EQ(holder.hits, 1);
    EXPECT_EQ(holder.misses, 0);
    EXPECT_EQ(holder.stagingTotal, 0);
}

TEST_F(FrameHolderTest, LoadTransformsTintAndDarkening)
{
    const std::vector<Picture> pictures = SamplePictures();
    // Sets the engine up before loading, since the transforms run during the load and not on
    // drawing. Each call needs a new name, because a known name gives back the pictures already
    // loaded.
    const auto picture1 = [&](bool night, uint8_t percentage, uint16_t tint, bool skip,
                              const char* name) {
        engine->maskFlag = night ? 1 : 0;
        engine->miscLevelByte = percentage;
        engine->tint = tint;
        const int32_t first = Load(pictures, name, true, skip);
        EXPECT_GE(first, 0);
        return Decoded(static_cast<uint32_t>(first) + 1);
    };
    // Placeholder, the tint itself, the key, red.
    EXPECT_EQ(picture1(false, 50, 0x8410, false, "a.mwf"),
              (std::vector<uint16_t>{0x8410, 0x8411, kKey, 0xF800}));
    // A pixel equal to the tint moves up by one, so that it stays distinct from tinted pixels.
    // With the placeholder's own value as tint, 0x001F becomes 0x0020 and 0x8410 is left alone.
    EXPECT_EQ(picture1(false, 50, P, false, "b.mwf"),
              (std::vector<uint16_t>{0x0020, 0x8410, kKey, 0xF800}));
    // At night every colour but key and placeholder is darkened first.
    EXPECT_EQ(picture1(true, 50, 0x1111, false, "c.mwf"),
              (std::vector<uint16_t>{0x1111, (8 << 11) | (8 << 6) | 8, kKey, 15 << 11}));
    // skipDarkening keeps the colours even at night, but the tint is still applied.
    EXPECT_EQ(picture1(true, 50, 0x1111, true, "d.mwf"),
              (std::vector<uint16_t>{0x1111, 0x8410, kKey, 0xF800}));
}

TEST_F(FrameHolderTest, StagingPastItsLimitFailsTheLoad)
{
    MWFrameHolder& holder = Holder();
    holder.BeginStaging();
    ASSERT_EQ(Load(SamplePictures(), "first.mwf", false), 0);
    // As if the level had staged nearly all it may.
    const int32_t before = holder.stagingTotal;
    // Leaves room for 8 bytes, while the ten coloured pixels of the sample alone take 20.
    holder.stagingTotal = int32_t(MWFrameHolder::kStagingBytes) - 8;
    // A failed load must leave nothing behind: neither the frame count nor the staging total may
    // change.
    EXPECT_EQ(Load(SamplePictures(), "second.mwf", false), -1);
    EXPECT_EQ(holder.GetFrameCount(), 3u);
    EXPECT_EQ(holder.stagingTotal, int32_t(MWFrameHolder::kStagingBytes) - 8);
    // The true total goes back before the window closes, so that EndStaging works with what was
    // really staged.
    holder.stagingTotal = before;
    holder.EndStaging();
    EXPECT_EQ(Decoded(2), SamplePictures()[2].pixels);
}

TEST_F(FrameHolderTest, APictureThatCannotPageInIsNotDrawn)
{
    MWFrameHolder& holder = Holder();
    // Larger than any page: the allocator refuses it.
    std::vector<uint8_t> staged(MWFramePageAllocator::kPageSize + 16, 0);
    auto frame = std::make_unique<MWFrameRecord>();
    frame->width = 2;
    frame->height = 1;
    frame->dataLength = static_cast<uint32_t>(staged.size());
    frame->paged = 1;
    // An address, as EndStaging would have left it, since no staging window is used here.
    frame->stagingLocation = reinterpret_cast<uintptr_t>(staged.data());
    holder.frames.push_back(std::move(frame));
    MemoryViewport view(2, 1);
    holder.DrawFrame(view.viewport, 0);
    // 0xDEAD is the viewport's initial fill, so nothing was written. The failed attempt still
    // counts as a miss.
    EXPECT_EQ(view.Visible(), (std::vector<uint16_t>{0xDEAD, 0xDEAD}));
    EXPECT_EQ(holder.misses, 1);
    EXPECT_EQ(holder.GetFrame(0)->pixels, nullptr);
    // Unknown indexes draw nothing and count nothing.
    holder.DrawFrame(view.viewport, 7);
    EXPECT_EQ(holder.misses + holder.hits, 1);
}

TEST_F(FrameHolderTest, AnotherStagingWindowKeepsEarlierPictures)
{
    MWFrameHolder& holder = Holder();
    const std::vector<Picture> pictures = SamplePictures();
    holder.BeginStaging();
    ASSERT_EQ(Load(pictures, "one.mwf", false), 0);
    holder.EndStaging();
    holder.BeginStaging();
    ASSERT_EQ(Load(pictures, "two.mwf", false), 3);
    holder.EndStaging();
    // Picture 0 is first drawn after both windows have closed, so it pages in from bytes the
    // second window had to keep valid.
    EXPECT_EQ(Decoded(0), pictures[0].pixels);
    // Compares the two loads with each other, because picture 1 differs from its source after
    // tinting.
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Decoded(i), Decoded(i + 3)) << i;
}

} // namespace
