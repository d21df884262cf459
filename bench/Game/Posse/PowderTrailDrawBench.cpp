// The gunpowder trails on screen: Draw of 1,500 live dots (unlit, and ten fires in their three
// phases; their pictures taken from a resource file written here) beside a bare blit of the same picture at the same
// places in the same run (target: under 1 ms). Run under Xvfb.
#include "Elements/MWFrameHolder.h"
#include "Posse/MWPowderMark.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "support/BenchGL.h"
#include "support/BenchTimer.h"
#include "support/RecordBytes.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr uint16_t kViewWidth = 640;
constexpr uint16_t kViewHeight = 480;
constexpr int kDots = 1500;
constexpr uint16_t kDotSize = 6;
// The trail's pictures: unlit, three burning phases and spent.
constexpr uint32_t kPictures = 5;
constexpr uint32_t kBlit = 0x2401;
constexpr int kFireSpacing = 150;

// Every dot in view, in rows across the screen, as a trail looks while ten fires run along it:
// unlit dots with the three burning phases (3, 2, 1) at each fire.
void LayDots(MWPowderMark& marks)
{
    for (int i = 0; i < kDots; ++i) {
        const float x = 10.0f + static_cast<float>((i * 7) % 600);
        const float y = 10.0f + static_cast<float>(i / 86) * 25.0f;
        marks.AddDot(MWVector3D(x, y, 0.0f), nullptr, 0, true);
        const int along = i % kFireSpacing;
        if (along < 3)
            marks.GetDotAt(static_cast<uint32_t>(i))->state = static_cast<uint16_t>(3 - along);
    }
}

} // namespace

int main()
{
    if (!OpenBenchGL(kViewWidth, kViewHeight)) return 1;
    VCDrawManager manager;
    manager.Initialize(kViewWidth, kViewHeight, 0);
    AddSearchPath("");
    MWFrameHolder holder;
    VCResourceManager resources;
    const std::string file = "trail_bench_" + std::to_string(::getpid()) + ".res";
    Bytes bytes;
    bytes.Tag("VRES").U32(256).U32(1);
    bytes.Tag("PICC").U32(MWPowderMark::kPicturesResource).U32(0).U32(kPictures);
    for (uint32_t p = 0; p < kPictures; ++p)
        bytes.Picture(kDotSize, kDotSize, static_cast<uint16_t>(0x4208 + p * 0x0841), 3);
    const bool loaded = resources.LoadResourceFile(bytes.WriteTo(file));
    std::remove(file.c_str());
    if (!loaded) {
        std::printf("trails: the pictures' resource file did not load\n");
        return 1;
    }

    MWPowderMark marks;
    marks.drawManager = &manager;
    marks.frameHolder = &holder;
    marks.LoadResources(&resources);
    LayDots(marks);
    const VCGeoBoundingBox2D view(0, 0, kViewWidth, kViewHeight);
    const double drawn = BestSeconds(51, [&] { marks.Draw(kVCScreenSurfaceId, 1.0f, view); });

    // The bare blits: the dot's picture copied with its alpha to each dot's place.
    const VCSurfaceId picture = manager.CreateSurface(kDotSize, kDotSize, 0);
    const VCGeoBoundingBox2D source(0, 0, kDotSize, kDotSize);
    const double bare = BestSeconds(51, [&] {
        for (uint32_t i = 0; i < marks.GetDotCount(); ++i) {
            const VCGeoPoint2D& at = marks.GetDotAt(i)->screenPoint;
            const VCGeoBoundingBox2D destination(at.x, at.y, at.x + kDotSize, at.y + kDotSize);
            manager.BlitWithAlphaSurface(picture, &source, kVCScreenSurfaceId, &destination,
                                         picture, kBlit);
        }
    });
    PrintRatio("trails: Draw of 1,500 dots", drawn, bare, "< 1 ms");
    std::printf("draw %.3f ms (%s), %u dots drawn up to index %u\n", drawn * 1e3,
                drawn < 1e-3 ? "met" : "NOT met", marks.GetDotCount(), marks.lastDot);
    manager.DeleteSurface(picture);
    return 0;
}
