// The typed command line: Enter on a full line (131 characters: four code words, then spaces, so
// that the split makes a word of every space) in a world of 500 objects that the first word fills,
// beside a bare split of the same line, in the same run (target: under 20 us).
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
    // Each run fills the line again; the baseline copies it as well.
    bool open = true;
    const double enter = MedianMicroseconds(kRuns, [&](int) {
        fill();
        open = console.OnKey('\r') && open;
    });
    std::vector<char> copy(MWCheatConsole::kTextSize);
    size_t words = 0;
    const double bare = MedianMicroseconds(kRuns, [&](int) {
        std::memcpy(copy.data(), line.c_str(), line.size() + 1);
        words += MWCheatConsole::SplitWords(copy.data()).size();
    });
    std::printf("%-44s %9.3f us   baseline %9.3f us   speed %5.1f%% of baseline   (target: < 20 "
                "us; %zu words, open %d)\n",
                "command line: Enter on a full line", enter, bare, 100.0 * bare / enter, words,
                open ? 1 : 0);
    return 0;
}
