// Placeholder for the civilian NPCs. The element subsystem replaces it.
#pragma once

#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"

class MWElementActorNPCCivilian : public MWElementActorNPC {
public:
    MWElementActorNPCCivilian() { kind = MWElementKind::kCivilian; }
};
