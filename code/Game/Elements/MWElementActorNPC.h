// Placeholder for the non-player humans: a human with its behaviour base; constructing one lists
// it in the world's NPC list. The element subsystem replaces it.
#pragma once

#include "AI/MWArtificialIntelligence.h"
#include "Elements/MWElementActorHuman.h"

class MWElementActorNPC : public MWElementActorHuman, public virtual MWArtificialIntelligence {
public:
    MWElementActorNPC();
};
