// Times one pellet of a scattering weapon among 2,000 elements on the crowded sight level
// (target: at most 2 times a same-run bare TraceRay on the pellet's segment plus one pass over
// the element list; 20 us a pellet at least), and prints a 9-pellet ShootAt beside it.
#include <cstdio>
#include <memory>
#include <vector>

#include "Elements/MWElementActorHuman.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWFirearm.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWBrannock.h"
#include "World/MWEngine.h"
#include "World/MWSightObstacle.h"
#include "support/BenchTimer.h"
#include "support/SightBenchLevel.h"

namespace {

constexpr int kElements = 2000;
constexpr int kShots = 200;
constexpr int kRuns = 31;
constexpr float kShotLength = 400.0f;

template <class T>
T* Place(MWEngine& engine, MWFastFindGrid& grid, T* element, float x, float y)
{
    element->grid = &grid;
    element->sprite->SetPosition(VCGeoPoint2D(x, y));
    element->sprite->Update();
    engine.elementList.push_back(element);
    return element;
}

} // namespace

int main()
{
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    MWFastFindGrid& grid = sightbench::Level();
    sightbench::Numbers numbers;
    const float middle = sightbench::kLevelSize / 2.0f;
    auto* shooter =
        Place(*engine, grid, new MWBrannock, middle, middle);
    for (int i = 1; i < kElements; ++i)
        Place(*engine, grid, new MWElementActorHuman, numbers.Next(0, sightbench::kLevelSize),
              numbers.Next(0, sightbench::kLevelSize));

    MWFirearm shotgun;
    shotgun.range = 600;
    shotgun.pelletsPerShot = 1;
    shotgun.spreadFactor = 10;
    MWVector3D muzzle;
    shooter->GetAimPoint(muzzle);
    std::vector<MWVector3D> aims;
    for (int i = 0; i < kShots; ++i)
        aims.emplace_back(middle + numbers.Next(-kShotLength, kShotLength),
                          middle + numbers.Next(-kShotLength, kShotLength), 16.0f);

    volatile int sink = 0;
    const double pellets = BestSeconds(kRuns, [&] {
        ShellSeedRandom(1);
        int hits = 0;
        for (const MWVector3D& aim : aims) hits += shooter->FireWeapon(aim, &shotgun, false);
        sink = hits;
    });
    // The bare work of a pellet: its trace and one pass over the elements reading each one's
    // kind, activity and position.
    const double bare = BestSeconds(kRuns, [&] {
        int count = 0;
        for (const MWVector3D& aim : aims) {
            MWVector3D hit;
            MWSightObstacle* obstacle = nullptr;
            count += grid.TraceRay(muzzle, aim, hit, obstacle, MWSightObstacle::kFlagStopsShots);
            for (MWElement* element : engine->elementList)
                count += MWElementKind::IsHuman(element->kind) && element->active != 0 &&
                         element->sprite->worldPoint.x < aim.x;
        }
        sink = count;
    });
    // Nine pellets at a person, as a scattering weapon's ShootAt fires them.
    MWFirearm nine;
    nine.range = 600;
    nine.pelletsPerShot = 9;
    nine.spreadFactor = 10;
    shooter->weapon = &nine;
    auto* target = Place(*engine, grid, new MWElementActorHuman, middle + 200, middle + 100);
    const double shootAt = BestSeconds(kRuns, [&] {
        ShellSeedRandom(1);
        int seen = 0;
        for (int i = 0; i < kShots; ++i) seen += shooter->ShootAt(target, &nine, false);
        sink = seen;
    });
    (void)sink;

    const double perPellet = pellets / kShots * 1e6;
    const double barePerPellet = bare / kShots * 1e6;
    PrintRatio("FireWeapon, one scattering pellet, 2,000 elements", pellets, bare,
               "at most 2x the bare trace and pass");
    std::printf("per pellet: %.2f us, bare %.2f us, ratio %.2f\n", perPellet, barePerPellet,
                perPellet / barePerPellet);
    std::printf("ShootAt, 9 pellets: %.2f us a shot\n", shootAt / kShots * 1e6);
    const bool ok = perPellet <= 20.0 || perPellet <= 2.0 * barePerPellet;
    std::printf("%s\n", ok ? "within target" : "OVER TARGET");
    return 0;
}
