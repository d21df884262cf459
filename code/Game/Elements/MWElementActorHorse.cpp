#include "Elements/MWElementActorHorse.h"

#include "World/MWEngine.h"

MWElementActorHorse::MWElementActorHorse()
{
    kind = KindHorse;
    if (MWEngine* engine = MWEngine::Instance()) engine->horseList.push_back(this);
}
