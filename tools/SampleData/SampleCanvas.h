// An RGB565 picture in memory that the sample-data builder paints with rectangles, ellipses,
// bands and speckles, for the level background, its minimap, the cursors and effect frames.
#pragma once

#include "ResourceBuilder/ResourceFileWriter.h"
#include "SpriteBuilder/SpriteFileWriter.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The 16-bit colour of an 8-bit-per-channel one.
constexpr uint16_t Rgb565(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// The 8-bit channels of a 16-bit colour (each channel's bits at the top).
constexpr int Red8(uint16_t c) { return (c >> 11 & 0x1F) << 3; }
constexpr int Green8(uint16_t c) { return (c >> 5 & 0x3F) << 2; }
constexpr int Blue8(uint16_t c) { return (c & 0x1F) << 3; }

// The 16-bit colour of channels worked out past 0 to 255, clamped into it.
constexpr uint16_t Rgb565Clamped(int r, int g, int b)
{
    const auto channel = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return Rgb565(channel(r), channel(g), channel(b));
}

class SampleCanvas {
public:
    SampleCanvas(int width, int height, uint16_t fill);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<uint16_t>& Pixels() const { return m_pixels; }

    // Everything outside the canvas is left alone.
    void Plot(int x, int y, uint16_t colour);
    uint16_t At(int x, int y) const;
    void FillRect(int x, int y, int w, int h, uint16_t colour);
    void FrameRect(int x, int y, int w, int h, uint16_t colour);
    // The ellipse inside the box (x, y, w, h).
    void FillEllipse(int x, int y, int w, int h, uint16_t colour);
    // A straight band of the given half-thickness between two points.
    void Band(float x0, float y0, float x1, float y1, float halfThickness, uint16_t colour);
    // A line of our pixel font, its first glyph's top left at (x, y), each font pixel drawn
    // scaleX by scaleY.
    void WritePixelText(int x, int y, std::string_view text, uint16_t colour, int scaleX = 1,
                        int scaleY = 1);
    // The pixels as a resource file's picture.
    ResourcePicture ToResourcePicture() const;
    // The pixels as a sprite file's picture, its colour key left out.
    SpriteFilePicture ToSpritePicture() const;
    // The picture shrunk by whole factors, each pixel the average of its block.
    SampleCanvas Shrunk(int factorX, int factorY) const;

private:
    int m_width;
    int m_height;
    std::vector<uint16_t> m_pixels;
};
