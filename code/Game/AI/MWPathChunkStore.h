// Values handed out in runs that never move once handed out: blocks of a fixed size, a longer run
// in a block of its own. The path graph's per-node lists are views into such stores, made as the
// graph is read, before the totals are known.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

template <typename T>
class MWPathChunkStore {
public:
    // Room for n values in one run, left for the caller to fill.
    T* Carve(size_t n)
    {
        if (n > m_room) NewBlock(n);
        T* run = m_next;
        m_next += n;
        m_room -= n;
        return run;
    }
    void Clear()
    {
        m_blocks.clear();
        m_next = nullptr;
        m_room = 0;
    }

private:
    [[gnu::noinline]] void NewBlock(size_t n)
    {
        const size_t size = std::max(n, kBlockValues);
        m_blocks.push_back(std::make_unique_for_overwrite<T[]>(size));
        m_next = m_blocks.back().get();
        m_room = size;
    }

    static constexpr size_t kBlockValues = 64 * 1024 / sizeof(T);
    std::vector<std::unique_ptr<T[]>> m_blocks;
    T* m_next = nullptr;
    size_t m_room = 0;
};
