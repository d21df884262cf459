// The player's actions on an NPC: the cursor it shows, which actions a click allows, the
// approach to a lying NPC, and the NPC's drawing.
#include "Elements/MWElementActorNPC.h"

MWElementEvent* MWElementActorNPC::GetCursorEvent(MWElementActor* actor)
{
    return MWElementActorHuman::GetCursorEvent(actor);
}

bool MWElementActorNPC::CanPerformAction(const VCGeoPoint2D& point, MWElementActor* actor, int type)
{
    return MWElementActorHuman::CanPerformAction(point, actor, type);
}

void MWElementActorNPC::PerformAction(uint16_t order, const VCGeoPoint2D& point, uint32_t flags,
                                      MWElementActor* actor)
{
    MWElementActorHuman::PerformAction(order, point, flags, actor);
}

MWElementEvent* MWElementActorNPC::Draw(int32_t surface, float zoom,
                                        const VCGeoBoundingBox2D& visibleBox, int32_t pass,
                                        uint32_t drawFlags)
{
    return MWElementActorHuman::Draw(surface, zoom, visibleBox, pass, drawFlags);
}
