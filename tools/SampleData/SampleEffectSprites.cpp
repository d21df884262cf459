/*
 * Paints the animation frames of the sample effects and packs them into sprite files. Build calls
 * Frame once for each frame number; Frame makes a canvas filled with the colour key and hands it
 * to the painter for the effect's kind. The painters keep no state: a picture depends only on the
 * canvas size, the frame number and, for smoke, steam and flag, the frame count, so any frame can
 * be drawn alone and comes out the same each time.
 */
#include "SampleData/SampleEffectSprites.h"

#include "SampleData/SampleFlag.h"
#include "SpriteBuilder/SpritePictureEncoder.h"

#include <cmath>

namespace {

constexpr uint16_t kKey = SpritePictureEncoder::kColourKey;
// A full turn in radians.
constexpr float kTurn = 6.2831853f;

void Smoke(SampleCanvas& c, int frame, int frames, uint16_t light, uint16_t dark)
{
    // Three puffs rising and swelling; the frame moves each one a quarter of the way up.
    const int w = c.Width(), h = c.Height();
    for (int puff = 0; puff < 3; ++puff) {
        // Over the loop each puff climbs one third of the way and ends where the next began. With
        // 4 frames, puff 0 goes through 0, 1/12, 2/12 and 3/12, and the following step, 1/3, is
        // puff 1 at frame 0.
        const float t = (puff + static_cast<float>(frame) / frames) / 3.0f;
        const int size = static_cast<int>(w * (0.35f + 0.45f * t));
        const int cx = w / 2 + static_cast<int>(w * 0.15f * std::sin(t * kTurn));
        // Keeps the puff inside the canvas: its foot touches the bottom at t = 0, and its top
        // would touch the upper edge at t = 1.
        const int cy = h - size / 2 - static_cast<int>((h - size) * t);
        c.FillEllipse(cx - size / 2, cy - size / 2, size, size, dark);
        // Drawn second and two pixels smaller on each side, which leaves the dark ellipse showing
        // as a rim.
        c.FillEllipse(cx - size / 2 + 2, cy - size / 2 + 2, size - 4, size - 4, light);
    }
}

// The camp's blue flag with its white canton at the hoist (the left edge, at the pole), waving
// more towards its free end.
void Flag(SampleCanvas& c, int frame, int frames)
{
    const int w = c.Width(), h = c.Height();
    const int cantonWidth = w * 2 / 5, cantonHeight = (h - 6) * 4 / 9;
    for (int x = 0; x < w; ++x) {
        // The phase moves one full turn in `frames` steps, so the last frame leads back into the
        // first. The factor x / w holds the cloth still at the pole.
        const float wave =
            std::sin(x * 0.25f - frame * kTurn / frames) * (x / static_cast<float>(w));
        const int shift = static_cast<int>(std::lround(wave * 3.0f));
        // The shift is at most 3 rows either way, and the 3 rows left free above and below take it
        // up. The canton is chosen by the unshifted y, so it waves with the cloth.
        for (int y = 3; y < h - 3; ++y)
            c.Plot(x, y + shift,
                   x < cantonWidth && y - 3 < cantonHeight ? SampleFlag::kCanton
                                                           : SampleFlag::kField);
    }
}

void Campfire(SampleCanvas& c, int frame)
{
    const uint16_t log = Rgb565(90, 54, 28), orange = Rgb565(240, 120, 24),
                   yellow = Rgb565(252, 220, 60);
    const int w = c.Width(), h = c.Height();
    c.Band(3, h - 5, w - 4, h - 9, 2.5f, log);
    c.Band(3, h - 9, w - 4, h - 5, 2.5f, log);
    // Tongue heights by frame, repeating after four. The tallest, 32, reaches up to row h - 39.
    static constexpr int kHeights[4][3] = {{26, 32, 22}, {30, 24, 28}, {22, 30, 26}, {28, 26, 32}};
    for (int tongue = 0; tongue < 3; ++tongue) {
        const int flameHeight = kHeights[frame % 4][tongue];
        // Fixed pixel positions, 8, 16 and 24, which don't follow the canvas width.
        const float baseX = 8.0f + tongue * 8.0f;
        for (int k = 0; k < flameHeight; ++k) {
            // Narrows from 5 pixels each side at the foot to almost none at the tip. Yellow fills
            // the inner half of the lower half only.
            const float half = 5.0f * (1.0f - static_cast<float>(k) / flameHeight);
            const int y = h - 8 - k;
            for (int x = static_cast<int>(baseX - half); x <= static_cast<int>(baseX + half); ++x)
                c.Plot(x, y,
                       k < flameHeight / 2 && std::fabs(x - baseX) < half * 0.5f ? yellow : orange);
        }
    }
}

void Water(SampleCanvas& c, int frame)
{
    const uint16_t ripple = Rgb565(150, 200, 240), glint = Rgb565(255, 255, 255);
    const int w = c.Width(), h = c.Height();
    for (int row = 0; row < 5; ++row) {
        const int y = 4 + row * (h - 8) / 5;
        for (int dash = 0; dash < 6; ++dash) {
            // The remainder keeps the 14-pixel dash inside the right edge: x is at most w - 21.
            // The canvas must be wider than 20 pixels for it to work.
            const int x = (dash * 27 + row * 13 + frame * 9) % (w - 20);
            c.FillRect(x, y, 14, 2, ripple);
        }
        c.Plot((row * 37 + frame * 23) % w, y + 1, glint);
    }
}

void Lantern(SampleCanvas& c, int frame)
{
    const uint16_t iron = Rgb565(40, 40, 44);
    const uint16_t glow = frame % 2 == 0 ? Rgb565(255, 230, 120) : Rgb565(250, 190, 70);
    const int w = c.Width(), h = c.Height();
    c.FillRect(w / 2 - 1, 0, 2, 4, iron);
    c.FillRect(2, 4, w - 4, h - 6, iron);
    // Painted over the iron two pixels in from each side, so the iron is left as the frame.
    c.FillRect(4, 6, w - 8, h - 10, glow);
    c.FillRect(1, h - 2, w - 2, 2, iron);
}

} // namespace

SampleCanvas SampleEffectSprites::Frame(const SampleEffect& effect, int frame)
{
    // A kind without a case below would return this canvas blank.
    SampleCanvas c(effect.frameWidth, effect.frameHeight, kKey);
    switch (effect.kind) {
    case SampleEffectKind::Smoke:
        Smoke(c, frame, effect.frameCount, Rgb565(196, 196, 200), Rgb565(120, 120, 128));
        break;
    case SampleEffectKind::Steam:
        Smoke(c, frame, effect.frameCount, Rgb565(244, 248, 252), Rgb565(180, 196, 210));
        break;
    case SampleEffectKind::Flag: Flag(c, frame, effect.frameCount); break;
    case SampleEffectKind::Campfire: Campfire(c, frame); break;
    case SampleEffectKind::Water: Water(c, frame); break;
    case SampleEffectKind::Lantern: Lantern(c, frame); break;
    }
    return c;
}

SpriteFile SampleEffectSprites::Build(const SampleEffect& effect)
{
    SpriteFile file;
    file.frameWidth = effect.frameWidth;
    file.frameHeight = effect.frameHeight;
    SpriteFileProfile profile;
    profile.name = effect.name;
    profile.hotX = effect.hotX;
    profile.hotY = effect.hotY;
    SpriteFileRow row;
    row.animation = kAnimation;
    for (uint16_t f = 0; f < effect.frameCount; ++f) {
        file.pictures.push_back(Frame(effect, f).ToSpritePicture());
        SpriteFileFrame entry;
        // Pictures are pushed in frame order, so the frame number is also the picture's index.
        entry.picture = f;
        entry.duration = effect.frameDuration;
        row.frames.push_back(entry);
    }
    profile.rows.push_back(std::move(row));
    file.profiles.push_back(std::move(profile));
    return file;
}
