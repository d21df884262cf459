/*
 * Draws an anti-aliased band into a 16-bit pixel buffer by stepping one pixel at a time along the
 * longer axis and working out, at each step, which span of the other axis the band covers. Pixels
 * wholly inside the span are overwritten. For those an edge cuts, the difference of two AreaBefore
 * integrals gives the coverage, and Mix blends the colour with what is already there. The
 * arithmetic runs in (major, minor) coordinates, so one loop serves both orientations and the axes
 * are swapped back only when a pixel is addressed.
 */
#include "VCLIBNG/Draw/VCThickLineRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {
// Integral of clamp(u, 0, 1) from 0 to u.
double ClampIntegral(double u)
{
    if (u <= 0.0) return 0.0;
    // The ramp up to 1 adds 0.5 and each unit after it adds 1, so u = 3 gives 2.5.
    if (u >= 1.0) return u - 0.5;
    return u * u * 0.5;
}
} // namespace

double VCThickLineRasterizer::AreaBefore(double f0, double f1, double row)
{
    // The covered height at t is clamp(f(t) - row, 0, 1); integrate it over t in [0, 1].
    const double a = f0 - row;
    const double b = f1 - f0;
    // An almost level edge would divide by nearly zero, so the clamped height at the cell's middle
    // is used instead.
    if (std::fabs(b) < 1e-7) return std::clamp(a + b * 0.5, 0.0, 1.0);
    // Substituting u = a + b * t turns the integral into a difference: f0 = 2.5, f1 = 3.5, row = 2
    // give (1.0 - 0.125) / 1 = 0.875.
    return (ClampIntegral(a + b) - ClampIntegral(a)) / b;
}

std::uint16_t VCThickLineRasterizer::Mix(std::uint16_t old, std::uint16_t color,
                                         std::int32_t coverage)
{
    const std::int32_t a = std::clamp(coverage, 0, 256);
    const std::int32_t keep = 256 - a;
    const std::int32_t oldR = (old >> 8) & 0xF8, oldG = (old >> 3) & 0xFC, oldB = (old & 0x1F) << 3;
    const std::int32_t newR = (color >> 8) & 0xF8, newG = (color >> 3) & 0xFC,
                       newB = (color & 0x1F) << 3;
    // The weights add up to 256, so no channel exceeds the larger of its two inputs or spills into
    // its neighbour. Red 31 over 0 at coverage 128 gives 124, stored as 15.
    const std::int32_t r = ((oldR * keep) >> 8) + ((newR * a) >> 8);
    const std::int32_t g = ((oldG * keep) >> 8) + ((newG * a) >> 8);
    const std::int32_t b = ((oldB * keep) >> 8) + ((newB * a) >> 8);
    return static_cast<std::uint16_t>(((r << 8) & 0xF800) | ((g << 3) & 0x07E0) | (b >> 3));
}

bool VCThickLineRasterizer::Draw(const VCViewport& target, float x1, float y1, float x2, float y2,
                                 float width, std::uint16_t color)
{
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
        !std::isfinite(width))
        return false;
    if (x1 == x2 && y1 == y2) return false;
    if (!target.pixels || target.width == 0 || target.height == 0) return true;

    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    // Exact diagonals count as y-major. As the points differ, du is never zero below and the slope
    // stays within -1..1.
    const bool xMajor = std::fabs(dx) > std::fabs(dy);
    // Work in (major, minor) coordinates; the y-major case swaps the axes.
    double u1 = xMajor ? x1 : y1;
    double v1 = xMajor ? y1 : x1;
    double du = xMajor ? dx : dy;
    double dv = xMajor ? dy : dx;
    if (du < 0.0) {
        u1 += du;
        v1 += dv;
        du = -du;
        dv = -dv;
    }
    const double slope = dv / du;
    // At 45 degrees a width of 2 gives an extent of about 2.83.
    const double length = std::sqrt(du * du + dv * dv);
    // (|n.major| + |n.minor x slope|) x width with n the unit normal: width over the cosine.
    const double extent = (du / length + std::fabs(dv / length * slope)) * width;
    const double half = extent * 0.5;

    const std::int32_t majorSize = xMajor ? target.width : target.height;
    const std::int32_t minorSize = xMajor ? target.height : target.width;
    const std::size_t stride = target.pitch / 2;

    // Clamp in floating point before converting, so that far-away lines cost nothing.
    const double start = std::floor(u1);
    // A line from 2.3 to 5.9 has du = 3.6 and so covers columns 2 to 5.
    const double last = start + std::trunc(du);
    const double columnLo = std::max(start, 0.0);
    const double columnHi = std::min(last, static_cast<double>(majorSize - 1));
    if (columnLo > columnHi) return true;

    for (std::int32_t c = static_cast<std::int32_t>(columnLo);
         c <= static_cast<std::int32_t>(columnHi); ++c) {
        // The centre line is taken at the column's near side, which for the first column may lie
        // before u1, so the line is extended backwards there.
        const double centreNear = v1 + (c - u1) * slope;
        const double centreFar = centreNear + slope;
        const double top0 = centreNear - half, top1 = centreFar - half;
        const double bottom0 = centreNear + half, bottom1 = centreFar + half;

        const double rowLo = std::max(std::floor(std::min(top0, top1)), 0.0);
        const double rowHi = std::min(std::ceil(std::max(bottom0, bottom1)) - 1.0,
                                      static_cast<double>(minorSize - 1));
        if (rowLo > rowHi) continue;
        // With level edges at 3.2 and 5.6, rows 3 to 5 are visited and only row 4 is full; row 3
        // gets coverage 204 and row 5 gets 153.
        const double fullLo = std::ceil(std::max(top0, top1));
        const double fullHi = std::floor(std::min(bottom0, bottom1)) - 1.0;

        for (std::int32_t r = static_cast<std::int32_t>(rowLo);
             r <= static_cast<std::int32_t>(rowHi); ++r) {
            std::uint16_t& pixel = xMajor ? target.pixels[static_cast<std::size_t>(r) * stride + c]
                                          : target.pixels[static_cast<std::size_t>(c) * stride + r];
            if (r >= fullLo && r <= fullHi) {
                pixel = color;
                continue;
            }
            const double area = AreaBefore(bottom0, bottom1, r) - AreaBefore(top0, top1, r);
            const std::int32_t a = static_cast<std::int32_t>(std::clamp(area, 0.0, 1.0) * 256.0);
            if (a > 0) pixel = Mix(pixel, color, a);
        }
    }
    return true;
}
