// The aiming display's dotted path on a real surface: one dot every 7 units carried across
// segments, lifted by the height, clipped to the view, moved by its corner and scaled by the
// zoom; the brightness colour; a flying item's breaks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Elements/MWElementProjectile.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "support/GLTestFixture.h"

namespace {

class ProjectileDots : public GLTestFixture {
protected:
    void SetUp() override
    {
        manager = std::make_unique<VCDrawManager>();
        manager->Initialize(128, 64, 0);
        surface = manager->CreateSurface(128, 64, 0);
    }
    void TearDown() override { manager.reset(); }

    // The left ends of the coloured runs on row y, and the colour met last.
    std::vector<int> Runs(const VCGeoBoundingBox2D& view, float zoom, uint32_t brightness, int y)
    {
        manager->Fill(surface, nullptr, 0, 0);
        path.DrawFlightPath(surface, view, zoom, brightness);
        VCViewport port;
        EXPECT_TRUE(manager->LockViewport(surface, port, kVCLockRead));
        std::vector<int> starts;
        bool inside = false;
        for (int x = 0; x < port.width; ++x) {
            const uint16_t pixel = port.pixels[y * (port.pitch / 2) + x];
            if (pixel != 0 && !inside) starts.push_back(x);
            if (pixel != 0) colour = pixel;
            inside = pixel != 0;
        }
        manager->ReleaseViewport(port);
        return starts;
    }
    static void ExpectNear(const std::vector<int>& runs, const std::vector<int>& dots,
                           const char* label)
    {
        ASSERT_EQ(runs.size(), dots.size()) << label;
        for (size_t i = 0; i < dots.size(); ++i) EXPECT_NEAR(runs[i], dots[i] - 1, 1) << label;
    }

    std::unique_ptr<VCDrawManager> manager;
    VCSurfaceId surface = 0;
    MWElementProjectile path;
    uint16_t colour = 0;
};

TEST_F(ProjectileDots, EverySevenUnitsAcrossSegments)
{
    const VCGeoBoundingBox2D view(0, 0, 128, 64);
    // 10 units then 20 more: dots at 10, 17 on the first, 24, 31, 38 on the second.
    path.startPoint = MWVector3D(10, 20, 0);
    path.flightPath.push_back(MWFlightPathPoint(MWVector3D(20, 20, 0), 4));
    path.flightPath.push_back(MWFlightPathPoint(MWVector3D(40, 20, 0), 4));
    ExpectNear(Runs(view, 1, 0, 20), {10, 17, 24, 31, 38}, "carried over");
    EXPECT_EQ(colour, 0x0737);
    Runs(view, 1, 50, 20);
    EXPECT_EQ(colour, VCDrawManager::MakeColor(0, 115, 95));

    // Height lifts the dots up the screen.
    path.startPoint.z = 8;
    for (MWFlightPathPoint& point : path.flightPath) point.point.z = 8;
    EXPECT_TRUE(Runs(view, 1, 0, 20).empty());
    ExpectNear(Runs(view, 1, 0, 12), {10, 17, 24, 31, 38}, "8 high");

    // The view's corner moves them, the zoom scales them, and its edge clips them.
    ExpectNear(Runs(VCGeoBoundingBox2D(15, 0, 143, 64), 1, 0, 12), {2, 9, 16, 23},
               "view from x 15");
    ExpectNear(Runs(view, 2, 0, 24), {19, 33, 47, 61, 75}, "zoom 2");
}

TEST_F(ProjectileDots, FlyingItemSkipsItsBreaks)
{
    const VCGeoBoundingBox2D view(0, 0, 128, 64);
    path.startPoint = MWVector3D(10, 20, 0);
    path.flightPath.push_back(MWFlightPathPoint(MWVector3D(30, 20, 0), 0));
    path.flightPath.push_back(MWFlightPathPoint(MWVector3D(50, 20, 0), 4));
    ExpectNear(Runs(view, 1, 0, 20), {10, 17, 24, 31, 38, 45}, "an aimed item draws every segment");
    path.SetSubtype(10);
    ExpectNear(Runs(view, 1, 0, 20), {30, 37, 44}, "a flying item leaves the break out");
    path.flightPath.clear();
    EXPECT_TRUE(Runs(view, 1, 0, 20).empty());
}

} // namespace
