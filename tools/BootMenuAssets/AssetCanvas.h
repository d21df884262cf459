// An RGBA picture in memory that the asset builder paints with rectangles, lines and
// pixel-font text, then writes as a PNG of 3 or 4 channels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct AssetColor {
    uint8_t r, g, b, a = 255;
};

class AssetCanvas {
public:
    AssetCanvas(int width, int height, AssetColor fill);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    void Plot(int x, int y, AssetColor c);
    AssetColor At(int x, int y) const;
    void FillRect(int x, int y, int w, int h, AssetColor c);
    void FrameRect(int x, int y, int w, int h, int thickness, AssetColor c);
    // Vertical blend from top to bottom over the whole canvas.
    void VerticalGradient(AssetColor top, AssetColor bottom);
    // A straight band of the given half-thickness between two points.
    void Band(float x0, float y0, float x1, float y1, float halfThickness, AssetColor c);
    // Pixel-font text, each font pixel a scale x scale block, with a one-block shadow.
    void Text(int x, int y, std::string_view text, int scale, AssetColor c, AssetColor shadow);
    void TextCentred(int centreX, int centreY, std::string_view text, int scale, AssetColor c,
                     AssetColor shadow);

    bool WritePng(const std::string& path, int channels) const;

private:
    void Glyphs(int x, int y, std::string_view text, int scale, AssetColor c);

    int m_width;
    int m_height;
    std::vector<uint8_t> m_rgba;
};
