#include "Posse/MWHollis.h"

#include "Elements/MWElementKind.h"

MWHollis::MWHollis() : MWElementActorPC(MWElementKind::kHollis)
{
    TakeProfile(kProfileId);
}

uint16_t MWHollis::GetVoiceCooldown(uint16_t type)
{
    return type == 10 ? kShortLineCooldown : kOwnLineCooldown;
}
