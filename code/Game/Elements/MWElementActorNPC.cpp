#include "Elements/MWElementActorNPC.h"

#include "World/MWEngine.h"

MWElementActorNPC::MWElementActorNPC()
{
    if (MWEngine* engine = MWEngine::Instance()) engine->npcList.push_back(this);
}
