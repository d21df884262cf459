#include "Posse/MWParson.h"

#include "Elements/MWElementKind.h"

MWParson::MWParson() : MWElementActorPC(MWElementKind::kParson)
{
    TakeProfile(kProfileId);
}

uint16_t MWParson::GetVoiceCooldown(uint16_t type)
{
    return type == 13 ? kShortLineCooldown : kOwnLineCooldown;
}
