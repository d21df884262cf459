// Shots: the spread of a pellet, where it ends, the chance and damage of a hit, and the humans a
// pellet meets on its way. Every random draw happens in a fixed order so that replays repeat.
#include "Elements/MWElementActorHuman.h"

#include "Elements/MWFirearm.h"

bool MWElementActorHuman::ShootAt(MWElement* target, MWFirearm* firearm, bool secondary)
{
    (void)target;
    (void)firearm;
    (void)secondary;
    return false;
}

bool MWElementActorHuman::FireMissedShot(const MWVector3D& point, MWFirearm* firearm,
                                         bool secondary, bool exact)
{
    (void)point;
    (void)firearm;
    (void)secondary;
    (void)exact;
    return false;
}

uint8_t MWElementActorHuman::GetHitChance(float fraction, bool lowTarget, bool secondary)
{
    (void)fraction;
    (void)lowTarget;
    (void)secondary;
    return 0;
}

uint16_t MWElementActorHuman::RollHitDamage(MWElement* target, MWFirearm* firearm)
{
    (void)target;
    (void)firearm;
    return 0;
}

MWElementActorHuman* MWElementActorHuman::FindHumanOnLine(const MWVector3D& from,
                                                          const MWVector3D& to)
{
    (void)from;
    (void)to;
    return nullptr;
}
