// Reads an opened file in large blocks for a reader that takes many small records: each record
// then costs a copy instead of a trip through the file layers. What the reader has not taken
// when it finishes is handed back: the file stands just after the last byte taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class VCFile;

class VCBlockReader {
public:
    static constexpr uint32_t kBlockBytes = 0x8000;

    explicit VCBlockReader(VCFile& file);
    ~VCBlockReader();
    VCBlockReader(const VCBlockReader&) = delete;
    VCBlockReader& operator=(const VCBlockReader&) = delete;

    // The next n bytes, writable until the next call; null (nothing taken) when fewer are left
    // or the file fails.
    uint8_t* Take(uint32_t n);
    // Passes over n bytes; false (nothing passed) when fewer are left or the file fails.
    bool Skip(uint32_t n);
    // Gives back the last n bytes taken, at most the block in hand; false when they are gone.
    bool Unread(uint32_t n);
    // Bytes between what was taken and the file's end.
    uint32_t Left() const { return m_fileLeft + static_cast<uint32_t>(m_end - m_at); }
    // Hands the bytes read ahead back to the file; false when it cannot seek back.
    bool Finish();

private:
    bool Fill(uint32_t n);

    VCFile& m_file;
    uint32_t m_fileLeft = 0;
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_capacity = 0;
    size_t m_at = 0;
    size_t m_end = 0;
    bool m_finished = false;
    // Where an empty take points.
    uint8_t m_none = 0;
};
