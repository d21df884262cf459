// What the NPC hears: the level of a happening at its place and the deafness that covering
// noises and its own noise leave it with.
#include "Elements/MWElementActorNPC.h"

uint16_t MWElementActorNPC::GetHeardLevel(const MWBroadcastEvent& event)
{
    (void)event;
    return 0;
}
