/*
 * Paints into a row-by-row buffer of four bytes per pixel and saves it as a PNG. Shapes and text
 * all end in Plot, which clips to the canvas and replaces the old pixel, alpha included, so later
 * calls cover earlier ones and nothing is blended. Centred text passes through Text and Glyphs,
 * which turn each set font pixel into a small FillRect.
 */
#include "BootMenuAssets/AssetCanvas.h"

#include "BootMenuAssets/PixelFont.h"

#include <cmath>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

AssetCanvas::AssetCanvas(int width, int height, AssetColor fill)
    : m_width(width), m_height(height), m_rgba(static_cast<size_t>(width) * height * 4)
{
    FillRect(0, 0, width, height, fill);
}

void AssetCanvas::Plot(int x, int y, AssetColor c)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    uint8_t* p = &m_rgba[(static_cast<size_t>(y) * m_width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// Unlike Plot this has no bounds check: x and y must lie inside the canvas.
AssetColor AssetCanvas::At(int x, int y) const
{
    const uint8_t* p = &m_rgba[(static_cast<size_t>(y) * m_width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void AssetCanvas::FillRect(int x, int y, int w, int h, AssetColor c)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Plot(i, j, c);
}

void AssetCanvas::FrameRect(int x, int y, int w, int h, int t, AssetColor c)
{
    FillRect(x, y, w, t, c);
    FillRect(x, y + h - t, w, t, c);
    FillRect(x, y, t, h, c);
    FillRect(x + w - t, y, t, h, c);
}

void AssetCanvas::VerticalGradient(AssetColor top, AssetColor bottom)
{
    for (int y = 0; y < m_height; ++y) {
        // k runs from 0 on the top row to 255 on the bottom one, so both end colours are met
        // exactly. A canvas one row high takes the top colour, which avoids dividing by zero.
        const int k = m_height > 1 ? y * 255 / (m_height - 1) : 0;
        auto mix = [k](uint8_t a, uint8_t b) {
            return static_cast<uint8_t>((a * (255 - k) + b * k) / 255);
        };
        const AssetColor c{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 255};
        FillRect(0, y, m_width, 1, c);
    }
}

void AssetCanvas::Band(float x0, float y0, float x1, float y1, float half, AssetColor c)
{
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    // Equal end points give no direction and would divide by zero below, so nothing is drawn.
    if (len2 <= 0.0f) return;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // Where the pixel's centre projects onto the line, 0 at the start and 1 at the end.
            // Skipping values outside that range cuts the band's ends square.
            float t = (px * dx + py * dy) / len2;
            if (t < 0.0f || t > 1.0f) continue;
            const float ex = px - t * dx, ey = py - t * dy;
            if (std::sqrt(ex * ex + ey * ey) <= half) Plot(x, y, c);
        }
}

void AssetCanvas::Glyphs(int x, int y, std::string_view text, int scale, AssetColor c)
{
    for (size_t n = 0; n < text.size(); ++n)
        for (int gy = 0; gy < PixelFont::kGlyphHeight; ++gy)
            for (int gx = 0; gx < PixelFont::kGlyphWidth; ++gx)
                if (PixelFont::IsSet(text[n], gx, gy))
                    FillRect(x + (static_cast<int>(n) * PixelFont::kAdvance + gx) * scale,
                             y + gy * scale, scale, scale, c);
}

void AssetCanvas::Text(int x, int y, std::string_view text, int scale, AssetColor c,
                       AssetColor shadow)
{
    // The shadow is shifted by half a font pixel, but at least one: scale 12 gives 6, scale 3
    // gives 1. It is drawn first so that the text covers it.
    const int off = scale > 2 ? scale / 2 : 1;
    Glyphs(x + off, y + off, text, scale, shadow);
    Glyphs(x, y, text, scale, c);
}

void AssetCanvas::TextCentred(int cx, int cy, std::string_view text, int scale, AssetColor c,
                              AssetColor shadow)
{
    const int w = PixelFont::MeasureLine(text) * scale;
    const int h = PixelFont::kGlyphHeight * scale;
    Text(cx - w / 2, cy - h / 2, text, scale, c, shadow);
}

bool AssetCanvas::WritePng(const std::string& path, int channels) const
{
    if (channels == 4)
        return stbi_write_png(path.c_str(), m_width, m_height, 4, m_rgba.data(), m_width * 4) != 0;
    // Any channel count but 4 is written as 3, with alpha dropped rather than blended in.
    std::vector<uint8_t> rgb(static_cast<size_t>(m_width) * m_height * 3);
    for (size_t i = 0, n = static_cast<size_t>(m_width) * m_height; i < n; ++i)
        for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = m_rgba[i * 4 + k];
    return stbi_write_png(path.c_str(), m_width, m_height, 3, rgb.data(), m_width * 3) != 0;
}
