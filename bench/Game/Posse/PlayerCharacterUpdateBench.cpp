// Times one tick of the six posse members (their whole Update: the gauge, the human's tick,
// regeneration, the hold-up check, the noise of their steps, the delayed blow), beside the bare
// human tick of the same members in the same run (target: at most 2 times the baseline, or
// under 5 us).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "World/MWEngine.h"
#include "support/BenchTimer.h"

namespace {

constexpr int kRuns = 2001;
constexpr double kFloorMicroseconds = 5.0;

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    MWFirearm firearm;
    firearm.shotLoad = 300;
    firearm.loadRecovery = 4;
    firearm.loadThreshold = 600;
    std::vector<std::unique_ptr<MWElementActorPC>> posse;
    posse.push_back(std::make_unique<MWBrannock>());
    posse.push_back(std::make_unique<MWHollis>());
    posse.push_back(std::make_unique<MWParson>());
    posse.push_back(std::make_unique<MWOpal>());
    posse.push_back(std::make_unique<MWOlmedo>());
    posse.push_back(std::make_unique<MWFenwu>());
    for (size_t i = 0; i < posse.size(); ++i) {
        MWElementActorPC& pc = *posse[i];
        pc.sprite->SetPosition(VCGeoPoint2D(100.0f + 30.0f * static_cast<float>(i), 200.0f));
        pc.sprite->Update();
        pc.sprite->projectionValue = static_cast<int32_t>(i);
        pc.posseNumber = static_cast<uint8_t>(i);
        pc.weapon = &firearm;
        pc.healthRegeneration = 1;
    }
    // The gauges cool and regeneration runs in every timed tick.
    const auto prepare = [&] {
        for (auto& pc : posse) {
            pc->gauge = 1000.0f;
            pc->health = 50;
        }
    };
    const double tick = MedianMicroseconds(kRuns, [&](int) {
        prepare();
        ++engine->tickCounter;
        for (auto& pc : posse) pc->Update();
    });
    const double human = MedianMicroseconds(kRuns, [&](int) {
        prepare();
        ++engine->tickCounter;
        for (auto& pc : posse) pc->MWElementActorHuman::Update();
    });
    const double allowed = std::max(2.0 * human, kFloorMicroseconds);
    PrintRatio("A tick of the six posse members", tick * 1e-6, human * 1e-6,
               "<= 2x, or under 5 us");
    std::printf("tick %.2f us, human tick %.2f us, ratio %.2f: %s (allowed %.2f us)\n", tick, human,
                tick / human, tick <= allowed ? "met" : "NOT met", allowed);
    posse.clear();
    return 0;
}
