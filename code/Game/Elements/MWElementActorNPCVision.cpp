// The NPC's view cone: vision modes, the per-tick gaze, the cone's colour and drawing, and the
// look-state setters.
#include "Elements/MWElementActorNPC.h"

void MWElementActorNPC::SetVisionMode(uint32_t mode) { (void)mode; }

void MWElementActorNPC::UpdateGaze() {}

void MWElementActorNPC::GetViewConeColour(uint8_t& r, uint8_t& g, uint8_t& b) { r = g = b = 255; }

bool MWElementActorNPC::HasLethalShots() { return false; }

void MWElementActorNPC::SetLookState(uint8_t state, bool force)
{
    (void)state;
    (void)force;
}

void MWElementActorNPC::ClearLookState() {}

int32_t MWElementActorNPC::SettleLookState() { return 0; }
