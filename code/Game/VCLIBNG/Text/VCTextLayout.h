// Word wrapping of boxed text as a pure computation: which words go on which line and
// where each line starts. VCFontRenderer::DrawTextInBox draws from it; tests and tools
// use it without any surface.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// One word as the layout sees it: its measured width, its length in characters and
// whether a line feed follows it.
struct VCTextLayoutWord {
    int32_t width = 0;
    uint32_t length = 0;
    bool lineFeedAfter = false;
};

struct VCTextLayoutLine {
    uint32_t first = 0;     // index of the line's first word
    uint32_t last = 0;      // index of the line's last word (inclusive)
    int32_t width = 0;      // the line's width as the fitting computed it
    float x = 0.0f;         // pen x of the first word
    float y = 0.0f;         // pen y of the line
    int32_t gap = 0;        // added to the pen after every word but the last
    bool lastFlush = false; // justified line: the last word is put flush right at lastX
    float lastX = 0.0f;
};

class VCTextLayout {
public:
    enum Alignment : uint16_t {
        Left = 0,
        Centre = 1,
        Justify = 2,
        Right = 3
    };

    // Lays out the words in the box (x1, y1)-(x2, y2); lineStep is the sheet height minus
    // the overlap. Every line holds at least one word, so the walk always ends.
    static std::vector<VCTextLayoutLine> Layout(std::span<const VCTextLayoutWord> words,
                                                int32_t spaceWidth, float x1, float y1, float x2,
                                                float y2, uint16_t alignment, int32_t lineStep);

    // Pen x of every word of a line, assuming each drawn word moves the pen by its width.
    static std::vector<float> WordPositions(const VCTextLayoutLine& line,
                                            std::span<const VCTextLayoutWord> words);
};
