#include "File/VCFile.h"

#include "File/VCArchive.h"
#include "File/VCArchiveStream.h"
#include "RwFile.h"

#include <algorithm>

VCFile::~VCFile()
{
    if (stream) RwClose(stream);
}

void VCFile::Forget()
{
    if (stream) RwClose(stream);
    stream = nullptr;
    archive.reset();
    readFlag = 0;
    inArchive = 0;
    base = 0;
    size = 0;
    position = 0;
}

int32_t VCFile::Open(const std::string& name, uint32_t mode)
{
    // An object opened twice lets go of its earlier file first.
    Forget();
    if (mode == MODE_READ) {
        stream = OpenOnSearchPath(name, "rb");
        if (!stream && OpenArchiveEntry(name) != VCFILE_NO_ERROR) return Fail(VCFILE_NOT_FOUND);
        readFlag = 1;
    } else if (mode == MODE_WRITE || mode == MODE_WRITE_ALT || mode == MODE_APPEND) {
        stream = RwOpen(name.c_str(), mode == MODE_APPEND ? "ab" : "wb");
        if (!stream) return Fail(VCFILE_NOT_FOUND);
        readFlag = 0;
    }
    position = 0;
    if (!inArchive) {
        const int32_t streamSize = stream ? RwSize(stream) : 0;
        size = streamSize > 0 ? static_cast<uint32_t>(streamSize) : 0;
    }
    return Fail(VCFILE_NO_ERROR);
}

int32_t VCFile::OpenArchiveEntry(const std::string& name)
{
    const VCArchiveEntry* entry = FindArchiveEntry(name);
    if (!entry) return Fail(VCFILE_NOT_FOUND);
    archive = entry->stream;
    base = entry->offset;
    size = entry->size;
    position = 0;
    inArchive = 1;
    readFlag = 1;
    return Fail(VCFILE_NO_ERROR);
}

int32_t VCFile::Close()
{
    if (inArchive) return 0; // the shared archive stream stays open; the entry keeps its state
    const int32_t result = RwClose(stream);
    stream = nullptr;
    return result;
}

int32_t VCFile::Serialize(void* buffer, uint32_t n)
{
    if (!stream && !inArchive) return Fail(VCFILE_NOT_OPENED);
    if (inArchive) {
        // Reads stop at the entry's end: never the next entry's bytes.
        const uint32_t wanted = std::min(n, size - std::min(position, size));
        const uint32_t got =
            archive->ReadAt(static_cast<uint64_t>(base) + position, buffer, wanted);
        if (got < n) return Fail(VCFILE_READ_ERROR);
    } else if (n != 0) {
        if (readFlag) {
            const int32_t got = RwRead(buffer, 1, n, stream);
            if (got != static_cast<int32_t>(n)) {
                // Step back over a partial read so that a failed read moves nothing.
                if (got > 0) RwSeek(stream, -got, 1);
                return Fail(VCFILE_READ_ERROR);
            }
        } else if (RwWrite(buffer, 1, n, stream) != static_cast<int32_t>(n)) {
            return Fail(VCFILE_WRITE_ERROR);
        }
    }
    position += n;
    return Fail(VCFILE_NO_ERROR);
}

uint32_t VCFile::Transfer(void* buffer, uint32_t n, int32_t /*direction*/)
{
    if (!stream && !inArchive) {
        Fail(VCFILE_NOT_OPENED);
        return 0;
    }
    uint32_t moved = 0;
    if (inArchive) {
        const uint32_t wanted = std::min(n, size - std::min(position, size));
        moved = archive->ReadAt(static_cast<uint64_t>(base) + position, buffer, wanted);
    } else if (n != 0) {
        const int32_t got = readFlag ? RwRead(buffer, 1, n, stream) : RwWrite(buffer, 1, n, stream);
        moved = got > 0 ? static_cast<uint32_t>(got) : 0;
    }
    position += moved;
    Fail(VCFILE_NO_ERROR);
    return moved;
}

int32_t VCFile::Seek(int32_t offset, int32_t origin)
{
    if (!stream && !inArchive) return Fail(VCFILE_NOT_OPENED);
    if (inArchive) {
        // Within the entry only; the next transfer moves the shared stream there.
        int64_t target;
        switch (origin) {
        case 0: target = offset; break;
        case 1: target = static_cast<int64_t>(position) + offset; break;
        case 2: target = static_cast<int64_t>(size) + offset; break;
        default: return Fail(VCFILE_SEEK_ERROR);
        }
        if (target < 0 || target > static_cast<int64_t>(size)) return Fail(VCFILE_SEEK_ERROR);
        position = static_cast<uint32_t>(target);
        return Fail(VCFILE_NO_ERROR);
    }
    if (RwSeek(stream, offset, origin) != 0) return Fail(VCFILE_SEEK_ERROR);
    position = static_cast<uint32_t>(RwTell(stream));
    return Fail(VCFILE_NO_ERROR);
}

uint32_t VCFile::Tell()
{
    // Reads keep the position exactly; asking the stream would cost a system call per field.
    if (inArchive || readFlag) return position;
    return static_cast<uint32_t>(RwTell(stream));
}

const std::string& VCFile::GetErrorText()
{
    errorText = VCFileErrorText(lastError);
    return errorText;
}
