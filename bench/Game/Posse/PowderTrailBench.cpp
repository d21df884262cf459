// The gunpowder trails: linking a winding trail of 1,500 dots beside a bare pass over the same
// consecutive pairs (target: under 5 ms), and one tick of fire with 50 fronts beside a bare pass
// over 50 dots (target: under 10 us), each in the same run.
#include <cmath>
#include <cstdio>
#include <vector>

#include "Platform/ShellRandom.h"
#include "Posse/MWPowderMark.h"
#include "support/BenchTimer.h"

namespace {

constexpr int kLinkDots = 1500;
constexpr int kStrands = 25;
constexpr int kStrandDots = 400;
constexpr int kTicks = 151;

// A trail that winds back and forth across itself, as a player lays it.
void LayWinding(MWPowderMark& marks)
{
    for (int i = 0; i < kLinkDots; ++i) {
        const float t = static_cast<float>(i);
        marks.AddDot(MWVector3D(400.0f + 300.0f * std::sin(t * 0.02f), 5.0f * t * 0.1f, 0.0f),
                     nullptr, 0, true);
    }
}

} // namespace

int main()
{
    ShellSeedRandom(1);
    MWPowderMark linked;
    LayWinding(linked);
    const double link = BestSeconds(21, [&] { linked.BuildNeighbourLinks(); });
    std::vector<VCGeoPoint2D> points;
    for (uint32_t i = 0; i < linked.GetDotCount(); ++i)
        points.push_back(linked.GetDotAt(i)->screenPoint);
    int near = 0;
    const double bareLink = BestSeconds(21, [&] {
        near = 0;
        for (size_t i = 1; i < points.size(); ++i)
            near += std::fabs(points[i].x - points[i - 1].x) < 10.0f ? 1 : 0;
    });
    PrintRatio("trails: link 1,500 dots", link, bareLink, "< 5 ms");

    // 25 long strands lit in the middle: 50 fronts on every tick measured.
    MWPowderMark burning;
    for (int s = 0; s < kStrands; ++s)
        for (int i = 0; i < kStrandDots; ++i)
            burning.AddDot(
                MWVector3D(5.0f * static_cast<float>(i), 40.0f * static_cast<float>(s), 0.0f),
                nullptr, 0, true);
    burning.BuildNeighbourLinks();
    for (int s = 0; s < kStrands; ++s) {
        MWPowderDot* middle =
            burning.GetDotAt(static_cast<uint32_t>(s * kStrandDots + kStrandDots / 2));
        middle->state = 1;
        burning.fronts.AddTail(middle);
    }
    burning.burning = 1;
    burning.UpdateBurning();
    const uint32_t fronts = burning.fronts.GetCount();
    const double tick = MedianMicroseconds(kTicks, [&](int) { burning.UpdateBurning(); });
    std::vector<MWPowderDot*> fifty;
    for (int i = 0; i < 50; ++i) fifty.push_back(burning.GetDotAt(static_cast<uint32_t>(i)));
    uint32_t sum = 0;
    const double bareTick = MedianMicroseconds(kTicks, [&](int) {
        for (MWPowderDot* dot : fifty) sum += dot->state + dot->neighbours.GetCount();
    });
    std::printf(
        "%-44s %9.3f us   baseline %9.3f us   speed %5.1f%% of baseline   (target: < 10 us; "
        "%u fronts, checksum %u, %d near)\n",
        "trails: one tick of fire", tick, bareTick, 100.0 * bareTick / tick, fronts, sum % 997,
        near);
    return 0;
}
