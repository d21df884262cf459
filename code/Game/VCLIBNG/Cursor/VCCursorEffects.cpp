#include "VCLIBNG/Cursor/VCCursorEffects.h"

#include <algorithm>

namespace {

uint16_t Red(uint16_t p) { return p >> 11; }
uint16_t Green(uint16_t p) { return (p >> 5) & 0x3E; } // 6-bit green, low bit cleared
uint16_t Blue(uint16_t p) { return p & 0x1F; }

uint16_t Pack(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint16_t>((r << 11) | ((g << 5) & 0x07E0) | (b & 0x1F));
}

// Source and destination clipped, and the common size of their rectangles.
bool Pair(VCPixelArea& s, VCPixelArea& d, int32_t& w, int32_t& h)
{
    if (!VCCursorEffects::Clip(s) || !VCCursorEffects::Clip(d)) return false;
    w = std::min(s.x2 - s.x1, d.x2 - d.x1);
    h = std::min(s.y2 - s.y1, d.y2 - d.y1);
    return w > 0 && h > 0;
}

// One 5-tap pass over the offsets [x0, x1) x [y0, y1) of both rectangles, its taps stepping
// by (dx, dy) in the source: along rows or along columns. Rows are walked from the top, so an
// in-place pass along columns sees the rows above it already filtered.
void Pass5(const VCPixelArea& s, const VCPixelArea& d, const uint16_t k[5], int32_t x0, int32_t x1,
           int32_t y0, int32_t y1, int32_t dx, int32_t dy)
{
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            uint16_t p[5];
            for (int32_t i = 0; i < 5; ++i)
                p[i] = s.At(s.x1 + x + (i - 2) * dx, s.y1 + y + (i - 2) * dy);
            d.At(d.x1 + x, d.y1 + y) = VCCursorEffects::Tap5(p, k);
        }
}

} // namespace

bool VCCursorEffects::Clip(VCPixelArea& a)
{
    if (!a.pixels || a.width <= 0 || a.height <= 0 || a.pitch < a.width) return false;
    a.x1 = std::clamp(a.x1, 0, a.width);
    a.y1 = std::clamp(a.y1, 0, a.height);
    a.x2 = std::clamp(a.x2, a.x1, a.width);
    a.y2 = std::clamp(a.y2, a.y1, a.height);
    return a.x2 > a.x1 && a.y2 > a.y1;
}

uint16_t VCCursorEffects::Tap5(const uint16_t p[5], const uint16_t k[5])
{
    // The sums are 16-bit, as the lens was designed; they wrap rather than overflow.
    uint16_t sum = 0, r = 0, g = 0, b = 0;
    for (int i = 0; i < 5; ++i) {
        sum = static_cast<uint16_t>(sum + k[i]);
        r = static_cast<uint16_t>(r + k[i] * Red(p[i]));
        g = static_cast<uint16_t>(g + k[i] * Green(p[i]));
        b = static_cast<uint16_t>(b + k[i] * Blue(p[i]));
    }
    if (sum == 0) return p[2];
    return Pack(std::min(r / sum, 31), std::min(g / sum, 62), std::min(b / sum, 31));
}

void VCCursorEffects::ModulateBySource(const VCPixelArea& source, const VCPixelArea& destination)
{
    VCPixelArea s = source, d = destination;
    int32_t w, h;
    if (!Pair(s, d, w, h)) return;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint16_t ps = s.At(s.x1 + x, s.y1 + y);
            uint16_t& pd = d.At(d.x1 + x, d.y1 + y);
            if (Red(ps) > 5 && Green(ps) > 5 && Blue(ps) > 5)
                pd = Pack(std::min(Red(pd) * Red(ps) / 4, 31),
                          std::min(Green(pd) * Green(ps) / 8, 62),
                          std::min(Blue(pd) * Blue(ps) / 4, 31));
            else
                pd = kColorKey;
        }
}

void VCCursorEffects::BlurRows(const VCPixelArea& source, const VCPixelArea& destination,
                               const uint16_t k[5])
{
    VCPixelArea s = source, d = destination;
    int32_t w, h;
    if (Pair(s, d, w, h)) Pass5(s, d, k, 2, w - 2, 0, h, 1, 0);
}

void VCCursorEffects::BlurColumns(const VCPixelArea& source, const VCPixelArea& destination,
                                  const uint16_t k[5])
{
    VCPixelArea s = source, d = destination;
    int32_t w, h;
    if (Pair(s, d, w, h)) Pass5(s, d, k, 0, w, 2, h - 2, 0, 1);
}

void VCCursorEffects::Blur5(const VCPixelArea& source, const VCPixelArea& destination,
                            const uint16_t k[5])
{
    VCPixelArea s = source, d = destination;
    int32_t w, h;
    if (!Pair(s, d, w, h)) return;
    Pass5(s, d, k, 2, w - 2, 2, h - 2, 1, 0);
    // In place and from the top, so each row already sees the filtered rows above it.
    Pass5(d, d, k, 2, w - 2, 2, h - 3, 0, 1);
}

void VCCursorEffects::Zoom2x(const VCPixelArea& source, const VCPixelArea& destination)
{
    VCPixelArea s = source, d = destination;
    if (!Clip(s) || !Clip(d)) return;
    const int32_t w = std::min((d.x2 - d.x1) / 2, s.x2 - s.x1);
    const int32_t h = std::min((d.y2 - d.y1) / 2, s.y2 - s.y1);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint16_t p = s.At(s.x1 + x, s.y1 + y);
            d.At(d.x1 + 2 * x, d.y1 + 2 * y) = p;
            d.At(d.x1 + 2 * x + 1, d.y1 + 2 * y) = p;
            d.At(d.x1 + 2 * x, d.y1 + 2 * y + 1) = p;
            d.At(d.x1 + 2 * x + 1, d.y1 + 2 * y + 1) = p;
        }
}

void VCCursorEffects::ShadeKeyPixels(const VCPixelArea& area, uint16_t percent)
{
    VCPixelArea a = area;
    if (!Clip(a)) return;
    const uint32_t p = std::min<uint32_t>(percent, 100);
    const uint16_t shade =
        static_cast<uint16_t>(((31 * p / 100) << 11) | ((60 * p / 100) << 5) | (19 * p / 100));
    for (int32_t y = a.y1; y < a.y2; ++y)
        for (int32_t x = a.x1; x < a.x2; ++x)
            if (a.At(x, y) == kPureBlue) a.At(x, y) = shade;
}
