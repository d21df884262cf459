/*
 * Turns the built-in pixel font into a game font file. Build draws two sheets of equal size, one
 * of plain ink and one of coverage, and passes each through a scratch picture file, because the
 * font's sheets are filled by reading a file. Write builds the font first and then saves it.
 */
#include "SampleData/SampleFont.h"

#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCanvas.h"

#include "BootMenuAssets/PixelFont.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Font/VCFont.h"

#include <cstdio>

namespace {

constexpr uint16_t kCovered = 0xFFFF;

// Reads one picture record written by SampleBackground into a font sheet.
bool ReadSheet(const SampleCanvas& canvas, VCPictureSixteen& sheet, const std::string& scratch)
{
    if (!SampleBackground::SavePicture(canvas, scratch)) return false;
    // Files are read through the search paths: the working folder must be one of them.
    AddSearchPath("");
    VCFile file;
    // The sheet is read only when the file opened. The file is closed before it is removed, as
    // Windows refuses to delete an open one.
    bool ok = file.Open(scratch, VCFile::ModeRead) == VCFileNoError && sheet.ReadFrom(file);
    file.Close();
    std::remove(scratch.c_str());
    return ok;
}

} // namespace

bool SampleFont::Build(VCFont& font, const std::string& scratchPath)
{
    return Build(font, kName, kInk, kScale, scratchPath, kLeading, kBelow);
}

bool SampleFont::Build(VCFont& font, const std::string& name, uint16_t ink, int scale,
                       const std::string& scratchPath, int leading, int below)
{
    const int kStrip = PixelFont::kGlyphWidth * scale;
    // From space (32) to tilde (126) makes 95 glyphs.
    constexpr int kCount = kLast - kFirst + 1;
    // The colour sheet is ink all over; the letters' shapes come from the coverage sheet alone.
    SampleCanvas colour(kStrip * kCount, PixelFont::kGlyphHeight * scale + leading + below, ink);
    SampleCanvas coverage(colour.Width(), colour.Height(), 0);
    font.SetName(name);
    font.SetLetterSpacing(0);
    for (int i = 0; i < kCount; ++i) {
        const char c = static_cast<char>(kFirst + i);
        for (int y = 0; y < PixelFont::kGlyphHeight; ++y)
            for (int x = 0; x < PixelFont::kGlyphWidth; ++x)
                if (PixelFont::IsSet(c, x, y))
                    coverage.FillRect(i * kStrip + x * scale, leading + y * scale, scale, scale,
                                      kCovered);
        VCFontGlyph glyph;
        glyph.x = static_cast<uint32_t>(i * kStrip);
        glyph.width = static_cast<uint32_t>(kStrip);
        glyph.leftBearing = 0;
        // One font pixel of space after each letter, since the letter spacing is zero.
        glyph.rightBearing = scale;
        font.SetGlyph(static_cast<uint16_t>(c), glyph);
    }
    // Both sheets use the same scratch path, one after the other.
    return ReadSheet(colour, font.GetColorSheet(), scratchPath) &&
           ReadSheet(coverage, font.GetAlphaSheet(), scratchPath);
}

bool SampleFont::Write(const std::string& path)
{
    return Write(path, kName, kInk, kScale, kLeading, kBelow);
}

bool SampleFont::Write(const std::string& path, const std::string& name, uint16_t ink, int scale,
                       int leading, int below)
{
    VCFont font;
    // Building comes before opening the output, so a failed build leaves an existing font file
    // untouched.
    if (!Build(font, name, ink, scale, path + ".sheet", leading, below)) return false;
    VCFile file;
    if (file.Open(path, VCFile::ModeWrite) != VCFileNoError) return false;
    const bool ok = font.WriteTo(file);
    // Close stands first so that it runs even after a failed write; a failure of either returns
    // false.
    return file.Close() == 0 && ok;
}
