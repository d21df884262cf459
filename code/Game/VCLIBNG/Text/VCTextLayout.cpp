#include "VCLIBNG/Text/VCTextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Shortest word that may stand alone at the end of a text or paragraph.
constexpr uint32_t kShortWordLength = 6;

// Widths are summed in 64 bits: a hostile font's words may each be as wide as 32 bits allow.
struct FittedLine {
    uint32_t last;
    int64_t width;
};

int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// trunc(value) as a 32-bit integer, saturated (0 for NaN) instead of undefined when out of range.
int32_t TruncToInt(float value)
{
    if (std::isnan(value)) return 0;
    const double t = std::trunc(static_cast<double>(value));
    return static_cast<int32_t>(std::clamp(t, double(std::numeric_limits<int32_t>::min()),
                                           double(std::numeric_limits<int32_t>::max())));
}

FittedLine FitLine(std::span<const VCTextLayoutWord> words, uint32_t start, int32_t boxWidth,
                   int32_t space)
{
    const uint32_t n = static_cast<uint32_t>(words.size());
    int64_t running = 0;
    for (uint32_t j = start;; ++j) {
        const int64_t w = words[j].width;
        if (j == n - 1) {
            // The text's final word.
            if (running + w > boxWidth && j != start) {
                FittedLine line{j - 1, running - space};
                // Keep a short final word company on the last line.
                if (words[j].length < kShortWordLength && j - start >= 2) {
                    line.last = j - 2;
                    line.width -= words[j - 1].width;
                }
                return line;
            }
            return {j, running + w};
        }
        if (running + w > boxWidth && j != start && w <= boxWidth) {
            FittedLine line{j - 1, running - space};
            // A short word closing the text or its paragraph takes the previous word along,
            // but a line never gives up its only word.
            if (words[j].length < kShortWordLength && words[j].lineFeedAfter && line.last > start) {
                line.width -= words[line.last].width;
                --line.last;
            }
            return line;
        }
        if (words[j].lineFeedAfter) return {j, running + w};
        running += w + space;
    }
}

} // namespace

std::vector<VCTextLayoutLine> VCTextLayout::Layout(std::span<const VCTextLayoutWord> words,
                                                   int32_t space, float x1, float y1, float x2,
                                                   float y2, uint16_t alignment, int32_t lineStep)
{
    (void)y2; // lines below the box are still laid out; drawing clips them away
    std::vector<VCTextLayoutLine> lines;
    const uint32_t n = static_cast<uint32_t>(words.size());
    const int32_t boxWidth = TruncToInt(x2 - x1);
    float penY = y1;
    for (uint32_t start = 0; start < n;) {
        const FittedLine fit = FitLine(words, start, boxWidth, space);
        VCTextLayoutLine line;
        line.first = start;
        line.last = fit.last;
        line.width = Saturate(fit.width);
        line.y = penY;
        line.x = x1;
        // Unsigned on purpose: a line wider than the box lands far outside it and is clipped.
        const uint32_t slack = static_cast<uint32_t>(boxWidth) - static_cast<uint32_t>(line.width);
        if (alignment == Centre)
            line.x = x1 + static_cast<float>(slack / 2);
        else if (alignment == Right)
            line.x = x1 + static_cast<float>(slack);
        const uint32_t count = fit.last - start + 1;
        line.gap = space;
        if (alignment == Justify && count >= 3)
            line.gap =
                TruncToInt((x2 - x1 - static_cast<float>(line.width)) / static_cast<float>(count) +
                           static_cast<float>(space));
        if (alignment == Justify && boxWidth != 0 &&
            static_cast<int64_t>(line.width) * 100 / boxWidth >= 70) {
            line.lastFlush = true;
            line.lastX = x2 - static_cast<float>(words[fit.last].width);
        }
        lines.push_back(line);
        penY += static_cast<float>(lineStep);
        start = fit.last + 1;
    }
    return lines;
}

std::vector<float> VCTextLayout::WordPositions(const VCTextLayoutLine& line,
                                               std::span<const VCTextLayoutWord> words)
{
    std::vector<float> xs;
    float pen = line.x;
    for (uint32_t k = line.first; k <= line.last; ++k) {
        if (k == line.last && line.lastFlush) pen = line.lastX;
        xs.push_back(pen);
        pen += static_cast<float>(int64_t{words[k].width} + line.gap);
    }
    return xs;
}
