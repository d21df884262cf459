// The NPC's sight tests against its view cone and the visibility ratings of what it may notice.
#include "Elements/MWElementActorNPC.h"

bool MWElementActorNPC::CanSeePoint(const MWVector3D&) { return false; }
bool MWElementActorNPC::CanSeeElementPosition(MWElement*) { return false; }
bool MWElementActorNPC::CanSeeElement(MWElement* element)
{
    return HasLineOfSightToElement(element, static_cast<float>(gAlertTimeBase));
}
bool MWElementActorNPC::CanSeeActor(MWElementActor*) { return false; }
bool MWElementActorNPC::IsPointInViewCone(const MWVector3D&, MWSector*) { return false; }
bool MWElementActorNPC::IsPointVisible(const MWVector3D&, bool) { return false; }
float MWElementActorNPC::GetEffectiveSightRange(const MWVector3D&, MWSector*) { return 0.0f; }
int32_t MWElementActorNPC::RateByDistance(float) { return 0; }
int32_t MWElementActorNPC::RateActorVisibility(MWElementActor*, uint16_t*, uint16_t*, uint32_t)
{
    return 0;
}
int32_t MWElementActorNPC::RateElementVisibility(MWElement*, uint16_t*) { return 0; }
bool MWElementActorNPC::RateAnimalVisibility(MWElement*, uint16_t*) { return false; }
bool MWElementActorNPC::RatePointVisibility(const MWVector3D&) { return false; }
