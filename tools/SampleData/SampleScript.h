// The sample level's compiled script: a "StartUp" class whose "Initialize", "Briefing",
// "HourGlass" and "CheckVictoryCondition" each answer 0, so the mission neither ends nor fails
// by itself; in one period the hour-glass starts the level's dialogue.
#pragma once

#include <string>
#include <vector>

class SampleScript {
public:
    static const std::vector<const char*>& Events();
    // The whole .scb file.
    static std::string Bytes();
    // The level's script strings, one per line of its .stf file.
    static const std::vector<std::string>& Strings();
};
