// Word splitting and word wrapping without any surface: words are measured at 10 pixels
// per character and a space is 5 pixels wide.
#include "VCLIBNG/Text/VCTextLayout.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/Text/VCTextSpliter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the path from a text to placed words: the splitter cuts it at separators, Measure turns
// the pieces into words with a width and a line feed mark, Layout groups them into lines, and
// WordPositions gives each word its x. With 10 pixels a character and 5 a space, every break and
// position can be worked out by hand. The last test takes its widths from a font renderer instead,
// to push extreme numbers through the same layout.
constexpr int32_t kCharWidth = 10;
constexpr int32_t kSpace = 5;
const std::u16string kSeparators = u" \n\r\t";

std::vector<VCTextLayoutWord> Measure(const std::u16string& text)
{
    VCTextSpliter<char16_t> split;
    split.Split(text, kSeparators);
    std::vector<VCTextLayoutWord> words;
    for (size_t i = 0; i < split.Words().size(); ++i) {
        VCTextLayoutWord w;
        w.length = static_cast<uint32_t>(split.Words()[i].size());
        w.width = static_cast<int32_t>(w.length) * kCharWidth;
        // Separator i follows word i and is the first of its run, so only a run that begins with a
        // line feed ends the line. The last word may have no separator behind it, so the index
        // check comes first and a trailing line feed is not marked.
        w.lineFeedAfter = i + 1 < split.Words().size() && split.Separators()[i] == u"\n";
        words.push_back(w);
    }
    return words;
}

std::vector<VCTextLayoutLine> Lay(const std::u16string& text, float width, uint16_t alignment = 0)
{
    const auto words = Measure(text);
    // The box runs from 0, 0 to width, 500, and lines are 20 pixels apart.
    return VCTextLayout::Layout(words, kSpace, 0.0f, 0.0f, width, 500.0f, alignment, 20);
}

TEST(TextSpliterTest, SplitsWordsAndDropsRepeatedSeparators)
{
    struct Case {
        std::u16string text;
        std::vector<std::u16string> words;
        std::vector<std::u16string> separators;
    };
    // Separators before the first word are dropped, and of each later run only the first character
    // is kept. A run at the end of the text is kept as well, so the second case has as many
    // separators as words.
    const Case cases[] = {
        {u"a b", {u"a", u"b"}, {u" "}},
        {u"  a  b ", {u"a", u"b"}, {u" ", u" "}},
        {u"a\r\nb", {u"a", u"b"}, {u"\r"}},
        {u"a\n\nb", {u"a", u"b"}, {u"\n"}},
        {u"word", {u"word"}, {}},
        {u"", {}, {}},
        {u" \n\t\r", {}, {}},
    };
    // One splitter serves all the cases, so each Split has to replace the results of the one
    // before.
    VCTextSpliter<char16_t> split;
    for (const Case& c : cases) {
        split.Split(c.text, kSeparators);
        EXPECT_EQ(split.Words(), c.words);
        EXPECT_EQ(split.Separators(), c.separators);
    }
}

// Which words go on which line, as (first, last) pairs.
TEST(TextLayoutTest, LineBreaks)
{
    using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Case {
        const char* what;
        std::u16string text;
        float width;
        Ranges lines;
    };
    // In a box of 100, "aaaa bbbb" is 85 wide and a third word no longer fits. With "cccc" last,
    // "bbbb" moves down to join it, again 85 wide; with "cccccc" the pair would be 105, so the
    // last word goes alone. A line's only word is not taken away, which is why "aaaaaaaa bb" stays
    // split in two.
    const Case cases[] = {
        {"two words fit", u"a b", 100, {{0, 1}}},
        {"line feed breaks", u"a\nb", 100, {{0, 0}, {1, 1}}},
        {"empty line is lost", u"a\n\nb", 100, {{0, 0}, {1, 1}}},
        {"carriage return acts as a space", u"a\r\nb", 100, {{0, 1}}},
        {"only separators", u" \n \r\t", 100, {}},
        {"short last word takes the one before", u"aaaa bbbb cccc", 100, {{0, 0}, {1, 2}}},
        {"long last word moves alone", u"aaaa bbbb cccccc", 100, {{0, 1}, {2, 2}}},
        {"short last word after a one-word line", u"aaaaaaaa bb", 100, {{0, 0}, {1, 1}}},
        {"one-word line before a short paragraph end",
         u"aaaaaaaa bb\ncc",
         100,
         {{0, 0}, {1, 1}, {2, 2}}},
        {"short paragraph end takes the word before",
         u"aaa bbb cccc\ndd",
         100,
         {{0, 0}, {1, 2}, {3, 3}}},
        {"overlong first word stays", u"aaaaaaaaaaaa b", 100, {{0, 0}, {1, 1}}},
        {"overlong middle word overflows its line", u"a bbbbbbbbbbbb c d", 100, {{0, 1}, {2, 3}}},
        {"zero-width box", u"aa bb", 0, {{0, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        const auto lines = Lay(c.text, c.width);
        Ranges got;
        for (const auto& l : lines) got.emplace_back(l.first, l.last);
        EXPECT_EQ(got, c.lines) << c.what;
    }
}

TEST(TextLayoutTest, LineWidthsFollowTheFitting)
{
    // Moving a word down takes off its width but not the space before it.
    const auto lines = Lay(u"aaaa bbbb cccc", 100);
    ASSERT_EQ(lines.size(), 2u);
    // The full line was 40 + 5 + 40 = 85. Taking off "bbbb" leaves 45 although "aaaa" alone is 40,
    // so the stored width can exceed the visible text by one space.
    EXPECT_EQ(lines[0].width, 45);
    EXPECT_EQ(lines[1].width, 85);
    const auto plain = Lay(u"aaaa bbbb cccccc", 100);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].width, 85);
    EXPECT_EQ(plain[1].width, 60);
}

TEST(TextLayoutTest, PositionsForEachAlignment)
{
    struct Case {
        const char* what;
        std::u16string text;
        float width;
        uint16_t alignment;
        std::vector<float> xs;
        int32_t gap;
    };
    // "aa bb cc" is 70 pixels wide.
    const Case cases[] = {
        {"left", u"aa bb cc", 100, VCTextLayout::Left, {0, 25, 50}, 5},
        {"centre", u"aa bb cc", 100, VCTextLayout::Centre, {15, 40, 65}, 5},
        {"centre, odd slack rounds down", u"aa bb cc", 101, VCTextLayout::Centre, {15, 40, 65}, 5},
        {"right", u"aa bb cc", 100, VCTextLayout::Right, {30, 55, 80}, 5},
        {"justify, full line ends flush", u"aa bb cc", 100, VCTextLayout::Justify, {0, 35, 80}, 15},
        {"justify, loose line is widened but not flush",
         u"aa bb cc",
         200,
         VCTextLayout::Justify,
         {0, 68, 136},
         48},
        {"justify, two words keep the space, the last ends flush",
         u"aaaa bbbb",
         100,
         VCTextLayout::Justify,
         {0, 60},
         5},
        {"justify, under 70 percent stays left", u"aa bb", 100, VCTextLayout::Justify, {0, 25}, 5},
    };
    for (const Case& c : cases) {
        const auto words = Measure(c.text);
        const auto lines =
            VCTextLayout::Layout(words, kSpace, 0.0f, 0.0f, c.width, 50.0f, c.alignment, 20);
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(VCTextLayout::WordPositions(lines[0], words), c.xs) << c.what;
        EXPECT_EQ(lines[0].gap, c.gap) << c.what;
    }
}

TEST(TextLayoutTest, LinesStepDownAndWideLinesLandOutside)
{
    const auto words = Measure(u"aa\nbb\ncc");
    // The last argument is the step between lines, here 12, so the lines start at 7, 19 and 31
    // although the box ends at 20.
    const auto lines = VCTextLayout::Layout(words, kSpace, 10.0f, 7.0f, 110.0f, 20.0f, 0, 16 - 4);
    ASSERT_EQ(lines.size(), 3u); // lines below the box still count
    EXPECT_FLOAT_EQ(lines[0].y, 7.0f);
    EXPECT_FLOAT_EQ(lines[1].y, 19.0f);
    EXPECT_FLOAT_EQ(lines[2].y, 31.0f);
    EXPECT_FLOAT_EQ(lines[1].x, 10.0f);

    // The word is 120 pixels wide in a box of 100. Centre and right alignment then give an x far
    // beyond any surface, not a small negative one, so a renderer clipping to its box draws
    // nothing of such a line.
    for (uint16_t alignment : {VCTextLayout::Centre, VCTextLayout::Right}) {
        const auto wide = Lay(u"aaaaaaaaaaaa", 100, alignment);
        ASSERT_EQ(wide.size(), 1u);
        EXPECT_GT(wide[0].x, 1.0e9f);
    }
}

TEST(TextLayoutTest, EveryTextEnds)
{
    // Mixed word lengths and paragraph ends in narrow boxes: each line takes a word.
    std::u16string text;
    for (int i = 0; i < 300; ++i) {
        // As 7 and 13 share no factor, the lengths run through all of 1 to 13 before they repeat.
        // Every fifth word ends a paragraph.
        text += std::u16string(static_cast<size_t>(1 + (i * 7) % 13), u'x');
        text += (i % 5 == 4) ? u'\n' : u' ';
    }
    const auto words = Measure(text);
    for (float width : {0.0f, 5.0f, 25.0f, 60.0f, 95.0f, 400.0f}) {
        const auto lines = VCTextLayout::Layout(words, kSpace, 0, 0, width, 10, 2, 10);
        ASSERT_FALSE(lines.empty());
        // Each line has to begin right after the last word of the line before and hold at least
        // one word. Together with the final check against the word count, this shows that no word
        // is lost, repeated or left over, even in a box of width 0.
        uint32_t expected = 0;
        for (const auto& l : lines) {
            EXPECT_EQ(l.first, expected);
            EXPECT_GE(l.last, l.first);
            expected = l.last + 1;
        }
        EXPECT_EQ(expected, words.size());
    }
}

TEST(TextLayoutTest, HostileFontWidthsSaturate)
{
    constexpr int32_t Min = INT32_MIN, Max = INT32_MAX;
    struct Case {
        const char* what;
        int32_t spacing;
        VCFontGlyph glyph;
        int32_t wordWidth; // of "aaaa"
    };
    // Ordinary numbers give 4 * (1 + 0 + 4 + 1) = 24. In the last case the glyph's own sum stops
    // at Max before the spacing is added, so each character is Min + Max = -1 and four make -4;
    // adding everything up first and limiting only the total would give Max instead.
    const Case cases[] = {
        {"ordinary", 1, {0, 4, 0, 1}, 24},
        {"advances at the top", 0, {0, UINT32_MAX, Max, Max}, Max},
        {"spacing at the top", Max, {0, 1, 0, 0}, Max},
        {"everything at the bottom", Min, {0, 0, Min, Min}, Min},
        {"extremes that cancel", Min, {0, UINT32_MAX, Max, Max}, -4},
    };
    for (const Case& c : cases) {
        VCFont font;
        font.SetLetterSpacing(c.spacing);
        font.SetGlyph(u'a', c.glyph);
        // Without a draw manager the renderer only measures.
        VCFontRenderer renderer(&font, 0);
        ASSERT_EQ(renderer.MeasureText(u"aaaa"), c.wordWidth) << c.what;
        // Words this wide still lay out: every word once, in order, on lines of known width.
        VCTextLayoutWord word;
        word.width = c.wordWidth;
        word.length = 4;
        const std::vector<VCTextLayoutWord> words(5, word);
        for (uint16_t alignment = 0; alignment < 4; ++alignment) {
            // The width of one 'a' is passed as the space, so the gaps between words are as
            // extreme as the words themselves.
            const auto lines = VCTextLayout::Layout(words, renderer.MeasureText(u"a"), 0.0f, 0.0f,
                                                    100.0f, 50.0f, alignment, 10);
            uint32_t next = 0;
            for (const VCTextLayoutLine& line : lines) {
                EXPECT_EQ(line.first, next) << c.what;
                next = line.last + 1;
                // The positions are not compared with anything; the call is there to run the
                // position arithmetic on these widths for all four alignments.
                VCTextLayout::WordPositions(line, words);
            }
            EXPECT_EQ(next, words.size()) << c.what << " alignment " << alignment;
        }
    }
}

} // namespace
