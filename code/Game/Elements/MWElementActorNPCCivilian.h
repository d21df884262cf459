// The civilian NPC: a townsperson driven by the civilian behaviour. It adds its colours and
// the few orders it carries out its own way: standing up without the animation for it, turning
// round and the idle animation of order 266.
#pragma once

#include "AI/MWArtificialBonhomie.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Platform/ShellRandom.h"

class MWElementActorNPCCivilian : public MWElementActorNPC, public MWArtificialBonhomie {
public:
    // The language builds the behaviour base first, then the NPC part (told not to), then the
    // civilian behaviour; destruction runs the other way.
    MWElementActorNPCCivilian();
    ~MWElementActorNPCCivilian() override;

    int32_t ExecuteOrder(MWOrder* order) override;
};
