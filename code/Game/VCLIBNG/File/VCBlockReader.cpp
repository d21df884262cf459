#include "VCLIBNG/File/VCBlockReader.h"

#include <algorithm>
#include <cstring>

#include "VCLIBNG/File/VCFile.h"

VCBlockReader::VCBlockReader(VCFile& file) : m_file(file), m_fileLeft(file.GetBytesLeft()) {}

VCBlockReader::~VCBlockReader() { Finish(); }

bool VCBlockReader::Fill(uint32_t n)
{
    if (m_end - m_at >= n) return true;
    if (n > Left()) return false;
    const size_t kept = m_end - m_at;
    // A block, or what the file holds when that is less; a record longer than a block gets a
    // buffer of its size. Never more than the file holds.
    const size_t room = std::max<size_t>(n, std::min<size_t>(kBlockBytes, Left()));
    if (m_capacity < room) {
        auto grown = std::make_unique_for_overwrite<uint8_t[]>(room);
        if (kept != 0) std::memcpy(grown.get(), m_buffer.get() + m_at, kept);
        m_buffer = std::move(grown);
        m_capacity = room;
    } else if (kept != 0 && m_at != 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_at, kept);
    }
    m_at = 0;
    m_end = kept;
    const uint32_t wanted = static_cast<uint32_t>(std::min<size_t>(m_capacity - kept, m_fileLeft));
    if (m_file.Serialize(m_buffer.get() + kept, wanted) != VCFileNoError) {
        // The file is left where it was; what is in hand stays good.
        m_fileLeft = 0;
        return false;
    }
    m_fileLeft -= wanted;
    m_end += wanted;
    return true;
}

uint8_t* VCBlockReader::Take(uint32_t n)
{
    if (!Fill(n)) return nullptr;
    if (n == 0) return &m_none;
    uint8_t* taken = m_buffer.get() + m_at;
    m_at += n;
    return taken;
}

bool VCBlockReader::Skip(uint32_t n)
{
    if (n > Left()) return false;
    if (m_end - m_at >= n) {
        m_at += n;
        return true;
    }
    // Past the block in hand: the file seeks over the rest.
    const uint32_t beyond = n - static_cast<uint32_t>(m_end - m_at);
    if (m_file.Seek(static_cast<int32_t>(beyond), 1) != VCFileNoError) return false;
    m_fileLeft -= beyond;
    m_at = m_end = 0;
    return true;
}

bool VCBlockReader::Unread(uint32_t n)
{
    if (n > m_at) return false;
    m_at -= n;
    return true;
}

bool VCBlockReader::Finish()
{
    if (m_finished) return true;
    m_finished = true;
    const uint32_t ahead = static_cast<uint32_t>(m_end - m_at);
    m_at = m_end = 0;
    m_fileLeft = 0;
    return ahead == 0 || m_file.Seek(-static_cast<int32_t>(ahead), 1) == VCFileNoError;
}
