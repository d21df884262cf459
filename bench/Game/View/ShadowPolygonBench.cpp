// Speed of one view cone over a 1920 x 1080 frame at zoom 1 with 40 sight obstacles in it
// (target under 2 ms in a release build on llvmpipe), beside a bare column sweep that locks each
// column and blends as many pixels, measured in the same run. Run under Xvfb.
#include "Elements/MWVisionSettings.h"
#include "LevelWriter/SightObstacleRecord.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "View/MWShadowPolygon.h"
#include "World/MWFastFindGrid.h"
#include "World/MWSightObstacle.h"
#include "support/BenchGL.h"
#include "support/BenchTimer.h"
#include "support/World/LevelBytesFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr uint16_t kWidth = 1920;
constexpr uint16_t kHeight = 1080;
constexpr uint16_t kGrey = 0x8410;

MWSightObstacle* Block(float x, float y, float top)
{
    SightObstacleRecord r;
    r.SetVertices(
        {{x, y, 0, top}, {x + 30, y, 0, top}, {x + 30, y + 20, 0, top}, {x, y + 20, 0, top}});
    r.boxMin[0] = x;
    r.boxMin[2] = y;
    r.boxMax[0] = x + 30;
    r.boxMax[1] = top;
    r.boxMax[2] = y + 20;
    LevelBytes bytes;
    r.Write(bytes);
    LevelBytesFile in(bytes.Data());
    auto* obstacle = new MWSightObstacle();
    obstacle->LoadFromLevel(in.file);
    return obstacle;
}

void Paint(VCDrawManager& manager, VCSurfaceId surface)
{
    VCViewport port;
    manager.LockViewport(surface, port, kVCLockWrite);
    std::fill(port.pixels, port.pixels + size_t(kWidth) * kHeight, kGrey);
    manager.ReleaseViewport(port);
}

} // namespace

int main()
{
    if (!OpenBenchGL(640, 480)) return 1;
    VCDrawManager manager;
    manager.Initialize(kWidth, kHeight, 0);
    const VCSurfaceId surface = manager.CreateSurface(kWidth, kHeight, 0);
    MWFastFindGrid grid;
    grid.SetSize(48, 32);
    grid.SetLayerCount(1);
    // Forty posts of varied height in rows ahead of the eye.
    for (int i = 0; i < 40; ++i)
        grid.RegisterSightObstacle(Block(500.0f + 160.0f * static_cast<float>(i % 8),
                                         250.0f + 150.0f * static_cast<float>(i / 8),
                                         40.0f + 15.0f * static_cast<float>(i % 5)),
                                   0, true);
    grid.CompactTables();

    MWShadowPolygon cone;
    cone.grid = &grid;
    cone.drawManager = &manager;
    cone.Initialize(false, kWidth, kHeight);
    MWVisionSettings vision;
    vision.gaze = VCGeoVector2D(1, 0);
    vision.finalHalfAngle = 0.7f;
    vision.finalRange = 1800;
    const VCGeoBoundingBox2D view(0, 0, kWidth, kHeight - 40);
    const MWVector3D eye(150, 620, 70);

    Paint(manager, surface);
    cone.Draw(view, 1.0f, nullptr, eye, vision, surface);
    // The rows each column of the cone spans, for the bare sweep to blend the same area.
    size_t tinted = 0;
    std::vector<std::pair<int, int>> spans(kWidth, {0, -1});
    {
        VCViewport port;
        manager.LockViewport(surface, port, kVCLockRead);
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y) {
                if (port.pixels[size_t(y) * kWidth + x] == kGrey) continue;
                ++tinted;
                if (spans[x].second < spans[x].first) spans[x].first = y;
                spans[x].second = y;
            }
        manager.ReleaseViewport(port);
    }
    size_t occluders = 0;
    for (const auto& o : cone.occluders) occluders += o->chains.empty() ? 0 : 1;
    std::printf("cone: %zu surfaces, %zu occluders casting, %zu pixels tinted\n",
                cone.surfaces.size(), occluders, tinted);

    constexpr int kRepeats = 20;
    const double coneSeconds = BestSeconds(7, [&] {
        for (int i = 0; i < kRepeats; ++i) cone.Draw(view, 1.0f, nullptr, eye, vision, surface);
    });
    // The bare sweep: the same columns, one lock each, every row from the cone's first to its
    // last in the column blended.
    const double bareSeconds = BestSeconds(7, [&] {
        for (int i = 0; i < kRepeats; ++i)
            for (int x = 0; x < kWidth; ++x) {
                if (spans[x].second < spans[x].first) continue;
                VCViewport port;
                manager.LockViewport(surface, port, kVCLockRead | kVCLockWrite);
                uint16_t* pixel = port.pixels + size_t(spans[x].first) * kWidth + x;
                for (int y = spans[x].first; y <= spans[x].second; ++y, pixel += kWidth)
                    *pixel = MWShadowPolygon::Blend(*pixel, 150 << 16, 255, 255, 255);
                manager.ReleaseViewport(port);
            }
    });
    std::printf("Draw 1920x1080 zoom 1, 40 occluders: %.3f ms (bare column sweep %.3f ms)\n",
                coneSeconds / kRepeats * 1e3, bareSeconds / kRepeats * 1e3);
    PrintRatio("View cone 1920x1080, 40 occluders, one draw", coneSeconds / kRepeats,
               bareSeconds / kRepeats, "< 2 ms");
    return 0;
}
