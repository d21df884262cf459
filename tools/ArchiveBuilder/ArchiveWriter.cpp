/*
 * Gathers named entries, lays them out as one archive image, and reads and writes whole files. Add
 * copies each entry in and refuses whatever would push the image past 32 bits; Build relies on
 * that when it narrows offsets and sizes. Build changes nothing here, so more entries can be added
 * and the image built again.
 */
#include "ArchiveBuilder/ArchiveWriter.h"

#include "VCLIBNG/File/VCArchive.h"

#include <cstdio>
#include <cstring>

bool ArchiveWriter::Add(const std::string& name, const Bytes& data)
{
    // Counts the new entry's own record as well, in 64 bits so the sum below cannot wrap.
    const uint64_t directory =
        kArchiveHeaderSize + kArchiveRecordSize * static_cast<uint64_t>(entries.size() + 1);
    if (name.size() > kNameBytes || directory + dataBytes + data.size() > UINT32_MAX) return false;
    entries.push_back({name, data});
    dataBytes += data.size();
    return true;
}

void ArchiveWriter::PutU32(Bytes& bytes, size_t at, uint32_t value)
{
    if (bytes.size() < at + 4) bytes.resize(at + 4);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

Bytes ArchiveWriter::Build() const
{
    const uint32_t count = static_cast<uint32_t>(entries.size());
    Bytes out(kArchiveHeaderSize + kArchiveRecordSize * static_cast<size_t>(count), 0);
    std::memcpy(out.data(), kArchiveMagic, std::strlen(kArchiveMagic) + 1);
    PutU32(out, CountOffset(), count);
    for (uint32_t i = 0; i < count; ++i) {
        const Entry& e = entries[i];
        std::memcpy(out.data() + RecordOffset(i), e.name.data(), e.name.size());
        // Must come before the append: the current length is where this entry's data will start.
        PutU32(out, DataOffsetField(i), static_cast<uint32_t>(out.size()));
        PutU32(out, DataSizeField(i), static_cast<uint32_t>(e.data.size()));
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    return out;
}

bool WriteBytes(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first, so the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

Bytes ReadBytes(const std::string& path)
{
    Bytes out;
    FILE* f = std::fopen(path.c_str(), "rb");
    // An unopenable file looks the same to the caller as an empty one.
    if (!f) return out;
    uint8_t chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    std::fclose(f);
    return out;
}
