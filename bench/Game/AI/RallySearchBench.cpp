// The rally point search of one villain over 50 rally points and 100 NPCs, with a companion
// minimum no rally point reaches so that every point counts over every NPC, beside a bare loop
// of the same distance tests in the same run (target: at most 2 times the baseline, floor
// 100 us).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"
#include "World/MWRallyPoint.h"
#include "support/BenchTimer.h"

namespace {

constexpr int kRallyPoints = 50;
constexpr int kNPCs = 100;
constexpr int kRuns = 301;
constexpr uint16_t kUnreachedMinimum = 1000;
constexpr double kFloorMicroseconds = 100.0;

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    std::vector<std::unique_ptr<MWElementActorNPCVillain>> npcs;
    for (int i = 0; i < kNPCs; ++i) {
        npcs.push_back(std::make_unique<MWElementActorNPCVillain>());
        MWSprite& sprite = *npcs.back()->sprite;
        sprite.SetPosition(VCGeoPoint2D(40.0f + 37.0f * static_cast<float>(i % 25),
                                        60.0f + 90.0f * static_cast<float>(i / 25)));
        sprite.Update();
    }
    CursorList<MWRallyPoint*>& rallies = MWRallyPoint::GlobalList();
    for (int i = 0; i < kRallyPoints; ++i) {
        auto* rally = new MWRallyPoint;
        rally->location.x = 30.0f + 97.0f * static_cast<float>(i % 10);
        rally->location.y = 20.0f + 113.0f * static_cast<float>(i / 10);
        rally->value = 25;
        rallies.AddTail(rally);
    }
    MWElementActorNPCVillain& searcher = *npcs.front();
    searcher.sprite->SetPosition(VCGeoPoint2D(1200, 700));
    searcher.sprite->Update();

    bool atPlace = false;
    uint32_t found = 0;
    const double search = MedianMicroseconds(kRuns, [&](int) {
        if (searcher.FindRallyPoint(atPlace, false, kUnreachedMinimum) != nullptr) ++found;
    });

    // The same tests made bare: the distance to each rally point, the place on its circle and
    // each NPC's two tests against that place.
    uint32_t near = 0;
    const VCGeoPoint2D from = searcher.sprite->groundPoint;
    const double bare = MedianMicroseconds(kRuns, [&](int) {
        for (int i = 0; i < kRallyPoints; ++i) {
            const MWRallyPoint& rally = **rallies.GetAt(i);
            const float dx = from.x - rally.location.x;
            const float dy = from.y - rally.location.y;
            const float d = std::trunc(std::sqrt(dx * dx + dy * dy));
            const float scale = static_cast<float>(rally.value) / (d + 1.0f);
            const VCGeoPoint2D place(rally.location.x + dx * scale, rally.location.y + dy * scale);
            for (const auto& npc : npcs) {
                const VCGeoPoint2D at = npc->sprite->groundPoint;
                const float ex = at.x - place.x;
                const float ey = at.y - place.y;
                if (std::fmax(std::fabs(ex), std::fabs(ey)) <= 550.0f &&
                    ex * ex + ey * ey <= 302500.0f)
                    ++near;
            }
        }
    });
    const double allowed = std::max(2.0 * bare, kFloorMicroseconds);
    PrintRatio("rally search: 50 points, 100 NPCs", search * 1e-6, bare * 1e-6,
               "<= 2x, floor 100 us");
    std::printf("search %.1f us, bare %.1f us, ratio %.2f: %s (allowed %.1f us; %u found, "
                "checksum %u)\n",
                search, bare, search / bare, search <= allowed ? "met" : "NOT met", allowed, found,
                near % 997);
    rallies.DeleteAll();
    engine->npcList.clear();
    npcs.clear();
    return 0;
}
