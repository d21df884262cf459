#include "Elements/MWFramePageAllocator.h"

#include <algorithm>

MWFramePageAllocator::MWFramePageAllocator() { AddPage(); }

void MWFramePageAllocator::AddPage()
{
    Page page;
    // Frames overwrite the blocks they take; zeroing two megabytes per page would only cost
    // page faults.
    page.memory = std::make_unique_for_overwrite<uint8_t[]>(kPageSize);
    const Block block{page.memory.get(), kPageSize, static_cast<uint32_t>(m_pages.size())};
    m_pages.push_back(std::move(page));
    InsertFreeBlock(block);
}

std::vector<MWFramePageAllocator::Block> MWFramePageAllocator::GetFreeBlocks() const
{
    std::vector<Block> blocks;
    blocks.reserve(m_freeBlocks.size());
    for (const auto& [start, entry] : m_freeBlocks)
        blocks.push_back({start, entry.size, entry.page});
    return blocks;
}

MWFramePageAllocator::FreeList::iterator MWFramePageAllocator::ChooseFreeBlock(uint32_t size)
{
    // The first block in address order is taken when it fits exactly; otherwise the smallest
    // block larger than the request, the lowest address among equals.
    if (m_freeBlocks.empty()) return m_freeBlocks.end();
    const auto first = m_freeBlocks.begin();
    if (first->second.size == size) return first;
    const auto larger = m_freeBySize.lower_bound({size + 1, nullptr});
    if (larger == m_freeBySize.end()) return m_freeBlocks.end();
    return m_freeBlocks.find(larger->second);
}

uint8_t* MWFramePageAllocator::Allocate(uint32_t size)
{
    // Even sizes keep every block's start even and stop a free rest from overlapping the last
    // byte of an odd block; a zero request still gets a block of its own start.
    const uint64_t rounded = std::max<uint64_t>(2, (uint64_t(size) + 1) & ~uint64_t(1));
    // A new page could never hold it: fail instead of adding pages forever.
    if (rounded > kPageSize) return nullptr;
    const auto request = static_cast<uint32_t>(rounded);
    auto chosen = ChooseFreeBlock(request);
    if (chosen == m_freeBlocks.end()) {
        AddPage();
        chosen = ChooseFreeBlock(request);
        if (chosen == m_freeBlocks.end()) return nullptr;
    }
    const Block used{chosen->first, request, chosen->second.page};
    if (chosen->second.size > request)
        ReshapeFreeBlock(chosen, chosen->first + request, chosen->second.size - request);
    else
        EraseFreeBlock(chosen);
    ++m_pages[used.page].useCount;
    m_usedBlocks.emplace(used.start, used);
    return used.start;
}

void MWFramePageAllocator::EraseFreeBlock(FreeList::iterator at)
{
    m_freeBySize.erase(at->second.bySize);
    m_freeBlocks.erase(at);
}

void MWFramePageAllocator::ReshapeFreeBlock(FreeList::iterator at, uint8_t* start, uint32_t size)
{
    auto sizeNode = m_freeBySize.extract(at->second.bySize);
    sizeNode.value() = {size, start};
    at->second.size = size;
    at->second.bySize = m_freeBySize.insert(std::move(sizeNode)).position;
    if (at->first == start) return;
    // A new start never passes a neighbour: the entry keeps its place in address order.
    const auto hint = std::next(at);
    auto node = m_freeBlocks.extract(at);
    node.key() = start;
    m_freeBlocks.insert(hint, std::move(node));
}

void MWFramePageAllocator::InsertFreeBlock(const Block& block)
{
    // The neighbours in address order merge with it when they are of the same page and touch.
    const auto next = m_freeBlocks.upper_bound(block.start);
    const bool mergeNext = next != m_freeBlocks.end() && next->second.page == block.page &&
                           block.start + block.size == next->first;
    auto previous = next != m_freeBlocks.begin() ? std::prev(next) : m_freeBlocks.end();
    const bool mergePrevious = previous != m_freeBlocks.end() &&
                               previous->second.page == block.page &&
                               previous->first + previous->second.size == block.start;
    if (mergePrevious) {
        uint32_t size = previous->second.size + block.size;
        if (mergeNext) {
            size += next->second.size;
            EraseFreeBlock(next);
        }
        ReshapeFreeBlock(previous, previous->first, size);
    } else if (mergeNext) {
        ReshapeFreeBlock(next, block.start, block.size + next->second.size);
    } else {
        const auto bySize = m_freeBySize.emplace(block.size, block.start).first;
        m_freeBlocks.emplace_hint(next, block.start, FreeEntry{block.size, block.page, bySize});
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
        for (auto at = m_freeBlocks.begin(); at != m_freeBlocks.end();) {
            if (at->second.page == number) {
                m_freeBySize.erase(at->second.bySize);
                at = m_freeBlocks.erase(at);
                continue;
            }
            if (at->second.page > number) --at->second.page;
            ++at;
        }
        for (auto& [start, b] : m_usedBlocks)
            if (b.page > number) --b.page;
        m_pages.erase(m_pages.begin() + static_cast<ptrdiff_t>(page));
    }
}
