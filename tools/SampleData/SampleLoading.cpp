#include "SampleData/SampleLoading.h"

#include "LevelWriter/LevelBytes.h"
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Where the sun comes up and the moon stands, as parts of the picture's width and height.
constexpr float kSunU = 0.74f, kSunV = 0.50f;
constexpr float kMoonU = 0.22f, kMoonV = 0.16f;
// The horizon and the hitching rail's ground line, as parts of the height.
constexpr float kHorizonV = 0.50f;
constexpr float kRailGroundV = 0.78f;
// The sign post's lantern glass: its top left corner and size, parts of the width and height.
constexpr float kGlassU = 0.929f, kGlassV = 0.573f, kGlassW = 0.010f, kGlassH = 0.03f;
// Land pixels still to be lit are painted over this key, the sky shows where it stays.
constexpr uint16_t kSkyKey = 0x07C0;

struct Light {
    float r, g, b;
};

Light Unpack(uint16_t c)
{
    return {static_cast<float>(Red8(c)), static_cast<float>(Green8(c)),
            static_cast<float>(Blue8(c))};
}

uint16_t Pack(Light c)
{
    return Rgb565Clamped(static_cast<int>(std::lround(c.r)), static_cast<int>(std::lround(c.g)),
                         static_cast<int>(std::lround(c.b)));
}

Light Mix(Light a, Light b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A small repeatable hash of a cell, 0 to 1, for stars, scrub and stones.
float Hash(int a, int b)
{
    uint32_t h = static_cast<uint32_t>(a) * 73856093u ^ static_cast<uint32_t>(b) * 19349663u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

// The sky at (u, v): by dawn from deep blue above to gold at the horizon, glowing round the
// rising sun; by night from black-blue to indigo, with stars and a crescent moon.
Light Sky(float u, float v, float aspect, bool night, int x, int y)
{
    const float down = std::clamp(v / kHorizonV, 0.0f, 1.0f);
    if (!night) {
        Light sky = down < 0.6f ? Mix({38, 58, 120}, {150, 120, 150}, down / 0.6f)
                                : Mix({150, 120, 150}, {240, 150, 90}, (down - 0.6f) / 0.4f);
        const float du = (u - kSunU) * aspect, dv = v - kSunV;
        const float d = std::sqrt(du * du + dv * dv);
        sky = Mix(sky, {255, 214, 130}, std::exp(-d * 5.0f) * 0.85f);
        if (d < 0.075f) sky = Mix({255, 240, 180}, {255, 200, 110}, d / 0.075f);
        return sky;
    }
    Light sky = Mix({6, 8, 24}, {30, 34, 70}, down * down);
    const float du = (u - kMoonU) * aspect, dv = v - kMoonV;
    const float d = std::sqrt(du * du + dv * dv);
    sky = Mix(sky, {70, 80, 120}, std::exp(-d * 9.0f) * 0.6f);
    // The crescent: the moon's disc less a disc of sky just beside it.
    const float bu = du - 0.018f, bv = dv + 0.008f;
    if (d < 0.045f && std::sqrt(bu * bu + bv * bv) >= 0.04f)
        return Mix({236, 236, 220}, {200, 205, 210}, d / 0.045f);
    // Stars in cells of 5 pixels, thinning towards the horizon.
    const int cx = x / 5, cy = y / 5;
    if (Hash(cx, cy) > 0.93f + 0.06f * down && x % 5 == int(Hash(cy, cx) * 4) &&
        y % 5 == int(Hash(cx + 7, cy) * 4))
        return Mix(sky, {250, 245, 225}, 0.5f + 0.5f * Hash(cx, cy + 3));
    return sky;
}

// A flat-topped mesa: its top from `topLeft` to `topRight` at `top`, its foot wider at `base`
// (parts of the width and height), its sunward face lit and the other in shade.
void Mesa(SampleCanvas& c, float topLeft, float topRight, float top, float spread, float base,
          uint16_t lit, uint16_t shade)
{
    const int w = c.Width(), h = c.Height();
    const int y0 = static_cast<int>(top * h), y1 = static_cast<int>(base * h);
    for (int y = y0; y < y1; ++y) {
        const float t = static_cast<float>(y - y0) / static_cast<float>(std::max(y1 - y0, 1));
        const int left = static_cast<int>((topLeft - spread * t) * w);
        const int right = static_cast<int>((topRight + spread * t) * w);
        const int middle = left + (right - left) * 3 / 5;
        c.FillRect(left, y, middle - left, 1, shade);
        c.FillRect(middle, y, right - middle, 1, lit);
    }
}

uint16_t Shade(uint16_t colour, float factor)
{
    const Light c = Unpack(colour);
    return Pack({c.r * factor, c.g * factor, c.b * factor});
}

// A horse standing side on, `size` pixels from hoof to ears, the middle of its body above
// (x, ground), facing right when `right`.
void Horse(SampleCanvas& c, float x, float ground, float size, bool right, uint16_t coat,
           uint16_t mane)
{
    const float u = size / 24.0f, d = right ? 1.0f : -1.0f;
    const float body = ground - 10.0f * u;
    const uint16_t far = Shade(coat, 0.75f), hoof = Rgb565(40, 34, 30);
    // The far legs, a shade darker, then the near ones.
    for (const float hip : {-4.5f, 6.0f}) {
        c.Band(x + d * hip * u, body + 1.0f * u, x + d * (hip - 0.4f) * u, ground - 0.8f * u,
               0.85f * u, far);
        c.FillRect(static_cast<int>(x + d * (hip - 0.4f) * u - 0.9f * u),
                   static_cast<int>(ground - 1.0f * u), static_cast<int>(1.8f * u),
                   static_cast<int>(1.0f * u), hoof);
    }
    for (const float hip : {-6.0f, 4.5f}) {
        c.Band(x + d * hip * u, body + 1.0f * u, x + d * (hip + 0.3f) * u, ground - 0.8f * u,
               0.95f * u, coat);
        c.FillRect(static_cast<int>(x + d * (hip + 0.3f) * u - 1.0f * u),
                   static_cast<int>(ground - 1.0f * u), static_cast<int>(2.0f * u),
                   static_cast<int>(1.0f * u), hoof);
    }
    c.FillEllipse(static_cast<int>(x - 8.0f * u), static_cast<int>(body - 3.5f * u),
                  static_cast<int>(16.0f * u), static_cast<int>(7.5f * u), coat);
    // The belly in its own shadow.
    c.FillEllipse(static_cast<int>(x - 6.5f * u), static_cast<int>(body + 0.8f * u),
                  static_cast<int>(13.0f * u), static_cast<int>(3.0f * u), far);
    // Neck, head with its darker muzzle, ears, mane, and the tail tapering down.
    c.Band(x + d * 5.5f * u, body - 1.0f * u, x + d * 9.0f * u, body - 8.0f * u, 2.1f * u, coat);
    c.Band(x + d * 8.8f * u, body - 8.8f * u, x + d * 13.6f * u, body - 4.6f * u, 1.7f * u, coat);
    c.Band(x + d * 12.6f * u, body - 5.4f * u, x + d * 13.8f * u, body - 4.4f * u, 1.3f * u,
           Shade(coat, 0.8f));
    c.Band(x + d * 8.4f * u, body - 9.6f * u, x + d * 8.7f * u, body - 11.4f * u, 0.55f * u, coat);
    c.Band(x + d * 3.8f * u, body - 2.6f * u, x + d * 7.6f * u, body - 9.8f * u, 0.6f * u, mane);
    c.Band(x - d * 7.8f * u, body - 2.2f * u, x - d * 9.4f * u, body + 1.5f * u, 1.0f * u, mane);
    c.Band(x - d * 9.4f * u, body + 1.5f * u, x - d * 9.8f * u, body + 6.0f * u, 0.7f * u, mane);
    c.FillEllipse(static_cast<int>(x + d * 10.4f * u - 0.4f * u), static_cast<int>(body - 8.2f * u),
                  static_cast<int>(0.9f * u) + 1, static_cast<int>(0.9f * u) + 1,
                  Rgb565(20, 16, 14));
}

// A saddle on a horse painted by Horse with the same place and size: the blanket, the seat
// with its horn, the stirrup hanging on its leather.
void Saddle(SampleCanvas& c, float x, float ground, float size, bool right, uint16_t leather,
            uint16_t blanket)
{
    const float u = size / 24.0f, d = right ? 1.0f : -1.0f;
    const float body = ground - 10.0f * u;
    c.FillRect(static_cast<int>(x - 3.5f * u), static_cast<int>(body - 3.6f * u),
               static_cast<int>(7.0f * u), static_cast<int>(4.2f * u), blanket);
    c.FillRect(static_cast<int>(x - 3.5f * u), static_cast<int>(body + 0.2f * u),
               static_cast<int>(7.0f * u), static_cast<int>(0.5f * u), Shade(blanket, 0.6f));
    c.FillEllipse(static_cast<int>(x - 3.0f * u), static_cast<int>(body - 5.2f * u),
                  static_cast<int>(6.0f * u), static_cast<int>(3.0f * u), leather);
    c.Band(x + d * 2.4f * u, body - 4.4f * u, x + d * 2.9f * u, body - 6.2f * u, 0.6f * u, leather);
    c.Band(x, body - 2.5f * u, x, body + 3.6f * u, 0.35f * u, Shade(leather, 0.7f));
    c.FillRect(static_cast<int>(x - 0.9f * u), static_cast<int>(body + 3.6f * u),
               static_cast<int>(1.8f * u), static_cast<int>(0.7f * u), Rgb565(70, 70, 74));
}

// A man standing, `size` pixels tall, his feet at (x, ground), facing right when `right`,
// carrying a saddle before him.
void SaddleCarrier(SampleCanvas& c, float x, float ground, float size, bool right, uint16_t leather,
                   uint16_t blanket)
{
    const float u = size / 16.0f, d = right ? 1.0f : -1.0f;
    const uint16_t trousers = Rgb565(70, 66, 90), shirt = Rgb565(180, 60, 40),
                   skin = Rgb565(215, 160, 120), hat = Rgb565(110, 82, 50),
                   boots = Rgb565(50, 36, 28);
    c.Band(x - 0.8f * u, ground - 7.0f * u, x - 1.4f * u, ground - 0.6f * u, 0.8f * u, trousers);
    c.Band(x + 0.8f * u, ground - 7.0f * u, x + 1.6f * u, ground - 0.6f * u, 0.8f * u, trousers);
    c.FillRect(static_cast<int>(x - 2.4f * u), static_cast<int>(ground - 1.0f * u),
               static_cast<int>(2.0f * u), static_cast<int>(1.0f * u), boots);
    c.FillRect(static_cast<int>(x + 0.8f * u), static_cast<int>(ground - 1.0f * u),
               static_cast<int>(2.0f * u), static_cast<int>(1.0f * u), boots);
    c.Band(x, ground - 7.2f * u, x, ground - 12.4f * u, 1.7f * u, shirt);
    c.FillEllipse(static_cast<int>(x - 1.3f * u), static_cast<int>(ground - 15.4f * u),
                  static_cast<int>(2.6f * u), static_cast<int>(2.8f * u), skin);
    c.FillRect(static_cast<int>(x - 2.6f * u), static_cast<int>(ground - 15.0f * u),
               static_cast<int>(5.2f * u), static_cast<int>(0.6f * u), hat);
    c.FillRect(static_cast<int>(x - 1.4f * u), static_cast<int>(ground - 16.6f * u),
               static_cast<int>(2.8f * u), static_cast<int>(1.7f * u), hat);
    // The saddle held at his waist, the blanket over it, his arms round it.
    c.FillRect(static_cast<int>(x + d * 0.8f * u - (right ? 0.0f : 4.6f * u)),
               static_cast<int>(ground - 10.6f * u), static_cast<int>(4.6f * u),
               static_cast<int>(2.2f * u), blanket);
    c.FillEllipse(static_cast<int>(x + d * 1.2f * u - (right ? 0.0f : 4.4f * u)),
                  static_cast<int>(ground - 11.8f * u), static_cast<int>(4.4f * u),
                  static_cast<int>(2.2f * u), leather);
    c.Band(x + d * 0.4f * u, ground - 11.6f * u, x + d * 3.0f * u, ground - 9.8f * u, 0.5f * u,
           shirt);
    c.FillEllipse(static_cast<int>(x + d * 3.0f * u - 0.5f * u),
                  static_cast<int>(ground - 10.3f * u), static_cast<int>(1.0f * u) + 1,
                  static_cast<int>(1.0f * u) + 1, skin);
}

// The scene's land in its own colours, the sky key above it: far mesas, a line of low hills,
// the plain with its scrub and stones, the trail running off towards the sunrise with a sign
// post and its lantern beside it, and at the hitching rail two saddled horses and a third that
// a man is about to saddle.
SampleCanvas Land(int w, int h)
{
    SampleCanvas c(w, h, kSkyKey);
    const auto px = [w](float u) { return static_cast<float>(w) * u; };
    const auto py = [h](float v) { return static_cast<float>(h) * v; };
    Mesa(c, 0.06f, 0.19f, 0.39f, 0.05f, kHorizonV + 0.01f, Rgb565(176, 96, 64),
         Rgb565(138, 74, 52));
    Mesa(c, 0.49f, 0.58f, 0.44f, 0.035f, kHorizonV + 0.01f, Rgb565(168, 92, 62),
         Rgb565(132, 72, 50));
    Mesa(c, 0.89f, 1.04f, 0.37f, 0.05f, kHorizonV + 0.01f, Rgb565(172, 94, 62),
         Rgb565(136, 72, 50));
    // The plain, paler far off; low hills along the horizon.
    const int horizon = static_cast<int>(py(kHorizonV));
    for (int y = horizon; y < h; ++y) {
        const float t = static_cast<float>(y - horizon) / static_cast<float>(h - horizon);
        c.FillRect(0, y, w, 1, Pack(Mix({200, 170, 122}, {154, 114, 74}, t)));
    }
    for (int x = 0; x < w; ++x) {
        const float u = static_cast<float>(x) / static_cast<float>(w);
        const float top =
            kHorizonV - 0.022f - 0.012f * std::sin(u * 9.0f + 1.0f) - 0.007f * std::sin(u * 23.0f);
        const int y0 = static_cast<int>(py(top));
        c.FillRect(x, y0, 1, static_cast<int>(py(kHorizonV + 0.03f)) - y0,
                   Pack(Mix({164, 124, 88}, {146, 106, 72}, 0.5f + 0.5f * std::sin(u * 5.0f))));
    }
    // The trail, narrowing as it runs off to the sunrise.
    const float trail[][3] = {{1.00f, 1.02f, 0.060f},
                              {0.88f, 0.82f, 0.034f},
                              {0.80f, 0.67f, 0.018f},
                              {0.765f, 0.575f, 0.009f},
                              {kSunU, kHorizonV + 0.025f, 0.004f}};
    for (size_t i = 0; i + 1 < std::size(trail); ++i)
        c.Band(px(trail[i][0]), py(trail[i][1]), px(trail[i + 1][0]), py(trail[i + 1][1]),
               py(trail[i + 1][2]), Rgb565(224, 204, 164));
    // Scrub and stones, larger nearer.
    for (int i = 0; i < 90; ++i) {
        const float v = 0.54f + 0.44f * std::sqrt(Hash(i, 2));
        const float u = Hash(i, 1);
        const float size = (v - 0.49f) * 0.09f * static_cast<float>(h);
        const int x = static_cast<int>(px(u)), y = static_cast<int>(py(v));
        if (i % 3 == 0) {
            c.FillEllipse(x, y, static_cast<int>(size * 0.7f) + 2,
                          static_cast<int>(size * 0.4f) + 2, Rgb565(168, 156, 136));
            continue;
        }
        c.FillEllipse(x, y, static_cast<int>(size * 1.6f) + 3, static_cast<int>(size) + 3,
                      Rgb565(92, 102, 56));
        c.FillEllipse(x + static_cast<int>(size * 0.3f), y, static_cast<int>(size) + 2,
                      static_cast<int>(size * 0.6f) + 2, Rgb565(126, 134, 72));
    }
    // The sign post by the trail, its board pointing down it, its lantern hung below.
    const uint16_t wood = Rgb565(106, 76, 46), darkWood = Rgb565(76, 52, 32);
    c.FillRect(static_cast<int>(px(0.905f)), static_cast<int>(py(0.44f)),
               static_cast<int>(px(0.012f)) + 1, static_cast<int>(py(0.37f)), wood);
    c.FillRect(static_cast<int>(px(0.83f)), static_cast<int>(py(0.465f)),
               static_cast<int>(px(0.135f)), static_cast<int>(py(0.06f)), Rgb565(190, 150, 98));
    c.FrameRect(static_cast<int>(px(0.83f)), static_cast<int>(py(0.465f)),
                static_cast<int>(px(0.135f)), static_cast<int>(py(0.06f)), darkWood);
    c.Band(px(0.945f), py(0.495f), px(0.85f), py(0.495f), py(0.006f), darkWood);
    c.Band(px(0.85f), py(0.495f), px(0.87f), py(0.478f), py(0.006f), darkWood);
    c.Band(px(0.85f), py(0.495f), px(0.87f), py(0.512f), py(0.006f), darkWood);
    c.FillRect(static_cast<int>(px(0.917f)), static_cast<int>(py(0.56f)),
               static_cast<int>(px(0.02f)), static_cast<int>(py(0.008f)) + 1, darkWood);
    c.FillRect(static_cast<int>(px(0.926f)), static_cast<int>(py(0.568f)),
               static_cast<int>(px(0.016f)), static_cast<int>(py(0.04f)), Rgb565(44, 42, 46));
    c.FillRect(static_cast<int>(px(kGlassU)), static_cast<int>(py(kGlassV)),
               static_cast<int>(px(kGlassW)), static_cast<int>(py(kGlassH)), Rgb565(178, 168, 122));
    // The hitching rail, then the horses before it.
    const float ground = py(kRailGroundV);
    for (const float u : {0.05f, 0.63f})
        c.FillRect(static_cast<int>(px(u)), static_cast<int>(py(0.62f)),
                   static_cast<int>(px(0.014f)) + 1, static_cast<int>(ground - py(0.62f)), wood);
    c.Band(px(0.04f), py(0.64f), px(0.655f), py(0.64f), py(0.007f), Rgb565(132, 96, 60));
    const float size = py(0.25f);
    const uint16_t leather = Rgb565(86, 50, 28);
    Horse(c, px(0.17f), ground + py(0.004f), size, false, Rgb565(124, 74, 40), Rgb565(42, 30, 24));
    Saddle(c, px(0.17f), ground + py(0.004f), size, false, leather, Rgb565(150, 52, 42));
    Horse(c, px(0.35f), ground - py(0.006f), size, false, Rgb565(56, 42, 36), Rgb565(26, 22, 20));
    Saddle(c, px(0.35f), ground - py(0.006f), size, false, leather, Rgb565(40, 60, 150));
    Horse(c, px(0.53f), ground + py(0.01f), size, true, Rgb565(156, 100, 54), Rgb565(96, 58, 30));
    // The reins tied to the rail.
    const float u = size / 24.0f;
    c.Band(px(0.17f) - 12.0f * u, ground - 15.0f * u, px(0.17f) - 13.0f * u, py(0.64f), 0.25f * u,
           darkWood);
    c.Band(px(0.35f) - 12.0f * u, ground - 16.0f * u, px(0.35f) - 13.0f * u, py(0.64f), 0.25f * u,
           darkWood);
    SaddleCarrier(c, px(0.70f), ground + py(0.03f), py(0.26f), false, leather,
                  Rgb565(200, 168, 92));
    return c;
}

// The land lit by the rising sun: brighter and warmer near it, the foreground still in the
// long shadow of the morning.
Light ByDawn(Light c, float du, float dv, float v)
{
    const float d = std::min(std::sqrt(du * du + dv * dv), 1.0f);
    float f = 1.10f - 0.38f * d;
    if (v > 0.80f) f *= 1.0f - (v - 0.80f) * 2.0f;
    return {c.r * f * 1.06f, c.g * f * 0.98f, c.b * f * 0.86f};
}

// The land by moonlight: dim and blue, a little clearer under the moon, warm round the lit
// lantern.
Light ByNight(Light c, float moon, float lantern, float v)
{
    const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    float f = 1.0f - 0.35f * std::min(moon, 1.0f);
    if (v > 0.80f) f *= 1.0f - (v - 0.80f) * 1.8f;
    const Light cold{(0.20f * c.r + 0.10f * grey) * f, (0.22f * c.g + 0.10f * grey) * f,
                     (0.28f * c.b + 0.22f * grey + 16.0f) * f};
    return Mix(cold, {c.r * 0.95f, c.g * 0.75f, c.b * 0.45f}, std::exp(-lantern * 12.0f) * 0.9f);
}

// The loading scene: the posse's horses at the hitching rail by the trail, before sunrise
// (empty: by moonlight under the stars, the lantern lit) or at sunrise (full).
SampleCanvas Scene(int width, int height, bool full)
{
    const SampleCanvas land = Land(width, height);
    SampleCanvas c(width, height, 0);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            const uint16_t own = land.At(x, y);
            if (own == kSkyKey) {
                c.Plot(x, y, Pack(Sky(u, v, aspect, !full, x, y)));
                continue;
            }
            if (full) {
                c.Plot(x, y, Pack(ByDawn(Unpack(own), (u - kSunU) * aspect, v - kSunV, v)));
                continue;
            }
            const float mu = (u - kMoonU) * aspect, mv = v - kMoonV;
            const float lu = (u - kGlassU - kGlassW / 2) * aspect, lv = v - kGlassV - kGlassH / 2;
            c.Plot(x, y,
                   Pack(ByNight(Unpack(own), std::sqrt(mu * mu + mv * mv),
                                std::sqrt(lu * lu + lv * lv), v)));
        }
    if (!full)
        c.FillRect(static_cast<int>(kGlassU * width), static_cast<int>(kGlassV * height),
                   static_cast<int>(kGlassW * width), static_cast<int>(kGlassH * height),
                   Rgb565(255, 224, 130));
    return c;
}

// Greys brightest where the sun comes up and darker away from it, a little uneven, so that
// the sunlit scene spreads from the sunrise over the night one.
SampleCanvas Mask(int width, int height)
{
    SampleCanvas c(width, height, 0);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    float reach = 0.0f;
    for (const float cu : {0.0f, 1.0f})
        for (const float cv : {0.0f, 1.0f})
            reach = std::max(reach, std::hypot((cu - kSunU) * aspect, cv - kSunV));
    reach *= 1.08f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float du = ((static_cast<float>(x) + 0.5f) / width - kSunU) * aspect;
            const float dv = (static_cast<float>(y) + 0.5f) / height - kSunV;
            const float r =
                std::hypot(du, dv) * (1.0f + 0.06f * std::sin(7.0f * std::atan2(dv, du)));
            const uint8_t grey =
                static_cast<uint8_t>(std::clamp(255.0f * (1.0f - r / reach), 0.0f, 255.0f));
            c.Plot(x, y, Rgb565(grey, grey, grey));
        }
    return c;
}

} // namespace

std::vector<uint8_t> SampleLoading::LoadingFile(int width, int height,
                                                const std::string& scratchPath)
{
    std::vector<uint8_t> bytes;
    for (const SampleCanvas& picture :
         {Scene(width, height, false), Scene(width, height, true), Mask(width, height)}) {
        const std::vector<uint8_t> record = SampleBackground::PictureRecord(picture, scratchPath);
        if (record.empty()) return {};
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

void SampleLoading::AddHints(std::vector<std::string>& texts)
{
    // Indexed by the loaders' steps.
    const std::pair<uint32_t, const char*> hints[] = {
        {169, "Saddling the horses"}, {170, "Painting the town"},   {171, "Rounding up the folk"},
        {172, "Marking the shade"},   {173, "Tracing the trails"},  {174, "Posting lookouts"},
        {175, "Counting the cattle"}, {176, "Tying the knots"},     {177, "Listening to the wind"},
        {178, "Testing the boards"},  {179, "Oiling the hoists"},   {180, "Raising the walls"},
        {182, "Reading the orders"},  {183, "Planning the ambush"}, {184, "Mounting up"},
        {185, "Hitching the wagons"}, {186, "Rehearsing the talk"}, {187, "Tuning the fiddle"},
        {188, "Loading the rifles"},  {189, "Clearing the roads"},
    };
    for (const auto& [id, text] : hints)
        if (id < texts.size()) texts[id] = text;
}

std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> SampleLoading::Files()
{
    return {{"data/interface/loading.pak",
             [](const std::string& path) {
                 const std::vector<uint8_t> bytes = LoadingFile(kWidth, kHeight, path);
                 return !bytes.empty() && LevelBytes::WriteFile(path, bytes);
             }},
            {"data/interface/fonts/tips.fnt",
             [](const std::string& path) {
                 return SampleFont::Write(path, "tips", Rgb565(230, 220, 180), 1, 0);
             }},
            {"data/interface/fonts/entries_0.fnt", [](const std::string& path) {
                 // The height of entries_1, whose disabled look it is.
                 return SampleFont::Write(path, "entries_0", Rgb565(160, 150, 130), 2, 2, 4);
             }}};
}
