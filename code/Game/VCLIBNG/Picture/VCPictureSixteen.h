// The engine's own picture record: RGB565 pixels, stored plain, with zlib or with bzip2. Fonts,
// resource files, level backgrounds and save-game thumbnails hold such records; the object
// that reads one owns the picture and usually frees it once copied into a surface.
#pragma once

#include "VCLIBNG/Picture/VCPicture.h"

#include <cstdint>
#include <memory>
#include <string>

class VCPictureSixteen : public VCPicture {
public:
    static constexpr uint32_t kCompressionNone = 0;
    static constexpr uint32_t kCompressionZlib = 1;
    static constexpr uint32_t kCompressionBzip2 = 2;
    static constexpr uint32_t kHeaderBytes = 12;

    VCPictureSixteen();

    VCPictureInfo ReadHeader(const std::string& fileName) override;
    bool Load(const std::string& fileName) override;
    bool ReadFrom(VCFile& file) override;
    bool Save(const std::string& fileName) override;
    bool WriteTo(VCFile& file) override;

    uint32_t GetCompression() const { return m_compression; }
    void SetCompression(uint32_t compression) { m_compression = compression; }
    // The size field of the record last read or written.
    uint32_t GetStoredSize() const { return m_storedSize; }

    // Compresses `size` bytes with compression 1 or 2 into a new buffer. False when the method
    // is unknown or the result would not be smaller than the input.
    static bool Compress(uint32_t compression, const uint8_t* data, uint32_t size,
                         std::unique_ptr<uint8_t[]>& out, uint32_t& outSize);
    // Decompresses a complete stream that must give exactly `expected` bytes. Memory grows with
    // the output actually produced, so a hostile size costs nothing until the data backs it.
    static bool Decompress(uint32_t compression, const uint8_t* data, uint32_t size,
                           uint32_t expected, std::unique_ptr<uint8_t[]>& out);

private:
    // Reads one record; answers nullptr, or why the record was refused.
    const char* ReadRecord(VCFile& file);

    uint32_t m_compression = kCompressionBzip2;
    uint32_t m_storedSize = 0;
};
