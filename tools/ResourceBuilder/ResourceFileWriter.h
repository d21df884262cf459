// Lays out a "VRES" resource file in memory, field by field as the resource manager reads it:
// the header, then cursor ("CUR "), picture ("PIC "), picture-sequence ("PICC") and text
// ("TEXT") and sound-name ("WAVE") records in the order added, each picture as a 16-bit picture record (plain, or
// compressed where that makes it smaller). Used by the resource builder command, the sample
// data and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One 16-bit picture: RGB565 pixels, row by row.
struct ResourcePicture {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint16_t> pixels;

    // A picture of one colour.
    static ResourcePicture Solid(uint16_t width, uint16_t height, uint16_t colour);
};

class ResourceFileWriter {
public:
    static constexpr uint32_t kVersion = 256;
    // Record flag: the pictures are made into surfaces only when first asked for.
    static constexpr uint32_t kOnDemand = 0x1;
    // Picture record compressions (those of the picture record itself).
    static constexpr uint32_t kCompressionNone = 0;
    static constexpr uint32_t kCompressionZlib = 1;
    static constexpr uint32_t kCompressionBzip2 = 2;

    // Every picture written after this is compressed so (kept plain when that is no smaller).
    void SetCompression(uint32_t compression) { m_compression = compression; }

    // Each answers false, and adds nothing, for a picture whose pixel count does not match its
    // size or a text or name list longer than a record can count (65535 units, 65535 strings).
    bool AddCursor(uint32_t id, uint16_t drawMode, uint16_t hotX, uint16_t hotY, uint16_t frameTime,
                   const std::vector<ResourcePicture>& frames, uint32_t flags = 0);
    bool AddPicture(uint32_t id, const ResourcePicture& picture, uint32_t flags = 0);
    bool AddPictures(uint32_t id, const std::vector<ResourcePicture>& pictures, uint32_t flags = 0);
    bool AddText(uint32_t id, const std::vector<std::u16string>& strings, uint32_t flags = 0);
    // Sound file names, bytes as stored (a voice's is "\enemy\halt.wav", joined to its folder).
    bool AddSounds(uint32_t id, const std::vector<std::string>& names, uint32_t flags = 0);

    uint32_t RecordCount() const { return static_cast<uint32_t>(m_records.size()); }
    // The whole file: "VRES", the version, the record count and the records.
    std::vector<uint8_t> Build() const;
    // False when the file cannot be written whole.
    bool WriteFile(const std::string& path) const;

    // UTF-8 text as UTF-16 units (invalid sequences become U+FFFD).
    static std::u16string FromUtf8(const std::string& text);

private:
    bool PutPicture(std::vector<uint8_t>& out, const ResourcePicture& picture) const;

    uint32_t m_compression = kCompressionNone;
    std::vector<std::vector<uint8_t>> m_records;
};
