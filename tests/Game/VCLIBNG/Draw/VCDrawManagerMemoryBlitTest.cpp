// Blits into a surface with a pixel store are drawn in memory; the same draw sequence onto a
// twin without one goes to the GPU. Both must end pixel for pixel alike, with GPU drawing,
// read-backs and uploads of parts mixed in between.
#include "support/DrawTestSupport.h"

#include <functional>

namespace {

constexpr std::uint16_t kBlue = 0x001F, kRed = 0xF800, kGrey = 0x8410, kKey = 0x07C0;

using MemoryBlitTest = DrawManagerTest;

std::uint16_t Pattern(int x, int y) { return static_cast<std::uint16_t>(x * 1237 + y * 31337 + 1); }

// A sprite-like picture: a pattern with runs of the key colour and pixels of the tint.
std::uint16_t Sprite(int x, int y)
{
    if ((x + 2 * y) % 7 < 3) return kKey;
    return (x * y) % 5 == 0 ? kBlue : Pattern(y, x);
}

TEST_F(MemoryBlitTest, StoredSurfacesEndAsTheGpuDrawsThem)
{
    const VCSurfaceId view = manager->CreateSurface(64, 48, 0);
    const VCSurfaceId sprite = manager->CreateSurface(40, 30, 0);
    const VCSurfaceId tile = manager->CreateSurface(16, 16, 0);
    Write(view, Pattern);
    Write(sprite, Sprite);
    Write(tile, [](int x, int y) { return Pattern(y, x); });

    // Twins: `gpu` never has a store, `memory` gets one from the start.
    const VCSurfaceId gpu = MakeFilled(64, 48, kGrey);
    const VCSurfaceId memory = MakeFilled(64, 48, kGrey);
    ASSERT_TRUE(manager->MakePixelStore(memory));

    using Box = VCGeoBoundingBox2D;
    struct Step {
        const char* name;
        bool inMemory; // drawn in memory on the twin with a store
        std::function<bool(VCSurfaceId)> draw;
    };
    const Step steps[] = {
        {"whole view", true,
         [&](VCSurfaceId t) { return manager->Blit(view, nullptr, t, nullptr, 0); }},
        {"keyed sprite inside", true,
         [&](VCSurfaceId t) {
             const Box from(2, 3, 32, 27), to(10, 12, 40, 36);
             return manager->Blit(sprite, &from, t, &to, kVCBlitColorKey);
         }},
        {"keyed sprite over the top left", true,
         [&](VCSurfaceId t) {
             const Box from(0, 0, 40, 30), to(-13, -7, 27, 23);
             return manager->Blit(sprite, &from, t, &to, kVCBlitColorKey);
         }},
        {"tinted sprite blended", false,
         [&](VCSurfaceId t) {
             const Box from(0, 0, 40, 30), to(20, 10, 60, 40);
             return manager->BlitBlended(sprite, &from, t, &to, kBlue, 50, kVCBlitColorKey);
         }},
        {"keyed sprite over the blend and the bottom right", true,
         [&](VCSurfaceId t) {
             const Box from(0, 0, 40, 30), to(35, 30, 75, 60);
             return manager->Blit(sprite, &from, t, &to, kVCBlitColorKey);
         }},
        {"fill", false,
         [&](VCSurfaceId t) {
             const Box rect(5, 40, 30, 46);
             return manager->Fill(t, &rect, kRed, 0);
         }},
        {"line", false,
         [&](VCSurfaceId t) {
             return manager->DrawLine(t, VCGeoPoint2D(1, 1), VCGeoPoint2D(50, 44), kBlue);
         }},
        {"opaque tile at half opacity", false,
         [&](VCSurfaceId t) {
             const Box to(40, 2, 56, 18);
             return manager->BlitWithOpacity(tile, nullptr, t, &to, 50, 0);
         }},
        {"opaque tile over the line", true,
         [&](VCSurfaceId t) {
             const Box to(20, 20, 36, 36);
             return manager->Blit(tile, nullptr, t, &to, 0);
         }},
        {"tile doubled", false,
         [&](VCSurfaceId t) {
             const Box from(0, 0, 8, 8), to(0, 30, 16, 46);
             return manager->Blit(tile, &from, t, &to, 0);
         }},
        {"sprite after a fill into it", true,
         [&](VCSurfaceId t) {
             const Box red(0, 0, 10, 30);
             manager->Fill(sprite, &red, kRed, 0);
             const Box from(0, 0, 20, 20), to(44, 0, 64, 20);
             return manager->Blit(sprite, &from, t, &to, kVCBlitColorKey);
         }},
        // Nothing to draw: answered at once, neither drawn nor counted.
        {"keyed sprite wholly outside", false,
         [&](VCSurfaceId t) {
             const Box from(0, 0, 10, 10), to(70, 0, 80, 10);
             return manager->Blit(sprite, &from, t, &to, kVCBlitColorKey);
         }},
    };
    // Neither twin is read before the end: a read would bring the memory twin's store up to
    // date (hiding the read-backs between steps) and give the GPU twin a store.
    const VCDrawCounters& counts = manager->GetCounters();
    for (const Step& step : steps) {
        const std::uint64_t before = counts.memoryBlits;
        ASSERT_TRUE(step.draw(gpu)) << step.name;
        EXPECT_EQ(counts.memoryBlits, before) << step.name;
        ASSERT_TRUE(step.draw(memory)) << step.name;
        EXPECT_EQ(counts.memoryBlits - before, step.inMemory ? 1u : 0u) << step.name;
    }
    EXPECT_FALSE(manager->FindSurface(gpu)->HoldsPixels());
    const std::vector<std::uint16_t> want = Read(gpu), got = Read(memory);
    int differing = 0;
    for (int i = 0; i < 64 * 48; ++i)
        if (got[i] != want[i] && ++differing <= 5)
            ADD_FAILURE() << "at " << i % 64 << "," << i / 64 << ": " << got[i] << " vs "
                          << want[i];
    EXPECT_EQ(differing, 0);
}

TEST_F(MemoryBlitTest, AMemoryBlitUploadsNothingAndTheNextGpuDrawTakesTheStoreUp)
{
    const VCSurfaceId sprite = manager->CreateSurface(16, 16, 0);
    Write(sprite, Sprite);
    const VCDrawCounters& counts = manager->GetCounters();
    const std::uint64_t uploads = counts.uploads;
    const VCGeoBoundingBox2D to(4, 4, 20, 20);
    ASSERT_TRUE(manager->Blit(sprite, nullptr, 1, &to, kVCBlitColorKey));
    EXPECT_EQ(counts.uploads, uploads);
    EXPECT_EQ(counts.memoryBlits, 1u);
    EXPECT_EQ(manager->FindSurface(1)->pixelsDirty, 1);

    // A GPU fill beside it takes the changed part of the back buffer up first.
    const VCGeoBoundingBox2D beside(30, 4, 40, 20);
    ASSERT_TRUE(manager->Fill(1, &beside, kRed, 0));
    EXPECT_EQ(counts.uploads, uploads + 1);
    const std::vector<std::uint16_t> out = Read(1);
    EXPECT_EQ(out[4 * 64 + 30], kRed);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(out[(y + 4) * 64 + x + 4], Sprite(x, y) == kKey ? 0 : Sprite(x, y))
                << x << "," << y;
}

} // namespace
