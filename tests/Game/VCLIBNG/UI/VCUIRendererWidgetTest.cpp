// The widget templates drawing through the real renderers: a button's five looks read back and
// the redraw decisions they lead to, a label's text, a list's lines and scroll bar, and every
// widget built on the renderer of its family.
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/UI/VCUIRendererAlphaConstant.h"
#include "VCLIBNG/UI/VCUIRendererBitmap.h"
#include "VCLIBNG/UI/VCUIRendererInputField.h"
#include "VCLIBNG/UI/VCUIRendererListbox.h"
#include "VCLIBNG/UI/VCUIRendererShadow.h"
#include "VCLIBNG/UI/VCUIRendererText.h"
#include "VCLIBNG/UI/VCWidgetButton.h"
#include "VCLIBNG/UI/VCWidgetInputField.h"
#include "VCLIBNG/UI/VCWidgetLabel.h"
#include "VCLIBNG/UI/VCWidgetListBox.h"
#include "VCLIBNG/UI/VCWidgetMultiPicture.h"
#include "VCLIBNG/UI/VCWidgetRadioButton.h"
#include "support/UI/RendererGLFixture.h"
#include "support/UI/SheetTestFont.h"

#include <gtest/gtest.h>

#include <memory>

// Every member of each widget compiled against the renderer it is drawn with.
template class VCWidgetButton<VCUIRendererBitmap>;
template class VCWidgetButton<VCUIRendererShadow>;
template class VCWidgetButton<VCUIRendererText>;
template class VCWidgetLabel<VCUIRendererText>;
template class VCWidgetMultiPicture<VCUIRendererAlphaConstant>;
template class VCWidgetRadioButton<VCUIRendererAlphaConstant>;
template class VCWidgetRadioButton<VCUIRendererBitmap>;
template class VCWidgetInputField<VCUIRendererInputField>;
template class VCWidgetListBox<VCUIRendererListbox, int>;

namespace {

constexpr uint32_t kLooks = 40;
const uint16_t kButtonLooks[4] = {0x1111, 0x2222, 0x4444, 0x8888};

class RenderedWidgetTest : public RendererGLFixture {
protected:
    void SetUp() override
    {
        RendererGLFixture::SetUp();
        ResourceFileWriter writer;
        writer.AddPictures(
            kLooks,
            Looks({kButtonLooks[0], kButtonLooks[1], kButtonLooks[2], kButtonLooks[3]}, 24, 12));
        Load(writer);
    }
};

// Disabled, idle, hover, held, and idle while hidden when idle: each frame's draw event, the
// draw, then the same frame's second decision (nothing left to do).
TEST_F(RenderedWidgetTest, ButtonShowsItsFiveLooks)
{
    VCWidgetButton<VCUIRendererBitmap> button;
    ASSERT_TRUE(button.Setup(u"", VCGeoBoundingBox2D(30.0f, 40.0f, 30.0f, 40.0f), 0, kLooks,
                             resources.get()));
    EXPECT_EQ(button.box.max, VCGeoPoint2D(54.0f, 52.0f));
    button.SetDrawTarget(target);

    using Button = VCWidgetButton<VCUIRendererBitmap>;
    const struct {
        const char* look;
        uint8_t enabled, shownWhenIdle;
        uint32_t visualState;
        uint16_t colour;
        uint32_t kind;
    } looks[] = {
        {"disabled", 0, 1, Button::kIdle, kButtonLooks[0], VCUIDrawEvent::kDraw},
        {"idle", 1, 1, Button::kIdle, kButtonLooks[1], VCUIDrawEvent::kDraw},
        {"hover", 1, 1, Button::kHover, kButtonLooks[2], VCUIDrawEvent::kDraw},
        {"held", 1, 1, Button::kHeld, kButtonLooks[3], VCUIDrawEvent::kDraw},
        {"hidden", 1, 0, Button::kIdle, kBackground, VCUIDrawEvent::kRestore},
    };
    // One buffer (even frames) throughout, so each decision compares with the look before.
    uint32_t frame = 0;
    for (const auto& l : looks) {
        SCOPED_TRACE(l.look);
        button.enabled = l.enabled;
        button.shownWhenIdle = l.shownWhenIdle;
        button.visualState = l.visualState;
        EXPECT_EQ(button.CollectDrawEvent(frame)->kind, l.kind);
        ClearTarget();
        button.Draw();
        EXPECT_EQ(Pixel(30, 40), l.colour);
        EXPECT_EQ(Pixel(53, 51), l.colour);
        EXPECT_EQ(Pixel(54, 51), kBackground);
        EXPECT_EQ(button.CollectDrawEvent(frame)->kind, VCUIDrawEvent::kNothing);
        frame += 2;
    }
}

TEST_F(RenderedWidgetTest, LabelDrawsItsTextOverItsLook)
{
    auto font = MakeSheetTestFont("label", 0xF800);
    ASSERT_NE(font, nullptr);
    auto renderer = std::make_unique<VCFontRenderer>(font.get(), 0);
    {
        VCWidgetLabel<VCUIRendererText> label;
        label.Setup(u"ab", VCGeoBoundingBox2D(30.0f, 40.0f, 30.0f, 40.0f), 0, kLooks,
                    resources.get());
        label.renderer.SetFonts(nullptr, renderer.get(), nullptr, nullptr);
        label.renderer.percentage = 100; // the look unmixed
        label.renderer.alignment = VCUIRendererText::kAlignStart;
        label.SetDrawTarget(target);
        label.Draw();
        EXPECT_EQ(Pixel(30, 40), 0xF800);          // 'a'
        EXPECT_EQ(Pixel(34, 40), kButtonLooks[1]); // the spacing shows the look
        EXPECT_EQ(Pixel(53, 51), kButtonLooks[1]);
    }
}

// A list of three items in a box of eight lines: each line in the font of its look, the second
// selected, and the scroll bar's track at the right.
TEST_F(RenderedWidgetTest, ListDrawsItsLinesAndScrollBar)
{
    constexpr uint32_t kBar = 41;
    ResourceFileWriter writer;
    writer.AddPictures(kBar, Looks({kRed, kRed, kRed, kWhite, kWhite, kWhite}, 10, 4));
    Load(writer, "_bar");
    auto normal = MakeSheetTestFont("normal", 0x8410);
    auto chosen = MakeSheetTestFont("chosen", 0x07E1);
    ASSERT_TRUE(normal && chosen);
    auto normalLines = std::make_unique<VCFontRenderer>(normal.get(), 0);
    auto chosenLines = std::make_unique<VCFontRenderer>(chosen.get(), 0);
    {
        VCWidgetListBox<VCUIRendererListbox, int> list;
        list.Setup(u"", VCGeoBoundingBox2D(20.0f, 20.0f, 120.0f, 68.0f), 0, kBar);
        ASSERT_TRUE(
            list.renderer.SetFonts(normalLines.get(), normalLines.get(), chosenLines.get()));
        list.SetDrawTarget(target);
        for (int i = 0; i < 3; ++i) list.AddItem(u"ab", i, 0);
        list.SelectNext();
        list.SelectNext();
        ASSERT_EQ(list.GetSelected(), 1);
        list.Draw();
        EXPECT_EQ(Pixel(20, 20), 0x8410);
        EXPECT_EQ(Pixel(20, 26), 0x07E1);
        EXPECT_EQ(Pixel(20, 32), 0x8410);
        EXPECT_EQ(Pixel(20, 38), kBackground); // no fourth item
        EXPECT_EQ(Pixel(110, 20), kRed);       // the track, under a thumb of full height
        EXPECT_EQ(Pixel(115, 67), kRed);
        EXPECT_EQ(Pixel(115, 40), kWhite);
    }
}

} // namespace
