// Where the NPC looks when told to (event points, points, actors, behind), glances, the
// interruption of its actions, distraction and composure, and the queries about its alarm.
#include "Elements/MWElementActorNPC.h"

void MWElementActorNPC::FaceEventPoint(const MWLocation& location, bool turn)
{
    FacePoint(location.GetPoint(), turn);
}

void MWElementActorNPC::FacePoint(const VCGeoPoint2D& point, bool turn)
{
    (void)point;
    (void)turn;
}

void MWElementActorNPC::FaceActor(MWElement* actor, bool turn)
{
    (void)actor;
    (void)turn;
}

void MWElementActorNPC::StopTrackingActor(MWElement* actor) { (void)actor; }

void MWElementActorNPC::RestoreLookState() {}

void MWElementActorNPC::LookBehind() {}

void MWElementActorNPC::AlertToEvent(const MWLocation& location, uint32_t ticks)
{
    (void)location;
    (void)ticks;
}

void MWElementActorNPC::InterruptActions() {}

void MWElementActorNPC::Distract(bool byOpal) { (void)byOpal; }

void MWElementActorNPC::RegainComposure() {}

void MWElementActorNPC::ResetComposure() {}

bool MWElementActorNPC::IsAwareOfPC(MWElement* pc)
{
    (void)pc;
    return false;
}

bool MWElementActorNPC::OutranksNPC(MWElementActorNPC* other)
{
    (void)other;
    return false;
}
