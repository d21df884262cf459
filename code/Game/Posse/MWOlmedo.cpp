#include "Posse/MWOlmedo.h"

#include "Elements/MWElementKind.h"

MWOlmedo::MWOlmedo() : MWElementActorPC(MWElementKind::kOlmedo)
{
    TakeProfile(kProfileId);
}

uint16_t MWOlmedo::GetVoiceCooldown(uint16_t type)
{
    return type == 11 ? kShortLineCooldown : kOwnLineCooldown;
}
