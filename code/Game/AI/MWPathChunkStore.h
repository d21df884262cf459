// Values handed out in runs that never move once handed out: blocks of a fixed size, a longer run
// in a block of its own. The path graph's nodes and per-node lists are views into such stores,
// made as the graph is read, before the totals are known.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

template <typename T>
class MWPathChunkStore {
    // Blocks are freed without running destructors.
    static_assert(std::is_trivially_destructible_v<T>);

public:
    // Room for n values in one run, not yet made: the caller makes each value in its place
    // (std::construct_at, or assigning a plain value) before anything reads it.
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
        // Bytes, so that nothing is written before the values are made.
        m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size * sizeof(T)));
        m_next = reinterpret_cast<T*>(m_blocks.back().get());
        m_room = size;
    }

    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    static constexpr size_t kBlockValues = 64 * 1024 / sizeof(T);
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    T* m_next = nullptr;
    size_t m_room = 0;
};
