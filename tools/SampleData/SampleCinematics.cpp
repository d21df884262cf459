#include "SampleData/SampleCinematics.h"

#include "BootMenuAssets/PixelFont.h"
#include "LevelWriter/LevelBytes.h"
#include "MovieBuilder/MovieBuilder.h"
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCampSprites.h"
#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleFlag.h"
#include "SampleData/SampleHumanSprites.h"
#include "SampleData/SampleSounds.h"
#include "SampleData/SampleTownSprites.h"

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
    canvas.WritePixelText((canvas.Width() - width) / 2, top, line.text, line.colour, line.scale,
                          line.scale);
}

// The colour at `percent` of its strength over the night background.
uint32_t Faded(uint16_t colour, uint32_t percent)
{
    const auto channel = [percent](uint32_t value, uint32_t background) {
        return (background * (100 - percent) + value * percent) / 100;
    };
    const uint32_t r = channel(Red8(colour), Red8(kCreditsNight));
    const uint32_t g = channel(Green8(colour), Green8(kCreditsNight));
    const uint32_t b = channel(Blue8(colour), Blue8(kCreditsNight));
    return r << 16 | g << 8 | b;
}

// The 0xRRGGBB colour a movie is given for a picture's pixel.
uint32_t Rgb888(uint16_t colour)
{
    return uint32_t(Red8(colour)) << 16 | uint32_t(Green8(colour)) << 8 | uint32_t(Blue8(colour));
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

// A horse, facing right when `right`, of a rider's `size` (hoof to the rider's hat), its hoofs
// at (x, ground); `stride` (0 to 3) sets the legs of the gallop.
void Horse(SampleCanvas& canvas, float x, float ground, float size, bool right, int stride,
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
}

// A rider on his horse, facing right when `right`, `size` pixels from hoof to hat, his feet at
// (x, ground); `stride` (0 to 3) sets the legs of the gallop.
void Rider(SampleCanvas& canvas, float x, float ground, float size, bool right, int stride,
           uint16_t colour)
{
    Horse(canvas, x, ground, size, right, stride, colour);
    const float u = size / 24.0f;
    const float d = right ? 1.0f : -1.0f;
    const float body = ground - 9.0f * u;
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

constexpr int kSlideWidth = SampleCinematics::kSlideWidth;
constexpr int kSlideHeight = SampleCinematics::kSlideHeight;

// The posse's members in the clothes the missions' figures wear (and the portraits, but for
// Parson at the ridge, whose figure there wears the ridge's second member's clothes).
const SampleHumanLook& Brannock() { return SampleCampSprites::KnifeThrower(); }
const SampleHumanLook& Hollis() { return SampleTownSprites::Binder(); }
const SampleHumanLook& Parson() { return SampleCampSprites::Shooter(); }
const SampleHumanLook& Opal() { return SampleTownSprites::Gambler(); }
const SampleHumanLook& Olmedo() { return SampleCampSprites::Carrier(); }
const SampleHumanLook& Fenwu() { return SampleTownSprites::Tracker(); }
// Only Brannock and Parson rode at Quarry Ridge, as its level draws them.
const SampleHumanLook& RidgeBrannock() { return SampleHumanSprites::Member(); }
const SampleHumanLook& RidgeParson() { return SampleHumanSprites::SecondMember(); }

// A posse member standing, `size` pixels from boots to hat, his feet at (x, ground), in his
// clothes; a dark edge round him keeps him off any ground.
void Member(SampleCanvas& canvas, float x, float ground, float size, const SampleHumanLook& look)
{
    const float u = size / 24.0f;
    const uint16_t edge = Rgb565(25, 18, 14);
    for (int pass = 0; pass < 2; ++pass) {
        const float grow = pass == 0 ? 0.8f * u : 0.0f;
        const auto colour = [&](uint16_t c) { return pass == 0 ? edge : c; };
        // Legs in their boots, body and arms, the belt.
        for (const float side : {-1.0f, 1.0f}) {
            canvas.Band(x + side * 1.5f * u, ground - 10.0f * u, x + side * 1.9f * u,
                        ground - 2.0f * u, 1.2f * u + grow, colour(look.trousers));
            canvas.Band(x + side * 1.9f * u, ground - 2.5f * u, x + side * 2.0f * u, ground,
                        1.2f * u + grow, colour(look.boots));
        }
        canvas.Band(x, ground - 10.0f * u, x, ground - 17.0f * u, 2.6f * u + grow,
                    colour(look.shirt));
        canvas.Band(x - 2.8f * u, ground - 16.5f * u, x - 3.6f * u, ground - 10.0f * u,
                    0.9f * u + grow, colour(look.shirt));
        canvas.Band(x + 2.8f * u, ground - 16.5f * u, x + 3.6f * u, ground - 10.0f * u,
                    0.9f * u + grow, colour(look.shirt));
        if (pass == 1)
            canvas.FillRect(static_cast<int>(x - 2.6f * u), static_cast<int>(ground - 10.8f * u),
                            static_cast<int>(5.2f * u) + 1, static_cast<int>(0.8f * u) + 1,
                            look.belt);
        // Head, hat brim and crown.
        const int g = static_cast<int>(grow);
        canvas.FillEllipse(static_cast<int>(x - 2.0f * u) - g,
                           static_cast<int>(ground - 21.0f * u) - g,
                           static_cast<int>(4.0f * u) + 1 + 2 * g,
                           static_cast<int>(4.2f * u) + 1 + 2 * g, colour(look.skin));
        canvas.FillRect(static_cast<int>(x - 4.0f * u) - g,
                        static_cast<int>(ground - 21.5f * u) - g,
                        static_cast<int>(8.0f * u) + 1 + 2 * g,
                        static_cast<int>(1.0f * u) + 1 + 2 * g, colour(look.hat));
        canvas.FillRect(static_cast<int>(x - 2.2f * u) - g,
                        static_cast<int>(ground - 24.0f * u) - g,
                        static_cast<int>(4.4f * u) + 1 + 2 * g,
                        static_cast<int>(3.0f * u) + 1 + 2 * g, colour(look.hat));
    }
}

// A rider in his clothes on a horse of its own colour: the movies' rider, with the man painted
// over the horse's silhouette.
void MemberRiding(SampleCanvas& canvas, float x, float ground, float size, bool right, int stride,
                  uint16_t horse, const SampleHumanLook& look)
{
    Rider(canvas, x, ground, size, right, stride, horse);
    const float u = size / 24.0f;
    const float d = right ? 1.0f : -1.0f;
    const float body = ground - 9.0f * u;
    canvas.Band(x, body - 2.0f * u, x + d * u, body - 10.0f * u, 1.4f * u, look.shirt);
    canvas.Band(x, body - 1.0f * u, x + d * 2.0f * u, body + 3.0f * u, 0.9f * u, look.trousers);
    canvas.Band(x + d * 2.0f * u, body + 2.5f * u, x + d * 2.2f * u, body + 4.5f * u, 0.9f * u,
                look.boots);
    canvas.FillEllipse(static_cast<int>(x - 0.6f * u), static_cast<int>(body - 13.6f * u),
                       static_cast<int>(3.2f * u) + 1, static_cast<int>(3.2f * u) + 1, look.skin);
    canvas.FillRect(static_cast<int>(x - 3.0f * u), static_cast<int>(body - 14.5f * u),
                    static_cast<int>(8.0f * u) + 1, static_cast<int>(1.0f * u) + 1, look.hat);
    canvas.FillRect(static_cast<int>(x - 1.0f * u), static_cast<int>(body - 17.0f * u),
                    static_cast<int>(4.0f * u) + 1, static_cast<int>(3.0f * u) + 1, look.hat);
}

// The freed prisoner slung face down across a horse's back behind its rider, the middle of him
// at (x, back): his shirt over the back, his head and arms hanging down by the horse's tail, his
// legs towards the rider; `u` is the horse's scale, `tail` the side of its tail (1 right, -1
// left).
void PrisonerAcross(SampleCanvas& canvas, float x, float back, float u, float tail)
{
    const SampleHumanLook& look = SampleCampSprites::Prisoner();
    canvas.Band(x - tail * 2.5f * u, back - 1.0f * u, x + tail * 2.5f * u, back - 1.0f * u,
                1.8f * u, look.shirt);
    canvas.Band(x - tail * 2.5f * u, back - 0.5f * u, x - tail * 4.0f * u, back + 4.5f * u,
                0.9f * u, look.trousers);
    canvas.Band(x - tail * 4.0f * u, back + 4.5f * u, x - tail * 4.2f * u, back + 6.0f * u,
                0.9f * u, look.boots);
    canvas.Band(x + tail * 2.4f * u, back, x + tail * 2.6f * u, back + 6.0f * u, 0.6f * u,
                look.shirt);
    // The head hangs crown down: his hair, which is his hat's colour, below his face.
    const int headX = static_cast<int>(x + tail * 4.2f * u - 1.6f * u);
    canvas.FillEllipse(headX, static_cast<int>(back + 0.5f * u), static_cast<int>(3.2f * u) + 1,
                       static_cast<int>(3.4f * u) + 1, look.skin);
    canvas.FillEllipse(headX, static_cast<int>(back + 2.2f * u), static_cast<int>(3.2f * u) + 1,
                       static_cast<int>(1.8f * u) + 1, look.hat);
}

// A lantern hanging lit over the ground at `ground`: its pool of light there, its glow, then the
// glass and its frame.
void Lantern(SampleCanvas& canvas, int x, int y, int size, int ground)
{
    // The pool of light on the ground below it, then the glow round the glass.
    canvas.FillEllipse(x - size * 6, ground - size * 2, size * 12, size * 4, Rgb565(150, 120, 80));
    canvas.FillEllipse(x - size * 2, y - size * 2, size * 4, size * 4, Rgb565(120, 95, 60));
    canvas.FillEllipse(x - size, y - size, size * 2, size * 2, Rgb565(220, 170, 90));
    canvas.FillRect(x - size / 2, y - size / 2, size, size + 1, Rgb565(255, 240, 160));
    canvas.FrameRect(x - size / 2 - 1, y - size / 2 - 1, size + 2, size + 3, Rgb565(50, 35, 25));
}

// The slide's two lines: the place's name large at the top, what the posse did there below.
void SlideCaption(SampleCanvas& canvas, const char* place, const char* deed, uint16_t ink,
                  uint16_t shadow)
{
    for (int pass = 0; pass < 2; ++pass) {
        const int off = pass == 0 ? 2 : 0;
        const uint16_t colour = pass == 0 ? shadow : ink;
        CreditText(canvas, {place, 5, colour}, 24 + off);
        CreditText(canvas, {deed, 2, colour}, 72 + off);
    }
}

// Quarry Ridge by morning: the quarry's stepped rock faces behind the building, the pond and the
// fence with the horses tied behind it, and Brannock and Parson in front of the door they won.
SampleCanvas RidgeSlide()
{
    constexpr int kHorizon = 230;
    SampleCanvas canvas(kSlideWidth, kSlideHeight, 0);
    Sky(canvas, Rgb565(90, 140, 210), Rgb565(250, 215, 160), kHorizon);
    canvas.FillEllipse(470, 120, 56, 56, Rgb565(255, 240, 170));
    // The quarry's faces, each step a lighter cut over its shadow.
    for (int step = 0; step < 4; ++step) {
        const int top = 140 + step * 24, left = -20 + step * 30;
        canvas.FillRect(left, top, 300 - step * 20, kHorizon - top, Rgb565(150, 130, 110));
        canvas.FillRect(left, top, 300 - step * 20, 5, Rgb565(195, 180, 155));
        canvas.FillRect(left + 300 - step * 20 - 8, top, 8, kHorizon - top, Rgb565(105, 90, 80));
    }
    canvas.FillEllipse(380, 170, 320, 140, Rgb565(120, 110, 95));
    // The yard and the road.
    canvas.FillRect(0, kHorizon, kSlideWidth, kSlideHeight - kHorizon, Rgb565(150, 135, 85));
    canvas.Band(640.0f, 300.0f, 300.0f, 480.0f, 26.0f, Rgb565(185, 160, 115));
    for (int t = 0; t < 40; ++t)
        canvas.FillRect((t * 97) % kSlideWidth, kHorizon + 10 + (t * 53) % 230, 3, 2,
                        Rgb565(120, 110, 70));
    // The building: walls, roof, door and window.
    canvas.FillRect(60, 180, 240, 120, Rgb565(180, 140, 100));
    canvas.FillRect(60, 180, 240, 8, Rgb565(110, 70, 50));
    canvas.FillRect(50, 160, 260, 22, Rgb565(120, 60, 45));
    canvas.FillRect(160, 230, 40, 70, Rgb565(80, 50, 35));
    canvas.FillEllipse(190, 262, 5, 5, Rgb565(220, 190, 90));
    canvas.FillRect(90, 210, 36, 28, Rgb565(60, 80, 110));
    canvas.FrameRect(90, 210, 36, 28, Rgb565(70, 45, 30));
    canvas.FillRect(230, 210, 36, 28, Rgb565(60, 80, 110));
    canvas.FrameRect(230, 210, 36, 28, Rgb565(70, 45, 30));
    // The pond with its ripples, and the fence along the yard with the two horses tied behind it.
    canvas.FillEllipse(400, 320, 200, 70, Rgb565(70, 110, 150));
    canvas.FillEllipse(430, 335, 60, 8, Rgb565(140, 180, 210));
    canvas.FillEllipse(500, 350, 50, 6, Rgb565(140, 180, 210));
    Horse(canvas, 420.0f, 296.0f, 64.0f, false, 2, Rgb565(90, 60, 40));
    Horse(canvas, 530.0f, 300.0f, 64.0f, true, 2, Rgb565(60, 40, 30));
    for (int post = 0; post < 9; ++post)
        canvas.FillRect(340 + post * 34, 250, 5, 40, Rgb565(110, 80, 50));
    canvas.FillRect(340, 258, 280, 4, Rgb565(130, 95, 60));
    canvas.FillRect(340, 274, 280, 4, Rgb565(130, 95, 60));
    // Brannock and Parson, the two who rode here, either side of the door they won.
    Member(canvas, 130.0f, 414.0f, 136.0f, RidgeBrannock());
    Member(canvas, 232.0f, 428.0f, 142.0f, RidgeParson());
    SlideCaption(canvas, "QUARRY RIDGE", "THE POSSE HOLDS THE DOOR", Rgb565(250, 235, 200),
                 Rgb565(60, 40, 30));
    return canvas;
}

// Dry Creek at noon: the soldiers' tents and their flag by the dry creek, the store with its
// door picked open, and Brannock, Olmedo and Parson riding off with the prisoner they freed.
SampleCanvas CampSlide()
{
    constexpr int kHorizon = 200;
    SampleCanvas canvas(kSlideWidth, kSlideHeight, 0);
    Sky(canvas, Rgb565(110, 160, 215), Rgb565(245, 205, 150), kHorizon);
    canvas.FillRect(40, kHorizon - 60, 140, 60, Rgb565(170, 90, 60));
    canvas.FillRect(28, kHorizon - 22, 168, 22, Rgb565(150, 80, 55));
    canvas.FillRect(430, kHorizon - 40, 120, 40, Rgb565(160, 85, 60));
    canvas.FillRect(0, kHorizon, kSlideWidth, kSlideHeight - kHorizon, Rgb565(200, 170, 120));
    const float bed[][2] = {{150, 200}, {230, 250}, {180, 320}, {300, 390}, {260, 480}};
    for (size_t i = 0; i + 1 < std::size(bed); ++i)
        canvas.Band(bed[i][0], bed[i][1], bed[i + 1][0], bed[i + 1][1], 8.0f + 5.0f * i,
                    Rgb565(225, 212, 180));
    for (int s = 0; s < 30; ++s)
        canvas.FillEllipse(160 + (s * 37) % 140, 230 + (s * 71) % 240, 6, 4, Rgb565(170, 160, 140));
    // The store, its door standing open on the dark inside.
    canvas.FillRect(40, 230, 130, 90, Rgb565(150, 110, 75));
    canvas.FillRect(32, 220, 146, 14, Rgb565(100, 70, 50));
    canvas.FillRect(95, 270, 28, 50, Rgb565(30, 20, 15));
    canvas.FillRect(123, 270, 8, 50, Rgb565(110, 75, 45));
    // The tents, the flag and the fire.
    for (int i = 0; i < 4; ++i)
        Tent(canvas, 380 + i * 62, 270 + (i % 2) * 10, 56, 40, Rgb565(235, 230, 210),
             Rgb565(190, 185, 165));
    canvas.FillRect(600, 170, 4, 110, Rgb565(70, 55, 40));
    canvas.FillRect(604, 172, 36, 22, SampleFlag::kField);
    canvas.FillRect(604, 172, 14, 10, SampleFlag::kCanton);
    canvas.FillEllipse(470, 300, 24, 26, Rgb565(240, 120, 40));
    canvas.FillEllipse(476, 310, 12, 14, Rgb565(255, 220, 90));
    for (int puff = 0; puff < 4; ++puff)
        canvas.FillEllipse(472 + puff * 6, 270 - puff * 30, 18 + puff * 6, 14 + puff * 4,
                           Rgb565(170, 165, 160));
    // A soldier watches from the tents, too late.
    Walker(canvas, 540.0f, 320.0f, 44.0f, 0, Rgb565(50, 60, 110));
    // Brannock, Olmedo and Parson, the three who rode here, ride off towards us; Olmedo carries
    // the prisoner across his saddle. The nearest drawn last.
    struct Ride {
        float x, ground;
        uint16_t horse;
        const SampleHumanLook& look;
    };
    const Ride rides[3] = {{380.0f, 404.0f, Rgb565(90, 60, 40), Brannock()},
                           {250.0f, 430.0f, Rgb565(110, 80, 55), Olmedo()},
                           {110.0f, 452.0f, Rgb565(30, 25, 25), Parson()}};
    constexpr float kSize = 96.0f, u = kSize / 24.0f;
    for (int i = 0; i < 3; ++i) {
        const Ride& r = rides[i];
        MemberRiding(canvas, r.x, r.ground, kSize, false, i + 1, r.horse, r.look);
        if (&r.look == &Olmedo())
            PrisonerAcross(canvas, r.x + 5.5f * u, r.ground - 12.0f * u, u, 1.0f);
    }
    SlideCaption(canvas, "DRY CREEK", "THE PRISONER RIDES FREE", Rgb565(70, 40, 30),
                 Rgb565(250, 225, 180));
    return canvas;
}

// San Vado by night: the moon over the adobe houses, the lanterns' pools of light on the street,
// Don Esteban tied up on the ground and the posse round him.
SampleCanvas TownSlide()
{
    constexpr int kHorizon = 210;
    SampleCanvas canvas(kSlideWidth, kSlideHeight, 0);
    Sky(canvas, Rgb565(10, 12, 40), Rgb565(60, 50, 100), kHorizon);
    for (int s = 0; s < 60; ++s)
        canvas.FillRect((s * s * 37 + s * 113) % kSlideWidth,
                        (s * s * 53 + s * 29) % (kHorizon - 40), 2, 2, Rgb565(230, 230, 250));
    canvas.FillEllipse(520, 40, 50, 50, Rgb565(240, 240, 220));
    canvas.FillEllipse(534, 36, 44, 44, Rgb565(20, 22, 55));
    canvas.FillRect(0, kHorizon, kSlideWidth, kSlideHeight - kHorizon, Rgb565(60, 50, 50));
    // The street widens towards us.
    for (int y = kHorizon; y < kSlideHeight; ++y) {
        const int half = 30 + (y - kHorizon) * 260 / (kSlideHeight - kHorizon);
        canvas.FillRect(320 - half, y, 2 * half, 1, Rgb565(80, 68, 60));
    }
    // The church at the street's end, the houses along it, their windows lit.
    canvas.FillRect(290, 120, 60, 90, Rgb565(120, 105, 90));
    canvas.FillRect(305, 80, 30, 44, Rgb565(120, 105, 90));
    canvas.FillEllipse(312, 90, 16, 20, Rgb565(25, 20, 20));
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 3; ++i) {
            const int depth = 2 - i;
            const int w = 70 + depth * 30, h = 70 + depth * 40;
            const int x = side == 0 ? i * 70 - depth * 10 : kSlideWidth - i * 70 - w + depth * 10;
            const int ground = kHorizon + 30 + depth * 60;
            const uint16_t wall = (i + side) % 2 == 0 ? Rgb565(110, 90, 75) : Rgb565(95, 78, 66);
            canvas.FillRect(x, ground - h, w, h, wall);
            for (int b = 0; b < 4; ++b)
                canvas.FillRect(x + 6 + b * (w - 12) / 3 - 2, ground - h + 6, 5, 4,
                                Rgb565(50, 35, 25));
            canvas.FillRect(x + w / 2 - 10, ground - h / 2, 20, h / 2, Rgb565(45, 30, 22));
            canvas.FillRect(x + 8, ground - h / 2 - 4, 14, 14, Rgb565(240, 200, 110));
        }
    // The three lanterns: the one by the house's door and two on their posts.
    canvas.FillRect(196, 250, 4, 110, Rgb565(40, 30, 25));
    canvas.FillRect(440, 250, 4, 110, Rgb565(40, 30, 25));
    Lantern(canvas, 198, 250, 12, 360);
    Lantern(canvas, 442, 250, 12, 360);
    Lantern(canvas, 110, 300, 10, 380);
    // Don Esteban lies tied in the street: his dark coat, the rope's turns round him.
    canvas.FillEllipse(250, 398, 140, 30, Rgb565(30, 20, 30));
    canvas.FillEllipse(380, 402, 22, 20, SampleTownSprites::Villain().skin);
    for (int turn = 0; turn < 4; ++turn)
        canvas.FillRect(270 + turn * 26, 398, 4, 30, Rgb565(210, 180, 110));
    // The posse stands round him.
    const float spots[6][2] = {{150, 430}, {205, 465}, {470, 440},
                               {525, 470}, {250, 372}, {425, 468}};
    const SampleHumanLook* const posse[6] = {&Brannock(), &Hollis(), &Parson(),
                                             &Opal(),     &Olmedo(), &Fenwu()};
    for (int i = 0; i < 6; ++i) Member(canvas, spots[i][0], spots[i][1], 88.0f, *posse[i]);
    SlideCaption(canvas, "SAN VADO", "DON ESTEBAN TAKEN ALIVE", Rgb565(250, 220, 150),
                 Rgb565(20, 15, 30));
    return canvas;
}

bool WriteSlideShow(const std::string& path)
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < SampleCinematics::kSlides; ++i) {
        const std::vector<uint8_t> record =
            SampleBackground::PictureRecord(SampleCinematics::SlidePicture(i), path);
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
    canvas.FillRect(234, 58 + kWave[(clamped / 3) & 3], 16, 9, SampleFlag::kField);
    canvas.FillRect(234, 58 + kWave[(clamped / 3) & 3], 6, 4, SampleFlag::kCanton);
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

SampleCanvas SampleCinematics::RidgeWonPicture(int width, int height)
{
    // Quarry Ridge at sunrise: the sun comes up over the far ridge behind the quarry's faces, and
    // Brannock and Parson stand before the door they won, their long shadows across the yard.
    const int horizon = height * 48 / 100;
    SampleCanvas canvas(width, height, 0);
    Sky(canvas, Rgb565(60, 70, 140), Rgb565(250, 175, 95), horizon);
    canvas.FillEllipse(20, 12, 80, 8, Rgb565(215, 140, 140));
    canvas.FillEllipse(150, 22, 70, 7, Rgb565(240, 165, 125));
    // The sun half risen behind the far ridge, in its glow.
    const int sunX = width * 3 / 4;
    canvas.FillEllipse(sunX - 30, horizon - 44, 60, 60, Rgb565(252, 200, 120));
    canvas.FillEllipse(sunX - 18, horizon - 32, 36, 36, Rgb565(255, 240, 170));
    canvas.FillEllipse(width / 3, horizon - 16, width, 40, Rgb565(110, 80, 85));
    // The quarry's stepped faces, each cut's top and east side catching the first light.
    for (int step = 0; step < 4; ++step) {
        const int top = horizon - 56 + step * 12, left = -10 + step * 14, w = 150 - step * 26;
        canvas.FillRect(left, top, w, horizon - top, Rgb565(125, 100, 95));
        canvas.FillRect(left, top, w, 2, Rgb565(235, 175, 120));
        canvas.FillRect(left + w - 4, top, 4, horizon - top, Rgb565(215, 150, 110));
        for (int crack = 1; crack < 4; ++crack)
            canvas.FillRect(left + crack * w / 4, top + 3 + crack % 2 * 2, 1, 5 + crack % 3 * 2,
                            Rgb565(90, 70, 70));
    }
    // The yard with the quarry's rubble along its edge, and the road out east towards the sun.
    canvas.FillRect(0, horizon, width, height - horizon, Rgb565(165, 130, 85));
    for (int stone = 0; stone < 7; ++stone)
        canvas.FillEllipse(stone * 9 - 2, horizon - 2 + stone % 3 * 2, 7 + stone % 2 * 3, 4,
                           Rgb565(140, 115, 100));
    canvas.Band(static_cast<float>(width), static_cast<float>(horizon + 34),
                static_cast<float>(sunX - 10), static_cast<float>(horizon), 5.0f,
                Rgb565(200, 160, 110));
    for (int t = 0; t < 30; ++t)
        canvas.FillRect((t * 61) % width, horizon + 4 + (t * 37) % (height - horizon - 6), 2, 1,
                        Rgb565(130, 105, 70));
    // The horses tied at the fence, the pond before it with the sun on the water.
    const int ground = horizon + 28;
    Horse(canvas, 236.0f, static_cast<float>(horizon + 22), 30.0f, false, 2, Rgb565(90, 60, 40));
    Horse(canvas, 280.0f, static_cast<float>(horizon + 24), 30.0f, true, 2, Rgb565(60, 40, 30));
    for (int post = 0; post < 5; ++post)
        canvas.FillRect(212 + post * 24, horizon + 6, 3, 20, Rgb565(100, 70, 45));
    canvas.FillRect(212, horizon + 10, width - 212, 2, Rgb565(125, 90, 55));
    canvas.FillRect(212, horizon + 18, width - 212, 2, Rgb565(125, 90, 55));
    canvas.FillEllipse(204, ground + 6, 100, 24, Rgb565(70, 100, 140));
    canvas.Band(228.0f, static_cast<float>(ground + 16), 286.0f, static_cast<float>(ground + 16),
                1.2f, Rgb565(250, 200, 130));
    // The building, its windows catching the sunrise, and the door standing open on the dark
    // inside, its leaf swung back against the wall.
    const int wallX = 62, wallW = 136, wallTop = horizon - 22;
    canvas.FillRect(wallX, wallTop, wallW, ground - wallTop, Rgb565(185, 135, 95));
    canvas.FillRect(wallX - 6, wallTop - 10, wallW + 12, 11, Rgb565(115, 55, 45));
    canvas.FillRect(wallX, wallTop + 1, wallW, 3, Rgb565(105, 65, 50));
    for (const int wx : {wallX + 14, wallX + wallW - 36}) {
        canvas.FillRect(wx, wallTop + 12, 22, 16, Rgb565(245, 170, 90));
        canvas.FillRect(wx + 10, wallTop + 12, 2, 16, Rgb565(70, 45, 30));
        canvas.FrameRect(wx, wallTop + 12, 22, 16, Rgb565(70, 45, 30));
    }
    const int doorW = 18, doorX = wallX + (wallW - doorW) / 2, doorTop = ground - 32;
    canvas.FillRect(doorX, doorTop, doorW, ground - doorTop, Rgb565(35, 22, 18));
    canvas.FillRect(doorX + doorW, doorTop, 7, ground - doorTop, Rgb565(95, 60, 40));
    canvas.FrameRect(doorX - 1, doorTop - 1, doorW + 2, ground - doorTop + 1, Rgb565(80, 50, 35));
    // Brannock and Parson either side of it, their shadows long to the west.
    struct Stand {
        float x, ground, size;
        const SampleHumanLook& look;
    };
    const Stand stands[2] = {
        {static_cast<float>(doorX - 16), static_cast<float>(height - 14), 54.0f, RidgeBrannock()},
        {static_cast<float>(doorX + doorW + 20), static_cast<float>(height - 10), 56.0f,
         RidgeParson()}};
    for (const Stand& s : stands)
        canvas.Band(s.x, s.ground, s.x - 70.0f, s.ground - 6.0f, 3.0f, Rgb565(125, 95, 65));
    for (const Stand& s : stands) Member(canvas, s.x, s.ground, s.size, s.look);
    return canvas;
}

SampleCanvas SampleCinematics::CampWonPicture(int width, int height)
{
    // Dry Creek at dusk, the soldiers' camp behind, Brannock, Olmedo and Parson riding off with
    // the prisoner they freed.
    const int horizon = height * 45 / 100;
    SampleCanvas canvas(width, height, 0);
    Sky(canvas, Rgb565(80, 90, 160), Rgb565(250, 170, 90), horizon);
    canvas.FillEllipse(width * 3 / 5, horizon - 18, 30, 30, Rgb565(250, 200, 110));
    canvas.FillRect(20, horizon - 24, 70, 24, Rgb565(150, 75, 55));
    canvas.FillRect(12, horizon - 8, 86, 8, Rgb565(130, 65, 50));
    canvas.FillRect(0, horizon, width, height - horizon, Rgb565(190, 150, 100));
    canvas.Band(static_cast<float>(width / 2), static_cast<float>(horizon), 90.0f,
                static_cast<float>(height), 6.0f, Rgb565(215, 195, 160));
    for (int i = 0; i < 3; ++i)
        Tent(canvas, width - 120 + i * 30, horizon + 22 + (i % 2) * 3, 26, 18,
             Rgb565(225, 215, 195), Rgb565(180, 170, 150));
    canvas.FillEllipse(width - 70, horizon + 22, 8, 10, Rgb565(240, 120, 40));
    static constexpr uint16_t kHorses[3] = {Rgb565(90, 60, 40), Rgb565(110, 80, 55),
                                            Rgb565(30, 25, 25)};
    const SampleHumanLook* const who[3] = {&Brannock(), &Olmedo(), &Parson()};
    for (int i = 2; i >= 0; --i)
        MemberRiding(canvas, 40.0f + static_cast<float>(i) * 50.0f,
                     static_cast<float>(height - 12 - i * 10), 40.0f, false, i, kHorses[i],
                     *who[i]);
    // The prisoner across Olmedo's saddle.
    const float u = 40.0f / 24.0f;
    PrisonerAcross(canvas, 90.0f + 5.5f * u, static_cast<float>(height - 22) - 12.0f * u, u, 1.0f);
    return canvas;
}

SampleCanvas SampleCinematics::TownWonPicture(int width, int height)
{
    // San Vado by night: a lantern-lit street, Don Esteban tied on the ground, Opal and Hollis
    // over him.
    const int horizon = height * 40 / 100;
    SampleCanvas canvas(width, height, 0);
    Sky(canvas, Rgb565(10, 12, 40), Rgb565(50, 45, 90), horizon);
    for (int s = 0; s < 24; ++s)
        canvas.FillRect((s * s * 37 + s * 113) % width, (s * s * 53 + s * 29) % (horizon - 8), 1, 1,
                        Rgb565(230, 230, 250));
    canvas.FillEllipse(width - 50, 10, 20, 20, Rgb565(240, 240, 220));
    canvas.FillRect(0, horizon, width, height - horizon, Rgb565(70, 58, 52));
    for (int i = 0; i < 4; ++i) {
        const int x = i * width / 4 + 6, w = width / 4 - 16, h = 40 + (i % 2) * 14;
        canvas.FillRect(x, horizon + 14 - h, w, h,
                        (i % 2) != 0 ? Rgb565(110, 90, 75) : Rgb565(95, 78, 66));
        canvas.FillRect(x + w / 2 - 6, horizon - 8, 12, 22, Rgb565(45, 30, 22));
        canvas.FillRect(x + 5, horizon + 14 - h + 12, 8, 8, Rgb565(240, 200, 110));
    }
    canvas.FillRect(width / 3, horizon - 10, 3, 60, Rgb565(40, 30, 25));
    Lantern(canvas, width / 3 + 1, horizon - 10, 7, horizon + 50);
    canvas.FillRect(width * 3 / 4, horizon - 10, 3, 60, Rgb565(40, 30, 25));
    Lantern(canvas, width * 3 / 4 + 1, horizon - 10, 7, horizon + 50);
    canvas.FillEllipse(width / 2 - 50, height - 36, 80, 18, Rgb565(30, 20, 30));
    canvas.FillEllipse(width / 2 + 26, height - 36, 14, 14, SampleTownSprites::Villain().skin);
    for (int turn = 0; turn < 3; ++turn)
        canvas.FillRect(width / 2 - 38 + turn * 20, height - 36, 3, 18, Rgb565(210, 180, 110));
    Member(canvas, static_cast<float>(width / 2 - 80), static_cast<float>(height - 8), 56.0f,
           Opal());
    Member(canvas, static_cast<float>(width / 2 + 70), static_cast<float>(height - 6), 56.0f,
           Hollis());
    return canvas;
}

SampleCanvas SampleCinematics::SlidePicture(uint32_t index)
{
    switch (index) {
    case 0: return RidgeSlide();
    case 1: return CampSlide();
    default: return TownSlide();
    }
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
