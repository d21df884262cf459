// The debug wireframe of a sight obstacle on a real surface: drawn relative to the view box's
// corner, unscaled at zoom 1, doubled at zoom 2, and nothing of it outside the view box.
#include <gtest/gtest.h>

#include <memory>

#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "support/GLTestFixture.h"
#include "support/World/GridTestSupport.h"

namespace {

class ObstacleDraw : public GLTestFixture {
protected:
    void SetUp() override
    {
        manager = std::make_unique<VCDrawManager>();
        manager->Initialize(64, 48, 0);
        surface = manager->CreateSurface(64, 48, 0);
        // A block from (14, 20) to (20, 24) whose top is 6 high: drawn from y 14 to 24.
        obstacle.reset(ReadObstacle(BlockRecord(14, 20, 20, 24, 6)));
    }
    void TearDown() override
    {
        obstacle.reset();
        manager.reset();
    }

    // The box of the coloured pixels after drawing with the view box and zoom.
    VCGeoBoundingBox2D Draw(const VCGeoBoundingBox2D& view, float zoom)
    {
        manager->Fill(surface, nullptr, 0, 0);
        obstacle->DrawOutline(*manager, surface, view, zoom, 0xFFFF);
        VCViewport port;
        EXPECT_TRUE(manager->LockViewport(surface, port, kVCLockRead));
        VCGeoBoundingBox2D drawn;
        for (int y = 0; y < port.height; ++y)
            for (int x = 0; x < port.width; ++x)
                if (port.pixels[y * (port.pitch / 2) + x] != 0)
                    drawn.IncludePoint(VCGeoPoint2D(static_cast<float>(x), static_cast<float>(y)));
        manager->ReleaseViewport(port);
        return drawn;
    }

    std::unique_ptr<VCDrawManager> manager;
    VCSurfaceId surface = 0;
    std::unique_ptr<MWSightObstacle> obstacle;
};

TEST_F(ObstacleDraw, WireframeFollowsViewAndZoom)
{
    const VCGeoBoundingBox2D whole(10, 10, 60, 40);
    const VCGeoBoundingBox2D unscaled = Draw(whole, 1.0f);
    ASSERT_TRUE(unscaled.IsValid());
    EXPECT_NEAR(unscaled.min.x, 4, 1);
    EXPECT_NEAR(unscaled.max.x, 10, 1);
    EXPECT_NEAR(unscaled.min.y, 4, 1);
    EXPECT_NEAR(unscaled.max.y, 14, 1);

    const VCGeoBoundingBox2D doubled = Draw(whole, 2.0f);
    ASSERT_TRUE(doubled.IsValid());
    EXPECT_NEAR(doubled.min.x, 8, 1);
    EXPECT_NEAR(doubled.max.x, 20, 1);
    EXPECT_NEAR(doubled.max.y, 28, 1);

    // A view that cuts the block at y = 18: nothing below the view is drawn.
    const VCGeoBoundingBox2D cut = Draw(VCGeoBoundingBox2D(10, 10, 60, 18), 1.0f);
    ASSERT_TRUE(cut.IsValid());
    EXPECT_LE(cut.max.y, 9);

    EXPECT_FALSE(Draw(VCGeoBoundingBox2D(30, 30, 60, 40), 1.0f).IsValid()) << "outside the view";
}

} // namespace
