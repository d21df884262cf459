#include "AI/MWPathOpenList.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first of bounds[first, count) that is not below f (f a number), count when none: the
// bounds are read four at a time where the machine allows.
size_t FirstBoundReaching(const float* bounds, size_t first, size_t count, float f)
{
#if defined(__SSE2__)
    const __m128 key = _mm_set1_ps(f);
    for (; first + 8 <= count; first += 8) {
        const __m128 low = _mm_cmpnlt_ps(_mm_loadu_ps(bounds + first), key);
        const __m128 high = _mm_cmpnlt_ps(_mm_loadu_ps(bounds + first + 4), key);
        const int mask = _mm_movemask_ps(low) | _mm_movemask_ps(high) << 4;
        if (mask != 0)
            return first + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; first < count; ++first)
        if (!(bounds[first] < f)) return first;
    return count;
}

} // namespace

void MWPathOpenList::ClearOpen()
{
    m_openBlocksUsed = 0;
    m_openOrder.clear();
    m_openBounds.clear();
    m_openFirst = 0;
}

void MWPathOpenList::ResetNodes(uint32_t nodeCount)
{
    m_openF.assign(nodeCount, kNoTotal);
    m_seedBlock.assign(nodeCount, kNoBlock);
}

void MWPathOpenList::AppendSeed(uint32_t index, float f)
{
    m_openF[index] = f;
    AppendOpen(index | kSeedEntry);
}

uint32_t MWPathOpenList::NewBlock()
{
    if (m_openBlocksUsed == m_openBlocks.size()) m_openBlocks.emplace_back();
    OpenBlock& block = m_openBlocks[m_openBlocksUsed];
    block.begin = block.end = 0;
    block.standing = 0;
    return static_cast<uint32_t>(m_openBlocksUsed++);
}

void MWPathOpenList::RecountBlock(uint32_t number)
{
    OpenBlock& block = m_openBlocks[number];
    block.standing = 0;
    for (uint32_t i = block.begin; i < block.end; ++i) {
        const uint32_t item = block.items[i];
        const uint32_t index = item & ~kSeedEntry;
        if ((item & kSeedEntry) == 0) {
            ++block.standing;
            continue;
        }
        if (m_seedState[index] == kSeedSettled) ++block.standing;
        m_seedBlock[index] = number;
    }
}

void MWPathOpenList::CountSettledSeed(uint32_t index)
{
    // A pending seed's entry is never taken off before it is settled: its block still stands.
    // Seeds settled before they are listed have no entry yet.
    const uint32_t number = m_seedBlock[index];
    if (number != kNoBlock) ++m_openBlocks[number].standing;
}

void MWPathOpenList::AppendOpen(uint32_t item)
{
    if (m_openOrder.size() == m_openFirst ||
        m_openBlocks[m_openOrder.back()].end == kBlockCapacity) {
        m_openOrder.push_back(NewBlock());
        m_openBounds.push_back(-kNoTotal);
    }
    OpenBlock& block = m_openBlocks[m_openOrder.back()];
    const uint32_t index = item & ~kSeedEntry;
    block.keys[block.end] = m_openF[index];
    block.items[block.end++] = item;
    m_openBounds.back() = std::max(m_openBounds.back(), m_openF[index]);
    if ((item & kSeedEntry) == 0)
        ++block.standing;
    else
        m_seedBlock[index] = m_openOrder.back();
}

void MWPathOpenList::InsertOpenAt(OpenPlace place, uint32_t item)
{
    const float f = m_openF[item & ~kSeedEntry];
    OpenBlock* block = &m_openBlocks[m_openOrder[place.block]];
    // Only nodes reached by a link are inserted here: plain entries, all standing.
    if (place.slot == block->begin && block->begin > 0) {
        block->items[--block->begin] = item;
        block->keys[block->begin] = f;
        m_openBounds[place.block] = std::max(m_openBounds[place.block], f);
        ++block->standing;
        return;
    }
    if (block->end - block->begin == kBlockCapacity) {
        // Full: the second half moves to a new block after it.
        const uint32_t fresh = NewBlock();
        block = &m_openBlocks[m_openOrder[place.block]];
        OpenBlock& second = m_openBlocks[fresh];
        const uint32_t middle = block->begin + kBlockCapacity / 2;
        second.end = block->end - middle;
        std::memcpy(second.items, block->items + middle, second.end * sizeof(uint32_t));
        std::memcpy(second.keys, block->keys + middle, second.end * sizeof(float));

        block->end = middle;
        RecountBlock(m_openOrder[place.block]);
        RecountBlock(fresh);
        m_openOrder.insert(m_openOrder.begin() + static_cast<std::ptrdiff_t>(place.block + 1),
                           fresh);
        m_openBounds.insert(m_openBounds.begin() + static_cast<std::ptrdiff_t>(place.block + 1),
                            m_openBounds[place.block]);
        if (place.slot >= middle) {
            place.block += 1;
            place.slot -= middle;
            block = &second;
        }
    } else if (block->end == kBlockCapacity) {
        // Room only at the front: the entries move down to it.
        const uint32_t shift = block->begin;
        std::memmove(block->items, block->items + shift, (block->end - shift) * sizeof(uint32_t));
        std::memmove(block->keys, block->keys + shift, (block->end - shift) * sizeof(float));
        block->begin = 0;
        block->end -= shift;
        place.slot -= shift;
    }
    std::memmove(block->items + place.slot + 1, block->items + place.slot,
                 (block->end - place.slot) * sizeof(uint32_t));
    std::memmove(block->keys + place.slot + 1, block->keys + place.slot,
                 (block->end - place.slot) * sizeof(float));
    block->items[place.slot] = item;
    block->keys[place.slot] = f;
    ++block->end;
    m_openBounds[place.block] = std::max(m_openBounds[place.block], f);
    ++block->standing;
}

bool MWPathOpenList::FirstStanding(OpenPlace& place)
{
    for (size_t b = m_openFirst; b < m_openOrder.size(); ++b) {
        const OpenBlock& block = m_openBlocks[m_openOrder[b]];
        for (uint32_t i = block.begin; i < block.end; ++i) {
            const uint32_t item = block.items[i];
            if (IsPending(item)) m_seeds.SettlePendingSeed(item & ~kSeedEntry);
            if (IsWithdrawn(item)) continue;
            place = {b, i};
            return true;
        }
    }
    return false;
}

void MWPathOpenList::InsertOpen(uint32_t self, float f)
{
    m_openF[self] = f;
    // A total that is not a number stops the walk only at the node itself (not first).
    const bool number = f == f;
    // The walk passes every entry whose f is smaller; the first entry with f as large or
    // larger takes the node before it, unless it is the node itself past the first entry.
    size_t first = m_openFirst;
    // Blocks whose bounds are all below f are passed at once.
    if (number) first = FirstBoundReaching(m_openBounds.data(), first, m_openBounds.size(), f);
    const size_t count = m_openOrder.size();
    for (size_t b = first; b < count;
         b = number ? FirstBoundReaching(m_openBounds.data(), b + 1, count, f) : b + 1) {
        OpenBlock& block = m_openBlocks[m_openOrder[b]];
        float bound = -kNoTotal;
        for (uint32_t i = block.begin; i < block.end; ++i) {
            // An entry's f only drops while it is listed: one listed below f is passed on the
            // f it was listed with, whatever it is (the node itself is listed at f or above).
            if (number && block.keys[i] < f) {
                bound = std::max(bound, block.keys[i]);
                continue;
            }
            const uint32_t item = block.items[i];
            const uint32_t index = item & ~kSeedEntry;
            if ((item & kSeedEntry) != 0) {
                const uint8_t seed = m_seedState[index];
                if (seed == kSeedWithdrawn) continue;
                if (seed == kSeedPending) {
                    const float key = m_openF[index];
                    if (!(key >= f)) {
                        bound = std::max(bound, key);
                        continue;
                    }
                    // Ending the walk at a seed not yet settled is ending it where the settled
                    // list would, unless the next entry that stands would let the walk go on or
                    // is the node itself: then the seed is settled first.
                    if (!MustSettleBefore(b, i, self, f)) {
                        InsertOpenAt({b, i}, self);
                        return;
                    }
                    m_seeds.SettlePendingSeed(index);
                    if (m_seedState[index] == kSeedWithdrawn) continue;
                    InsertOpenAt({b, i}, self);
                    return;
                }
            }
            const float key = m_openF[index];
            if (index == self) {
                OpenPlace first{};
                FirstStanding(first);
                const bool atFront = first.block == b && first.slot == i;
                if (!atFront) return;
                if (number) {
                    InsertOpenAt({b, i}, self);
                    return;
                }
                continue;
            }
            if (key >= f) {
                InsertOpenAt({b, i}, self);
                return;
            }
            bound = std::max(bound, key);
        }
        // Every entry passed: the block's bound is now as tight as the listed f allow.
        m_openBounds[b] = bound;
    }
    AppendOpen(self);
}

bool MWPathOpenList::MustSettleBefore(size_t block, uint32_t slot, uint32_t self, float f)
{
    // The next entry that stands and is not pending: blocks without one are passed whole.
    for (size_t b = block; b < m_openOrder.size(); ++b) {
        const OpenBlock& here = m_openBlocks[m_openOrder[b]];
        if (b != block && here.standing == 0) continue;
        for (uint32_t i = b == block ? slot + 1 : here.begin; i < here.end; ++i) {
            const uint32_t item = here.items[i];
            if (IsWithdrawn(item) || IsPending(item)) continue;
            const uint32_t index = item & ~kSeedEntry;
            return index == self || !(m_openF[index] >= f);
        }
    }
    return false;
}

uint32_t MWPathOpenList::TakeOpen()
{
    OpenPlace head{};
    if (!FirstStanding(head)) return kNone;
    return TakeAt(head);
}

uint32_t MWPathOpenList::TakeAt(const OpenPlace& head)
{
    OpenBlock& block = m_openBlocks[m_openOrder[head.block]];
    const uint32_t item = block.items[head.slot];
    m_openFirst = head.block;
    block.begin = head.slot + 1;
    --block.standing;
    if (block.begin == block.end) ++m_openFirst;
    return item & ~kSeedEntry;
}
