// Turns the keyboard and mouse into the command record of one mission. Created by the
// mission being played; while it exists the shell reaches it through Current().
// Placeholder: only what the shell needs when the window regains the focus.
#pragma once

#include <array>
#include <cstdint>

class MWGameInputTranslator {
public:
    static constexpr int kKeyCount = 256;

    MWGameInputTranslator();
    ~MWGameInputTranslator();
    MWGameInputTranslator(const MWGameInputTranslator&) = delete;
    MWGameInputTranslator& operator=(const MWGameInputTranslator&) = delete;

    // The translator of the running mission, or none.
    static MWGameInputTranslator* Current();

    // Forgets the keys held so far, so that keys held while the window had no focus do not
    // count as new presses.
    void ResetKeys();

    std::array<uint8_t, kKeyCount> previousKeys{};
    std::array<bool, 2> latchedCommands{};
};
