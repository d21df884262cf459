/*
 * Keeps RGB565 pixels row by row in one vector and rasterises shapes into it without blending, so
 * later drawing covers earlier. FillRect clips a whole rectangle and fills row spans, and frames
 * and text are built from it. Ellipses and bands test each pixel's centre and write through Plot,
 * which drops whatever falls outside. The finished pixels leave as a smaller canvas or as a
 * picture for a resource or sprite file.
 */
#include "SampleData/SampleCanvas.h"

#include "BootMenuAssets/PixelFont.h"
#include "SpriteBuilder/SpritePictureEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

SampleCanvas::SampleCanvas(int width, int height, uint16_t fill)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, fill)
{}

void SampleCanvas::Plot(int x, int y, uint16_t colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_pixels[static_cast<size_t>(y) * m_width + x] = colour;
}

uint16_t SampleCanvas::At(int x, int y) const
{
    // An outside read gives 0, the same value as a black pixel, so callers cannot tell the two
    // apart.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

void SampleCanvas::FillRect(int x, int y, int w, int h, uint16_t colour)
{
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, m_width), y1 = std::min(y + h, m_height);
    // The row loop copes with an empty height by itself, but std::fill must not get a reversed
    // range: x = -5, w = 3 gives x0 = 0, x1 = -2.
    if (x1 <= x0) return;
    for (int row = y0; row < y1; ++row)
        std::fill(m_pixels.begin() + static_cast<std::ptrdiff_t>(row) * m_width + x0,
                  m_pixels.begin() + static_cast<std::ptrdiff_t>(row) * m_width + x1, colour);
}

void SampleCanvas::FrameRect(int x, int y, int w, int h, uint16_t colour)
{
    FillRect(x, y, w, 1, colour);
    FillRect(x, y + h - 1, w, 1, colour);
    FillRect(x, y, 1, h, colour);
    FillRect(x + w - 1, y, 1, h, colour);
}

void SampleCanvas::FillEllipse(int x, int y, int w, int h, uint16_t colour)
{
    const float cx = x + w * 0.5f, cy = y + h * 0.5f;
    const float rx = w * 0.5f, ry = h * 0.5f;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column) {
            // Offsets are in radii from the centre. In a 4 by 4 box the corner pixel gives -0.75
            // both ways, 1.125 when squared and summed, so it stays unpainted.
            const float dx = (column + 0.5f - cx) / rx, dy = (row + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) Plot(column, row, colour);
        }
}

void SampleCanvas::Band(float x0, float y0, float x1, float y1, float halfThickness,
                        uint16_t colour)
{
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - halfThickness));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + halfThickness));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - halfThickness));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + halfThickness));
    const float dx = x1 - x0, dy = y1 - y0;
    const float length2 = dx * dx + dy * dy;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // t is the nearest point's place along the segment, 0 to 1 after clamping, which
            // rounds the ends. Coinciding end points would divide by zero, so t = 0 draws a disc.
            float t = length2 > 0.0f ? (px * dx + py * dy) / length2 : 0.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            const float ex = px - t * dx, ey = py - t * dy;
            if (ex * ex + ey * ey <= halfThickness * halfThickness) Plot(x, y, colour);
        }
}

SampleCanvas SampleCanvas::Shrunk(int factorX, int factorY) const
{
    // Both factors must be above zero. Columns and rows short of a full block are dropped: width
    // 10 by factor 4 gives 2.
    SampleCanvas out(m_width / factorX, m_height / factorY, 0);
    const int count = factorX * factorY;
    for (int y = 0; y < out.m_height; ++y)
        for (int x = 0; x < out.m_width; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < factorY; ++dy)
                for (int dx = 0; dx < factorX; ++dx) {
                    const uint16_t p = At(x * factorX + dx, y * factorY + dy);
                    // Channels are summed apart so that no carry spills into a neighbour.
                    r += p >> 11;
                    g += (p >> 5) & 0x3F;
                    b += p & 0x1F;
                }
            out.Plot(x, y,
                     static_cast<uint16_t>((r / count) << 11 | (g / count) << 5 | (b / count)));
        }
    return out;
}

void SampleCanvas::WritePixelText(int x, int y, std::string_view text, uint16_t colour, int scaleX,
                                  int scaleY)
{
    for (char ch : text) {
        for (int gy = 0; gy < PixelFont::kGlyphHeight; ++gy)
            for (int gx = 0; gx < PixelFont::kGlyphWidth; ++gx)
                if (PixelFont::IsSet(ch, gx, gy))
                    FillRect(x + gx * scaleX, y + gy * scaleY, scaleX, scaleY, colour);
        x += PixelFont::kAdvance * scaleX;
    }
}

ResourcePicture SampleCanvas::ToResourcePicture() const
{
    ResourcePicture picture;
    // Both dimensions must fit 16 bits, or the stored size would disagree with the pixel count.
    picture.width = static_cast<uint16_t>(m_width);
    picture.height = static_cast<uint16_t>(m_height);
    picture.pixels = m_pixels;
    return picture;
}

SpriteFilePicture SampleCanvas::ToSpritePicture() const
{
    SpriteFilePicture picture;
    picture.width = static_cast<uint16_t>(m_width);
    picture.height = static_cast<uint16_t>(m_height);
    picture.data = SpritePictureEncoder::Encode(picture.width, picture.height, m_pixels);
    return picture;
}
