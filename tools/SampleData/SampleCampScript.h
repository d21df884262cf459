// The camp mission's compiled script: a "StartUp" class with "Initialize" (the objective is
// shown), "Briefing" and "HourGlass" (nothing more to do), and "CheckVictoryCondition", which
// answers lost once a posse member's or the prisoner's health is gone, won (with the victory's
// closing text) once the prisoner is outside the camp's zone, and 0 otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SampleCampScript {
public:
    // The answers of "CheckVictoryCondition".
    static constexpr int32_t kGoOn = 0;
    static constexpr int32_t kWon = 1;
    static constexpr int32_t kLost = 2;

    // `prisoner`: the prisoner's actor id (his place in the level's element list); `camp`: the
    // location id of the camp's zone.
    static std::string Bytes(uint16_t prisoner, uint16_t camp);
    // The mission's script strings, one per line of its .stf file; the first is the objective.
    static const std::vector<std::string>& Strings();
    // The objectives "Initialize" adds: ids 0 to kObjectives - 1.
    static constexpr size_t kObjectives = 1;
};
