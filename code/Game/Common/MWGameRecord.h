// The game run's own record inside a savegame, between the grid and the sound: written and read
// by the running game, or by a fresh one when no game runs (tools and tests). Defined by the
// game run above the world, which includes nothing of it.
#pragma once

class VCFile;
struct GameInput;

bool SerializeGameRecord(VCFile& file, GameInput* input);
