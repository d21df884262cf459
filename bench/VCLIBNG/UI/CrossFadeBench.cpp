// A 640 x 480 alpha renderer in the middle of a cross-fade (the previous look copied into the
// mixing surface, the new look blended over it, the mix drawn onto the target) beside, in the
// same run, one bare BlitWithOpacity of the same size. Target: within 1.2x the bare blit.
// Also timed: the same renderer fading (one blend a draw), and the blits a cross-fade is made
// of, which show what its three passes cost against the one of the baseline.
// Run under Xvfb: xvfb-run -a build/bench/UIRendererCrossFadeBench
#include "ResourceBuilder/ResourceFileWriter.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/UI/VCUIRendererAlphaConstant.h"
#include "support/BenchGL.h"
#include "support/BenchShort.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr uint16_t kWidth = 640;
constexpr uint16_t kHeight = 480;
constexpr uint32_t kFrom = 1;
constexpr uint32_t kTo = 2;
const int kRounds = BenchCount(7);
const int kDraws = BenchCount(60);

ResourcePicture Pattern(uint32_t seed)
{
    ResourcePicture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.pixels.resize(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = static_cast<uint16_t>((i + seed) * 2654435761u >> 16);
    return picture;
}

// Milliseconds per call, GL work included.
template <typename F>
double GpuMilliseconds(int count, F&& call)
{
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) call();
    glFinish();
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / count;
}

} // namespace

int main()
{
    if (!OpenBenchGL(kWidth, kHeight)) return 1;
    VCDrawManager draw;
    draw.Initialize(kWidth, kHeight, 0);
    VCResourceManager resources;
    ClearSearchPaths();
    AddSearchPath("");
    ResourceFileWriter writer;
    writer.AddPictures(kFrom, {Pattern(1), Pattern(2)});
    writer.AddPictures(kTo, {Pattern(3), Pattern(4)});
    const char* file = "crossfade_bench.res";
    if (!writer.WriteFile(file) || !resources.LoadResourceFile(file)) {
        std::printf("cannot write or read %s\n", file);
        return 1;
    }
    std::remove(file);

    const VCSurfaceId target = draw.CreateSurface(kWidth, kHeight, 0);
    VCUIRendererAlphaConstant renderer;
    renderer.SetDrawTarget(target);
    renderer.SetBox(VCGeoBoundingBox2D(0.0f, 0.0f, kWidth, kHeight));
    renderer.SetResource(kFrom);
    renderer.flags = VCUIRenderer::kFlagCrossFade;
    renderer.Draw(1);
    renderer.ChangeResource(kTo);
    renderer.crossFadeProgress = 50; // held mid-way: every draw mixes
    VCSurfaceId source = 0;
    resources.GetSurface(kTo, 1, source);
    const VCGeoBoundingBox2D whole(0.0f, 0.0f, kWidth, kHeight);

    VCUIRendererAlphaConstant fading;
    fading.SetDrawTarget(target);
    fading.SetBox(whole);
    fading.SetResource(kTo);

    double fade = 1e30, bare = 1e30, copy = 1e30, keyed = 1e30, faded = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        copy = std::min(
            copy, GpuMilliseconds(kDraws, [&] { draw.Blit(source, nullptr, target, &whole, 0); }));
        keyed = std::min(keyed, GpuMilliseconds(kDraws, [&] {
                             draw.Blit(source, nullptr, target, &whole, kVCBlitColorKey);
                         }));
        bare =
            std::min(bare, GpuMilliseconds(kDraws, [&] {
                         draw.BlitWithOpacity(source, nullptr, target, &whole, 50, kVCBlitColorKey);
                     }));
        fade = std::min(fade, GpuMilliseconds(kDraws, [&] { renderer.Draw(1); }));
        faded = std::min(faded, GpuMilliseconds(kDraws, [&] {
                             fading.SetFade(50, 1, 50, 0); // held at 50 percent
                             fading.Draw(1);
                         }));
    }
    std::printf("best of %d rounds of %d draws, %dx%d RGB565 under the current GL driver\n",
                kRounds, kDraws, kWidth, kHeight);
    std::printf("cross-fade draw          %8.3f ms\nbare BlitWithOpacity     %8.3f ms (baseline)\n"
                "ratio                    %8.3f (target <= 1.2)\n",
                fade, bare, fade / bare);
    std::printf("fading draw at 50%%      %8.3f ms, ratio %.3f\n", faded, faded / bare);
    // What the cross-fade is made of: an opaque copy, the blend, a colour-keyed blit.
    std::printf("its parts: opaque Blit %.3f ms, colour-keyed Blit %.3f ms\n", copy, keyed);
    return 0;
}
