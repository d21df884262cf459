// Placeholder for the script natives' global state that the world sets and clears: the
// natives' engine pointer, the current script step index and the tables emptied at the end of
// a mission. The script API replaces it.
#pragma once

#include <cstdint>

class MWEngine;

class ScriptNativeGlobals {
public:
    static MWEngine* engine;
    static int32_t stepIndex;
    // Empties the script strings and script actors (and later the API's other tables).
    static void ClearTables();
};
