// A growable byte block: the object variable area, the frame areas, parameter blocks and the
// globals block of the script machine. Owned by the machine, frame or call stack that holds it.
#pragma once

#include <cstdint>
#include <memory>

class VCFile;

class VMArray {
public:
    VMArray() = default;
    VMArray(const VMArray&) = delete;
    VMArray& operator=(const VMArray&) = delete;
    VMArray(VMArray&& other) noexcept { Swap(other); }
    VMArray& operator=(VMArray&& other) noexcept
    {
        VMArray moved(std::move(other));
        Swap(moved);
        return *this;
    }

    // data + offset, unchecked: callers check offsets against Size() first.
    uint8_t* At(int32_t offset) { return m_data.get() + offset; }
    const uint8_t* At(int32_t offset) const { return m_data.get() + offset; }
    int32_t Size() const { return m_size; }

    // n <= 0 empties the block. Otherwise the block holds n bytes: with keep the first
    // min(n, old size) are kept; every other byte is zero, so nothing reads stale memory.
    void Resize(int32_t n, bool keep);
    // Copies n bytes in at offset; false (and nothing copied) when they do not fit.
    bool CopyIn(int32_t offset, const void* source, int32_t n);
    // Grows the block by n bytes copied from source.
    void Append(const void* source, int32_t n);
    void Swap(VMArray& other) noexcept;

    // The size as 4 bytes, then the bytes. On load the stored size must equal the block's
    // size: a different one is read past without overrunning the block (the bytes that fit
    // are taken) and answers false, as does any transfer failure.
    bool Serialize(VCFile& file);

private:
    std::unique_ptr<uint8_t[]> m_data;
    int32_t m_size = 0;
    int32_t m_capacity = 0;
};
