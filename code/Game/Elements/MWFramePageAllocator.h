// Working memory for paged-in sprite pictures: blocks carved out of 2 MiB pages, so that the
// many small pictures of a level do not fragment the heap. Owned by the frame holder.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class MWFramePageAllocator {
public:
    static constexpr uint32_t kPageSize = 0x200000;

    struct Block {
        uint8_t* start = nullptr;
        uint32_t size = 0;
        uint32_t page = 0;
    };

    MWFramePageAllocator();
    MWFramePageAllocator(const MWFramePageAllocator&) = delete;
    MWFramePageAllocator& operator=(const MWFramePageAllocator&) = delete;

    // A block of at least `size` bytes, rounded up to even so that blocks never share a byte;
    // null for a request larger than a page.
    uint8_t* Allocate(uint32_t size);
    // Returns a block; false when no used block starts there. With two or more pages, every
    // page left without used blocks is released.
    bool Free(const uint8_t* start);

    size_t GetPageCount() const { return m_pages.size(); }
    uint32_t GetPageUseCount(size_t page) const { return m_pages.at(page).useCount; }
    // Free blocks in address order.
    std::vector<Block> GetFreeBlocks() const;
    size_t GetUsedBlockCount() const { return m_usedBlocks.size(); }

private:
    struct Page {
        std::unique_ptr<uint8_t[]> memory;
        uint32_t useCount = 0;
    };

    using SizeIndex = std::set<std::pair<uint32_t, uint8_t*>>;
    struct FreeEntry {
        uint32_t size = 0;
        uint32_t page = 0;
        SizeIndex::iterator bySize;
    };
    using FreeList = std::map<uint8_t*, FreeEntry>;

    void AddPage();
    // The best-fitting free block, or end() when none holds `size`.
    FreeList::iterator ChooseFreeBlock(uint32_t size);
    void InsertFreeBlock(const Block& block);
    void EraseFreeBlock(FreeList::iterator at);
    // Moves a free block's start and size in both indexes without reallocating their entries.
    void ReshapeFreeBlock(FreeList::iterator at, uint8_t* start, uint32_t size);
    void ReleaseEmptyPages();

    // The free blocks by start (address order) and, for the choice, by size and start.
    FreeList m_freeBlocks;
    SizeIndex m_freeBySize;
    std::unordered_map<const uint8_t*, Block> m_usedBlocks;
    std::vector<Page> m_pages;
};
