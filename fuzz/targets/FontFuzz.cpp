// Fuzz target: the font file, then every measure taken from its glyphs: advances, measured
// strings and word-wrapped boxes in every alignment (a renderer without a draw manager lays
// text out but draws nothing).
#include "FuzzScratch.h"

#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Text/VCFontRenderer.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzScratch::Enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Put("input.fnt", data, size)) return 0;
    VCFont font;
    if (!font.Load("input.fnt")) return 0;
    // Missing characters are remembered per font name for good; one name keeps that table small.
    font.SetName("fuzz");
    std::u16string text;
    for (const auto& [code, glyph] : font.GetGlyphs()) {
        font.GetCharAdvance(code);
        if (text.size() < 64) {
            text += static_cast<char16_t>(code);
            text += text.size() % 5 == 0 ? u'\n' : u' ';
        }
    }
    VCFontRenderer renderer(&font, 0);
    renderer.MeasureText(text);
    const VCGeoBoundingBox2D box(0.0f, 0.0f, 120.0f, 80.0f);
    for (uint16_t alignment = 0; alignment < 4; ++alignment)
        renderer.DrawTextInBox(text, 0, box, alignment, 2);
    return 0;
}
