/*
 * Offers one interface for reading, writing and seeking over two kinds of backing: a stream of the
 * object's own, or a byte range inside an archive stream shared with other readers. Open chooses
 * the backing, and m_inArchive then selects the branch in the later calls. For an archive entry,
 * m_position counts from the entry's start and the shared stream is moved only when bytes are
 * read, so several readers can interleave without losing their places.
 */
#include "VCLIBNG/File/VCFile.h"

#include "Platform/RwFile.h"
#include "VCLIBNG/File/VCArchive.h"
#include "VCLIBNG/File/VCArchiveStream.h"

#include <algorithm>

VCFile::~VCFile()
{
    if (m_stream) RwClose(m_stream);
}

void VCFile::Forget()
{
    // The pointer is cleared after closing so that the destructor does not close the stream again.
    if (m_stream) RwClose(m_stream);
    m_stream = nullptr;
    m_archive.reset();
    m_readFlag = 0;
    m_inArchive = 0;
    m_base = 0;
    m_size = 0;
    m_position = 0;
}

int32_t VCFile::Open(const std::string& name, uint32_t mode)
{
    // An object opened twice lets go of its earlier file first.
    Forget();
    if (mode == ModeRead) {
        m_stream = OpenOnSearchPath(name, "rb");
        // A loose file wins over an archive entry of the same name, because the entry table is
        // asked only when the search path yields nothing.
        if (!m_stream && OpenArchiveEntry(name) != VCFileNoError) return Fail(VCFileNotFound);
        m_readFlag = 1;
    } else if (mode == ModeWrite || mode == ModeWriteAlt || mode == ModeAppend) {
        m_stream = RwOpen(name.c_str(), mode == ModeAppend ? "ab" : "wb");
        if (!m_stream) return Fail(VCFileNotFound);
        m_readFlag = 0;
    }
    m_position = 0;
    // An archive entry already took its size from the table and has no stream of its own to
    // measure.
    if (!m_inArchive) {
        const int32_t streamSize = m_stream ? RwSize(m_stream) : 0;
        m_size = streamSize > 0 ? static_cast<uint32_t>(streamSize) : 0;
    }
    return Fail(VCFileNoError);
}

int32_t VCFile::OpenArchiveEntry(const std::string& name)
{
    const VCArchiveEntry* entry = FindArchiveEntry(name);
    if (!entry) return Fail(VCFileNotFound);
    // Sharing ownership keeps the entry readable even after CloseAllArchives has emptied the
    // tables.
    m_archive = entry->stream;
    m_base = entry->offset;
    m_size = entry->size;
    m_position = 0;
    m_inArchive = 1;
    m_readFlag = 1;
    return Fail(VCFileNoError);
}

int32_t VCFile::Close()
{
    if (m_inArchive) return 0; // the shared archive stream stays open; the entry keeps its state
    const int32_t result = RwClose(m_stream);
    m_stream = nullptr;
    return result;
}

int32_t VCFile::Serialize(void* buffer, uint32_t n)
{
    if (!m_stream && !m_inArchive) return Fail(VCFileNotOpened);
    if (m_inArchive) {
        // Reads stop at the entry's end: never the next entry's bytes.
        const uint32_t wanted = std::min(n, m_size - std::min(m_position, m_size));
        const uint32_t got =
            m_archive->ReadAt(static_cast<uint64_t>(m_base) + m_position, buffer, wanted);
        // A short read leaves the position alone here: at position 90 of a 100-byte entry, asking
        // for 20 reads 10, fails, and Tell still answers 90.
        if (got < n) return Fail(VCFileReadError);
    } else if (n != 0) {
        if (m_readFlag) {
            // A short read fails; the stream has moved on over what it did read, and Tell
            // shows that.
            const int32_t got = RwRead(buffer, 1, n, m_stream);
            if (got != static_cast<int32_t>(n)) {
                if (got > 0) m_position += static_cast<uint32_t>(got);
                return Fail(VCFileReadError);
            }
        } else if (RwWrite(buffer, 1, n, m_stream) != static_cast<int32_t>(n)) {
            return Fail(VCFileWriteError);
        }
    }
    m_position += n;
    return Fail(VCFileNoError);
}

// Unlike Serialize, a short transfer is no error: the position advances by what was moved and the
// caller must compare the count. The open mode, not the direction argument, decides between
// reading and writing.
uint32_t VCFile::Transfer(void* buffer, uint32_t n, int32_t /*direction*/)
{
    if (!m_stream && !m_inArchive) {
        Fail(VCFileNotOpened);
        return 0;
    }
    uint32_t moved = 0;
    if (m_inArchive) {
        // The inner min keeps the subtraction from wrapping should the position lie past the size.
        const uint32_t wanted = std::min(n, m_size - std::min(m_position, m_size));
        moved = m_archive->ReadAt(static_cast<uint64_t>(m_base) + m_position, buffer, wanted);
    } else if (n != 0) {
        const int32_t got =
            m_readFlag ? RwRead(buffer, 1, n, m_stream) : RwWrite(buffer, 1, n, m_stream);
        moved = got > 0 ? static_cast<uint32_t>(got) : 0;
    }
    m_position += moved;
    Fail(VCFileNoError);
    return moved;
}

int32_t VCFile::Seek(int32_t offset, int32_t origin)
{
    if (!m_stream && !m_inArchive) return Fail(VCFileNotOpened);
    if (m_inArchive) {
        // Within the entry only; the next transfer moves the shared stream there.
        int64_t target;
        switch (origin) {
        case 0: target = offset; break;
        case 1: target = static_cast<int64_t>(m_position) + offset; break;
        case 2: target = static_cast<int64_t>(m_size) + offset; break;
        default: return Fail(VCFileSeekError);
        }
        // The end itself is a valid target: in a 100-byte entry, origin 2 accepts offsets from
        // -100 to 0. The 64-bit sum cannot overflow.
        if (target < 0 || target > static_cast<int64_t>(m_size)) return Fail(VCFileSeekError);
        m_position = static_cast<uint32_t>(target);
        return Fail(VCFileNoError);
    }
    if (RwSeek(m_stream, offset, origin) != 0) return Fail(VCFileSeekError);
    // The stream is asked because it resolved the origin itself.
    m_position = static_cast<uint32_t>(RwTell(m_stream));
    return Fail(VCFileNoError);
}

uint32_t VCFile::Tell()
{
    // Reads keep the position exactly; asking the stream would cost a system call per field.
    if (m_inArchive || m_readFlag) return m_position;
    // Writers ask the stream, since m_position starts at 0 even when appending.
    return static_cast<uint32_t>(RwTell(m_stream));
}

const std::string& VCFile::GetErrorText()
{
    // The text lives in the object, so the next call overwrites what an earlier reference shows.
    m_errorText = VCFileErrorText(m_lastError);
    return m_errorText;
}
