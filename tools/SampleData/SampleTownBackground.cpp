#include "SampleData/SampleTownBackground.h"

#include "SampleData/SampleBackground.h"
#include "SampleData/SampleTownLevel.h"

#include <algorithm>

namespace {

constexpr uint16_t kTownPostIron = Rgb565(34, 30, 30);
constexpr uint16_t kTownPostBase = Rgb565(70, 66, 60);

// The day colour as it shows by night.
uint16_t Night(uint16_t day)
{
    using T = SampleTownBackground;
    return Rgb565Clamped(Red8(day) * T::kNightRed / 100, Green8(day) * T::kNightGreen / 100,
                         Blue8(day) * T::kNightBlue / 100);
}

// Light on the ground round a lantern: within the pool the day colour comes back, warmer,
// fading to the night colour at its rim.
void Pool(SampleCanvas& c, const SampleCanvas& day, int cx, int cy)
{
    const int r = SampleTownBackground::kPoolRadius;
    for (int y = cy - r / 2; y <= cy + r / 2; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            if (x < 0 || y < 0 || x >= c.Width() || y >= c.Height()) continue;
            const int dx = x - cx, dy = 2 * (y - cy);
            const int d2 = dx * dx + dy * dy;
            if (d2 >= r * r) continue;
            // Percent of light: full at the centre, none at the rim.
            const int lit = 100 - d2 * 100 / (r * r);
            const uint16_t was = day.At(x, y);
            const uint16_t dark = c.At(x, y);
            const int warmR = std::min(255, Red8(was) * 110 / 100 + 24);
            const int warmG = std::min(255, Green8(was) + 10);
            const int warmB = Blue8(was) * 70 / 100;
            c.Plot(x, y,
                   Rgb565Clamped((Red8(dark) * (100 - lit) + warmR * lit) / 100,
                                 (Green8(dark) * (100 - lit) + warmG * lit) / 100,
                                 (Blue8(dark) * (100 - lit) + warmB * lit) / 100));
        }
}

} // namespace

SampleBox SampleTownBackground::PostBox(const SampleEffect& lamp)
{
    // From the lamp's bottom (its frame hangs `height` over the ground point) down to the ground.
    const int x = lamp.GroundX(), y = lamp.GroundY();
    return {static_cast<int16_t>(x - kPostWidth / 2), static_cast<int16_t>(y - lamp.height),
            static_cast<int16_t>(x + kPostWidth / 2), static_cast<int16_t>(y)};
}

SampleCanvas SampleTownBackground::Paint() { return Paint(SampleBackground::Paint()); }

SampleCanvas SampleTownBackground::Paint(const SampleCanvas& ridge)
{
    SampleCanvas day = ridge;
    // The posts stand in the street by day too; the pools then show them lit.
    for (const SampleEffect& lamp : SampleTownLevel::StreetLamps()) {
        const SampleBox post = PostBox(lamp);
        day.FillRect(post.x0 - 3, post.y1 - 4, post.Width() + 6, 5, kTownPostBase);
        day.FillRect(post.x0, post.y0, post.Width(), post.Height(), kTownPostIron);
    }
    SampleCanvas c(day.Width(), day.Height(), 0);
    for (int y = 0; y < day.Height(); ++y)
        for (int x = 0; x < day.Width(); ++x) c.Plot(x, y, Night(day.At(x, y)));
    for (const LevelPoint& light : SampleTownLevel::Lights()) Pool(c, day, light.x, light.y);
    return c;
}
