// Placeholder for the mission object of the game flow, which creates and runs the world: only
// its part of a save. The game-flow subsystem replaces it with the whole class.
#pragma once

class VCFile;
struct GameInput;

class MWGame {
public:
    MWGame();
    ~MWGame();
    MWGame(const MWGame&) = delete;
    MWGame& operator=(const MWGame&) = delete;

    // The running mission's game object; null when none exists.
    static MWGame* Instance();

    // Its part of a save, given the command record or none.
    bool Serialize(VCFile& file, GameInput* input);
};
