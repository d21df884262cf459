// Speed of two order handlers: the throw preview flown anew for Hollis's dynamite (target: under
// 100 us), and the shooting mode's hover for a posse of six among 2,000 elements beside a bare
// loop of the same element scan, point pick and line-of-sight calls measured in the same run
// (target: at most 1.5 times the bare loop).
#include <benchmark/benchmark.h>

#include <memory>

#include "Elements/MWElementProjectile.h"
#include "Elements/MWFirearm.h"
#include "Posse/GameInput.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOlmedo.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "World/MWEngine.h"
#include "World/MWSectorMotionArea.h"
#include "support/RefusingElement.h"

namespace {

constexpr int kElements = 2000;
constexpr int kShootType = 3;
constexpr uint32_t kPickAny = 8;
constexpr uint32_t kDynamite = 6;

// One weapon is shared by every member of every world; members keep a pointer to it, so it has to
// outlive the engines.
MWFirearm gFirearm;

// Puts a member of type T into both the element list and the selection, armed and loaded, and
// returns the typed pointer for the engine's own field. Each call needs a different x, as all
// stand at y 300.
template <typename T>
T* AddMember(MWEngine& engine, float x)
{
    auto* member = new T();
    member->sprite->SetPosition(VCGeoPoint2D(x, 300.0f));
    member->sprite->Update();
    member->abilityAvailable[1] = 1;
    member->weapon = &gFirearm;
    member->roundsLoaded = 6;
    engine.elementList.push_back(member);
    engine.selection.AddTail(member);
    return member;
}

std::unique_ptr<MWEngine> MakeWorld()
{
    // The farthest member, at (100, 300), is exactly 370 from the hover point (450, 420) in a
    // straight line, so a range of 400 reaches it from all six places.
    gFirearm.range = 400;
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    MWFastFindGrid& grid = engine->grid;
    // 15 x 10 cells of 64 make 960 x 640, which holds the 900 x 600 ground.
    grid.SetSize(15, 10);
    grid.SetLayerCount(1);
    auto* ground = new MWSectorMotionArea(MWSectorMotionArea::kKind | MWSector::kKindMotionHunk);
    for (const VCGeoPoint2D& corner :
         {VCGeoPoint2D(0, 0), VCGeoPoint2D(900, 0), VCGeoPoint2D(900, 600), VCGeoPoint2D(0, 600)}) {
        ground->AddPoint(corner);
        ground->box.IncludePoint(corner);
    }
    grid.RegisterSector(ground, 0, true);
    grid.CompactTables();
    // These go in before the posse, so a scan from the back of the list meets the six members
    // first and then all 2,000 of these.
    for (int i = 0; i < kElements; ++i) engine->elementList.push_back(new RefusingElement());
    engine->brannock = AddMember<MWBrannock>(*engine, 100.0f);
    engine->parson = AddMember<MWParson>(*engine, 200.0f);
    engine->hollis = AddMember<MWHollis>(*engine, 300.0f);
    engine->opal = AddMember<MWOpal>(*engine, 400.0f);
    engine->olmedo = AddMember<MWOlmedo>(*engine, 500.0f);
    engine->fenwu = AddMember<MWFenwu>(*engine, 600.0f);
    // Called only once all six member pointers are set.
    engine->RebuildPosseList();
    engine->currentActionMode = 1;
    return engine;
}

void BM_ShootHover(benchmark::State& state)
{
    // The world is built outside the timed loop and kept between iterations, so its set-up is not
    // measured.
    auto engine = MakeWorld();
    GameInput record;
    const VCGeoPoint2D point(450.0f, 420.0f);
    for (auto _ : state) {
        engine->HoverShootMode(record, point);
        benchmark::DoNotOptimize(engine->cursorId);
    }
}
BENCHMARK(BM_ShootHover)->Unit(benchmark::kMicrosecond);

void BM_BareSightLoop(benchmark::State& state)
{
    auto engine = MakeWorld();
    const VCGeoPoint2D point(450.0f, 420.0f);
    for (auto _ : state) {
        bool any = false;
        // The test compares before it decrements, so the body sees the last index down to 0 and
        // the unsigned counter never wraps inside it. With any on the right of the ||, every
        // element is asked even after one has agreed.
        for (size_t i = engine->elementList.size(); i-- > 0;)
            any = engine->elementList[i]->CanPerformAction(point, nullptr, kShootType) || any;
        benchmark::DoNotOptimize(any);
        MWVector3D target;
        engine->grid.PickScreenPoint(target, point, kPickAny);
        bool seen = false;
        for (uint32_t i = 0; i < engine->selection.GetCount(); ++i) {
            MWElementActorPC* member = *engine->selection.GetAt(int32_t(i));
            // Again the call stands first, so all six sight lines are traced whatever the earlier
            // answers were.
            seen = member->HasLineOfSightToPoint(target, member->GetWeaponRange()) || seen;
        }
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_BareSightLoop)->Unit(benchmark::kMicrosecond);

void BM_ThrowPreviewRecomputed(benchmark::State& state)
{
    auto engine = MakeWorld();
    engine->previewProjectile = std::make_unique<MWElementProjectile>();
    // The projectile points at the grid of the engine that owns it, so the two must stay together.
    engine->previewProjectile->grid = &engine->grid;
    engine->previewProjectile->SetSubtype(kDynamite);
    engine->stillPasses = 2;
    engine->lastWorldPoint = VCGeoPoint2D(450.0f, 420.0f);
    for (auto _ : state) {
        // Cleared before each call, as the bench is to time a preview flown anew and not one left
        // from the iteration before.
        engine->previewShown = 0;
        benchmark::DoNotOptimize(
            engine->UpdateThrowPreview(engine->throwPreviewPoint, engine->lastWorldPoint));
    }
}
BENCHMARK(BM_ThrowPreviewRecomputed)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
