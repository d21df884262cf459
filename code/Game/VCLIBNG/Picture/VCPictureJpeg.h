// JPEG pictures read and written in place through a VCFile, so that images embedded in level
// files are read where they lie and leave the file just after their last byte. Read pictures
// are 24-bit RGB; the caller owns the picture.
#pragma once

#include "VCLIBNG/Picture/VCPicture.h"

#include <cstdint>
#include <string>

class VCPictureJpeg : public VCPicture {
public:
    static constexpr uint32_t kDefaultQuality = 85;
    // Largest picture read unless changed: room for a background piece well beyond the largest
    // window (2048 × 1152), while its 24-bit pixels stay below 64 MB.
    static constexpr uint32_t kDefaultMaxPixels = 4096u * 4096u;
    // Most pixels one compressed byte may claim. Densest Huffman-coded files (a flat grey or
    // oddly sampled progressive picture) stay below half of this.
    static constexpr uint32_t kMaxPixelsPerByte = 2048;

    VCPictureJpeg();

    bool Load(const std::string& fileName) override;
    bool ReadFrom(VCFile& file) override;
    bool Save(const std::string& fileName) override;
    bool WriteTo(VCFile& file) override;

    uint32_t GetQuality() const { return m_quality; }
    void SetQuality(uint32_t quality) { m_quality = quality; }

    // Cap on width × height for every JPEG read; a larger header is refused before any pixel
    // memory is taken.
    static uint32_t GetMaxPixels();
    static void SetMaxPixels(uint32_t pixels);

private:
    uint32_t m_quality = kDefaultQuality;
};
