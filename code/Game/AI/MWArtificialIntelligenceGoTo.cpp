// The behaviour's go-to and turning actions: the walking and turning steps it hands to the
// sequence manager.
#include "AI/MWArtificialIntelligence.h"

bool MWArtificialIntelligence::GoTo(const MWLocation& target, uint16_t flags)
{
    (void)target;
    (void)flags;
    return false;
}

bool MWArtificialIntelligence::GoToLocation(const MWLocation& target, uint16_t arrivalDistance,
                                            uint16_t flags)
{
    (void)target;
    (void)arrivalDistance;
    (void)flags;
    return false;
}

bool MWArtificialIntelligence::GoToWaypoint(const MWWaypoint* waypoint, uint16_t flags)
{
    (void)waypoint;
    (void)flags;
    return false;
}

void MWArtificialIntelligence::RestartPatrol() {}

void MWArtificialIntelligence::MoveRelative(const VCGeoPoint2D& point, int16_t distance, bool run)
{
    (void)point;
    (void)distance;
    (void)run;
}

void MWArtificialIntelligence::KeepDistance(const MWLocation& location, uint16_t minimum,
                                            uint16_t maximum)
{
    (void)location;
    (void)minimum;
    (void)maximum;
}

bool MWArtificialIntelligence::FindHorsesOnTheWay(const MWLocation& target, uint16_t flags)
{
    (void)target;
    (void)flags;
    return false;
}

void MWArtificialIntelligence::SaveContext(const MWLocation& target, uint16_t flags)
{
    (void)target;
    (void)flags;
}

void MWArtificialIntelligence::ResumeContext(uint16_t flags) { (void)flags; }

bool MWArtificialIntelligence::TurnTo(uint16_t direction, bool checkFront)
{
    (void)direction;
    (void)checkFront;
    return false;
}

bool MWArtificialIntelligence::TurnTowards(const MWLocation& location, bool checkFront)
{
    (void)location;
    (void)checkFront;
    return false;
}

bool MWArtificialIntelligence::TurnTowards(const VCGeoPoint2D& point, bool checkFront)
{
    (void)point;
    (void)checkFront;
    return false;
}

bool MWArtificialIntelligence::TurnAlong(const VCGeoVector2D& vector, bool checkFront)
{
    (void)vector;
    (void)checkFront;
    return false;
}

void MWArtificialIntelligence::TurnAndUse(const MWLocation& location) { (void)location; }

void MWArtificialIntelligence::Dismount() {}
