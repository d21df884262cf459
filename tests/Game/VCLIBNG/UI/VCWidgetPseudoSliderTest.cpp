// The slider made of a row of radio elements on the recording renderer: set-up along the row,
// hover and drag with the element index clamped to the row, its draw events, and elements
// without pictures.
#include "VCLIBNG/UI/VCWidgetPseudoSlider.h"
#include "VCLIBNG/UI/VCWidgetRadioButton.h"

#include "support/UI/EventKinds.h"
#include "support/UI/RecordingRenderer.h"
#include "support/UI/WidgetInput.h"

#include <gtest/gtest.h>

namespace {

using Element = VCWidgetRadioButton<RecordingRenderer>;
using Slider = VCWidgetPseudoSlider<Element>;

// Ten elements of the recording renderer's 20 x 10 picture from (100, 50): the row ends at 300.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The box passed in is a single point; the size comes from the elements. Ten pictures of
        // 20 x 10 stretch it to (300, 60).
        ASSERT_TRUE(
            slider.Create(u"volume", VCGeoBoundingBox2D(100, 50, 100, 50), 4, 3, nullptr, 10));
    }
    K Pass(float x, float y, uint16_t flags = 0)
    {
        return ChainKinds(slider.ProcessInput(input.At(x, y, flags)));
    }

    Slider slider;
    WidgetInput input;
};

TEST_F(SliderTest, ElementsLieSideBySideInARing)
{
    EXPECT_EQ(slider.box.max, VCGeoPoint2D(300, 60));
    for (uint32_t i = 0; i < 10; ++i) {
        Element* element = slider.GetElement(i);
        EXPECT_EQ(element->box.min.x, 100.0f + 20.0f * i);
        // The modulo links the last element back to the first.
        EXPECT_EQ(element->GetNext(), slider.GetElement((i + 1) % 10));
    }
    slider.MoveBy(VCGeoPoint2D(5, 5));
    EXPECT_EQ(slider.box.min, VCGeoPoint2D(105, 55));
    // Element 9 starts at 100 + 9 * 20 = 280 and moves along with the slider to 285.
    EXPECT_EQ(slider.GetElement(9)->box.min, VCGeoPoint2D(285, 55));
}

TEST_F(SliderTest, DraggingBeyondTheEndKeepsTheLastIndex)
{
    // The index is the distance from the row's start in element widths, rounded down: (150 - 100)
    // / 20 = 2.5 gives 2. At 175 it is 3.75, so the index changes to 3 and kind 13 is sent; 178 is
    // still in element 3.
    EXPECT_EQ(Pass(150, 55), K{0});
    EXPECT_EQ(slider.GetIndex(), 2u);
    EXPECT_EQ(Pass(175, 55), K{13});
    EXPECT_EQ(Pass(178, 55), K{});
    EXPECT_EQ(Pass(178, 55, kHeld), K{});
    EXPECT_EQ(slider.visualState, Slider::kDragging);
    EXPECT_EQ(input.root.capturedWidget, &slider);
    // x = 500 is clamped to 290, which is element 9. With the capture held, a y off the row does
    // not end the drag.
    EXPECT_EQ(Pass(500, 90, kHeld), K{13});
    EXPECT_EQ(slider.GetIndex(), 9u);
    EXPECT_EQ(Pass(900, -40, kHeld), K{});
    EXPECT_EQ(slider.GetIndex(), 9u);
    // The elements saw the pointer clamped half an element inside the end, on the row.
    EXPECT_EQ(slider.GetElement(9)->visualState, Element::kHoverUnchecked);
    // The index is still 9 at the release, so kind 1 is reported. The pointer is outside the row,
    // so the slider goes idle at once.
    EXPECT_EQ(Pass(900, -40, kClick), K{1});
    EXPECT_EQ(slider.visualState, Slider::kIdle);
    EXPECT_EQ(input.root.capturedWidget, nullptr);
    EXPECT_EQ(slider.GetIndex(), 9u);
}

TEST_F(SliderTest, TheDragsReleaseReportsAChangeOfElementInstead)
{
    Pass(150, 55);
    Pass(150, 55, kHeld);
    // x = 10 is clamped to the start of the row. The index goes from 2 to 0 in the same pass as
    // the release, and kind 13 takes the place of kind 1.
    EXPECT_EQ(Pass(10, 55, kClick), K{13});
    EXPECT_EQ(slider.GetIndex(), 0u);
    EXPECT_EQ(slider.visualState, Slider::kIdle);
}

TEST_F(SliderTest, RightClicksDoNotReachTheElements)
{
    Pass(150, 55);
    // Element 2 is under the pointer and stays unchecked, since both right-button flags are kept
    // from it. The double click below does get through and checks it.
    Pass(150, 55, kRight | VCUIMouse::kRightHeld);
    EXPECT_FALSE(slider.GetElement(2)->IsChecked());
    Pass(150, 55, kDouble);
    EXPECT_TRUE(slider.GetElement(2)->IsChecked());
    Pass(150, 55, kRight);
    EXPECT_TRUE(slider.GetElement(2)->IsChecked());
}

TEST_F(SliderTest, DrawEventTakesTheLargestKindOfItsElements)
{
    VCUIDrawEvent* drawn = slider.CollectDrawEvent(0);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->kind, 1u);
    EXPECT_EQ(drawn->target, &slider);
    slider.Draw();
    EXPECT_EQ(slider.GetElement(0)->renderer.draws.size(), 1u);
    // Changing the surfaces of one element raises its draw kind to 3, and the slider reports that
    // as the largest in the row.
    slider.GetElement(3)->renderer.surfaces = {100};
    drawn = slider.CollectDrawEvent(0);
    EXPECT_EQ(drawn->kind, 3u) << "a missing picture";
    slider.Draw();
    EXPECT_EQ(slider.GetElement(0)->renderer.draws.size(), 1u) << "unchanged: not drawn";
    // Draw leaves the choice to each element, so only element 3 is drawn a second time.
    EXPECT_EQ(slider.GetElement(3)->renderer.draws.size(), 2u);
    // These three calls are passed on to the elements; element 7 stands for the row in the checks
    // below.
    slider.Invalidate();
    slider.ReleaseResources();
    slider.SetDrawTarget(5);
    EXPECT_EQ(slider.GetElement(7)->renderer.lastDrawn[0], kNoSurface);
    EXPECT_EQ(slider.GetElement(7)->renderer.releases, 1u);
    EXPECT_EQ(slider.GetElement(7)->renderer.target, 5u);
}

TEST(VCWidgetPseudoSliderTest, ElementsWithoutPicturesAllCountAsTheFirst)
{
    // Elements whose picture has no width: the row has no width and every x is element 0.
    struct Pictureless : Element {
        // Create lays out the row from the picture width, so the width has to be zero as soon as
        // an element is constructed.
        Pictureless() { renderer.pictureWidth = 0.0f; }
    };
    VCWidgetPseudoSlider<Pictureless> slider;
    ASSERT_TRUE(slider.Create(u"", VCGeoBoundingBox2D(10, 10, 10, 10), 0, 3, nullptr, 4));
    // Four elements of width 0 leave the right edge at 10, while the height of 10 still counts.
    EXPECT_EQ(slider.box.max, VCGeoPoint2D(10, 20));
    WidgetInput input;
    EXPECT_EQ(ChainKinds(slider.ProcessInput(input.At(10, 15))), K{0});
    slider.ProcessInput(input.At(10, 15, kHeld));
    // With no width to divide by, the index stays 0 at 500 as well as at -500, so neither the drag
    // nor the release reports a change of element.
    EXPECT_EQ(ChainKinds(slider.ProcessInput(input.At(500, 15, kHeld))), K{});
    EXPECT_EQ(slider.GetIndex(), 0u);
    EXPECT_EQ(ChainKinds(slider.ProcessInput(input.At(-500, 15, kClick))), K{1});

    VCWidgetPseudoSlider<Element> empty;
    // A row of no elements is refused. The slider still takes input afterwards, but it has no draw
    // event to give, so callers must expect null.
    EXPECT_FALSE(empty.Create(u"", VCGeoBoundingBox2D(0, 0, 10, 10), 0, 3, nullptr, 0));
    EXPECT_EQ(ChainKinds(empty.ProcessInput(input.At(5, 5))), K{0});
    EXPECT_EQ(empty.CollectDrawEvent(0), nullptr);
}

} // namespace
