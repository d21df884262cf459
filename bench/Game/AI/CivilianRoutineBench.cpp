// 200 civilians standing at posts 40 apart, each given its periodic update and a choice of chat
// partner, beside the same draws and candidate tests over the same NPC list made bare (target:
// at most 2 times the same-run baseline, floor 50 us). None is free, so that every choice leaves the
// civilians where they stand and each run finds the same world.
#include <cstdio>
#include <memory>
#include <vector>

#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "World/MWEngine.h"
#include "support/AI/CivilianTestSupport.h"
#include "support/BenchTimer.h"

namespace {

constexpr int kCivilians = 200;
constexpr int kRuns = 301;
constexpr int32_t kAtPost = 128;

// The candidate tests of a chat partner choice, without the behaviour around them.
bool BareCandidate(const MWElementActorNPC& self, const MWElementActorNPC& npc)
{
    if (&npc == &self || npc.behaviourCode != kAtPost) return false;
    if (npc.sprite->groundPoint.VectorFrom(self.postLocation.GetPoint()).MaxNorm() > 80.0f)
        return false;
    const int32_t towards =
        self.sprite->groundPoint.VectorFrom(npc.sprite->groundPoint).GetDirection16(0.5735764f);
    const int32_t away = (static_cast<int32_t>(npc.sprite->direction) - towards) & 15;
    return !(away >= 7 && away <= 9) && npc.sprite->posture != MWPositionInterface::kPostureDead;
}

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    engine->tickCounter = 100;
    std::vector<std::unique_ptr<CivilianBehaviourNPC>> civilians;
    for (int i = 0; i < kCivilians; ++i) {
        civilians.push_back(std::make_unique<CivilianBehaviourNPC>());
        CivilianBehaviourNPC& npc = *civilians.back();
        npc.sprite->SetPosition(VCGeoPoint2D(static_cast<float>(300 + (i % 20) * 40),
                                             static_cast<float>(300 + (i / 20) * 40)));
        npc.sprite->Update();
        npc.sprite->direction = static_cast<uint16_t>(i & 15);
        npc.SetPostHere();
        npc.SetState(MWArtificialIntelligence::kStateRoutine, kAtPost);
    }
    const auto reset = [&] {
        for (auto& npc : civilians) {
            npc->freeFlag = 0;
            npc->chatPartner = nullptr;
        }
    };

    ShellSeedRandom(1);
    uint32_t looked = 0;
    const double routine = MedianMicroseconds(kRuns, [&](int run) {
        reset();
        for (auto& npc : civilians) {
            npc->PeriodicUpdate(static_cast<uint8_t>((run & 15) * 16));
            npc->ChooseChatPartner();
        }
    });
    for (auto& npc : civilians) looked += npc->chatPartner != nullptr ? 1 : 0;

    // The same draws: half the civilians look for company, and one with candidates picks one.
    ShellSeedRandom(1);
    uint32_t candidates = 0;
    const double bare = MedianMicroseconds(kRuns, [&](int) {
        reset();
        for (auto& self : civilians) {
            if (ShellRand() % 100 >= 50) continue;
            uint32_t found = 0;
            for (MWElementActorNPC* npc : engine->npcList)
                found += BareCandidate(*self, *npc) ? 1 : 0;
            if (found != 0) candidates += static_cast<uint32_t>(ShellRand()) % found;
        }
    });
    std::printf("%-44s %9.3f us   baseline %9.3f us   speed %5.1f%% of baseline   (target: <= 2x "
                "baseline, floor 50 us; %u partners chosen, checksum %u)\n",
                "civilians: 200 updates and chat choices", routine, bare, 100.0 * bare / routine,
                looked, candidates % 997);
    civilians.clear();
    return 0;
}
