/*
 * Stores the frames of a sprite row, either as a view into a shared block or as an array of its
 * own, and computes the row's average step. A capacity of 0 marks a view or an empty row, and such
 * memory is not freed here. Writes go through Own, which turns a view into a private copy first.
 */
#include "Elements/MWSpriteRow.h"

#include <algorithm>
#include <utility>

MWSpriteFrames& MWSpriteFrames::operator=(const MWSpriteFrames& other)
{
    // The copy is made before the old frames are let go, so a failed allocation leaves this row
    // unchanged.
    if (this != &other) {
        MWSpriteFrames copy(other);
        *this = std::move(copy);
    }
    return *this;
}

MWSpriteFrames& MWSpriteFrames::operator=(MWSpriteFrames&& other) noexcept
{
    // Without this test, moving a row onto itself would release the frames before taking them.
    if (this != &other) {
        Release();
        Take(other);
    }
    return *this;
}

void MWSpriteFrames::PushBack(const MWSpriteFrame& frame)
{
    // The frame may be one of these: keep it before the frames move.
    const MWSpriteFrame kept = frame;
    Own();
    // Own must come first, as a view has capacity 0. An empty row grows to 4; a view of 5 becomes
    // 5 owned frames, then grows to 10.
    if (m_size == m_capacity) Reserve(std::max<size_t>(4, 2 * static_cast<size_t>(m_capacity)));
    m_data[m_size++] = kept;
}

void MWSpriteFrames::Resize(size_t count)
{
    Own();
    if (count > m_capacity) Reserve(count);
    // Also resets old frames left behind by an earlier shrink. When shrinking, the range is empty.
    std::fill(m_data + m_size, m_data + std::max<size_t>(count, m_size), MWSpriteFrame());
    m_size = static_cast<uint32_t>(count);
}

void MWSpriteFrames::Clear()
{
    // A view is dropped, while an array of its own is kept for reuse.
    if (m_capacity == 0) m_data = nullptr;
    m_size = 0;
}

MWSpriteFrame* MWSpriteFrames::Own()
{
    if (m_capacity == 0 && m_data != nullptr) {
        const MWSpriteFrame* block = m_data;
        const uint32_t count = m_size;
        m_data = nullptr;
        m_size = 0;
        CopyFrom(block, count);
    }
    return m_data;
}

void MWSpriteFrames::Reserve(size_t capacity)
{
    auto* grown = new MWSpriteFrame[capacity];
    std::copy(m_data, m_data + m_size, grown);
    if (m_capacity != 0) delete[] m_data;
    m_data = grown;
    m_capacity = static_cast<uint32_t>(capacity);
}

void MWSpriteFrames::CopyFrom(const MWSpriteFrame* frames, size_t count)
{
    // Frees nothing, so the row must own nothing when this is called.
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    if (count == 0) return;
    Reserve(count);
    std::copy(frames, frames + count, m_data);
    m_size = static_cast<uint32_t>(count);
}

void MWSpriteFrames::Take(MWSpriteFrames& other)
{
    m_data = other.m_data;
    m_size = other.m_size;
    m_capacity = other.m_capacity;
    // The source must forget the array, or both destructors would delete it.
    other.m_data = nullptr;
    other.m_size = 0;
    other.m_capacity = 0;
}

void MWSpriteFrames::Release()
{
    if (m_capacity != 0) delete[] m_data;
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}

void MWSpriteRow::ComputeStepLength()
{
    uint32_t steps = 0;
    uint32_t ticks = 0;
    // The const view matters: the plain begin() would copy a shared block. Steps 4 and 2 with
    // durations 3 and 0 give 6 / 4 = 1.5.
    for (const MWSpriteFrame& frame : std::as_const(frames)) {
        steps += frame.step;
        ticks += frame.duration == 0 ? 1u : frame.duration;
    }
    stepLength = ticks == 0 ? 0.0f : static_cast<float>(steps) / static_cast<float>(ticks);
}
