// Measuring text (target: at least 20 M characters/s) and laying out 2,000 words in a box
// (target: under 1 ms), beside a plain table-sum over the same characters as this run's baseline.
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "VCLIBNG/Text/VCTextLayout.h"
#include "VCLIBNG/Text/VCTextSpliter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A font of every printable ASCII character; measuring needs no surfaces.
VCFont& BenchFont()
{
    // Static, so the glyphs are set on the first call only and the benchmarks that take this font
    // measure with the same one.
    static VCFont font;
    static bool made = false;
    if (!made) {
        font.SetName("bench");
        font.SetLetterSpacing(1);
        // The second value runs from 4 to 8: 'a' is 97, 97 % 5 is 2, so it gets 6. The baseline's
        // table repeats this formula and adds 1, so change both together.
        for (char16_t c = 32; c < 127; ++c)
            font.SetGlyph(c,
                          {static_cast<uint32_t>(c) * 8, static_cast<uint32_t>(4 + c % 5), -1, 1});
        made = true;
    }
    return font;
}

// The same text on every run: word i has 2 + (i * 7) % 9 letters, between 2 and 10. Word 0 is
// "ab", word 1 is "bcdefghij". Every 40th word ends in a line feed, the others in a space, so the
// text always ends in a separator.
std::u16string Words(int count)
{
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 2 + (i * 7) % 9; ++k)
            text += static_cast<char16_t>(u'a' + (i + k) % 26);
        text += (i % 40 == 39) ? u'\n' : u' ';
    }
    return text;
}

void BM_MeasureText(benchmark::State& state)
{
    VCFontRenderer renderer(&BenchFont(), 0);
    const std::u16string text = Words(2000);
    for (auto _ : state) benchmark::DoNotOptimize(renderer.MeasureText(text));
    // Items are characters here, separators included, so the reported rate compares directly with
    // the baseline's.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_MeasureText)->Unit(benchmark::kMicrosecond);

void BM_BaselineAdvanceTableSum(benchmark::State& state)
{
    const std::u16string text = Words(2000);
    // One entry for each char16_t value, so the lookup needs no range check; the line feed keeps
    // 0.
    std::vector<int32_t> advance(65536, 0);
    for (char16_t c = 32; c < 127; ++c) advance[c] = 4 + c % 5 + 1;
    for (auto _ : state) {
        int32_t sum = 0;
        for (char16_t c : text) sum += advance[c];
        // Without this the compiler could drop the unused sum and the loop with it.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BaselineAdvanceTableSum)->Unit(benchmark::kMicrosecond);

// What DrawTextInBox does before it draws: split, measure every word, fit the lines.
void BM_LayOut2000WordsInABox(benchmark::State& state)
{
    VCFontRenderer renderer(&BenchFont(), 0);
    const std::u16string text = Words(2000);
    for (auto _ : state) {
        // Built anew in each pass, so its setup is timed too.
        VCTextSpliter<char16_t> split;
        split.Split(text, u" \n\r\t");
        const auto& words = split.Words();
        std::vector<VCTextLayoutWord> measured(words.size());
        for (size_t i = 0; i < words.size(); ++i) {
            measured[i].width = renderer.MeasureText(words[i]);
            measured[i].length = static_cast<uint32_t>(words[i].size());
            // The last word never gets the flag, even though the text ends in a line feed.
            measured[i].lineFeedAfter = i + 1 < words.size() && split.Separators()[i] == u"\n";
        }
        auto lines =
            VCTextLayout::Layout(measured, renderer.MeasureText(u" "), 10, 10, 610, 1000, 2, 14);
        benchmark::DoNotOptimize(lines.data());
    }
    // Items are words here; the 2000 must match the count given to Words.
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_LayOut2000WordsInABox)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
