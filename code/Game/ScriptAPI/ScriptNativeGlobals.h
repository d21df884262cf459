// Placeholder for the script natives' global state that the world sets and clears: the
// natives' engine pointer, the current script step index and the tables emptied at the end of
// a mission. The script API replaces it.
// Replaced by: the filled native function table with its binding stubs and the state its native
//   functions share.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include <cstdint>

class MWEngine;

class ScriptNativeGlobals {
public:
    static MWEngine* gEngine;
    static int32_t gStepIndex;
    // Empties the script strings and script actors (and later the API's other tables).
    static void ClearTables();
};
