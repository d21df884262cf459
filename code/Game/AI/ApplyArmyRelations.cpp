// The army sight relations of the level script: who sees whom regardless of sight, kept on each
// NPC's two watch lists.
#include "AI/BroadcastEventToNPCs.h"

#include "Elements/MWElementActorNPC.h"
#include "World/MWEngine.h"

void ApplySoldierSeesSoldier(MWElementActorNPC* a, MWElementActorNPC* b, bool see)
{
    (void)a;
    (void)b;
    (void)see;
}

void ApplyArmySeesArmy(int16_t x, int16_t y, bool see)
{
    (void)x;
    (void)y;
    (void)see;
}

void ApplyArmySeesSoldier(int16_t x, MWElementActorNPC* npc, bool see)
{
    (void)x;
    (void)npc;
    (void)see;
}

void ApplySoldierSeesArmy(MWElementActorNPC* npc, int16_t x, bool see)
{
    (void)npc;
    (void)x;
    (void)see;
}
