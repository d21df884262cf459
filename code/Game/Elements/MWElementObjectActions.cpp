#include "Elements/MWElementObject.h"

#include "Posse/GameInput.h"

bool MWElementObject::CanPerformAction(const VCGeoPoint2D&, MWElementActor*, int)
{
    return false;
}

void MWElementObject::PerformAction(uint16_t, const VCGeoPoint2D& point, uint32_t flags,
                                    MWElementActor* actor)
{
    GameInput now;
    PerformAction(now, point, flags, actor);
}

void MWElementObject::PerformAction(GameInput&, const VCGeoPoint2D&, uint32_t, MWElementActor*) {}

bool MWElementObject::AcceptSequence(MWSequenceElement*)
{
    return false;
}
