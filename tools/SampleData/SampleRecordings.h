// Recordings of our sample missions played by hand, in the recorded-input text: the first mission
// to victory (each member selected with a click on his body and sent to the door step with a
// click there; the victory check then ends the mission won).
#pragma once

#include <cstdint>
#include <string>

class SampleRecordings {
public:
    // The frame by which the first mission's recording has been won, with the time the victory
    // check takes; a player that runs past it has failed.
    static constexpr uint32_t kFirstMissionFrames = 1500;
    // The frame, mid-recording, at which a test may quick save: the first member on his way.
    static constexpr uint32_t kFirstMissionMidway = 40;

    static std::string FirstMissionVictory();
};
