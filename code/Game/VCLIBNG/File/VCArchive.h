// Archives ("VELARC" .pak files): mounting adds every entry to the global entry table that
// VCFile::Open consults when no loose file is found. The tables are program-wide globals of the
// main thread; CloseAllArchives empties them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class VCArchiveStream;

inline constexpr const char* kArchiveMagic = "VELARC";
inline constexpr uint32_t kArchiveHeaderSize = 16;
inline constexpr uint32_t kArchiveRecordSize = 88;
inline constexpr uint32_t kArchiveNameSize = 80;
inline constexpr const char* kArchiveEntryMissingWarning =
    "Warning, unable to find a file entry while closing an archive";

// One entry of the global entry table: where an entry's bytes lie and the stream to read them.
struct VCArchiveEntry {
    std::string archiveName;
    std::shared_ptr<VCArchiveStream> stream;
    uint32_t offset = 0;
    uint32_t size = 0;
};

// 0, or VCFILE_NOT_FOUND, VCFILE_NOT_AN_ARCHIVE, VCFILE_INCOHERENT_ARCHIVE, VCFILE_NO_MEMORY.
// The name is opened as given, without search paths. Mounting a name already mounted does
// nothing and answers 0.
int32_t MountArchive(const std::string& name);

// Unmounts every archive and removes their entries; always 0.
int32_t CloseAllArchives();

// The entry of that exact name (bytes compared as stored), or null.
const VCArchiveEntry* FindArchiveEntry(const std::string& name);
