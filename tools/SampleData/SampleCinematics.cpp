#include "SampleData/SampleCinematics.h"

#include "BootMenuAssets/PixelFont.h"
#include "LevelWriter/LevelBytes.h"
#include "MovieBuilder/MovieBuilder.h"
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleSounds.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace {

constexpr uint16_t kCreditsNight = Rgb565(14, 16, 30);
constexpr uint16_t kCreditsGold = Rgb565(236, 196, 92);
constexpr uint16_t kCreditsWhite = Rgb565(236, 232, 220);
constexpr uint16_t kCreditsGrey = Rgb565(150, 150, 160);
constexpr int kCreditsGap = 5;

void CreditText(SampleCanvas& canvas, const SampleCinematics::CreditLine& line, int top)
{
    const int width = PixelFont::MeasureLine(line.text) * line.scale;
    int left = (canvas.Width() - width) / 2;
    for (const char* c = line.text; *c != '\0'; ++c, left += PixelFont::kAdvance * line.scale)
        for (int y = 0; y < PixelFont::kGlyphHeight; ++y)
            for (int x = 0; x < PixelFont::kGlyphWidth; ++x)
                if (PixelFont::IsSet(*c, x, y))
                    canvas.FillRect(left + x * line.scale, top + y * line.scale, line.scale,
                                    line.scale, line.colour);
}

// The colour at `percent` of its strength over the night background.
uint32_t Faded(uint16_t colour, uint32_t percent)
{
    const auto channel = [percent](uint32_t value, uint32_t background) {
        return (background * (100 - percent) + value * percent) / 100;
    };
    const uint32_t r = channel((colour >> 11 & 0x1F) << 3, (kCreditsNight >> 11 & 0x1F) << 3);
    const uint32_t g = channel((colour >> 5 & 0x3F) << 2, (kCreditsNight >> 5 & 0x3F) << 2);
    const uint32_t b = channel((colour & 0x1F) << 3, (kCreditsNight & 0x1F) << 3);
    return r << 16 | g << 8 | b;
}

constexpr int kSlideWidth = 640;
constexpr int kSlideHeight = 480;

// A plain, a sun and a road; each slide its own sky and time of day.
SampleCanvas Slide(int index)
{
    static constexpr uint16_t kSkies[3] = {0x5D3F, 0xFB40, 0x2108};
    static constexpr uint16_t kSuns[3] = {0xFFE0, 0xF800, 0xCE79};
    SampleCanvas canvas(kSlideWidth, kSlideHeight, kSkies[index]);
    canvas.FillRect(0, 300, kSlideWidth, 180, 0x8A22);
    canvas.FillEllipse(420 - index * 150, 80 + index * 60, 90, 90, kSuns[index]);
    canvas.Band(320.0f, 300.0f, 200.0f + index * 120.0f, 480.0f, 30.0f, 0xA514);
    canvas.FrameRect(8, 8, kSlideWidth - 16, kSlideHeight - 16, 0x0000);
    return canvas;
}

bool WriteSlideShow(const std::string& path)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t> record = SampleBackground::PictureRecord(Slide(i), path);
        if (record.empty()) return false;
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return LevelBytes::WriteFile(path, bytes);
}

// Moving bars and a frame counter over the movie's theme, at a quality that keeps the file
// small.
bool WriteMovie(const std::string& path, uint32_t frames, uint32_t width, uint32_t height,
                std::vector<float> (*music)(uint32_t, float))
{
    MoviePlan plan = MovieBuilder::Standard(frames);
    plan.pictureWidth = width;
    plan.pictureHeight = height;
    plan.quality = 40;
    plan.sound =
        music(plan.rate, static_cast<float>(plan.soundFrames) / static_cast<float>(plan.rate));
    return LevelBytes::WriteFile(path, MovieBuilder::Encode(plan).bytes);
}

bool WriteIntro(const std::string& path)
{
    return WriteMovie(path, 100, 320, 180, SampleSounds::IntroMusic);
}
bool WriteOutro(const std::string& path)
{
    return WriteMovie(path, 75, 256, 144, SampleSounds::OutroMusic);
}
bool WriteCredits(const std::string& path)
{
    using C = SampleCinematics;
    MoviePlan plan = MovieBuilder::Standard(C::kCreditsFrames);
    plan.pictureWidth = C::kCreditsWidth;
    plan.pictureHeight = C::kCreditsHeight;
    plan.quality = 40;
    plan.sound = SampleSounds::OutroMusic(plan.rate, static_cast<float>(plan.soundFrames) /
                                                         static_cast<float>(plan.rate));
    // Each picture is painted once, when the encoder asks for its first pixel.
    auto painted = std::make_shared<std::pair<uint32_t, SampleCanvas>>(C::kCreditsFrames,
                                                                       SampleCanvas(1, 1, 0));
    plan.colour = [painted](uint32_t index, uint32_t x, uint32_t y) {
        if (painted->first != index) *painted = {index, C::CreditsPicture(index)};
        const uint16_t pixel = painted->second.At(static_cast<int>(x), static_cast<int>(y));
        return Faded(pixel, 100);
    };
    return LevelBytes::WriteFile(path, MovieBuilder::Encode(plan).bytes);
}

} // namespace

const std::vector<SampleCinematics::CreditLine>& SampleCinematics::CreditLines()
{
    static const std::vector<CreditLine> lines = {
        {"WHO MADE IT", 1, kCreditsGrey},
        {"MARSHWIND", 3, kCreditsGold},
        {"GAME AND ENGINE", 1, kCreditsGrey},
        {"THE MARSHWIND TEAM", 2, kCreditsWhite},
        {"PICTURES SOUNDS MOVIES", 1, kCreditsGrey},
        {"MADE BY OUR OWN CODE", 2, kCreditsWhite},
        {"THANK YOU FOR PLAYING", 1, kCreditsGold},
    };
    return lines;
}

SampleCanvas SampleCinematics::CreditsPicture(uint32_t index)
{
    SampleCanvas canvas(kCreditsWidth, kCreditsHeight, kCreditsNight);
    int height = -kCreditsGap;
    for (const CreditLine& line : CreditLines())
        height += PixelFont::kGlyphHeight * line.scale + kCreditsGap;
    // Faded in over the first pictures and out over the last.
    const uint32_t fromEnd = kCreditsFrames - 1 - std::min(index, kCreditsFrames - 1);
    const uint32_t percent = std::min<uint32_t>(100, std::min(index, fromEnd) * 100 / kCreditsFade);
    int top = (kCreditsHeight - height) / 2;
    for (CreditLine line : CreditLines()) {
        const uint32_t c = Faded(line.colour, percent);
        line.colour = Rgb565(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                             static_cast<uint8_t>(c));
        CreditText(canvas, line, top);
        top += PixelFont::kGlyphHeight * line.scale + kCreditsGap;
    }
    // A lantern carried along the bottom edge, so that no two pictures are the same (the
    // decoder shows nothing new for a repeated one).
    const uint32_t glow = Faded(kCreditsGold, percent);
    const int x =
        8 + static_cast<int>(index) * (kCreditsWidth - 16) / static_cast<int>(kCreditsFrames);
    canvas.FillEllipse(x - 3, kCreditsHeight - 12, 6, 6,
                       Rgb565(static_cast<uint8_t>(glow >> 16), static_cast<uint8_t>(glow >> 8),
                              static_cast<uint8_t>(glow)));
    return canvas;
}

std::vector<std::pair<std::string, std::function<bool(const std::string&)>>>
SampleCinematics::Files()
{
    return {{"data/cinematics/intro.ogv", WriteIntro},
            {"data/cinematics/outro.ogv", WriteOutro},
            {"data/cinematics/credits.ogv", WriteCredits},
            {std::string("data/interface/") + kSlideShowName, WriteSlideShow}};
}
