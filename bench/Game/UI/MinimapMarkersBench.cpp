// The open minimap drawn over a level of 2,000 elements (the map, the view's rectangle, the
// element list sorted for the map and back, a marker per element, the frame), beside a bare blit
// of the same markers at the same places in the same run. Target: under 1 ms a frame. Needs a
// display (run it under Xvfb).
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementActorNPCCivilian.h"
#include "Elements/MWElementActorNPCVillain.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Platform/ShellRandom.h"
#include "ResourceBuilder/ResourceFileWriter.h"
#include "SampleData/SampleDialogue.h"
#include "Sound/MWSound.h"
#include "UI/MWMinimap.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "World/MWEngine.h"
#include "support/BenchGL.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Builds one seeded scene on first use and times two ways of putting its markers on the screen
// surface. The scene's constructor opens the GL context, loads the sample pictures, fills the
// engine's element list, creates the expanded minimap, and last works out the bare blits from that
// list and minimap. One benchmark then calls the minimap's Draw, the other replays the precomputed
// blits. Both read the same scene and end each pass with glFinish, so their times can be compared.
constexpr int kElements = 2000;

// Members are destroyed in reverse order, so the minimap and engine go before the sound, resources
// and draw manager whose raw pointers they were given. Keep the declarations in this order.
struct Scene {
    VCDrawManager draw;
    std::unique_ptr<VCResourceManager> resources;
    std::unique_ptr<MWSound> sound;
    std::unique_ptr<MWEngine> engine;
    std::unique_ptr<MWMinimap> minimap;
    // The bare run: each marker's picture and place.
    std::vector<std::pair<VCSurfaceId, VCGeoBoundingBox2D>> blits;
    // Stays false when the constructor returns early; the benchmarks check it before touching the
    // engine or minimap, which are null then.
    bool ready = false;

    Scene()
    {
        if (!OpenBenchGL(1024, 768)) return;
        draw.Initialize(1024, 768, 0);
        if (!WritePictures()) return;
        sound = std::make_unique<MWSound>();
        engine = std::make_unique<MWEngine>(&draw, sound.get());
        engine->viewSize = VCGeoVector2D(1024, 768);
        engine->levelSize = VCGeoVector2D(4000, 3000);
        engine->cameraPosition = VCGeoPoint2D(1500, 1000);
        engine->minimapSurface = draw.CreateSurface(256, 192, 0);
        draw.Fill(engine->minimapSurface, nullptr, 0x4208, 0);
        AddElements();
        minimap = std::make_unique<MWMinimap>();
        const VCGeoPoint2D corner(1024 - 67, 768 - 82);
        minimap->CreateEx(u"Minimap", VCGeoBoundingBox2D(corner, corner), 0, resources.get());
        minimap->SetDrawTarget(kVCScreenSurfaceId);
        minimap->expanded = 1;
        // Needs the loaded resources, the sorted element list and the placed minimap, so it comes
        // after them.
        PlanBareBlits();
        ready = true;
    }

    bool WritePictures()
    {
        const std::string path =
            (std::filesystem::temp_directory_path() / "mw_minimap_bench.res").string();
        ResourceFileWriter writer;
        if (!SampleDialogue::AddResources(writer) || !writer.WriteFile(path)) return false;
        ClearSearchPaths();
        AddSearchPath("");
        resources = std::make_unique<VCResourceManager>();
        const bool loaded = resources->LoadResourceFile(path);
        // The result is already held in loaded, so the temporary file goes whether or not loading
        // worked.
        std::filesystem::remove(path);
        return loaded;
    }

    template <class T>
    void Add(int i)
    {
        T* element = new T();
        // The moduli match levelSize: x runs from 0 to 3999 and y from 0 to 2999.
        element->sprite->SetPosition(VCGeoPoint2D(static_cast<float>(ShellRand() % 4000),
                                                  static_cast<float>(ShellRand() % 3000)));
        // Depths repeat every 97 elements, so the sorts meet ties: elements 3 and 100 both get
        // depth 3.
        element->sprite->depth = static_cast<float>(i % 97);
        engine->elementList.push_back(element);
    }

    // Posse-less: hostiles, civilians, horses and objects, in the list's order of creation.
    void AddElements()
    {
        // A fixed seed starts the same random sequence in each run, so timings compare like with
        // like.
        ShellSeedRandom(7);
        for (int i = 0; i < kElements; ++i) {
            switch (i % 4) {
            case 0: Add<MWElementActorNPCVillain>(i); break;
            case 1: Add<MWElementActorNPCCivilian>(i); break;
            case 2: Add<MWElementActorHorse>(i); break;
            default: Add<MWElementObject>(i); break;
            }
        }
        engine->SortElementsForDrawing();
    }

    // In the map's order, as the minimap draws them: markers of a kind follow each other.
    void PlanBareBlits()
    {
        // Sorts a copy, leaving the engine's list in drawing order.
        std::vector<MWElement*> order = engine->elementList;
        std::stable_sort(order.begin(), order.end(), MWMinimap::CompareMapOrder);
        for (const MWElement* element : order) {
            const int32_t marker = MWMinimap::MarkerFor(*element, false);
            VCSurfaceId surface = 0;
            // A negative marker skips the picture lookup; such elements get no blit, so blits may
            // hold fewer than kElements entries.
            if (marker < 0 || !resources->GetSurface(MWMinimap::kMarkerResource, marker, surface))
                continue;
            const VCGeoPoint2D at = minimap->MapToMinimap(element->sprite->GetPosition());
            const float w = draw.GetSurfaceWidth(surface);
            const float h = draw.GetSurfaceHeight(surface);
            // Centres the picture with the half size cut to a whole number: a width of 7 starts 3
            // left of the point and ends 4 right of it.
            const float x = at.x - static_cast<float>(static_cast<int>(w) / 2);
            const float y = at.y - static_cast<float>(static_cast<int>(h) / 2);
            blits.emplace_back(surface, VCGeoBoundingBox2D(x, y, x + w, y + h));
        }
    }
};

Scene& TheScene()
{
    // Built once, on the first call, which both benchmarks make ahead of their timed loops, so
    // setup is not measured.
    static Scene scene;
    return scene;
}

void BM_OpenMinimap2000Elements(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no GL context or pictures");
        return;
    }
    for (auto _ : state) {
        scene.minimap->Draw();
        // Waits for the GPU, so the time covers the drawing itself and not just the issuing of
        // commands.
        glFinish();
    }
    // Taken from the planned blits, not counted during Draw.
    state.counters["markers"] = static_cast<double>(scene.blits.size());
}
BENCHMARK(BM_OpenMinimap2000Elements)->Unit(benchmark::kMicrosecond);

void BM_BareMarkerBlits2000Elements(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no GL context or pictures");
        return;
    }
    for (auto _ : state) {
        for (const auto& [surface, box] : scene.blits)
            scene.draw.Blit(surface, nullptr, kVCScreenSurfaceId, &box, kVCBlitColorKey);
        glFinish();
    }
    state.counters["markers"] = static_cast<double>(scene.blits.size());
}
BENCHMARK(BM_BareMarkerBlits2000Elements)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
