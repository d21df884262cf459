// Placeholder for the hostile NPCs. The element subsystem replaces it.
#pragma once

#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"

class MWElementActorNPCVillain : public MWElementActorNPC {
public:
    MWElementActorNPCVillain() { kind = MWElementKind::kVillain; }
};
