// Script events of the world object, called on the level script class ("StartUp"). The world
// object derives from it and stores its own machine in `script` once it has bound.
#pragma once

#include <cstdint>
#include <string_view>

class VMCore;

class IEngineScript {
public:
    static constexpr std::string_view kBriefing = "Briefing";
    static constexpr std::string_view kHourGlass = "HourGlass";
    static constexpr std::string_view kCheckVictoryCondition = "CheckVictoryCondition";
    // Answers of "CheckVictoryCondition".
    static constexpr int32_t kMissionWon = 1;
    static constexpr int32_t kMissionFailed = 2;

    // Each answers the script's result, 0 when nothing ran.
    int32_t RaiseInitialize(int32_t value);
    int32_t RaiseBriefing();
    int32_t RaiseHourGlass(int32_t period);
    int32_t RaiseCheckVictoryCondition(int32_t period);

    VMCore* script = nullptr;
};
