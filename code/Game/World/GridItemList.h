// One compact list of the level geometry database: a 16-bit count and an array of exactly that
// many object pointers (no array when empty). Built once when the grid compacts its build lists;
// the layer or cell that holds it owns the array, never the objects.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

template <typename T>
class GridItemList {
public:
    uint16_t count = 0;
    std::unique_ptr<T*[]> items;

    T* Get(uint16_t index) const { return index < count ? items[index] : nullptr; }
    T* const* begin() const { return items.get(); }
    T* const* end() const { return items.get() + count; }

    // Copies a build list; the grid refuses any build list longer than 65,535 entries, so the
    // count always fits.
    void CopyFrom(const std::vector<T*>& source)
    {
        count = static_cast<uint16_t>(source.size());
        items.reset();
        if (count == 0) return;
        items = std::make_unique<T*[]>(count);
        for (uint16_t i = 0; i < count; ++i) items[i] = source[i];
    }
};
