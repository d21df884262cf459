// Firing every pellet of a weapon at a point.
#include "Elements/MWElementActor.h"

#include "Elements/MWFirearm.h"

bool MWElementActor::FireWeapon(const MWVector3D& point, MWFirearm* firearm, bool secondary)
{
    (void)point;
    (void)firearm;
    (void)secondary;
    return false;
}
