#include "Elements/MWElementObject.h"

bool MWElementObject::Update()
{
    return true;
}

bool MWElementObject::IsWatchRinging() const
{
    return false;
}

void MWElementObject::AlertVillainsWhoSee() {}

void SetCoveringNoise(const MWLocation&, float) {}
