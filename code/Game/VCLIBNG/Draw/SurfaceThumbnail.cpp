/*
 * Shrinks an RGB565 surface into a small RGB555 pixel array by reading one pixel, or a 2 x 2
 * average, from each square of surface pixels. Create fixes the geometry and zeroes the array
 * without reading a pixel; each update then locks the surface for reading, fills the array and
 * releases the viewport. The surface is kept by id, so its size is looked at again on each update.
 * A null draw manager marks a thumbnail that is not set up, and updates then answer false.
 */
#include "VCLIBNG/Draw/SurfaceThumbnail.h"

#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"

#include <algorithm>

namespace {

uint32_t Red(uint16_t p) { return p >> 11; }
uint32_t Green(uint16_t p) { return (p >> 5) & 0x3F; }
uint32_t Blue(uint16_t p) { return p & 0x1F; }

// RGB565 channels (green with six bits) to one RGB555 pixel.
uint16_t To555(uint32_t red, uint32_t green, uint32_t blue)
{
    // Green loses its lowest bit so that each channel has five: 0xFFFF splits into 31, 63 and 31
    // and becomes 0x7FFF.
    return static_cast<uint16_t>(red << 10 | (green >> 1) << 5 | blue);
}

} // namespace

SurfaceThumbnail::~SurfaceThumbnail() { Release(); }

bool SurfaceThumbnail::Create(VCDrawManager& drawManager, const std::string& name,
                              VCSurfaceId surface, uint16_t scale)
{
    // Releasing first means that a failed Create leaves an empty thumbnail, not the earlier one.
    Release();
    // A scale of 0 counts as 1, so the step is at least 2 and the 2 x 2 average stays inside its
    // square. A surface 640 pixels wide at scale 4 has step 8 and gives 80 columns.
    const uint32_t step = 2u * (scale == 0 ? 1u : scale);
    const uint32_t width = drawManager.GetSurfaceWidth(surface) / step;
    const uint32_t height = drawManager.GetSurfaceHeight(surface) / step;
    if (width == 0 || height == 0 || step > 0xFFFF) return false;
    m_drawManager = &drawManager;
    m_name = name;
    m_surface = surface;
    m_step = static_cast<uint16_t>(step);
    m_width = static_cast<uint16_t>(width);
    m_height = static_cast<uint16_t>(height);
    m_pixels.assign(width * height, 0);
    return true;
}

bool SurfaceThumbnail::UpdateAveraged() { return Update(true); }

bool SurfaceThumbnail::UpdatePointSampled() { return Update(false); }

bool SurfaceThumbnail::Update(bool averaged)
{
    if (m_drawManager == nullptr) return false;
    VCViewport view;
    if (!m_drawManager->LockViewport(m_surface, view, kVCLockRead)) return false;
    // The surface may have shrunk since: only whole squares inside it are read.
    const uint32_t rows = std::min<uint32_t>(m_height, view.height / m_step);
    const uint32_t columns = std::min<uint32_t>(m_width, view.width / m_step);
    // Thumbnail pixels beyond these rows and columns keep their earlier values.
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < columns; ++x) {
            const auto px = static_cast<uint16_t>(x * m_step);
            const auto py = static_cast<uint16_t>(y * m_step);
            uint16_t& out = m_pixels[y * m_width + x];
            if (!averaged) {
                const uint16_t p = view.GetPixel(px, py);
                out = To555(Red(p), Green(p), Blue(p));
                continue;
            }
            uint32_t r = 0, g = 0, b = 0;
            for (uint16_t dy = 0; dy < 2; ++dy)
                for (uint16_t dx = 0; dx < 2; ++dx) {
                    const uint16_t p = view.GetPixel(static_cast<uint16_t>(px + dx),
                                                     static_cast<uint16_t>(py + dy));
                    r += Red(p);
                    g += Green(p);
                    b += Blue(p);
                }
            out = To555(r / 4, g / 4, b / 4);
        }
    }
    m_drawManager->ReleaseViewport(view);
    return true;
}

void SurfaceThumbnail::Release()
{
    m_pixels.clear();
    m_drawManager = nullptr;
    m_surface = kVCInvalidSurfaceId;
    m_width = m_height = m_step = 0;
}
