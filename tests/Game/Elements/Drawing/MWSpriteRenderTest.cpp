// Sprite rendering on the shared GL window: frames decoded into an element surface with each
// colour treatment, level masks from the grid, outlines painted from the edge table, pixel hit
// tests, and the element's tinted blit at the frame holder's 40 %.
#include "Elements/MWSprite.h"
#include "Elements/MWSpriteRenderRequest.h"
#include "World/MWFastFindGrid.h"
#include "World/MWMask.h"
#include "support/DrawTestSupport.h"
#include "support/Elements/MemoryViewportSupport.h"
#include "support/Elements/SpriteDrawSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using frametest::kKey;
constexpr uint16_t P = 0x001F, T = 0x8410, O = 0x0F0F, kGreen = 0x07E0;

class SpriteRenderTest : public DrawManagerTest {
protected:
    void SetUp() override
    {
        DrawManagerTest::SetUp();
        sprite.drawManager = manager.get();
        // 6 x 4: a placeholder, the tint colour and a hole inside.
        first = frametest::AddPicture(holder, 6, 4,
                                      {kKey, 1,    2,    3,    kKey, kKey, //
                                       P,    4,    kKey, T,    7,    kKey, //
                                       kKey, kKey, kKey, kKey, kKey, kKey, 8, 9, 10, 11, 12, 13});
        second = frametest::AddPicture(holder, 6, 4, std::vector<uint16_t>(24, 0x2222));
        frametest::ShowPictures(sprite, holder, {first, second}, {0, 0}, {10, 20});
        surface = manager->CreateSurface(6, 4, 0);
    }

    // The element surface's pixels after a render with these flags.
    std::vector<uint16_t> Render(int32_t flags)
    {
        MWSpriteRenderRequest request;
        request.surface = static_cast<int32_t>(surface);
        request.flags = flags;
        request.silhouetteColour = O;
        EXPECT_TRUE(sprite.RenderFrame(request));
        return Read(surface);
    }

    MWFrameHolder holder;
    MWSprite sprite;
    uint32_t first = 0, second = 0;
    VCSurfaceId surface = 0;
};

TEST_F(SpriteRenderTest, RenderTreatments)
{
    const std::vector<uint16_t> plain = {kKey, 1,    2, 3,    kKey, kKey, P,    4,
                                         kKey, T,    7, kKey, kKey, kKey, kKey, kKey,
                                         kKey, kKey, 8, 9,    10,   11,   12,   13};
    const struct {
        const char* name;
        int32_t flags;
        std::vector<uint16_t> want;
    } cases[] = {
        {"as they are", 0, plain},
        {"placeholders black",
         MWSpriteRenderRequest::kDarkPlaceholders,
         {kKey, 1,    2,    3,    kKey, kKey, 0, 4, kKey, T,  7,  kKey,
          kKey, kKey, kKey, kKey, kKey, kKey, 8, 9, 10,   11, 12, 13}},
        {"silhouette",
         MWSpriteRenderRequest::kSilhouette,
         {kKey, O,    O,    O,    kKey, kKey, P, O, kKey, O, O, kKey,
          kKey, kKey, kKey, kKey, kKey, kKey, O, O, O,    O, O, O}},
        {"next frame", MWSpriteRenderRequest::kNextFrame, std::vector<uint16_t>(24, 0x2222)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sprite.rendered = 0;
        sprite.masked = 1;
        EXPECT_EQ(Render(c.flags), c.want);
        EXPECT_EQ(sprite.rendered, 1);
        EXPECT_EQ(sprite.masked, 0);
        EXPECT_EQ(sprite.frameWidth, 6);
    }

    // The edge table is built once per picture.
    Render(MWSpriteRenderRequest::kBuildOutline);
    EXPECT_EQ(sprite.outlinedPicture, static_cast<int32_t>(first));
    ASSERT_NE(sprite.outlineRuns, nullptr);
    EXPECT_EQ(sprite.outlineRuns[2], 2); // line 0: a run from 1 to 3
    sprite.outlineRuns[2] = 99;
    Render(MWSpriteRenderRequest::kBuildOutline);
    EXPECT_EQ(sprite.outlineRuns[2], 99);

    // A surface that does not lock leaves the sprite as it was.
    sprite.rendered = 0;
    MWSpriteRenderRequest request;
    request.surface = 999;
    EXPECT_FALSE(sprite.RenderFrame(request));
    EXPECT_EQ(sprite.rendered, 0);
}

TEST_F(SpriteRenderTest, GridMasksCutThePicture)
{
    MWFastFindGrid grid;
    ASSERT_TRUE(grid.SetSize(4, 4));
    ASSERT_TRUE(grid.SetLayerCount(1));
    // Hides the picture's left half where the foot lies behind its profile.
    auto* mask = new MWMask();
    mask->flags = MWMask::kFlagFootProfile;
    mask->footProfile.AddPoint({0, 100});
    mask->footProfile.AddPoint({200, 100});
    mask->box = VCGeoBoundingBox2D(10, 20, 18, 24);
    const uint8_t rows[] = {2, 1, 0xE0, 2, 1, 0xE0, 2, 1, 0xE0, 2, 1, 0xE0};
    mask->dataSize = sizeof rows;
    mask->data = std::make_unique<uint8_t[]>(sizeof rows);
    std::copy(std::begin(rows), std::end(rows), mask->data.get());
    ASSERT_TRUE(grid.RegisterMask(mask, 0, true));
    ASSERT_TRUE(grid.CompactTables());
    sprite.grid = &grid;
    sprite.layer = 0;

    MWSpriteRenderRequest request;
    request.surface = static_cast<int32_t>(surface);
    request.applyMasks = 1;
    request.eraseMasked = 1;
    const struct {
        const char* name;
        VCGeoPoint2D foot;
        int32_t source;
        bool masked;
    } cases[] = {
        {"foot behind the profile", {12, 40}, MWSpriteRenderRequest::kMasksAroundFoot, true},
        {"foot in front", {12, 140}, MWSpriteRenderRequest::kMasksAroundFoot, false},
        {"from the world point: no point profile",
         {12, 40},
         MWSpriteRenderRequest::kMasksFromWorldPoint,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sprite.groundPoint = c.foot;
        sprite.worldPoint = MWVector3D(c.foot.x, c.foot.y, 0);
        request.maskSource = c.source;
        ASSERT_TRUE(sprite.RenderFrame(request));
        EXPECT_EQ(sprite.masked, c.masked ? 1 : 0);
        const std::vector<uint16_t> out = Read(surface);
        // Columns 0 to 2 of every line are erased when masked.
        EXPECT_EQ(out[1], c.masked ? kKey : 1);
        EXPECT_EQ(out[7], c.masked ? kKey : 4);
        EXPECT_EQ(out[3], 3);
        EXPECT_EQ(out[19], c.masked ? kKey : 9);
        EXPECT_EQ(out[21], 11);
    }

    // The hit test decodes a masked picture again: an erased pixel still hits.
    sprite.groundPoint = {12, 40};
    request.maskSource = MWSpriteRenderRequest::kMasksAroundFoot;
    ASSERT_TRUE(sprite.RenderFrame(request));
    EXPECT_TRUE(sprite.IsOpaqueAt({11, 20}, surface));
}

TEST_F(SpriteRenderTest, HitTests)
{
    Render(0);
    const struct {
        VCGeoPoint2D point;
        bool hit;
    } cases[] = {
        {{11, 20}, true},       // pixel 1
        {{10, 20}, false},      // key
        {{10.5f, 21}, false},   // placeholder
        {{13.9f, 21.5f}, true}, // the tint colour is a colour
        {{12, 21}, false},      // the hole
        {{15, 23}, true},       // the last pixel
        {{16, 23}, false},      // outside
        {{9.5f, 20}, false},    {{12, 24}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sprite.IsOpaqueAt(c.point, surface), c.hit) << c.point.x << "," << c.point.y;
    // A surface smaller than the picture answers false past its edge.
    const VCSurfaceId small = MakeFilled(4, 4, 1);
    EXPECT_TRUE(sprite.IsOpaqueAt({13, 23}, small));
    EXPECT_FALSE(sprite.IsOpaqueAt({15, 23}, small));
    EXPECT_FALSE(sprite.IsOpaqueAt({11, 20}, 999));
}

TEST_F(SpriteRenderTest, AnUnchangedPictureIsKeptAndAnyChangeDrawsItAfresh)
{
    const std::vector<uint16_t> plain = Render(0);
    const std::uint64_t stamp = manager->GetChangeStamp(surface);
    const int32_t uses = holder.hits + holder.misses;
    EXPECT_EQ(Render(0), plain);
    // Not decoded again (the surface was not written), yet counted as a use of the picture.
    EXPECT_EQ(manager->GetChangeStamp(surface), stamp);
    EXPECT_EQ(holder.hits + holder.misses, uses + 1);

    const VCSurfaceId other = MakeFilled(6, 4, 0x1234);
    const struct {
        const char* name;
        std::function<void()> change;
        int32_t flags;
        uint16_t silhouette;
        uint16_t firstPixels[2]; // pixels 1 and 6 after the render
    } cases[] = {
        {"written through a lock",
         [&] { Write(surface, [](int, int) { return 0x1234; }); },
         0,
         O,
         {1, P}},
        {"filled on the GPU", [&] { manager->Fill(surface, nullptr, 0x1234, 0); }, 0, O, {1, P}},
        {"blitted over", [&] { manager->Blit(other, nullptr, surface, nullptr, 0); }, 0, O, {1, P}},
        {"another treatment", [] {}, MWSpriteRenderRequest::kDarkPlaceholders, O, {1, 0}},
        {"a silhouette", [] {}, MWSpriteRenderRequest::kSilhouette, O, {O, P}},
        {"another silhouette colour",
         [] {},
         MWSpriteRenderRequest::kSilhouette,
         kGreen,
         {kGreen, P}},
        {"the next frame", [] {}, MWSpriteRenderRequest::kNextFrame, O, {0x2222, 0x2222}},
        {"back to the first", [] {}, 0, O, {1, P}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        MWSpriteRenderRequest request;
        request.surface = static_cast<int32_t>(surface);
        request.flags = c.flags;
        request.silhouetteColour = c.silhouette;
        ASSERT_TRUE(sprite.RenderFrame(request));
        const std::vector<uint16_t> out = Read(surface);
        EXPECT_EQ(out[1], c.firstPixels[0]);
        EXPECT_EQ(out[6], c.firstPixels[1]);
    }
}

class SpriteOutlineTest : public SpriteRenderTest {
protected:
    void SetUp() override
    {
        SpriteRenderTest::SetUp();
        // 8 x 4: runs 1-3 (near the left edge), 2-5, 4-6 (near the right edge), 5 to the end.
        const uint16_t X = 0x3333;
        const uint32_t figure = frametest::AddPicture(
            holder, 8, 4, {kKey, X,    X,    X,    kKey, kKey, kKey, kKey, kKey, kKey, X,
                           X,    X,    X,    kKey, kKey, kKey, kKey, kKey, kKey, X,    X,
                           X,    kKey, kKey, kKey, kKey, kKey, kKey, X,    X,    X});
        frametest::ShowPictures(sprite, holder, {figure}, {0, 0}, {0, 0});
        VCViewport view;
        const VCSurfaceId picture = manager->CreateSurface(8, 4, 0);
        ASSERT_TRUE(manager->LockViewport(picture, view, kVCLockWrite));
        holder.DrawFrame(view, figure);
        sprite.BuildOutlineRuns(view, 8, 4);
        manager->ReleaseViewport(view);
        target = MakeFilled(8, 4, kKey);
    }

    // The target as rows of '.' (key) and 'o' (outline colour).
    std::vector<std::string> Rows()
    {
        const std::vector<uint16_t> out = Read(target);
        std::vector<std::string> rows(4);
        for (size_t i = 0; i < out.size(); ++i) rows[i / 8] += out[i] == O ? 'o' : '.';
        return rows;
    }

    VCSurfaceId target = 0;
};

TEST_F(SpriteOutlineTest, PaintTable)
{
    const std::vector<std::string> full = {"o...oo..", "oo....oo", "..oo...o", "...oo..."};
    const struct {
        const char* name;
        uint16_t thickness;
        uint32_t flags;
        std::vector<std::string> want;
        VCGeoPoint2D offset;
    } cases[] = {
        {"thickness 1 paints nothing",
         1,
         0,
         {"........", "........", "........", "........"},
         {0, 0}},
        {"thickness 2", 2, 0, full, {0, 0}},
        // The first run starts at column 1, below the thickness: every edge moves right by 2.
        {"shifted right", 2, 1, {".oo...oo", "..oo....", "....oo..", ".....oo."}, {2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->Fill(target, nullptr, kKey, 0);
        VCGeoPoint2D offset(-1, -1);
        sprite.outlineValid = 1;
        sprite.PaintOutline(target, O, c.thickness, offset, c.flags);
        EXPECT_EQ(Rows(), c.want);
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(sprite.outlineValid, 0);
    }
}

TEST_F(SpriteOutlineTest, BandsAndClippedRectangles)
{
    VCGeoPoint2D offset;
    const uint8_t headAndLegs[] = {1, 0};
    sprite.PaintOutlineBands(target, O, 2, offset, 0, 2, headAndLegs);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"o...oo..", "oo....oo", "........", "........"}));

    // Three bands of four lines: one line each, the fourth belongs to the last band.
    manager->Fill(target, nullptr, kKey, 0);
    const uint8_t lastBand[] = {0, 0, 1};
    sprite.PaintOutlineBands(target, O, 2, offset, 0, 3, lastBand);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"........", "........", "..oo...o", "...oo..."}));

    // More bands than lines: each band is one line high.
    manager->Fill(target, nullptr, kKey, 0);
    const uint8_t many[] = {0, 1, 0, 0, 0, 0};
    sprite.PaintOutlineBands(target, O, 2, offset, 0, 6, many);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"........", "oo....oo", "........", "........"}));

    // Rectangle A holds the edges of columns 0 to 3 on lines 0 and 1; B those of line 3 from
    // column 5.
    manager->Fill(target, nullptr, kKey, 0);
    const VCGeoBoundingBox2D a(0, 0, 4, 2), b(5, 3, 8, 4);
    sprite.PaintOutlineClipped(target, O, 2, offset, 0, a, b, false);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"o...oo..", "oo......", "........", "........"}));
    sprite.PaintOutlineClipped(target, O, 2, offset, 0, a, b, true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"o...oo..", "oo......", "........", "...oo..."}));
}

TEST_F(SpriteRenderTest, TintedBlitAtTheHoldersPercentage)
{
    Render(0);
    VCGeoBoundingBox2D source, destination;
    ASSERT_TRUE(sprite.ComputeBlitRects({0, 0, 64, 48}, 1.0f, source, destination));
    const VCSurfaceId view = MakeFilled(64, 48, kGreen);
    ASSERT_EQ(holder.cacheSetting, 40);
    ASSERT_TRUE(manager->BlitBlended(surface, &source, view, &destination, T, holder.cacheSetting,
                                     kVCBlitColorKey));
    const std::vector<uint16_t> out = Read(view);
    const auto at = [&](int x, int y) { return out[size_t(y) * 64 + size_t(x)]; };
    // Pixels of the tint colour are mixed in at 40 % (102 of 256); the rest are copied.
    EXPECT_TRUE(Near565(at(13, 21), Mix565(T, kGreen, 102.0f / 256.0f)));
    EXPECT_EQ(at(11, 20), 1);
    EXPECT_EQ(at(10, 20), kGreen);
    EXPECT_EQ(at(15, 23), 13);
    EXPECT_EQ(at(16, 23), kGreen);
}

} // namespace
