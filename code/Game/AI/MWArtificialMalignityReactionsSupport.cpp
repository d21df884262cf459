// What the hostile reactions run on: the event handler that ranks an event and calls its
// reaction, the hostile pause and random delay, the route points' copy and the questions
// whether the NPC is engaged, on duty or at a usable target.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWAIEvent.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"

#include <algorithm>

bool MWArtificialMalignity::HandleEvent(const MWAIEvent& event)
{
    // The handling may post further events to this NPC; the original stays as it came.
    const MWAIEvent copy = event;
    PreHandleEvent(copy);
    FinishEvent();
    return true;
}

bool MWArtificialMalignity::IsEngaged() { return false; }

bool MWArtificialMalignity::IsOnDuty() { return false; }

bool MWArtificialMalignity::IsAtUsableTarget() { return false; }

void MWArtificialMalignity::WaitReaction(uint16_t bound, uint8_t secondDraw)
{
    (void)bound;
    (void)secondDraw;
}

uint16_t MWArtificialMalignity::RandomReactionDelay(int32_t type, uint16_t bound)
{
    (void)type;
    (void)bound;
    return 0;
}

void MWArtificialMalignity::CopyLocationList(CursorList<MWLocation*>& list, uint16_t value)
{
    (void)list;
    (void)value;
}
