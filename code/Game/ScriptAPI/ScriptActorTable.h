// The script actor table: every element the level file creates, in file order, by handle. An
// element's position is its script actor id, which the element keeps in its reservedWord
// (0xFFFF until registered; mobiles are never registered). The level's mobiles follow the table
// for the natives: script id count + i is mobile i. Emptied at the end of a mission.
#pragma once

#include <cstdint>
#include <vector>

#include "ScriptAPI/ScriptHandles.h"

class MWElement;

class ScriptActorTable {
public:
    static std::vector<MWElementHandle>& Handles();
    static void Clear() { Handles().clear(); }
};

// Appends the element and stores its index as its script actor id; always true.
bool RegisterScriptActor(MWElement* element);
// True when the element is in the table or among the running mission's mobiles; null is never
// valid. No report.
bool IsValidScriptActor(const MWElement* element);
// The living element of a handle when it is valid for the natives; null otherwise (0, a
// destroyed element, one in neither list).
MWElement* ResolveScriptActor(MWElementHandle handle);

// Argument checks of the natives: each reports the failure in the natives' words and answers
// false.
bool CheckScriptNPC(const MWElement* element, const char* method);
bool CheckScriptIntRange(int32_t value, int32_t min, int32_t max, const char* method);
