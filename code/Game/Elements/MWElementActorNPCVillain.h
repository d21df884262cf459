// Placeholder for the hostile NPCs. The element subsystem replaces it.
// Replaced by: the hostile NPC, driven by the hostile behaviour.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"

class MWElementActorNPCVillain : public MWElementActorNPC {
public:
    MWElementActorNPCVillain() { kind = MWElementKind::kVillain; }
};
