// VCFile: the one file object of the system. Every loose file and archive entry is read or
// written through it; Serialize moves bytes in the direction the file was opened, so each
// persistent class has one routine for saving and loading. Callers own one object per file.
#pragma once

#include "VCLIBNG/File/VCFileError.h"
#include "VCLIBNG/File/VCSearchPath.h"

#include <cstdint>
#include <memory>
#include <string>

struct RwFile;
class VCArchiveStream;

class VCFile {
public:
    enum Mode : uint32_t {
        ModeRead = 1,
        ModeWrite = 2,
        ModeAppend = 4,
        ModeWriteAlt = 8,
    };

    VCFile() = default;
    ~VCFile();
    VCFile(const VCFile&) = delete;
    VCFile& operator=(const VCFile&) = delete;

    // Read: a loose file under the search paths, else an archive entry. Write and append: the
    // name as given. Any other mode opens nothing and answers 0. 0 or VCFILE_NOT_FOUND.
    int32_t Open(const std::string& name, uint32_t mode);
    int32_t OpenArchiveEntry(const std::string& name);
    int32_t Close();

    // Moves exactly n bytes: 0, VCFILE_NOT_OPENED, VCFILE_READ_ERROR or VCFILE_WRITE_ERROR.
    // A failed transfer leaves the position where it was.
    int32_t Serialize(void* buffer, uint32_t n);
    // Moves up to n bytes and answers how many moved; a short count is no error.
    uint32_t Transfer(void* buffer, uint32_t n, int32_t direction);
    // 0, VCFILE_NOT_OPENED or VCFILE_SEEK_ERROR. Origin 0 start, 1 current, 2 end.
    int32_t Seek(int32_t offset, int32_t origin);
    uint32_t Tell();

    const std::string& GetErrorText();

    int32_t GetLastError() const { return m_lastError; }
    uint32_t GetSize() const { return m_size; }
    // Bytes between the position and the end: what a reader may still ask for before it
    // allocates room for a count it has read.
    uint32_t GetBytesLeft()
    {
        const uint32_t at = Tell();
        return at < m_size ? m_size - at : 0;
    }
    bool IsReading() const { return m_readFlag != 0; }
    bool IsArchiveEntry() const { return m_inArchive != 0; }
    bool IsOpen() const { return m_stream != nullptr || m_inArchive != 0; }

    // Free for readers of versioned blocks: they read a block's version here and compare it.
    uint32_t version = 0;

private:
    void Forget();
    int32_t Fail(int32_t code) { return m_lastError = code; }

    RwFile* m_stream = nullptr;
    uint8_t m_readFlag = 0;
    uint32_t m_size = 0;
    uint32_t m_position = 0;
    int32_t m_lastError = VCFileNoError;
    std::string m_errorText;
    uint8_t m_inArchive = 0;
    uint32_t m_base = 0;
    // Keeps the archive's shared stream alive while this entry reads it.
    std::shared_ptr<VCArchiveStream> m_archive;
};
