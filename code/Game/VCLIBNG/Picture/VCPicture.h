// The engine's in-memory image: a pixel buffer in one of a few pixel formats, with the operations
// that move it between files, memory and draw-manager surfaces. Owned by whoever created it
// (the resource manager, the menus, the engine), usually only long enough to fill a surface.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Picture/VCPictureInfo.h"

#include <cstdint>
#include <memory>
#include <string>

class VCDrawManager;
class VCFile;

class VCPicture {
public:
    // Pixel format codes.
    static constexpr uint32_t kFormatNone = 0xFFFF;
    static constexpr uint32_t kFormat1Bit = 0;
    static constexpr uint32_t kFormatPalette8 = 1;
    static constexpr uint32_t kFormatRGB555 = 2;
    static constexpr uint32_t kFormatRGB565 = 3;
    static constexpr uint32_t kFormatRGB24 = 4;
    static constexpr uint32_t kFormat32 = 5;

    VCPicture();
    VCPicture(const VCPicture&) = delete;
    VCPicture& operator=(const VCPicture&) = delete;

    // The virtual operations keep the order of the picture family's slot table.
    virtual ~VCPicture();
    virtual void FreePixels();
    virtual VCPictureInfo ReadHeader(const std::string& fileName);
    virtual bool Load(const std::string& fileName);
    virtual bool ReadFrom(VCFile& file);
    // Copies a surface's pixels into a new 16-bit picture; false when it cannot be locked.
    virtual bool GrabSurface(VCDrawManager& drawManager, VCSurfaceId id);
    virtual bool Save(const std::string& fileName);
    virtual bool WriteTo(VCFile& file);
    // Copies the picture into a surface of the same size, converting 15- and 24-bit pictures
    // to 16-bit first (the picture keeps the converted pixels).
    virtual bool CopyToSurface(VCDrawManager& drawManager, VCSurfaceId id);
    virtual uint8_t* GetPixels();
    virtual uint32_t GetDataSize();
    virtual uint16_t GetWidth();
    virtual uint16_t GetHeight();
    // Bytes per row, whichever way the picture was made.
    virtual uint32_t GetPitch();
    virtual bool HasPixels();

    uint32_t GetFormat() const { return m_format; }
    const VCPictureInfo& GetInfo() const { return m_info; }
    const VCGeoPoint2D& GetSourceSize() const { return m_sourceSize; }

    bool ConvertTo(uint32_t format);
    bool MedianFilter(uint16_t windowWidth, uint16_t windowHeight);
    // The rectangle at the origin with the given size (pixels) as a new picture of the caller's;
    // null when the rectangle leaves the picture or memory runs out.
    std::unique_ptr<VCPicture> Crop(const VCGeoPoint2D& origin, const VCGeoPoint2D& size);
    // Resamples 15- and 16-bit pictures: mode 1 averages blocks, mode 0 takes the nearest pixel.
    bool Scale(const VCGeoPoint2D& size, uint32_t mode);

    // Bits per pixel of a format code (16 for the ones without a fixed depth).
    static uint32_t BitsPerPixel(uint32_t format);

protected:
    // Load and Save of the file formats: open the named file, read or write one picture
    // through ReadFrom or WriteTo, close. False when the file does not open.
    bool LoadFile(const std::string& fileName);
    bool SaveFile(const std::string& fileName);
    // Bytes between the file's position and its end, so that readers never trust a size the
    // file cannot back. The position is left where it was.
    static bool BytesLeft(VCFile& file, uint64_t& left);
    // An uninitialised buffer of up to 4 GiB; null when larger or out of memory.
    static std::unique_ptr<uint8_t[]> NewBuffer(uint64_t bytes);

    // Replaces the pixels by a new zeroed buffer of `bytes`; false (picture unchanged) when the
    // size does not fit the 32-bit data size or memory runs out.
    bool AllocatePixels(uint64_t bytes);
    void AdoptPixels(std::unique_ptr<uint8_t[]> pixels, uint32_t dataSize);
    // Takes a copy of `bytes` as the pixels of a width × height picture of `format` (rows top to
    // bottom, no gaps); false when the byte count does not match.
    bool SetPixels(uint32_t format, uint16_t width, uint16_t height, const void* bytes,
                   uint64_t byteCount);

    uint32_t m_format = kFormatNone;
    VCPictureInfo m_info;
    std::unique_ptr<uint8_t[]> m_pixels;
    std::unique_ptr<uint8_t[]> m_palette; // 8-bit pictures only
    uint32_t m_dataSize = 0;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint32_t m_pitch = 0;
    VCGeoPoint2D m_sourceSize; // size of the picture a crop was cut from, else (0, 0)
};
