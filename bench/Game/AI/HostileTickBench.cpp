// One tick of 200 villains on a generated level with 20 ambush points, half of the villains
// watching them: the every-tick watch for all, the periodic update for those due and 400 recorded
// events through the event handler; beside a bare loop of the same sight-line tests and the
// behaviour base's front and end for the same events (target: at most 2 times the same-run
// baseline, floor 1 ms).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "AI/MWAIEvent.h"
#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWSprite.h"
#include "World/MWAmbushPoint.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSectorMotionArea.h"
#include "support/BenchTimer.h"
#include "support/HostileBenchSupport.h"

namespace {

constexpr int kNPCs = 200;
constexpr int kAmbushPoints = 20;
constexpr int kEvents = 400;
constexpr int kRuns = 201;

using Villain = CalmVillain;

// Quiet-play events: step ends, a changed comrade, reports and a quiet noise.
MWAIEvent RecordedEvent(int i)
{
    static constexpr int32_t kCodes[] = {6, 7, 9, 20, 21, 30, 40, 41, 42, 45};
    if (i % 11 == 10) {
        MWAIEvent noise = MWAIEvent::Bare(MWAIEvent::kStimulus);
        noise.sourceKind = MWAIEvent::kSourceStimulus;
        noise.stimulusType = 6;
        noise.range = 40;
        return noise;
    }
    return MWAIEvent::Bare(kCodes[i % 10]);
}

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    engine->tickCounter = 100;
    MWFastFindGrid& grid = engine->grid;
    grid.SetSize(2000 / 64, 1400 / 64);
    grid.SetLayerCount(1);
    auto* area = new MWSectorMotionArea();
    area->kindBits = MWSectorMotionArea::kKind;
    grid.RegisterSector(area, 0, true);
    grid.CompactTables();

    // Ambush points on a 5 x 4 raster; each villain stands in one of them.
    CursorList<MWAmbushPoint*>& points = MWAmbushPoint::GlobalList();
    for (int i = 0; i < kAmbushPoints; ++i) {
        MWLocation place;
        place.x = static_cast<float>(200 + (i % 5) * 350);
        place.y = static_cast<float>(200 + (i / 5) * 300);
        place.area = area;
        auto* point = new MWAmbushPoint(place);
        point->vector = MWVector3D(place.x, place.y, 20.0f);
        point->index = static_cast<uint16_t>(i);
        points.AddTail(point);
    }

    std::vector<std::unique_ptr<Villain>> villains;
    for (int i = 0; i < kNPCs; ++i) {
        villains.push_back(std::make_unique<Villain>());
        Villain& npc = *villains.back();
        const MWAmbushPoint* point = *points.GetAt(i % kAmbushPoints);
        npc.sprite->SetPosition(VCGeoPoint2D(point->location.x + static_cast<float>(i % 7) * 10,
                                             point->location.y + static_cast<float>(i % 3) * 10));
        npc.sprite->motionArea = area;
        npc.sprite->Update();
        npc.stepManager = nullptr;
        npc.npcIndex = static_cast<uint8_t>(i);
        npc.ambushWatch = i % 2 == 0 ? 1 : 0;
        npc.ambushStates.assign(kAmbushPoints, 0);
        npc.ambushStatesValid = 1;
    }

    // Each watching villain finds the points it stands in new every tick: a line test each.
    auto reset = [&] {
        for (auto& npc : villains) {
            npc->Calm();
            std::fill(npc->ambushStates.begin(), npc->ambushStates.end(), 0u);
        }
    };
    const double baseline = MedianMicroseconds(kRuns, [&](int) {
        ++engine->tickCounter;
        reset();
        for (auto& npc : villains) {
            if (npc->ambushWatch == 0) continue;
            MWVector3D body;
            npc->GetBodyPoint(body, MWElementActor::kCurrentPosture);
            for (int p = 0; p < kAmbushPoints; ++p) {
                const MWAmbushPoint* point = *points.GetAt(p);
                if (point->box.Contains(npc->sprite->GetPosition()))
                    (void)grid.IsLineClear3D(body, point->vector, 1);
            }
        }
        for (int e = 0; e < kEvents; ++e) {
            Villain& npc = *villains[static_cast<size_t>(e % kNPCs)];
            npc.PreHandleEvent(RecordedEvent(e));
            npc.FinishEvent();
        }
    });
    const double ticked = MedianMicroseconds(kRuns, [&](int) {
        const uint32_t tick = ++engine->tickCounter;
        reset();
        for (auto& npc : villains) {
            npc->TickUpdate();
            const auto phase = static_cast<uint8_t>(static_cast<uint8_t>(tick) - npc->npcIndex);
            if ((phase & 15) == 0) npc->PeriodicUpdate(phase);
        }
        for (int e = 0; e < kEvents; ++e)
            villains[static_cast<size_t>(e % kNPCs)]->HandleEvent(RecordedEvent(e));
    });
    const double floor = 1000.0;
    std::printf("%-44s %9.3f us   baseline %9.3f us   speed %5.1f%% of baseline   (target: <= 2x "
                "baseline, floor %.0f us)\n",
                "hostile tick: 200 villains, 20 ambush points", ticked, baseline,
                100.0 * baseline / ticked, floor);
    villains.clear();
    points.DeleteAllPayloads();
    points.RemoveAll();
    return 0;
}
