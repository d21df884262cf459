#include "Posse/MWElementActorPC.h"

MWElementEvent* MWElementActorPC::Draw(int32_t surface, float zoom,
                                       const VCGeoBoundingBox2D& visibleBox, int32_t pass,
                                       uint32_t drawFlags)
{
    return MWElementActorHuman::Draw(surface, zoom, visibleBox, pass, drawFlags);
}

void MWElementActorPC::DrawVisibilityHighlight(const VCGeoBoundingBox2D& visibleBox, float zoom)
{
    (void)visibleBox;
    (void)zoom;
    ++visibilityHighlights;
}

uint16_t MWElementActorPC::GetRangePenalty(MWElement* target, const VCGeoPoint2D& point,
                                           uint32_t actionMode, bool night)
{
    (void)target;
    (void)point;
    (void)actionMode;
    (void)night;
    return 0;
}
