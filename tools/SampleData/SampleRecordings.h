// Recordings of our sample missions played by hand, in the recorded-input text: the first mission
// to victory (each member selected with a click on his body and sent to the door step with a
// click there; the victory check then ends the mission won); the camp to defeat (the knife
// thrower selected by his key, the view scrolled over the camp, and a click that walks him up
// to the guard before the store, into his view: the guard shoots him down); the camp to victory
// (the knife thrower and the carrier wait west of the store until the soldier on his round has
// gone by, the knife thrower steps up beside the store's wall and throws his knife at the guard,
// the carrier lifts the senseless prisoner by the store's west wall and carries him out of the
// camp, while the lock picker picks the store's lock and hides inside from the soldier on his
// round); the town to victory (the gambler and the binder selected by their keys run into the dark
// lane, which brings the villain out to his post; the gambler's kick lays him down and the
// binder's rope ties him).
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

    // The frame by which the camp's defeat has come, and a frame mid-walk for a quick save.
    static constexpr uint32_t kCampDefeatFrames = 1600;
    static constexpr uint32_t kCampDefeatMidway = 400;
    // Where the camp's defeat sends the knife thrower: in front of the guard, in his view.
    static constexpr int kCampDefeatSpotX = 1300;
    static constexpr int kCampDefeatSpotY = 1050;

    static std::string CampDefeat();

    // The frame by which the town's victory has come (the victory check follows the tie at about
    // frame 1000), and a frame mid-recording for a quick save: the two on their run to the lane.
    static constexpr uint32_t kTownVictoryFrames = 1400;
    static constexpr uint32_t kTownVictoryMidway = 400;

    static std::string TownVictory();

    // The frame by which the camp's victory has come, and a frame while the posse walks up (no
    // recorded input near it) for a quick save.
    static constexpr uint32_t kCampVictoryFrames = 2000;
    static constexpr uint32_t kCampVictoryMidway = 800;

    static std::string CampVictory();
};
