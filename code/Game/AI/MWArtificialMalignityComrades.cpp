// Hostile NPCs acting together: calls for help, search parties and their leader, greetings and
// places told between comrades, horses shared out on the way, the patrol partner, stray horses
// claimed and prisoners taken under guard.
#include "AI/MWArtificialMalignity.h"

void MWArtificialMalignity::CallForHelp(uint16_t radius) { (void)radius; }

void MWArtificialMalignity::OnCalledForHelp() {}

void MWArtificialMalignity::OnHailed(MWElement* comrade) { (void)comrade; }

void MWArtificialMalignity::OnToldOfPlace(const MWLocation& place, int32_t stamp,
                                          MWElement* comrade)
{
    (void)place;
    (void)stamp;
    (void)comrade;
}

void MWArtificialMalignity::OnShownPlace(MWElement* element, const MWLocation& place)
{
    (void)element;
    (void)place;
}

void MWArtificialMalignity::OnComradeMet(MWElement* other) { (void)other; }

bool MWArtificialMalignity::RegroupSearchParty(MWElement* actor, bool join)
{
    (void)actor;
    (void)join;
    return false;
}

void MWArtificialMalignity::ShareOutHorses() {}

void MWArtificialMalignity::OnPartnerSeen(MWElement* actor) { (void)actor; }

void MWArtificialMalignity::OnStrayHorseSeen(MWElement* horse) { (void)horse; }

void MWArtificialMalignity::StartGuarding(MWElement* actor) { (void)actor; }
