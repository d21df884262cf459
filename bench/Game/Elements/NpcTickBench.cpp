// Times one tick of 200 idle NPCs (their whole Update: the deferred events, the human's and
// actor's update, gaze, the behaviour's tick and timers), beside the bare gaze updates of the
// same NPCs in the same run (target: at most 3 times the baseline, floor 200 us).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "support/BenchTimer.h"

namespace {

constexpr int kNPCs = 200;
constexpr int kRuns = 301;
constexpr double kFloorMicroseconds = 200.0;

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    std::vector<std::unique_ptr<MWElementActorNPCCivilian>> npcs;
    for (int i = 0; i < kNPCs; ++i) {
        npcs.push_back(std::make_unique<MWElementActorNPCCivilian>());
        MWSprite& sprite = *npcs.back()->sprite;
        sprite.SetPosition(VCGeoPoint2D(100.0f + 3.0f * static_cast<float>(i % 50),
                                        100.0f + 40.0f * static_cast<float>(i / 50)));
        sprite.direction = sprite.targetDirection = static_cast<uint16_t>(i % 16);
        // Without orders in the posture the idle counter watches: idle.
        npcs.back()->SetPosture(4);
        sprite.Update();
    }
    // Ticks move on as in play, so that the periodic updates and the stun recovery take turns.
    const double tick = MedianMicroseconds(kRuns, [&](int) {
        ++engine->tickCounter;
        for (auto& npc : npcs) npc->Update();
    });
    const double gaze = MedianMicroseconds(kRuns, [&](int) {
        ++engine->tickCounter;
        for (auto& npc : npcs) npc->UpdateGaze();
    });
    const double allowed = std::max(3.0 * gaze, kFloorMicroseconds);
    PrintRatio("A tick of 200 idle NPCs", tick * 1e-6, gaze * 1e-6, "<= 3x, floor 200 us");
    std::printf("tick %.1f us, gaze %.1f us, ratio %.2f: %s (allowed %.1f us)\n", tick, gaze,
                tick / gaze, tick <= allowed ? "met" : "NOT met", allowed);
    engine->npcList.clear();
    npcs.clear();
    return 0;
}
