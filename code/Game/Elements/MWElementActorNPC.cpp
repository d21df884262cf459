#include "Elements/MWElementActorNPC.h"

#include "Platform/ShellRandom.h"
#include "World/MWEngine.h"

MWElementActorNPC::MWElementActorNPC()
{
    if (MWEngine* engine = MWEngine::Instance()) engine->npcList.push_back(this);
}

void MWElementActorNPC::RandomiseLookAngle()
{
    lookJitter = static_cast<float>((ShellRand() & 63) - 32) * 0.08f * 0.03125f;
}
