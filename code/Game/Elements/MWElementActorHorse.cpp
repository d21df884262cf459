#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementKind.h"

#include "AI/MWParkingAttendant.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "World/MWEngine.h"

MWElementActorHorse::MWElementActorHorse()
{
    kind = MWElementKind::kHorse;
    if (MWEngine* engine = MWEngine::Instance()) engine->horseList.push_back(this);
}

void MWElementActorHorse::CheckParking()
{
    const MWParkingAttendant* attendant = MWParkingAttendant::Instance();
    MWLocation location;
    sprite->GetLocation(location);
    parked = attendant != nullptr && attendant->FindParkingAt(location) != nullptr ? 1 : 0;
}
