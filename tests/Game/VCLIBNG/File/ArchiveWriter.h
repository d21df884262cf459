// ArchiveWriter: builds "VELARC" archives in memory for the file tests, and the byte helpers
// the hostile cases use to damage them. Names are stored exactly as given (80 bytes at most).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

class ArchiveWriter {
public:
    // Entries are laid out after the directory in the order they were added.
    void Add(const std::string& name, const Bytes& data);
    Bytes Build() const;

    static Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
    static void PutU32(Bytes& bytes, size_t at, uint32_t value);
    // Offsets of the fields a test damages.
    static size_t CountOffset() { return 12; }
    static size_t RecordOffset(uint32_t index) { return 16 + 88 * static_cast<size_t>(index); }
    static size_t DataOffsetField(uint32_t index) { return RecordOffset(index) + 80; }
    static size_t DataSizeField(uint32_t index) { return RecordOffset(index) + 84; }

private:
    struct Entry {
        std::string name;
        Bytes data;
    };
    std::vector<Entry> entries;
};

// Writes the bytes to a file (relative to the working folder, lower-case) through plain stdio.
bool WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);
