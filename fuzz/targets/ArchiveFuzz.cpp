// Fuzz target: archives and their entries. The input is mounted as an archive; the entries its
// directory names are then opened and read, sought and read again through VCFile.
#include "FuzzScratch.h"

#include "VCLIBNG/File/VCArchive.h"
#include "VCLIBNG/File/VCFile.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void ReadEntry(const std::string& name)
{
    VCFile file;
    if (file.Open(name, VCFile::ModeRead) != 0) return;
    uint8_t buffer[64];
    while (file.Serialize(buffer, 7) == 0) {}
    file.Seek(-3, 2);
    file.Transfer(buffer, sizeof buffer, 0);
    file.Seek(1, 0);
    file.Transfer(buffer, sizeof buffer, 0);
    file.Seek(INT32_MAX, 0);
    file.Tell();
    file.Close();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("input.pak", data, size)) return 0;
    if (MountArchive(FuzzScratch::Path("input.pak")) == 0) {
        // The names as the directory holds them, for the first entries.
        for (uint32_t i = 0; i < 8; ++i) {
            const size_t at = kArchiveHeaderSize + size_t(i) * kArchiveRecordSize;
            if (at + kArchiveRecordSize > size) break;
            const char* name = reinterpret_cast<const char*>(data + at);
            ReadEntry(std::string(name, strnlen(name, kArchiveNameSize)));
        }
    }
    CloseAllArchives();
    return 0;
}
