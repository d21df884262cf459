// Draws UTF-16 text with a VCFont into draw-manager surfaces: characters, strings at a point
// and word-wrapped paragraphs in a box, and measures strings. Owned by the menus, dialogue
// window, loading screen, tooltips and text widgets, one per font they draw with; it must go
// (or release its surfaces) before its font and the draw manager.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>
#include <string_view>

class VCDrawManager;
class VCFont;

class VCFontRenderer {
public:
    static constexpr uint32_t kFlagColorKey = 0x1;

    // Copies the font's sheets into two surfaces; with kFlagColorKey, uncovered pixels become
    // pure green and glyphs are drawn through that colour key instead of the alpha sheet.
    VCFontRenderer(VCFont* font, uint32_t flags);
    VCFontRenderer(const VCFontRenderer&) = delete;
    VCFontRenderer& operator=(const VCFontRenderer&) = delete;

    // The virtual operations keep the order of the renderer's slot table.
    virtual ~VCFontRenderer();
    // Blits one glyph at the pen, clipped, and moves the pen past it; false when nothing was drawn.
    virtual bool DrawChar(uint16_t code, VCSurfaceId target, VCGeoPoint2D& pen,
                          const VCGeoBoundingBox2D& clip);
    // Deletes the two sheet surfaces; false when a deletion failed.
    virtual bool ReleaseSurfaces();
    // For a renderer that outlived its draw manager: the sheets went with it, so nothing is
    // deleted through it any more.
    void ForgetSurfaces() { m_drawManager = nullptr; }

    // The last DrawChar's result; true for an empty string.
    bool DrawString(std::u16string_view text, VCSurfaceId target, VCGeoPoint2D& pen,
                    const VCGeoBoundingBox2D& clip);
    bool DrawText(std::u16string_view text, VCSurfaceId target, const VCGeoPoint2D& point);
    // Word-wrapped text in the box with alignment 0 left, 1 centre, 2 justify, 3 right;
    // answers the number of lines, those below the box included.
    uint16_t DrawTextInBox(std::u16string_view text, VCSurfaceId target,
                           const VCGeoBoundingBox2D& box, uint16_t alignment, uint16_t overlap);
    int32_t MeasureText(std::u16string_view text);

    // The height of the glyph sheet: one line of text.
    int32_t GetLineHeight() const { return m_sheetHeight; }
    VCSurfaceId GetColorSurface() const { return m_colorSurface; }
    VCSurfaceId GetAlphaSurface() const { return m_alphaSurface; }

private:
    bool AlphaBlit(const VCGeoBoundingBox2D& source, VCSurfaceId target,
                   const VCGeoBoundingBox2D& destination);
    bool ColorKeyBlit(const VCGeoBoundingBox2D& source, VCSurfaceId target,
                      const VCGeoBoundingBox2D& destination);
    void KeyUncoveredPixels();

    VCFont* m_font;
    VCDrawManager* m_drawManager;
    VCSurfaceId m_colorSurface = 0;
    VCSurfaceId m_alphaSurface = 0;
    bool (VCFontRenderer::*m_glyphBlit)(const VCGeoBoundingBox2D&, VCSurfaceId,
                                        const VCGeoBoundingBox2D&);
    int32_t m_sheetHeight = 0;
};
