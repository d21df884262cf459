// Placeholder for the typed command line of a running mission, a local object of the run
// loop: it closes at once; its switches keep their defaults. The player-character subsystem replaces it with the console.
// Replaced by: the typed in-game command line of a running mission.
// Stands since 2026-12-14, when the launcher loop and the mission object landed.
#pragma once

#include <cstdint>

class MWEngine;

class MWCheatConsole {
public:
    explicit MWCheatConsole(MWEngine* engine) : engine(engine) {}

    // False when the line was closed.
    bool OnKey(char character);

    MWEngine* engine;
};

// A switch of the command line: while on, NPC perception rates no posse member.
uint8_t& PosseInvisibilitySwitch();
