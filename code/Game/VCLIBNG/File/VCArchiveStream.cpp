/*
 * Serves reads at given offsets from one stream shared by several readers, remembering where it
 * stands to avoid needless seeks.
 */
#include "VCLIBNG/File/VCArchiveStream.h"

#include "Platform/RwFile.h"

#include <cstdint>
#include <limits>

VCArchiveStream::~VCArchiveStream() { RwClose(m_stream); }

uint32_t VCArchiveStream::ReadAt(uint64_t offset, void* buffer, uint32_t n)
{
    if (n == 0) return 0;
    // The stream layer's positions are signed 32-bit: anything beyond is unreachable data.
    if (offset > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return 0;
    if (!m_positionKnown || m_streamPosition != offset) {
        if (RwSeek(m_stream, static_cast<int32_t>(offset), 0) != 0) {
            m_positionKnown = false;
            return 0;
        }
    }
    const int32_t got = RwRead(buffer, 1, n, m_stream);
    if (got < 0) {
        m_positionKnown = false;
        return 0;
    }
    // A short read still leaves a known position: 40 bytes got at offset 100 put the stream at
    // 140.
    m_streamPosition = offset + static_cast<uint32_t>(got);
    m_positionKnown = true;
    return static_cast<uint32_t>(got);
}
