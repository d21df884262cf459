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

    VCPictureJpeg();

    bool Load(const std::string& fileName) override;
    bool ReadFrom(VCFile& file) override;
    bool Save(const std::string& fileName) override;
    bool WriteTo(VCFile& file) override;

    uint32_t GetQuality() const { return m_quality; }
    void SetQuality(uint32_t quality) { m_quality = quality; }

private:
    uint32_t m_quality = kDefaultQuality;
};
