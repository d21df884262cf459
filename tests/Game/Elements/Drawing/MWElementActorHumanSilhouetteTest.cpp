// A person drawn as a fading silhouette on the shared GL window: nothing without a fade unless
// forced, the contour copied onto the screen at the fade's opacity, fully when forced, and
// nothing of the outline surface's key around it.
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWSprite.h"
#include "support/DrawTestSupport.h"
#include "support/Elements/MemoryViewportSupport.h"
#include "support/Elements/SpriteDrawSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using frametest::kKey;
// Draws a small figure as a silhouette onto the screen surface and judges the result by reading
// the pixels back. The fixture gives the person a picture, a picture surface and a larger outline
// surface, then fills the screen with a known background. Each test draws with or without force
// and compares the pixels with that background, the paint colour and the mix expected at the
// fade's opacity. The paint and the green background share no bits, so a mix of the two equals
// neither.
constexpr uint16_t O = 0x0F0F, kPaint = 0xF800, kGreen = 0x07E0;

class HumanSilhouetteTest : public DrawManagerTest {
protected:
    void SetUp() override
    {
        // The base must come first: the manager used for the surfaces and pointers below belongs
        // to it.
        DrawManagerTest::SetUp();
        human = std::make_unique<MWElementActorHuman>();
        human->drawManager = manager.get();
        human->grid = nullptr;
        const uint16_t X = 0x3333;
        // The figure is a stripe leaning to the right that touches the top, bottom and right edges
        // of its 8 by 4 picture.
        const uint32_t figure = frametest::AddPicture(
            holder, 8, 4, {kKey, X,    X,    X,    kKey, kKey, kKey, kKey, kKey, kKey, X,
                           X,    X,    X,    kKey, kKey, kKey, kKey, kKey, kKey, X,    X,
                           X,    kKey, kKey, kKey, kKey, kKey, kKey, X,    X,    X});
        frametest::ShowPictures(*human->sprite, holder, {figure}, {0, 0}, {20, 20});
        human->sprite->drawManager = manager.get();
        human->pictureSurface = static_cast<int32_t>(manager->CreateSurface(8, 4, 0));
        // At 16 by 12 this leaves room for a contour around the 8 by 4 figure. The rest of it
        // holds the key, which must stay off the screen.
        human->outlineSurface = static_cast<int32_t>(manager->CreateSurface(16, 12, 0));
        manager->Fill(kVCScreenSurfaceId, nullptr, kGreen, 0);
    }
    void TearDown() override
    {
        // The person and its sprite hold plain pointers to the manager, so they go before the base
        // tears down.
        human.reset();
        DrawManagerTest::TearDown();
    }
    bool Draw(bool force)
    {
        return human->DrawSilhouette(VCGeoBoundingBox2D(0, 0, 64, 48), 1.0f, O, kPaint, force);
    }
    // How many screen pixels are no longer the background, and whether one is the paint colour.
    std::pair<size_t, bool> Painted()
    {
        // Counts against kGreen, so it only works on the background from SetUp; a test that fills
        // the screen with another colour has to count for itself.
        const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
        const size_t changed = static_cast<size_t>(
            std::count_if(screen.begin(), screen.end(), [](uint16_t p) { return p != kGreen; }));
        return {changed, std::find(screen.begin(), screen.end(), kPaint) != screen.end()};
    }

    MWFrameHolder holder;
    std::unique_ptr<MWElementActorHuman> human;
};

TEST_F(HumanSilhouetteTest, NothingWithoutAFade)
{
    EXPECT_FALSE(Draw(false));
    EXPECT_EQ(Painted().first, 0u);
}

TEST_F(HumanSilhouetteTest, ForcedIsOpaque)
{
    ASSERT_TRUE(Draw(true));
    const auto [changed, opaque] = Painted();
    EXPECT_GT(changed, 0u);
    EXPECT_TRUE(opaque) << "the paint colour itself reaches the screen";
}

TEST_F(HumanSilhouetteTest, FadingIsMixed)
{
    human->StartFade(1.0f, true);
    for (int i = 0; i < 19; ++i) human->UpdateFade();
    // The expected mix below is computed with 0.43, so the percentage after 19 updates is pinned
    // first.
    ASSERT_EQ(human->fadePercent, 43);
    ASSERT_TRUE(Draw(false));
    const auto [changed, opaque] = Painted();
    EXPECT_GT(changed, 0u);
    EXPECT_FALSE(opaque) << "at 43 percent the paint is mixed with the screen";
    const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
    const uint16_t mixed = Mix565(kPaint, kGreen, 0.43f);
    // The tolerance of 2 leaves room for rounding, since the drawn blend need not round exactly as
    // Mix565 does.
    EXPECT_TRUE(std::any_of(screen.begin(), screen.end(),
                            [&](uint16_t p) { return Near565(p, mixed, 2); }));
}

TEST_F(HumanSilhouetteTest, OnlyTheContourReachesTheScreen)
{
    // This grey lies near the middle of all three 565 channels, so mixing in a much darker or
    // brighter colour visibly changes it.
    constexpr uint16_t kGrey = 0x8410;
    human->StartFade(1.0f, true);
    for (int i = 0; i < 19; ++i) human->UpdateFade();
    const uint16_t mixed = Mix565(kPaint, kGrey, 0.43f);
    for (const float zoom : {1.0f, 2.0f}) {
        // The forced draw comes first at each zoom, so the fading draw after it also shows that
        // forcing leaves the running fade at its 43 percent.
        for (const bool force : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << "zoom " << zoom << (force ? " forced" : " fading"));
            // Without a fresh fill, full paint left by the forced pass would count as a wrong
            // pixel in the fading pass.
            manager->Fill(kVCScreenSurfaceId, nullptr, kGrey, 0);
            ASSERT_TRUE(
                human->DrawSilhouette(VCGeoBoundingBox2D(0, 0, 64, 48), zoom, O, kPaint, force));
            const std::vector<uint16_t> screen = Read(kVCScreenSurfaceId);
            size_t contour = 0, other = 0;
            for (const uint16_t p : screen) {
                if (p == kGrey) continue;
                // Every changed pixel must be exactly the paint when forced, or close to the mix
                // when fading. Anything else is counted as other, including an edge pixel that
                // zooming had blended with the key.
                const bool painted = force ? p == kPaint : static_cast<bool>(Near565(p, mixed, 2));
                (painted ? contour : other) += 1;
            }
            EXPECT_GT(contour, 0u);
            EXPECT_EQ(other, 0u) << "the key round the contour reached the screen";
        }
    }
}

} // namespace
