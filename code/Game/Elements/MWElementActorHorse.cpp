#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementKind.h"

#include "World/MWEngine.h"

MWElementActorHorse::MWElementActorHorse()
{
    kind = MWElementKind::kHorse;
    if (MWEngine* engine = MWEngine::Instance()) engine->horseList.push_back(this);
}
