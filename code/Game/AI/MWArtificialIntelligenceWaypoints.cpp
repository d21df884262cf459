// The behaviour's waypoint commands and the script's patrol, post and state controls.
#include "AI/MWArtificialIntelligence.h"

void MWArtificialIntelligence::ExecuteWaypointCommands(bool keepIndex) { (void)keepIndex; }

void MWArtificialIntelligence::ReachScriptedWaypoint(const MWWaypoint* waypoint) { (void)waypoint; }

bool MWArtificialIntelligence::SetPatrolPath(uint16_t wayIndex)
{
    (void)wayIndex;
    return false;
}

bool MWArtificialIntelligence::SetPost(const MWLocation& location, uint16_t direction)
{
    (void)location;
    (void)direction;
    return false;
}

void MWArtificialIntelligence::ApplyScriptState(int32_t requested, bool flag)
{
    (void)requested;
    (void)flag;
}
