// Placeholder for the game settings record that the launcher fills: only the fields the world
// reads. The game-flow subsystem replaces it with the full record.
#pragma once

#include <cstdint>
#include <string>

struct GameSettings {
    std::string levelsFolder = "Data\\Levels";
    // 1 = level scripts run; the launcher sets it at start-up.
    uint8_t scriptOption = 0;
    uint8_t frameStatistics = 0;
    uint8_t skipFailureTests = 0;
    uint8_t eventLog = 0;

    // The program's one record.
    static GameSettings& Current();
};
