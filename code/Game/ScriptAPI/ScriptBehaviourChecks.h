// Checks that the NPC and actor natives share: an element handle turned into an NPC with the
// native's own two reports, and a scripted point as a location of the world.
#pragma once

#include "Elements/MWLocation.h"
#include "ScriptAPI/ScriptHandles.h"

class MWElement;
class MWElementActorHuman;
class MWElementActorNPC;
class MWPointScript;

// Reports a refused native call in the natives' words.
void ScriptError(const char* text);
// The valid element of the handle; null after the report when there is none.
MWElement* ScriptElement(MWElementHandle handle, const char* invalid);
// The NPC of the handle; null after the first report when the handle names no valid element,
// after the second when the element is no NPC.
MWElementActorNPC* ScriptNPC(MWElementHandle handle, const char* invalid, const char* notNPC);
// The human of the handle, with the two reports as ScriptNPC.
MWElementActorHuman* ScriptHuman(MWElementHandle handle, const char* invalid, const char* notHuman);
// The point's place: its coordinates, area and layer.
MWLocation PointLocation(const MWPointScript& point);
