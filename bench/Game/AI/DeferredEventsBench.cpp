// The shared deferred queue: 200 queued events for 200 NPCs worked off tick by tick by
// DispatchDeferredEvents, beside the same 200 records handed straight to each recipient's
// HandleEvent (target: at most 2 times the same-run baseline, floor 20 us).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "AI/MWAIEvent.h"
#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorNPC.h"
#include "World/MWEngine.h"
#include "support/BenchTimer.h"

namespace {

constexpr int kNPCs = 200;
constexpr int kRuns = 301;

// Runs the base's front and end of every event, as a kind does, and reacts to nothing.
class QuietNPC : public MWElementActorNPC {
public:
    bool SerializeDerived(VCFile&) override { return true; }
    uint32_t LoadBehaviourFromLevel(VCFile&) override { return 0; }
    void SetState(int32_t newState, int32_t newBehaviourCode) override
    {
        state = newState;
        behaviourCode = newBehaviourCode;
    }
    bool HandleEvent(const MWAIEvent& event) override
    {
        const bool passed = PreHandleEvent(event);
        if (passed) ++reactions;
        FinishEvent();
        return passed;
    }
    uint32_t reactions = 0;
};

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    std::vector<std::unique_ptr<QuietNPC>> npcs;
    std::vector<MWAIEvent> records;
    for (int i = 0; i < kNPCs; ++i) {
        npcs.push_back(std::make_unique<QuietNPC>());
        MWAIEvent event = MWAIEvent::Bare(MWAIEvent::kDeferredPerception);
        event.recipient = npcs.back().get();
        records.push_back(event);
    }
    using AI = MWArtificialIntelligence;
    uint32_t ticks = 0;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        for (const MWAIEvent& event : records) AI::gDeferredEvents.AddTail(event);
        const auto start = std::chrono::steady_clock::now();
        // Each call hands out its tick's budget; a new tick gives a new one.
        while (!AI::gDeferredEvents.IsEmpty()) {
            ++engine->tickCounter;
            ++ticks;
            AI::DispatchDeferredEvents();
        }
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    const double dispatch = times[times.size() / 2];
    const double direct = MedianMicroseconds(kRuns, [&](int) {
        for (const MWAIEvent& event : records) {
            MWArtificialIntelligence& behaviour = *event.recipient;
            behaviour.HandleEvent(event);
        }
    });
    std::printf("%-44s %9.3f us   baseline %9.3f us   speed %5.1f%% of baseline   (target: <= 2x "
                "baseline, floor 20 us; %u ticks per run)\n",
                "deferred queue: 200 events for 200 NPCs", dispatch, direct,
                100.0 * direct / dispatch, ticks / static_cast<uint32_t>(kRuns));
    npcs.clear();
    return 0;
}
