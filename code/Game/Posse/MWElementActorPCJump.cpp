#include "Posse/MWElementActorPC.h"

MWVector3D MWElementActorPC::ComputeJumpVelocity(const MWVector3D& offset, float rise, float step)
{
    (void)offset;
    (void)rise;
    (void)step;
    return MWVector3D{};
}

void MWElementActorPC::BuildJumpArc(CursorList<JumpLeg>& legs, const MWVector3D& start,
                                    const MWVector3D& end, const MWVector3D& velocity)
{
    (void)start;
    (void)end;
    (void)velocity;
    legs.DestroyList();
}
