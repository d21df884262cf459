#include "SampleData/SampleCinematics.h"

#include "BootMenuAssets/PixelFont.h"
#include "LevelWriter/LevelBytes.h"
#include "MovieBuilder/MovieBuilder.h"
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleSounds.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>

namespace {

constexpr uint16_t kCreditsNight = Rgb565(14, 16, 30);
constexpr uint16_t kCreditsGold = Rgb565(236, 196, 92);
constexpr uint16_t kCreditsWhite = Rgb565(236, 232, 220);
constexpr uint16_t kCreditsGrey = Rgb565(150, 150, 160);
constexpr int kCreditsGap = 5;

// A line of the pixel font centred across the canvas, its top at `top`.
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

// The 0xRRGGBB colour a movie is given for a picture's pixel.
uint32_t Rgb888(uint16_t colour)
{
    return ((colour >> 11 & 0x1Fu) << 3) << 16 | ((colour >> 5 & 0x3Fu) << 2) << 8 |
           (colour & 0x1Fu) << 3;
}

// Every pixel at `percent` of its brightness.
void Dim(SampleCanvas& canvas, uint32_t percent)
{
    if (percent >= 100) return;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            const uint32_t c = Rgb888(canvas.At(x, y));
            canvas.Plot(x, y,
                        Rgb565(static_cast<uint8_t>((c >> 16 & 0xFF) * percent / 100),
                               static_cast<uint8_t>((c >> 8 & 0xFF) * percent / 100),
                               static_cast<uint8_t>((c & 0xFF) * percent / 100)));
        }
}

// A sky of horizontal bands from `top` at the top to `low` at the horizon (`horizon` rows down).
void Sky(SampleCanvas& canvas, uint16_t top, uint16_t low, int horizon)
{
    const uint32_t a = Rgb888(top), b = Rgb888(low);
    constexpr int kBands = 12;
    for (int band = 0; band < kBands; ++band) {
        const auto mix = [&](int shift) {
            const uint32_t from = a >> shift & 0xFF, to = b >> shift & 0xFF;
            return static_cast<uint8_t>((from * (kBands - 1 - band) + to * band) / (kBands - 1));
        };
        const int y0 = horizon * band / kBands, y1 = horizon * (band + 1) / kBands;
        canvas.FillRect(0, y0, canvas.Width(), y1 - y0, Rgb565(mix(16), mix(8), mix(0)));
    }
}

// A rider on his horse, facing right when `right`, `size` pixels from hoof to hat, his feet at
// (x, ground); `stride` (0 to 3) sets the legs of the gallop.
void Rider(SampleCanvas& canvas, float x, float ground, float size, bool right, int stride,
           uint16_t colour)
{
    const float u = size / 24.0f;
    const float d = right ? 1.0f : -1.0f;
    const float body = ground - 9.0f * u;
    canvas.FillEllipse(static_cast<int>(x - 8.0f * u), static_cast<int>(body - 3.0f * u),
                       static_cast<int>(16.0f * u) + 1, static_cast<int>(7.0f * u) + 1, colour);
    // Neck and head, the tail.
    canvas.Band(x + d * 6.0f * u, body - 1.0f * u, x + d * 10.0f * u, body - 7.0f * u, 1.6f * u,
                colour);
    canvas.Band(x + d * 10.0f * u, body - 7.0f * u, x + d * 13.0f * u, body - 5.0f * u, 1.4f * u,
                colour);
    canvas.Band(x - d * 8.0f * u, body - 1.0f * u, x - d * 11.0f * u, body + 4.0f * u, 1.0f * u,
                colour);
    // The legs reach out and gather by turns.
    static constexpr float kReach[4] = {3.0f, 1.5f, 0.0f, 1.5f};
    const float reach = kReach[stride & 3] * u;
    for (const float hip : {-6.0f * u, 5.0f * u}) {
        canvas.Band(x + d * hip, body + 2.0f * u, x + d * (hip + reach), ground, 1.0f * u, colour);
        canvas.Band(x + d * hip, body + 2.0f * u, x + d * (hip - reach), ground, 1.0f * u, colour);
    }
    // The rider: body, head and hat.
    canvas.Band(x, body - 2.0f * u, x + d * 1.0f * u, body - 10.0f * u, 1.8f * u, colour);
    canvas.FillEllipse(static_cast<int>(x - 1.0f * u), static_cast<int>(body - 14.0f * u),
                       static_cast<int>(4.0f * u) + 1, static_cast<int>(4.0f * u) + 1, colour);
    canvas.FillRect(static_cast<int>(x - 3.0f * u), static_cast<int>(body - 14.5f * u),
                    static_cast<int>(8.0f * u) + 1, static_cast<int>(1.0f * u) + 1, colour);
    canvas.FillRect(static_cast<int>(x - 1.0f * u), static_cast<int>(body - 17.0f * u),
                    static_cast<int>(4.0f * u) + 1, static_cast<int>(3.0f * u) + 1, colour);
}

// A tent of canvas: a triangle `width` wide at its base on `ground`, `height` tall, its door
// a dark slit.
void Tent(SampleCanvas& canvas, int x, int ground, int width, int height, uint16_t colour,
          uint16_t shade)
{
    for (int row = 0; row < height; ++row) {
        const int half = width * (row + 1) / (2 * height);
        canvas.FillRect(x - half, ground - height + row, 2 * half + 1, 1, colour);
        canvas.FillRect(x, ground - height + row, half + 1, 1, shade);
    }
    canvas.FillRect(x - 1, ground - height / 2, 3, height / 2, Rgb565(40, 30, 25));
}

// A man on foot, `size` pixels tall, his feet at (x, ground); `step` swings his legs.
void Walker(SampleCanvas& canvas, float x, float ground, float size, int step, uint16_t colour)
{
    const float u = size / 16.0f;
    const float swing = (step & 1) != 0 ? 2.0f * u : -2.0f * u;
    canvas.Band(x, ground - 7.0f * u, x + swing, ground, 0.8f * u, colour);
    canvas.Band(x, ground - 7.0f * u, x - swing, ground, 0.8f * u, colour);
    canvas.Band(x, ground - 7.0f * u, x, ground - 13.0f * u, 1.2f * u, colour);
    // His rifle on his shoulder.
    canvas.Band(x - 1.0f * u, ground - 12.0f * u, x + 3.0f * u, ground - 17.0f * u, 0.5f * u,
                colour);
    canvas.FillEllipse(static_cast<int>(x - 1.5f * u), static_cast<int>(ground - 16.0f * u),
                       static_cast<int>(3.0f * u) + 1, static_cast<int>(3.0f * u) + 1, colour);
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

// A movie of `frames` pictures painted by `picture`, over its theme, at a quality that keeps the
// file small.
bool WriteMovie(const std::string& path, uint32_t frames, int width, int height,
                std::vector<float> (*music)(uint32_t, float), SampleCanvas (*picture)(uint32_t))
{
    MoviePlan plan = MovieBuilder::Standard(frames);
    plan.pictureWidth = static_cast<uint32_t>(width);
    plan.pictureHeight = static_cast<uint32_t>(height);
    plan.quality = 40;
    plan.sound =
        music(plan.rate, static_cast<float>(plan.soundFrames) / static_cast<float>(plan.rate));
    // Each picture is painted once, when the encoder asks for its first pixel.
    auto painted =
        std::make_shared<std::pair<uint32_t, SampleCanvas>>(frames, SampleCanvas(1, 1, 0));
    plan.colour = [painted, picture](uint32_t index, uint32_t x, uint32_t y) {
        if (painted->first != index) *painted = {index, picture(index)};
        return Rgb888(painted->second.At(static_cast<int>(x), static_cast<int>(y)));
    };
    return LevelBytes::WriteFile(path, MovieBuilder::Encode(plan).bytes);
}

bool WriteIntro(const std::string& path)
{
    using C = SampleCinematics;
    return WriteMovie(path, C::kIntroFrames, C::kIntroWidth, C::kIntroHeight,
                      SampleSounds::IntroMusic, C::IntroPicture);
}
bool WriteOutro(const std::string& path)
{
    using C = SampleCinematics;
    return WriteMovie(path, C::kOutroFrames, C::kOutroWidth, C::kOutroHeight,
                      SampleSounds::OutroMusic, C::OutroPicture);
}
bool WriteCamp(const std::string& path)
{
    using C = SampleCinematics;
    return WriteMovie(path, C::kCampFrames, C::kCampWidth, C::kCampHeight, SampleSounds::CampMusic,
                      C::CampPicture);
}
bool WriteTown(const std::string& path)
{
    using C = SampleCinematics;
    return WriteMovie(path, C::kTownFrames, C::kTownWidth, C::kTownHeight, SampleSounds::TownMusic,
                      C::TownPicture);
}
bool WriteCredits(const std::string& path)
{
    using C = SampleCinematics;
    return WriteMovie(path, C::kCreditsFrames, C::kCreditsWidth, C::kCreditsHeight,
                      SampleSounds::OutroMusic, C::CreditsPicture);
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

SampleCanvas SampleCinematics::IntroPicture(uint32_t index)
{
    const float t = static_cast<float>(std::min(index, kIntroFrames - 1)) /
                    static_cast<float>(kIntroFrames - 1);
    constexpr int kHorizon = 120;
    SampleCanvas canvas(kIntroWidth, kIntroHeight, 0);
    Sky(canvas, Rgb565(40, 30, 80), Rgb565(236, 120, 60), kHorizon);
    // The sun goes down behind the far hills.
    const int sun = 70 + static_cast<int>(t * 40.0f);
    canvas.FillEllipse(200, sun, 34, 34, Rgb565(250, 210, 110));
    canvas.FillEllipse(-60, kHorizon - 22, 260, 70, Rgb565(90, 60, 70));
    canvas.FillEllipse(150, kHorizon - 16, 240, 60, Rgb565(80, 55, 65));
    // The ridge of ash the posse rides along, and the plain below it.
    canvas.FillRect(0, kHorizon, kIntroWidth, kIntroHeight - kHorizon, Rgb565(60, 45, 40));
    canvas.FillEllipse(-40, kHorizon - 8, kIntroWidth + 80, 40, Rgb565(45, 35, 35));
    for (int i = 0; i < 3; ++i) {
        const float x = -30.0f + t * 250.0f + static_cast<float>(i) * 34.0f;
        Rider(canvas, x, static_cast<float>(kHorizon + 8 + i * 3), 26.0f, true,
              static_cast<int>(index / 2) + i, Rgb565(20, 14, 16));
    }
    const CreditLine title{"MARSHWIND", 3, kCreditsGold};
    const CreditLine subtitle{"RIDGE OF ASH", 2, kCreditsWhite};
    CreditText(canvas, title, 16);
    CreditText(canvas, subtitle, 16 + PixelFont::kGlyphHeight * 3 + 6);
    Dim(canvas, std::min<uint32_t>(100, index * 100 / 12));
    return canvas;
}

SampleCanvas SampleCinematics::OutroPicture(uint32_t index)
{
    const uint32_t clamped = std::min(index, kOutroFrames - 1);
    const float t = static_cast<float>(clamped) / static_cast<float>(kOutroFrames - 1);
    constexpr int kHorizon = 92;
    SampleCanvas canvas(kOutroWidth, kOutroHeight, 0);
    Sky(canvas, Rgb565(90, 150, 210), Rgb565(250, 200, 140), kHorizon);
    // The sun comes up over the ridge the posse has won.
    const int sun = 70 - static_cast<int>(t * 36.0f);
    canvas.FillEllipse(150, sun, 30, 30, Rgb565(255, 236, 150));
    canvas.FillEllipse(-50, kHorizon - 18, 220, 56, Rgb565(120, 110, 90));
    canvas.FillEllipse(110, kHorizon - 12, 200, 48, Rgb565(105, 100, 80));
    canvas.FillRect(0, kHorizon, kOutroWidth, kOutroHeight - kHorizon, Rgb565(150, 120, 80));
    // The trail they leave by, narrowing to the sunrise, and the riders on it, smaller as they go.
    canvas.Band(60.0f, static_cast<float>(kOutroHeight), 165.0f, static_cast<float>(kHorizon), 6.0f,
                Rgb565(190, 160, 110));
    // The nearest drawn last, over those ahead of him.
    for (int i = 2; i >= 0; --i) {
        const float along = std::min(1.0f, t * 0.8f + static_cast<float>(i) * 0.22f);
        const float x = 70.0f + along * 90.0f;
        const float ground = static_cast<float>(kOutroHeight) - 6.0f - along * 40.0f;
        Rider(canvas, x, ground, 30.0f - along * 16.0f, true, static_cast<int>(clamped / 2) + i,
              Rgb565(40, 28, 24));
    }
    const CreditLine line{"THE RIDGE IS WON", 2, kCreditsNight};
    CreditText(canvas, line, 10);
    const uint32_t fromEnd = kOutroFrames - 1 - clamped;
    Dim(canvas, std::min<uint32_t>(100, fromEnd * 100 / 15));
    return canvas;
}

SampleCanvas SampleCinematics::CampPicture(uint32_t index)
{
    const uint32_t clamped = std::min(index, kCampFrames - 1);
    const float t = static_cast<float>(clamped) / static_cast<float>(kCampFrames - 1);
    constexpr int kHorizon = 70;
    SampleCanvas canvas(kCampWidth, kCampHeight, 0);
    Sky(canvas, Rgb565(110, 160, 215), Rgb565(245, 205, 150), kHorizon);
    // Red mesas far off, the sand below them.
    canvas.FillRect(20, kHorizon - 22, 60, 22, Rgb565(170, 90, 60));
    canvas.FillRect(14, kHorizon - 8, 74, 8, Rgb565(150, 80, 55));
    canvas.FillRect(180, kHorizon - 14, 50, 14, Rgb565(160, 85, 60));
    canvas.FillRect(0, kHorizon, kCampWidth, kCampHeight - kHorizon, Rgb565(200, 170, 120));
    // The dry creek: a bed of pale stones winding down from the mesas.
    const float bed[][2] = {{60, 70}, {90, 88}, {70, 110}, {110, 130}, {100, 144}};
    for (size_t i = 0; i + 1 < std::size(bed); ++i)
        canvas.Band(bed[i][0], bed[i][1], bed[i + 1][0], bed[i + 1][1], 3.0f + 2.0f * i,
                    Rgb565(225, 212, 180));
    // The soldiers' tents across the creek, and their flag on its pole.
    for (int i = 0; i < 4; ++i)
        Tent(canvas, 140 + i * 26, 96 + (i % 2) * 4, 22, 16, Rgb565(235, 230, 210),
             Rgb565(190, 185, 165));
    canvas.FillRect(232, 58, 2, 40, Rgb565(70, 55, 40));
    static constexpr int kWave[4] = {0, 2, 3, 1};
    canvas.FillRect(234, 58 + kWave[(clamped / 3) & 3], 16, 9, Rgb565(40, 60, 150));
    canvas.FillRect(234, 58 + kWave[(clamped / 3) & 3], 6, 4, Rgb565(230, 230, 230));
    // The fire between the tents flickers; its smoke goes up.
    static constexpr int kFlame[3] = {7, 9, 6};
    const int flame = kFlame[clamped % 3];
    canvas.FillEllipse(186, 112 - flame, 10, flame + 2, Rgb565(240, 120, 40));
    canvas.FillEllipse(188, 114 - flame / 2, 6, flame / 2 + 1, Rgb565(255, 220, 90));
    for (int puff = 0; puff < 4; ++puff) {
        const int rise = static_cast<int>((clamped + static_cast<uint32_t>(puff) * 12) % 48);
        canvas.FillEllipse(186 + rise / 6 - 2, 100 - rise, 8 + rise / 8, 6 + rise / 10,
                           Rgb565(170, 165, 160));
    }
    // A sentry walks his beat before the tents.
    const uint32_t beat = clamped % 50;
    const float sentry = 140.0f + static_cast<float>(beat < 25 ? beat : 50 - beat) * 3.0f;
    Walker(canvas, sentry, 118.0f, 16.0f, static_cast<int>(clamped / 3), Rgb565(50, 60, 110));
    // The posse comes over the rise in the foreground and stops to watch.
    canvas.FillEllipse(-40, 118, 150, 60, Rgb565(150, 120, 80));
    for (int i = 0; i < 2; ++i) {
        const float along = std::min(1.0f, t * 1.6f);
        const float x = -20.0f + along * 60.0f + static_cast<float>(i) * 22.0f;
        Rider(canvas, x, 134.0f - static_cast<float>(i) * 4.0f, 26.0f, true,
              along < 1.0f ? static_cast<int>(clamped / 2) + i : 2, Rgb565(45, 30, 25));
    }
    const CreditLine line{"DRY CREEK", 2, Rgb565(60, 40, 30)};
    CreditText(canvas, line, 8);
    Dim(canvas, std::min<uint32_t>(100, index * 100 / 12));
    return canvas;
}

SampleCanvas SampleCinematics::TownPicture(uint32_t index)
{
    const uint32_t clamped = std::min(index, kTownFrames - 1);
    const float t = static_cast<float>(clamped) / static_cast<float>(kTownFrames - 1);
    constexpr int kHorizon = 64;
    SampleCanvas canvas(kTownWidth, kTownHeight, 0);
    Sky(canvas, Rgb565(70, 80, 150), Rgb565(240, 150, 100), kHorizon);
    // The street runs away to the church at its end.
    canvas.FillRect(0, kHorizon, kTownWidth, kTownHeight - kHorizon, Rgb565(160, 125, 90));
    canvas.Band(128.0f, static_cast<float>(kHorizon), 128.0f, static_cast<float>(kTownHeight),
                40.0f, Rgb565(185, 150, 110));
    canvas.FillRect(112, kHorizon - 26, 32, 34, Rgb565(225, 200, 160));
    canvas.FillRect(121, kHorizon - 44, 14, 20, Rgb565(225, 200, 160));
    canvas.FillEllipse(124, kHorizon - 40, 8, 10, Rgb565(60, 45, 40));
    canvas.FillRect(124, kHorizon - 8, 8, 16, Rgb565(90, 60, 40));
    // Adobe houses on either side, flat-roofed, their beams sticking out under the roof.
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 3; ++i) {
            const int depth = 2 - i;
            const int w = 30 + depth * 10, h = 28 + depth * 14;
            const int x = side == 0 ? i * 30 - depth * 4 : kTownWidth - i * 30 - w + depth * 4;
            const int ground = kHorizon + 12 + depth * 26;
            const uint16_t wall =
                (i + side) % 2 == 0 ? Rgb565(215, 175, 125) : Rgb565(195, 150, 105);
            canvas.FillRect(x, ground - h, w, h, wall);
            for (int b = 0; b < 4; ++b)
                canvas.FillRect(x + 3 + b * (w - 6) / 3 - 1, ground - h + 3, 3, 2,
                                Rgb565(90, 60, 40));
            canvas.FillRect(x + w / 2 - 4, ground - h / 2, 8, h / 2, Rgb565(80, 50, 35));
        }
    // The lanterns along the street come on one after another.
    constexpr int kLanterns = 6;
    for (int i = 0; i < kLanterns; ++i) {
        const int depth = i / 2;
        const int x = i % 2 == 0 ? 38 + depth * 20 : kTownWidth - 38 - depth * 20;
        const int y = kHorizon + 34 - depth * 12;
        const bool lit = clamped >= 8u + static_cast<uint32_t>(i) * 9u;
        const int size = 6 - depth;
        if (lit)
            canvas.FillEllipse(x - size * 2, y - size * 2, size * 4, size * 4,
                               Rgb565(250, 200, 110));
        canvas.FillRect(x - size / 2, y - size / 2, size, size,
                        lit ? Rgb565(255, 240, 160) : Rgb565(70, 55, 40));
    }
    // The posse rides up the street towards us, nearer and larger as it comes.
    for (int i = 1; i >= 0; --i) {
        const float along = std::min(1.0f, t * 0.9f + static_cast<float>(i) * 0.1f);
        const float ground = static_cast<float>(kHorizon + 10) + along * 60.0f;
        Rider(canvas, 118.0f + static_cast<float>(i) * (8.0f + along * 16.0f), ground,
              10.0f + along * 26.0f, i == 0, static_cast<int>(clamped / 2) + i, Rgb565(40, 28, 30));
    }
    const CreditLine line{"SAN VADO", 2, Rgb565(250, 235, 200)};
    CreditText(canvas, line, 6);
    Dim(canvas, std::min<uint32_t>(100, index * 100 / 12));
    return canvas;
}

std::vector<std::pair<std::string, std::function<bool(const std::string&)>>>
SampleCinematics::Files()
{
    return {{"data/cinematics/intro.ogv", WriteIntro},
            {"data/cinematics/camp.ogv", WriteCamp},
            {"data/cinematics/town.ogv", WriteTown},
            {"data/cinematics/outro.ogv", WriteOutro},
            {"data/cinematics/credits.ogv", WriteCredits},
            {std::string("data/interface/") + kSlideShowName, WriteSlideShow}};
}
