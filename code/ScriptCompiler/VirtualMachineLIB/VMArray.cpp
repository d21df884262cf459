/*
 * Holds a byte buffer whose size may be below its capacity, so that repeated resizing and
 * appending reuse memory. Resize and Append may move the buffer, which makes addresses taken
 * earlier with At invalid. Serialize transfers the size and the bytes through a VCFile in either
 * direction.
 */
#include "ScriptCompiler/VirtualMachineLIB/VMArray.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "VCLIBNG/File/VCFile.h"

void VMArray::Resize(int32_t n, bool keep)
{
    if (n <= 0) {
        m_data.reset();
        m_size = m_capacity = 0;
        return;
    }
    if (n <= m_capacity) {
        // Reuse the buffer: clear what is not kept.
        const int32_t kept = keep ? std::min(n, m_size) : 0;
        // With size 12, capacity 16 and keep set, Resize(16) keeps bytes 0 to 11 and zeroes 12 to
        // 15.
        std::memset(m_data.get() + kept, 0, n - kept);
        m_size = n;
        return;
    }
    std::unique_ptr<uint8_t[]> fresh(new uint8_t[n]());
    if (keep && m_size > 0) std::memcpy(fresh.get(), m_data.get(), std::min(n, m_size));
    m_data = std::move(fresh);
    m_size = m_capacity = n;
}

bool VMArray::CopyIn(int32_t offset, const void* source, int32_t n)
{
    // Summed in 64 bits, so a large offset cannot overflow and pass the test.
    if (offset < 0 || n < 0 || int64_t(offset) + n > m_size) return false;
    if (n > 0) std::memcpy(m_data.get() + offset, source, n);
    return true;
}

void VMArray::Append(const void* source, int32_t n)
{
    if (n <= 0) return;
    const int32_t at = m_size;
    if (at + n > m_capacity) {
        // At least doubling keeps a run of 4-byte appends cheap: a full 24-byte block grows to 48.
        const int32_t grown = std::max(at + n, m_capacity * 2);
        std::unique_ptr<uint8_t[]> fresh(new uint8_t[grown]());
        if (at > 0) std::memcpy(fresh.get(), m_data.get(), at);
        m_data = std::move(fresh);
        m_capacity = grown;
    }
    std::memcpy(m_data.get() + at, source, n);
    m_size = at + n;
}

void VMArray::Swap(VMArray& other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
}

bool VMArray::Serialize(VCFile& file)
{
    int32_t stored = m_size;
    if (file.Serialize(&stored, 4) != 0) return false;
    // A save ends here, since stored was copied from m_size.
    if (stored == m_size) return m_size == 0 || file.Serialize(m_data.get(), m_size) == 0;
    // Only a load can disagree: take what fits, read past the rest in small steps so that a
    // hostile size costs no allocation, and keep the block's own size.
    if (stored < 0) return false;
    const int32_t fits = std::min(stored, m_size);
    if (fits > 0 && file.Serialize(m_data.get(), fits) != 0) return false;
    uint8_t scratch[256];
    for (int32_t left = stored - fits; left > 0;) {
        const int32_t step = std::min<int32_t>(left, sizeof scratch);
        if (file.Serialize(scratch, step) != 0) return false;
        left -= step;
    }
    // The file now stands behind the stored block, so the next read is in step.
    return false;
}
