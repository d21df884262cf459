// A down-scaled 15-bit copy of a surface, kept up to date on request (the mission's screen
// thumbnail). Owned by whoever creates it; it reads the surface through the draw manager.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"

#include <cstdint>
#include <string>
#include <vector>

class VCDrawManager;

class SurfaceThumbnail {
public:
    SurfaceThumbnail() = default;
    ~SurfaceThumbnail();
    SurfaceThumbnail(const SurfaceThumbnail&) = delete;
    SurfaceThumbnail& operator=(const SurfaceThumbnail&) = delete;

    // Each thumbnail pixel stands for a square of 2 x scale surface pixels. False when the
    // surface cannot be read or is smaller than one square.
    bool Create(VCDrawManager& drawManager, const std::string& name, VCSurfaceId surface,
                uint16_t scale);
    // The square's top-left 2 x 2 pixels averaged, or its top-left pixel alone.
    bool UpdateAveraged();
    bool UpdatePointSampled();
    void Release();

    const std::string& GetName() const { return m_name; }
    uint16_t GetWidth() const { return m_width; }
    uint16_t GetHeight() const { return m_height; }
    // RGB555 pixels, row by row.
    const std::vector<uint16_t>& GetPixels() const { return m_pixels; }

private:
    bool Update(bool averaged);

    VCDrawManager* m_drawManager = nullptr;
    std::string m_name;
    VCSurfaceId m_surface = kVCInvalidSurfaceId;
    uint16_t m_step = 0;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    std::vector<uint16_t> m_pixels;
};
