/*
 * Converts pictures between locked 16-bit viewports and a run-coded byte form, and recolours the
 * coded form in place. A coded line is a first and a last column followed by the pixels from one
 * to the other, all low byte first. FindCrop finds the rectangle that Encode takes, Darken and
 * ApplyTint rewrite pixels without changing a run's length, and Decode expands the lines again. No
 * table of line starts exists, so a reader must walk the lines in order from the top.
 */
#include "Elements/MWFramePicture.h"

#include "VCLIBNG/Draw/VCViewport.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads byte by byte, so the address may be odd and the host's byte order does not matter.
uint16_t LoadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

void StoreU16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Calls visit(pixel bytes) for every pixel of every visible run, never past the data.
template <typename Visit>
void ForEachVisiblePixel(std::span<uint8_t> data, uint16_t height, Visit visit)
{
    // The offset never passes the data's size, so the unsigned subtraction in the loop test cannot
    // wrap.
    size_t at = 0;
    for (uint16_t line = 0; line < height && data.size() - at >= 4; ++line) {
        const uint16_t first = LoadU16(&data[at]);
        const uint16_t last = LoadU16(&data[at + 2]);
        at += 4;
        // Such a line has no pixel bytes: the next line's header follows at once. Decode must skip
        // by the same rule.
        if (last == MWFramePicture::kNoColumn || last < first) continue;
        // A run of columns 2 to 5 needs four pixels; with six bytes left, three are visited and
        // the walk then stops.
        const size_t count = std::min<size_t>(size_t(last - first) + 1, (data.size() - at) / 2);
        for (size_t i = 0; i < count; ++i, at += 2) visit(&data[at]);
        if (count < size_t(last - first) + 1) return;
    }
}

} // namespace

// Fills the area common to picture and viewport, keying what no run covers; viewport pixels
// outside it stay untouched.
void MWFramePicture::Decode(const VCViewport& viewport, std::span<const uint8_t> data,
                            uint16_t width, uint16_t height, DecodeMode mode, uint16_t colour)
{
    if (viewport.pixels == nullptr) return;
    // The pitch counts bytes, the row pointer 16-bit pixels.
    const size_t stride = viewport.pitch / 2;
    const size_t shownWidth = std::min(width, viewport.width);
    const size_t shownHeight = std::min(height, viewport.height);
    size_t at = 0;
    for (size_t line = 0; line < shownHeight; ++line) {
        uint16_t* row = viewport.pixels + line * stride;
        // With these defaults a line without a run is keyed whole by the first fill below.
        size_t first = shownWidth;
        size_t count = 0;
        if (data.size() - at >= 4) {
            const uint16_t lineFirst = LoadU16(&data[at]);
            const uint16_t lineLast = LoadU16(&data[at + 2]);
            at += 4;
            if (lineLast != kNoColumn && lineLast >= lineFirst) {
                const size_t stored = size_t(lineLast - lineFirst) + 1;
                const size_t available = std::min(stored, (data.size() - at) / 2);
                // Clamping the start first keeps the subtraction on the next line from wrapping
                // when a run begins right of the shown width.
                first = std::min<size_t>(lineFirst, shownWidth);
                count = std::min(available, shownWidth - first);
                const uint8_t* source = &data[at];
                uint16_t* target = row + first;
                switch (mode) {
                case DecodeMode::Copy: std::memcpy(target, source, count * 2); break;
                case DecodeMode::Silhouette:
                    // Keyed and placeholder pixels keep their values, so only the remaining ones
                    // take the flat colour.
                    for (size_t i = 0; i < count; ++i) {
                        const uint16_t pixel = LoadU16(source + 2 * i);
                        target[i] =
                            pixel == kColourKey || pixel == kTintPlaceholder ? pixel : colour;
                    }
                    break;
                case DecodeMode::DarkPlaceholders:
                    for (size_t i = 0; i < count; ++i) {
                        const uint16_t pixel = LoadU16(source + 2 * i);
                        target[i] = pixel == kTintPlaceholder ? 0 : pixel;
                    }
                    break;
                }
                // A line whose data ends early ends the picture: the rest is keyed.
                at = available < stored ? data.size() : at + stored * 2;
            }
        } else {
            at = data.size();
        }
        // With eight columns shown and three pixels from column 2, this keys columns 0 and 1, the
        // next fill columns 5 to 7.
        std::fill(row, row + first, kColourKey);
        std::fill(row + first + count, row + shownWidth, kColourKey);
    }
}

void MWFramePicture::Darken(std::span<uint8_t> data, uint16_t height, uint32_t percentage)
{
    // Channels are scaled as five bits and capped at 31. At 50 percent 31 becomes 15, so 0xFFFF
    // turns into 0x7BCF; green's lowest bit is dropped even at 100 percent.
    const auto scale = [percentage](uint32_t channel) {
        return std::min<uint32_t>(31, channel * percentage / 100);
    };
    ForEachVisiblePixel(data, height, [&](uint8_t* at) {
        const uint16_t pixel = LoadU16(at);
        // Both values are markers that later steps compare exactly, so they must not be scaled.
        if (pixel == kColourKey || pixel == kTintPlaceholder) return;
        const uint32_t red = scale(pixel >> 11);
        const uint32_t green = scale((pixel >> 6) & 0x1F);
        const uint32_t blue = scale(pixel & 0x1F);
        StoreU16(at, static_cast<uint16_t>(red << 11 | green << 6 | blue));
    });
}

void MWFramePicture::ApplyTint(std::span<uint8_t> data, uint16_t height, uint16_t tint)
{
    ForEachVisiblePixel(data, height, [tint](uint8_t* at) {
        const uint16_t pixel = LoadU16(at);
        // Pixels already equal to the tint move one value up, so that afterwards the tint value
        // marks former placeholders.
        if (pixel == tint)
            StoreU16(at, static_cast<uint16_t>(tint + 1));
        else if (pixel == kTintPlaceholder)
            StoreU16(at, tint);
    });
}

// Finds the smallest rectangle around the pixels that are not keyed. When it answers false the
// outputs are left unchanged.
bool MWFramePicture::FindCrop(const VCViewport& viewport, uint16_t& x, uint16_t& y, uint16_t& width,
                              uint16_t& height)
{
    if (viewport.pixels == nullptr) return false;
    const size_t stride = viewport.pitch / 2;
    size_t minX = viewport.width, minY = viewport.height, maxX = 0, maxY = 0;
    for (size_t row = 0; row < viewport.height; ++row) {
        const uint16_t* line = viewport.pixels + row * stride;
        for (size_t column = 0; column < viewport.width; ++column) {
            if (line[column] == kColourKey) continue;
            minX = std::min(minX, column);
            maxX = std::max(maxX, column);
            minY = std::min(minY, row);
            // Rows are visited in ascending order, so the latest one is the maximum.
            maxY = row;
        }
    }
    if (minX > maxX || minY > maxY) return false;
    x = static_cast<uint16_t>(minX);
    y = static_cast<uint16_t>(minY);
    // Both bounds are inclusive: columns 3 to 7 give a width of 5.
    width = static_cast<uint16_t>(maxX - minX + 1);
    height = static_cast<uint16_t>(maxY - minY + 1);
    return true;
}

std::vector<uint8_t> MWFramePicture::Encode(const VCViewport& viewport, uint16_t x, uint16_t y,
                                            uint16_t width, uint16_t height)
{
    std::vector<uint8_t> out;
    if (viewport.pixels == nullptr) return out;
    const size_t stride = viewport.pitch / 2;
    // An area reaching past the viewport is cut, so fewer than the requested lines may be coded.
    const size_t right = std::min<size_t>(size_t(x) + width, viewport.width);
    const size_t bottom = std::min<size_t>(size_t(y) + height, viewport.height);
    for (size_t row = y; row < bottom; ++row) {
        const uint16_t* line = viewport.pixels + row * stride;
        // The right edge stands for no pixel found, as no column in the loop can equal it.
        size_t first = right;
        size_t last = 0;
        for (size_t column = x; column < right; ++column) {
            if (line[column] == kColourKey) continue;
            if (first == right) first = column;
            last = column;
        }
        if (first == right) {
            PutU16(out, kNoColumn);
            PutU16(out, kNoColumn);
            continue;
        }
        // Columns are stored relative to the crop: with x at 10, pixels in columns 12 to 14 give 2
        // and 4.
        PutU16(out, static_cast<uint16_t>(first - x));
        PutU16(out, static_cast<uint16_t>(last - x));
        // Keyed pixels inside the run are stored too, since a line holds just one run.
        for (size_t column = first; column <= last; ++column) PutU16(out, line[column]);
    }
    return out;
}
