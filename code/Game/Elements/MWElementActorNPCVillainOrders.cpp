// The villain's orders: staggering when drunk, shooting and reloading, the mounted gun and the
// lift, and the step starts and requirements where they depart from the NPC's.
#include "Elements/MWElementActorNPCVillain.h"

void MWElementActorNPCVillain::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                                    uint32_t& postureCode, uint32_t& stanceCode)
{
    MWElementActorNPC::GetOrderRequirements(step, stateCode, postureCode, stanceCode);
}

void MWElementActorNPCVillain::StartAction(MWSequenceElement* step, int32_t code)
{
    MWElementActorNPC::StartAction(step, code);
}

int32_t MWElementActorNPCVillain::ExecuteOrder(MWOrder* order)
{
    return MWElementActorNPC::ExecuteOrder(order);
}
