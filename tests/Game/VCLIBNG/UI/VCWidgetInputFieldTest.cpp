// The text field widget on the recording renderer: pointer states with the input capture,
// editing by keys through its text model, grouped fields, and its draw decisions.
#include "VCLIBNG/UI/VCWidgetInputField.h"

#include "support/ReportCollector.h"
#include "support/UI/EventKinds.h"
#include "support/UI/PixelTestFont.h"
#include "support/UI/RecordingRenderer.h"
#include "support/UI/WidgetInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Field = VCWidgetInputField<RecordingInputFieldRenderer>;

// These key indices are fed to WidgetInput::Key as scan codes. The number of kF1 also appears as
// 59 in a report text expected below, so the two must change together.
constexpr uint16_t kEscape = 1;
constexpr uint16_t kBackspace = 14;
constexpr uint16_t kEnter = 28;
constexpr uint16_t kKeyA = 30;
constexpr uint16_t kKeyS = 31;
constexpr uint16_t kShift = 42;
constexpr uint16_t kF1 = 59;
constexpr uint16_t kHome = 199;
constexpr uint16_t kLeft = 203;
constexpr uint16_t kDelete = 211;

class InputFieldTest : public ::testing::Test {
protected:
    // Key indices become characters through the key map, which comes with the video subsystem;
    // the dummy driver needs no display.
    static void SetUpTestSuite()
    {
        // SDL picks its video driver during initialisation, so the variable has to be set first.
        // The last argument replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    // SDL counts the initialisations of a subsystem, so this call must pair with the one in
    // SetUpTestSuite.
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    void SetUp() override
    {
        // All three fields start empty with the same box and share one font, which they receive as
        // a raw pointer.
        for (Field* field : {&a, &b, &c}) {
            field->GetModel().SetFonts(font.get(), font.get());
            field->Setup(u"", VCGeoBoundingBox2D(0, 0, 100, 20), 0, 3, nullptr);
        }
        // Moving b and c gives the rows 0 to 20, 30 to 50 and 60 to 80, so a pointer position lies
        // on one field at most.
        b.MoveBy(VCGeoPoint2D(0, 30));
        c.MoveBy(VCGeoPoint2D(0, 60));
    }

    // A pass over field f with the pointer at (x, y).
    K Pass(Field& f, float x, float y, uint16_t flags = 0)
    {
        // The event chain is flattened to the kinds in chain order, and a pass that reports
        // nothing gives an empty K.
        return ChainKinds(f.ProcessInput(input.At(x, y, flags)));
    }
    // One key pressed (first pass down) and nothing else.
    K Press(Field& f, uint16_t key, uint32_t repeat = VCUIKeyboard::kRepeatIdle)
    {
        // Keys left from an earlier pass would be handled again, so they are cleared before and
        // after. The pointer rests at (50, 10) with no button held, which is inside a; for b or c
        // it would be outside.
        input.ClearKeys();
        input.Key(key, VCUIKeyboard::kKeyDown, repeat);
        K kinds = Pass(f, 50, 10);
        input.ClearKeys();
        return kinds;
    }
    // Hover, press and release on a stand-alone or grouped field.
    K ClickOn(Field& f)
    {
        // The height follows the field's own box, giving 5 for a, 35 for b and 65 for c. The kinds
        // of all three passes are joined in order, so a pass without events leaves no trace in the
        // result.
        const float y = f.box.min.y + 5;
        K kinds = Pass(f, 50, y);
        const K held = Pass(f, 50, y, kHeld);
        kinds.insert(kinds.end(), held.begin(), held.end());
        const K released = Pass(f, 50, y, kClick);
        kinds.insert(kinds.end(), released.begin(), released.end());
        return kinds;
    }

    // Members are destroyed in reverse order, so the font declared first outlives the fields that
    // point to it.
    std::unique_ptr<VCFont> font = MakePixelTestFont("field");
    WidgetInput input;
    Field a, b, c;
};

TEST_F(InputFieldTest, ClickStartsEditingAndTheCaptureFollowsTheButton)
{
    a.SetText(u"old");
    EXPECT_EQ(Pass(a, 50, 10), K{0});
    EXPECT_EQ(a.visualState, Field::kHover);
    EXPECT_EQ(Pass(a, 50, 10, kHeld), K{});
    EXPECT_EQ(a.visualState, Field::kPressed);
    EXPECT_EQ(input.root.capturedWidget, &a);
    EXPECT_EQ(a.GetVisualState(), 4u);
    // x = 200 is past the right edge at 100. The state drops from pressed to hover, but the
    // capture stays until the button is released, so coming back can still complete the click.
    EXPECT_EQ(Pass(a, 200, 10, kHeld), K{}) << "dragged off keeps the capture";
    EXPECT_EQ(a.visualState, Field::kHover);
    EXPECT_EQ(input.root.capturedWidget, &a);
    EXPECT_EQ(Pass(a, 50, 10, kHeld), K{});
    EXPECT_EQ(Pass(a, 50, 10, kClick), K{5});
    EXPECT_EQ(a.visualState, Field::kEditing);
    EXPECT_EQ(input.root.capturedWidget, nullptr);
    EXPECT_TRUE(a.GetModel().IsEditing());
    // The caret index names the character to its left: after the three characters of "old" it is
    // 2, and before the first character it is -1.
    EXPECT_EQ(a.GetModel().GetCaretIndex(), 2);
    EXPECT_EQ(a.GetVisualState(), 3u);
}

TEST_F(InputFieldTest, KeysEditTheTextAndEscapeRestoresIt)
{
    a.SetText(u"as");
    ClickOn(a);
    struct Step {
        const char* what;
        uint16_t key;
        uint32_t repeat;
        K kinds;
        const char16_t* text;
        int32_t caret;
    };
    // Each row continues from the text and caret the previous one left, so their order matters.
    // Editing starts with "as" and the caret at 1. After the left key the caret is at 2 in "asas",
    // so delete removes the character at index 3. Backspace at -1 removes nothing, yet the key
    // still reports kind 7.
    const Step steps[] = {
        {"a character", kKeyA, 0, {7}, u"asa", 2},
        {"held, not a repeat step", kKeyS, VCUIKeyboard::kRepeatHeld, {}, u"asa", 2},
        {"repeat step", kKeyS, VCUIKeyboard::kRepeatStep, {7}, u"asas", 3},
        {"shift does nothing", kShift, 0, {}, u"asas", 3},
        {"left", kLeft, 0, {7}, u"asas", 2},
        {"delete right of the caret", kDelete, 0, {7}, u"asa", 2},
        {"home", kHome, 0, {7}, u"asa", -1},
        {"backspace at the start", kBackspace, 0, {7}, u"asa", -1},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Press(a, step.key, step.repeat), step.kinds) << step.what;
        EXPECT_EQ(a.GetModel().GetText(), step.text) << step.what;
        EXPECT_EQ(a.GetModel().GetCaretIndex(), step.caret) << step.what;
    }
    // Escape reports the end of editing with kind 6 and brings back the text from before the
    // click, dropping the "asa" typed so far.
    EXPECT_EQ(Press(a, kEscape), K{6});
    EXPECT_EQ(a.GetText(), u"as");
    EXPECT_EQ(a.visualState, Field::kIdle);
    EXPECT_FALSE(a.GetModel().IsEditing());
    EXPECT_EQ(a.renderer.lastDrawn[0], kNoSurface);
    EXPECT_EQ(a.renderer.lastDrawn[1], kNoSurface);
}

TEST_F(InputFieldTest, EnterCommitsOnlyANonEmptyText)
{
    ClickOn(a);
    // Enter on an empty text is ignored: no event is sent and the field stays in editing.
    EXPECT_EQ(Press(a, kEnter), K{}) << "empty text";
    EXPECT_EQ(a.visualState, Field::kEditing);
    Press(a, kKeyA);
    const VCUIEvent* chain = nullptr;
    // Press returns kinds only, and this test also needs the source of the second event, so the
    // key is sent by hand.
    input.Key(kEnter, VCUIKeyboard::kKeyDown);
    chain = a.ProcessInput(input.At(50, 10));
    input.ClearKeys();
    // The end of editing comes first in the chain, followed by the commit.
    EXPECT_EQ(ChainKinds(chain), (K{6, 1}));
    EXPECT_EQ(chain->next->source, &a);
    EXPECT_EQ(a.GetText(), u"a");
    EXPECT_EQ(a.text, u"a");
    EXPECT_EQ(a.visualState, Field::kIdle);
}

TEST_F(InputFieldTest, AKeyWithoutACharacterIsReportedAndSkipped)
{
    // The collector has to exist before the key is pressed to catch the report.
    ReportCollector reports;
    ClickOn(a);
    EXPECT_EQ(Press(a, kF1), K{});
    EXPECT_EQ(reports.Count("No conversion for the scan code 59"), 1) << reports.Texts();
    EXPECT_EQ(a.GetModel().GetText(), u"");
    EXPECT_EQ(a.visualState, Field::kEditing);
}

TEST_F(InputFieldTest, HoldingTheButtonOffTheFieldEndsEditingKeepingTheText)
{
    ClickOn(a);
    Press(a, kKeyA);
    // y = 200 is below the box. The kind is 6 as with Escape, but the typed text is kept.
    EXPECT_EQ(Pass(a, 50, 200, kHeld), K{6});
    EXPECT_EQ(a.GetModel().GetText(), u"a");
    EXPECT_EQ(a.visualState, Field::kIdle);
}

TEST_F(InputFieldTest, GroupedFieldsAreSelectedOneAtATime)
{
    // The fields form a closed ring, so the others can be reached from whichever field is
    // selected.
    a.SetNext(&b);
    b.SetNext(&c);
    c.SetNext(&a);
    Field* fields[] = {&a, &b, &c};
    EXPECT_EQ(Field::FindActiveField(fields, 3), kNoActiveField);
    // A grouped field reports only the hover; the click selects it without starting to edit, so
    // the kind 5 of a stand-alone field is absent.
    EXPECT_EQ(ClickOn(a), K{0});
    EXPECT_EQ(a.visualState, Field::kSelected);
    EXPECT_EQ(input.root.capturedWidget, nullptr);
    EXPECT_EQ(Field::FindActiveField(fields, 3), 0u);
    EXPECT_EQ(Pass(a, 50, 5, kDouble), K{2});
    b.StartEditing();
    EXPECT_EQ(a.visualState, Field::kSelected) << "starting to edit leaves the group alone";
    // Selecting c resets every other field of the ring, which clears the selection of a and also
    // ends the editing of b.
    EXPECT_EQ(ClickOn(c), K{0});
    EXPECT_EQ(a.visualState, Field::kIdle);
    EXPECT_EQ(b.visualState, Field::kIdle);
    EXPECT_FALSE(b.GetModel().IsEditing());
    EXPECT_EQ(c.visualState, Field::kSelected);
    a.SelectInGroup();
    EXPECT_EQ(c.visualState, Field::kIdle);
    EXPECT_EQ(a.visualState, Field::kSelected);
    // A disabled field does not count as active, even if it was the selected one.
    a.enabled = 0;
    EXPECT_EQ(Field::FindActiveField(fields, 3), kNoActiveField);
    // A stand-alone field is not selected.
    Field alone;
    alone.SelectInGroup();
    EXPECT_EQ(alone.visualState, Field::kIdle);
}

TEST_F(InputFieldTest, DrawsWithTheFontOfItsEnabledStateInAGrownRegion)
{
    a.SetLabel(u"Name");
    EXPECT_EQ(a.renderer.label, u"Name");
    EXPECT_EQ(a.renderer.showLabel, 1);
    a.Draw();
    a.enabled = 0;
    a.Draw();
    // Both records hold the enabled draw first and the disabled one second.
    EXPECT_EQ(a.renderer.fontsUsed, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(a.renderer.draws, (std::vector<uint32_t>{1, 0}));
    a.enabled = 1;
    a.shownWhenIdle = 0;
    a.Draw();
    EXPECT_EQ(a.renderer.draws.size(), 2u) << "nothing to draw in an invisible state";
    VCUIDrawEvent* drawn = a.CollectDrawEvent(0);
    // The region is the box from (0, 0) to (100, 20) grown by 5 on each side.
    EXPECT_EQ(drawn->region.min, VCGeoPoint2D(-5, -5));
    EXPECT_EQ(drawn->region.max, VCGeoPoint2D(105, 25));
    a.shownWhenIdle = 1;
    // Buffer 1 is marked as already drawn, so that the stale flag alone decides between kind 3 and
    // kind 0.
    a.renderer.lastDrawn[1] = 101;
    a.renderer.stale = true;
    EXPECT_EQ(a.CollectDrawEvent(1)->kind, 3u) << "caret or text changed";
    a.renderer.stale = false;
    EXPECT_EQ(a.CollectDrawEvent(1)->kind, 0u);
}

} // namespace
