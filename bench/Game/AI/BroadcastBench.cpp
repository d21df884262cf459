// A broadcast to 200 NPCs of a recording kind, all within hearing, beside the same 200 heard-level
// computations made bare (target: at most 2 times the same-run baseline, floor 50 us).
#include <cstdio>
#include <memory>
#include <vector>

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "support/BenchTimer.h"
#include "support/Elements/RecordingNPC.h"

namespace {

constexpr int kNPCs = 200;
constexpr int kRuns = 301;
// A gunshot: heard across the whole square of NPCs.
constexpr uint32_t kType = 4;

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    MWArtificialIntelligence::gHearingCoefficient = 1.0f;
    engine->tickCounter = 100;
    std::vector<std::unique_ptr<RecordingNPC<>>> npcs;
    for (int i = 0; i < kNPCs; ++i) {
        npcs.push_back(std::make_unique<RecordingNPC<>>());
        RecordingNPC<>& npc = *npcs.back();
        // Twenty columns 20 apart and ten rows 40 apart, so x runs from 300 to 680 and y from 300
        // to 660: NPC 25 stands at (400, 340) and NPC 110 exactly on the shot's place, (500, 500).
        npc.sprite->SetPosition(VCGeoPoint2D(static_cast<float>(300 + (i % 20) * 20),
                                             static_cast<float>(300 + (i / 20) * 40)));
        npc.sprite->Update();
        // clear() keeps a vector's capacity, so with room for four taken here, up to four records
        // per run are stored without an allocation inside the timing.
        npc.handed.reserve(4);
        npc.receivedEvents.reserve(4);
    }
    MWLocation place;
    place.x = 500;
    place.y = 500;

    const double broadcast = MedianMicroseconds(kRuns, [&](int) {
        for (auto& npc : npcs) {
            npc->handed.clear();
            npc->receivedEvents.clear();
        }
        BroadcastEventToNPCs(kType, place, 10.0f, nullptr);
    });
    // Each run empties the lists first, so this counts what the last run delivered, not the total
    // of all runs.
    uint32_t reached = 0;
    for (auto& npc : npcs) reached += static_cast<uint32_t>(npc->receivedEvents.size());

    MWBroadcastEvent record;
    record.place = place;
    record.type = kType;
    record.height = 10;
    SetBroadcastEventRange(record, nullptr);
    uint32_t sum = 0;
    const double bare = MedianMicroseconds(kRuns, [&](int) {
        // Adding up the levels and printing the sum gives the calls a visible use, so they can't
        // be dropped as dead work.
        for (auto& npc : npcs) sum += npc->GetHeardLevel(record);
    });
    // The percentage is baseline over broadcast, so a broadcast taking twice the baseline prints
    // 50%, the limit of the target.
    std::printf("%-44s %9.3f us   baseline %9.3f us   speed %5.1f%% of baseline   (target: <= 2x "
                "baseline, floor 50 us; %u of %d NPCs told, checksum %u)\n",
                "broadcast: a gunshot to 200 NPCs", broadcast, bare, 100.0 * bare / broadcast,
                reached, kNPCs, sum % 997);
    npcs.clear();
    return 0;
}
