// The text model of a text field: caret, widths, maximum length, saved text, visible parts, and
// a character the font cannot show refused with its report.
#include "VCLIBNG/UI/VCUIInputFieldText.h"

#include "support/ReportCollector.h"
#include "support/UI/PixelTestFont.h"

#include <gtest/gtest.h>

namespace {

// Edits a text model without any window or drawing and checks its text, caret and visible parts
// after each step. The fixture gives the model a font before every test, because inserting needs
// one. The caret index names the character left of the caret, so -1 is the start and the pixel
// offset is (index + 1) * w. Tests that edit in the middle first call SetText and then SetEditing,
// which moves the caret to the end.
class InputFieldTextTest : public ::testing::Test {
protected:
    void SetUp() override { model.SetFonts(font.get(), font.get()); }

    // The model is given a raw pointer to this font. Members are destroyed in reverse order, so
    // the font has to stay declared before the model to outlive it.
    std::unique_ptr<VCFont> font = MakePixelTestFont("fieldtext");
    const uint32_t w = PixelTestCharWidth();
    VCUIInputFieldText model;
};

TEST_F(InputFieldTextTest, StartsWithAnEmptyTextAndTheCaretAtTheStart)
{
    EXPECT_EQ(model.GetText(), u"");
    EXPECT_EQ(model.GetLength(), 0u);
    EXPECT_EQ(model.GetCaretIndex(), -1);
    EXPECT_EQ(model.GetCaretOffset(), 0u);
    EXPECT_FALSE(model.IsEditing());
    EXPECT_EQ(model.GetMaxLength(), VCUIInputFieldText::kUnlimited);
}

TEST_F(InputFieldTextTest, SetTextLeavesTheCaretAtTheStartUntilEditingBegins)
{
    model.SetText(u"abc");
    EXPECT_EQ(model.GetText(), u"abc");
    EXPECT_EQ(model.GetCaretIndex(), -1);
    EXPECT_EQ(model.GetCaretOffset(), 0u);
    model.SetEditing(true);
    EXPECT_TRUE(model.IsEditing());
    // Three characters put the caret on index 2, with all three widths to its left.
    EXPECT_EQ(model.GetCaretIndex(), 2);
    EXPECT_EQ(model.GetCaretOffset(), 3 * w);
}

TEST_F(InputFieldTextTest, CaretMovesAndDeletionsFollowTheCaret)
{
    model.SetText(u"abcd");
    model.SetEditing(true);
    struct Step {
        const char* what;
        int op; // 0 move caret (arg = direction), 1 delete at (arg = index)
        int32_t arg;
        const char16_t* text;
        int32_t caret;
    };
    // The rows run on one model, so each starts from the text and caret the row before left, and
    // their order matters. With "abc" and the caret at 1, deleting index 1 removes "b" and pulls
    // the caret back to 0; deleting index 1 again removes "c", which lies after the caret, so the
    // caret stays.
    const Step steps[] = {
        {"delete right of the caret at the end", 1, 4, u"abcd", 3},
        {"index past the text", 1, 7, u"abcd", 3},
        {"backspace", 1, -1, u"abc", 2},
        {"right stops at the last", 0, VCUIInputFieldText::kCaretRight, u"abc", 2},
        {"left", 0, VCUIInputFieldText::kCaretLeft, u"abc", 1},
        {"delete the character left of the caret by index", 1, 1, u"ac", 0},
        {"delete a character after the caret", 1, 1, u"a", 0},
        {"start", 0, VCUIInputFieldText::kCaretStart, u"a", -1},
        {"left stops at the start", 0, VCUIInputFieldText::kCaretLeft, u"a", -1},
        {"backspace at the start", 1, -1, u"a", -1},
        {"end", 0, VCUIInputFieldText::kCaretEnd, u"a", 0},
        {"unknown direction", 0, 9, u"a", 0},
    };
    for (const Step& step : steps) {
        if (step.op == 0)
            model.MoveCaret(static_cast<uint32_t>(step.arg));
        else
            model.DeleteAt(step.arg);
        EXPECT_EQ(model.GetText(), step.text) << step.what;
        EXPECT_EQ(model.GetCaretIndex(), step.caret) << step.what;
        // Adding 1 before the cast turns the start index -1 into offset 0.
        EXPECT_EQ(model.GetCaretOffset(), static_cast<uint32_t>(step.caret + 1) * w) << step.what;
    }
}

TEST_F(InputFieldTextTest, InsertsAtTheCaretUpToOneLessThanTheMaximum)
{
    model.SetMaxLength(5);
    // A maximum of 5 holds 4 characters, so "o" and "!" are both refused.
    for (char16_t c : std::u16string(u"hello!")) model.InsertChar(c);
    EXPECT_EQ(model.GetText(), u"hell");
    EXPECT_FALSE(model.InsertChar(u'x'));
    model.MoveCaret(VCUIInputFieldText::kCaretStart);
    // With the caret at the start, index 0 is the "h" to its right. Removing it makes room for one
    // character, and "j" goes in front of "ell".
    model.DeleteAt(0);
    EXPECT_TRUE(model.InsertChar(u'j'));
    EXPECT_EQ(model.GetText(), u"jell");
    EXPECT_EQ(model.GetCaretIndex(), 0);
    // SetText consults neither the maximum nor the font.
    model.SetText(u"longer text");
    EXPECT_EQ(model.GetLength(), 11u);
}

TEST_F(InputFieldTextTest, RefusesACharacterMissingFromTheFontWithItsReport)
{
    ReportCollector reports;
    model.SetText(u"ab");
    model.SetEditing(true);
    // 0x00E9 is 233, the number the report prints.
    EXPECT_FALSE(model.InsertChar(0x00E9));
    EXPECT_EQ(model.GetText(), u"ab");
    EXPECT_EQ(reports.Count("Unable to insert a character (233) : the current font (fieldtext) "
                            "has no representation for it"),
              1)
        << reports.Texts();
    // Without a font nothing can be shown, so nothing is inserted.
    VCUIInputFieldText bare;
    EXPECT_FALSE(bare.InsertChar(u'a'));
    EXPECT_EQ(bare.GetLength(), 0u);
}

TEST_F(InputFieldTextTest, VisibleTextHoldsTheCharactersNearestTheCaretThatFit)
{
    model.SetText(u"abcdefgh");
    model.SetEditing(true);
    // Three steps left take the caret from index 7 to 4.
    for (int i = 0; i < 3; ++i) model.MoveCaret(VCUIInputFieldText::kCaretLeft);
    // Caret after "e": left part ends at the caret, right part starts after it.
    EXPECT_EQ(model.GetVisibleText(VCUIInputFieldText::kBeforeCaret, 3 * w), u"cde");
    // One pixel short of three characters leaves room for two whole ones, and the one farthest
    // from the caret, "c", is dropped.
    EXPECT_EQ(model.GetVisibleText(VCUIInputFieldText::kBeforeCaret, 3 * w - 1), u"de");
    EXPECT_EQ(model.GetVisibleText(VCUIInputFieldText::kBeforeCaret, 100 * w), u"abcde");
    EXPECT_EQ(model.GetVisibleText(VCUIInputFieldText::kAfterCaret, 2 * w), u"fg");
    EXPECT_EQ(model.GetVisibleText(VCUIInputFieldText::kAfterCaret, 100 * w), u"fgh");
    EXPECT_EQ(model.GetVisibleText(VCUIInputFieldText::kAfterCaret, w - 1), u"");
    model.MoveCaret(VCUIInputFieldText::kCaretStart);
    EXPECT_EQ(model.GetVisibleText(VCUIInputFieldText::kBeforeCaret, 100 * w), u"");
}

TEST_F(InputFieldTextTest, RestoreTextGivesBackTheSavedTextWithTheCaretAtTheStart)
{
    model.SetText(u"name");
    model.SaveText();
    model.SetEditing(true);
    // Removes the "e" left of the caret, so the two inserts follow "nam".
    model.DeleteAt(-1);
    model.InsertChar(u'X');
    model.InsertChar(u'Y');
    EXPECT_EQ(model.GetText(), u"namXY");
    model.RestoreText();
    EXPECT_EQ(model.GetText(), u"name");
    // Restoring keeps the saved copy.
    EXPECT_EQ(model.GetSavedText(), u"name");
    EXPECT_EQ(model.GetCaretIndex(), -1);
    EXPECT_EQ(model.GetCaretOffset(), 0u);
}

} // namespace
