// The list natives a level script calls every few ticks, each beside a same-run direct call of
// the operation it wraps (target: at most 1.5 times the baseline): the recently-seen list of an
// NPC that sees 200 soldiers and remembers 200 more, and the first actor of a zone that 200
// actors stand in.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "Elements/MWElementActorNPC.h"
#include "Elements/MWSprite.h"
#include "ScriptAPI/MWScriptBehaviour.h"
#include "ScriptAPI/MWScriptMission.h"
#include "ScriptAPI/ScriptActorTable.h"
#include "World/MWEngine.h"
#include "World/MWObjectScript.h"
#include "World/MWSectorScript.h"
#include "support/BenchTimer.h"
#include "support/Elements/RecordingNPC.h"

namespace {

constexpr int kNPCs = 200;
constexpr int kRuns = 301;

// The list as the native builds it, made directly on the pointers.
size_t DirectRecentlySeen(const MWElementActorNPC& npc, uint32_t now, int32_t ticks,
                          std::vector<MWElementHandle>& list)
{
    list.clear();
    auto add = [&list](const MWElement* soldier) {
        const MWElementHandle handle = soldier->GetHandle();
        if (std::find(list.begin(), list.end(), handle) == list.end()) list.push_back(handle);
    };
    for (const auto& seen : npc.watchedSeen) add(seen.element);
    for (const auto& lost : npc.watchedUnseen)
        if (static_cast<int64_t>(static_cast<int32_t>(lost.tick)) + ticks >= now) add(lost.element);
    return list.size();
}

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    engine->tickCounter = 1000;
    std::vector<std::unique_ptr<RecordingNPC<>>> npcs;
    for (int i = 0; i < kNPCs + 1; ++i) {
        npcs.push_back(std::make_unique<RecordingNPC<>>());
        npcs.back()->sprite->SetPosition(VCGeoPoint2D(static_cast<float>(100 + i), 200.0f));
        npcs.back()->sprite->Update();
        RegisterScriptActor(npcs.back().get());
    }
    RecordingNPC<>& watcher = *npcs[0];
    for (int i = 1; i <= kNPCs; ++i) {
        watcher.watchedSeen.push_back({npcs[static_cast<size_t>(i)].get(), 900u});
        // Every other one was also lost from sight lately, every other one long ago.
        watcher.watchedUnseen.push_back(
            {npcs[static_cast<size_t>(kNPCs + 1 - i)].get(), i % 2 == 0 ? 995u : 10u});
    }
    const MWElementHandle handle = watcher.GetHandle();

    const double native = MedianMicroseconds(
        kRuns, [&](int) { ScriptNatives::CreateListOfRecentlySeenSoldiers(handle, 50); });
    const int32_t listed = ScriptNatives::GetNumberOfRecentlySeenSoldiers();
    std::vector<MWElementHandle> direct;
    direct.reserve(2 * kNPCs);
    size_t checksum = 0;
    const double bare = MedianMicroseconds(
        kRuns, [&](int) { checksum += DirectRecentlySeen(watcher, 1000, 50, direct); });
    std::printf("%-44s %9.3f us   baseline %9.3f us   speed %5.1f%% of baseline   (target: <= "
                "1.5x baseline; %d listed, checksum %zu)\n",
                "recently seen: 200 visible, 200 remembered", native, bare, 100.0 * bare / native,
                listed, checksum % 997);

    MWSectorScript zone;
    for (auto& npc : npcs) zone.actorsInside.AddTail(npc.get());
    const MWLocationHandle zoneHandle = zone.GetHandle();
    volatile MWElementHandle sink = 0;
    const double zoneNative = MedianMicroseconds(kRuns, [&](int) {
        for (int i = 0; i < 1000; ++i) sink = ScriptNatives::IsAnyCharacterInside(zoneHandle);
    });
    // The operation as C++ holding the zone's handle does it: the location found, its first
    // registered actor read.
    const double zoneBare = MedianMicroseconds(kRuns, [&](int) {
        for (int i = 0; i < 1000; ++i) {
            auto* found = static_cast<MWSectorScript*>(MWObjectScript::FromHandle(zoneHandle));
            sink = (*found->actorsInside.GetAt(0))->GetHandle();
        }
    });
    std::printf("%-44s %9.3f us   baseline %9.3f us   speed %5.1f%% of baseline   (target: <= "
                "1.5x baseline; 1000 calls, first actor %u)\n",
                "first actor of a zone of 201 actors", zoneNative, zoneBare,
                100.0 * zoneBare / zoneNative, static_cast<unsigned>(sink));
    ScriptActorTable::Clear();
    npcs.clear();
    return 0;
}
