#include "Posse/MWBrannock.h"

#include "Elements/MWElementKind.h"

MWBrannock::MWBrannock() : MWElementActorPC(MWElementKind::kBrannock)
{
    TakeProfile(kProfileId);
}

uint16_t MWBrannock::GetVoiceCooldown(uint16_t type)
{
    return type == 11 ? kShortLineCooldown : kOwnLineCooldown;
}
