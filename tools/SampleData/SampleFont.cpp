#include "SampleData/SampleFont.h"

#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCanvas.h"

#include "BootMenuAssets/PixelFont.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Font/VCFont.h"

#include <cstdio>

namespace {

constexpr uint16_t kInk = 0xFFFF;
constexpr uint16_t kCovered = 0xFFFF;

// Reads one picture record written by SampleBackground into a font sheet.
bool ReadSheet(const SampleCanvas& canvas, VCPictureSixteen& sheet, const std::string& scratch)
{
    if (!SampleBackground::SavePicture(canvas, scratch)) return false;
    // Files are read through the search paths: the working folder must be one of them.
    AddSearchPath("");
    VCFile file;
    bool ok = file.Open(scratch, VCFile::ModeRead) == VCFileNoError && sheet.ReadFrom(file);
    file.Close();
    std::remove(scratch.c_str());
    return ok;
}

} // namespace

bool SampleFont::Build(VCFont& font, const std::string& scratchPath)
{
    constexpr int kStrip = PixelFont::kGlyphWidth * kScale;
    constexpr int kCount = kLast - kFirst + 1;
    SampleCanvas colour(kStrip * kCount, PixelFont::kGlyphHeight * kScale, kInk);
    SampleCanvas coverage(colour.Width(), colour.Height(), 0);
    font.SetName(kName);
    font.SetLetterSpacing(0);
    for (int i = 0; i < kCount; ++i) {
        const char c = static_cast<char>(kFirst + i);
        for (int y = 0; y < PixelFont::kGlyphHeight; ++y)
            for (int x = 0; x < PixelFont::kGlyphWidth; ++x)
                if (PixelFont::IsSet(c, x, y))
                    coverage.FillRect(i * kStrip + x * kScale, y * kScale, kScale, kScale,
                                      kCovered);
        VCFontGlyph glyph;
        glyph.x = static_cast<uint32_t>(i * kStrip);
        glyph.width = kStrip;
        glyph.leftBearing = 0;
        glyph.rightBearing = kScale;
        font.SetGlyph(static_cast<uint16_t>(c), glyph);
    }
    return ReadSheet(colour, font.GetColorSheet(), scratchPath) &&
           ReadSheet(coverage, font.GetAlphaSheet(), scratchPath);
}

bool SampleFont::Write(const std::string& path)
{
    VCFont font;
    if (!Build(font, path + ".sheet")) return false;
    VCFile file;
    if (file.Open(path, VCFile::ModeWrite) != VCFileNoError) return false;
    const bool ok = font.WriteTo(file);
    return file.Close() == 0 && ok;
}
