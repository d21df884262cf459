// A drawable font for the renderer tests, written as a font file and loaded: the lower-case
// letters and the space, each glyph a solid block of 4 x 6 pixels in one colour with a spacing of
// 1 (5 pixels a character). 'x' is hollow (covers nothing), so a text can start with a gap that
// shows where it was placed. Needs the draw manager only when a VCFontRenderer is made on it.
#pragma once

#include "VCLIBNG/Font/VCFont.h"
#include "support/RecordBytes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr uint16_t kSheetFontHeight = 6;
inline constexpr uint16_t kSheetFontGlyphWidth = 4;
inline constexpr int32_t kSheetFontCharWidth = kSheetFontGlyphWidth + 1;

inline std::unique_ptr<VCFont> MakeSheetTestFont(const std::string& name, uint16_t colour)
{
    std::u16string codes = u" ";
    for (char16_t c = u'a'; c <= u'z'; ++c) codes += c;
    const auto sheetWidth = static_cast<uint16_t>(codes.size() * kSheetFontGlyphWidth);
    std::vector<uint16_t> colours(size_t(sheetWidth) * kSheetFontHeight, colour);
    std::vector<uint16_t> alpha(colours.size(), 0x001F);
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] != u' ' && codes[i] != u'x') continue;
        for (uint32_t y = 0; y < kSheetFontHeight; ++y)
            for (uint32_t x = 0; x < kSheetFontGlyphWidth; ++x)
                alpha[y * sheetWidth + i * kSheetFontGlyphWidth + x] = 0;
    }
    Bytes b;
    std::string title = name;
    title.resize(52, '\0');
    b.Raw("VCFONT", 6).U32(0x200).Raw(title.data(), 52);
    b.U32(static_cast<uint32_t>(codes.size())).I32(1);
    for (size_t i = 0; i < codes.size(); ++i)
        b.U16(codes[i])
            .U32(static_cast<uint32_t>(i * kSheetFontGlyphWidth))
            .U32(kSheetFontGlyphWidth)
            .I32(0)
            .I32(0);
    for (const auto* sheet : {&colours, &alpha}) {
        b.U16(sheetWidth).U16(kSheetFontHeight).U32(0).U32(uint32_t(sheet->size() * 2));
        b.Raw(sheet->data(), sheet->size() * 2);
    }
    auto font = std::make_unique<VCFont>();
    if (!font->Load(b.WriteTo(name + ".fnt"))) return nullptr;
    return font;
}
