/*
 * Turns coordinates into places in a surface's pixel store, halving the pitch because it counts
 * bytes, not 16-bit pixels.
 */
#include "VCLIBNG/Draw/VCViewport.h"

#include "VCLIBNG/Draw/VCBlitGeometry.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstddef>

std::uint16_t* VCViewport::PixelAt(const VCGeoPoint2D& point) const
{
    // Signed offsets let a negative coordinate step backwards instead of wrapping.
    const std::ptrdiff_t x = VCBlitGeometry::Truncate(point.GetX());
    const std::ptrdiff_t y = VCBlitGeometry::Truncate(point.GetY());
    return pixels + y * static_cast<std::ptrdiff_t>(pitch / 2) + x;
}

std::uint16_t VCViewport::GetPixel(std::uint16_t x, std::uint16_t y) const
{
    return pixels[static_cast<std::size_t>(y) * (pitch / 2) + x];
}
