// The item pool: blocks of a fixed item count handed out in order, a new block when all are
// full, and a reset that keeps only the first block with every item free again.
#include <gtest/gtest.h>

#include "VCLIBNG/Containers/VCItemAllocator.h"

namespace {

struct Item {
    int32_t value;
};

TEST(ItemAllocator, FillsBlocksInOrderAndAppendsWhenFull)
{
    VCItemAllocator<Item> pool(500);
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    EXPECT_EQ(pool.GetBlockRecord(0).freeCount, 500);
    for (int32_t i = 0; i < 500; ++i) ASSERT_EQ(pool.Allocate(), pool.GetBlockItem(0, i)) << i;
    EXPECT_EQ(pool.GetBlockRecord(0).freeCount, 0);
    EXPECT_TRUE(pool.GetBlockRecord(0).freeRuns.empty());
    // Every block full: a new one, and its item 0.
    const Item* appended = pool.Allocate();
    EXPECT_EQ(appended, pool.GetBlockItem(1, 0));
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    EXPECT_EQ(pool.GetBlockRecord(1).freeCount, 499);
    ASSERT_EQ(pool.GetBlockRecord(1).freeRuns.size(), 1u);
    EXPECT_EQ(pool.GetBlockRecord(1).freeRuns[0].first, 1);
    EXPECT_EQ(pool.GetBlockRecord(1).freeRuns[0].length, 499);
}

TEST(ItemAllocator, ResetKeepsTheFirstBlockAllFree)
{
    VCItemAllocator<Item> pool(500);
    const Item* first = pool.Allocate();
    for (int32_t i = 1; i < 1200; ++i) pool.Allocate();
    ASSERT_EQ(pool.GetBlockCount(), 3u);
    pool.Reset();
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    EXPECT_EQ(pool.GetBlockRecord(0).freeCount, 500);
    const Item* again = pool.Allocate();
    EXPECT_EQ(again, first) << "item 0 of block 0";
    // Tiny blocks behave alike; a count below one is taken as one.
    VCItemAllocator<Item> tiny(0);
    EXPECT_EQ(tiny.GetItemsPerBlock(), 1);
    tiny.Allocate();
    tiny.Allocate();
    EXPECT_EQ(tiny.GetBlockCount(), 2u);
}

} // namespace
