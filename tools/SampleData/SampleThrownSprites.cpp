/*
 * Paints small pictures from plain shapes on canvases and assembles them into one sprite file for
 * a thrown item. Build asks Animations which rows the subtype has, adds each picture to the file
 * once and refers to it by index, then repeats every row for each direction. The picture functions
 * depend on their arguments alone, with Scatter in place of a random generator, so the same call
 * paints the same pixels on each run. Progress turns a frame number into 0..1, from which clouds,
 * rings and shards take their size, height and density; shapes painted later cover earlier ones.
 */
#include "SampleData/SampleThrownSprites.h"

#include "SampleData/SampleHumanSprites.h"
#include "SampleData/SampleSounds.h"
#include "SpriteBuilder/SpritePictureEncoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

using T = SampleThrownSprites;

// Every canvas below is constructed with the encoder's own key colour, so that the painting and
// the encoding agree on it.
constexpr uint16_t kThrownKey = SpritePictureEncoder::kColourKey;
constexpr float kThrownPi = std::numbers::pi_v<float>;
// Game ticks each picture of a row shows, beyond its first.
constexpr uint16_t kItemTicks = 4;
constexpr uint16_t kSpinTicks = 1;
// With 3 ticks beyond the first, an effect picture stays for 4, so the ten pictures of the blast
// take 40 ticks.
constexpr uint16_t kEffectTicks = 3;
constexpr uint16_t kGlowTicks = 4;

// A fixed scatter of 0..1 for a pixel: which pixels of a thinning cloud are left.
float Scatter(int x, int y, int seed)
{
    // The casts come before the products because x and y can be negative near a picture's edge,
    // and unsigned arithmetic wraps where signed overflow would be undefined.
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(seed) * 83492791u;
    // The shifts fold the high bits into the low ones, since only the low 16 bits are kept at the
    // end.
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Both ends can occur: 0xFFFF gives exactly 1.0, so a test with < against a density of 1.0
    // could still drop a pixel.
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

// The ellipse inside the box, only `density` of its pixels: a cloud that thins out.
void ThinEllipse(SampleCanvas& c, float cx, float cy, float rx, float ry, uint16_t colour,
                 float density, int seed)
{
    // A zero radius would divide by zero below; a density that has faded to zero or less simply
    // draws nothing.
    if (rx <= 0.0f || ry <= 0.0f || density <= 0.0f) return;
    // The box is rounded outwards and not cut to the canvas. The last smoke of the blast reaches
    // above row 0, so such points do arrive at Plot.
    for (int y = static_cast<int>(std::floor(cy - ry)); y <= static_cast<int>(std::ceil(cy + ry));
         ++y)
        for (int x = static_cast<int>(std::floor(cx - rx));
             x <= static_cast<int>(std::ceil(cx + rx)); ++x) {
            // Measured from the pixel's centre, which keeps shapes symmetrical: round cx = 32,
            // pixels 31 and 32 both lie 0.5 away.
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f && Scatter(x, y, seed) < density) c.Plot(x, y, colour);
        }
}

void Ellipse(SampleCanvas& c, float cx, float cy, float rx, float ry, uint16_t colour)
{
    // A density of 1.1 lies above Scatter's highest value of 1.0, so each pixel inside passes and
    // the seed has no influence.
    ThinEllipse(c, cx, cy, rx, ry, colour, 1.1f, 0);
}

// An ellipse's rim of the given width, seen flat on the ground.
void Ring(SampleCanvas& c, float cx, float cy, float rx, float ry, float width, uint16_t colour)
{
    // Expects radii above zero, as the outer test divides by them without a guard.
    for (int y = static_cast<int>(std::floor(cy - ry)); y <= static_cast<int>(std::ceil(cy + ry));
         ++y)
        for (int x = static_cast<int>(std::floor(cx - rx));
             x <= static_cast<int>(std::ceil(cx + rx)); ++x) {
            const float ox = (x + 0.5f - cx) / rx, oy = (y + 0.5f - cy) / ry;
            // The hole is a smaller ellipse whose radii stay at 0.5 or more, so a rim wider than
            // the ring fills it almost wholly instead of dividing by zero.
            const float ix = (x + 0.5f - cx) / std::max(rx - width, 0.5f);
            // The rim narrows vertically in the ring's own proportion: with radii 5 and 2 and
            // width 1.5 the hole has radii 3.5 and 1.4.
            const float iy = (y + 0.5f - cy) / std::max(ry - width * ry / rx, 0.5f);
            if (ox * ox + oy * oy <= 1.0f && ix * ix + iy * iy > 1.0f) c.Plot(x, y, colour);
        }
}

// A small four-pointed twinkle.
void Twinkle(SampleCanvas& c, int x, int y, int arm, uint16_t colour)
{
    // The arms exclude the centre, so arm 1 gives a cross of 5 pixels and arm 2 one of 9; arm 0 is
    // a single pixel.
    for (int d = -arm; d <= arm; ++d) {
        c.Plot(x + d, y, colour);
        c.Plot(x, y + d, colour);
    }
}

float Progress(int frame, int frames)
{
    // The last frame gives exactly 1. A row of one frame counts as finished, which also avoids
    // dividing by zero.
    return frames > 1 ? static_cast<float>(frame) / static_cast<float>(frames - 1) : 1.0f;
}

// The frames of a row: pictures from `first` on, each shown `ticks`, moved by the offset.
std::vector<SpriteFileFrame> FramesOf(uint16_t first, int count, uint16_t ticks,
                                      int16_t offsetX = 0, int16_t offsetY = 0)
{
    // The pictures must stand one after another in the file, so a caller adds all of a row's
    // pictures before it adds others. The frames carry no sound yet; Build sets that on the first
    // one.
    std::vector<SpriteFileFrame> frames;
    for (int f = 0; f < count; ++f) {
        SpriteFileFrame frame;
        frame.picture = static_cast<uint16_t>(first + f);
        frame.duration = ticks;
        frame.offsetX = offsetX;
        frame.offsetY = offsetY;
        frames.push_back(frame);
    }
    return frames;
}

// The sound an item's landing or splash starts with; 0 for a silent row.
uint16_t EffectSound(uint32_t subtype, uint16_t animation)
{
    // Water is tested before the subtype, so whatever the item is, its splash sounds the same.
    if (animation == T::kSplash) return SampleSounds::kSplashFx;
    if (animation != T::kEffect) return 0;
    switch (subtype) {
    case T::kDynamite: return SampleSounds::kBlastFx;
    case T::kFlask: return SampleSounds::kGlassFx;
    case T::kLumina: return SampleSounds::kGlowFx;
    default: return 0;
    }
}

} // namespace

std::vector<uint16_t> SampleThrownSprites::Animations(uint32_t subtype)
{
    // The order here is the order of the rows in the file. An unknown subtype gives an empty list,
    // and Build then makes a profile without rows.
    switch (subtype) {
    case kCards: return {kLying, kThrown};
    case kDynamite: return {kLying, kThrown, kRising, kFalling, kEffect, kSplash};
    case kFlask: return {kLying, kThrown, kEffect, kDrifting, kDropping, kSplash};
    case kPeanuts: return {kLying, kThrown, kOpened};
    case kLumina: return {kLying, kThrown, kEffect, kSplash};
    case kStone: return {kLying, kThrown, kSplash};
    default: return {};
    }
}

SampleCanvas SampleThrownSprites::Shadow()
{
    SampleCanvas c(kItemSize, kItemSize, kThrownKey);
    const float mid = kItemSize / 2.0f;
    // One pixel below the middle, and opaque; the same picture serves each flight and spin frame
    // that shows a shadow.
    Ellipse(c, mid, mid + 1.0f, 5.5f, 2.5f, Rgb565(30, 28, 26));
    return c;
}

SampleCanvas SampleThrownSprites::SpinningStick(uint16_t position)
{
    SampleCanvas c(kItemSize, kItemSize, kThrownKey);
    const float mid = kItemSize / 2.0f;
    // Eight positions make steps of 45 degrees. As y grows downwards, a rising position turns the
    // stick clockwise on the picture.
    const float angle = static_cast<float>(position) * 2.0f * kThrownPi / kSpinPositions;
    // The vertical part is squashed to 0.8, so the tips run on a flattened circle: at position 2
    // the half length of 6 shrinks to 4.8.
    const float ux = std::cos(angle), uy = std::sin(angle) * 0.8f;
    c.Band(mid - ux * 6.0f, mid - uy * 6.0f, mid + ux * 6.0f, mid + uy * 6.0f, 2.5f,
           Rgb565(180, 40, 30));
    // The darker end lies opposite the fuse and is a touch wider than the stick, so that it covers
    // the red there. It shows which way the stick points.
    c.Band(mid - ux * 6.0f, mid - uy * 6.0f, mid - ux * 4.0f, mid - uy * 4.0f, 2.6f,
           Rgb565(120, 24, 20));
    // The lit fuse, sparking at its tip.
    const float tipX = mid + ux * 10.0f, tipY = mid + uy * 10.0f;
    c.Band(mid + ux * 6.0f, mid + uy * 6.0f, tipX, tipY, 0.6f, Rgb565(220, 210, 160));
    // Even and odd positions alternate in colour and arm length, which makes the spark flicker as
    // the stick turns.
    const uint16_t spark = position % 2 == 0 ? Rgb565(255, 240, 120) : Rgb565(255, 160, 40);
    Twinkle(c, static_cast<int>(tipX), static_cast<int>(tipY), 1 + position % 2, spark);
    return c;
}

SampleCanvas SampleThrownSprites::Blast(int frame, int frames)
{
    // Frame 0 is the flash, frames 1 and 2 the fireball and the rest smoke. Only the smoke is
    // stretched to fit `frames`, which therefore has to be above 3 for any smoke to show.
    SampleCanvas c(kEffectSize, kEffectSize, kThrownKey);
    const float gx = kEffectGroundX, gy = kEffectGroundY;
    const uint16_t white = Rgb565(255, 252, 230), yellow = Rgb565(255, 224, 80),
                   orange = Rgb565(250, 130, 30), red = Rgb565(200, 60, 24),
                   scorch = Rgb565(44, 36, 30), smokeDark = Rgb565(110, 102, 94),
                   smokeLight = Rgb565(176, 170, 160), debris = Rgb565(70, 50, 36);
    // Painted first, so that fire and smoke lie over the burnt ground.
    if (frame >= 2) Ellipse(c, gx, gy, 13.0f, 4.5f, scorch);
    if (frame == 0) {
        // The flash: rays, then a white-hot core.
        for (int ray = 0; ray < 8; ++ray) {
            // Rays 45 degrees apart; the extra 0.3 radians keep them off the exact horizontal and
            // vertical.
            const float a = static_cast<float>(ray) * kThrownPi / 4.0f + 0.3f;
            c.Band(gx, gy - 8.0f, gx + std::cos(a) * 22.0f, gy - 8.0f + std::sin(a) * 16.0f, 1.2f,
                   yellow);
        }
        Ellipse(c, gx, gy - 8.0f, 12.0f, 9.0f, yellow);
        Ellipse(c, gx, gy - 8.0f, 7.0f, 5.0f, white);
        return c;
    }
    if (frame <= 2) {
        // The fireball swelling, sparks and bits flying out of it.
        const float r = frame == 1 ? 15.0f : 19.0f;
        // The ball sits low enough to touch the ground: at r = 15 its centre is 10.5 above the
        // ground point and its half height 12, so it dips 1.5 below. From frame 1 to 2 each layer
        // cools by one colour.
        Ellipse(c, gx, gy - r * 0.7f, r, r * 0.8f, frame == 1 ? orange : red);
        Ellipse(c, gx, gy - r * 0.7f, r * 0.7f, r * 0.55f, frame == 1 ? yellow : orange);
        Ellipse(c, gx, gy - r * 0.7f, r * 0.35f, r * 0.3f, frame == 1 ? white : yellow);
        for (int bit = 0; bit < 10; ++bit) {
            // Steps of 0.63 radians take ten bits once round the ball; adding the frame turns
            // them, so the second picture does not repeat the first one's directions.
            const float a = static_cast<float>(bit) * 0.63f + static_cast<float>(frame);
            // Distances of 4, 7 and 10 beyond the ball's radius keep the bits clear of the fire.
            const float d = r + 4.0f + static_cast<float>(bit % 3) * 3.0f;
            const int x = static_cast<int>(gx + std::cos(a) * d);
            const int y = static_cast<int>(gy - r * 0.7f + std::sin(a) * d * 0.8f);
            c.FillRect(x, y, 2, 2, bit % 2 == 0 ? yellow : debris);
        }
        return c;
    }
    // The smoke: a cloud that rises and spreads, thinning out to nothing.
    const float t = Progress(frame - 3, frames - 3);
    // Falls from 1 in frame 3 to 0.2 in the last frame, while the cloud's height over the ground
    // goes from 14 to 30.
    const float density = 1.0f - 0.8f * t;
    const float rise = 14.0f + 16.0f * t;
    for (int puff = 0; puff < 6; ++puff) {
        const float a = static_cast<float>(puff) * kThrownPi / 3.0f;
        const float spread = 8.0f + 12.0f * t;
        const float px = gx + std::cos(a) * spread;
        const float py = gy - rise + std::sin(a) * spread * 0.5f;
        const float r = 7.0f + 5.0f * t;
        // The seed changes with frame and puff, so overlapping puffs lose different pixels and the
        // holes do not stand still from one picture to the next.
        ThinEllipse(c, px, py, r, r * 0.85f, smokeDark, density, frame * 7 + puff);
        // The lighter, smaller patch is shifted up and left, which gives the puff a lit side.
        ThinEllipse(c, px - 1.5f, py - 1.5f, r * 0.7f, r * 0.6f, smokeLight, density,
                    frame * 11 + puff);
    }
    // The stem of the cloud down to the ground, and embers at its foot at first.
    ThinEllipse(c, gx, gy - rise * 0.5f, 5.0f + 2.0f * t, rise * 0.5f, smokeDark, density * 0.8f,
                frame);
    // Embers show in frames 3 and 4 only, painted over the smoke's stem.
    if (frame <= 4) {
        Ellipse(c, gx, gy - 2.0f, 6.0f, 3.0f, orange);
        Ellipse(c, gx, gy - 2.0f, 3.0f, 1.5f, yellow);
    }
    return c;
}

SampleCanvas SampleThrownSprites::BrokenFlask(int frame, int frames)
{
    SampleCanvas c(kEffectSize, kEffectSize, kThrownKey);
    const float gx = kEffectGroundX, gy = kEffectGroundY;
    const uint16_t glass = Rgb565(170, 226, 180), glint = Rgb565(255, 255, 250),
                   spill = Rgb565(120, 96, 50), vapourDark = Rgb565(196, 210, 184),
                   vapourLight = Rgb565(238, 244, 230);
    // The spill and the shards use twice this value, capped at 1, so of eight frames they are at
    // their full reach from frame 4 on.
    const float t = Progress(frame, frames);
    // The spilled drink darkening the ground.
    Ellipse(c, gx, gy, 5.0f + 7.0f * std::min(t * 2.0f, 1.0f),
            2.0f + 2.5f * std::min(t * 2.0f, 1.0f), spill);
    // The vapour rising from it, swelling and thinning.
    if (frame >= 1) {
        // The vapour has its own progress that starts at frame 1, so it begins small although the
        // flask broke one frame earlier.
        const float v = Progress(frame - 1, frames - 1);
        // Dense for the first half, then thinning: with eight frames, frame 4 has v = 0.5 and
        // density 0.78, and frame 7 has v = 1 and 0.18.
        const float density = frame < frames / 2 ? 0.9f : 0.9f - 1.2f * (v - 0.4f);
        for (int puff = 0; puff < 3; ++puff) {
            // The three puffs stand left, middle and right and drift apart; the middle one floats
            // 4 pixels higher.
            const float px = gx + static_cast<float>(puff - 1) * (5.0f + 6.0f * v);
            const float py = gy - 6.0f - 14.0f * v - static_cast<float>(puff % 2) * 4.0f;
            const float r = 5.0f + 6.0f * v;
            ThinEllipse(c, px, py, r, r * 0.8f, vapourDark, density, frame * 5 + puff);
            ThinEllipse(c, px - 1.0f, py - 1.0f, r * 0.6f, r * 0.5f, vapourLight, density,
                        frame * 9 + puff);
        }
    }
    // The flask bursting where it struck.
    if (frame <= 1)
        Twinkle(c, static_cast<int>(gx), static_cast<int>(gy) - 3, 4 - 2 * frame, glint);
    // The shards: they fly out from where the flask struck and come to lie round it.
    const float fly = std::min(t * 2.0f, 1.0f);
    for (int shard = 0; shard < 8; ++shard) {
        const float a = static_cast<float>(shard) * kThrownPi / 4.0f + 0.2f;
        const float d = 3.0f + (10.0f + static_cast<float>(shard % 3) * 3.0f) * fly;
        // Half a sine wave over the flight: no lift at the start, 6 or 10 pixels halfway, and back
        // on the ground when `fly` reaches 1.
        const float lift =
            std::sin(fly * kThrownPi) * (6.0f + static_cast<float>(shard % 2) * 4.0f);
        const float x = gx + std::cos(a) * d;
        // Depth on the ground is halved to suit the slanted view, and the lift is taken off
        // because up is towards smaller y.
        const float y = gy + std::sin(a) * d * 0.5f - lift;
        c.Band(x - 1.0f, y, x + 1.0f, y - 1.0f, 0.9f, glass);
        if (shard % 3 == 0) c.Plot(static_cast<int>(x), static_cast<int>(y) - 1, glint);
    }
    return c;
}

SampleCanvas SampleThrownSprites::Glow(int frame, int frames)
{
    SampleCanvas c(kEffectSize, kEffectSize, kThrownKey);
    const float gx = kEffectGroundX, gy = kEffectGroundY - 10.0f;
    const uint16_t outer = Rgb565(140, 200, 250), middle = Rgb565(196, 232, 255),
                   core = Rgb565(250, 254, 255);
    const float t = Progress(frame, frames);
    // It flares up over the first third, then glows on and fades.
    const float size = t < 0.3f ? 0.4f + 2.0f * t : 1.0f;
    // Full until halfway, then down to 0.2 at the end. The size above reaches 1.0 just at t = 0.3,
    // so its two parts join without a jump.
    const float density = t < 0.5f ? 1.0f : 1.0f - 1.6f * (t - 0.5f);
    ThinEllipse(c, gx, gy, 26.0f * size, 18.0f * size, outer, density * 0.55f, frame * 3);
    ThinEllipse(c, gx, gy, 17.0f * size, 12.0f * size, middle, density * 0.8f, frame * 5 + 1);
    // The core is held at 0.3 or more, so it outlasts the two fading layers around it.
    ThinEllipse(c, gx, gy, 8.0f * size, 6.0f * size, core, std::max(density, 0.3f), frame * 7 + 2);
    for (int star = 0; star < 6; ++star) {
        // Two of the six stars are left out in each frame, a different pair for three frames
        // running, so every star blinks.
        if ((star + frame) % 3 == 0) continue;
        // Steps of 1.05 radians spread six stars round the circle, and the whole ring turns by 2
        // radians over the row.
        const float a = static_cast<float>(star) * 1.05f + t * 2.0f;
        const float d = 12.0f + 10.0f * size * static_cast<float>(1 + star % 2) * 0.5f;
        Twinkle(c, static_cast<int>(gx + std::cos(a) * d),
                static_cast<int>(gy + std::sin(a) * d * 0.7f), 1 + (star + frame) % 2, core);
    }
    return c;
}

SampleCanvas SampleThrownSprites::Splash(int frame, int frames)
{
    SampleCanvas c(kEffectSize, kEffectSize, kThrownKey);
    const float gx = kEffectGroundX, gy = kEffectGroundY;
    const uint16_t foam = Rgb565(240, 248, 255), water = Rgb565(150, 196, 236),
                   ring = Rgb565(200, 228, 250);
    const float t = Progress(frame, frames);
    // Rings spreading on the water.
    Ring(c, gx, gy, 5.0f + 18.0f * t, 2.0f + 6.0f * t, 1.5f, ring);
    // The second ring starts inside the first one and later: with six frames, t passes 0.3 at
    // frame 2.
    if (t > 0.3f) Ring(c, gx, gy, 3.0f + 10.0f * (t - 0.3f), 1.5f + 3.5f * (t - 0.3f), 1.2f, water);
    // A crown of water thrown up, its drops falling back round it.
    const float up = std::sin(std::min(t * 1.3f, 1.0f) * kThrownPi);
    // The column shows only while the water is rising; afterwards the drops alone carry the
    // movement.
    if (frame <= 2) {
        c.Band(gx, gy, gx, gy - 4.0f - 14.0f * up, 2.5f, water);
        c.Band(gx, gy - 2.0f, gx, gy - 3.0f - 12.0f * up, 1.2f, foam);
    }
    for (int drop = 0; drop < 8; ++drop) {
        const float a = static_cast<float>(drop) * kThrownPi / 4.0f;
        const float d = 3.0f + 13.0f * t;
        const float x = gx + std::cos(a) * d;
        // The drops circle the ground point on a flattened ring and are thrown 8, 11 or 14 pixels
        // high in turn, so they do not form an even crown.
        const float y =
            gy + std::sin(a) * d * 0.4f - (8.0f + static_cast<float>(drop % 3) * 3.0f) * up;
        c.FillRect(static_cast<int>(x), static_cast<int>(y), 2, 2, drop % 2 == 0 ? foam : water);
    }
    return c;
}

SampleCanvas SampleThrownSprites::OpenedPeanut()
{
    SampleCanvas c(kItemSize, kItemSize, kThrownKey);
    const float mid = kItemSize / 2.0f;
    const uint16_t shell = Rgb565(206, 170, 110), inside = Rgb565(150, 116, 70),
                   nut = Rgb565(176, 96, 60);
    // The two halves of the shell split apart, the nuts between them.
    for (const float side : {-1.0f, 1.0f}) {
        // The halves are centred at 10 and 22 with radius 4, which leaves 14 to 18 open for the
        // nuts.
        Ellipse(c, mid + side * 6.0f, mid, 4.0f, 2.6f, shell);
        // The hollow is smaller than its shell and half a pixel nearer the middle, so a rim
        // remains all round.
        Ellipse(c, mid + side * 5.5f, mid - 0.5f, 2.6f, 1.5f, inside);
    }
    Ellipse(c, mid - 1.2f, mid + 1.0f, 1.6f, 1.3f, nut);
    Ellipse(c, mid + 1.4f, mid + 0.5f, 1.6f, 1.3f, nut);
    return c;
}

// Builds a file with one profile. The row of animation a and direction d, both counted from 0 in
// list order, is number a * kDirections + d, so rows must be added animation by animation.
SpriteFile SampleThrownSprites::Build(uint32_t subtype, const char* name, const SampleCanvas& item)
{
    SpriteFile file;
    // Room for the largest picture, the effects'; the item's own are smaller.
    file.frameWidth = kEffectSize;
    file.frameHeight = kEffectSize;
    SpriteFileProfile profile;
    profile.name = name;
    profile.hotX = kItemSize / 2;
    profile.hotY = kItemSize / 2;
    // Counts the animations as their rows are added below; together with the second factor it
    // gives the number of rows.
    profile.firstFactor = 0;
    profile.secondFactor = SampleHumanSprites::kDirections;
    // Appends a picture and returns its index. Pictures are never removed or moved, so an index
    // stays valid for all later rows.
    const auto add = [&file](const SampleCanvas& picture) {
        file.pictures.push_back(picture.ToSpritePicture());
        return static_cast<uint16_t>(file.pictures.size() - 1);
    };
    // The effects' ground point on the item's.
    const auto offsetX = static_cast<int16_t>(profile.hotX - kEffectGroundX);
    // The offsets come to 16 - 32 = -16 and 16 - 46 = -30, which puts the effect's pixel (32, 46)
    // on the item's (16, 16).
    const auto offsetY = static_cast<int16_t>(profile.hotY - kEffectGroundY);
    const uint16_t lying = add(item);
    const uint16_t shadow = add(Shadow());
    std::vector<uint16_t> sticks;
    // In flight the item and, after it, its shadow; the peanut is drawn with none.
    std::vector<SpriteFileFrame> flight = FramesOf(lying, 1, kItemTicks);
    // The shadow has to be the second frame, directly after the item, as the game looks for it
    // there.
    if (subtype != kPeanuts) flight.push_back(FramesOf(shadow, 1, kItemTicks).front());
    for (const uint16_t animation : Animations(subtype)) {
        std::vector<SpriteFileFrame> frames;
        // A row that plays through once is over at its last frame.
        uint16_t loopFrame = 0;
        switch (animation) {
        case kLying: frames = FramesOf(lying, 1, kItemTicks); break;
        case kThrown:
        case kDrifting:
        case kDropping:
            frames = flight;
            // The index of the last frame: 1 for an item with its shadow, 0 for the peanut.
            loopFrame = static_cast<uint16_t>(frames.size() - 1);
            break;
        case kRising:
        case kFalling:
            // Turning over and over, each position with its shadow after it.
            if (sticks.empty())
                for (uint16_t position = 0; position < kSpinPositions; ++position)
                    sticks.push_back(add(SpinningStick(position)));
            for (uint16_t position = 0; position < kSpinPositions; ++position) {
                // Falling runs the turn backwards: 0, 7, 6 and so on down to 1. The remainder
                // brings position 0 from 8 back to 0, inside the list.
                const uint16_t p = static_cast<uint16_t>(
                    animation == kRising ? position : (kSpinPositions - position) % kSpinPositions);
                frames.push_back(FramesOf(sticks[p], 1, kSpinTicks).front());
                frames.push_back(FramesOf(shadow, 1, kSpinTicks).front());
            }
            loopFrame = static_cast<uint16_t>(frames.size() - 1);
            break;
        case kEffect: {
            const auto drawn = [&](SampleCanvas (*picture)(int, int), int count, uint16_t ticks) {
                // Taken before the pictures are added, so that it is the index of the first. The
                // same count goes to the painter and to the row, so the last picture has full
                // progress.
                const uint16_t first = static_cast<uint16_t>(file.pictures.size());
                for (int f = 0; f < count; ++f) add(picture(f, count));
                frames = FramesOf(first, count, ticks, offsetX, offsetY);
            };
            // A subtype that lists kEffect needs its own line here, because the last frame's index
            // below requires a row that is not empty.
            if (subtype == kDynamite) drawn(Blast, kBlastFrames, kEffectTicks);
            if (subtype == kFlask) drawn(BrokenFlask, kFlaskFrames, kEffectTicks);
            if (subtype == kLumina) drawn(Glow, kGlowFrames, kGlowTicks);
            loopFrame = static_cast<uint16_t>(frames.size() - 1);
            break;
        }
        case kSplash: {
            const uint16_t first = static_cast<uint16_t>(file.pictures.size());
            for (int f = 0; f < kSplashFrames; ++f) add(Splash(f, kSplashFrames));
            frames = FramesOf(first, kSplashFrames, kEffectTicks, offsetX, offsetY);
            loopFrame = static_cast<uint16_t>(frames.size() - 1);
            break;
        }
        // A single still picture, so the loop frame stays 0.
        case kOpened: frames = FramesOf(add(OpenedPeanut()), 1, kItemTicks); break;
        default: break;
        }
        // Heard as the landing starts.
        if (!frames.empty()) frames.front().eventId = EffectSound(subtype, animation);
        // The directions differ in nothing but their place: each gets a copy of the frames, and
        // all copies point to the same pictures.
        for (uint16_t direction = 0; direction < SampleHumanSprites::kDirections; ++direction) {
            SpriteFileRow row;
            row.animation = animation;
            row.loopFrame = loopFrame;
            row.pointX = profile.hotX;
            row.pointY = profile.hotY;
            row.frames = frames;
            profile.rows.push_back(std::move(row));
        }
        // Has to go up once per animation, after its full set of directions, to agree with the
        // rows.
        ++profile.firstFactor;
    }
    file.profiles.push_back(std::move(profile));
    return file;
}
