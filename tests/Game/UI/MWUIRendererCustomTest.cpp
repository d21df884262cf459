// The two-picture gauges on real surfaces: which rows come from which picture for a value, the
// disabled look, values and maxima that would split outside the gauge, a missing picture, and
// the fading gauge's cross-fade surface freed with it.
#include "UI/MWUIRendererCustom.h"

#include "ResourceBuilder/UiPictureGroups.h"
#include "UI/MWGaugePictures.h"
#include "UI/MWUIRendererAlphaConstantCustom.h"
#include "UI/MWWidgetButtonTwin.h"
#include "VCLIBNG/UI/VCUIRendererBitmap.h"
#include "support/UI/WidgetInput.h"
#include "support/ReportCollector.h"
#include "support/UI/RendererGLFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Groups = UiPictureGroups;

constexpr uint16_t kGaugeWidth = 10;
constexpr uint16_t kGaugeHeight = 40;
constexpr float kLeft = 30.0f;
constexpr float kTop = 20.0f;

class GaugeTest : public RendererGLFixture {
protected:
    void SetUp() override
    {
        RendererGLFixture::SetUp();
        ResourceFileWriter writer;
        ASSERT_TRUE(Groups::AddAll(writer, 20, 20, kGaugeWidth, kGaugeHeight));
        Load(writer);
    }

    template <typename R>
    void Prepare(R& renderer)
    {
        renderer.resourceManager = resources.get();
        renderer.SetDrawTarget(target);
        renderer.SetBox(VCGeoBoundingBox2D(kLeft, kTop, kLeft, kTop));
        ASSERT_TRUE(renderer.SetResource(Groups::kGaugeFull));
        renderer.secondResourceId = Groups::kGaugeEmpty;
        ASSERT_EQ(renderer.box.max.y - renderer.box.min.y, kGaugeHeight);
    }

    // The first row of the gauge's middle column that shows the first resource's picture; every
    // row above must show the second's, every row from it the first's.
    int SplitRowOnTarget(uint32_t state)
    {
        const std::vector<uint16_t> shown = Read(target);
        VCSurfaceId full = 0;
        VCSurfaceId empty = 0;
        EXPECT_TRUE(resources->GetSurface(Groups::kGaugeFull, int32_t(state), full));
        EXPECT_TRUE(resources->GetSurface(Groups::kGaugeEmpty, int32_t(state), empty));
        const std::vector<uint16_t> fullPixels = Read(full);
        const std::vector<uint16_t> emptyPixels = Read(empty);
        const int x = kGaugeWidth / 2;
        int split = -1;
        // Rows 0 and 39 are the rims, alike in both pictures.
        for (int y = 1; y + 1 < kGaugeHeight; ++y) {
            const uint16_t pixel =
                shown[size_t(kTop + y) * kTargetWidth + size_t(kLeft) + size_t(x)];
            const size_t at = size_t(y) * kGaugeWidth + size_t(x);
            if (pixel == fullPixels[at] && split < 0) split = y;
            const uint16_t expected = split < 0 ? emptyPixels[at] : fullPixels[at];
            EXPECT_EQ(pixel, expected) << "row " << y;
        }
        return split < 0 ? kGaugeHeight - 1 : split;
    }
};

TEST_F(GaugeTest, ValueSplitsTheGaugeBetweenItsTwoPictures)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        uint32_t state;
        float value;
        float maximum;
        int firstRowOfFull; // 1 when the first picture shows whole
    } cases[] = {
        {"a quarter", 1, 25.0f, 100.0f, 30},
        {"half, hovered", 2, 50.0f, 100.0f, 20},
        {"disabled shows the first whole", 0, 25.0f, 100.0f, 1},
        {"above the maximum is full", 1, 150.0f, 100.0f, 1},
        {"no maximum shows full", 1, 150.0f, 0.0f, 1},
        {"below nothing is empty", 3, -5.0f, 100.0f, kGaugeHeight - 1},
        {"not a number shows full", 1, nan, 100.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearTarget();
        MWUIRendererCustom gauge;
        Prepare(gauge);
        gauge.value = c.value;
        gauge.maximum = c.maximum;
        ASSERT_TRUE(gauge.Draw(c.state));
        EXPECT_EQ(SplitRowOnTarget(c.state), c.firstRowOfFull);
        // Nothing drawn outside the gauge's box.
        EXPECT_EQ(Pixel(int(kLeft) + kGaugeWidth, int(kTop) + 5), kBackground);
        EXPECT_EQ(Pixel(int(kLeft) + 5, int(kTop) + kGaugeHeight), kBackground);
        // The widget keeps drawing a gauge every frame.
        EXPECT_EQ(gauge.lastDrawn[0], 0u);
    }
    EXPECT_EQ(MWGaugePictures::Split(40.0f, 25.0f, 100.0f), 30u);
    EXPECT_EQ(MWGaugePictures::Split(40.0f, 0.0f, -1.0f), 0u);
    EXPECT_EQ(MWGaugePictures::Split(40.0f, -std::numeric_limits<float>::infinity(), 1.0f), 40u);
}

TEST_F(GaugeTest, MissingPictureIsReportedAndDrawsNothing)
{
    for (uint32_t second : {Groups::kGaugeEmpty, 999u}) {
        MWUIRendererCustom gauge;
        MWUIRendererAlphaConstantCustom fading;
        Prepare(gauge);
        Prepare(fading);
        gauge.secondResourceId = fading.secondResourceId = second;
        ReportCollector reports;
        ClearTarget();
        // Picture 5 exists in neither resource; 999 is no resource at all.
        const uint32_t state = second == 999u ? 1 : 5;
        EXPECT_FALSE(gauge.Draw(state));
        EXPECT_FALSE(fading.Draw(state));
        EXPECT_EQ(reports.Count("Unable to retrieve a resource for the custom renderer"), 2);
        EXPECT_EQ(Pixel(int(kLeft) + 5, int(kTop) + 20), kBackground);
    }
}

TEST_F(GaugeTest, FadingGaugeSplitsInEveryStateAndFreesItsMixingSurface)
{
    VCSurfaceId mixing = kVCInvalidSurfaceId;
    {
        MWUIRendererAlphaConstantCustom gauge;
        Prepare(gauge);
        gauge.value = 25.0f;
        // Fully shown, the disabled look splits too.
        ASSERT_TRUE(gauge.Draw(0));
        EXPECT_EQ(SplitRowOnTarget(0), 30);

        // A cross-fade from the button looks: the gauge goes through its mixing surface, which
        // ends up as the new gauge once the owner brought the progress to 0.
        gauge.flags = VCUIRenderer::kFlagCrossFade;
        ASSERT_TRUE(gauge.SetResource(Groups::kButtonLooks));
        ASSERT_TRUE(gauge.ChangeResource(Groups::kGaugeFull));
        ASSERT_TRUE(gauge.crossFadeActive);
        gauge.crossFadeProgress = 0;
        ClearTarget();
        ASSERT_TRUE(gauge.Draw(1));
        EXPECT_FALSE(gauge.crossFadeActive);
        mixing = gauge.mixingSurface;
        ASSERT_NE(mixing, kVCInvalidSurfaceId);
        EXPECT_NE(draw->FindSurface(mixing), nullptr);
        EXPECT_EQ(SplitRowOnTarget(1), 30);
    }
    EXPECT_EQ(draw->FindSurface(mixing), nullptr);
}

TEST_F(GaugeTest, TwinBitmapButtonsDrawTheLookTheyShare)
{
    // Two beacon buttons side by side: pointing at the first draws both in the hover look.
    MWWidgetButtonTwin<VCUIRendererBitmap> first;
    MWWidgetButtonTwin<VCUIRendererBitmap> second;
    for (auto* twin : {&first, &second}) {
        const float x = twin == &first ? 10.0f : 60.0f;
        ASSERT_TRUE(twin->Setup(u"", VCGeoBoundingBox2D(x, 10.0f, x, 10.0f), 0,
                                Groups::kButtonLooks, resources.get()));
        twin->SetDrawTarget(target);
    }
    first.JoinTwin(second);
    WidgetInput input;
    const auto frame = [&](float x) {
        for (auto* twin : {&first, &second}) {
            twin->ProcessInput(input.At(x, 20.0f));
            twin->Draw();
        }
    };
    const auto look = [&](uint32_t state) {
        VCSurfaceId picture = 0;
        EXPECT_TRUE(resources->GetSurface(Groups::kButtonLooks, int32_t(state), picture));
        return Pixel(5, 5, picture);
    };
    frame(15.0f);
    EXPECT_EQ(Pixel(15, 15), look(2));
    EXPECT_EQ(Pixel(65, 15), look(2));
    frame(150.0f);
    EXPECT_EQ(Pixel(15, 15), look(1));
    EXPECT_EQ(Pixel(65, 15), look(1));
    // A transparent corner of the look is not the button.
    EXPECT_EQ(first.ProcessInput(input.At(10.5f, 10.5f)), nullptr);
}

} // namespace
