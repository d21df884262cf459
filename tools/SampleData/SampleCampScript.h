// The camp mission's compiled script: a "StartUp" class with "Initialize" (the objectives are
// shown: the guard taken down, then the prisoner brought out), "Briefing", "HourGlass" (the
// first objective done once the guard lies senseless or dead), and "CheckVictoryCondition", which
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

    // `prisoner`, `guard`: the prisoner's and the store guard's actor ids (their places in the
    // level's element list); `camp`: the location id of the camp's zone.
    static std::string Bytes(uint16_t prisoner, uint16_t guard, uint16_t camp);
    // The mission's script strings, one per line of its .stf file; the first are the objectives.
    static const std::vector<std::string>& Strings();
    // The objectives "Initialize" adds: ids 0 to kObjectives - 1, the guard's first.
    static constexpr size_t kObjectives = 2;
    static constexpr int32_t kGuardDown = 0;
};
