// Text and input-field renderers drawing with fonts of our own: the font of each state, point
// alignments, the text field's scrolled text and caret, its label and its draw records.
#include "VCLIBNG/UI/VCUIRendererText.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/UI/VCUIInputFieldText.h"
#include "VCLIBNG/UI/VCUIRendererInputField.h"
#include "support/DrawTestSupport.h"
#include "support/ReportCollector.h"
#include "support/UI/RendererGLFixture.h"
#include "support/UI/SheetTestFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One font colour per state: disabled, normal, hover, pressed.
const uint16_t kFontColours[4] = {0x8410, 0xF800, 0x07E1, 0xFFE0};
constexpr uint32_t kField = 20; // background looks 0 to 4 and the caret (5)

// The first and last column of row y in [from, to) whose pixel differs from the background.
std::pair<int, int> InkColumns(const std::vector<uint16_t>& pixels, int width, int y, int from,
                               int to, uint16_t background)
{
    int first = -1, last = -1;
    for (int x = from; x < to; ++x)
        if (pixels[size_t(y) * width + x] != background) {
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

class TextRendererTest : public RendererGLFixture {
protected:
    void SetUp() override
    {
        RendererGLFixture::SetUp();
        for (int i = 0; i < 4; ++i) {
            fonts[i] = MakeSheetTestFont("look" + std::to_string(i), kFontColours[i]);
            ASSERT_NE(fonts[i], nullptr);
            renderers[i] = std::make_unique<VCFontRenderer>(fonts[i].get(), 0);
        }
        ResourceFileWriter writer;
        std::vector<ResourcePicture> looks =
            Looks({0x2000, 0x2000, 0x2000, 0x2000, 0x2000}, 120, 20);
        looks.push_back(ResourcePicture::Solid(2, 8, kBlue)); // the caret
        writer.AddPictures(kField, looks);
        Load(writer);
    }

    void TearDown() override
    {
        for (auto& r : renderers) r.reset();
        RendererGLFixture::TearDown();
    }

    std::unique_ptr<VCFont> fonts[4];
    std::unique_ptr<VCFontRenderer> renderers[4];
};

TEST_F(TextRendererTest, EachStateDrawsInItsFont)
{
    VCUIRendererText renderer;
    renderer.SetDrawTarget(target);
    renderer.resourceId = 0; // text only
    renderer.SetBox(VCGeoBoundingBox2D(10.0f, 10.0f, 110.0f, 30.0f));
    renderer.alignment = VCUIRendererText::kAlignStart;
    renderer.text = u"abc";
    renderer.SetFonts(renderers[0].get(), renderers[1].get(), renderers[2].get(),
                      renderers[3].get());
    // States 0 to 3 have their own font; others (a checked toggle's hover) the normal one.
    const uint32_t states[] = {0, 1, 2, 3, 4};
    const int fontOf[] = {0, 1, 2, 3, 1};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(states[i]);
        ClearTarget();
        ASSERT_TRUE(renderer.Draw(states[i]));
        EXPECT_EQ(Pixel(10, 10), kFontColours[fontOf[i]]);
        EXPECT_EQ(renderer.HasFontForState(states[i]), states[i] < 4 ? states[i] + 1 : 0u);
    }

    // Without a font for the state nothing is drawn and the slot is emptied.
    renderer.hoverFont = nullptr;
    EXPECT_EQ(renderer.HasFontForState(2), 0u);
    ClearTarget();
    renderer.lastDrawn[0] = 77;
    renderer.Draw(2);
    EXPECT_EQ(renderer.lastDrawn[0], 0u);
    EXPECT_EQ(Pixel(10, 10), kBackground);
}

TEST_F(TextRendererTest, PointBoxesAlignTheTextOnThePoint)
{
    // "abc" is 15 pixels wide (three glyphs of 4 and their spacing); the ink ends one short.
    const struct {
        uint32_t mode;
        int first;
    } cases[] = {{0, 80}, {1, 80 - 7}, {3, 80 - 15}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        VCUIRendererText renderer;
        renderer.SetDrawTarget(target);
        renderer.resourceId = 0;
        renderer.SetBox(VCGeoBoundingBox2D(80.0f, 40.0f, 80.0f, 40.0f));
        renderer.SetFonts(nullptr, renderers[1].get(), nullptr, nullptr);
        renderer.alignment = c.mode;
        renderer.text = u"abc";
        ClearTarget();
        ASSERT_TRUE(renderer.Draw(1));
        const int y = c.mode == 2 ? 0 : 40; // other modes draw at the origin
        const auto ink = InkColumns(Read(target), kTargetWidth, y, 0, kTargetWidth, kBackground);
        EXPECT_EQ(ink.first, c.first);
        EXPECT_EQ(ink.second, c.first + 13);
    }
}

class InputFieldRendererTest : public TextRendererTest {
protected:
    void SetUp() override
    {
        TextRendererTest::SetUp();
        model.SetFonts(fonts[1].get(), fonts[0].get());
        field.resourceManager = resources.get();
        field.SetDrawTarget(target);
        field.SetBox(VCGeoBoundingBox2D(10.0f, 10.0f, 10.0f, 10.0f)); // 120 x 20 from the look
        field.SetResource(kField);
        field.color = kBlue;
        field.percentage = 100;
        field.SetModel(&model);
        // A text box 70 pixels wide, 10 high, 5 in from the field's corner.
        ASSERT_TRUE(field.SetTextBox(VCGeoBoundingBox2D(5.0f, 5.0f, 75.0f, 15.0f)));
    }

    // The field's font renderers go before the draw manager.
    void TearDown() override
    {
        field.SetModel(nullptr);
        TextRendererTest::TearDown();
    }

    VCUIInputFieldText model;
    VCUIRendererInputField field;
};

TEST_F(InputFieldRendererTest, TextBoxMustLieInsideTheField)
{
    EXPECT_EQ(field.textBox.min, VCGeoPoint2D(15.0f, 15.0f));
    EXPECT_FALSE(field.SetTextBox(VCGeoBoundingBox2D(100.0f, 5.0f, 121.0f, 15.0f)));
    EXPECT_FALSE(field.SetTextBox(VCGeoBoundingBox2D(-1.0f, 5.0f, 10.0f, 15.0f)));
    EXPECT_EQ(field.textBox.min, VCGeoPoint2D(15.0f, 15.0f)); // the refused box left no trace
}

// The caret 30 pixels beyond the box: the text is scrolled left by 30 pixels, the caret on the
// box's right edge. 6 hollow characters come first: unscrolled, the box would start empty.
TEST_F(InputFieldRendererTest, CaretBeyondTheBoxScrollsTheText)
{
    model.SetText(u"xxxxxxaaaaaaaaaaaaaa"); // 20 characters, 100 pixels
    model.SetEditing(true);                 // caret at the end
    ASSERT_EQ(model.GetCaretOffset(), 100u);
    ASSERT_TRUE(field.Draw(1));

    const std::vector<uint16_t> pixels = Read(target);
    const int row = 15 + 2; // inside the glyphs, which sit centred in the 10-pixel box
    const auto ink = InkColumns(pixels, kTargetWidth, row, 15, 85, 0x2000);
    EXPECT_EQ(ink.first, 15); // the 7th character at the box's left edge
    // The caret (blue, the caret colour, at 65 percent over the look) starts at the right edge.
    EXPECT_TRUE(
        Near565(pixels[size_t(15) * kTargetWidth + 85], Mix565(kBlue, 0x2000, 167.0f / 256.0f)));
    EXPECT_EQ(pixels[size_t(row) * kTargetWidth + 83], kFontColours[1]);
    EXPECT_EQ(pixels[size_t(row) * kTargetWidth + 84], 0x2000);

    // Unscrolled (caret at the start, on the left edge) the hollow characters come first.
    model.MoveCaret(VCUIInputFieldText::kCaretStart);
    ClearTarget();
    ASSERT_TRUE(field.Draw(1));
    EXPECT_EQ(InkColumns(Read(target), kTargetWidth, row, 17, 85, 0x2000).first, 15 + 30);
}

TEST_F(InputFieldRendererTest, LabelShowsRightAlignedWhileNotEditing)
{
    field.label = u"ab";
    field.showLabel = 1;
    model.SetText(u"a");
    ASSERT_TRUE(field.Draw(1));
    const int row = 17;
    auto ink = InkColumns(Read(target), kTargetWidth, row, 40, 85, 0x2000);
    EXPECT_EQ(ink.first, 85 - 10);
    EXPECT_EQ(ink.second, 85 - 2);

    model.SetEditing(true);
    ClearTarget();
    ASSERT_TRUE(field.Draw(1));
    ink = InkColumns(Read(target), kTargetWidth, row, 40, 85, 0x2000);
    EXPECT_EQ(ink.first, -1);

    // A disabled field draws its look only.
    field.useEnabledFont = 0;
    ClearTarget();
    EXPECT_FALSE(field.Draw(0));
    EXPECT_EQ(field.lastDrawn[field.frameCounter & 1], 0u);
    EXPECT_EQ(Pixel(15, row), 0x2000);
}

// Each draw writes the record of one buffer; the render test compares the model with the
// record written two draws ago.
TEST_F(InputFieldRendererTest, DrawRecordsTellWhenTheBufferIsStale)
{
    model.SetText(u"abc");
    EXPECT_TRUE(field.IsDrawRecordStale()); // length 3 against an empty record
    field.Draw(1);
    EXPECT_TRUE(field.IsDrawRecordStale()); // the other buffer's record is still empty
    field.Draw(1);
    EXPECT_FALSE(field.IsDrawRecordStale());

    const struct {
        const char* change;
        void (*apply)(VCUIInputFieldText&);
    } changes[] = {
        {"caret", [](VCUIInputFieldText& m) { m.MoveCaret(VCUIInputFieldText::kCaretEnd); }},
        {"editing", [](VCUIInputFieldText& m) { m.SetEditing(true); }},
        {"length", [](VCUIInputFieldText& m) { m.DeleteAt(0); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.apply(model);
        EXPECT_TRUE(field.IsDrawRecordStale());
        field.Draw(1);
        EXPECT_TRUE(field.IsDrawRecordStale());
        field.Draw(1);
        EXPECT_FALSE(field.IsDrawRecordStale());
    }
}

TEST_F(InputFieldRendererTest, MissingCaretPictureIsReported)
{
    ResourceFileWriter writer;
    writer.AddPictures(kField + 1, Looks({0x2000, 0x2000}, 120, 20));
    Load(writer, "_nocaret");
    field.SetResource(kField + 1);
    model.SetEditing(true);
    ReportCollector reports;
    EXPECT_FALSE(field.Draw(1));
    EXPECT_EQ(reports.Count("Unable to retrieve a resource for the input field renderer"), 1);
}

} // namespace
