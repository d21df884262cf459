// Placeholder for the script API's table of level elements, in file order; an element's index
// is its script actor id. The script API replaces it.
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
