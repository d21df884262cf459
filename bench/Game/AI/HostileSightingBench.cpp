// A sighting relayed among 100 NPCs, beside a bare loop of the same distance and sight tests
// (target: at most 2 times the same-run baseline, floor 1 ms).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "support/BenchTimer.h"

namespace {

constexpr int kNPCs = 100;
constexpr int kRuns = 301;
constexpr float kReach = 150.0f;

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    engine->tickCounter = 100;
    std::vector<std::unique_ptr<MWElementActorNPCVillain>> npcs;
    // The relaying villain in a corner, the others spread beyond its reach, so that every one
    // needs the sight test.
    for (int i = 0; i < kNPCs; ++i) {
        npcs.push_back(std::make_unique<MWElementActorNPCVillain>());
        MWElementActorNPCVillain& npc = *npcs.back();
        const float x = i == 0 ? 0.0f : static_cast<float>(200 + (i % 10) * 60);
        const float y = i == 0 ? 0.0f : static_cast<float>(200 + (i / 10) * 60);
        npc.sprite->SetPosition(VCGeoPoint2D(x, y));
        npc.sprite->Update();
        npc.state = MWArtificialIntelligence::kStateRoutine;
        npc.behaviourCode = 128;
        npc.stepManager = nullptr;
    }
    MWElementActorNPCVillain& relay = *npcs.front();
    MWElementActorNPCVillain& seen = *npcs.back();

    uint32_t seeing = 0;
    const double baseline = MedianMicroseconds(kRuns, [&](int) {
        seeing = 0;
        const VCGeoPoint2D here = relay.sprite->GetPosition();
        for (MWElementActorNPC* npc : engine->npcList) {
            if (npc == &relay) continue;
            const bool near = npc->sprite->GetPosition().VectorFrom(here).MaxNorm() < kReach;
            if (near || npc->CanSeeElement(&relay)) ++seeing;
        }
    });
    const double relayed = MedianMicroseconds(kRuns, [&](int) { relay.BroadcastSighting(&seen); });
    const double floor = 1000.0;
    std::printf("%-44s %9.3f us   baseline %9.3f us   speed %5.1f%% of baseline   (target: <= 2x "
                "baseline, floor %.0f us; %u of %d reached)\n",
                "hostile sighting relayed among 100 NPCs", relayed, baseline,
                100.0 * baseline / relayed, floor, seeing, kNPCs - 1);
    npcs.clear();
    return 0;
}
