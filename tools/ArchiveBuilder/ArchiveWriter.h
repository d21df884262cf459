// ArchiveWriter: lays out a "VELARC" archive in memory (header, 88-byte directory records,
// entry data in the order added). Used by the archive builder tool and by the file tests,
// which also use the field offsets below to damage archives on purpose.
#pragma once

#include "VCLIBNG/File/VCArchive.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

class ArchiveWriter {
public:
    // The layout's sizes are the reader's own.
    static constexpr size_t kNameBytes = kArchiveNameSize;
    static constexpr size_t kRecordBytes = kArchiveRecordSize;
    static constexpr size_t kHeaderBytes = kArchiveHeaderSize;

    // Names are stored exactly as given; 80 bytes at most (a full 80-byte name has no zero byte).
    // False when the name is too long or the archive would outgrow 32-bit offsets.
    bool Add(const std::string& name, const Bytes& data);
    Bytes Build() const;

    static Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
    static void PutU32(Bytes& bytes, size_t at, uint32_t value);
    static size_t CountOffset() { return 12; }
    static size_t RecordOffset(uint32_t index) { return kHeaderBytes + kRecordBytes * index; }
    static size_t DataOffsetField(uint32_t index) { return RecordOffset(index) + kNameBytes; }
    static size_t DataSizeField(uint32_t index) { return RecordOffset(index) + kNameBytes + 4; }

private:
    struct Entry {
        std::string name;
        Bytes data;
    };
    std::vector<Entry> entries;
    uint64_t dataBytes = 0;
};

// Plain stdio helpers for the tool and the tests.
bool WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);
