// The typed command line: Enter on a full line (131 characters: four code words, then spaces, so
// that the split makes a word of every space) in a world of 500 objects that the first word fills,
// beside a bare split of the same line, in the same run (target: under 20 us).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Elements/MWElementObject.h"
#include "Posse/MWCheatConsole.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "World/MWEngine.h"
#include "support/BenchTimer.h"

namespace {

constexpr int kRuns = 2001;
constexpr int kObjects = 500;

// The median of the timed part of each run, in microseconds; prepare runs untimed before it.
template <typename Prepare, typename Fn>
double MedianOf(Prepare&& prepare, Fn&& fn)
{
    std::vector<double> times;
    const int runs = BenchCount(kRuns);
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        fn();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    VCDrawManager draw;
    auto engine = std::make_unique<MWEngine>(nullptr, nullptr);
    engine->drawManager = &draw;
    // The world deletes its elements.
    for (int i = 0; i < kObjects; ++i) {
        auto* object = new MWElementObject;
        object->subtype = i % 2 == 0 ? 12 : 11;
        engine->elementList.push_back(object);
    }
    std::string line = "TANGLEUP GLIMMERFAX BROSNA QUILLFERN";
    line.resize(MWCheatConsole::kMaxLength, ' ');

    MWCheatConsole console(engine.get());
    const auto fill = [&] {
        std::memcpy(console.text.data(), line.c_str(), line.size() + 1);
        console.length = static_cast<uint16_t>(line.size());
    };
    bool open = true;
    const double enter = MedianOf(fill, [&] { open = console.OnKey('\r') && open; });
    std::vector<char> copy(MWCheatConsole::kTextSize);
    size_t words = 0;
    const double bare = MedianOf([&] { std::memcpy(copy.data(), line.c_str(), line.size() + 1); },
                                 [&] { words += MWCheatConsole::SplitWords(copy.data()).size(); });
    std::printf("%-44s %9.3f us   baseline %9.3f us   speed %5.1f%% of baseline   (target: < 20 "
                "us; %zu words, open %d)\n",
                "command line: Enter on a full line", enter, bare, 100.0 * bare / enter, words,
                open ? 1 : 0);
    return 0;
}
