// What reaches every NPC at once: happenings broadcast to their hearing, the level's covering
// noise, the distractions of Opal's charm and of a landing projectile, the elements put on or
// taken off every NPC's lists, and the army sight relations that the level script sets up.
#pragma once

#include <cstdint>

#include "AI/MWBroadcastEvent.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

class MWElement;
class MWElementActor;
class MWElementActorNPC;
class MWFastFindGrid;
class MWLocation;

// Hands the happening to every NPC that hears it (a type-19 noise deafens instead) and to the
// world's event log. Without a source nobody's posse index or hiding is reported.
void BroadcastEventToNPCs(uint32_t type, const MWLocation& location, float height,
                          MWElementActor* source);
// The script's noise: from the ground of the location's area, with no source.
void BroadcastNoiseAtPoint(uint32_t type, const MWLocation& location);
// The range of the record's type; types without a range of their own carry none.
void SetBroadcastEventRange(MWBroadcastEvent& event, const MWElementActor* source);

// The level's current continuous noise, which objects write and NPC perception hears.
extern MWBroadcastEvent gCoveringNoise;
// No covering noise (type 21).
void ClearCoveringNoise();

// Every NPC that looks at Opal near the screen point, with nothing in between, is charmed.
void DistractNPCsNearOpal(const VCGeoPoint2D& screenPoint, MWElement* opal, MWFastFindGrid* grid);
// A landing projectile makes a noise; every NPC within range that sees the point turns to it.
void DistractNPCsByProjectile(MWElement* projectile, float range);

// Every living NPC is to check the element; every NPC forgets it.
void BroadcastElementToNPCs(MWElement* element);
void RemoveElementFromNPCs(MWElement* element);

// Who sees whom regardless of sight: a soldier another soldier, whole armies, an army a soldier
// and a soldier an army. Army 0 is no army.
void ApplySoldierSeesSoldier(MWElementActorNPC* a, MWElementActorNPC* b, bool see);
void ApplyArmySeesArmy(int16_t x, int16_t y, bool see);
void ApplyArmySeesSoldier(int16_t x, MWElementActorNPC* npc, bool see);
void ApplySoldierSeesArmy(MWElementActorNPC* npc, int16_t x, bool see);
