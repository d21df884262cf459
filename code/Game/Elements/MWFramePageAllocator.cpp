#include "Elements/MWFramePageAllocator.h"

#include <algorithm>
#include <functional>

MWFramePageAllocator::MWFramePageAllocator() { AddPage(); }

void MWFramePageAllocator::AddPage()
{
    Page page;
    page.memory = std::make_unique<uint8_t[]>(kPageSize);
    const Block block{page.memory.get(), kPageSize, static_cast<uint32_t>(m_pages.size())};
    m_pages.push_back(std::move(page));
    InsertFreeBlock(block);
}

size_t MWFramePageAllocator::ChooseFreeBlock(uint32_t size) const
{
    if (m_freeBlocks.empty()) return 0;
    size_t candidate = 0;
    for (size_t i = 1; i < m_freeBlocks.size(); ++i) {
        const uint32_t blockSize = m_freeBlocks[i].size;
        const uint32_t candidateSize = m_freeBlocks[candidate].size;
        if (blockSize > size && (blockSize < candidateSize || candidateSize < size)) candidate = i;
    }
    return m_freeBlocks[candidate].size >= size ? candidate : m_freeBlocks.size();
}

uint8_t* MWFramePageAllocator::Allocate(uint32_t size)
{
    // Even sizes keep every block's start even and stop a free rest from overlapping the last
    // byte of an odd block; a zero request still gets a block of its own start.
    const uint64_t rounded = std::max<uint64_t>(2, (uint64_t(size) + 1) & ~uint64_t(1));
    // A new page could never hold it: fail instead of adding pages forever.
    if (rounded > kPageSize) return nullptr;
    const auto request = static_cast<uint32_t>(rounded);
    size_t chosen = ChooseFreeBlock(request);
    if (chosen == m_freeBlocks.size()) {
        AddPage();
        chosen = ChooseFreeBlock(request);
        if (chosen == m_freeBlocks.size()) return nullptr;
    }
    Block& free = m_freeBlocks[chosen];
    const Block used{free.start, request, free.page};
    free.start += request;
    free.size -= request;
    if (free.size == 0) m_freeBlocks.erase(m_freeBlocks.begin() + static_cast<ptrdiff_t>(chosen));
    ++m_pages[used.page].useCount;
    m_usedBlocks.emplace(used.start, used);
    return used.start;
}

void MWFramePageAllocator::InsertFreeBlock(const Block& block)
{
    auto next = std::upper_bound(
        m_freeBlocks.begin(), m_freeBlocks.end(), block.start,
        [](const uint8_t* start, const Block& b) { return std::less<>()(start, b.start); });
    auto at = m_freeBlocks.insert(next, block);
    if (at + 1 != m_freeBlocks.end() && (at + 1)->page == at->page &&
        at->start + at->size == (at + 1)->start) {
        at->size += (at + 1)->size;
        m_freeBlocks.erase(at + 1);
    }
    if (at != m_freeBlocks.begin() && (at - 1)->page == at->page &&
        (at - 1)->start + (at - 1)->size == at->start) {
        (at - 1)->size += at->size;
        m_freeBlocks.erase(at);
    }
}

bool MWFramePageAllocator::Free(const uint8_t* start)
{
    const auto found = m_usedBlocks.find(start);
    if (found == m_usedBlocks.end()) return false;
    const Block block = found->second;
    m_usedBlocks.erase(found);
    --m_pages[block.page].useCount;
    InsertFreeBlock(block);
    if (m_pages.size() >= 2) ReleaseEmptyPages();
    return true;
}

void MWFramePageAllocator::ReleaseEmptyPages()
{
    for (size_t page = m_pages.size(); page-- > 0;) {
        if (m_pages[page].useCount != 0) continue;
        const auto number = static_cast<uint32_t>(page);
        std::erase_if(m_freeBlocks, [number](const Block& b) { return b.page == number; });
        for (Block& b : m_freeBlocks)
            if (b.page > number) --b.page;
        for (auto& [start, b] : m_usedBlocks)
            if (b.page > number) --b.page;
        m_pages.erase(m_pages.begin() + static_cast<ptrdiff_t>(page));
    }
}
