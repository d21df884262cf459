#include "Posse/MWElementActorPC.h"

int32_t MWElementActorPC::ExecuteOrder(MWOrder* order)
{
    return MWElementActorHuman::ExecuteOrder(order);
}
