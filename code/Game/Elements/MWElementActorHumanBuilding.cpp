// Entering an occupied building: what happens inside is decided at once.
#include "Elements/MWElementActorHuman.h"

bool MWElementActorHuman::HandleSectorEntry()
{
    sectorHandled = 1;
    return false;
}
