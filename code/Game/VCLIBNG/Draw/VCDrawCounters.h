// Running totals of the transfers and target switches the draw manager causes, so that
// callers and tests can see that pixels move lazily. Owned by VCDrawManager.
#pragma once

#include <cstdint>

struct VCDrawCounters {
    std::uint64_t uploads = 0;     // whole-surface pixel store -> texture transfers
    std::uint64_t readBacks = 0;   // whole-surface texture -> pixel store transfers
    std::uint64_t targetBinds = 0; // render-target binds that switched the framebuffer
    std::uint64_t memoryBlits = 0; // blits drawn between pixel stores, without the GPU
};
