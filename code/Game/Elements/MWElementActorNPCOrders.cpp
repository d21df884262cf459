// The NPC's orders: where its priorities, requirements, step starts and order kinds depart from
// the human's, the sequence commands it carries out itself and what it tells its behaviour when
// a step ends.
#include "Elements/MWElementActorNPC.h"

#include "AI/MWOrder.h"
#include "AI/MWSequenceElement.h"

int32_t MWElementActorNPC::OrderPriority(const MWSequenceElement* step)
{
    return MWElementActorHuman::OrderPriority(step);
}

void MWElementActorNPC::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                             uint32_t& postureCode, uint32_t& stanceCode)
{
    MWElementActorHuman::GetOrderRequirements(step, stateCode, postureCode, stanceCode);
}

bool MWElementActorNPC::CheckPostureRequirement(uint32_t code, MWSequenceElement* step)
{
    return MWElementActorHuman::CheckPostureRequirement(code, step);
}

void MWElementActorNPC::StartAction(MWSequenceElement* step, int32_t code)
{
    MWElementActorHuman::StartAction(step, code);
}

int32_t MWElementActorNPC::ExecuteOrder(MWOrder* order)
{
    return MWElementActorHuman::ExecuteOrder(order);
}

void MWElementActorNPC::HandleSequenceCommand(MWSequenceElement* step)
{
    MWElementActorHuman::HandleSequenceCommand(step);
}

void MWElementActorNPC::OnSequenceEnded(MWSequenceElement* step)
{
    MWElementActorHuman::OnSequenceEnded(step);
}

bool MWElementActorNPC::HasOnlyWaitSteps(MWSequenceElement* step)
{
    (void)step;
    return true;
}
