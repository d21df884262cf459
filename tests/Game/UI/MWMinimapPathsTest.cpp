// The minimap's order of markers (objects over the posse over hostiles over horses over animals
// over the rest, then by depth, then by id) and the view rectangle it outlines on the open map:
// the camera's origin to the view's size at the zoom, short of the head-up display's strip.
#include "UI/MWMinimap.h"

#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "ResourceBuilder/ResourceFileWriter.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "World/MWEngine.h"
#include "support/ResourceGLFixture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t kMapColour = 0x1111;

// The key of the map order, as its bits are listed: (k & 3) = 1, (k & 0xF) = 0xF,
// (k & 0x1F) = 0x17 twice, k = 0x103, (k & 7) = 3, from high to low.
uint32_t ListedKey(uint32_t k)
{
    const uint32_t villain = (k & 0x1F) == 0x17 ? 1 : 0;
    return (((k & 3) == 1 ? 1u : 0u) << 5 | ((k & 0xF) == 0xF ? 1u : 0u) << 4 | villain << 3 |
            villain << 2 | (k == 0x103 ? 1u : 0u) << 1 | ((k & 7) == 3 ? 1u : 0u))
           << 11;
}

TEST(MinimapOrder, KindThenDepthThenId)
{
    // A civilian, an animal, a horse, a hostile, a player character, an object, a projectile
    // (an object too) and a mobile.
    const uint32_t kinds[] = {0x07, 0x13, 0x103, 0x17, 0x10F, 0x21, 0x05, 0x02};
    std::vector<std::unique_ptr<MWElementObject>> elements;
    for (uint32_t kind : kinds) {
        auto element = std::make_unique<MWElementObject>();
        element->kind = kind;
        element->sprite->depth = 5.0f;
        element->id = 100;
        elements.push_back(std::move(element));
    }
    for (const auto& a : elements)
        for (const auto& b : elements) {
            SCOPED_TRACE(testing::Message() << std::hex << a->kind << " against " << b->kind);
            EXPECT_EQ(MWMinimap::CompareMapOrder(a.get(), b.get()),
                      ListedKey(a->kind) < ListedKey(b->kind));
        }
    // The expected order of the kinds: the rest, animals, horses, hostiles, the posse, objects.
    std::vector<MWElement*> sorted;
    for (const auto& e : elements) sorted.push_back(e.get());
    std::reverse(sorted.begin(), sorted.end());
    std::stable_sort(sorted.begin(), sorted.end(), MWMinimap::CompareMapOrder);
    std::vector<uint32_t> order;
    for (const MWElement* e : sorted) order.push_back(e->kind);
    EXPECT_EQ(order, (std::vector<uint32_t>{0x02, 0x07, 0x13, 0x103, 0x17, 0x10F, 0x05, 0x21}));

    // Equal keys: the smaller depth, then the smaller id; never an element before itself.
    MWElementObject a, b;
    a.kind = b.kind = 0x17;
    const struct {
        float depthA, depthB;
        uint32_t idA, idB;
        bool aFirst, bFirst;
    } ties[] = {
        {1.0f, 2.0f, 9, 1, true, false},  {2.0f, 1.0f, 1, 9, false, true},
        {3.0f, 3.0f, 1, 9, true, false},  {3.0f, 3.0f, 9, 1, false, true},
        {3.0f, 3.0f, 4, 4, false, false},
    };
    for (const auto& t : ties) {
        SCOPED_TRACE(testing::Message()
                     << t.depthA << "/" << t.idA << " " << t.depthB << "/" << t.idB);
        a.sprite->depth = t.depthA;
        b.sprite->depth = t.depthB;
        a.id = t.idA;
        b.id = t.idB;
        EXPECT_EQ(MWMinimap::CompareMapOrder(&a, &b), t.aFirst);
        EXPECT_EQ(MWMinimap::CompareMapOrder(&b, &a), t.bFirst);
    }
    EXPECT_FALSE(MWMinimap::CompareMapOrder(&a, &a));
}

class MinimapViewTest : public ResourceGLFixture {
protected:
    void SetUp() override
    {
        ResourceGLFixture::SetUp();
        scratch = std::make_unique<ScratchDirectory>("work_");
        ResourceFileWriter writer;
        ASSERT_TRUE(writer.AddPictures(MWMinimap::kFrameResource,
                                       {ResourcePicture::Solid(40, 30, 0x2222),
                                        ResourcePicture::Solid(40, 30, 0x3333),
                                        ResourcePicture::Solid(200, 4, 0x4444)}));
        ASSERT_TRUE(writer.WriteFile("minimap.res"));
        ASSERT_TRUE(resources->LoadResourceFile("minimap.res"));
        sound = std::make_unique<MWSound>();
        engine = std::make_unique<MWEngine>(draw.get(), sound.get());
        engine->viewSize = VCGeoVector2D(1024, 768);
        // A small level, so that the head-up display's 58 units are many pixels on the map.
        engine->levelSize = VCGeoVector2D(400, 300);
        engine->minimapSurface = draw->CreateSurface(200, 150, 0);
        draw->Fill(engine->minimapSurface, nullptr, kMapColour, 0);
        minimap = std::make_unique<MWMinimap>();
        const VCGeoPoint2D corner(640 - 67, 480 - 82);
        ASSERT_TRUE(
            minimap->CreateEx(u"Minimap", VCGeoBoundingBox2D(corner, corner), 0, resources.get()));
        minimap->SetDrawTarget(kVCScreenSurfaceId);
        minimap->expanded = 1;
        minimap->animation = 0.0f;
    }
    void TearDown() override
    {
        minimap.reset();
        engine.reset();
        sound.reset();
        ResourceGLFixture::TearDown();
        scratch.reset();
    }
    uint16_t Pixel(float x, float y)
    {
        VCViewport view;
        EXPECT_TRUE(draw->LockViewport(kVCScreenSurfaceId, view, kVCLockRead));
        const uint16_t pixel = view.GetPixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
        draw->ReleaseViewport(view);
        return pixel;
    }
    // A line drawn on whole coordinates lands on either neighbouring row or column.
    bool BlackNear(float x, float y, bool vertical)
    {
        for (float d : {-1.0f, 0.0f})
            if (Pixel(vertical ? x + d : x, vertical ? y : y + d) == 0) return true;
        return false;
    }

    std::unique_ptr<ScratchDirectory> scratch;
    std::unique_ptr<MWSound> sound;
    std::unique_ptr<MWEngine> engine;
    std::unique_ptr<MWMinimap> minimap;
};

TEST_F(MinimapViewTest, TheViewRectangleSpansTheZoomedViewAboveTheStrip)
{
    const struct {
        float zoom;
        VCGeoPoint2D origin;
    } cases[] = {{4.0f, {50, 40}}, {8.0f, {200, 120}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        engine->zoom = c.zoom;
        engine->cameraPosition = c.origin;
        draw->Fill(kVCScreenSurfaceId, nullptr, 0xFFFF, 0);
        minimap->Draw();
        const VCGeoPoint2D a = minimap->MapToMinimap(c.origin);
        const float right = c.origin.x + 1024 / c.zoom;
        const VCGeoPoint2D b =
            minimap->MapToMinimap(VCGeoPoint2D(right, c.origin.y + 768 / c.zoom - 58));
        const VCGeoPoint2D full =
            minimap->MapToMinimap(VCGeoPoint2D(right, c.origin.y + 768 / c.zoom));
        ASSERT_GT(full.y - b.y, 4.0f) << "the strip's 58 units show";
        const float x0 = std::floor(a.x), y0 = std::floor(a.y);
        const float x1 = std::floor(b.x), y1 = std::floor(b.y);
        const float midX = std::floor((x0 + x1) / 2), midY = std::floor((y0 + y1) / 2);
        EXPECT_TRUE(BlackNear(midX, y0, false)) << "top";
        EXPECT_TRUE(BlackNear(midX, y1, false)) << "bottom";
        EXPECT_TRUE(BlackNear(x0, midY, true)) << "left";
        EXPECT_TRUE(BlackNear(x1, midY, true)) << "right";
        // Inside it and below its bottom edge, down to the full view's, the map shows.
        EXPECT_EQ(Pixel(midX, midY), kMapColour);
        EXPECT_EQ(Pixel(midX, std::floor(full.y)), kMapColour);
        EXPECT_EQ(Pixel(midX, y1 + 2), kMapColour);
    }
}

} // namespace
