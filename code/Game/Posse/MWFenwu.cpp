#include "Posse/MWFenwu.h"

#include "Elements/MWElementKind.h"

MWFenwu::MWFenwu() : MWElementActorPC(MWElementKind::kFenwu)
{
    TakeProfile(kProfileId);
}

uint16_t MWFenwu::GetVoiceCooldown(uint16_t)
{
    // She has no voice line of her own.
    return kOwnLineCooldown;
}
