// The screen thumbnail: its size from the scale, averaged and point-sampled refreshes in RGB555,
// and a surface too small for one square.
#include "VCLIBNG/Draw/SurfaceThumbnail.h"

#include "support/DrawTestSupport.h"

namespace {

using ThumbnailTest = DrawManagerTest;

TEST_F(ThumbnailTest, AveragedAndPointSampled)
{
    // Red ramps along x (0..31 over 32 pixels), blue along y; green stays at 63.
    const VCSurfaceId surface = manager->CreateSurface(32, 16, 0);
    Write(surface,
          [](int x, int y) { return static_cast<std::uint16_t>(x << 11 | 63 << 5 | (y * 2)); });
    SurfaceThumbnail thumbnail;
    ASSERT_TRUE(thumbnail.Create(*manager, "Marshwind.avi", surface, 2));
    EXPECT_EQ(thumbnail.GetName(), "Marshwind.avi");
    EXPECT_EQ(thumbnail.GetWidth(), 8);
    EXPECT_EQ(thumbnail.GetHeight(), 4);

    ASSERT_TRUE(thumbnail.UpdatePointSampled());
    // Pixel (1, 2) samples (4, 8): red 4, green 63 -> 31, blue 16.
    EXPECT_EQ(thumbnail.GetPixels()[2 * 8 + 1], 4 << 10 | 31 << 5 | 16);
    ASSERT_TRUE(thumbnail.UpdateAveraged());
    // Averages (4..5, 8..9): red 4 (4.5 truncated), blue 17.
    EXPECT_EQ(thumbnail.GetPixels()[2 * 8 + 1], 4 << 10 | 31 << 5 | 17);

    thumbnail.Release();
    EXPECT_TRUE(thumbnail.GetPixels().empty());
    EXPECT_FALSE(thumbnail.UpdateAveraged());
    const VCSurfaceId tiny = manager->CreateSurface(3, 3, 0);
    EXPECT_FALSE(thumbnail.Create(*manager, "tiny", tiny, 2));
}

} // namespace
