#include "Posse/MWElementActorPC.h"

int32_t MWElementActorPC::OrderPriority(const MWSequenceElement* step)
{
    return MWElementActorHuman::OrderPriority(step);
}

void MWElementActorPC::GetOrderRequirements(MWSequenceElement* step, uint32_t& stateCode,
                                            uint32_t& postureCode, uint32_t& stanceCode)
{
    MWElementActorHuman::GetOrderRequirements(step, stateCode, postureCode, stanceCode);
}

bool MWElementActorPC::CheckPostureRequirement(uint32_t code, MWSequenceElement* step)
{
    return MWElementActorHuman::CheckPostureRequirement(code, step);
}

bool MWElementActorPC::AcceptSequence(MWSequenceElement* step)
{
    return MWElementActorHuman::AcceptSequence(step);
}

void MWElementActorPC::HandleSequenceCommand(MWSequenceElement* step)
{
    MWElementActorHuman::HandleSequenceCommand(step);
}

void MWElementActorPC::OnSequenceEnded(MWSequenceElement* step)
{
    MWElementActorHuman::OnSequenceEnded(step);
}

bool MWElementActorPC::IsInAlertingAction() { return MWElementActorHuman::IsInAlertingAction(); }

bool MWElementActorPC::CanActOnTarget(MWSequenceElement* step, bool checkDistance)
{
    return MWElementActorHuman::CanActOnTarget(step, checkDistance);
}

void MWElementActorPC::StartAction(MWSequenceElement* step, int32_t code)
{
    MWElementActorHuman::StartAction(step, code);
}
