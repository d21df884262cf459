// The picture renderers on real surfaces: sizing from the first picture, looks by state, the
// pixel hit test with its fall-back and colour key, fades step by step and a cross-fade read
// back within one step a channel.
#include "VCLIBNG/UI/VCUIRenderer.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/UI/VCUIRendererAlphaConstant.h"
#include "VCLIBNG/UI/VCUIRendererBitmap.h"
#include "VCLIBNG/UI/VCUIRendererShadow.h"
#include "support/DrawTestSupport.h"
#include "support/ReportCollector.h"
#include "support/UI/RendererGLFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const std::vector<uint16_t> kLookColours = {0x1111, 0x2222, 0x4444, 0x8888, 0xA0A0};

constexpr uint32_t kButton = 10;   // five looks of 20 x 10
constexpr uint32_t kRed4 = 11;     // four red looks
constexpr uint32_t kBlue4 = 12;    // four blue looks
constexpr uint32_t kCornered = 13; // looks 0 and 1 with a keyed top-left corner
constexpr uint32_t kSized = 14;    // 20 x 10, 8 x 4, 30 x 30, 1 x 1

class RendererTest : public RendererGLFixture {
protected:
    void SetUp() override
    {
        RendererGLFixture::SetUp();
        ResourceFileWriter writer;
        writer.AddPictures(kButton, Looks(kLookColours, 20, 10));
        writer.AddPictures(kRed4, Looks({kRed, kRed, kRed, kRed}, 16, 8));
        writer.AddPictures(kBlue4, Looks({kBlue, kBlue, kBlue, kBlue}, 16, 8));
        std::vector<ResourcePicture> cornered = Looks({kWhite, kWhite}, 6, 6);
        for (ResourcePicture& look : cornered) look.pixels[0] = kKey;
        writer.AddPictures(kCornered, cornered);
        writer.AddPictures(
            kSized, {ResourcePicture::Solid(20, 10, kWhite), ResourcePicture::Solid(8, 4, kWhite),
                     ResourcePicture::Solid(30, 30, kWhite), ResourcePicture::Solid(1, 1, kWhite)});
        Load(writer);
    }

    template <typename R>
    void Prepare(R& renderer, uint32_t id, float x = 10.0f, float y = 20.0f)
    {
        renderer.resourceManager = resources.get();
        renderer.SetDrawTarget(target);
        renderer.SetBox(VCGeoBoundingBox2D(x, y, x, y + 0.0f));
        ASSERT_TRUE(renderer.SetResource(id));
    }
};

TEST_F(RendererTest, ZeroWidthBoxTakesTheFirstPictureSize)
{
    VCUIRendererBitmap renderer;
    renderer.resourceManager = resources.get();
    // No box yet: nothing to size.
    EXPECT_FALSE(renderer.SetResource(kButton));
    renderer.SetBox(VCGeoBoundingBox2D(5.0f, 6.0f, 5.0f, 6.0f));
    EXPECT_EQ(renderer.GetBox().max, VCGeoPoint2D(25.0f, 16.0f));
    // A box with a width keeps it.
    renderer.SetBox(VCGeoBoundingBox2D(0.0f, 0.0f, 3.0f, 3.0f));
    EXPECT_EQ(renderer.GetBox().max, VCGeoPoint2D(3.0f, 3.0f));

    // An unknown resource cannot size one and says so.
    VCUIRendererBitmap unknown;
    unknown.resourceManager = resources.get();
    unknown.SetBox(VCGeoBoundingBox2D(1.0f, 1.0f, 1.0f, 1.0f));
    ReportCollector reports;
    EXPECT_FALSE(unknown.SetResource(999));
    EXPECT_EQ(unknown.GetBox().max, VCGeoPoint2D(1.0f, 1.0f));
    EXPECT_EQ(reports.Count("Unable to retrieve the size of a resource"), 1);
}

TEST_F(RendererTest, BitmapDrawsTheLookOfEachStateAndRestoresOnNone)
{
    VCUIRendererBitmap renderer;
    Prepare(renderer, kButton);
    for (uint32_t state = 0; state < kLookColours.size(); ++state) {
        SCOPED_TRACE(state);
        renderer.frameCounter = state;
        ASSERT_TRUE(renderer.Draw(state));
        EXPECT_EQ(Pixel(10, 20), kLookColours[state]);
        EXPECT_EQ(Pixel(29, 29), kLookColours[state]);
        EXPECT_EQ(Pixel(30, 20), kBackground); // right of the box
        EXPECT_EQ(renderer.lastDrawn[state & 1], renderer.GetSurfaceForState(state));
    }

    // Nothing drawn for "none": the slot says the place must be restored, the picture stays.
    ClearTarget();
    renderer.frameCounter = 1;
    EXPECT_TRUE(renderer.Draw(kPictureNone));
    EXPECT_EQ(renderer.lastDrawn[1], 0u);
    EXPECT_EQ(Pixel(10, 20), kBackground);

    ReportCollector reports;
    EXPECT_FALSE(renderer.Draw(7));
    EXPECT_EQ(reports.Count("Unable to retrieve a resource for the bitmap renderer"), 1);
    EXPECT_EQ(renderer.GetSurfaceForState(7), kNoSurface);
}

// Pixels of the shadow colour are drawn at the percentage, the others opaquely.
TEST_F(RendererTest, ShadowDrawsItsColourAtItsPercentage)
{
    VCUIRendererShadow renderer;
    Prepare(renderer, kBlue4);
    renderer.color = kBlue;
    renderer.percentage = 50;
    ASSERT_TRUE(renderer.Draw(1));
    EXPECT_TRUE(Near565(Pixel(12, 22), Mix565(kBlue, kBackground, 0.5f)));
    ASSERT_TRUE(renderer.SetResource(kRed4));
    ASSERT_TRUE(renderer.Draw(1));
    EXPECT_EQ(Pixel(12, 22), kRed);

    VCUIRendererShadow bare;
    bare.SetDrawTarget(target);
    EXPECT_FALSE(bare.Draw(1)); // no resource
    EXPECT_EQ(bare.lastDrawn[0], 0u);
}

// Where the point falls and which picture the state reads.
TEST_F(RendererTest, HitTestReadsThePictureOfTheState)
{
    const struct {
        uint32_t resource;
        uint32_t state;
        VCGeoPoint2D point;
        bool hit;
    } cases[] = {
        {kCornered, 1, {3.0f, 3.0f}, true},
        {kCornered, 1, {0.5f, 0.9f}, false}, // the keyed corner
        {kCornered, 0, {0.0f, 0.0f}, false}, // state 0 reads picture 0, keyed there too
        {kCornered, 0, {1.0f, 0.0f}, true},
        {kCornered, 9, {3.0f, 3.0f}, true}, // no such look: picture 1 answers
        {kCornered, 9, {0.0f, 0.0f}, false},
        {999, 1, {3.0f, 3.0f}, false}, // no resource
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.resource << "/" << c.state << " at " << c.point.x << "," << c.point.y);
        VCUIRendererBitmap renderer;
        renderer.resourceManager = resources.get();
        renderer.SetDrawTarget(target);
        renderer.SetBox(VCGeoBoundingBox2D(0.0f, 0.0f, 6.0f, 6.0f));
        renderer.SetResource(c.resource);
        renderer.state = c.state;
        EXPECT_EQ(renderer.HitTest(c.point), c.hit);
    }
}

// The box is sized by picture 0; each state's look has its own size. Every corner of the box,
// and just outside, against every look: no pixel is read outside the picture it belongs to.
TEST_F(RendererTest, HitTestOfLooksOfOtherSizesStaysInsideEachPicture)
{
    VCUIRendererBitmap renderer;
    Prepare(renderer, kSized, 0.0f, 0.0f);
    ASSERT_EQ(renderer.GetBox().max, VCGeoPoint2D(20.0f, 10.0f));
    const float w = 20.0f, h = 10.0f;
    const VCGeoPoint2D corners[] = {{0, 0}, {w - 1, 0}, {0, h - 1},          {w - 1, h - 1},
                                    {w, h}, {-1, -1},   {w - 0.5f, h - 0.5f}};
    const VCGeoPoint2D sizes[] = {{20, 10}, {8, 4}, {30, 30}, {1, 1}};
    for (uint32_t state = 0; state < 4; ++state)
        for (const VCGeoPoint2D& p : corners) {
            SCOPED_TRACE(testing::Message() << state << " at " << p.x << "," << p.y);
            renderer.state = state;
            const bool inside =
                p.x >= 0 && p.y >= 0 && p.x < sizes[state].x && p.y < sizes[state].y;
            EXPECT_EQ(renderer.HitTest(p), inside);
        }
}

// Alpha after each draw, from the fades' start.
TEST_F(RendererTest, FadesStepTowardsTheirTarget)
{
    const struct {
        uint16_t target;
        uint8_t direction;
        int16_t start, delay;
        std::vector<int16_t> alphas;
    } cases[] = {
        {0, 0, 100, 0, {93, 86, 79, 72, 65, 58, 51, 44, 37, 30, 23, 16, 9, 2, 0, 0}},
        {100, 1, 0, 4, {0, 0, 0, 0, 9, 18, 27, 36, 45, 54, 63, 72, 81, 90, 99, 100, 100}},
        {50, 1, 45, 0, {50, 50}},   // passing the target stops on it
        {0, 0, 150, 0, {100, 100}}, // drawn within 0 to 100 whatever the start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " from " << c.start);
        VCUIRendererAlphaConstant renderer;
        Prepare(renderer, kRed4);
        renderer.SetFade(c.target, c.direction, c.start, c.delay);
        for (size_t i = 0; i < c.alphas.size(); ++i) {
            SCOPED_TRACE(i + 1);
            renderer.frameCounter = static_cast<uint32_t>(i);
            ASSERT_TRUE(renderer.Draw(1));
            const int16_t shown = std::clamp<int16_t>(renderer.currentAlpha, 0, 100);
            EXPECT_EQ(shown, c.alphas[i]);
            // Below full opacity the look is drawn again every frame.
            EXPECT_EQ(renderer.lastDrawn[i & 1],
                      shown < 100 ? kNoSurface : renderer.GetSurfaceForState(1));
        }
    }
}

TEST_F(RendererTest, FadedLookIsBlendedOverTheTarget)
{
    VCUIRendererAlphaConstant renderer;
    Prepare(renderer, kRed4);
    renderer.SetFade(30, 0, 37, 0); // 30 on the first draw
    ASSERT_TRUE(renderer.Draw(1));
    EXPECT_TRUE(Near565(Pixel(12, 22), Mix565(kRed, kBackground, 76.0f / 256.0f)));

    // A hidden alpha widget is never hit.
    renderer.state = 1;
    EXPECT_TRUE(renderer.HitTestIfShown(VCGeoPoint2D(2.0f, 2.0f)));
    renderer.SetFade(0, 0, 0, 0);
    EXPECT_FALSE(renderer.HitTestIfShown(VCGeoPoint2D(2.0f, 2.0f)));
}

TEST_F(RendererTest, CrossFadeMixesThePreviousLookUntilTheOwnerEndsIt)
{
    auto renderer = std::make_unique<VCUIRendererAlphaConstant>();
    Prepare(*renderer, kRed4);
    renderer->flags = VCUIRenderer::kFlagCrossFade;
    ASSERT_TRUE(renderer->Draw(1));
    EXPECT_EQ(Pixel(12, 22), kRed);

    const uint32_t before = resources->GetReferenceCount(kBlue4);
    ASSERT_TRUE(renderer->ChangeResource(kBlue4));
    EXPECT_EQ(resources->GetReferenceCount(kBlue4), before + 1);
    ASSERT_EQ(renderer->crossFadeActive, 1);
    EXPECT_EQ(renderer->previousResourceId, kRed4);
    EXPECT_EQ(renderer->crossFadeProgress, 100);

    for (uint16_t progress : {75, 50, 0}) {
        SCOPED_TRACE(progress);
        renderer->crossFadeProgress = progress;
        ClearTarget();
        ASSERT_TRUE(renderer->Draw(1));
        const float share = static_cast<float>((100 - progress) * 256 / 100) / 256.0f;
        EXPECT_TRUE(Near565(Pixel(12, 22), Mix565(kBlue, kRed, share)));
        EXPECT_EQ(Pixel(26, 28), kBackground);
    }
    EXPECT_EQ(renderer->crossFadeActive, 0);

    // To the same resource, or without the flag, the change is immediate.
    renderer->ChangeResource(kBlue4);
    EXPECT_EQ(renderer->crossFadeActive, 0);
    VCUIRendererAlphaConstant plain;
    Prepare(plain, kRed4);
    ASSERT_TRUE(plain.ChangeResource(kBlue4));
    EXPECT_EQ(plain.crossFadeActive, 0);

    // The mixing surface goes with its renderer.
    const VCSurfaceId mixing = renderer->mixingSurface;
    ASSERT_NE(mixing, kVCInvalidSurfaceId);
    renderer.reset();
    EXPECT_EQ(draw->FindSurface(mixing), nullptr);
}

} // namespace
