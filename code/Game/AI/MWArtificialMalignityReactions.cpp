// The hostile behaviour's event handler and its reactions to what the NPC perceives: stimuli,
// elements noticed and identified, comrades' sighting reports, attacks, alarms, bodies,
// burning gunpowder trails and Opal's charm; the hostile pause and the usable-target test.
#include "AI/MWArtificialMalignity.h"

#include "AI/MWAIEvent.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"

#include <algorithm>

void MWArtificialMalignity::OnStimulus(const MWAIEvent& event) { (void)event; }

void MWArtificialMalignity::OnActorNoticed(MWElement* element) { (void)element; }

void MWArtificialMalignity::OnActorNoticedWhileBusy(MWElement* element) { (void)element; }

void MWArtificialMalignity::EngageActor(MWElement* element) { (void)element; }

void MWArtificialMalignity::ChaseReportedActor(MWElement* actor) { (void)actor; }

void MWArtificialMalignity::OnSightingReported(MWElement* reporter, const MWLocation& place)
{
    (void)reporter;
    (void)place;
}

void MWArtificialMalignity::OnAttacked(MWElement* element) { (void)element; }

void MWArtificialMalignity::OnVillainsAlerted() {}

void MWArtificialMalignity::OnBodyFound(MWElement* element) { (void)element; }

void MWArtificialMalignity::OnPowderTrailSeen() {}

void MWArtificialMalignity::OnOpalAlarm(MWElement* element) { (void)element; }
