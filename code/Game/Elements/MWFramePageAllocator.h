// Working memory for paged-in sprite pictures: blocks carved out of 2 MiB pages, so that the
// many small pictures of a level do not fragment the heap. Owned by the frame holder.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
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
    const std::vector<Block>& GetFreeBlocks() const { return m_freeBlocks; }
    size_t GetUsedBlockCount() const { return m_usedBlocks.size(); }

private:
    struct Page {
        std::unique_ptr<uint8_t[]> memory;
        uint32_t useCount = 0;
    };

    void AddPage();
    // Index of the best-fitting free block, or m_freeBlocks.size() when none holds `size`.
    size_t ChooseFreeBlock(uint32_t size) const;
    void InsertFreeBlock(const Block& block);
    void ReleaseEmptyPages();

    std::vector<Block> m_freeBlocks;
    std::unordered_map<const uint8_t*, Block> m_usedBlocks;
    std::vector<Page> m_pages;
};
