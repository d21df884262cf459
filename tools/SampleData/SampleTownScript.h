// The town mission's compiled script, a "StartUp" class: "Initialize" shows the objective, keeps
// the townsfolk out of the villain's house and starts the town's fire sound; "Briefing" shows
// the town from the posse's corner and adds the second objective; "HourGlass" shows the hint
// while a member stands on the square before the house; "CheckVictoryCondition" answers lost
// once a posse member's or the villain's health is gone, won once the villain lies tied (the
// posture the scripts read as tied), and 0 otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SampleTownScript {
public:
    // The answers of "CheckVictoryCondition".
    static constexpr int32_t kGoOn = 0;
    static constexpr int32_t kWon = 1;
    static constexpr int32_t kLost = 2;
    // The posture the scripts read for a man lying tied up.
    static constexpr int32_t kTiedPosture = 7;

    // The script locations the functions use, by id.
    struct Locations {
        uint16_t square;
        uint16_t door;
        uint16_t start;
    };
    // `villain`: the villain's actor id (his place in the level's element list).
    static std::string Bytes(uint16_t villain, const Locations& locations);
    // The mission's script strings, one per line of its .stf file: the two objectives, then
    // the hint.
    static const std::vector<std::string>& Strings();
    static constexpr int32_t kHint = 2;
};
