// A recorded stream of events handed to 200 villains' event handlers, beside the same stream
// handed only to the behaviour base's front and end (target: at most 2 times the same-run
// baseline, floor 2 us per event).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "AI/MWAIEvent.h"
#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "support/BenchTimer.h"
#include "support/HostileBenchSupport.h"

namespace {

constexpr int kNPCs = 200;
constexpr int kRuns = 201;

using Villain = CalmVillain;

// What a routine villain is handed in a quiet stretch of play: step ends, the watch of a
// changed comrade, a released comrade, a quiet noise, the comrades' reports and searches.
std::vector<MWAIEvent> RecordedEvents()
{
    std::vector<MWAIEvent> events;
    for (int32_t code : {6, 7, 9, 20, 21, 28, 30, 40, 41, 42, 45, 7, 9, 20})
        events.push_back(MWAIEvent::Bare(code));
    MWAIEvent noise = MWAIEvent::Bare(MWAIEvent::kStimulus);
    noise.sourceKind = MWAIEvent::kSourceStimulus;
    noise.stimulusType = 6;
    noise.range = 40;
    events.push_back(noise);
    return events;
}

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    engine->tickCounter = 100;
    std::vector<std::unique_ptr<Villain>> villains;
    for (int i = 0; i < kNPCs; ++i) {
        villains.push_back(std::make_unique<Villain>());
        Villain& npc = *villains.back();
        npc.sprite->SetPosition(VCGeoPoint2D(static_cast<float>(100 + (i % 20) * 30),
                                             static_cast<float>(100 + (i / 20) * 30)));
        npc.sprite->Update();
        npc.stepManager = nullptr;
    }
    const std::vector<MWAIEvent> events = RecordedEvents();
    const double perRun = static_cast<double>(events.size() * kNPCs);

    const double baseline = MedianMicroseconds(kRuns, [&](int) {
        ++engine->tickCounter;
        for (auto& npc : villains) {
            npc->Calm();
            for (const MWAIEvent& event : events) {
                npc->PreHandleEvent(event);
                npc->FinishEvent();
            }
        }
    });
    const double handled = MedianMicroseconds(kRuns, [&](int) {
        ++engine->tickCounter;
        for (auto& npc : villains) {
            npc->Calm();
            for (const MWAIEvent& event : events) npc->HandleEvent(event);
        }
    });
    const double floor = 2.0 * perRun;
    std::printf("%-44s %9.3f us   baseline %9.3f us   speed %5.1f%% of baseline   (target: <= 2x "
                "baseline, floor %.0f us; %.3f us per event)\n",
                "hostile dispatch: events to 200 villains", handled, baseline,
                100.0 * baseline / handled, floor, handled / perRun);
    villains.clear();
    return 0;
}
