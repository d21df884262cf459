// The sample level's compiled script, a "StartUp" class: "Initialize" chooses the victory's
// closing text and answers 0; "Briefing" adds
// the mission's one objective; in one period "HourGlass" starts the level's dialogue;
// "CheckVictoryCondition" answers won, choosing the victory's closing text again, once both posse
// members stand on the door step (the level's script zone 0), 0 before.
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
    // The objective "Briefing" adds.
    static constexpr int32_t kObjective = 0;
};
