// The town mission's compiled script, a "StartUp" class: "Initialize" shows the objectives (the
// villain knocked down, then tied), keeps the townsfolk out of the villain's house, marks him as
// inside and starts the town's fire sound; "Briefing" shows the town from the posse's corner and
// adds the last objective; "HourGlass" brings the villain out of his house, once, when a member
// stands in the lane by its wall (out of his building and off the level, onto his door step, then
// to his post at the lane's foot), marks the first objective done once he lies knocked down, and
// shows the hint while a member stands on the square before the house; "CheckVictoryCondition"
// answers lost once a posse member's or the villain's health is gone, won (with the victory's
// closing text) once the villain lies tied (the posture the scripts read as tied), and 0
// otherwise.
#pragma once

#include <cstddef>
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
        uint16_t lane;
        uint16_t post;
        // The villain's facing at his post.
        uint8_t facing;
    };
    // The global variable that tells whether the villain has come out.
    static constexpr int32_t kOutVariable = 0;
    // `villain`: the villain's actor id (his place in the level's element list).
    static std::string Bytes(uint16_t villain, const Locations& locations);
    // The mission's script strings, one per line of its .stf file: the three objectives, then
    // the hint.
    static const std::vector<std::string>& Strings();
    // The objectives "Initialize" and "Briefing" add: ids 0 to kObjectives - 1.
    static constexpr size_t kObjectives = 3;
    static constexpr int32_t kVillainDown = 0;
    static constexpr int32_t kVillainTied = 1;
    static constexpr int32_t kNobodyFalls = 2;
    static constexpr int32_t kHint = 3;
};
