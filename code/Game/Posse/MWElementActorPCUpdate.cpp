#include "Posse/MWElementActorPC.h"

bool MWElementActorPC::Update() { return MWElementActorHuman::Update(); }

void MWElementActorPC::AddShotLoad()
{
    if (weapon == nullptr) return;
    gauge += static_cast<float>(weapon->GetShotLoad());
    if (gauge > kGaugeLimit) gaugeFull = 1;
}

void MWElementActorPC::UpdateFootstepNoise() {}

int MWElementActorPC::GetWalkNoiseRadius() { return 0; }
