#include "Elements/MWElementObject.h"

MWElementEvent* MWElementObject::Draw(int32_t, float, const VCGeoBoundingBox2D&, int32_t, uint32_t)
{
    return nullptr;
}

void MWElementObject::AddRepulsivePoints(CursorList<MWRepulsivePoint*>&,
                                         CursorList<MWRepulsiveLine*>&, const MWPositionInterface*)
{}

int32_t MWElementObject::GetMaskSector()
{
    return kNoMaskSector;
}

int32_t MWElementObject::RefreshMaskSector()
{
    return kNoMaskSector;
}
