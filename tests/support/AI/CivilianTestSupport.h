// A civilian NPC for tests of the civilian behaviour: the NPC and the behaviour as one object,
// built as the civilian NPC builds them (the NPC part leaves the shared base to the most
// derived class).
#pragma once

#include "AI/MWArtificialBonhomie.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"

class CivilianBehaviourNPC : public MWElementActorNPC, public MWArtificialBonhomie {
public:
    CivilianBehaviourNPC() : MWElementActorNPC(false) { kind = MWElementKind::kCivilian; }
};
