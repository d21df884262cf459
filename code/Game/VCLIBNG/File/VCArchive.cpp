/*
 * Reads archive directories into memory and publishes their records in one table searched by entry
 * name. A second table remembers which names each mounted archive listed, so that closing can take
 * them out again. MountArchive touches the tables only after the whole directory has been read and
 * parsed, so a refused archive leaves no entries behind. The mount record and the entries share
 * ownership of the stream, which therefore outlives the tables while a reader still holds it.
 */
#include "VCLIBNG/File/VCArchive.h"

#include "Platform/RwFile.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCArchiveStream.h"
#include "VCLIBNG/File/VCFileError.h"

#include <cstring>
#include <map>
#include <new>
#include <vector>

namespace {

const char* const kArchiveSource = "..\\code\\Game\\VCLIBNG\\VCFile";
constexpr char kArchiveRefused[] = "MountArchive: Refused archive %s: %s.\n";

struct DirectoryRecord {
    std::string name;
    uint32_t offset;
    uint32_t size;
};

struct MountedArchive {
    std::shared_ptr<VCArchiveStream> stream;
    uint32_t count;
    std::vector<DirectoryRecord> directory;
};

std::map<std::string, VCArchiveEntry>& EntryTable()
{
    static std::map<std::string, VCArchiveEntry> table;
    return table;
}

std::map<std::string, MountedArchive>& MountedTable()
{
    static std::map<std::string, MountedArchive> table;
    return table;
}

// Assembles a little-endian value byte by byte, so neither host byte order nor alignment matters:
// 10 01 00 00 in hex gives 272.
uint32_t ReadU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Closes the raw stream itself, so it may be used only before a VCArchiveStream owns that stream;
// afterwards it would be closed twice.
int32_t Refuse(RwFile* stream, const std::string& name, int32_t code)
{
    RwClose(stream);
    ReportMessage(0, kArchiveSource, __LINE__, kArchiveRefused, name.c_str(),
                  VCFileErrorText(code));
    return code;
}

} // namespace

int32_t MountArchive(const std::string& name)
{
    if (MountedTable().count(name) != 0) return VCFileNoError;

    RwFile* stream = RwOpen(name.c_str(), "rb");
    if (!stream) return VCFileNotFound;

    unsigned char header[kArchiveHeaderSize];
    if (RwRead(header, sizeof header, 1, stream) != 1)
        return Refuse(stream, name, VCFileNotAnArchive);
    // The magic is compared as a zero-terminated text: "VELARC" and its zero byte.
    if (std::memcmp(header, kArchiveMagic, std::strlen(kArchiveMagic) + 1) != 0)
        return Refuse(stream, name, VCFileNotAnArchive);

    // The directory must fit in the file: a hostile count is refused before any allocation.
    const uint32_t count = ReadU32(header + 12);
    const int32_t fileSize = RwSize(stream);
    // The product is formed in 64 bits because a large count would wrap in 32. A count of 3 needs
    // 264 bytes, so the file must have at least 280 with its header.
    const uint64_t directoryBytes = static_cast<uint64_t>(count) * kArchiveRecordSize;
    if (fileSize < 0 || directoryBytes > static_cast<uint64_t>(fileSize) - kArchiveHeaderSize)
        return Refuse(stream, name, VCFileIncoherentArchive);

    std::vector<unsigned char> raw;
    std::vector<DirectoryRecord> directory;
    try {
        raw.resize(directoryBytes);
        directory.reserve(count);
    } catch (const std::bad_alloc&) {
        return Refuse(stream, name, VCFileNoMemory);
    }
    if (count != 0 &&
        RwRead(raw.data(), kArchiveRecordSize, count, stream) != static_cast<int32_t>(count))
        return Refuse(stream, name, VCFileIncoherentArchive);

    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* record = raw.data() + static_cast<size_t>(i) * kArchiveRecordSize;
        // A name that fills all 80 bytes without a zero byte is taken as those 80 bytes.
        const char* text = reinterpret_cast<const char*>(record);
        // Each 88-byte record is the 80-byte name, then the offset, then the size.
        directory.push_back({std::string(text, strnlen(text, kArchiveNameSize)),
                             ReadU32(record + kArchiveNameSize),
                             ReadU32(record + kArchiveNameSize + 4)});
    }

    // From here on the shared object closes the stream.
    auto shared = std::make_shared<VCArchiveStream>(stream);
    auto& entries = EntryTable();
    // try_emplace keeps an existing entry, so when two archives list the same name, the one
    // mounted first keeps serving it.
    for (const DirectoryRecord& record : directory)
        entries.try_emplace(record.name, VCArchiveEntry{name, shared, record.offset, record.size});
    // The directory is moved away only now, since the loop above still reads it.
    MountedTable().emplace(name, MountedArchive{shared, count, std::move(directory)});
    return VCFileNoError;
}

int32_t CloseAllArchives()
{
    auto& mounted = MountedTable();
    auto& entries = EntryTable();
    while (!mounted.empty()) {
        auto first = mounted.begin();
        for (const DirectoryRecord& record : first->second.directory) {
            // A name listed twice, in one archive or in two, has a single table entry, so its
            // second removal finds nothing and reports the warning.
            if (entries.erase(record.name) == 0)
                ReportMessage(0, kArchiveSource, __LINE__, kArchiveEntryMissingWarning);
        }
        // Readers still holding an entry keep the stream open until they let go.
        mounted.erase(first);
    }
    return VCFileNoError;
}

// The pointer stays good while further archives are mounted, since map nodes do not move, but
// CloseAllArchives destroys what it points to.
const VCArchiveEntry* FindArchiveEntry(const std::string& name)
{
    auto& entries = EntryTable();
    const auto found = entries.find(name);
    return found == entries.end() ? nullptr : &found->second;
}
