#include "Posse/MWOpal.h"

#include "Elements/MWElementKind.h"

MWOpal::MWOpal() : MWElementActorPC(MWElementKind::kOpal)
{
    TakeProfile(kProfileId);
}

uint16_t MWOpal::GetVoiceCooldown(uint16_t type)
{
    return type == 12 ? kShortLineCooldown : kOwnLineCooldown;
}
