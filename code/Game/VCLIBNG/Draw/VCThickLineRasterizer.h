// The CPU rasteriser behind VCDrawManager::DrawThickLine: a straight band of a given width
// with anti-aliased long edges, written into a locked 16-bit viewport. Stateless.
#pragma once

#include "VCLIBNG/Draw/VCViewport.h"

#include <cstdint>

class VCThickLineRasterizer {
public:
    // Draws the band from (x1, y1) to (x2, y2). The line is walked along its major axis, one
    // column (or row) per pixel from the smaller end over trunc(length along the axis) + 1
    // columns; each column covers the band's extent across it, width over the cosine of the
    // line's angle. Inner pixels take the colour, edge pixels are mixed by the part of their
    // area inside the band. Only pixels inside the viewport are touched. False, drawing
    // nothing, for equal points or non-finite input.
    static bool Draw(const VCViewport& target, float x1, float y1, float x2, float y2, float width,
                     std::uint16_t color);

    // Mixes colour over old with coverage 0..256 on the 8-bit expansions of both pixels.
    static std::uint16_t Mix(std::uint16_t old, std::uint16_t color, std::int32_t coverage);

    // Area of the cell [0, 1] x [row, row + 1] lying before an edge that runs across the cell
    // from f0 at its near side to f1 at its far side (the part with a smaller minor coordinate).
    static double AreaBefore(double f0, double f1, double row);
};
