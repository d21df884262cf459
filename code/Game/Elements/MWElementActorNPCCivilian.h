// Placeholder for the civilian NPCs. The element subsystem replaces it.
// Replaced by: the civilian NPC, driven by the civilian behaviour.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"

class MWElementActorNPCCivilian : public MWElementActorNPC {
public:
    MWElementActorNPCCivilian() { kind = MWElementKind::kCivilian; }
};
