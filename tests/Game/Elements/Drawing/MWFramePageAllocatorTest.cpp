// The page allocator of paged-in pictures: best fit, even sizes, merging, page release.
#include "Elements/MWFramePageAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kPage = MWFramePageAllocator::kPageSize;

TEST(MWFramePageAllocatorTest, StartsWithOnePageAsOneFreeBlock)
{
    MWFramePageAllocator allocator;
    ASSERT_EQ(allocator.GetPageCount(), 1u);
    ASSERT_EQ(allocator.GetFreeBlocks().size(), 1u);
    EXPECT_EQ(allocator.GetFreeBlocks()[0].size, kPage);
}

TEST(MWFramePageAllocatorTest, BestFitTakesTheSmallestBlockThatHolds)
{
    MWFramePageAllocator allocator;
    // Holes of 100, 40 and 60 bytes between used blocks, then the page's rest.
    uint8_t* a = allocator.Allocate(100);
    // The 10-byte blocks stay in use, so the holes freed on either side of them cannot merge.
    allocator.Allocate(10);
    uint8_t* b = allocator.Allocate(40);
    allocator.Allocate(10);
    uint8_t* c = allocator.Allocate(60);
    allocator.Allocate(10);
    ASSERT_TRUE(allocator.Free(a));
    ASSERT_TRUE(allocator.Free(b));
    ASSERT_TRUE(allocator.Free(c));
    ASSERT_EQ(allocator.GetFreeBlocks().size(), 4u);
    // Both 100 and 60 would hold 50 bytes, and the smaller hole wins. Likewise 30 goes into the
    // hole of 40, which leaves the hole of 100 whole for the last request.
    EXPECT_EQ(allocator.Allocate(50), c);
    EXPECT_EQ(allocator.Allocate(30), b);
    EXPECT_EQ(allocator.Allocate(100), a);
}

TEST(MWFramePageAllocatorTest, OddSizesNeverOverlap)
{
    MWFramePageAllocator allocator;
    // A fixed seed keeps the sequence the same on each run.
    std::mt19937 random(3);
    std::vector<std::pair<uint8_t*, uint32_t>> blocks;
    for (int i = 0; i < 300; ++i) {
        const uint32_t size = 1 + random() % 97;
        uint8_t* block = allocator.Allocate(size);
        ASSERT_NE(block, nullptr);
        blocks.emplace_back(block, size);
        // Free every third block again so that later ones reuse the holes.
        if (i % 3 == 2) {
            const size_t at = random() % blocks.size();
            ASSERT_TRUE(allocator.Free(blocks[at].first));
            blocks.erase(blocks.begin() + static_cast<ptrdiff_t>(at));
        }
    }
    // All blocks are filled before any is checked, so an overlap shows as a byte overwritten by a
    // later block. 300 allocations less 100 frees leave 200 blocks, few enough for each to have
    // its own fill value.
    for (size_t i = 0; i < blocks.size(); ++i)
        std::memset(blocks[i].first, static_cast<int>(i & 0xFF), blocks[i].second);
    for (size_t i = 0; i < blocks.size(); ++i)
        for (uint32_t k = 0; k < blocks[i].second; ++k)
            ASSERT_EQ(blocks[i].first[k], i & 0xFF) << "block " << i << " byte " << k;
}

TEST(MWFramePageAllocatorTest, FreeMergesWithNeighbours)
{
    // Each case frees some of four adjacent 64-byte blocks. In "both", blocks 0 and 2 are free
    // when block 1 joins them into 192 bytes; in "apart", block 1 is still in use and keeps them
    // separate. The counts include the free rest of the page.
    const struct {
        const char* name;
        std::vector<int> order; // frees of blocks 0, 1, 2 (block 3 keeps the rest apart)
        size_t freeBlocksAfter;
        uint32_t firstFreeSize;
    } cases[] = {
        {"left", {0, 1}, 2, 128},
        {"right", {1, 0}, 2, 128},
        {"both", {0, 2, 1}, 2, 192},
        {"apart", {0, 2}, 3, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MWFramePageAllocator allocator;
        uint8_t* blocks[4];
        for (uint8_t*& block : blocks) block = allocator.Allocate(64);
        for (int index : c.order) ASSERT_TRUE(allocator.Free(blocks[index]));
        EXPECT_EQ(allocator.GetFreeBlocks().size(), c.freeBlocksAfter);
        // The free list is ordered by address, not by time of freeing: block 0 comes first even
        // when block 1 was freed before it.
        EXPECT_EQ(allocator.GetFreeBlocks().front().start, blocks[0]);
        EXPECT_EQ(allocator.GetFreeBlocks().front().size, c.firstFreeSize);
    }
}

TEST(MWFramePageAllocatorTest, PagesComeAndGo)
{
    MWFramePageAllocator allocator;
    uint8_t* first = allocator.Allocate(kPage - 100);
    // Only 100 bytes are left in the first page, so 200 need a second one.
    uint8_t* second = allocator.Allocate(200);
    ASSERT_EQ(allocator.GetPageCount(), 2u);
    EXPECT_EQ(allocator.GetPageUseCount(1), 1u);
    // The last block of the second page: the page goes.
    ASSERT_TRUE(allocator.Free(second));
    EXPECT_EQ(allocator.GetPageCount(), 1u);
    // With a single page it stays.
    ASSERT_TRUE(allocator.Free(first));
    EXPECT_EQ(allocator.GetPageCount(), 1u);
    EXPECT_EQ(allocator.GetFreeBlocks().size(), 1u);

    // A first page emptied while a second lives goes too; page numbers move down.
    first = allocator.Allocate(kPage - 100);
    second = allocator.Allocate(300);
    // The second page becomes number 0. The removed page's free blocks must go with it, which
    // leaves just the rest behind the 300-byte block.
    ASSERT_TRUE(allocator.Free(first));
    ASSERT_EQ(allocator.GetPageCount(), 1u);
    EXPECT_EQ(allocator.GetPageUseCount(0), 1u);
    EXPECT_EQ(allocator.GetFreeBlocks().size(), 1u);
    ASSERT_TRUE(allocator.Free(second));
    // A whole page fits without adding another only if the last free merged everything back into
    // one block.
    uint8_t* again = allocator.Allocate(kPage);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(allocator.GetPageCount(), 1u);
}

TEST(MWFramePageAllocatorTest, RefusesWhatNoPageHoldsAndUnknownStarts)
{
    MWFramePageAllocator allocator;
    // A request larger than a page is refused before a new page is added for it.
    EXPECT_EQ(allocator.Allocate(kPage + 1), nullptr);
    EXPECT_EQ(allocator.GetPageCount(), 1u);
    uint8_t* block = allocator.Allocate(10);
    // Free takes only the exact start of a used block; an address inside it, or a start already
    // freed, returns false and changes nothing that the next calls rely on.
    EXPECT_FALSE(allocator.Free(block + 2));
    EXPECT_TRUE(allocator.Free(block));
    EXPECT_FALSE(allocator.Free(block));
    // Zero bytes still get a start of their own.
    uint8_t* a = allocator.Allocate(0);
    uint8_t* b = allocator.Allocate(0);
    EXPECT_NE(a, b);
}

} // namespace
