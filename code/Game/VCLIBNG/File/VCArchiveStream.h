// VCArchiveStream: the one open stream of a mounted archive, shared by the mount record and by
// every VCFile reading one of its entries. The last holder to let go closes the stream, so a
// reader that outlives CloseAllArchives never touches a closed stream.
#pragma once

#include <cstdint>

struct RwFile;

class VCArchiveStream {
public:
    explicit VCArchiveStream(RwFile* stream) : m_stream(stream) {}
    ~VCArchiveStream();

    VCArchiveStream(const VCArchiveStream&) = delete;
    VCArchiveStream& operator=(const VCArchiveStream&) = delete;

    // Reads up to n bytes at the absolute archive offset; returns the bytes read (0 on any
    // failure). Seeks only when another reader left the stream elsewhere.
    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t n);

    RwFile* Handle() const { return m_stream; }

private:
    RwFile* m_stream;
    // Where the stream stands after our last operation; unknown after a failure.
    uint64_t m_streamPosition = 0;
    bool m_positionKnown = false;
};
