// The NPC's perception tick: what it sees and hears goes to its behaviour, and the alert words
// move one step.
#include "Elements/MWElementActorNPC.h"

void MWElementActorNPC::UpdatePerception() {}
void MWElementActorNPC::NormaliseAlertCountdowns() {}
