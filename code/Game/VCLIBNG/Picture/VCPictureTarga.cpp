/*
 * Reads and writes uncompressed Targa pictures through VCFile. One field-by-field routine handles
 * the header in both directions, so reader and writer share a single layout. Loading goes from
 * header to depth check to a size check against the bytes left in the file, and pixels are
 * allocated only after these pass. Writing first brings the picture to RGB555 or RGB24, then emits
 * the header and the rows from the bottom up.
 */
#include "VCLIBNG/Picture/VCPictureTarga.h"

#include "VCLIBNG/File/VCFile.h"

#include <algorithm>
#include <limits>

namespace {

constexpr uint8_t kImageTypeTrueColour = 2;
constexpr uint8_t kDescriptorWritten = 1;

} // namespace

VCPictureTarga::VCPictureTarga() = default;

// Moves each field separately because the struct holds alignment padding that the file does not.
// The sizes add up to the 18 bytes of kHeaderBytes, and their order is the file layout. The first
// failure stops the chain.
bool VCPictureTarga::SerializeHeader(VCFile& file, Header& header)
{
    return file.Serialize(&header.idLength, 1) == 0 &&
           file.Serialize(&header.colourMapType, 1) == 0 &&
           file.Serialize(&header.imageType, 1) == 0 &&
           file.Serialize(&header.colourMapFirst, 2) == 0 &&
           file.Serialize(&header.colourMapLength, 2) == 0 &&
           file.Serialize(&header.colourMapEntrySize, 1) == 0 &&
           file.Serialize(&header.originX, 2) == 0 && file.Serialize(&header.originY, 2) == 0 &&
           file.Serialize(&header.width, 2) == 0 && file.Serialize(&header.height, 2) == 0 &&
           file.Serialize(&header.depth, 1) == 0 && file.Serialize(&header.descriptor, 1) == 0;
}

VCPictureInfo VCPictureTarga::ReadHeader(const std::string& fileName)
{
    m_info = VCPictureInfo{};
    VCFile file;
    if (file.Open(fileName, VCFile::ModeRead) != 0) return m_info;
    Header header;
    const bool read = SerializeHeader(file, header);
    file.Close();
    if (read) {
        // Computed in 64 bits and then capped, since the largest header values give about 137
        // billion bytes. A 640 x 480 picture at 16 bits gives 614400.
        const uint64_t bytes = uint64_t(header.depth) * header.width * header.height / 8;
        m_info = VCPictureInfo{
            header.width, header.height, header.depth,
            static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()))};
    }
    return m_info;
}

bool VCPictureTarga::Load(const std::string& fileName) { return LoadFile(fileName); }

bool VCPictureTarga::Save(const std::string& fileName) { return SaveFile(fileName); }

bool VCPictureTarga::ReadFrom(VCFile& file)
{
    Header header;
    // Done before anything can fail, so a refused file does not leave the previous picture's
    // pixels behind.
    FreePixels();
    if (!SerializeHeader(file, header)) return false;
    m_width = header.width;
    m_height = header.height;
    // An id field or a colour map would stand between the header and the pixels.
    if (header.idLength != 0 || header.colourMapType != 0) return false;

    uint32_t format;
    switch (header.depth) {
    case 8: format = kFormatPalette8; break;
    case 16: format = kFormatRGB555; break;
    case 24: format = kFormatRGB24; break;
    default: return false;
    }
    const uint32_t pitch = uint32_t(header.width) * header.depth / 8;
    const uint64_t bytes = uint64_t(pitch) * header.height;
    uint64_t left = 0;
    // The size claimed by the header is compared with what the file still holds before any memory
    // is requested for it.
    if (!BytesLeft(file, left) || bytes > left || !AllocatePixels(bytes)) return false;
    m_format = format;
    m_pitch = pitch;
    // A zero width or height is a valid empty picture with nothing to read.
    if (bytes == 0) return true;

    bool read = true;
    // With height 3 the rows are filled 2, 1, 0; the test compares before it decrements, so the
    // unsigned counter ends cleanly after row 0.
    if (header.depth == 16) {
        // Stored bottom row first.
        for (uint32_t row = header.height; read && row-- > 0;)
            read = file.Serialize(m_pixels.get() + uint64_t(row) * pitch, pitch) == 0;
    } else {
        read = file.Serialize(m_pixels.get(), static_cast<uint32_t>(bytes)) == 0;
    }
    if (!read) {
        FreePixels();
        return false;
    }
    return true;
}

bool VCPictureTarga::WriteTo(VCFile& file)
{
    // The conversion changes this object, so the picture stays RGB555 after saving.
    if (m_format == kFormatRGB565 && !ConvertTo(kFormatRGB555)) return false;
    if (m_format != kFormatRGB555 && m_format != kFormatRGB24) return false;
    const uint8_t depth = m_format == kFormatRGB24 ? 24 : 16;
    const uint32_t rowBytes = uint32_t(m_width) * depth / 8;
    // The loop below steps through memory by rowBytes, so rows must be packed without padding: 101
    // pixels at 24 bits need a pitch of exactly 303.
    if (m_dataSize != uint64_t(rowBytes) * m_height || m_pitch != rowBytes) return false;

    // Fields not set here stay 0, which gives the empty id and absent colour map that ReadFrom
    // insists on.
    Header header;
    header.imageType = kImageTypeTrueColour;
    header.width = m_width;
    header.height = m_height;
    header.depth = depth;
    header.descriptor = kDescriptorWritten;
    if (!SerializeHeader(file, header)) return false;
    for (uint32_t row = m_height; row-- > 0;)
        if (file.Serialize(m_pixels.get() + uint64_t(row) * rowBytes, rowBytes) != 0) return false;
    return true;
}
