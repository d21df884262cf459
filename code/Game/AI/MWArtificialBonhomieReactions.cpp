// The civilian's reactions to alarming events: the front of its event handling, the event
// history, the dispatch by state and code, and the reaction procedures.
#include "AI/MWArtificialBonhomie.h"

#include "Elements/MWElementActorNPC.h"

bool MWArtificialBonhomie::HandleEvent(const MWAIEvent& event)
{
    if (!PreHandleEvent(event)) {
        FinishEvent();
        return true;
    }
    RecordEventHistory(event.code);
    if (hasWeaponAnimations != 0) DispatchEvent(event);
    FinishEvent();
    return true;
}

void MWArtificialBonhomie::RecordEventHistory(int32_t code) { (void)code; }

void MWArtificialBonhomie::DispatchEvent(const MWAIEvent& event)
{
    if (state == kStateRoutine) HandleRoutineEvent(event);
}

void MWArtificialBonhomie::ReactToNewlyNoticed(MWElement* element) { (void)element; }

void MWArtificialBonhomie::ReactToAwareness(MWElement* element) { (void)element; }

void MWArtificialBonhomie::ReactToStimulus(const MWAIEvent& event) { (void)event; }

void MWArtificialBonhomie::ReactToBody(MWElement* body) { (void)body; }

void MWArtificialBonhomie::ReactToObject(MWElement* element) { (void)element; }

void MWArtificialBonhomie::ReactToMeeting(MWElementActorNPC* npc) { (void)npc; }

void MWArtificialBonhomie::FleeFrom(MWElement* threat, int32_t reason)
{
    (void)threat;
    (void)reason;
}

void MWArtificialBonhomie::HideInBuilding() {}

void MWArtificialBonhomie::TakeNextFlightLeg(int32_t code) { (void)code; }

void MWArtificialBonhomie::GoInToTell() {}
