// Firing every pellet of a weapon at a point. Only humans carry weapons: another actor fires
// nothing.
#include "Elements/MWElementActor.h"

#include "Elements/MWElementActorHuman.h"
#include "Elements/MWFirearm.h"

// One pellet that reports a hit is enough for true; later misses do not reset it. The mask sector
// is disabled even if the firearm then has no pellets.
bool MWElementActor::FireWeapon(const MWVector3D& point, MWFirearm* firearm, bool secondary)
{
    auto* human = dynamic_cast<MWElementActorHuman*>(this);
    if (human == nullptr || firearm == nullptr) return false;
    human->DisableMaskSector();
    if (firearm->pelletsPerShot == 0) return false;
    bool anyHit = false;
    for (uint32_t i = 0; i < firearm->pelletsPerShot; ++i) {
        if (firearm->IsCode42Pair()) {
            anyHit = true;
            continue;
        }
        // The muzzle is fetched again for each pellet, and the vector runs the whole way from it
        // to the point.
        MWVector3D muzzle;
        GetAimPoint(muzzle);
        if (human->FirePellet(
                muzzle, MWVector3D(point.x - muzzle.x, point.y - muzzle.y, point.z - muzzle.z),
                *firearm, secondary, true))
            anyHit = true;
    }
    return anyHit;
}
