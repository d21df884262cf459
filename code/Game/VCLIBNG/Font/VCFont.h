// A bitmap font: glyphs by 16-bit character code and two same-sized glyph sheets (colour and
// coverage). Read from and written to ".fnt" files; owned by the menus, dialogue window,
// loading screen and tooltips, and drawn by VCFontRenderer.
#pragma once

#include "VCLIBNG/Font/VCFontGlyph.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class VCFile;

class VCFont {
public:
    static constexpr uint32_t kCurrentVersion = 0x200;
    static constexpr uint32_t kNameBytes = 52;

    // The file's header as read: version, name, glyph count and (from 0x200 on) spacing.
    struct Header {
        uint32_t version = 0;
        char name[kNameBytes] = {};
        uint32_t glyphCount = 0;
        int32_t letterSpacing = 0;
    };

    VCFont();
    VCFont(const VCFont&) = delete;
    VCFont& operator=(const VCFont&) = delete;

    // The virtual operations keep the order of the font's slot table.
    virtual bool ReadFrom(VCFile& file);
    virtual bool WriteTo(VCFile& file);
    virtual ~VCFont();

    bool Load(const std::string& fileName);

    // Null for a code the font lacks; each missing code is reported once per font name.
    const VCFontGlyph* FindGlyph(uint16_t code);
    // Left bearing + width + right bearing; 0 for a missing glyph. Computed in 64 bits and
    // saturated, so that no hostile glyph overflows; valid fonts never come near the limits.
    int32_t GetCharAdvance(uint16_t code);
    std::string GetName() const;

    const Header& GetHeader() const { return m_header; }
    int32_t GetLetterSpacing() const { return m_header.letterSpacing; }
    const std::map<uint16_t, VCFontGlyph>& GetGlyphs() const { return m_glyphs; }
    VCPictureSixteen& GetColorSheet() { return m_colorSheet; }
    VCPictureSixteen& GetAlphaSheet() { return m_alphaSheet; }

    // For the builders that make fonts: the name is cut to 51 bytes.
    void SetName(const std::string& name);
    void SetLetterSpacing(int32_t spacing) { m_header.letterSpacing = spacing; }
    void SetGlyph(uint16_t code, const VCFontGlyph& glyph);

    // A width summed in 64 bits, brought back into 32 bits by saturating.
    static int32_t SaturateWidth(int64_t width);

    // Missing-character reports made so far by all fonts (each name and code at most once).
    static uint32_t MissingReportCount();

private:
    bool ReadHeader(VCFile& file);
    void ClearGlyphs();

    // Glyph look-up by code in two steps (high byte, low byte); pages exist only for the
    // high bytes in use. Pointers into m_glyphs stay valid while the glyph is held.
    using GlyphPage = std::array<const VCFontGlyph*, 256>;

    Header m_header;
    std::map<uint16_t, VCFontGlyph> m_glyphs;
    std::array<std::unique_ptr<GlyphPage>, 256> m_pages;
    VCPictureSixteen m_colorSheet;
    VCPictureSixteen m_alphaSheet;
};
