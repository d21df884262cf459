// Times a noise heard by 200 non-player humans and 6 posse members (target: at most 2 times a
// same-run bare loop of the distance tests it makes; shown against the humans' tests alone and
// with the animal alert's walk over the actors added), and the crossing checks of 100 movers that
// each crossed one bond (target: at most 2 times the same-run bare gathers of the lines along
// their moves).
#include <cstdio>
#include <memory>
#include <vector>

#include "Elements/MWElementActor.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWSprite.h"
#include "Posse/MWBrannock.h"
#include "World/MWElevationLine.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSightObstacle.h"
#include "support/BenchTimer.h"
#include "support/Elements/TestActor.h"

namespace {

constexpr int kNPCs = 200;
constexpr int kMembers = 6;
constexpr int kMovers = 100;
constexpr int kRuns = 301;
constexpr uint16_t kRange = 400;

void Place(MWElement& element, float x, float y)
{
    element.sprite->SetPosition(VCGeoPoint2D(x, y));
    element.sprite->Update();
}

double NoiseRatio(MWEngine& engine)
{
    std::vector<std::unique_ptr<MWElementActorNPCCivilian>> npcs;
    for (int i = 0; i < kNPCs; ++i) {
        npcs.push_back(std::make_unique<MWElementActorNPCCivilian>());
        Place(*npcs.back(), 100.0f + 2.0f * static_cast<float>(i), 300.0f);
    }
    std::vector<std::unique_ptr<MWElementActorPC>> members;
    for (int i = 0; i < kMembers; ++i) {
        members.push_back(std::make_unique<MWBrannock>());
        Place(*members.back(), 300.0f, 100.0f + 10.0f * static_cast<float>(i));
        engine.posseList.AddTail(members.back().get());
    }
    const MWVector3D at(300, 300, 0);
    const double noise = MedianMicroseconds(
        kRuns, [&](int i) { MakeNoise(at, kRange, static_cast<uint16_t>(i & 63), 0.5f); });
    // The bare loop: the same actors' activity and squared distance tests.
    volatile uint32_t heard = 0;
    const double bare = MedianMicroseconds(kRuns, [&](int) {
        const auto test = [&](const MWElementActor& actor) {
            if (!actor.IsActiveOutsideBuilding()) return;
            const MWVector3D& p = actor.sprite->worldPoint;
            const float dx = p.x - at.x;
            const float dy = p.y - at.y;
            const float dz = p.z - at.z;
            if (dx * dx + dy * dy + dz * dz < float(kRange) * float(kRange)) heard = heard + 1;
        };
        for (MWElementActorNPC* npc : engine.npcList) test(*npc);
        for (uint32_t m = 0; m < engine.posseList.GetCount(); ++m)
            test(**engine.posseList.GetAt(static_cast<int32_t>(m)));
    });
    // The noise also alerts the animals: a test of every actor's kind and, for animals, of its
    // distance. The second baseline adds that loop.
    const double withAnimals = MedianMicroseconds(kRuns, [&](int) {
        for (MWElementActorNPC* npc : engine.npcList)
            if (npc->IsActiveOutsideBuilding()) {
                const MWVector3D& p = npc->sprite->worldPoint;
                const float dx = p.x - at.x;
                const float dy = p.y - at.y;
                const float dz = p.z - at.z;
                if (dx * dx + dy * dy + dz * dz < float(kRange) * float(kRange)) heard = heard + 1;
            }
        for (uint32_t m = 0; m < engine.posseList.GetCount(); ++m)
            if ((*engine.posseList.GetAt(static_cast<int32_t>(m)))->IsActiveOutsideBuilding())
                heard = heard + 1;
        for (MWElementActor* actor : engine.actorList)
            if (MWElementKind::IsAnimal(actor->kind)) heard = heard + 1;
    });
    PrintRatio("MakeNoise, 200 NPCs and 6 members", noise * 1e-6, bare * 1e-6, "<= 2x");
    PrintRatio("  against the tests with the animals' too", noise * 1e-6, withAnimals * 1e-6,
               "<= 2x");
    engine.posseList.RemoveAll();
    engine.npcList.clear();
    return noise / bare;
}

double BondRatio()
{
    MWFastFindGrid grid;
    grid.SetSize(16, 11);
    grid.SetLayerCount(1);
    MWSightObstacle left;
    MWSightObstacle right;
    auto* bond = new MWElevationLine;
    bond->p0 = VCGeoPoint2D(200, 0);
    bond->p1 = VCGeoPoint2D(200, 700);
    bond->obstacleA = &left;
    bond->obstacleB = &right;
    grid.RegisterLine(bond, 0, true);
    grid.CompactTables();

    std::vector<std::unique_ptr<TestActor>> movers;
    for (int i = 0; i < kMovers; ++i) {
        movers.push_back(std::make_unique<TestActor>());
        movers.back()->grid = &grid;
    }
    const auto y = [](int i) { return 5.0f + 6.5f * static_cast<float>(i); };
    // Each mover has just crossed from the left area into the right one.
    const auto reset = [&] {
        for (int i = 0; i < kMovers; ++i) {
            MWSprite& sprite = *movers[static_cast<size_t>(i)]->sprite;
            sprite.viewArea = &left;
            sprite.SetPosition(VCGeoPoint2D(205, y(i)));
            sprite.previousGroundPoint = VCGeoPoint2D(195, y(i));
        }
    };
    const double relink = MedianMicroseconds(kRuns, [&](int) {
        reset();
        for (auto& mover : movers) mover->RelinkBonds();
    });
    volatile uint32_t found = 0;
    const double bare = MedianMicroseconds(kRuns, [&](int) {
        reset();
        for (int i = 0; i < kMovers; ++i) {
            CursorList<MWLine*> lines;
            grid.GatherLinesAlongSegment(
                lines, 0, VCGeoSegment2D(VCGeoPoint2D(195, y(i)), VCGeoPoint2D(205, y(i))), 0);
            found = found + lines.GetCount();
        }
    });
    PrintRatio("RelinkBonds, 100 movers over one bond", relink * 1e-6, bare * 1e-6, "<= 2x");
    return relink / bare;
}

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    const double noise = NoiseRatio(*engine);
    const double bonds = BondRatio();
    std::printf("ratios: noise %.2f, bonds %.2f\n", noise, bonds);
    return 0;
}
