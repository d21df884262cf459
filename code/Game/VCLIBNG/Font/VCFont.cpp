/*
 * Loads, saves and looks up bitmap font glyphs. One serial order is used in both directions:
 * header, glyph entries, colour sheet, coverage sheet. The glyphs live in an ordered map, and a
 * two-step page table points into it for fast look-up, so the two must change together through
 * SetGlyph and ClearGlyphs. Look-ups that fail are recorded in tables shared by all fonts, which
 * take no lock.
 */
#include "VCLIBNG/Font/VCFont.h"

#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

namespace {

constexpr char kFontSource[] = "..\\code\\Game\\VCLIBNG\\VCFont";
constexpr char kMagic[6] = {'V', 'C', 'F', 'O', 'N', 'T'};
constexpr char kWrongFileType[] = "Wrong file type : not a valid VCFont file";
constexpr char kWrongVersion[] =
    "Wrong font version : current font version is '%x', version attempted to read is '%x'";
constexpr char kMissingCharacter[] = "Warning ! Character 0x%02x is missing in the font '%s'";

// Codes already reported as missing, by font name, shared by all fonts.
std::map<std::string, std::set<uint16_t>>& ReportedMissing()
{
    static std::map<std::string, std::set<uint16_t>> table;
    return table;
}

uint32_t& MissingReports()
{
    static uint32_t count = 0;
    return count;
}

// Moves the value's raw bytes, so its size and byte order in memory are the file format; the
// direction comes from how the file was opened.
template <typename T>
bool Transfer(VCFile& file, T& value)
{
    return file.Serialize(&value, sizeof(T)) == 0;
}

} // namespace

VCFont::VCFont() = default;

VCFont::~VCFont() = default;

uint32_t VCFont::MissingReportCount() { return MissingReports(); }

void VCFont::ClearGlyphs()
{
    // Clearing the map leaves the pages pointing at destroyed glyphs, so they must be reset before
    // any look-up.
    m_glyphs.clear();
    for (auto& page : m_pages) page.reset();
}

void VCFont::SetGlyph(uint16_t code, const VCFontGlyph& glyph)
{
    // Map nodes do not move when others are inserted, and a repeated code is assigned into its own
    // node, so pointers already in the pages stay valid.
    const VCFontGlyph* held = &(m_glyphs[code] = glyph);
    // Code 0x0141 goes to page 0x01, slot 0x41.
    auto& page = m_pages[code >> 8];
    if (!page) {
        page = std::make_unique<GlyphPage>();
        page->fill(nullptr);
    }
    (*page)[code & 0xFF] = held;
}

void VCFont::SetName(const std::string& name)
{
    // Zeroing the whole field keeps bytes of a longer old name out of the file and guarantees the
    // ending zero.
    std::memset(m_header.name, 0, kNameBytes);
    std::memcpy(m_header.name, name.data(), std::min<size_t>(name.size(), kNameBytes - 1));
}

std::string VCFont::GetName() const
{
    // The file's name field need not hold a terminating zero.
    const char* end = static_cast<const char*>(std::memchr(m_header.name, 0, kNameBytes));
    return std::string(m_header.name, end ? end : m_header.name + kNameBytes);
}

bool VCFont::ReadHeader(VCFile& file)
{
    // Starting from defaults leaves the letter spacing at 0 for files too old to store it.
    m_header = Header{};
    char magic[sizeof(kMagic)];
    if (file.Serialize(magic, sizeof(magic)) != 0) return false;
    if (std::memcmp(magic, kMagic, sizeof(kMagic)) != 0) {
        ReportMessage(0, kFontSource, __LINE__, kWrongFileType);
        return false;
    }
    if (!Transfer(file, m_header.version) || file.Serialize(m_header.name, kNameBytes) != 0 ||
        !Transfer(file, m_header.glyphCount))
        return false;
    // The spacing field exists from 0x200 on; reading it from an older file would swallow the
    // first glyph's bytes.
    if (m_header.version >= kCurrentVersion && !Transfer(file, m_header.letterSpacing))
        return false;
    if (m_header.version > kCurrentVersion) {
        ReportMessage(0, kFontSource, __LINE__, kWrongVersion, kCurrentVersion, m_header.version);
        return false;
    }
    return true;
}

bool VCFont::ReadFrom(VCFile& file)
{
    // Old glyphs go first, so a failed read does not bring them back: the font may then hold a new
    // header and part of the new glyphs.
    ClearGlyphs();
    if (!ReadHeader(file)) return false;
    // Entries are read one by one, so a hostile count costs no more than the file holds.
    for (uint32_t i = 0; i < m_header.glyphCount; ++i) {
        uint16_t code = 0;
        VCFontGlyph glyph;
        if (!Transfer(file, code) || !Transfer(file, glyph.x) || !Transfer(file, glyph.width) ||
            !Transfer(file, glyph.leftBearing) || !Transfer(file, glyph.rightBearing))
            return false;
        SetGlyph(code, glyph); // a repeated code replaces the earlier entry
    }
    if (!m_colorSheet.ReadFrom(file) || !m_alphaSheet.ReadFrom(file)) return false;
    // The renderer pairs the sheets pixel by pixel, so they must match.
    return m_colorSheet.GetWidth() == m_alphaSheet.GetWidth() &&
           m_colorSheet.GetHeight() == m_alphaSheet.GetHeight();
}

bool VCFont::WriteTo(VCFile& file)
{
    // A font loaded from an older file is saved in the current format, so the spacing is written
    // as well.
    m_header.version = kCurrentVersion;
    // The count written is the number of distinct codes held, so the file reads back.
    m_header.glyphCount = static_cast<uint32_t>(m_glyphs.size());
    char magic[sizeof(kMagic)];
    std::memcpy(magic, kMagic, sizeof(kMagic));
    if (file.Serialize(magic, sizeof(magic)) != 0 || !Transfer(file, m_header.version) ||
        file.Serialize(m_header.name, kNameBytes) != 0 || !Transfer(file, m_header.glyphCount) ||
        !Transfer(file, m_header.letterSpacing))
        return false;
    // Entries go out in ascending code order. They are copied because the map key is const and
    // Serialize takes a writable pointer.
    for (auto& [code, glyph] : m_glyphs) {
        uint16_t c = code;
        VCFontGlyph g = glyph;
        if (!Transfer(file, c) || !Transfer(file, g.x) || !Transfer(file, g.width) ||
            !Transfer(file, g.leftBearing) || !Transfer(file, g.rightBearing))
            return false;
    }
    return m_colorSheet.WriteTo(file) && m_alphaSheet.WriteTo(file);
}

bool VCFont::Load(const std::string& fileName)
{
    VCFile file;
    if (file.Open(fileName, VCFile::ModeRead) != 0) return false;
    return ReadFrom(file);
}

const VCFontGlyph* VCFont::FindGlyph(uint16_t code)
{
    // A missing page and an empty slot both fall through to the report below.
    if (const auto& page = m_pages[code >> 8])
        if (const VCFontGlyph* glyph = (*page)[code & 0xFF]) return glyph;
    const std::string name = GetName();
    // The insertion succeeds just the first time, so fonts sharing a name also share one report
    // per code.
    if (ReportedMissing()[name].insert(code).second) {
        ++MissingReports();
        ReportMessage(0, kFontSource, __LINE__, kMissingCharacter, static_cast<unsigned>(code),
                      name.c_str());
    }
    return nullptr;
}

int32_t VCFont::GetCharAdvance(uint16_t code)
{
    const VCFontGlyph* glyph = FindGlyph(code);
    if (!glyph) return 0;
    // The first operand is widened so that the whole sum is done in 64 bits: bearings -2 and 1
    // around width 10 give 9.
    return SaturateWidth(int64_t{glyph->leftBearing} + glyph->width + glyph->rightBearing);
}

int32_t VCFont::SaturateWidth(int64_t width)
{
    return static_cast<int32_t>(std::clamp<int64_t>(width, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
