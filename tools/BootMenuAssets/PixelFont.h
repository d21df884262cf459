// A tiny 5 x 7 pixel font of our own: capitals (lower case draws as capitals), digits and the
// punctuation of the boot menu's labels and of the sample's texts. Used by the asset builders;
// the game draws its text with VCFont.
#pragma once

#include <string_view>

class PixelFont {
public:
    static constexpr int kGlyphWidth = 5;
    static constexpr int kGlyphHeight = 7;
    static constexpr int kAdvance = kGlyphWidth + 1;

    // Whether pixel (x, y) of the glyph for c is set; unknown characters are blank.
    static bool IsSet(char c, int x, int y);
    // Width in font pixels of a line of text (no trailing gap).
    static int MeasureLine(std::string_view text);
};
