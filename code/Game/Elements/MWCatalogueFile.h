// The load shared by the weapon and the character catalogue: both files are a version, a
// count and fixed-size records, read through VCFile from the configuration folder.
#pragma once

#include <cstdint>
#include <string>

#include "Common/GameSettings.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/File/VCFile.h"

namespace MWCatalogueFile {

inline constexpr const char* kVersionFailed =
    "Version Check Failed on %s (file version %u, expected version %u).";
inline constexpr const char* kTransferFailed = "Serialize failed reason is %s";

struct Texts {
    const char* source;
    const char* fileName;
    const char* missing;
    const char* what;
};

// Reads the version and count, then every record through readRecord (a record cut short ends
// the load), handing each new item to added. The caller emptied the list before; on false it
// empties it again.
template <typename T, typename ReadRecord, typename Added>
bool Load(CursorList<T*>& list, const Texts& texts, uint16_t expectedVersion, uint32_t recordBytes,
          ReadRecord readRecord, Added added)
{
    VCFile file;
    const std::string path = GameSettings::Current().configurationFolder + "\\" + texts.fileName;
    if (file.Open(path, VCFile::ModeRead) != VCFileNoError)
        ReportMessage(1, texts.source, __LINE__, "%s", texts.missing);

    uint16_t version = 0;
    if (file.Serialize(&version, sizeof version) != VCFileNoError) {
        ReportMessage(0, texts.source, __LINE__, kTransferFailed, file.GetErrorText().c_str());
        return false;
    }
    if (version != expectedVersion)
        ReportMessage(1, texts.source, __LINE__, kVersionFailed, texts.what, unsigned(version),
                      unsigned(expectedVersion));

    uint16_t count = 0;
    if (file.Serialize(&count, sizeof count) != VCFileNoError) {
        ReportMessage(0, texts.source, __LINE__, kTransferFailed, file.GetErrorText().c_str());
        return false;
    }
    // A count the rest of the file cannot hold would only read on past its end.
    if (uint64_t(count) * recordBytes > file.GetBytesLeft()) {
        ReportMessage(0, texts.source, __LINE__, kTransferFailed,
                      "record count past the end of the file");
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        T* item = new T;
        list.AddTail(item);
        if (!readRecord(*item, file)) return false;
        added(*item);
    }
    file.Close();
    return true;
}

} // namespace MWCatalogueFile
