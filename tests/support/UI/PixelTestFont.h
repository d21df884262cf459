// A font for the interface tests, measured like the boot menu's 5 x 7 pixel font: every printable
// ASCII character one strip of the glyph width with a gap of one pixel, plus the letter spacing
// the test asks for. Only the metrics are filled (no sheets): enough to measure and refuse text.
#pragma once

#include "BootMenuAssets/PixelFont.h"
#include "VCLIBNG/Font/VCFont.h"

#include <memory>
#include <string>

inline std::unique_ptr<VCFont> MakePixelTestFont(const std::string& name, int32_t spacing = 1)
{
    auto font = std::make_unique<VCFont>();
    font->SetName(name);
    font->SetLetterSpacing(spacing);
    for (char c = ' '; c <= '~'; ++c) {
        VCFontGlyph glyph;
        glyph.x = static_cast<uint32_t>(c - ' ') * PixelFont::kAdvance;
        glyph.width = PixelFont::kGlyphWidth;
        glyph.rightBearing = PixelFont::kAdvance - PixelFont::kGlyphWidth;
        font->SetGlyph(static_cast<uint16_t>(c), glyph);
    }
    return font;
}

// The width of one character of that font: the glyph's advance plus the spacing.
inline uint32_t PixelTestCharWidth(int32_t spacing = 1)
{
    return static_cast<uint32_t>(PixelFont::kAdvance + spacing);
}
