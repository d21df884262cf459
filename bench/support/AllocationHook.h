// The benchmarks' allocation hook: the program's operator new counts the allocations made while
// the hook is armed. Included by exactly one source of a benchmark program, which then owns the
// replacements.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace allocationhook {

// Allocations counted while armed.
inline bool gArmed = false;
inline size_t gCount = 0;

// The hook must see an allocation, or a zero it reports would mean nothing.
inline bool SeesAllocations()
{
    gArmed = true;
    const auto probe = std::make_unique<std::vector<int>>(100);
    gArmed = false;
    const bool seen = gCount != 0 && probe != nullptr;
    gCount = 0;
    return seen;
}

} // namespace allocationhook

// Out of line: inlined, GCC would pair their malloc and free with the call sites' new and delete.
__attribute__((noinline)) void* operator new(size_t size)
{
    if (allocationhook::gArmed) ++allocationhook::gCount;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](size_t size) { return operator new(size); }
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, size_t) noexcept { std::free(p); }
