// The typed command line of a running mission, a local object of the run loop: the loop feeds it
// one typed character a frame while the line is open; on Enter it applies the line's code words
// (win the mission, refill stocks, hide the posse, switch displays) and prints its answers on the
// draw manager's print page.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class MWEngine;

class MWCheatConsole {
public:
    // Room for kMaxLength characters and the terminating zero.
    static constexpr uint16_t kTextSize = 132;
    static constexpr uint16_t kMaxLength = kTextSize - 1;

    explicit MWCheatConsole(MWEngine* engine) : engine(engine) {}

    // Takes one typed character (0 when none was typed): printable ones join the line upper-cased,
    // 8 removes the last one, 13 applies the line. False asks the run loop to close the line: an
    // empty line entered, or one that ended the mission.
    bool OnKey(char character);
    // Applies the line's code words, each test on its own, then empties the line; always true.
    bool Execute();
    // Splits the text in place: every space becomes a zero and starts a word (two spaces give an
    // empty word between them), the rest is upper-cased. The words in order, at least one.
    static std::vector<char*> SplitWords(char* text);

    MWEngine* engine;
    std::array<char, kTextSize> text{};
    uint16_t length = 0;
    // The run loop's alternate-pause byte, which a code word flips; null without a run loop.
    uint8_t* alternatePause = nullptr;
};

// A switch of the command line: while on, NPC perception rates no posse member.
uint8_t& PosseInvisibilitySwitch();
