#include "Elements/MWElementProjectile.h"

MWVector3D& ComputeThrowVelocity(MWVector3D& velocity, const MWVector3D& delta, float apex,
                                 float gravityFactor, const MWElement* movingTarget)
{
    (void)delta;
    (void)apex;
    (void)gravityFactor;
    (void)movingTarget;
    velocity = MWVector3D();
    return velocity;
}

bool MWElementProjectile::GetLaunchParameters(uint16_t, LaunchParameters&) { return false; }

void MWElementProjectile::Launch(const MWVector3D& start, const MWVector3D&) { startPoint = start; }

void MWElementProjectile::SimulateFlightPath(const MWVector3D& start) { startPoint = start; }

void MWElementProjectile::BuildHearingRing(const MWVector3D&) { ClearFlightPath(); }

void MWElementProjectile::FindRestingPoint() { floorPoints.clear(); }

void MWElementProjectile::RecordFloorPoint(const MWVector3D& point, MWSightObstacle* obstacle)
{
    floorPoints.push_back({point, obstacle});
}

bool MWElementProjectile::IsOnWater(const MWVector3D&, const MWSightObstacle*) { return false; }
