// The hostile combat planner: strengths and courage, the plan kept or chosen and carried out,
// the attack on the target, objects noticed, the firing spot, a gun's burst and taking a gun
// over.
#include "AI/MWArtificialMalignity.h"

void MWArtificialMalignity::PlanCombat() {}

void MWArtificialMalignity::AttackTarget(bool renew, bool standFirm)
{
    (void)renew;
    (void)standFirm;
}

void MWArtificialMalignity::OnObjectNoticed(MWElement* element) { (void)element; }

bool MWArtificialMalignity::FindFiringSpot(const MWLocation& location, MWLocation& out)
{
    (void)location;
    (void)out;
    return false;
}

void MWArtificialMalignity::FireBurst(const VCGeoPoint2D& point, uint16_t shots)
{
    (void)point;
    (void)shots;
}

void MWArtificialMalignity::TakeOverObject(MWElement* object) { (void)object; }
