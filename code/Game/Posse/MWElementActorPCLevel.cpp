#include "Posse/MWElementActorPC.h"

uint32_t MWElementActorPC::LoadFromLevel(VCFile& file)
{
    return MWElementActorHuman::LoadFromLevel(file);
}
