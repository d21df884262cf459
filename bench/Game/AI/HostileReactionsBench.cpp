// A gunshot heard by 200 villains, each running its whole reaction (the sighting path with the
// alarm raised), beside the same broadcast to 200 NPCs whose kind ignores it (target: at most 5
// times the same-run baseline, floor 200 us).
#include <cstdio>
#include <memory>
#include <vector>

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "support/BenchTimer.h"
#include "support/Elements/RecordingNPC.h"
#include "support/HostileBenchSupport.h"

namespace {

constexpr int kNPCs = 200;
constexpr int kRuns = 301;
// A gunshot: heard across the whole square of NPCs.
constexpr uint32_t kType = 4;

// A villain as the game builds it, back in its routine before every shot.
class Villain : public CalmVillain {
public:
    void Calm()
    {
        CalmVillain::Calm();
        alertState = 0;
        attitude = 2;
        glanceTimerOn = 0;
        currentPhrase = kNoPhrase;
    }
};

template <class T>
void Place(std::vector<std::unique_ptr<T>>& npcs)
{
    for (int i = 0; i < kNPCs; ++i) {
        npcs.push_back(std::make_unique<T>());
        T& npc = *npcs.back();
        npc.sprite->SetPosition(VCGeoPoint2D(static_cast<float>(300 + (i % 20) * 20),
                                             static_cast<float>(300 + (i / 20) * 40)));
        npc.sprite->Update();
    }
}

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    MWArtificialIntelligence::gHearingCoefficient = 1.0f;
    engine->tickCounter = 100;
    MWLocation place;
    place.x = 500;
    place.y = 500;

    std::vector<std::unique_ptr<RecordingNPC<>>> ignoring;
    Place(ignoring);
    for (auto& npc : ignoring) npc->receivedEvents.reserve(4);
    const double baseline = MedianMicroseconds(kRuns, [&](int) {
        // A new tick each shot: the per-tick event budget starts afresh.
        ++engine->tickCounter;
        for (auto& npc : ignoring) {
            npc->handed.clear();
            npc->receivedEvents.clear();
        }
        BroadcastEventToNPCs(kType, place, 10.0f, nullptr);
    });
    ignoring.clear();

    std::vector<std::unique_ptr<Villain>> villains;
    Place(villains);
    // The turning steps the reactions make go to no manager: the manager's own work is measured
    // by its benchmark, and 60,000 steps left unrun would measure the heap instead.
    for (auto& npc : villains) npc->stepManager = nullptr;
    const double reactions = MedianMicroseconds(kRuns, [&](int) {
        ++engine->tickCounter;
        for (auto& npc : villains) npc->Calm();
        BroadcastEventToNPCs(kType, place, 10.0f, nullptr);
    });
    uint32_t reacted = 0;
    for (auto& npc : villains) reacted += npc->state != MWArtificialIntelligence::kStateRoutine;
    std::printf("%-44s %9.3f us   baseline %9.3f us   speed %5.1f%% of baseline   (target: <= 5x "
                "baseline, floor 200 us; %u of %d villains reacted)\n",
                "hostile reactions: a gunshot to 200 villains", reactions, baseline,
                100.0 * baseline / reactions, reacted, kNPCs);
    villains.clear();
    return 0;
}
