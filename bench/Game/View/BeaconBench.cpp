// Times the beacon's pass over 200 NPCs that look about the crowded sight level around it: a
// first pass in which every NPC that sees it joins, and the steady pass of later frames in which
// the listed ones are passed over, beside a bare loop of the same run that asks each NPC's view
// cone about the beacon once. Target: under 50 us.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWSprite.h"
#include "View/MWBeacon.h"
#include "World/MWEngine.h"
#include "support/BenchTimer.h"
#include "support/SightBenchLevel.h"

namespace {

using namespace sightbench;

constexpr int kNPCs = 200;
constexpr int kRuns = 201;
constexpr double kTargetMicroseconds = 50.0;
constexpr uint16_t kRange = 300;
// The NPCs stand in this square around the beacon.
constexpr float kLow = 1300.0f;
constexpr float kHigh = 1900.0f;

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    MWFastFindGrid& level = Level();
    Numbers numbers;
    std::vector<std::unique_ptr<MWElementActorNPCCivilian>> npcs;
    std::vector<MWElement*> elements;
    for (int i = 0; i < kNPCs; ++i) {
        npcs.push_back(std::make_unique<MWElementActorNPCCivilian>());
        MWElementActorNPCCivilian& npc = *npcs.back();
        npc.grid = &level;
        npc.sprite->SetPosition(VCGeoPoint2D(numbers.Next(kLow, kHigh), numbers.Next(kLow, kHigh)));
        npc.sprite->Update();
        LookAlong(npc.vision, numbers.Next(0, 6.2831853f), kRange, 1);
        elements.push_back(&npc);
    }
    MWBeacon beacon;
    const MWVector3D at(1600.0f, 1600.0f, 0.0f);
    beacon.Place(at, 0, nullptr);
    beacon.SetActive(true);
    const VCGeoBoundingBox2D view(1200.0f, 1200.0f, 2000.0f, 1800.0f);

    const double first = MedianMicroseconds(kRuns, [&](int) {
        beacon.humans.clear();
        beacon.UpdateAndDraw(0, 1.0f, view, elements);
    });
    const size_t watchers = beacon.humans.size();
    const double steady =
        MedianMicroseconds(kRuns, [&](int) { beacon.UpdateAndDraw(0, 1.0f, view, elements); });

    const MWVector3D eye(at.x, at.y, at.z + 1.0f);
    size_t seen = 0;
    const double bare = MedianMicroseconds(kRuns, [&](int run) {
        for (auto& npc : npcs)
            if (npc->IsPointInViewCone(eye, nullptr) && run == 0) ++seen;
    });

    PrintRatio("The beacon's first pass over 200 NPCs", first * 1e-6, bare * 1e-6, "< 50 us");
    PrintRatio("The beacon's steady pass over 200 NPCs", steady * 1e-6, bare * 1e-6, "< 50 us");
    const double worst = std::max(first, steady);
    std::printf("first pass %.1f us (%zu watchers), steady pass %.1f us, bare view-cone loop "
                "%.1f us (%zu see it): %s (target %.0f us)\n",
                first, watchers, steady, bare, seen,
                worst < kTargetMicroseconds ? "met" : "NOT met", kTargetMicroseconds);
    beacon.humans.clear();
    npcs.clear();
    return 0;
}
