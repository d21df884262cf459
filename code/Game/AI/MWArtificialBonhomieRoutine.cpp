// The civilian's routine: its level start, its periodic update, the walk along its patrol path
// with the waypoints' commands, and its post with the chats near it.
#include "AI/MWArtificialBonhomie.h"

#include "Elements/MWElementActorNPC.h"

void MWArtificialBonhomie::StartLevelForNPC() {}

void MWArtificialBonhomie::PeriodicUpdate(uint8_t phase) { (void)phase; }

void MWArtificialBonhomie::ResumeRoutine() {}

void MWArtificialBonhomie::HandleRoutineEvent(const MWAIEvent& event) { (void)event; }

bool MWArtificialBonhomie::IsChatCandidate(MWElementActorNPC* npc) const
{
    (void)npc;
    return false;
}

void MWArtificialBonhomie::ChooseChatPartner() {}

void MWArtificialBonhomie::ArriveAtWaypoint(int32_t code) { (void)code; }

void MWArtificialBonhomie::ArriveAtChatPartner() {}

void MWArtificialBonhomie::CalmDownWhenNobodyKnown() {}

MWLocation MWArtificialBonhomie::OwnPlace() const { return MWLocation(); }
