/*
 * Draws text by copying glyph rectangles from a font's colour and alpha sheets into a target
 * surface. The constructor copies both sheets into draw-manager surfaces and chooses one of two
 * blit functions, which DrawChar calls through a member pointer. A pen passed by reference carries
 * the position from glyph to glyph, so the string and box methods all come down to DrawChar. Boxed
 * text is first split, measured and laid out, then drawn line by line. Once the draw manager
 * pointer is null, drawing does nothing.
 */
#include "VCLIBNG/Text/VCFontRenderer.h"

#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Text/VCTextLayout.h"
#include "VCLIBNG/Text/VCTextSpliter.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::u16string_view kBoxSeparators = u" \n\r\t";
constexpr uint16_t kKeyGreen16 = 0x07E0;
constexpr uint16_t kKeyGreen15 = 0x03E0;

// The comparisons are negated so that a NaN coordinate also counts as empty, as does a box of no
// width, say x from 5 to 5.
bool IsEmpty(const VCGeoBoundingBox2D& box)
{
    return !box.IsValid() || !(box.max.x > box.min.x) || !(box.max.y > box.min.y);
}

} // namespace

VCFontRenderer::VCFontRenderer(VCFont* font, uint32_t flags)
    : m_font(font), m_drawManager(VCDrawManager::gInstance), m_glyphBlit(&VCFontRenderer::AlphaBlit)
{
    // Leaving here keeps the line height and both surface ids at 0.
    if (!m_font || !m_drawManager) return;
    VCPictureSixteen& color = m_font->GetColorSheet();
    VCPictureSixteen& alpha = m_font->GetAlphaSheet();
    m_sheetHeight = color.GetHeight();
    m_colorSurface = m_drawManager->CreateSurface(color.GetWidth(), color.GetHeight(), 0);
    m_alphaSurface = m_drawManager->CreateSurface(alpha.GetWidth(), alpha.GetHeight(), 0);
    color.CopyToSurface(*m_drawManager, m_colorSurface);
    alpha.CopyToSurface(*m_drawManager, m_alphaSurface);
    if (flags & kFlagColorKey) {
        // Both surfaces must be filled by now, since this reads the alpha pixels and writes into
        // the colour ones.
        KeyUncoveredPixels();
        m_glyphBlit = &VCFontRenderer::ColorKeyBlit;
    }
}

// Inside a destructor the virtual call resolves to this class's own ReleaseSurfaces, even if a
// derived class overrides it.
VCFontRenderer::~VCFontRenderer() { ReleaseSurfaces(); }

void VCFontRenderer::KeyUncoveredPixels()
{
    VCViewport color, alpha;
    if (!m_drawManager->LockViewport(m_colorSurface, color, kVCLockRead | kVCLockWrite)) return;
    if (!m_drawManager->LockViewport(m_alphaSurface, alpha, kVCLockRead)) {
        m_drawManager->ReleaseViewport(color);
        return;
    }
    // Full green is six bits in a 5-6-5 pixel (0x07E0) but five in a 5-5-5 pixel (0x03E0), so the
    // key follows the surface's depth.
    const uint16_t key = color.bitsPerPixel == 15 ? kKeyGreen15 : kKeyGreen16;
    // The sheets are paired pixel by pixel; only their common part is looked at.
    const uint32_t width = std::min(color.width, alpha.width);
    const uint32_t height = std::min(color.height, alpha.height);
    // The pitch is in bytes and a pixel takes two, so pitch / 2 is the row step in pixels: with a
    // pitch of 512, pixel (3, 2) lies at 2 * 256 + 3 = 515.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (alpha.pixels[y * (alpha.pitch / 2) + x] == 0)
                color.pixels[y * (color.pitch / 2) + x] = key;
    m_drawManager->ReleaseViewport(alpha);
    m_drawManager->ReleaseViewport(color);
    m_drawManager->SetColorKey(m_colorSurface, key);
}

bool VCFontRenderer::AlphaBlit(const VCGeoBoundingBox2D& source, VCSurfaceId target,
                               const VCGeoBoundingBox2D& destination)
{
    return m_drawManager->BlitWithAlphaSurface(m_colorSurface, &source, target, &destination,
                                               m_alphaSurface, kVCBlitColorKey);
}

bool VCFontRenderer::ColorKeyBlit(const VCGeoBoundingBox2D& source, VCSurfaceId target,
                                  const VCGeoBoundingBox2D& destination)
{
    return m_drawManager->Blit(m_colorSurface, &source, target, &destination, kVCBlitColorKey);
}

bool VCFontRenderer::DrawChar(uint16_t code, VCSurfaceId target, VCGeoPoint2D& pen,
                              const VCGeoBoundingBox2D& clip)
{
    if (!m_drawManager || !m_font) return false;
    const VCFontGlyph* glyph = m_font->FindGlyph(code);
    if (!glyph) return false;
    const float width = static_cast<float>(glyph->width);
    pen.x += static_cast<float>(glyph->leftBearing);
    const VCGeoBoundingBox2D whole(pen.x, pen.y, pen.x + width,
                                   pen.y + static_cast<float>(m_sheetHeight));
    const VCGeoBoundingBox2D destination = whole.Intersection(clip);
    if (IsEmpty(destination)) return false;
    // The source shrinks with the clipping.
    const VCGeoPoint2D shift(static_cast<float>(glyph->x) - pen.x, -pen.y);
    const VCGeoBoundingBox2D source = destination.Plus(shift);
    const bool drawn = (this->*m_glyphBlit)(source, target, destination);
    // The left bearing was added before drawing, so width, right bearing and letter spacing
    // complete the advance. Bearing and spacing are summed in 64 bits so that the sum cannot
    // overflow.
    pen.x += static_cast<float>(int64_t{glyph->rightBearing} + m_font->GetLetterSpacing()) + width;
    return drawn;
}

bool VCFontRenderer::DrawString(std::u16string_view text, VCSurfaceId target, VCGeoPoint2D& pen,
                                const VCGeoBoundingBox2D& clip)
{
    bool result = true;
    for (char16_t c : text) result = DrawChar(c, target, pen, clip);
    return result;
}

bool VCFontRenderer::DrawText(std::u16string_view text, VCSurfaceId target,
                              const VCGeoPoint2D& point)
{
    if (!m_drawManager) return false;
    VCGeoPoint2D pen = point;
    const VCGeoBoundingBox2D clip(0.0f, 0.0f,
                                  static_cast<float>(m_drawManager->GetSurfaceWidth(target)),
                                  static_cast<float>(m_drawManager->GetSurfaceHeight(target)));
    return DrawString(text, target, pen, clip);
}

int32_t VCFontRenderer::MeasureText(std::u16string_view text)
{
    if (!m_font) return 0;
    // Summed in 64 bits, which hold a billion extreme advances: a hostile font must not
    // overflow, a valid one never comes near the limits.
    const int64_t spacing = m_font->GetLetterSpacing();
    int64_t width = 0;
    // Spacing follows each character, the last one too: three advances of 10 with spacing 1
    // measure 33.
    for (char16_t c : text) width += spacing + m_font->GetCharAdvance(c);
    return VCFont::SaturateWidth(width);
}

uint16_t VCFontRenderer::DrawTextInBox(std::u16string_view text, VCSurfaceId target,
                                       const VCGeoBoundingBox2D& box, uint16_t alignment,
                                       uint16_t overlap)
{
    VCTextSpliter<char16_t> split;
    split.Split(text, kBoxSeparators);
    const auto& words = split.Words();
    auto& separators = split.Separators();
    // Text made only of separators yields no words; without this exit, words.size() - 1 below
    // would wrap round to a huge size.
    if (words.empty()) return 0;
    // Drops a separator after the final word, leaving just those between two words: "a b " has two
    // words and keeps one separator.
    separators.resize(words.size() - 1);

    std::vector<VCTextLayoutWord> measured(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        measured[i].width = MeasureText(words[i]);
        measured[i].length = static_cast<uint32_t>(words[i].size());
        // The splitter keeps the first separator after a word, so a line feed forces a break only
        // when it directly follows the word.
        measured[i].lineFeedAfter = i < separators.size() && separators[i] == u"\n";
    }
    // The overlap pulls lines together: a sheet height of 20 with overlap 4 puts them 16 apart.
    const int32_t lineStep = m_sheetHeight - overlap;
    const auto lines = VCTextLayout::Layout(measured, MeasureText(u" "), box.min.x, box.min.y,
                                            box.max.x, box.max.y, alignment, lineStep);
    for (const VCTextLayoutLine& line : lines) {
        VCGeoPoint2D pen(line.x, line.y);
        // line.last is inclusive but left out of this loop, because a justified last word is
        // placed at lastX and not where the gaps leave the pen.
        for (uint32_t k = line.first; k < line.last; ++k) {
            for (char16_t c : words[k]) DrawChar(c, target, pen, box);
            pen.x += static_cast<float>(line.gap);
        }
        if (line.lastFlush) pen.x = line.lastX;
        DrawString(words[line.last], target, pen, box);
    }
    return static_cast<uint16_t>(lines.size());
}

bool VCFontRenderer::ReleaseSurfaces()
{
    if (!m_drawManager) return true;
    bool ok = m_drawManager->DeleteSurface(m_colorSurface);
    if (ok) ok = m_drawManager->DeleteSurface(m_alphaSurface);
    // Clearing the pointer makes a second call, such as the destructor's after an explicit
    // release, return without deleting the surfaces again.
    m_drawManager = nullptr;
    return ok;
}
