// Surfaces, ids, locks, colour keys and the lazy sync between pixel store and texture, read
// back under GL; the counters show which transfers each step causes.
#include "support/DrawTestSupport.h"

#include "Platform/RenderTarget.h"

namespace {

// These are RGB565 pixels: red fills the top five bits, green the middle six and blue the low
// five, so a wrong channel shows up as a different constant.
constexpr std::uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;

using SurfaceTest = DrawManagerTest;

// Red and blue keep their top five bits and green its top six. For {64, 128, 192} that gives 64 >>
// 3 = 8, 128 >> 2 = 32 and 192 >> 3 = 24, packed as 0x4000 + 0x0400 + 0x18 = 0x4418. {7, 3, 7}
// lies just below one step in each channel and gives 0.
TEST(VCDrawManagerColorTest, MakeColorKeepsTheHighBitsOfEachChannel)
{
    struct Case {
        std::uint32_t r, g, b;
        std::uint16_t out;
    };
    const Case cases[] = {
        {255, 255, 255, 0xFFFF}, {0, 255, 0, 0x07E0},
        {255, 0, 0, 0xF800},     {0, 0, 255, 0x001F},
        {7, 3, 7, 0x0000},       {0x1FF, 0x100, 0x2F8, 0xF81F}, // only the low 8 bits of each count
        {64, 128, 192, 0x4418},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VCDrawManager::MakeColor(c.r, c.g, c.b), c.out)
            << c.r << " " << c.g << " " << c.b;
}

TEST_F(SurfaceTest, IdsFollowCreationAndNeverRepeat)
{
    // The old manager must be gone before the new one is built. Assigning straight away would
    // construct the new manager first and destroy the old one afterwards, and destroying a manager
    // is expected to leave gInstance null, as the end of this test checks.
    manager.reset();
    manager = std::make_unique<VCDrawManager>();
    EXPECT_EQ(VCDrawManager::gInstance, manager.get());
    ASSERT_TRUE(manager->Initialize(1920, 1080, 0));
    EXPECT_EQ(manager->GetSurfaceWidth(0), 1920);
    EXPECT_EQ(manager->GetSurfaceWidth(1), 1920);
    EXPECT_EQ(manager->GetSurfaceHeight(0), 1080);
    // Initialize has already taken 0 and 1, both at screen size, so the first free id is 2.
    EXPECT_EQ(manager->CreateSurface(10, 10, 0), 2u);
    EXPECT_EQ(manager->CreateSurface(10, 10, 0), 3u);

    // The view surface takes one id, once.
    EXPECT_TRUE(manager->CreateViewSurface(VCGeoBoundingBox2D(0, 0, 100, 50)));
    EXPECT_EQ(manager->GetViewSurfaceId(), 4u);
    // The view surface has the width of the screen; the box passed in is kept separately as the
    // view box.
    EXPECT_EQ(manager->GetSurfaceWidth(4), 1920);
    // A second call is refused and must leave the first box in place, hence the 100 still read
    // from the view box below.
    EXPECT_FALSE(manager->CreateViewSurface(VCGeoBoundingBox2D(0, 0, 1, 1)));
    EXPECT_EQ(manager->GetViewBox().max.x, 100.0f);

    // An id in use keeps its record and gets no second texture.
    const std::uint32_t texture = manager->FindSurface(3)->texture;
    // True here means that the id is usable, not that a surface was made: the 99 x 99 request is
    // dropped and the surface stays 10 wide.
    EXPECT_TRUE(manager->CreateSurfaceWithId(3, 99, 99, 0));
    EXPECT_EQ(manager->FindSurface(3)->texture, texture);
    EXPECT_EQ(manager->GetSurfaceWidth(3), 10);

    // An explicitly taken id is stepped over, so two surfaces never share an id.
    EXPECT_TRUE(manager->CreateSurfaceWithId(6, 5, 5, 0));
    // The counter stood at 5 when 6 was taken by hand, so 5 is still handed out and the next call
    // jumps to 7.
    EXPECT_EQ(manager->CreateSurface(7, 7, 0), 5u);
    EXPECT_EQ(manager->CreateSurface(8, 8, 0), 7u);
    EXPECT_EQ(manager->GetSurfaceWidth(6), 5);

    // Deleting: twice gives true then false; ids are not reused.
    EXPECT_TRUE(manager->DeleteSurface(2));
    EXPECT_FALSE(manager->DeleteSurface(2));
    EXPECT_FALSE(manager->DeleteSurface(1234));
    EXPECT_EQ(manager->CreateSurface(4, 4, 0), 8u);

    manager.reset();
    EXPECT_EQ(VCDrawManager::gInstance, nullptr);
}

TEST_F(SurfaceTest, UnknownIdsAnswerFalseOrZeroAndCreateNothing)
{
    const VCSurfaceId unknown = 77;
    VCViewport view;
    EXPECT_FALSE(manager->LockViewport(unknown, view, kVCLockRead | kVCLockWrite));
    EXPECT_FALSE(manager->ReleaseSurface(unknown));
    // No lock succeeded, so the id is put into the view by hand; it is what ReleaseViewport has to
    // reject.
    view.surfaceId = unknown;
    EXPECT_FALSE(manager->ReleaseViewport(view));
    EXPECT_EQ(manager->GetSurfaceWidth(unknown), 0);
    EXPECT_EQ(manager->GetSurfaceHeight(unknown), 0);
    EXPECT_EQ(manager->GetColorKey(unknown), 0);
    EXPECT_FALSE(manager->SetColorKey(unknown, 1));
    EXPECT_EQ(manager->FindSurface(unknown), nullptr);

    // Deleting the screen record warns and deletes it; afterwards 0 names nothing for a
    // delete, while every other operation still takes 0 as the back buffer.
    EXPECT_TRUE(manager->DeleteSurface(0));
    EXPECT_FALSE(manager->DeleteSurface(0));
    // With record 0 deleted the width still comes back as 64, because id 0 now resolves to the
    // back buffer, surface 1. The lock below shows the same redirection by returning a view whose
    // surfaceId is 1.
    EXPECT_EQ(manager->GetSurfaceWidth(0), 64);
    EXPECT_TRUE(manager->LockViewport(0, view, 0));
    EXPECT_EQ(view.surfaceId, 1u);
}

TEST_F(SurfaceTest, ColorKeysOfTheScreenRecordAndOfSurfaces)
{
    const VCSurfaceId id = manager->CreateSurface(8, 8, 0);
    EXPECT_EQ(manager->GetColorKey(id), 0x07C0);
    // Setting a key through id 0 lands on surface 1, while reading through id 0 still answers from
    // the screen's own record. That is why 0 keeps the default 0x07C0 and 1 shows 0x001F.
    EXPECT_TRUE(manager->SetColorKey(0, 0x001F));
    EXPECT_EQ(manager->GetColorKey(0), 0x07C0);
    EXPECT_EQ(manager->GetColorKey(1), 0x001F);
    EXPECT_TRUE(manager->SetColorKey(id, 0x1234));

    VCViewport view;
    ASSERT_TRUE(manager->LockViewport(id, view, 0));
    EXPECT_EQ(view.colorKey, 0x1234);
    EXPECT_EQ(view.surfaceId, id);
    EXPECT_EQ(view.width, 8);
    // The pitch counts bytes, not pixels: 8 pixels of 2 bytes make 16.
    EXPECT_EQ(view.pitch, 16u);
    EXPECT_EQ(view.bitsPerPixel, 16);
    // A lock with neither the read nor the write flag fills in the description and marks the
    // surface locked, but hands out no pixels.
    EXPECT_EQ(view.pixels, nullptr);
    EXPECT_EQ(view.locked, 1);
    EXPECT_EQ(manager->FindSurface(id)->locked, 1);
    EXPECT_TRUE(manager->ReleaseViewport(view));
    EXPECT_EQ(view.locked, 0);
    EXPECT_EQ(manager->FindSurface(id)->locked, 0);
}

TEST_F(SurfaceTest, LocksMovePixelsOnlyWhenTheOtherSideIsNeeded)
{
    const VCDrawCounters& counts = manager->GetCounters();
    const VCSurfaceId a = manager->CreateSurface(16, 8, 0);
    const VCSurfaceId b = manager->CreateSurface(16, 8, 0);

    // A new surface reads as black, without a read-back and without allocating before.
    EXPECT_TRUE(manager->FindSurface(a)->pixels.empty());
    for (std::uint16_t p : Read(a)) ASSERT_EQ(p, 0);
    EXPECT_EQ(counts.readBacks, 0u);

    // CPU writes stay in the store until the texture is needed, then go up once.
    Write(a, [](int x, int y) { return static_cast<std::uint16_t>(x == 3 && y == 2 ? kRed : 0); });
    EXPECT_EQ(counts.uploads, 0u);
    // The first blit needs the texture of a and uploads it; the second finds it current, so the
    // count stays at 1.
    ASSERT_TRUE(manager->Blit(a, nullptr, b, nullptr, 0));
    EXPECT_EQ(counts.uploads, 1u);
    ASSERT_TRUE(manager->Blit(a, nullptr, b, nullptr, 0));
    EXPECT_EQ(counts.uploads, 1u);

    // A blit between GPU-current surfaces reads nothing back.
    EXPECT_EQ(counts.readBacks, 0u);
    const std::vector<std::uint16_t> copied = Read(b);
    EXPECT_EQ(copied[2 * 16 + 3], kRed);
    EXPECT_EQ(counts.readBacks, 1u);
    // The first read brought the store of b up to date, so this one is served from it.
    Read(b);
    EXPECT_EQ(counts.readBacks, 1u);

    // A GPU fill shows in the store at the next reading lock.
    ASSERT_TRUE(manager->Fill(b, nullptr, kGreen, 0));
    VCViewport view;
    ASSERT_TRUE(manager->LockViewport(b, view, 0));
    EXPECT_EQ(view.pixels, nullptr);
    manager->ReleaseViewport(view);
    // Asking for write without read skips the read-back, so the pixels are those of the last
    // Read(b): black at 0 and red at 35, with no green.
    ASSERT_TRUE(manager->LockViewport(b, view, kVCLockWrite));
    EXPECT_EQ(counts.readBacks, 1u); // neither lock read anything back
    EXPECT_EQ(view.pixels[0], 0);    // the store is stale: it lacks the fill
    EXPECT_EQ(view.pixels[2 * 16 + 3], kRed);
    manager->ReleaseViewport(view);

    const VCSurfaceId c = manager->CreateSurface(16, 8, 0);
    ASSERT_TRUE(manager->Fill(c, nullptr, kBlue, 0));
    for (std::uint16_t p : Read(c)) ASSERT_EQ(p, kBlue);
    // One read-back belongs to b and one to c; the two locks on b in between added none.
    EXPECT_EQ(counts.readBacks, 2u);
}

TEST_F(SurfaceTest, WritingWithoutReadingOverwritesNewerGpuDrawing)
{
    const VCSurfaceId id = manager->CreateSurface(8, 4, 0);
    Write(id, [](int, int) { return kRed; });
    ASSERT_TRUE(manager->Fill(id, nullptr, kGreen, 0)); // uploads red, then draws green
    VCViewport view;
    ASSERT_TRUE(manager->LockViewport(id, view, kVCLockWrite));
    EXPECT_EQ(view.pixels[0], kRed); // stale store, as designed
    view.pixels[1] = kBlue;
    manager->ReleaseViewport(view);
    // After the write lock the store counts as the newer side as a whole, not just the pixel that
    // was written. Pixel 0 is therefore red again and the green fill is lost; a caller who wants
    // to keep GPU drawing must also lock for reading.
    const std::vector<std::uint16_t> after = Read(id);
    EXPECT_EQ(after[0], kRed);
    EXPECT_EQ(after[1], kBlue);
}

TEST_F(SurfaceTest, OddWidthSurfaceRoundTripsExactly)
{
    // A row of 33 pixels takes 66 bytes, which is not a multiple of 4, the row alignment GL
    // assumes by default. A transfer that padded rows to 68 bytes would shift the rows after the
    // first.
    const VCSurfaceId a = manager->CreateSurface(33, 7, 0);
    const VCSurfaceId b = manager->CreateSurface(33, 7, 0);
    auto pattern = [](int x, int y) {
        // The cast wraps at 16 bits, for example 2 * 40503 + 7 = 81013 becomes 15477. Neighbours
        // in a row differ by 2113 modulo 65536, so a shift by one pixel cannot go unnoticed.
        return static_cast<std::uint16_t>(x * 2113 + y * 40503 + 7);
    };
    Write(a, pattern);
    ASSERT_TRUE(manager->Blit(a, nullptr, b, nullptr, 0)); // up to the GPU, copied there
    const std::vector<std::uint16_t> back = Read(b);       // and down again
    ASSERT_EQ(back.size(), 33u * 7u);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 33; ++x) ASSERT_EQ(back[y * 33 + x], pattern(x, y)) << x << "," << y;
}

TEST_F(SurfaceTest, RecreatedSurfacesOfOtherSizesAreFilledWhole)
{
    struct Size {
        std::uint16_t w, h;
    };
    const Size sizes[] = {{16, 16}, {40, 10}, {7, 33}, {64, 48}, {3, 3}, {50, 2}, {1, 1}, {33, 7}};
    std::uint16_t color = 0x1111;
    for (int round = 0; round < 3; ++round)
        for (const Size& s : sizes) {
            const VCSurfaceId id = manager->CreateSurface(s.w, s.h, 0);
            ASSERT_TRUE(manager->Fill(id, nullptr, color, 0));
            // Deleting the bound surface must force the next bind, whatever name GL reuses.
            ASSERT_TRUE(manager->DeleteSurface(id));
            EXPECT_TRUE(gForceFramebufferBind);
            // Width and height are swapped, so 40 x 10 is followed by 10 x 40. State left over
            // from the deleted surface would leave part of the new one unfilled.
            const VCSurfaceId next = manager->CreateSurface(s.h, s.w, 0);
            ASSERT_TRUE(manager->Fill(next, nullptr, color, 0));
            const std::vector<std::uint16_t> pixels = Read(next);
            for (std::size_t i = 0; i < pixels.size(); ++i)
                ASSERT_EQ(pixels[i], color) << s.h << "x" << s.w << " pixel " << i;
            ASSERT_TRUE(manager->DeleteSurface(next));
            // The step adds 1 to red, 2 to green and 1 to blue. Over the 24 passes the value
            // climbs from 0x1111 without wrapping, so pixels left from an earlier pass cannot
            // match the current colour.
            color = static_cast<std::uint16_t>(color + 0x0841);
        }
}

TEST_F(SurfaceTest, TargetBindsAreCountedOnlyWhenTheTargetChanges)
{
    const VCDrawCounters& counts = manager->GetCounters();
    const VCSurfaceId a = manager->CreateSurface(8, 8, 0);
    const VCSurfaceId b = manager->CreateSurface(8, 8, 0);
    // Taken after both surfaces exist, so binds made while creating them do not count.
    const std::uint64_t before = counts.targetBinds;
    manager->Fill(a, nullptr, kRed, 0);
    manager->Fill(a, nullptr, kGreen, 0);
    EXPECT_EQ(counts.targetBinds, before + 1);
    manager->Fill(b, nullptr, kRed, 0);
    manager->Fill(a, nullptr, kRed, 0);
    // The second fill of a reused the bound target; going to b and back to a costs two more binds,
    // 1 + 2 = 3.
    EXPECT_EQ(counts.targetBinds, before + 3);
}

TEST_F(SurfaceTest, ResizeBackBufferReplacesSurfaceOneOnlyOnAChange)
{
    ASSERT_TRUE(manager->Fill(1, nullptr, kRed, 0));
    // False means the size is already 64 x 48; the surface must then keep its contents, here the
    // red fill.
    EXPECT_FALSE(manager->ResizeBackBuffer(64, 48));
    EXPECT_EQ(Read(1)[0], kRed);

    EXPECT_TRUE(manager->ResizeBackBuffer(32, 16));
    EXPECT_EQ(manager->GetSurfaceWidth(1), 32);
    EXPECT_EQ(manager->GetSurfaceHeight(1), 16);
    EXPECT_EQ(manager->GetScreenWidth(), 32);
    // The replacement is a new surface, so the red fill is gone and it reads as black.
    for (std::uint16_t p : Read(1)) ASSERT_EQ(p, 0);
}

TEST_F(SurfaceTest, BlankFlagBlacksOutTheViewSurfaceOnEachSwitchOn)
{
    ASSERT_TRUE(manager->CreateViewSurface(VCGeoBoundingBox2D(0, 0, 64, 48)));
    const VCSurfaceId view = manager->GetViewSurfaceId();
    manager->Fill(view, nullptr, kWhite, 0);
    EXPECT_TRUE(manager->SetBlankFlag(true));
    EXPECT_TRUE(manager->GetBlankFlag());
    for (std::uint16_t p : Read(view)) ASSERT_EQ(p, 0);

    // White again, so that a fill by the next call would be visible.
    manager->Fill(view, nullptr, kWhite, 0);
    EXPECT_TRUE(manager->SetBlankFlag(true)); // already on: no fill
    EXPECT_EQ(Read(view)[5], kWhite);
    EXPECT_TRUE(manager->SetBlankFlag(false));
    // Pixel 5 was still white before this pair of calls, so the black read below can come only
    // from switching off and on again.
    EXPECT_TRUE(manager->SetBlankFlag(true));
    EXPECT_EQ(Read(view)[5], 0);
}

TEST_F(SurfaceTest, FlipUploadsTheBackBufferAndPresents)
{
    Write(1, [](int x, int) { return static_cast<std::uint16_t>(x < 32 ? kRed : kBlue); });
    // Sampled after the write, so the difference below belongs to Flip alone.
    const std::uint64_t uploads = manager->GetCounters().uploads;
    EXPECT_TRUE(manager->Flip());
    EXPECT_EQ(manager->GetCounters().uploads, uploads + 1);
    EXPECT_EQ(manager->FindSurface(1)->pixelsDirty, 0);
    // The first flip cleared pixelsDirty, so this one presents without another upload.
    EXPECT_TRUE(manager->Flip());
    EXPECT_EQ(manager->GetCounters().uploads, uploads + 1);
}

TEST_F(SurfaceTest, ViewportPixelAddressing)
{
    const VCSurfaceId id = manager->CreateSurface(10, 4, 0);
    Write(id, [](int x, int y) { return static_cast<std::uint16_t>(y * 100 + x); });
    VCViewport view;
    ASSERT_TRUE(manager->LockViewport(id, view, kVCLockRead));
    EXPECT_EQ(view.GetPixel(7, 3), 307);
    // Coordinates are cut down to whole pixels, not rounded: rounding (7.9, 3.99) would give row
    // 4, past the last row of this 10 x 4 surface.
    EXPECT_EQ(*view.PixelAt(VCGeoPoint2D(7.9f, 3.99f)), 307);
    EXPECT_EQ(*view.PixelAt(VCGeoPoint2D(0.0f, 0.0f)), 0);
    // Row 1, column 2 is 1 * 10 + 2 = 12 pixels from the start, although the pitch is held in
    // bytes.
    EXPECT_EQ(view.PixelAt(VCGeoPoint2D(2.5f, 1.0f)), view.pixels + 12);
    manager->ReleaseViewport(view);
}

} // namespace
