// Uncompressed Targa pictures: the writer of the screenshots (16-bit, bottom row first) and
// a reader of 8-, 16- and 24-bit files. The caller owns the picture.
#pragma once

#include "VCLIBNG/Picture/VCPicture.h"

#include <cstdint>
#include <string>

class VCPictureTarga : public VCPicture {
public:
    static constexpr uint32_t kHeaderBytes = 18;

    VCPictureTarga();

    VCPictureInfo ReadHeader(const std::string& fileName) override;
    bool Load(const std::string& fileName) override;
    bool ReadFrom(VCFile& file) override;
    bool Save(const std::string& fileName) override;
    bool WriteTo(VCFile& file) override;

private:
    struct Header {
        uint8_t idLength = 0;
        uint8_t colourMapType = 0;
        uint8_t imageType = 0;
        uint16_t colourMapFirst = 0;
        uint16_t colourMapLength = 0;
        uint8_t colourMapEntrySize = 0;
        uint16_t originX = 0;
        uint16_t originY = 0;
        uint16_t width = 0;
        uint16_t height = 0;
        uint8_t depth = 0;
        uint8_t descriptor = 0;
    };

    // The 18 header bytes, field by field, in whichever direction the file was opened.
    static bool SerializeHeader(VCFile& file, Header& header);
};
