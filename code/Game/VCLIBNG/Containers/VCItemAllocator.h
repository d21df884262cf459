// An arena of fixed-size plain records handed out from blocks of a fixed item count. Items are
// never released one by one: the owner resets the whole pool, which keeps only the first block.
// Used where a frame makes many short-lived records (the view cone's edges and events).
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

template <typename T>
class VCItemAllocator {
    static_assert(std::is_trivially_destructible_v<T>, "pool items are plain records");

public:
    // A run of free items of one block: the first free index and how many follow it.
    struct FreeRun {
        int32_t first = 0;
        int32_t length = 0;
    };
    struct BlockRecord {
        int32_t freeCount = 0;
        std::vector<FreeRun> freeRuns;
    };

    explicit VCItemAllocator(int32_t itemsPerBlock)
        : m_itemsPerBlock(itemsPerBlock > 0 ? itemsPerBlock : 1)
    {
        AppendBlock();
    }
    virtual ~VCItemAllocator() = default;
    VCItemAllocator(const VCItemAllocator&) = delete;
    VCItemAllocator& operator=(const VCItemAllocator&) = delete;

    // The first free item of the first block that has one; a new block when all are full. The
    // item's contents are whatever the block held.
    T* Allocate()
    {
        size_t block = 0;
        while (block < m_records.size() && m_records[block].freeCount == 0) ++block;
        if (block == m_records.size()) AppendBlock();
        BlockRecord& record = m_records[block];
        --record.freeCount;
        FreeRun& run = record.freeRuns.front();
        const int32_t index = run.first;
        ++run.first;
        if (--run.length == 0) record.freeRuns.erase(record.freeRuns.begin());
        return &m_blocks[block][static_cast<size_t>(index)];
    }

    // Frees every block but the first (the last one first) and makes all of the first free.
    void Reset()
    {
        while (m_blocks.size() > 1) m_blocks.pop_back();
        m_records.clear();
        m_records.push_back(FreshRecord());
    }

    int32_t GetItemsPerBlock() const { return m_itemsPerBlock; }
    size_t GetBlockCount() const { return m_blocks.size(); }
    const BlockRecord& GetBlockRecord(size_t block) const { return m_records[block]; }
    // Item `index` of block `block`, for checks of where an allocation came from; null past the
    // blocks or the block.
    const T* GetBlockItem(size_t block, int32_t index) const
    {
        if (block >= m_blocks.size() || index < 0 || index >= m_itemsPerBlock) return nullptr;
        return &m_blocks[block][static_cast<size_t>(index)];
    }

private:
    BlockRecord FreshRecord() const
    {
        BlockRecord record;
        record.freeCount = m_itemsPerBlock;
        record.freeRuns.push_back({0, m_itemsPerBlock});
        return record;
    }
    void AppendBlock()
    {
        m_records.push_back(FreshRecord());
        m_blocks.push_back(
            std::make_unique_for_overwrite<T[]>(static_cast<size_t>(m_itemsPerBlock)));
    }

    int32_t m_itemsPerBlock;
    std::vector<BlockRecord> m_records;
    std::vector<std::unique_ptr<T[]>> m_blocks;
};
