#include "SampleData/SampleCampBackground.h"

#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCampLevel.h"

#include <algorithm>
#include <utility>

namespace {

using L = SampleLayout;

constexpr uint16_t kEarth = Rgb565(150, 128, 88);
constexpr uint16_t kEarthDark = Rgb565(128, 108, 72);
constexpr uint16_t kEarthLight = Rgb565(170, 148, 104);
constexpr uint16_t kShadow = Rgb565(104, 88, 60);
constexpr uint16_t kStake = Rgb565(84, 58, 34);
constexpr uint16_t kRope = Rgb565(196, 176, 128);
constexpr uint16_t kCanvas = Rgb565(226, 214, 180);
constexpr uint16_t kCanvasShade = Rgb565(188, 176, 142);
constexpr uint16_t kTentDoor = Rgb565(70, 60, 44);
constexpr uint16_t kCrate = Rgb565(150, 110, 60);
constexpr uint16_t kCrateEdge = Rgb565(96, 66, 34);
constexpr uint16_t kLog = Rgb565(120, 84, 48);
constexpr uint16_t kLogEnd = Rgb565(196, 160, 110);
constexpr uint16_t kRail = Rgb565(110, 76, 40);

// The ground of the ridge at a point: grass, which the camp may cover.
bool OpenGround(const SampleCanvas& ridge, int x, int y)
{
    return x >= 0 && y >= 0 && x < ridge.Width() && y < ridge.Height() &&
           SampleBackground::IsGrass(ridge.At(x, y));
}

// Inside the zone the grass is trodden to earth; the ridge's speckles stay as darker and
// lighter earth.
void TroddenEarth(SampleCanvas& c, const SampleCanvas& ridge, const SampleBox& zone)
{
    for (int y = zone.y0; y < zone.y1; ++y)
        for (int x = zone.x0; x < zone.x1; ++x) {
            if (!OpenGround(ridge, x, y)) continue;
            const uint16_t grass = ridge.At(x, y);
            c.Plot(x, y,
                   grass == SampleBackground::kGrassDark
                       ? kEarthDark
                       : (grass == SampleBackground::kGrassLight ? kEarthLight : kEarth));
        }
}

// A stake every 24 pixels along a run of the zone's fence, from one end to the other, a rope
// between them; none where the run crosses water, a road or the building.
void FenceSide(SampleCanvas& c, const SampleCanvas& ridge, int x0, int y0, int x1, int y1)
{
    const int steps = std::max(1, (x1 - x0 + y1 - y0) / 24);
    for (int i = 0; i <= steps; ++i) {
        const int x = x0 + (x1 - x0) * i / steps;
        const int y = y0 + (y1 - y0) * i / steps;
        if (!OpenGround(ridge, x, y)) continue;
        c.FillRect(x - 2, y - 14, 4, 16, kStake);
        const int nx = x0 + (x1 - x0) * (i + 1) / steps;
        const int ny = y0 + (y1 - y0) * (i + 1) / steps;
        if (i < steps && OpenGround(ridge, nx, ny))
            c.Band(static_cast<float>(x), static_cast<float>(y - 10), static_cast<float>(nx),
                   static_cast<float>(ny - 10), 0.6f, kRope);
    }
}

// A ridge tent seen from its front: its shadow, the canvas lit on the left and shaded on the
// right, and the dark slit of its door.
void Tent(SampleCanvas& c, const SampleBox& box)
{
    c.FillEllipse(box.x0 - 6, box.y1 - 6, box.Width() + 12, 12, kShadow);
    const int middle = (box.x0 + box.x1) / 2;
    for (int y = box.y0; y < box.y1; ++y) {
        const int half = box.Width() / 2 * (y - box.y0) / box.Height();
        for (int x = middle - half; x <= middle + half; ++x)
            c.Plot(x, y, x < middle ? kCanvas : kCanvasShade);
        if (y >= box.y0 + box.Height() * 2 / 5)
            c.FillRect(middle - half / 4, y, half / 2 + 1, 1, kTentDoor);
    }
    c.FillRect(middle - 1, box.y0 - 6, 2, 8, kStake);
}

void Crate(SampleCanvas& c, int x, int y, int size)
{
    c.FillRect(x, y, size, size, kCrate);
    c.FrameRect(x, y, size, size, kCrateEdge);
    c.Band(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + size - 1),
           static_cast<float>(y + size - 1), 1.0f, kCrateEdge);
}

// Three logs stacked by the fire, their cut ends towards the viewer.
void WoodPile(SampleCanvas& c, int x, int y)
{
    for (const auto& [dx, dy] : {std::pair{0, 8}, std::pair{14, 8}, std::pair{7, 0}}) {
        c.FillRect(x + dx, y + dy, 12, 9, kLog);
        c.FillEllipse(x + dx + 1, y + dy + 1, 8, 7, kLogEnd);
    }
}

// Two rails and a rung every 12 pixels up the wall's right end, from the ground to the roof.
void Ladder(SampleCanvas& c, const SampleBox& ladder)
{
    const int top = L::kRoof.y1;
    const int height = ladder.y1 - top;
    c.FillRect(ladder.x0 + 4, top, 3, height, kRail);
    c.FillRect(ladder.x1 - 7, top, 3, height, kRail);
    for (int y = top + 6; y < ladder.y1; y += 12)
        c.FillRect(ladder.x0 + 4, y, ladder.Width() - 8, 2, kRail);
}

} // namespace

SampleCanvas SampleCampBackground::Paint()
{
    const SampleCanvas ridge = SampleBackground::Paint();
    SampleCanvas c = ridge;
    const SampleBox& camp = SampleCampLevel::kCamp;
    TroddenEarth(c, ridge, camp);
    for (const SampleFenceRun& run : SampleCampLevel::kFences)
        FenceSide(c, ridge, run.x0, run.y0, run.x1, run.y1);
    for (const SampleBox& tent : kTents) Tent(c, tent);
    Crate(c, 1130, 950, 26);
    Crate(c, 1160, 956, 20);
    WoodPile(c, L::kFireX + 40, L::kFireY + 22);
    Ladder(c, SampleCampLevel::kLadder);
    return c;
}
