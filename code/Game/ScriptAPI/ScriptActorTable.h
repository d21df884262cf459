// Placeholder for the script API's table of level elements, in file order; an element's index
// is its script actor id. The script API replaces it.
// Replaced by: the script API's element table, through which the native functions reach the level's
//   elements by their script actor ids.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include <cstdint>
#include <vector>

class MWElement;

void RegisterScriptActor(MWElement* element);

class ScriptActorTable {
public:
    static std::vector<uint32_t>& Handles();
    static void Clear() { Handles().clear(); }
};
