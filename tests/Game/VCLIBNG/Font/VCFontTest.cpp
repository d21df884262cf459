// The font file: both versions read, the current one written, and hostile files refused
// through the reader's own error path. Fixtures are byte-built here.
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "support/RecordBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A list of these keeps order and repeated codes, which the duplicate test needs in order to write
// the same code twice.
struct GlyphEntry {
    uint16_t code;
    VCFontGlyph glyph;
};

const std::vector<GlyphEntry> kSampleGlyphs = {
    {u'A', {0, 4, 0, 1}},
    {u'B', {4, 3, -1, 2}},
    {0x0416, {7, 5, 1, -1}}, // a Cyrillic letter lives on another page of the table
};

// Builds a font file byte by byte, apart from the writer under test. Magic, version, name and
// count take 6+4+52+4 = 66 bytes, the spacing adds 4 from 0x200 on, and each glyph takes 2+4*4 =
// 18. An alphaWidth other than 12 makes the two sheets disagree in size.
Bytes FontFile(uint32_t version, const std::vector<GlyphEntry>& glyphs,
               const std::string& name = "tooltips", int32_t spacing = 2, uint16_t alphaWidth = 12)
{
    Bytes b;
    b.Raw("VCFONT", 6).U32(version).Text(name, 52).U32(static_cast<uint32_t>(glyphs.size()));
    // For version 0x100 the spacing argument is dropped, so the default of 2 does not reach the
    // file.
    if (version >= 0x200) b.I32(spacing);
    for (const GlyphEntry& g : glyphs)
        b.U16(g.code)
            .U32(g.glyph.x)
            .U32(g.glyph.width)
            .I32(g.glyph.leftBearing)
            .I32(g.glyph.rightBearing);
    b.Picture(12, 3, 0x100, 1).Picture(alphaWidth, 3, 0x10, 1);
    return b;
}

class FontFileTest : public ::testing::Test {
protected:
    // Load finds loose files through the search list, so the working folder must be on it. The
    // list is cleared first because other suites in the same program may have left prefixes there.
    // This runs once for the suite, so a test that changes the list changes it for those after it.
    static void SetUpTestSuite()
    {
        ClearSearchPaths();
        AddSearchPath("");
    }

    // Calls without a name share one fixture file, so load it before the next Put. The result is
    // passed straight to Load.
    std::string Put(const std::vector<uint8_t>& bytes, const std::string& name = "font_fixture.fnt")
    {
        Bytes file;
        file.data = bytes;
        return file.WriteTo(name);
    }

    // Reads the raw bytes without the file object, so the writer's output is checked
    // independently. A file that cannot be opened gives an empty vector.
    static std::vector<uint8_t> Slurp(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static void ExpectSampleGlyphs(const VCFont& font)
    {
        // The size is compared first so that surplus glyphs fail too; the loop by itself would
        // find just the missing or changed ones.
        ASSERT_EQ(font.GetGlyphs().size(), kSampleGlyphs.size());
        for (const GlyphEntry& g : kSampleGlyphs)
            EXPECT_EQ(font.GetGlyphs().at(g.code), g.glyph) << g.code;
    }
};

TEST_F(FontFileTest, ReadsBothVersions)
{
    struct Case {
        uint32_t version;
        int32_t spacing;
        size_t glyphOffset;
    };
    // Both files are built with the same spacing of 2, yet the older one must report 0, because
    // its header has no place for it.
    for (const Case c : {Case{0x100, 0, 66}, Case{0x200, 2, 70}}) {
        const Bytes file = FontFile(c.version, kSampleGlyphs);
        // The first glyph's code sits right after the header.
        EXPECT_EQ(file.data[c.glyphOffset], 'A');
        VCFont font;
        ASSERT_TRUE(font.Load(Put(file.data))) << std::hex << c.version;
        EXPECT_EQ(font.GetHeader().version, c.version);
        EXPECT_EQ(font.GetLetterSpacing(), c.spacing);
        EXPECT_EQ(font.GetName(), "tooltips");
        ExpectSampleGlyphs(font);
        EXPECT_EQ(font.GetColorSheet().GetWidth(), 12);
        EXPECT_EQ(font.GetAlphaSheet().GetHeight(), 3);
        // The sheet is 12 by 3, so index 35 is its last pixel; a sheet read short or shifted would
        // not hold the right value there.
        const auto* alpha = reinterpret_cast<const uint16_t*>(font.GetAlphaSheet().GetPixels());
        ASSERT_NE(alpha, nullptr);
        EXPECT_EQ(alpha[35], 0x10 + 35);
    }
}

TEST_F(FontFileTest, RefusesWrongFiles)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    Bytes wrongMagic = FontFile(0x200, kSampleGlyphs);
    wrongMagic.data[0] = 'X';
    // The header claims 0xFFFFFFFF glyphs but the bytes of just one follow, so Load has to stop at
    // the end of the data and not go by the count.
    Bytes hugeCount;
    hugeCount.Raw("VCFONT", 6).U32(0x200).Text("x", 52).U32(0xFFFFFFFF).I32(0);
    hugeCount.U16('A').U32(0).U32(1).I32(0).I32(0);
    const Case cases[] = {
        {"version 0x201", FontFile(0x201, kSampleGlyphs).data},
        {"wrong magic", wrongMagic.data},
        {"glyph count past the end", hugeCount.data},
        {"alpha sheet of another size", FontFile(0x200, kSampleGlyphs, "x", 0, 11).data},
        {"empty file", {}},
    };
    for (const Case& c : cases) {
        VCFont font;
        EXPECT_FALSE(font.Load(Put(c.bytes))) << c.what;
    }
    VCFont missing;
    EXPECT_FALSE(missing.Load("no_such_font.fnt"));
}

TEST_F(FontFileTest, TruncatedFilesFailCleanly)
{
    for (uint32_t version : {0x100u, 0x200u}) {
        const Bytes file = FontFile(version, kSampleGlyphs);
        // Tries each length from 0 up to one byte short of the whole, so the cut falls inside
        // every field, glyph and sheet in turn. The full length is left out because it loads.
        for (size_t cut = 0; cut < file.data.size(); ++cut) {
            VCFont font;
            const std::vector<uint8_t> part(file.data.begin(),
                                            file.data.begin() + static_cast<long>(cut));
            EXPECT_FALSE(font.Load(Put(part))) << "version " << version << " cut at " << cut;
        }
    }
}

TEST_F(FontFileTest, NameWithoutTerminatorIsReadSafely)
{
    // The name fills its 52-byte field and leaves no room for a zero, so the reader must stop at
    // the field's width; going on would run into the glyph count.
    const std::string full(52, 'n');
    VCFont font;
    ASSERT_TRUE(font.Load(Put(FontFile(0x200, kSampleGlyphs, full).data)));
    EXPECT_EQ(font.GetName(), full);
}

TEST_F(FontFileTest, WritesTheCurrentVersionAndRoundTrips)
{
    // Starts from the older version, so writing has to raise the version and add the spacing field
    // that the source file lacked.
    VCFont old;
    ASSERT_TRUE(old.Load(Put(FontFile(0x100, kSampleGlyphs).data)));
    {
        // The inner scope closes the file before its bytes are read back.
        VCFile out;
        ASSERT_EQ(out.Open("font_written.fnt", VCFile::ModeWrite), 0);
        ASSERT_TRUE(old.WriteTo(out));
    }
    const std::vector<uint8_t> first = Slurp("font_written.fnt");
    ASSERT_GE(first.size(), 70u);
    EXPECT_EQ(first[6], 0x00);
    EXPECT_EQ(first[7], 0x02); // version 0x200, little-endian
    EXPECT_EQ(first[70], 'A'); // 64-byte header now

    VCFont again;
    ASSERT_TRUE(again.Load("font_written.fnt"));
    EXPECT_EQ(again.GetHeader().version, 0x200u);
    // The old file held no spacing, and the 0 it was given on loading is what the new header now
    // stores.
    EXPECT_EQ(again.GetLetterSpacing(), 0);
    ExpectSampleGlyphs(again);
    {
        VCFile out;
        ASSERT_EQ(out.Open("font_rewritten.fnt", VCFile::ModeWrite), 0);
        ASSERT_TRUE(again.WriteTo(out));
    }
    // Writing what was just read gives the same bytes, so neither glyph order nor any field drifts
    // from one save to the next.
    EXPECT_EQ(Slurp("font_rewritten.fnt"), first);
}

TEST_F(FontFileTest, DuplicateCodesReadBackAfterWriting)
{
    std::vector<GlyphEntry> glyphs = kSampleGlyphs;
    glyphs.push_back({u'A', {9, 2, 0, 0}}); // replaces the first 'A'
    VCFont font;
    ASSERT_TRUE(font.Load(Put(FontFile(0x200, glyphs).data)));
    ASSERT_EQ(font.GetGlyphs().size(), 3u);
    EXPECT_EQ(font.FindGlyph(u'A')->x, 9u);
    {
        VCFile out;
        ASSERT_EQ(out.Open("font_dup.fnt", VCFile::ModeWrite), 0);
        ASSERT_TRUE(font.WriteTo(out));
    }
    VCFont back;
    ASSERT_TRUE(back.Load("font_dup.fnt"));
    // The file loaded first listed four glyphs, the table holds three. The writer has to count the
    // table, for with a stored 4 the reader would take sheet bytes for a glyph.
    EXPECT_EQ(back.GetHeader().glyphCount, 3u);
    EXPECT_EQ(back.FindGlyph(u'A')->x, 9u);
    EXPECT_EQ(back.GetGlyphs(), font.GetGlyphs());
}

TEST_F(FontFileTest, AdvancesAndMissingGlyphs)
{
    VCFont font;
    font.SetName("advances");
    font.SetGlyph(u'x', {0, 10, -1, 2});
    // The advance is left bearing plus width plus right bearing: -1 + 10 + 2 = 11.
    EXPECT_EQ(font.GetCharAdvance(u'x'), 11);
    ASSERT_NE(font.FindGlyph(u'x'), nullptr);

    // The count is shared by all fonts, so the test measures the rise from here and not the total.
    const uint32_t before = VCFont::MissingReportCount();
    EXPECT_EQ(font.FindGlyph(u'?'), nullptr);
    EXPECT_EQ(font.GetCharAdvance(u'?'), 0);
    EXPECT_EQ(VCFont::MissingReportCount(), before + 1); // reported once per name and code
    VCFont other;
    other.SetName("other");
    // The same code under another font name is a new pair, so it is reported again.
    EXPECT_EQ(other.FindGlyph(u'?'), nullptr);
    EXPECT_EQ(VCFont::MissingReportCount(), before + 2);
}

TEST_F(FontFileTest, GlyphMetricsAtTheLimitsLoadAndSaturate)
{
    constexpr int32_t Min = INT32_MIN, Max = INT32_MAX;
    constexpr uint32_t Wide = UINT32_MAX;
    struct Case {
        int32_t left;
        uint32_t width;
        int32_t right;
        int32_t advance;
    };
    // The sum needs more than 32 bits and is clamped once, at the end. With both bearings at Min
    // and the widest width it is -2147483648 + 4294967295 - 2147483648 = -1; clamping the two
    // bearings first would give Max instead.
    const Case cases[] = {
        {-1, 10, 2, 11},       // an ordinary glyph measures exactly as before
        {Max, 0, 1, Max},      // one past the top saturates
        {Max, Wide, Max, Max}, // everything at the top
        {Min, 0, -1, Min},     // one past the bottom saturates
        {Min, 0, Min, Min},    // both bearings at the bottom
        {Min, Wide, Min, -1},  // extremes that cancel stay exact
        {Max - 5, 3, 2, Max},  // exactly the top
        {0, Wide, 0, Max},     // a width beyond the signed range
    };
    for (const Case& c : cases) {
        VCFont font;
        // Load accepts a width far beyond the 12-pixel sheet, so glyph metrics are not held to the
        // sheet's size and the advance has to cope with them.
        ASSERT_TRUE(font.Load(Put(FontFile(0x200, {{u'A', {0, c.width, c.left, c.right}}}).data)))
            << c.left << " " << c.width << " " << c.right;
        EXPECT_EQ(font.GetCharAdvance(u'A'), c.advance)
            << c.left << " " << c.width << " " << c.right;
    }
}

} // namespace
