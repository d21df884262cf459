// Placeholder for the typed command line of a running mission, a local object of the run
// loop: it closes at once. The player-character subsystem replaces it with the console.
// Replaced by: the typed in-game command line of a running mission.
// Stands since 2026-12-14, when the launcher loop and the mission object landed.
#pragma once

class MWEngine;

class MWCheatConsole {
public:
    explicit MWCheatConsole(MWEngine* engine) : engine(engine) {}

    // False when the line was closed.
    bool OnKey(char character);

    MWEngine* engine;
};
